#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QMenu;
class QWidget;
class xfCustomKeys;
class xfMainFrame;
class xfMenuNode;

// The switches and host program names the frame's commands read that the
// environment does not keep yet. One per process (xfGetFrameCommandSettings).
struct xfFrameCommandSettings
{
    // "Ripristina Layout": the bars go back to their default places at the
    // next start.
    int restoreLayout = 0;
    // Set at sign-on when the command line holds "/P".
    int queryPrompt = 0;
    // Feature switches.
    int serverInformation = 0;
    int softwareInformation = 0;
    QString softwareInformationCommand;
    // The three system utilities 5000-5002 (5003 follows the operator
    // messages letter of the session configuration).
    int activeJobs = 1;
    int userJobs = 1;
    int messageUtilities = 1;
    // The command lists are loaded again when the information system changes.
    int refreshOnChange = 0;
    // Of the session configuration: typed commands must be commands of the
    // user's menu; the menu is loaded again when the information system
    // changes; a template of typed commands in which "&QVCMD" stands for
    // the text.
    int limitCommandsToMenu = 0;
    int reloadMenuOnChange = 0;
    QString commandTemplate;
    // Host programs.
    QString programLauncher = QStringLiteral("QVLAUNCH");
    QString helpNavigatorProgram = QStringLiteral("QVHLPNAV");
    QString fastQueryProgram = QStringLiteral("QVFSTQRY");
    QString serverInformationProgram = QStringLiteral("QVSRVINF");
    // The maker's web site.
    QString onlineAddress = QStringLiteral("https://www.quovane400.com");
};

xfFrameCommandSettings& xfGetFrameCommandSettings();

// The dialogs and programs the frame's commands reach that other parts
// build. Without one installed, dialogs answer Cancel and programs do not
// start; the pop-up menus are shown at the point and answer the chosen
// item's number.
class xfFrameCommandServices
{
public:
    virtual ~xfFrameCommandServices() = default;
    // Whether the work frame command `command` asks of these services is
    // built: the frame disables a command whose service would do nothing.
    virtual bool Offers(int command) const;
    // Dialogs: true for OK, with their answers.
    virtual bool PromptCommand(QWidget* parent, QString& text);
    virtual bool PromptQuery(QWidget* parent, QString& text);
    virtual bool ChangePassword(QWidget* parent, QString& password);
    // The actions before and after the keys (0 is the first position).
    virtual bool AskSyncCommands(QWidget* parent, int& pre, int& post);
    virtual bool AskSyncSaveKey(QWidget* parent, const xfCustomKeys& keys, int flag, int syncSwitch, QString& key);
    virtual bool RunPtfInstaller(QWidget* parent, QString& package, QString& command);
    virtual void ShowConfiguration(QWidget* parent);
    virtual void ShowCacheManagement(QWidget* parent);
    virtual void ShowConnectionInfo(QWidget* parent);
    virtual void ShowHelpProperties(QWidget* parent);
    virtual void RefreshCommandList();
    // The workspace bar's tree shows the user's menu again.
    virtual void ReloadMenuTree();
    // Command `command` (9208 save, 9209 manage the defaults) for the
    // controller of the active job's innermost current format.
    virtual void SendFormatCommand(int command);
    // The chosen item's number (the action's data), 0 for none.
    virtual int TrackPopup(QMenu& menu, const QPoint& at);
    // Languages: the popup's items and a chosen one.
    virtual void FillLanguages(QMenu* menu);
    virtual void SelectLanguage(int command);
    // A host command run in the active job as a linked program; false when
    // no job runs it (the frame then opens it as a new session).
    virtual bool RunInActiveJob(const QString& command);
    // Programs and host services of the environment.
    virtual void StartDisplayLoader();
    virtual void StartUpdateProgram();
    virtual void SendToHelpAgent();
    virtual void RunPrinterCommand();
    virtual void RunServiceCommand(int command);
    virtual void RunPostItCommand();
    virtual void StartFileManager();
    virtual void StartNotificationAgent();
    virtual void StartDataInterceptorLoader();
    // Installs or finds the report editor: true with a program to start.
    virtual bool InstallReportEditor(QString& program);
    // Opens a file, folder or address with the desktop.
    virtual void OpenWithDesktop(const QString& target);
    // The recorded synchronisation: takes its actions before and after the
    // keys and writes its document into `path` (which ends the recording);
    // takes the name it is saved under; answers the display-file library,
    // the data display file and the character set it belongs to.
    virtual bool WriteSyncDocument(int pre, int post, const QString& path);
    virtual void SetSyncName(const QString& name);
    virtual void GetSyncTarget(QString& library, QString& displayFile, int& ccsid);
};

