// The telephone call field offscreen, with a recording telephone: how a
// command text sets the call's kind, destination, media and extra text,
// which commands place, repeat or end a call, and when a value the host
// sent is taken and run.
#include "common/TestSupport.h"
#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "controls/xfFieldController.h"
#include "common/TelephoneDesktop.h"
#include "controls/xfStaticCallControl.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfTimerEvent.h"
#include "views/xfFormatViewport.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The telephone as a list of what it was asked, busy from a placed call
// until it is ended.
struct Recorder
{
    // Requests in the order they arrive. Tests compare the whole list, so order and number matter
    // as much as content.
    QStringList calls;
    bool busy = false;
};

// Writes each request into a Recorder that it does not own. The control takes ownership of the
// dialer, so the log has to live outside it for a test to read and reset it.
class RecordingDialer : public xfDialer
{
public:
    explicit RecordingDialer(Recorder& r)
        : m_r(r)
    {
    }
    void SetAddressType(int kind) override { m_r.calls << QStringLiteral("kind=%1").arg(kind); }
    void SetDestination(const QString& d) override { m_r.calls << QStringLiteral("to=") + d; }
    void SetMediaType(int media) override { m_r.calls << QStringLiteral("media=%1").arg(media); }
    void SetExtraText(const QString& t) override { m_r.calls << QStringLiteral("extra=") + t; }
    // Connect and CallTo leave different entries, which lets a test tell which of the two a
    // command used. Both make the telephone busy.
    int Connect() override
    {
        m_r.calls << QStringLiteral("Connect");
        m_r.busy = true;
        return 1;
    }
    void Disconnect() override
    {
        m_r.calls << QStringLiteral("Disconnect");
        m_r.busy = false;
    }
    void CallTo() override
    {
        m_r.calls << QStringLiteral("CallTo");
        m_r.busy = true;
    }
    // Not logged: a control may ask this at any time without disturbing the lists the tests
    // compare.
    bool IsBusy() override { return m_r.busy; }

private:
    Recorder& m_r;
};

// The fake clock's time, in whole seconds. It is a global because the clock function captures
// nothing.
qint64 g_now = 1000;

// Builds a one-field format with a call control on a recording telephone and a clock the test
// sets. Commands go either straight to the control or through the field's value, a data exchange
// and timer ticks; `rec` shows what reached the telephone.
class CallFieldTest : public qv::test::EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        qv::test::fixedTestFont();
        // The session settings are shared by the whole process, so each test starts from the
        // defaults.
        xfCurrentSessionConfig() = xfSessionConfig();
        xfInstallFieldController();
        // Installed before the viewport builds its controls, so that the call control gets a
        // recording dialer and not the desktop one.
        xfSetDialerMaker([this] { return std::make_unique<RecordingDialer>(rec); });
        g_now = 1000;
        xfTimerEvent::SetClock([] { return g_now; });
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 800, 600);
        qv::test::setUpScreenFormat(format, QStringLiteral("FMT"));
        // A value is taken from the field only while its format is in this list; one test clears
        // the list to show the waiting.
        format.m_answerFormats << QStringLiteral("FMT");
        auto f = std::make_unique<xfFieldModel>(QStringLiteral("CALL"), QLatin1Char('A'));
        f->DefW().m_XPos = 2;
        f->DefW().m_YPos = 2;
        f->DefW().m_Width = 20;
        f->DefW().m_Height = 1;
        f->DefW().m_Length = 64;
        // The control type that makes the viewport create the xfStaticCallControl looked up below.
        f->DefW().m_ControlType = 51;
        // The format takes ownership in the next step; `field` remains as a plain pointer, valid
        // as long as `format`.
        field = f.get();
        format.AddMember(f.release());
        viewport = std::make_unique<xfFormatViewport>();
        viewport->Create(host.get(), nullptr);
        viewport->SetModel(&format);
        viewport->OnInitialUpdate();
        call = host->findChild<xfStaticCallControl*>();
        ASSERT_NE(call, nullptr);
        host->show();
    }
    void TearDown() override
    {
        // The maker captures this fixture, so it must not stay installed after the test. The clock
        // is put back for the same reason: later tests would read a frozen time.
        xfSetDialerMaker(nullptr);
        xfTimerEvent::SetClock(nullptr);
        // The viewport was created inside the host window, so it goes first.
        viewport.reset();
        host.reset();
        EnvironmentTest::TearDown();
    }
    // One tick of the field's 500 ms timer.
    void tick() { call->GetController()->OnViewportTimer(call); }

    // Declared first and so destroyed last: the dialers hold a reference to it.
    Recorder rec;
    std::unique_ptr<QWidget> host;
    xfFormatModel format;
    xfFieldModel* field = nullptr;
    std::unique_ptr<xfFormatViewport> viewport;
    xfStaticCallControl* call = nullptr;
};

TEST_F(CallFieldTest, TheWindowNeverShowsAndTheFieldIsNonDisplay)
{
    EXPECT_TRUE(call->HasDialer());
    EXPECT_FALSE(call->isVisible());
    // Even an explicit request to show the control leaves it hidden.
    call->ShowViewport();
    EXPECT_FALSE(call->isVisible());
    EXPECT_TRUE(field->GetDisplayFlags() & xfBaseModel::DspND);
}

