#pragma once

#include "host/ui/xfSignOnUiServices.h"

// The client's sign-on services: those of the user interface, with the
// application object's command-line parser over the environment's command
// line (none counted while no application object exists).
class xfClientSignOnServices : public xfSignOnUiServices
{
public:
    int ParseCommandLineSwitches(QString& application, QString& session) override;
    // The setup manager's checks over the signed-on session.
    int CheckVersion(xfQuovane400Session& session, int flag) override;
    void UpdateUpdater(xfQuovane400Session& session) override;
    // The live-update program, started by the environment.
    void StartUpdater(int flag) override;
    // The password-change dialog over the password the sign-on holds.
    bool ChangePassword(const QString& oldPassword, QString& newPassword) override;
    // The dialog's labels, spoken with "EnableSpeak".
    void Speak(const QString& text) override;
};

// Installs the client's sign-on services for the process.
void xfInstallClientSignOnServices();
