/*
 * Gives the sign-on code its user interface: message boxes, the wait box, the sign-on dialog and
 * the session choice. m_activeDialog follows the dialog now running, so that a message or the
 * session choice raised from inside it gets it as parent.
 */
#include "host/ui/xfSignOnUiServices.h"

#include "host/ui/xfAuthenticationRequestDialog.h"
#include "host/ui/xfMessageBox.h"
#include "host/ui/xfSessionDlg.h"

#include "shell/xfWaitMessage.h"
#include "shell/xfWaitMessageEx.h"

#include <QApplication>

// Defined here because the header only declares xfWaitBox, and the unique_ptr needs the complete
// type to delete it.
xfSignOnUiServices::xfSignOnUiServices() = default;
xfSignOnUiServices::~xfSignOnUiServices() = default;

int xfSignOnUiServices::MessageBox(const QString& text, int kind)
{
    return xfShowMessageBox(m_activeDialog ? m_activeDialog : QApplication::activeWindow(), text, kind);
}

void xfSignOnUiServices::ShowWait(const QString& text, bool alternative)
{
    // The two layouts use different classes, so a change of layout drops the old box; otherwise
    // the same box is reused with the new text.
    if (m_wait && m_waitAlternative != alternative)
        m_wait.reset();
    if (!m_wait) {
        if (alternative)
            m_wait = std::make_unique<xfWaitMessageEx>();
        else
            m_wait = std::make_unique<xfWaitMessage>();
        m_waitAlternative = alternative;
    }
    m_wait->Show(text.isEmpty() ? QStringLiteral("Attendere prego...") : text);
}

void xfSignOnUiServices::HideWait()
{
    m_wait.reset();
}

bool xfSignOnUiServices::RunSignOnDialog(xfSignOnData& data, bool bitmapLayout)
{
    xfAuthenticationRequestDialog dialog(bitmapLayout ? 6028 : 6006, bitmapLayout ? 1 : 0);
    dialog.m_data = data;
    m_activeDialog = &dialog;
    const int result = dialog.exec();
    m_activeDialog = nullptr;
    if (result != QDialog::Accepted)
        return false;
    // The caller's data changes only on acceptance; a cancelled dialog leaves it as it was.
    data = dialog.m_data;
    return true;
}

bool xfSignOnUiServices::ChooseSessions(const QStringList& lines, QStringList& selected)
{
    // Kept to be put back afterwards, since this dialog can run while the sign-on dialog is still
    // open.
    QWidget* const signOn = m_activeDialog;
    xfSessionDlg dialog(signOn);
    dialog.SetLines(lines);
    m_activeDialog = &dialog;
    const int result = dialog.exec();
    m_activeDialog = signOn;
    // The first line stands chosen when the dialog opens, so a Cancel
    // reports none: Cancel cancels the sign-on rather than running it.
    selected = result == QDialog::Accepted ? dialog.SelectedLines() : QStringList();
    return result == QDialog::Accepted;
}

void xfInstallSignOnUiServices()
{
    // Static, so the registered pointer stays valid after this function returns.
    static xfSignOnUiServices services;
    xfSetSignOnServices(&services);
}