// The parts of a text are command, kind of address, destination, media and extra text; a sixth
// part is ignored. TEL and INT give kind 1, SIP and IP give 16. A gives media 1, AVP 7 and AV 19,
// while the unknown Z ends up as 1.
TEST_F(CallFieldTest, EachTextSetsTheCallAndPlacesItAsItsCommandSays)
{
    struct Case {
        const char* text;
        int kind;
        int media;
        const char* destination;
        const char* extra;
        const char* placed; // the last thing the telephone was asked
    } const cases[] = {
        {"CALLTO;TEL;0123456;A;x;", 1, 1, "0123456", "x", "CallTo"},
        {"CALLTO;SIP;a;AVP;;", 16, 7, "a", "", "CallTo"},
        {"CONNECT;INT;12;AV;;", 1, 19, "12", "", "Connect"},
        {"CONNECT;IP;h;Z;e;ignored", 16, 1, "h", "e", "Connect"},
    };
    for (const Case& c : cases) {
        // A new control for each case, so that no destination or extra text of the case before can
        // hide a part that was not read.
        xfStaticCallControl fresh;
        // Also clears `busy`, which the call of the previous case left set; a busy telephone would
        // take no new call.
        rec = Recorder();
        xfSetDialerMaker([this] { return std::make_unique<RecordingDialer>(rec); });
        ASSERT_TRUE(fresh.CreateControl(field, viewport.get())) << c.text;
        fresh.ExecuteCallCommand(QLatin1String(c.text));
        EXPECT_EQ(fresh.GetAddressType(), c.kind) << c.text;
        EXPECT_EQ(fresh.GetMediaType(), c.media) << c.text;
        EXPECT_EQ(fresh.GetDestination(), QLatin1String(c.destination)) << c.text;
        EXPECT_EQ(fresh.GetExtraText(), QLatin1String(c.extra)) << c.text;
        EXPECT_TRUE(fresh.IsInCall()) << c.text;
        // Extra text, destination, kind and media, then the call.
        EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("extra=") + QLatin1String(c.extra),
                                          QStringLiteral("to=") + QLatin1String(c.destination),
                                          QStringLiteral("kind=%1").arg(c.kind), QStringLiteral("media=%1").arg(c.media),
                                          QLatin1String(c.placed)}))
            << c.text;
    }
}

TEST_F(CallFieldTest, ARedialKeepsWhatTheTextLeavesOutAndUnknownWordsChangeNothing)
{
    call->ExecuteCallCommand(QStringLiteral("CALLTO;TEL;0123456;A;x;"));
    // A second call during the call is ignored; the end ends it.
    rec.calls.clear();
    call->ExecuteCallCommand(QStringLiteral("CALLTO;TEL;0123456;A;x;"));
    EXPECT_TRUE(rec.calls.isEmpty());
    call->ExecuteCallCommand(QStringLiteral("DISCONNECT;"));
    EXPECT_EQ(rec.calls, QStringList{QStringLiteral("Disconnect")});
    EXPECT_FALSE(call->IsInCall());
    // Idle, an end does nothing.
    rec.calls.clear();
    call->ExecuteCallCommand(QStringLiteral("DISCONNECT;"));
    EXPECT_TRUE(rec.calls.isEmpty());

    // CALLTO;IP; keeps the destination and extra text of the first call.
    call->ExecuteCallCommand(QStringLiteral("CALLTO;IP;"));
    // The text has two parts only. IP changes the kind from 1 to 16, while the number and the
    // extra text still come from the first call.
    EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("extra=x"), QStringLiteral("to=0123456"),
                                      QStringLiteral("kind=16"), QStringLiteral("media=1"), QStringLiteral("CallTo")}));
    // Ends the call and makes DISCONNECT the last command, which the next step repeats.
    call->ExecuteCallCommand(QStringLiteral("DISCONNECT;"));

    // A text without ";" changes nothing and runs the last command again:
    // the DISCONNECT, which does nothing while idle.
    rec.calls.clear();
    call->ExecuteCallCommand(QStringLiteral("again"));
    EXPECT_TRUE(rec.calls.isEmpty());
    // The word "again" is not stored as a command; the last real one stays.
    EXPECT_EQ(call->GetCommand(), QStringLiteral("DISCONNECT"));

    // Unknown words, lower case too, place nothing and change no member.
    for (const char* text : {"callto;TEL;999;A;;", "DIAL;TEL;999;A;;", "Connect;SIP;999;AVP;y;"}) {
        // Commands are compared with their case, so "callto" and "Connect" are as unknown as
        // "DIAL". The whole text is dropped: 999 does not replace the stored destination.
        rec.calls.clear();
        call->ExecuteCallCommand(QLatin1String(text));
        EXPECT_TRUE(rec.calls.isEmpty()) << text;
        EXPECT_EQ(call->GetDestination(), QStringLiteral("0123456")) << text;
        EXPECT_EQ(call->GetCommand(), QStringLiteral("DISCONNECT")) << text;
    }
    // A valid short text still finds the old number after the three refused ones.
    call->ExecuteCallCommand(QStringLiteral("CALLTO;IP;"));
    EXPECT_TRUE(rec.calls.contains(QStringLiteral("to=0123456")));
    EXPECT_EQ(rec.calls.last(), QStringLiteral("CallTo"));
}

