/*
 * Gives the sign-on its client-side work by passing each request to the application object, a
 * setup manager, the UI environment, the password dialog or the speaker.
 * xfInstallClientSignOnServices registers a static object, which stays valid until the process
 * ends.
 */
#include "shell/xfClientSignOnServices.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "setup/core/xfSetupManager.h"
#include "shell/xfBaseWinApp.h"
#include "bars/xfDialogRunner.h"
#include "shell/xfChgPwdDlg.h"
#include "shell/core/xfTextSpeaker.h"

int xfClientSignOnServices::ParseCommandLineSwitches(QString& application, QString& session)
{
    xfBaseWinApp* app = xfGetApp();
    if (!app)
        return 0;
    return app->ParseCommandLineSwitches(xfGetEnvironment()->m_commandLine, application, session);
}

int xfClientSignOnServices::CheckVersion(xfQuovane400Session& session, int flag)
{
    xfSetupManager manager;
    // The manager lives only for this call, so the borrowed session need not outlast it.
    manager.SetSession(&session);
    return manager.CheckVersion(flag);
}

void xfClientSignOnServices::UpdateUpdater(xfQuovane400Session& session)
{
    xfSetupManager manager;
    manager.SetSession(&session);
    manager.UpdateUpdater();
}

void xfClientSignOnServices::StartUpdater(int flag)
{
    xfGetUIEnvironment()->StartUpdateProgram(flag);
}

void xfInstallClientSignOnServices()
{
    static xfClientSignOnServices services;
    xfSetSignOnServices(&services);
}

bool xfClientSignOnServices::ChangePassword(const QString& oldPassword, QString& newPassword)
{
    xfChgPwdDlg dialog(nullptr);
    dialog.m_expectedCurrent = oldPassword;
    // Makes the dialog check the current password against the one the sign-on passed in, not the
    // environment's; it has to be set before the dialog runs.
    dialog.m_expectedSet = true;
    if (xfRunModalDialog(dialog) != QDialog::Accepted)
        return false;
    newPassword = dialog.m_newPassword;
    return true;
}

void xfClientSignOnServices::Speak(const QString& text)
{
    xfSpeakText(text, 0);
}
