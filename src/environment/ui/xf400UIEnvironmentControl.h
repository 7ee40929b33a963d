#pragma once

#include "environment/xf400EnvironmentControl.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

class QProcess;
class xfDrawingAndFormatting;
class xfFormatModel;
class xfObjectURL;
class xfQuovane400Response;
class xfQuovane400MessageList;

// The outside programs the attachments start: the OLE object broker opens a
// document for editing (its editor's process is handed back, so that the
// caller can see it end), the mail agent sends the files its list names.
// Until those programs are built nothing starts; tests install fakes.
class xfOutsidePrograms
{
public:
    virtual ~xfOutsidePrograms() = default;
    // 1 when the broker started (`editor` then holds the editor's process,
    // or stays null when the broker handed the document on), else 0.
    virtual int StartOleObjectBroker(const xfObjectURL& object, const QString& localFile,
                                     std::unique_ptr<QProcess>& editor) = 0;
    virtual int StartMailAgent(const QString& listFile) = 0;
};

// A document template of the application shell: opens a host command (or
// an SQL query) as a new document with its frame and view. The shell fills
// the environment's three template slots when it registers its templates.
class xfDocumentTemplate
{
public:
    virtual ~xfDocumentTemplate() = default;
    virtual void OpenDocumentFile(const QString& name, bool makeVisible) = 0;
};

// Button sizes of a bar in the tabbed layout.
struct xfBarButtonSizes
{
    int small = 0;
    int medium = 0;
    int large = 0;
};

// The user-interface subclass of the environment: the document templates,
// the bar sizes of the tabbed layout, the user-interface settings, the
// last active child frame and the environment operations that open
// documents or ask the setup manager. The process holds one instance
// (xfGetUIEnvironment); start-up makes it current in xfLoadUISettings.
// The process-wide drawing object is a member of this class as well.
class xf400UIEnvironmentControl : public xf400EnvironmentControl
{
public:
    xf400UIEnvironmentControl();
    ~xf400UIEnvironmentControl() override;

    void OpenDocument(const QString& command, int inWorkbook) override;
    int InstallComponent(int code, QString& path) override;
    // A new operation of this class: the command as an SQL query document.
    virtual void OpenQueryDocument(const QString& command);
    // The open documents of the workbook template (0 without it), and the
    // first view of the last of them that has one (null when none).
    int GetSessionCount() const;
    QWidget* GetLastSessionView() const;
    // The workspace's menu downloaded again for the current information
    // system and session configuration (`force` 1: even when the cached copy
    // is current) and its tree rebuilt from the file; the frame's copy of
    // the menu, which the typed commands are checked against, follows.
    // Nothing without a workspace window.
    void ReloadHostMenu(int force);
    // Tells the subfile of the active screen that something happened: the
    // active session's current format (else its main one) gets a subfile
    // message with `code` when it is itself a subfile format.
    void SendSubfileMessage(int code);

    // The OLE object broker and the mail agent of the attachments: the
    // installed outside programs (tests install fakes), else the
    // components. The broker opens the linked document for editing and
    // hands its process back (1). Without a broker program the desktop's
    // application for the document's type opens `localFile` (1, nothing to
    // watch); with no local file either it says so (57368) and answers 0.
    int StartOleObjectBroker(const xfObjectURL& object, const QString& localFile, std::unique_ptr<QProcess>& editor);
    int StartMailAgent(const QString& listFile);
    void SetOutsidePrograms(xfOutsidePrograms* programs) { m_outsidePrograms = programs; }

