/*
 * Turns the value of a hidden field into telephone commands, in two stages. UpdateView moves the
 * value into a timer event and empties the field; TimerEventExecute runs the stored text once that
 * event is due. ExecuteCallCommand then parses the text into the members and drives the dialer,
 * with m_inCall deciding whether a call may start or only end. The dialer is made in
 * CreateControl, so a maker for tests must be installed before that.
 */
#include "controls/xfStaticCallControl.h"

#include "environment/xfTrace.h"
#include "controls/xfButtonControl.h"
#include "foundation/xfDesktopOpenPolicy.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfTimerEvent.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// A function-local static is built on first use, so the order in which static objects are
// initialized does not matter.
xfDialerMaker& dialerMaker()
{
    static xfDialerMaker maker;
    return maker;
}

// The command a timer event carries until it runs.
struct PendingCall : xfTimerEventObject
{
    QString text;
};

// The match is exact and case-sensitive: "callto" or a word with a leading space is no command.
bool isCommandWord(const QString& word)
{
    return word == QLatin1String("CALLTO") || word == QLatin1String("CONNECT") || word == QLatin1String("DISCONNECT");
}

} // namespace

// Controls that already hold a dialer keep it; the new maker counts from the next control that has
// to make one.
void xfSetDialerMaker(xfDialerMaker maker)
{
    dialerMaker() = std::move(maker);
}

// --- the desktop's telephone ---------------------------------------------------------

QString xfDesktopDialer::AddressOf(int kind, const QString& destination)
{
    // Kind 16 with destination "100" gives "sip:100"; any other kind gives "tel:100".
    return (kind == 16 ? QStringLiteral("sip:") : QStringLiteral("tel:")) + destination;
}

// Returns 1 only when the desktop accepted the address. On 0 the busy flag stays as it was.
int xfDesktopDialer::Dial()
{
    const QString address = AddressOf(m_kind, m_destination);
    const QUrl url = xfDesktopOpenUrl(address);
    // The destination is tested on its own because an empty one still yields a non-empty address
    // text, "tel:" or "sip:".
    if (m_destination.isEmpty() || !url.isValid()) {
        xfTrace(QStringLiteral("xfDesktopDialer: address refused"));
        return 0;
    }
    if (!QDesktopServices::openUrl(url))
        return 0;
    m_busy = true;
    return 1;
}

// --- the call field -------------------------------------------------------------------

xfStaticCallControl::xfStaticCallControl() = default;

xfStaticCallControl::~xfStaticCallControl() = default;

bool xfStaticCallControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    // The field's rectangle follows the picture size the options give,
    // at least 16 pixels high.
    const int w = field->Settings().m_imageWidth;
    const int h = field->Settings().m_imageHeight;
    xfPixelRect r = field->GetPixelRect();
    if (w > 0)
        r.right = r.left + w;
    if (h > 0)
        r.bottom = r.top + qMax(h, 16);
    // Must precede the base call, which takes the window's geometry from this rectangle. A picture
    // size of 0 keeps the field's own edge, while a height of 10 becomes 16.
    field->SetPixelRect(r);
    if (!xfStaticControl::CreateControl(field, owner))
        return false;
    // The field never shows: its value is a command, not a text.
    hide();
    field->SetDisplayFlag(xfBaseModel::DspND, true);
    // A dialer made earlier is kept, and with it its busy state. Without a maker the desktop's
    // dialer is used.
    if (!m_dialer)
        m_dialer = dialerMaker() ? dialerMaker()() : std::make_unique<xfDesktopDialer>();
    // The base CreateControl has already called this override, but on a first creation m_dialer
    // was still null then and the value was left alone. This call picks it up.
    UpdateView();
    return true;
}

// Returns 0 on every path, since nothing is copied into the window.
int xfStaticCallControl::UpdateView()
{
    xfFieldModel* field = GetFieldModel();
    if (!field || !m_dialer)
        return 0;
    if (!xfIsRecordWritten(GetOwningFormat()))
        return 0; // the value waits for a load that writes the record
    const QString text = field->GetValue();
    if (text.isEmpty()) {
        // A command taken before the screen was made again still waits
        // for its tick.
        if (!field->GetTimerEvents().empty())
            StartViewportTimer(kTickPeriod);
        return 0;
    }
    StopViewportTimer();
    StartViewportTimer(kTickPeriod);
    // The event carries its own copy of the text, so the command survives the emptying of the
    // field below. That emptying is what keeps the next UpdateView from queuing the same command
    // again.
    auto pending = std::make_unique<PendingCall>();
    pending->text = text;
    field->AddTimerEvent(std::make_unique<xfTimerEvent>(1, 0, std::uintptr_t(field), pending.release(),
                                                        kCommandDelay, 1, 1));
    // Each command is taken once.
    field->SetValue(QString(), true);
    field->SetChanged(1);
    return 0;
}

