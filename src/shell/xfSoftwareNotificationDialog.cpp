/*
 * Shows the host's software-change notices one after another and answers them. The constructor
 * loads the notice display file and the answer's data into a format model, TakeValues copies the
 * texts out of it, and UpdateControls and paintEvent show them. OnNext builds its request from
 * that same model, posts it and decodes the reply into the caller's answer object. If the reply is
 * another notice the model is loaded again and the dialog goes on; otherwise it closes and leaves
 * the reply to the caller. The answer object must therefore outlive the dialog.
 */
#include "shell/xfSoftwareNotificationDialog.h"

#include "bars/xfBaseDialog.h"
#include "bars/xfDialogRunner.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfQuovane400Session.h"
#include "model/xfDisplayFile.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "queries/core/xfJobModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

using namespace xfSettings;

// The file, format and field names of the notice come from settings, so they are looked up through
// here with their defaults and not written into the code.
QString noticeName(const char* key, const char* def)
{
    return xfGetIbmiNameSetting(key, def);
}

// The faces of the notice panel: the sans face the desktop has.
QFont panelFont(int pixels, int weight)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    // The size is in pixels, not points, because paintEvent places the texts with fixed pixel
    // offsets.
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Holds the wait cursor for the life of the object. Qt stacks override cursors, so each set needs
// its restore; the destructor gives it on every return path of OnNext.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The file name must match the setting without regard to case or outer blanks, while the library
// only has to be non-blank. With the setting at DEMONEWS, "demonews " with a library gives true,
// and the same name with a blank library gives false.
bool xfIsNoticeAnswer(const QString& displayFileName, const QString& library)
{
    const QString name = displayFileName.trimmed();
    return !name.isEmpty() && !library.trimmed().isEmpty()
           && name.compare(noticeName(kNoticeDisplayFile, kNoticeDisplayFileDefault), Qt::CaseInsensitive) == 0;
}

xfSoftwareNotificationDialog::xfSoftwareNotificationDialog(xfJobModel* job, xfQuovane400Session* session,
                                                           xfQuovane400ResponseEx* answer, QWidget* parent)
    : QDialog(parent)
    , m_job(job)
    , m_answer(answer)
{
    setModal(true);
    setObjectName(QStringLiteral("softwareNotificationDialog"));
    setWindowTitle(QStringLiteral("ZQD SRL - Notifica Modifiche Software"));
    m_heading = xfLoadResourceString(10001);
    // The heading stands as the title until a first subfile row replaces it.
    m_noticeTitle = m_heading;

    auto* top = new QVBoxLayout(this);
    // The white notice panel is painted by the dialog over this frame.
    auto* panel = new QWidget(this);
    // The panel only reserves space in the layout. A plain child widget draws no background of its
    // own, so what the dialog paints beneath it stays visible.
    panel->setObjectName(QStringLiteral("ctl%1").arg(IdPanel));
    panel->setMinimumSize(520, 240);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(panel, 1);

    auto* fields = new QHBoxLayout;
    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("ctl%1").arg(id));
        e->setReadOnly(true);
        return e;
    };
    auto* release = edit(IdRelease);
    auto* sector = edit(IdSector);
    auto* date = edit(IdDate);
    for (auto [label, e] : {std::pair{"Riferimento rilascio", release}, std::pair{"Settore", sector},
                            std::pair{"Data", date}}) {
        auto* l = new QLabel(QString::fromUtf8(label), this);
        l->setBuddy(e);
        fields->addWidget(l);
        fields->addWidget(e);
    }
    top->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    m_seenBox = new QCheckBox(QStringLiteral("Visto Utente"), this);
    m_seenBox->setObjectName(QStringLiteral("ctl%1").arg(IdSeen));
    // Keeps m_seen in step with the box, also when TakeValues unticks it for the next notice.
    connect(m_seenBox, &QCheckBox::toggled, this, [this](bool on) { m_seen = on ? 1 : 0; });
    buttons->addWidget(m_seenBox);
    buttons->addStretch(1);
    auto* next = new QPushButton(QStringLiteral("&Successivo"), this);
    next->setObjectName(QStringLiteral("ctl%1").arg(IdNext));
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] { OnNext(); });
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("ctl%1").arg(IdHelp));
    buttons->addWidget(next);
    buttons->addWidget(help);
    top->addLayout(buttons);

    // The display file's model, loaded with the answer that named it.
    if (session && m_answer) {
        // OnNext takes its session from the model, so the model needs it even if the display file
        // then fails to load. The answer's data is loaded only once the file's formats are there
        // to receive it.
        m_model.SetSession(session, false);
        xfDisplayFile file;
        if (file.Load(session, m_answer->m_displayFileLibrary, m_answer->m_displayFileName,
                      m_answer->m_displayFileCcsid, &m_model)
            == 1)
            m_model.Load(m_answer);
    }
    // Both lookups can give null, the second also when the format found is not a subfile; the code
    // that uses the two pointers tests them first.
    m_control = m_model.FindFormatByName(noticeName(kNoticeControlFormat, kNoticeControlFormatDefault));
    m_subfile = dynamic_cast<xfSubfileModel*>(
        m_model.FindFormatByName(noticeName(kNoticeSubfileFormat, kNoticeSubfileFormatDefault)));
    TakeValues();
    UpdateControls();
}

