#pragma once

#include "model/xfBaseModel.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// Service objects the environment owns; each is built by its own subsystem.
// Held by shared_ptr so that this header needs no complete type: the owner
// fills the holder when the class lands.
class xfHttpServerEnvironment;
class xfObjectURL;
class xfUserProfile;
class xfServerEnvs;
class xfQVXParmsConfiguration;
class xfImgTextMap;
class xfQvCmdMap;
class xfCommandValues;
class xfDrawingStyles;
class xfDrawingStyle;
class xfSQLThreadManager;
class CEZCompressionLibrary32Wrapper;
class xfNotificationChannel;
class xfSyncInfo;
class xfSyncInfoList;
class xfLibraryFKeyIcons;
class QLibrary;
class QLocale;

// The one process-wide hub of the client: connection data of the signed-on
// user, installation and first-job identity, trace and logging switches,
// cached folders, auxiliary-component table, start-up and user-interface
// flags, and the service objects other subsystems borrow. It is a model
// (kind 0) so that frames and views can observe it. Reached through
// xfGetEnvironment(); used from the user-interface thread.
class xf400EnvironmentControl : public xfBaseModel
{
public:
    xf400EnvironmentControl();
    ~xf400EnvironmentControl() override;
    xf400EnvironmentControl(const xf400EnvironmentControl&) = delete;
    xf400EnvironmentControl& operator=(const xf400EnvironmentControl&) = delete;

    // --- operations the user-interface environment overrides -----------
    virtual void OpenDocument(const QString& command, int inWorkbook);
    virtual void Reserved(std::uintptr_t, std::uintptr_t) {}
    // The object broker fetches the linked object (its path, library and
    // connection are the link object's) into the objects cache.
    virtual int StartObjectBroker(const xfObjectURL& object);
    // The full path of auxiliary component `code` (1-31): found in the
    // registry or the program folder, else fetched from the gateway's applet
    // folder and verified before use. Answers 0 when it cannot be had.
    virtual int GetComponentPath(int code, QString& path, int reportError);
    virtual int InstallComponent(int code, QString& path);

    // --- connection data -----------------------------------------------
    const QString& GetUser() const { return m_user; }
    void SetUser(const QString& user);
    const QString& GetPassword() const { return m_password; }
    // The password is kept in memory only and masked in every trace line.
    void SetPassword(const QString& password);
    const QString& GetHost() const { return m_host; }
    void SetHost(const QString& host);
    QString GetHostAndPort();
    QString GetHostPortString() const;
    int GetPort() const { return m_port; }
    void SetPort(int port) { m_port = port; }
    int GetHttpPort() const { return m_httpPort; }
    void SetHttpPort(int port) { m_httpPort = port; }
    const QString& GetCgiDirectory() const { return m_cgiDirectory; }
    const QString& GetHostProgram() const { return m_hostProgram; }
    const QString& GetUserAgent() const { return m_userAgent; }
    void SetUserAgent(const QString& agent) { m_userAgent = agent; }
    int IsSSL() const { return m_ssl; }
    void SetSSL(int ssl) { m_ssl = ssl; }
    QString GetBaseUrl();
    // The system as the user names it in the sign-on dialog: "host",
    // "host:port", either after "https://" or "http://". Returns the host
    // text without the scheme; `ssl` gets 1 for "https://", 0 for "http://"
    // and -1 without a scheme.
    static QString SplitSystemName(const QString& name, int* ssl);
    // The name the dialog shows and the host list keeps for a host text:
    // the port unless it is the usual 4400, "https://" before it when secure.
    static QString SystemName(const QString& hostText, bool ssl);
    const QString& GetJobName() const { return m_jobName; }
    void SetJobName(const QString& name);
    const QString& GetSettingsSection() const { return m_applicationName; }
    void SetApplicationName(const QString& name);
    const QString& GetInformationSystem() const { return m_informationSystem; }
    void SaveInformationSystem(const QString& code, int makeCurrent);
    const QString& GetInstallationId() const { return m_installationId; }
    // Makes sure the installation has its identifier (xfEnvironmentLoading.cpp).
    void CreateInstallationId();

    // The gateway's system user of requests made before sign-on, and its
    // password from the secret store (never from a hive).
    QString GetSystemUser();
    QString GetSystemPassword();
    void SetSystemPassword(const QString& password);