// Returns 1 once a command was handled. It returns 0 for a message that carries no PendingCall,
// for an event not yet due and while another command runs.
int xfStaticCallControl::TimerEventExecute(xfModelMessage* message)
{
    auto* event = dynamic_cast<xfTimerEvent*>(message);
    auto* pending = event ? dynamic_cast<PendingCall*>(event->GetObject()) : nullptr;
    if (!pending)
        return 0;
    // The field's timer ticks every event of the field; the command waits
    // until more than its three seconds have passed.
    if (m_executing || !event->IsDue())
        return 0;
    // If running the command lets further ticks in through a nested event loop, the test above
    // turns them away and the same event does not run twice.
    m_executing = true;
    if (!pending->text.isEmpty())
        ExecuteCallCommand(pending->text);
    m_executing = false;
    return 1;
}

// Reads the parts from left to right; each counts only with its closing semicolon, and the first
// one missing ends the parse with the later members unchanged. "CALLTO;INT;100;AV;x;" gives
// destination "100", address type 1, media 3 + 16 = 19 and extra text "x".
void xfStaticCallControl::ParseCallCommand(const QString& source)
{
    QString text = source;
    qsizetype end = text.indexOf(QLatin1Char(';'));
    if (end < 0)
        return;
    const QString command = text.left(end);
    if (!isCommandWord(command))
        return;
    m_command = command;
    text = text.mid(end + 1);
    end = text.indexOf(QLatin1Char(';'));
    if (end < 0)
        return;
    const QString kind = text.left(end);
    text = text.mid(end + 1);
    // Both types go back to 1 with each new kind, so an unknown kind or media word does not
    // inherit the previous call's setting.
    m_addressType = 1;
    m_mediaType = 1;
    if (kind == QLatin1String("IP") || kind == QLatin1String("SIP"))
        m_addressType = 16;
    end = text.indexOf(QLatin1Char(';'));
    if (end < 0)
        return;
    m_destination = text.left(end);
    text = text.mid(end + 1);
    end = text.indexOf(QLatin1Char(';'));
    if (end < 0)
        return;
    const QString media = text.left(end);
    text = text.mid(end + 1);
    if (media == QLatin1String("AVP"))
        m_mediaType = 7;
    else if (media == QLatin1String("AV"))
        m_mediaType = 3;
    else if (media == QLatin1String("A"))
        m_mediaType = 1;
    // Added after the media word is read, because the assignments above would overwrite it: "AVP"
    // with "INT" gives 7 + 16 = 23.
    if (kind == QLatin1String("INT"))
        m_mediaType += 16;
    end = text.indexOf(QLatin1Char(';'));
    if (end < 0)
        return;
    m_extraText = text.left(end);
}

void xfStaticCallControl::ExecuteCallCommand(const QString& text)
{
    if (text.isEmpty())
        return;
    // A text that names no known command runs nothing, not even the
    // command before it.
    const qsizetype end = text.indexOf(QLatin1Char(';'));
    if (end >= 0 && !isCommandWord(text.left(end)))
        return;
    ParseCallCommand(text);
    if (!m_dialer)
        return;
    // During a call only DISCONNECT has an effect. Another command is dropped, not queued,
    // although its parts have already replaced the members.
    if (m_inCall) {
        if (m_command == QLatin1String("DISCONNECT")) {
            m_inCall = false;
            m_dialer->Disconnect();
        }
        return;
    }
    const bool connect = m_command == QLatin1String("CONNECT");
    if (!connect && m_command != QLatin1String("CALLTO"))
        return;
    // A busy telephone also drops the command, and m_inCall stays false.
    if (m_dialer->IsBusy())
        return;
    // From here the field counts as in a call until a DISCONNECT command arrives.
    m_inCall = true;
    m_dialer->SetExtraText(m_extraText);
    m_dialer->SetDestination(m_destination);
    m_dialer->SetAddressType(m_addressType);
    m_dialer->SetMediaType(m_mediaType);
    if (connect)
        m_dialer->Connect();
    else
        m_dialer->CallTo();
}

int xfStaticCallControl::ShowContextMenu(int x, int y)
{
    if (m_inCall)
        return 0;
    return xfStaticControl::ShowContextMenu(x, y);
}
