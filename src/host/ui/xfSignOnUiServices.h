#pragma once

#include "host/xfSignOnServices.h"

#include <memory>

class QWidget;
class xfWaitBox;

// The sign-on services of the user interface: message boxes through
// xfShowMessageBox, the please-wait box (xfWaitMessage, or xfWaitMessageEx
// in the tabbed layout), and the sign-on dialog. The shell
// installs them at start-up (xfInstallSignOnUiServices).
class xfSignOnUiServices : public xfSignOnServices
{
public:
    xfSignOnUiServices();
    ~xfSignOnUiServices() override;
    int MessageBox(const QString& text, int kind) override;
    void ShowWait(const QString& text, bool alternative) override;
    void HideWait() override;
    bool RunSignOnDialog(xfSignOnData& data, bool bitmapLayout) override;
    // The session choice (xfSessionDlg) over the sign-on dialog.
    bool ChooseSessions(const QStringList& lines, QStringList& selected) override;

    // The dialog that is running (null when none); tests drive it.
    QWidget* m_activeDialog = nullptr;

private:
    std::unique_ptr<xfWaitBox> m_wait;
    bool m_waitAlternative = false;
};

// Installs the process's user-interface sign-on services.
void xfInstallSignOnUiServices();