    // --- companion programs (xf400UIEnvironmentPrograms.cpp) -------------
    // Every password these programs need reaches them on their standard
    // input or in a private command-line file, never in their arguments.
    // The live-update program `qv400up` (main application: the install
    // folder and "QUOVANE400", else the program folder and the gateway
    // library).
    void StartUpdateProgram(int mainApplication);
    void StartNotificationAgent();
    // Hands a command-line file ("/F" in front or not) to the help agent,
    // starting it first when it does not listen; the file is deleted when
    // the agent cannot be reached. An empty text only starts the agent.
    void SendToHelpAgent(const QString& text);
    // Help for a field in the running help agent: 0 when it does not run.
    int ShowFieldHelp(xfBaseModel* field);
    // 1 started, 0 no mail agent. A null description passes one blank.
    int StartMailAgent(const QString& file, const QString* description);
    void SendFileByMail(const QString& file);
    // The broker component (6) on the link object (its path, connection,
    // library and cache); " /R" when `remove`.
    int StartEditorBroker(const xfObjectURL& object, bool remove, std::unique_ptr<QProcess>& editor);
    // The object broker fetches `link` into the objects cache: 1 when it
    // was started, 0 when it is missing or could not start.
    int StartObjectBroker(const xfObjectURL& object) override;
    void StartDisplayLoader();
    void StartFileManager();
    // Opens a received file (the link's local file) with its viewer: 1
    // handled, 0 object viewer missing.
    int OpenReceivedFile(const xfObjectURL& link);
    // Runs a command line of the host or of an action queue: this client
    // for "QUOVANE400.EXE", the desktop for addresses, else a program
    // listed in the "AllowedPrograms" setting after the user confirmed it.
    void RunProgram(const QString& command);
    // The report program on an answer export: its private command-line
    // file; a message when it is not installed. 1.
    int StartSnaprep(const QString& answerFile, const QString& definitionFile, const QString& displayFile,
                     const QString& printerFileLibrary, const QString& windowHandle);
    // Whether a program the frame's commands start is there to start (its
    // file found without a download); the help agent also when it listens.
    enum StartableProgram { HelpAgentProgram, DisplayLoaderProgram, UpdateProgram, DocumentBrokerProgram, FileManagerProgram };
    bool CanStartProgram(StartableProgram program);
    // Another instance of this client, asked for by the host: `hostText`
    // gives only the application, session and start command switches; the
    // host, the user and the password are the current connection's (the
    // password in a private file the new instance reads and deletes).
    // Anything else in the text refuses the start with a line in the
    // output bar; the user confirms every start. 1 when it started.
    int StartClientInstance(const QString& hostText);
    int OpenWithShell(const QString& file);

    // --- object execution and service answers (xf400UIEnvironmentObjects.cpp)
    int ExecuteObject(const QString& link, xfFormatModel* format);
    int RunInteractiveURL(const QString& link, xfFormatModel* format);
    int RunQueryCommand(const QString& link, xfFormatModel* format, const QString* title);
    int RunInteractiveService(const QString& link, xfFormatModel* format);
    int ProcessInteractiveServiceResponse(const xfQuovane400Response& answer, xfFormatModel* format);
    // A service answer reached without a gesture (InHostAction): the same
    // actions, each confirmed, opening and printing only delivered objects.
    int ProcessHostServiceResponse(const xfQuovane400Response& answer, xfFormatModel* format);
    void SaveQueryAnswerAsWorkbook(const xfQuovane400Response& answer, xfFormatModel* format, const QString& file);
    void FetchServiceOutput(const QString& ifsPath, xfFormatModel* format);
    int RetrieveHostMessages(xfFormatModel* format);
    int ProcessActionQueue(xfQuovane400MessageList& queue, xfFormatModel* format);
    // True while the client carries out what the host asked for without a
    // gesture of the user (an action queue and what it leads to).
    bool InHostAction() const { return m_hostActionDepth > 0; }
    // Asks the user whether to do `what` (the target in plain words) when
    // the host asked for it without a gesture: true on Yes, and always true
    // on a road the user started.
    bool ConfirmHostAction(const QString& what);
    // A line in the output bar's message pane (and the trace).
    void ShowOutputMessage(const QString& text);
    void RunPostItCommand();
    void RunPrinterCommand();
    void RunServiceCommand(int code);
    // The help editor for one help-document row of a host list: its title,
    // help library, 30-character key (record format, display file and field,
    // 10 characters each), two numbers, document key and customisation key
    // (empty: a new document). Needs the active session's job; a library or
    // a format name that is no IBM i name asks nothing and opens nothing.
    void EditHelpDocument(const QString& text, const QString& library, const QString& key, const QString& number1,
                          const QString& number2, const QString& documentKey, const QString& customisation);

