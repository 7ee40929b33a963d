#pragma once

#include "shell/xfMainFrameCommands.h"
#include "views/xfPopupServices.h"

// The one services object of each kind that the frame's commands and the
// pop-up menus call, made and installed by the client at start-up. Later
// work fills their members (and says so in Offers); until then a command
// whose work is not here stays disabled.
class xfClientFrameCommandServices : public xfFrameCommandServices
{
public:
    bool Offers(int command) const override;
    // The command runs as a linked program of the active job.
    bool RunInActiveJob(const QString& command) override;
    // "Gestione Help" of the active job's shown format.
    void ShowHelpProperties(QWidget* parent) override;
    // The environment's companion programs and host-command helpers.
    void StartDisplayLoader() override;
    void StartUpdateProgram() override;
    void SendToHelpAgent() override;
    void RunPrinterCommand() override;
    void RunServiceCommand(int command) override;
    void RunPostItCommand() override;
    void StartFileManager() override;
    void StartNotificationAgent() override;
    // "Installazione PTF": the package installed and the loader command.
    bool RunPtfInstaller(QWidget* parent, QString& package, QString& command) override;
    // Addresses and documents only: the desktop never runs a program here.
    void OpenWithDesktop(const QString& target) override;

    // The client's settings: the configuration and cache dialogs, the
    // command lists fetched again, and the language menu (the reload item,
    // a separator, then the gateway's languages, the current one checked).
    void ShowConfiguration(QWidget* parent) override;
    void ShowCacheManagement(QWidget* parent) override;
    void RefreshCommandList() override;
    void FillLanguages(QMenu* menu) override;
    void SelectLanguage(int command) override;
    // --- query sessions ---
    // "Generic Query Prompt": the statement typed into the query prompt.
    bool PromptQuery(QWidget* parent, QString& text) override;
    // --- frame dialogs: command prompt, connection information, password,
    // synchronisation keys and the name a synchronisation is saved under.
    bool PromptCommand(QWidget* parent, QString& text) override;
    void ShowConnectionInfo(QWidget* parent) override;
    bool ChangePassword(QWidget* parent, QString& password) override;
    bool AskSyncCommands(QWidget* parent, int& pre, int& post) override;
    bool AskSyncSaveKey(QWidget* parent, const xfCustomKeys& keys, int flag, int syncSwitch, QString& key) override;
    // --- end of the frame dialogs
    // The recorded synchronisation: its document written with the keys
    // chosen (recording ends), its name, and the display file it is saved
    // for (the data display, as the active session shows it).
    bool WriteSyncDocument(int pre, int post, const QString& path) override;
    void SetSyncName(const QString& name) override;
    void GetSyncTarget(QString& library, QString& displayFile, int& ccsid) override;
};

class xfClientPopupServices : public xfPopupServices
{
public:
    // "Gestione Help" of a popup's format; its help in the help agent.
    void ShowHelpProperties(xfFormatViewport& viewport, xfFormatModel* format) override;
    void OpenFormatHelp(xfFormatModel* format) override;
    // A popup's title, spoken (unless it repeats the last text).
    void SpeakText(const QString& text, bool repeat) override;
};

xfClientFrameCommandServices& xfGetClientFrameCommandServices();
xfClientPopupServices& xfGetClientPopupServices();

// Installs the client's frame and pop-up services (the document commands
// are installed by xfInstallDocumentCommands).
void xfInstallClientCommandServices();
