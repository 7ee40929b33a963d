/*
 * Takes the client from its command line to a running main window and the first host program.
 * InitApplication and StoreCommandLine fill the shared environment and session configuration;
 * StartUp then applies the switches, signs on and calls CreateMainWindow. These steps communicate
 * mostly through environment flags, so their order matters: later steps overwrite or test what
 * earlier ones set. The first program may come from the password prompt, the start menu, a stored
 * start command or the command line, and m_shellFlags[0] records that one of the first three was
 * opened.
 */
#include "shell/xfBaseWinApp.h"

#include "bars/core/xfMenuModel.h"
#include "bars/core/xfMenuNode.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfCommandLineTokens.h"
#include "environment/xfEnvironmentLoading.h"
#include "environment/xfEnvironmentHelpers.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfSignOn.h"
#include "shell/xfDocTemplates.h"
#include "shell/xfDrawingAndFormatting.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameCommands.h"
#include "shell/xfStartupMark.h"
#include "shell/xfWorkbook.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMetaObject>
#include <QScreen>

namespace {

xfBaseWinApp* g_app = nullptr;

// The password-change program the expiry prompt starts.
const char* const kChangePasswordCommand = "CALL PGM(QVCHGPWDR)";

xf400UIEnvironmentControl& ui()
{
    return *xfGetUIEnvironment();
}

// The workspace-bar flag lives twice: the frames read the user-interface
// environment's, the menu's direct start clears the shell flag.
void setWorkspaceBar(int flag)
{
    ui().m_workspaceBarFlag = flag;
    ui().m_shellFlags[1] = flag;
}

// What a start command of the command line sets besides the command.
void markCommandLineStart()
{
    xfCurrentSessionConfig().QVCPRMPT = 0;
    ui().m_startFlag = 0;
    setWorkspaceBar(0);
    ui().m_directStart = 1;
    ui().m_shellFlags[2] = 1;
}

// What opening the first program sets: it is started, it owns the window.
void markFirstProgram()
{
    ui().m_shellFlags[0] = 1;
    xfSessionConfig& config = xfCurrentSessionConfig();
    config.QVCPRMPT = 0;
    config.QVSHRCTP = 0;
    setWorkspaceBar(0);
}

} // namespace

xfBaseWinApp* xfGetApp()
{
    return g_app;
}

// Stores the pointer without taking ownership; the destructor clears it if it still refers to the
// object being destroyed.
void xfSetApp(xfBaseWinApp* app)
{
    g_app = app;
}

bool xfCommandLineHasPassword(const QString& commandLine)
{
    const xfCommandLineTokens tokens(commandLine);
    for (const QString& raw : tokens.GetTokens()) {
        // Only the first two characters of a trimmed item decide, so "-wabc" and "/W" both match
        // while "abc/W" does not.
        const QString item = raw.trimmed();
        if (item.size() >= 2 && (item[0] == QLatin1Char('/') || item[0] == QLatin1Char('-'))
            && item[1].toUpper() == QLatin1Char('W'))
            return true;
    }
    return false;
}

QString xfPasswordSwitchRefusedText()
{
    return xfLoadResourceString(64100);
}

xfBaseWinApp::xfBaseWinApp() = default;

xfBaseWinApp::~xfBaseWinApp()
{
    // The environment holds plain pointers to templates this object owns. They are cleared before
    // the members are destroyed, and only where they still point at our own templates, so that
    // another object's registration survives.
    xf400UIEnvironmentControl& env = ui();
    if (env.m_workbookTemplate == m_sessionTemplate.get())
        env.m_workbookTemplate = nullptr;
    if (env.m_queryTemplate == m_queryTemplate.get())
        env.m_queryTemplate = nullptr;
    if (env.m_topLevelTemplate == m_topLevelTemplate.get())
        env.m_topLevelTemplate = nullptr;
    if (g_app == this)
        g_app = nullptr;
}

void xfBaseWinApp::GetCommandLineText(QString& text)
{
    text = m_commandLine;
    text.remove(QLatin1Char('\''));
}

bool xfBaseWinApp::InitApplication(const QString& applicationName)
{
    xfLoadUISettings(applicationName);
    m_registryKey = xfGetProductRootName();
    m_profileName = applicationName;
    QString folder;
    // When no installation folder is recorded, the folder and name of the running program are
    // recorded in its place.
    if (!xfGetApplicationInstallDirectory(applicationName, folder) || folder.isEmpty()) {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        xfSetApplicationInstallInfo(applicationName, program.absolutePath(), program.fileName());
    }
    // Qt loads the translations; the installation folder is looked up once
    // for the trace.
    xfTrace(QStringLiteral("Installation folder: %1").arg(ui().GetInstallDirectory()));
    ui().m_frameStartFlag = 1;
    setWorkspaceBar(0);
    xfCurrentSessionConfig().QVSHRCTP = 0;
    xfCurrentSessionConfig().QVCPRMPT = 1;
    return true;
}