xfSoftwareNotificationDialog::~xfSoftwareNotificationDialog() = default;

// Gives an empty string when the control format or the field is not there, so a missing name just
// leaves its edit field empty.
QString xfSoftwareNotificationDialog::ControlValue(const QString& name) const
{
    auto* field = m_control ? dynamic_cast<xfFieldModel*>(m_control->FindField(name, false)) : nullptr;
    return field ? field->GetValue() : QString();
}

// Row 0 of the subfile is the title and the later rows are joined into the body, each trimmed and
// followed by one blank. Rows "News", " First " and "second" give the title "News" and the body
// "First second ". With no rows the title keeps its earlier value.
void xfSoftwareNotificationDialog::TakeValues()
{
    m_date = ControlValue(noticeName(kNoticeDateField, kNoticeDateFieldDefault)).trimmed();
    m_release = ControlValue(noticeName(kNoticeReleaseField, kNoticeReleaseFieldDefault)).trimmed();
    m_sector = ControlValue(noticeName(kNoticeSectorField, kNoticeSectorFieldDefault)).trimmed();
    const QString text = noticeName(kNoticeTextField, kNoticeTextFieldDefault);
    m_noticeBody.clear();
    if (m_subfile) {
        const int rows = m_subfile->GetRowCount();
        for (int row = 0; row < rows; ++row) {
            xfSubfileRow* r = m_subfile->GetRow(row);
            xfFieldModel* line = r ? r->FindField(text) : nullptr;
            const QString value = line ? line->GetValue() : QString();
            if (row == 0)
                m_noticeTitle = value;
            else
                m_noticeBody += value.trimmed() + QLatin1Char(' ');
        }
    }
    // The seen mark belongs to a single notice, so each new one starts without it.
    m_seen = 0;
    if (m_seenBox)
        m_seenBox->setChecked(false);
}

void xfSoftwareNotificationDialog::UpdateControls()
{
    xfSetChildText(this, IdRelease, m_release);
    xfSetChildText(this, IdSector, m_sector);
    xfSetChildText(this, IdDate, m_date);
}

// The white area in the dialog's own coordinates, which paintEvent also uses. A panel of 520 by
// 240 at (9, 9) gives 510 by 220 at (14, 24), which leaves 15 pixels free above and 5 below.
QRect xfSoftwareNotificationDialog::PanelRect() const
{
    QWidget* panel = findChild<QWidget*>(QStringLiteral("ctl%1").arg(IdPanel));
    if (!panel)
        return QRect();
    return panel->geometry().adjusted(5, 10, -5, -10).translated(0, 5);
}

void xfSoftwareNotificationDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Subtracting the dialog's own centre gives its top left corner: on a free area of 1920 by
    // 1080 at the origin, a dialog of 600 by 400 moves to (660, 340).
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // With no window manager nobody else gives the dialog the keyboard.
    raise();
    activateWindow();
    if (QWidget* next = findChild<QWidget*>(QStringLiteral("ctl%1").arg(IdNext)))
        next->setFocus(Qt::ActiveWindowFocusReason);
}

void xfSoftwareNotificationDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    const QRect panel = PanelRect();
    if (panel.isEmpty())
        return;
    QPainter painter(this);
    // For a panel of 510 by 220 at (14, 24) the body is 490 by 154 at (24, 80): below the icon and
    // title, with a margin of 10 at the sides and bottom.
    const QRect body(panel.left() + 10, panel.top() + 56, panel.width() - 20, panel.height() - 66);
    // When exactly the text area is asked for, only the body is redrawn. m_textRect is null until
    // the first paint, so that one draws the whole panel.
    if (!m_textRect.isNull() && event->rect() == m_textRect) {
        painter.fillRect(m_textRect, Qt::white);
    } else {
        painter.fillRect(panel, Qt::white);
        painter.setPen(palette().color(QPalette::Dark));
        // A one-pixel outline reaches one pixel past the rectangle's width and height; the
        // adjustment keeps it on the white area.
        painter.drawRect(panel.adjusted(0, 0, -1, -1));
        const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
        icon.paint(&painter, QRect(panel.topLeft() + QPoint(10, 10), QSize(32, 32)));
        painter.setFont(panelFont(22, 700));
        painter.setPen(Qt::black);
        const QRect title(panel.left() + 50, panel.top() + 26, panel.width() - 60, panel.height() - 36);
        painter.drawText(title, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_noticeTitle);
    }
    painter.setFont(panelFont(16, 400));
    painter.setPen(Qt::black);
    painter.drawText(body, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_noticeBody);
    m_textRect = body;
}

// Sends the answer to the notice on show and takes the host's next reply. False means either that
// nothing was sent and the dialog stays, or that it has closed.
bool xfSoftwareNotificationDialog::OnNext()
{
    WaitCursor wait;
    auto* session = dynamic_cast<xfQuovane400Session*>(m_model.GetSession());
    if (!session || !m_answer)
        return false;
    // The mark has to be in the model before the request is built from it. An unticked box leaves
    // the field as it was.
    if (m_seen && m_control) {
        const QString seen = noticeName(kNoticeSeenField, kNoticeSeenFieldDefault);
        if (auto* field = dynamic_cast<xfFieldModel*>(m_control->FindField(seen, false))) {
            field->SetValue(QStringLiteral("V"), false);
            field->SetChanged(1);
        }
    }
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    request.BuildDisplayRequest(buffer, length, &m_model, "PROCEED");
    // Nothing to send: the dialog stays as it is.
    if (length <= 0 || buffer.isEmpty())
        return false;
    // Only the first length bytes are the request, so any surplus in the buffer is cut before
    // posting.
    buffer.truncate(length);
    const int posted = session->Post(buffer);
    // After a failed post the decoder gets length 0, so bytes left in the session's buffer are not
    // taken for a reply.
    const int code =
        m_answer->DecodeHostResponseBuffer(session->GetBuffer(), posted > 0 ? session->GetBodyLength() : 0);
    // Tells of the latest post only: if two notices are answered and the third post fails, it is
    // false again.
    m_answered = posted > 0;
    if (code == xfActionProceed && xfIsNoticeAnswer(m_answer->m_displayFileName, m_answer->m_displayFileLibrary)) {
        // TakeValues walks every row, so the old notice's rows are removed before the new ones are
        // loaded.
        if (m_subfile)
            m_subfile->DeleteAllRows();
        m_model.Load(m_answer);
        TakeValues();
        UpdateControls();
        update(m_textRect.isNull() ? rect() : m_textRect);
        // The text area lies inside the panel but does not hold the title. Qt joins pending
        // updates, so the next paint covers the whole panel and draws the new title too.
        update(PanelRect());
        return true;
    }
    xfTrace(QStringLiteral("xfSoftwareNotificationDialog: the notices end (action %1)").arg(code));
    m_ending = true;
    // The qualified call goes straight to QDialog, past the override below.
    QDialog::reject();
    return false;
}

// Escape and the window's close button both arrive here in Qt, so this one override holds back
// both.
void xfSoftwareNotificationDialog::reject()
{
    // The host waits for the answer to its notice: only Next leaves it.
    if (m_ending)
        QDialog::reject();
}

// Each Next overwrites the same answer object, so after the run the caller finds the latest
// decoded reply in it.
int xfRunSoftwareNotificationDialog(xfJobModel* job, xfQuovane400Session* session, xfQuovane400ResponseEx& answer,
                                    QWidget* parent)
{
    xfSoftwareNotificationDialog dialog(job, session, &answer, parent);
    xfRunModalDialog(dialog);
    return dialog.Answered() ? 1 : 0;
}