    // --- lists kept in the settings --------------------------------------
    void LoadHostList(QStringList& list);
    void SaveHostList();
    void SaveUserName();
    void LoadRecentPrograms(QStringList& list);
    void AddRecentProgram(const QString& program);
    void LoadCurrentShortcut(QString& text);
    void SaveCurrentShortcut(const QString& text);
    // The current session configuration's application name (QVAPPN); empty
    // until the session configuration is loaded.
    virtual QString GetCurrentApplication() const { return m_currentApplication; }
    void SetCurrentApplication(const QString& name) { m_currentApplication = name; }

    // --- gateway library (from the server environment) -------------------
    virtual QString GetGatewayLibrary() const { return m_gatewayLibrary; }
    void SetGatewayLibrary(const QString& library) { m_gatewayLibrary = library; }
    bool IsReleaseVersionRequired() const;

    // --- folders ---------------------------------------------------------
    QString GetInstallDirectory();
    QString GetProgramDirectory();
    QString GetDataDirectory();
    QString GetUserXmlDirectory();
    QString GetLogDirectory();
    QString GetNotificationDirectory();
    QString GetStylesDirectory();
    QString GetObjectsCacheDirectory();
    QString GetRootCADirectory();
    QString GetResourceDirectory();
    QString GetTempDirectory();
    QString GetUserProfilePath();
    // 1 when the folder was created now, 0 when it existed (or failed).
    int EnsureDirectory(const QString& path);
    int CreateDirectoryPath(const QString& path);
    void DeleteDirectoryTree(const QString& folder, int retry);
    void CreateTempDirectory();
    void DeleteTempDirectory();

    // --- notification channel (xfNotificationChannel.cpp) ------------------
    // Opens (or, owned by another instance, lets go of) the channel.
    int EnableNotificationChannel(int enable);
    // The pending mark of the open channel; 0 when disabled or not open
    // (a closed, enabled channel is tried again).
    int PollNotificationChannel();

    // --- trace -----------------------------------------------------------
    const QString& GetTracePrefix() const { return m_tracePrefix; }
    void WriteTraceDump(const QString& name, const QByteArray& data, qint64 length) const;

    // --- processes and host commands -------------------------------------
    // Starts `program` with `arguments` (each passed as one argument, never
    // through a shell). `show` and `creationFlags` are kept for callers;
    // nothing here uses them. Non-zero on success.
    int StartProcess(const QString& program, const QStringList& arguments, int show = 0, int creationFlags = 0);
    // The same; `pid` receives the new process's identifier.
    int StartProcessEx(const QString& program, const QStringList& arguments, qint64* pid, int show = 0,
                       int creationFlags = 0);

    struct CommandVariable {
        QString value;
        QChar type = QLatin1Char('A'); // 'A' alphanumeric, 'N' numeric
        int length = -1;               // -1 none, 99999 trim
    };
    // Fills %n (or &n with mode 2) with the values 1-10 of `fields`. Every
    // apostrophe of a value is doubled unless the value is one whole quoted
    // literal whose inner apostrophes are already doubled; a value of type
    // "N" must be a number. 0 (and an empty result) when a value is
    // refused: the command must not run.
    int SubstituteCommandVariables(const std::vector<CommandVariable>& fields, const QString& command,
                                   QString& result, int mode) const;
    // The same with the parameter values, types and lengths of `values`.
    int SubstituteCommandVariables(const xfCommandValues& values, const QString& command, QString& result,
                                   int mode = 0) const;
    // Calls "QVDataInterceptorR" of the data-interceptor library before a
    // submit. The library is loaded only from the install prefix.
    int CallDataInterceptor(int key, int shifted, const QString& data);
    // Starts the interceptor's loader program for the format's display file.
    int StartDataInterceptorLoader(const QString& displayFileLibrary, const QString& displayFileName);
    void SetDataInterceptorPath(const QString& path) { m_dataInterceptor = path; }
    // True when `path` lies (links resolved) below the install prefix or the
    // program-files root: the only places a library is loaded from.
    static bool IsTrustedLibraryPath(const QString& path);
    const QString& GetDataInterceptorPath() const { return m_dataInterceptor; }

    // --- drawing styles (xfEnvironmentStyles.cpp) --------------------------
    // The environment's styles (created on first use).
    xfDrawingStyles& GetDrawingStyles();
    // The style to draw with: in the integrated look the host style of the
    // active session, else the style of `name` ("DEFAULT" when empty),
    // built on first use. Never null.
    xfDrawingStyle* GetDrawingStyle(const QString& name = QString());