bool xfBaseWinApp::StoreCommandLine()
{
    // This copy still has its apostrophes; StartUp replaces it with the stripped text when the
    // command line is not empty.
    ui().m_commandLine = m_commandLine;
    // "/P": the command and query prompts.
    if (m_commandLine.contains(QLatin1String("/P"))) {
        xfCurrentSessionConfig().QVCPRMPT = 1;
        xfGetFrameCommandSettings().queryPrompt = 1;
    }
    return true;
}

bool xfBaseWinApp::StartUp(int frameResourceId)
{
    xf400UIEnvironmentControl& env = ui();
    xfSessionConfig& config = xfCurrentSessionConfig();
    // The start defaults are set again here, which also drops a command prompt set by
    // InitApplication or StoreCommandLine. The "/P" test below has to turn it back on.
    env.m_frameStartFlag = 0;
    setWorkspaceBar(1);
    config.QVCPRMPT = 0;

    if (!m_commandLine.isEmpty()) {
        QString text;
        GetCommandLineText(text);
        env.m_commandLine = text;
    }
    // A password never comes in the arguments: such a command line ends the
    // client before anything is sent.
    if (xfCommandLineHasPassword(env.m_commandLine)) {
        m_startUpFailure = xfPasswordSwitchRefusedText();
        xfShowMessageBox(nullptr, m_startUpFailure, xfMbOk | xfMbIconError);
        return false;
    }

    // This is a reference, not a copy: the search for "/C:" after the sign-on sees any change made
    // to the environment's command line in between.
    const QString& line = env.m_commandLine;
    // The switches are matched as case-sensitive text, and the later tests win. "/E" takes
    // precedence over "/M"; "/P" then turns the command prompt on, and "/C" turns it off again, so
    // a line with both "/P" and "/C" ends with QVCPRMPT at 0.
    if (line.contains(QLatin1String("/E"))) {
        env.m_frameStartFlag = 0;
        setWorkspaceBar(1);
        config.QVCPRMPT = 0;
    } else if (line.contains(QLatin1String("/M"))) {
        config.QVSHRCTP = 0;
        config.QVCPRMPT = 0;
        setWorkspaceBar(1);
        env.m_frameStartFlag = 0;
    }
    if (line.contains(QLatin1String("/P")))
        config.QVCPRMPT = 1;
    // A start command written as "/C:" matches here too, so the workspace bar is already off when
    // the sign-on begins.
    if (line.contains(QLatin1String("/C"))) {
        setWorkspaceBar(0);
        config.QVCPRMPT = 0;
    }

    if (!xfSignOn()) {
        // The handover also returns false and fills the failure text; HandedToUpdater is what
        // tells it apart from a failed sign-on.
        if (xfSignOnHandedToUpdater()) {
            m_handedToUpdater = true;
            m_startUpFailure = QStringLiteral("a newer client is on the gateway: the live-update program takes over");
            return false;
        }
        // The sign-on showed its own message when the gateway refused it.
        m_startUpFailure = QStringLiteral("the sign-on did not complete (cancelled, refused or "
                                          "no session configuration chosen)");
        return false;
    }
    xfNoteStartupStep(xfStartupStep::SignOn);
    // The menu's direct start may have taken the workspace away.
    env.m_workspaceBarFlag = env.m_workspaceBarFlag && env.m_shellFlags[1];

    if (!CreateMainWindow(frameResourceId)) {
        m_startUpFailure = QStringLiteral("the main window could not be created");
        return false;
    }

    // CreateMainWindow sets this flag through markFirstProgram when it opens a program. The
    // command line's own command is then ignored and the notification channel is not enabled here.
    if (!env.m_shellFlags[0]) {
        const qsizetype at = line.indexOf(QLatin1String("/C:"));
        if (at >= 0) {
            // Everything after "/C:" to the end of the line is the command: "/E /C:CALL PGM(A)"
            // gives "CALL PGM(A)". Switches must therefore stand before it.
            env.m_startCommand = line.mid(at + 3);
            markCommandLineStart();
            OpenStartDocument(env.m_startCommand);
        }
        env.EnableNotificationChannel(1);
    }
    return true;
}

std::unique_ptr<xfDocumentTemplate> xfBaseWinApp::CreateDocumentTemplate(xfTemplateKind kind, xfMainFrame* frame)
{
    return xfCreateDocumentTemplate(kind, frame);
}

void xfBaseWinApp::OpenStartDocument(const QString& command)
{
    // Without a session template, as before CreateMainWindow has run, the command is dropped
    // silently.
    if (m_sessionTemplate)
        m_sessionTemplate->OpenDocumentFile(command, true);
}