xfFrameCommandServices& xfGetFrameCommandServices();
void xfSetFrameCommandServices(xfFrameCommandServices* services);

// The commands of the main frame: its menu, the tool bar's buttons and
// boxes and the workspace bar's items. A child of the frame (made by
// xfInstallMainFrameCommands).
class xfMainFrameCommands : public QObject
{
    Q_OBJECT
public:
    // Tool-bar boxes and their notifications.
    enum { ApplicationBox = 10002, CommandBox = 10003, NotifyFill = 257, NotifyConfirm = 513, NotifyFocus = 7 };

    explicit xfMainFrameCommands(xfMainFrame& frame);

    // Builds the frame's menu bar (the items carry their command numbers as
    // object names) once.
    void BuildMenu();
    // The services tool bar's buttons and boxes report here.
    void ConnectToolBar();
    // Whether `id` is a command of the frame (its own, the ones both main
    // frames share, and the frame framework's: exit, status bar, window
    // arrangement).
    static bool HandlesCommand(int id);
    // Items the frame takes out of its menu ("Start Secondary", "Log",
    // "Display Job Log").
    static bool IsRemovedItem(int id) { return id == 9071 || id == 9099 || id == 9065; }
    // Runs command `id`; `at` is where a pop-up of the command opens. False
    // when the frame does not handle it.
    bool OnCommand(int id, const QPoint& at = QPoint());
    // Sets the enabled, checked and visible state of `action` by the
    // command's rule. False when the frame has no rule for it. A command
    // whose service is not built, or that does nothing, is disabled.
    bool UpdateCommand(int id, QAction* action);
    // The states of every action of a menu that opens, asked along the
    // command chain (the session view and its document first).
    void UpdateMenu(QMenu* menu);
    // The language menu: cleared, filled by the services, states updated.
    void FillLanguageMenu(QMenu* menu);
    // The states of the tool bar's buttons, asked the same way.
    void UpdateToolBar();

    // The tool-bar notification: control number, notification, the box.
    void OnRegisteredCommand(int control, int notification, QComboBox* box);
    void FillApplicationBox(QComboBox* box);
    void OnApplicationChanged(QComboBox* box);
    void OnCommandBoxFocus(QComboBox* box);
    // Runs the text typed in the command box (trimmed, upper-cased); an
    // empty text does nothing. False when nothing ran.
    bool RunTypedCommand(const QString& typed);
    // The workspace bar's callback for an activated host-menu item.
    void RunMenuNode(const xfMenuNode* node);

    // Commands that run in the active job or else as a new session.
    void RunForUser(const QString& command);
    void OpenSession(const QString& command);

    // The host command of a typed program and of a menu item (what they
    // open), for the frame and its tests.
    static QString TypedCommand(const QString& text);
    static QString MenuNodeCommand(const xfMenuNode& node);
    // The host command of a file-transfer definition.
    static QString FileTransferCommand(const QString& id, const QString& language, const QString& company,
                                       const QString& group, const QString& user, const QString& library,
                                       bool standard);
    // The gateway version the frame compares with.
    static QString GatewayVersion();
    // Saves the recorded synchronisation on the host under `key`, for the
    // keys' values that are marked used. A failed upload, request or
    // answer shows a message; false then. Local and host copies are removed.
    bool SaveSynchronisationOnHost(const QString& key, const xfCustomKeys& keys, int pre, int post);

private:
    bool UpdateRule(int id, QAction* action);
    bool OnStandardCommand(int id);
    void ToggleFormatBars();
    void ToggleBar(int barId);
    void ToggleCommandsBar();
    void ToggleRestoreLayout();
    void ToggleWorkbookMode();
    void ToggleSpeak();
    void SystemUtilities(const QPoint& at);
    void FileDownload(const QPoint& at);
    void ChangePassword();
    void HelpNavigator();
    void FastQuery();
    void OpenDataFolder();
    void SaveSynchronisation();
    void SendFormatCommand(int command);
    void HideWorkspaceUnlessBlocked();

    xfMainFrame& m_frame;
    bool m_menuBuilt = false;
};

// Makes the frame's commands (once) and builds its menu; the commands of a
// frame, or null before they are made.
xfMainFrameCommands* xfInstallMainFrameCommands(xfMainFrame& frame);
xfMainFrameCommands* xfGetMainFrameCommands(const xfMainFrame& frame);
