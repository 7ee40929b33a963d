/*
 * Asks for the current password and twice for a new one, checks the entries locally, and has the
 * gateway change the password. The constructor names each field after its control id, and edit()
 * finds the fields again by those names. All decisions are made in accept(): a failed check or
 * request returns early and leaves the dialog open, and only a confirmed change updates the
 * environment's password and closes it. The entries are kept in members, which the destructor
 * wipes.
 */
#include "shell/xfChgPwdDlg.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfResourceStrings.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfUserProfileRequest.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
void wipe(QString& s)
{
    // The characters are overwritten first because clear() alone would give up the buffer with the
    // text still in it.
    s.fill(QLatin1Char('\0'));
    s.clear();
}
} // namespace

xfChgPwdDlg::xfChgPwdDlg(QWidget* parent)
    : xfBaseDialog(2230, parent)
{
    setObjectName(QStringLiteral("changePasswordDialog"));
    m_titleId = 59005;
    m_title.SetText(QStringLiteral("Modifica Password"));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("ctl%1").arg(IdGroup));
    auto* form = new QFormLayout(group);
    for (int id : {IdCurrent, IdNew, IdConfirm}) {
        auto* e = new QLineEdit(group);
        // edit() and OnInitDialog look the controls up by this "ctl" plus id pattern, so a changed
        // name here must be changed there too.
        e->setObjectName(QStringLiteral("ctl%1").arg(id));
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(10);
        // Passwords keep the case they are typed in: the gateway's are
        // case-sensitive.
        form->addRow(QString(), e);
    }
    top->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ctl2"));
    // accept() is virtual, so OK runs this class's checks and not QDialog's plain close.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
}

xfChgPwdDlg::~xfChgPwdDlg()
{
    wipe(m_newPassword);
    wipe(m_confirmPassword);
    wipe(m_currentPassword);
    wipe(m_expectedCurrent);
}

QLineEdit* xfChgPwdDlg::edit(int id) const
{
    // Gives null when no field has that id. The search goes through nested children, which it
    // must, as the fields sit inside the group box.
    return findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
}

int xfChgPwdDlg::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    auto* form = findChild<QFormLayout*>();
    const struct { int id, stringId; const char* def; } labels[] = {
        {IdCurrent, 58032, "Password Corrente"}, {IdNew, 58033, "Nuova Password"}, {IdConfirm, 58034, "Conferma Password"}};
    for (const auto& l : labels) {
        xfResourceString text;
        text.LoadWithDefault(l.stringId, QString::fromUtf8(l.def));
        if (QWidget* label = form ? form->labelForField(edit(l.id)) : nullptr)
            label->setProperty("text", text.Text());
        edit(l.id)->setMaxLength(10);
    }
    xfResourceString group;
    group.LoadWithDefault(IdGroup, QStringLiteral("Dati Utente"));
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl%1").arg(IdGroup)))
        box->setTitle(group.Text());
    edit(IdCurrent)->setFocus();
    return 1;
}

// Shows the message first and then moves the focus, so the user returns to the field that needs
// correcting. The dialog stays open.
void xfChgPwdDlg::refuse(int messageId, int focusId)
{
    xfShowMessageBox(this, xfLoadResourceString(messageId), xfMbOk | xfMbIconError);
    if (QLineEdit* e = edit(focusId))
        e->setFocus();
}

void xfChgPwdDlg::accept()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    m_currentPassword = edit(IdCurrent)->text();
    m_newPassword = edit(IdNew)->text();
    m_confirmPassword = edit(IdConfirm)->text();
    // The entries are registered before any check or request uses them, so even a refused attempt
    // has its passwords registered. Empty entries are left out.
    for (const QString* s : {&m_currentPassword, &m_newPassword, &m_confirmPassword})
        if (!s->isEmpty())
            xfAddTraceSecret(*s);
    const struct { const QString* text; int id; } order[] = {
        {&m_currentPassword, IdCurrent}, {&m_newPassword, IdNew}, {&m_confirmPassword, IdConfirm}};
    // The first empty field in this order gets the message and the focus: with only the current
    // password typed, the focus goes to the new one.
    for (const auto& o : order)
        if (o.text->isEmpty()) {
            refuse(57361, o.id);
            return;
        }
    // An expected password set on the dialog takes precedence over the environment's. With neither
    // available the expected text is empty, and the current password, which cannot be empty here,
    // is refused.
    const QString expected = m_expectedSet ? m_expectedCurrent : (env ? env->GetPassword() : QString());
    if (m_currentPassword != expected) {
        refuse(57358, IdCurrent);
        return;
    }
    if (m_newPassword != m_confirmPassword) {
        refuse(57359, IdConfirm);
        return;
    }
    // The user-profile program of the signed-on gateway, and no other.
    QString errorText;
    long status = 0;
    // Without an environment no request is made and status stays 0, so the fallback text below
    // shows HTTP 0. A message supplied by the request is preferred to that text.
    if (!env || !xf400ChangeUserPassword(env->GetUser(), m_currentPassword, m_newPassword, errorText, status)) {
        if (errorText.isEmpty())
            errorText = QStringLiteral("Impossibile contattare il gateway (HTTP %1).").arg(status);
        xfShowMessageBox(this, errorText, xfMbOk | xfMbIconError);
        return;
    }
    // The environment must take the new password once the gateway has changed it, since the next
    // opening of this dialog may compare against it.
    env->SetPassword(m_newPassword);
    xfShowMessageBox(this, xfLoadResourceString(57360), xfMbOk | xfMbIconInformation);
    // The base version is called by name because it closes the dialog; a plain accept() would
    // start the checks again.
    QDialog::accept();
}
