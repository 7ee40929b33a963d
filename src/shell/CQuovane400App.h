#pragma once

#include "shell/xfCommandRouting.h"
#include "shell/xfWinApp.h"

#include <memory>
#include <optional>

class QAction;
class xfLanguageSupport;

// The client's application object: settings, sign-on, main window and the
// first host program; the about box; and the client's command-line switches.
class CQuovane400App : public xfWinApp, public xfApplicationCommands
{
public:
    // The main frame's resource and the application's settings name.
    static constexpr int kMainFrameResource = 128;
    static constexpr const char* kApplicationName = "QUOVANE400";
    // The about command.
    static constexpr int kAboutCommand = 57664;

    CQuovane400App();
    ~CQuovane400App() override;

    bool InitInstance() override;
    int ExitInstance() override;
    // Shows the about box (modal).
    void OnAppAbout();
    // The application's link of the command chain: the about box.
    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id) const override;
    void OnCommand(int id) override;

    // U user, H host (a ":port" suffix sets the port), A application, S
    // session, N notification source and C start command count; P takes
    // only "Y" (the SSL switch) and counts nothing. A password never comes
    // as a switch: one read from standard input or a private file counts
    // in place of the W switch.
    int ParseCommandLineSwitches(const QString& commandLine, QString& application, QString& session) override;

    // Set when main() read the password (standard input or a 0600 file).
    void SetPasswordSupplied(bool supplied) { m_passwordSupplied = supplied; }

    // Secrets main() read, for the environment once its settings are
    // loaded: the user's password and the gateway system user's password.
    void SetPendingPassword(const QString& password) { m_pendingPassword = password; }
    void SetPendingSystemPassword(const QString& password) { m_pendingSystemPassword = password; }

    // The about command's action on the main frame (null before it exists).
    QAction* AboutAction() const { return m_aboutAction; }

private:
    void InstallServices();
    void AddAboutCommand();

    void ApplyPendingSecrets();

    bool m_passwordSupplied = false;
    std::optional<QString> m_pendingPassword;
    std::optional<QString> m_pendingSystemPassword;
    QAction* m_aboutAction = nullptr;
    // The user-interface language: chosen at start-up, the language menu's
    // list and choice.
    std::unique_ptr<xfLanguageSupport> m_languages;
};