    // --- function-key icons --------------------------------------------------
    // The icons of a library's function keys: loaded the first time the
    // library is asked for and kept. Null for an empty name or one that is
    // not an IBM i name.
    xfLibraryFKeyIcons* GetFKeyIconLibrary(const QString& library);
    // Entry `index` of the library's icons: its icon name (only when it has
    // one), size and flag. An unknown library leaves them unchanged.
    void GetFKeyIcon(int index, const QString& library, QString& name, int& size, int& flag);

    // --- locale separators -------------------------------------------------
    QChar GetDecimalSeparator() const { return m_decimalSeparator; }
    QChar GetThousandsSeparator() const { return m_thousandsSeparator; }
    QChar GetDateSeparator() const { return m_dateSeparator; }
    // From the user locale (or the given one); equal decimal and thousands
    // separators are told apart.
    void LoadLocaleSeparators(const QLocale* locale = nullptr);

    // --- switches and flags (read and written directly by many callers) ---
    QString m_startCommand;
    int m_startFlag = 0;
    int m_PrintLog = 0;
    int m_PrintLogOnCGI = 0;
    int m_TraceEnabled = 0;
    int m_TraceTimeStatistics = 0;
    int m_BufferSizeOnPutIFSObjects = 1;
    int m_formViewValue = 0;
    // First host job: job name, two more values, program key, session key.
    QString m_firstJobName;
    QString m_firstJobValue1;
    QString m_firstJobValue2;
    QString m_firstJobProgramKey; // KPGM18
    QString m_firstJobSessionKey; // K18
    QString m_commandLine;
    // Start-up: the notification source named on the command line, the
    // first session-start flag (set by a start command of the command
    // line; the second is m_shellFlags[2], the first-program-started flag
    // m_shellFlags[0]), the frame start flag the frames copy, the days
    // until the password expires (-1: not known), the password change
    // started at start-up and the main window's title.
    QString m_notificationSource;
    int m_directStart = 0;
    int m_frameStartFlag = 1;
    int m_passwordExpiryDays = -1;
    int m_passwordChangeStarted = 0;
    QString m_mainTitle;
    // RZAttribute, Point2Comma, DisableCmdSrvTimer, OptimizeGridWidth,
    // SaveLastUser, PlaySound, DisableSelMulti, BlockMenu.
    std::array<int, 8> m_uiSwitches{};
    std::array<int, 3> m_shellFlags{0, 1, 0};
    int m_WorkBookMode = 0;
    int m_MaximizeSession = 0;
    int m_resetBarPositions = 0;
    int m_pendingNotificationFlag = 0;
    int m_notificationChannelEnabled = 0;
    QString m_pendingNotification;
    int m_CommandsBar = 1;
    int m_commandLoadingSwitch = 0;
    int m_shellValue = 0;
    int m_standardButtonsMark = 0;
    std::array<int, 2> m_shellValues{};
    int m_integratedLook = 1;
    std::array<int, 2> m_shellValues2{-1, 0};
    int m_EnableSpeak = 0;
    int m_hostTextMode = 0;
    // Subfile grids: the user may move columns by their headers; input
    // fields that carry CS are typed through a mask with one place per
    // character.
    int m_columnMoves = 1;
    int m_columnSeparatorEntry = 0;
    int m_largeIconFlag = 0;
    int m_UseNotificationAgent = 0;
    int m_hostMessageBusy = 0;
    int m_MainFrameVersion = 4;
    int m_TabbedMainFrame = 0;
    int m_syncRecording = 0;