bool xfBaseWinApp::CreateMainWindow(int frameResourceId)
{
    Q_UNUSED(frameResourceId);
    xf400UIEnvironmentControl& env = ui();
    m_mainWindow = std::make_unique<xfMainFrame>();
    xfMainFrame* frame = m_mainWindow.get();
    m_sessionTemplate = CreateDocumentTemplate(xfTemplateKind::Session, frame);
    m_queryTemplate = CreateDocumentTemplate(xfTemplateKind::Query, frame);
    m_topLevelTemplate = CreateDocumentTemplate(xfTemplateKind::TopLevelSession, frame);
    // The environment gets its template pointers before Create runs, so they are already in place
    // while the frame builds itself.
    env.m_workbookTemplate = m_sessionTemplate.get();
    env.m_queryTemplate = m_queryTemplate.get();
    env.m_topLevelTemplate = m_topLevelTemplate.get();
    if (frame->Create() != 0) {
        m_mainWindow.reset();
        return false;
    }

    LoadCompanyLogo();
    if (!env.m_mainTitle.isEmpty())
        frame->setWindowTitle(env.m_mainTitle);
    PlaceMainWindow();

    // Password expiry: gateways before 5.0.0.2 do not ask at sign-on.
    const int days = env.m_passwordExpiryDays;
    const QString version = env.m_serverEnvironment ? env.m_serverEnvironment->m_gatewayVersion : QString();
    if (days >= 0 && days <= 3 && xfCompareVersions(version, QStringLiteral("5.0.0.2")) < 0) {
        const QString text = xfLoadResourceString(xfMsgPasswordExpiring).replace(QLatin1String("%1"),
                                                                                 QString::number(days));
        if (xfShowMessageBox(frame, text, xfMbYesNo | xfMbIconError) == xfIdYes) {
            OpenStartDocument(QString::fromLatin1(kChangePasswordCommand));
            env.m_shellFlags[2] = 1;
            markFirstProgram();
            env.m_passwordChangeStarted = 1;
        }
    }
    // The password program takes the place of the normal first program. Returning here also skips
    // the close below, so a user with 0 days left who answers Yes keeps the window.
    if (env.m_passwordChangeStarted)
        return true;

    if (days != 0) {
        // The menu the frame loaded: the cached menu document, else the
        // local one.
        if (const xfMenuNode* start = frame->GetUserMenu().FindDefaultNode()) {
            markFirstProgram();
            QString command = start->m_command.trimmed();
            xfExpandRequestKeywords(command, 0, QString(), QString(), 0);
            // The key is added after the keywords are expanded, so the expansion never touches it.
            // Command "CALL PGM(A)" with key "K1" becomes "CALL PGM(A)@@@K1".
            if (!start->m_key.isEmpty())
                command += QStringLiteral("@@@") + start->m_key;
            OpenStartDocument(command);
        } else if (!env.m_startCommand.isEmpty()) {
            markFirstProgram();
            OpenStartDocument(env.m_startCommand);
        }
    }
    if (days == 0) {
        // The password has expired and was not changed.
        QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
    }
    return true;
}

void xfBaseWinApp::LoadCompanyLogo()
{
    const QString path = xfWorkbookClientWnd::FetchLogosFile(ui().m_logoPath);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    const QPixmap small = drawing->LoadIconFromFile(path, 16, 16, false);
    const QPixmap large = drawing->LoadIconFromFile(path, 32, 32, false);
    // Both sizes must load, otherwise the window keeps the icon it has.
    if (small.isNull() || large.isNull())
        return;
    QIcon icon;
    icon.addPixmap(small);
    icon.addPixmap(large);
    m_mainWindow->setWindowIcon(icon);
}

void xfBaseWinApp::PlaceMainWindow()
{
    xfMainFrame* frame = m_mainWindow.get();
    const QString section = ui().GetSettingsSection();
    // -1 stands for a value that was never saved. A position with -1 in either coordinate, or a
    // size that is not positive, leaves the frame where it is.
    const int x = xfGetProfileInt(section, QStringLiteral("MainWindowPosX"), -1);
    const int y = xfGetProfileInt(section, QStringLiteral("MainWindowPosY"), -1);
    const int w = xfGetProfileInt(section, QStringLiteral("MainWindowSizeX"), -1);
    const int h = xfGetProfileInt(section, QStringLiteral("MainWindowSizeY"), -1);
    QScreen* screen = frame->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();

    m_hiddenStart = xfCurrentSessionConfig().QVWRID != 0;
    // A saved size that covers the work area both ways means maximized: on 1920 by 1040, a saved
    // 1920 by 1040 opens maximized and 1920 by 900 opens normal.
    if (!m_hiddenStart && w >= workArea.width() && h >= workArea.height())
        m_showCommand = Qt::WindowMaximized;
    else
        m_showCommand = Qt::WindowNoState;
    if (x != -1 && y != -1 && w > 0 && h > 0) {
        frame->move(x, y);
        frame->resize(w, h);
    }
    // A hidden start still gets its position and size but is not activated; IsMainWindowHidden
    // reports this to the caller.
    if (!m_hiddenStart)
        frame->ActivateFrame(m_showCommand);
}

void xfBaseWinApp::ExitApplication()
{
    // The owned object goes first, while the environment's libraries have not yet been released.
    m_auxiliary.reset();
    xfReleaseEnvironmentLibraries();
}