// Here the telephone is busy with a call this control did not place. The text is still read and
// remembered, but nothing is sent, not even the destination.
TEST_F(CallFieldTest, ABusyTelephoneTakesNoCall)
{
    rec.busy = true;
    call->ExecuteCallCommand(QStringLiteral("CALLTO;TEL;1;A;;"));
    EXPECT_TRUE(rec.calls.isEmpty());
    EXPECT_FALSE(call->IsInCall());
    // Once free, a text without ";" places the call the last text named.
    rec.busy = false;
    call->ExecuteCallCommand(QStringLiteral("again"));
    // The extra text is empty because the remembered text had an empty fifth part. All the
    // settings are sent now, as none went out while the telephone was busy.
    EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("extra="), QStringLiteral("to=1"), QStringLiteral("kind=1"),
                                      QStringLiteral("media=1"), QStringLiteral("CallTo")}));
    EXPECT_TRUE(call->IsInCall());
}

TEST_F(CallFieldTest, AValueIsTakenOnceAndRunsAtTheFirstTickAfterThreeWholeSeconds)
{
    field->SetValue(QStringLiteral("CALLTO;TEL;0123456;A;x;"), false);
    // Clears the changed mark, so that finding it set below shows that taking the value marked the
    // field.
    field->SetChanged(0);
    // Taking the value empties the field and queues one timer event in it; no call is placed yet.
    call->DoDataExchange(0);
    EXPECT_TRUE(field->GetValue().isEmpty());
    EXPECT_TRUE(field->IsChanged());
    EXPECT_TRUE(call->IsTimerRunning());
    EXPECT_EQ(call->GetTimerPeriod(), 500u);
    // Taken once: another load finds the field empty.
    call->DoDataExchange(0);
    // Still one event: the second exchange has not queued the call again.
    ASSERT_EQ(field->GetTimerEvents().size(), 1u);

    // The wait must exceed 3 on a clock of whole seconds. From 1000 to 1003 the difference is 3,
    // yet the real time may be little over two seconds (1000.9 to 1003.1), so the call goes out at
    // 1004 and not before.
    for (qint64 later : {0, 1, 3}) {
        g_now = 1000 + later;
        tick();
        EXPECT_TRUE(rec.calls.isEmpty()) << later;
    }
    g_now = 1004;
    tick();
    EXPECT_EQ(rec.calls.last(), QStringLiteral("CallTo"));
    // The event is removed once it has run, so later ticks do not place the call again.
    EXPECT_TRUE(field->GetTimerEvents().empty());
}

TEST_F(CallFieldTest, AValueWaitsWhileItsRecordIsNotWrittenAndTheMenuHidesDuringACall)
{
    // With the format no longer listed, the exchange leaves the value in the field and queues
    // nothing, so it can be taken later.
    format.m_answerFormats.clear();
    field->SetValue(QStringLiteral("CALLTO;TEL;1;A;;"), false);
    call->DoDataExchange(0);
    EXPECT_EQ(field->GetValue(), QStringLiteral("CALLTO;TEL;1;A;;"));
    EXPECT_TRUE(field->GetTimerEvents().empty());

    // A command given directly needs neither the list nor the wait. It puts the control in a call,
    // and the context menu then returns 0.
    call->ExecuteCallCommand(QStringLiteral("CALLTO;TEL;1;A;;"));
    EXPECT_EQ(call->ShowContextMenu(10, 10), 0);
}

// The real dialer, with TelephoneDesktop collecting the addresses it opens. Kind 1 opens a tel:
// address and kind 16 a sip: one. Busy is the dialer's own state, set by placing a call and
// cleared by Disconnect.
TEST(DesktopDialer, ACallOpensTelOrSipAndIsBusyUntilItEnds)
{
    TelephoneDesktop desktop;
    xfDesktopDialer dialer;
    dialer.SetExtraText(QStringLiteral("x"));
    dialer.SetDestination(QStringLiteral("0123456"));
    dialer.SetAddressType(1);
    dialer.SetMediaType(1);
    dialer.CallTo();
    EXPECT_EQ(desktop.opened, QStringList{QStringLiteral("tel:0123456")});
    EXPECT_TRUE(dialer.IsBusy());
    dialer.Disconnect();
    EXPECT_FALSE(dialer.IsBusy());

    // Only the kind is set again; the destination outlives the first call.
    dialer.SetAddressType(16);
    EXPECT_EQ(dialer.Connect(), 1);
    EXPECT_EQ(desktop.opened.last(), QStringLiteral("sip:0123456"));
    dialer.Disconnect();

    // No destination: nothing is opened.
    desktop.opened.clear();
    // Without a destination the dialer must not turn busy either, or it would report a call that
    // was never opened.
    dialer.SetDestination(QString());
    dialer.CallTo();
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_FALSE(dialer.IsBusy());
}

} // namespace