    // --- subfile grid switches ---
    // The face of every grid's fixed font.
    static const char* const kGridFontFace;
    // Pivora mode: the user profile's QVMODE begins with "T". Tests pin it
    // with m_pivoraModeOverride (0 or 1; -1 follows the profile).
    bool IsPivoraMode() const;
    int m_pivoraModeOverride = -1;
    // Mouse-wheel mode of the grids: "N" none, empty the grid's own
    // scrolling, "P" page keys to the host, "1" or "2" one line a notch,
    // another value the grid's line count.
    QString m_mouseWheelMode;
    // Grids size their font and window to the main frame.
    int m_fitToFrame = 0;
    // A subfile's zoom factor is applied as the grid's zoom.
    int m_gridZoom = 0;
    // The job's saved subfile settings and filters are applied when a
    // subfile is read and when its grid loads (setting "SubfileSettings").
    int m_subfileSettings = 0;
    // Off: grids let nothing be selected by gestures.
    int m_gridSelection = 1;
    // Columns narrower than this many characters take their heading's
    // width (99: always).
    int m_minHeadingWidth = 0;
    // On: a grid frames its current cell itself (the frame kind of the
    // grid) once the cell is drawn; off: the cell's control alone shows it.
    int m_focusFrame = 1;
    // With the letter "Y" and the switch on, a grid draws a short dash
    // under every input cell the user may type into.
    QString m_inputFieldMarkLetter;
    int m_inputFieldMarking = 0;
    // On: a list may be exported to a spreadsheet (its context menu offers
    // it and the grid's corner shows the export icon).
    int m_excelExport = 0;

    // Guarded actions under way and the guard flag (see xfEnvironmentLocks.h).
    std::atomic<int> m_actionCounter{0};
    std::atomic<int> m_guardFlag{1};

    // Auxiliary components by code.
    std::array<int, 256> m_componentFound{};
    std::array<QString, 256> m_componentPaths;

    // --- owned service objects (filled by their subsystems) ---------------
    std::shared_ptr<xfHttpServerEnvironment> m_serverEnvironment;
    std::shared_ptr<xfUserProfile> m_userProfile;
    std::shared_ptr<xfServerEnvs> m_serverList;
    std::shared_ptr<xfQVXParmsConfiguration> m_sessionConfiguration;
    std::shared_ptr<xfImgTextMap> m_imageTexts;
    std::shared_ptr<xfQvCmdMap> m_commandLists;
    std::shared_ptr<xfDrawingStyles> m_drawingStyles;
    std::shared_ptr<xfDrawingStyle> m_defaultDrawingStyle;
    std::shared_ptr<xfSQLThreadManager> m_queryRunner;
    std::shared_ptr<CEZCompressionLibrary32Wrapper> m_compression;
    std::shared_ptr<xfNotificationChannel> m_notificationChannel;
    std::shared_ptr<xfSyncInfo> m_currentSync;
    std::vector<std::shared_ptr<xfSyncInfoList>> m_syncGroups;
    QHash<QString, std::shared_ptr<xfLibraryFKeyIcons>> m_fkeyIconLibraries;

    // The job model of the active session view (borrowed).
    xfBaseModel* m_activeSessionJob = nullptr;
    // Set while a job holds the single slot of mono-session mode (the
    // session configuration's QVMSM).
    int m_jobRunning = 0;
    // The menu document the host menu was last cached in; the menu tree and
    // the start-up load it (empty: the local "menu.xml").
    QString m_currentMenuFile;

protected:
    void clearUserPaths();

private:
    QString m_tempDirectory;
    QString m_jobName;
    QString m_applicationName;
    QString m_installDirectory;
    QString m_programDirectory;
    QString m_dataDirectory;
    QString m_objectsCacheDirectory;
    QString m_userXmlDirectory;
    QString m_logDirectory;
    QString m_userProfileFile;
    QString m_installationId;
    QString m_resourceDirectory;
    QString m_notificationDirectory;
    QString m_rootCADirectory;
    QString m_stylesDirectory;
    QString m_user;
    QString m_password;
    QString m_host;
    int m_httpPort = 4400;
    int m_port = 4400;
    QString m_hostProgram;
    QString m_baseUrl;
    QString m_cgiDirectory;
    QString m_userAgent;
    int m_ssl = 0;
    QString m_informationSystem;
    QChar m_decimalSeparator = QLatin1Char('.');
    QChar m_thousandsSeparator = QLatin1Char(',');
    QChar m_dateSeparator = QLatin1Char('/');
    QString m_dataInterceptor;
    std::unique_ptr<QLibrary> m_dataInterceptorLibrary;
    QString m_tracePrefix;
    QString m_currentApplication;
    QString m_gatewayLibrary;
    bool m_installTraced = false;
};

// The current environment (never null).
xf400EnvironmentControl* xfGetEnvironment();
// Makes the plain instance current, then `environment` when not null. The
// environment installs the trace sink, the temp-folder provider, the model
// services and the log-folder provider when it becomes current.
void xfSetEnvironment(xf400EnvironmentControl* environment);