    void SetMaximizeSession(int flag);
    // Writes the setting only; the member keeps its value for this run.
    void SetWorkBookMode(int flag);
    void SetCommandsBar(int flag);
    // The icons the bars and menus draw are resources of the program; this
    // marks them available (nothing is downloaded or loaded from outside).
    void LoadIconsLibrary();
    bool IsIconsLibraryLoaded() const { return m_iconsLibraryLoaded; }

    // Depth of the host's own actions (see InHostAction).
    int m_hostActionDepth = 0;

    // Template slots (not owned; filled by the shell).
    xfDocumentTemplate* m_workbookTemplate = nullptr;
    xfDocumentTemplate* m_topLevelTemplate = nullptr;
    xfDocumentTemplate* m_queryTemplate = nullptr;
    xfBarButtonSizes m_fkeyBarSizes;
    xfBarButtonSizes m_cmdSrvBarSizes;
    // While set, clicks on fields do not refresh the command bars (set when
    // an input field takes the focus and when a click lands on the field
    // that is already the job's hover field); cleared before each answer.
    int m_clickSuppress = 0;
    // Set when a field or a subfile cell becomes current.
    int m_currentFieldFlag = 0;
    // The last click point (screen pixels); (-1, -1) when none.
    QPoint m_lastClickPoint{-1, -1};
    // Set while a command-bar refresh for a field is pending (the hover path
    // and the pending-command worker); the frames' timers read it.
    std::atomic<int> m_reentryFlag{0};
    // Written by the session child frames when they are activated.
    QPointer<QWidget> m_lastActiveChildFrame;
    // What the main frames read: the company logo and the workbook
    // background (gateway paths, set at sign-on), the logo and format-pane
    // switches, the own-job mode with the sign-on job's name, the workspace
    // bar flag and whether each session document confirms its own close.
    QString m_logoPath;
    QString m_backgroundPath;
    int m_hideLogo = 0;
    int m_hideFormatPane = 0;
    int m_ownJobMode = 0;
    QString m_ownJobName;
    int m_workspaceBarFlag = 0;
    // The tool bar's application box may choose the information system;
    // the frames' timer disables it while session views are open.
    int m_applicationChoice = 1;
    int m_confirmDocumentClose = 0;
    // The process-wide drawing object (fonts, brushes, icon caches), made
    // on first use and reached through xfGetDrawingAndFormatting.
    xfDrawingAndFormatting* GetDrawingAndFormatting();
    // Drops the drawing object while its fonts and pixmaps can still go.
    void ReleaseDrawingAndFormatting();

private:
    bool m_iconsLibraryLoaded = false;
    xfOutsidePrograms* m_outsidePrograms = nullptr;
    std::unique_ptr<xfDrawingAndFormatting> m_drawing;
};

// The one user-interface environment of the process (never null, also
// before start-up made it current).
xf400UIEnvironmentControl* xfGetUIEnvironment();
// Start-up: makes the user-interface environment current, loads the
// environment's settings and then the user-interface settings. 0.
int xfLoadUISettings(const QString& application);
// The six bar sizes of the tabbed layout into the current user-interface
// environment.
void xfLoadBarButtonSizes();
// The same two steps on a given instance (tests use their own).
int xfLoadUISettings(xf400UIEnvironmentControl& environment, const QString& application);
void xfLoadBarButtonSizes(xf400UIEnvironmentControl& environment);
// Installs the desktop palette as the source of the drawing styles'
// system and bar colours.
void xfInstallPaletteStyleColours();
// Lets the drawing object draw with the environment's drawing style and
// look, and popup menus draw their icon codes through it.
void xfInstallEnvironmentDrawingServices();
// Installs the environment's object execution where the views, the format
// controller and the help reach it: field links, the answers' action
// queues, the job's pending messages and the help agent's sender.
void xfInstallObjectExecution();

// The report program of the gateway's release: its folder and program, 1
// when installed; else its install page opens in the browser and 0.
int xfFindReportEditor(QString& folder, QString& program);

// The document viewer of document-database links (the setting
// "DocumentViewer"; empty: nothing starts). Non-zero when it started.
int xfStartDocumentViewer(const QString& link);
