#include "shell/CQuovane400App.h"

#include "queries/xfDynamicSQLControl.h"
#include "shell/xfClientFieldControlServices.h"
#include "shell/xfWindowReactivation.h"

#include "bars/core/xfMenuModel.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfCommandLineTokens.h"
#include "environment/xfEnvironmentFieldServices.h"
#include "environment/xfMenuKitServices.h"
#include "environment/xfLanguageSupport.h"
#include "environment/xfSessionConfig.h"
#include "help/xfHlpTmplLst.h"
#include "host/ui/xfHostCertificatePrompt.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfSystemCredentials.h"
#include "host/xfUserProfileRequest.h"
#include "model/xfSubfileModelEx.h"
#include "queries/xfWorkbookDesktopOpener.h"
#include "shell/xfAboutDlg.h"
#include "shell/xfClientCommandServices.h"
#include "shell/xfClientFieldControlServices.h"
#include "shell/xfClientSignOnServices.h"
#include "shell/xfCommandRouting.h"
#include "shell/xfDocumentCommands.h"
#include "shell/xfMainFrame.h"
#include "shell/xfQtTranslation.h"
#include "shell/xfRestartApplication.h"
#include "shell/xfSessionServices.h"
#include "shell/xfStartupMark.h"
#include "subfile/xfSubfileControl.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// What start-up decided about the end of the last session view: a program
// started straight from the command line (or the start-up password change)
// closes the main window with it, and after the password change the client
// starts itself again so that the new password is asked for.
class xfClientSessionEndServices : public xfSessionEndServices
{
public:
    bool ClosesWithLastSession() const override { return xfGetEnvironment()->m_shellFlags[2] != 0; }
    bool PasswordChangeStarted() const override { return xfGetEnvironment()->m_passwordChangeStarted != 0; }
    void RestartClient() override { xfRestartApplication(); }
};

} // namespace

CQuovane400App::CQuovane400App() = default;
CQuovane400App::~CQuovane400App()
{
    xfSetApplicationCommands(nullptr);
    xfSetLanguageSupport(nullptr);
}

void CQuovane400App::InstallServices()
{
    static xfBarsMenuKitServices menuKit;
    xfSetMenuKitServices(&menuKit);
    xfInstallClientSignOnServices();
    xfInstallMessageBoxHook();
    // A closed box or window gives the keyboard back to the one below it.
    xfInstallWindowReactivation();
    xfInstallHostCertificateStep();
    xfInstallHostCertificatePrompt();
    xfInstallEnvironmentStyleServices();
    xfInstallSubfileModel();
    xfInstallWorkbookOpener();
    xfInstallDocumentCommands();
    xfInstallSubfileGrid();
    xfInstallDynamicSqlControl();
    // A new document (a help page, an attachment) starts from the template
    // the user picks in the help's template list.
    static xfHelpTemplateChooser templates;
    xfSetTemplateChooser(&templates);
    static xfClientSessionEndServices sessionEnd;
    xfSetSessionEndServices(&sessionEnd);
    xfInstallClientCommandServices();
    // Spoken output of the fields, through the desktop's speech engine.
    xfInstallClientFieldControlServices();
    // Field links, the answers' action queues, the job's pending messages
    // and the help agent's files reach the environment.
    xfInstallObjectExecution();
    xfSetApplicationCommands(this);
}

bool CQuovane400App::InitInstance()
{
    if (!xfWinApp::InitInstance())
        return false;
    InstallServices();
    if (!InitApplication(QString::fromLatin1(kApplicationName)))
        return false;
    // Loading the settings made the environment current, which installed
    // its own format and subfile services over the grids': the grids wrap
    // them again (a field reference to a list's row reads the grid's
    // selected row through them).
    xfInstallSubfileGrid();
    // The client's own texts are Italian: Qt's standard buttons follow.
    xfInstallQtTranslation(QStringLiteral("it"));
    ApplyPendingSecrets();
    // The best language's pack, before any window reads a text.
    m_languages = std::make_unique<xfLanguageSupport>();
    xfSetLanguageSupport(m_languages.get());
    m_languages->LoadBestLanguage(0);
    xfNoteStartupStep(xfStartupStep::Environment);
    if (!StartUp(kMainFrameResource))
        return false;
    AddAboutCommand();
    return true;
}

void CQuovane400App::ApplyPendingSecrets()
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    if (m_pendingPassword) {
        env.SetPassword(*m_pendingPassword);
        m_pendingPassword->fill(QLatin1Char('\0'));
        m_pendingPassword.reset();
    }
    if (m_pendingSystemPassword) {
        env.SetSystemPassword(*m_pendingSystemPassword);
        m_pendingSystemPassword->fill(QLatin1Char('\0'));
        m_pendingSystemPassword.reset();
        // The password belongs to the gateway the same command line names
        // (/H), plain HTTP allowed unless /PY asks for HTTPS; without /H it
        // waits for the first gateway the user signs on to in the dialog.
        QString host;
        bool https = false;
        const xfCommandLineTokens tokens(CommandLine());
        for (const QString& raw : tokens.GetTokens()) {
            const QString item = raw.trimmed();
            if (item.size() < 2 || (item[0] != QLatin1Char('/') && item[0] != QLatin1Char('-')))
                continue;
            if (item[1].toUpper() == QLatin1Char('H'))
                host = item.mid(2);
            else if (item[1].toUpper() == QLatin1Char('P') && item.mid(2) == QLatin1String("Y"))
                https = true;
        }
        if (!host.isEmpty())
            xfBindSystemPassword(host, !https);
    }
}

int CQuovane400App::ExitInstance()
{
    xfSetLanguageSupport(nullptr);
    m_languages.reset();
    return xfWinApp::ExitInstance();
}

void CQuovane400App::AddAboutCommand()
{
    xfMainFrame* frame = GetMainWindow();
    if (!frame || m_aboutAction)
        return;
    // The frame's menu has the item (its command walks the chain to the
    // application); a frame without its menu gets one.
    m_aboutAction = frame->menuBar()->findChild<QAction*>(QString::number(kAboutCommand));
    if (!m_aboutAction) {
        QMenu* help = frame->menuBar()->addMenu(QStringLiteral("&?"));
        m_aboutAction = help->addAction(QStringLiteral("Infor&mazioni su Quovane400 Client..."));
        m_aboutAction->setObjectName(QString::number(kAboutCommand));
        QObject::connect(m_aboutAction, &QAction::triggered, frame,
                         [frame] { xfRouteCommand(frame, kAboutCommand); });
    }
}

bool CQuovane400App::HandlesCommand(int id) const
{
    return id == kAboutCommand;
}

bool CQuovane400App::IsCommandEnabled(int id) const
{
    return id == kAboutCommand;
}

void CQuovane400App::OnCommand(int id)
{
    if (id == kAboutCommand)
        OnAppAbout();
}

void CQuovane400App::OnAppAbout()
{
    xfAboutDlg about(GetMainWindow());
    about.exec();
}

int CQuovane400App::ParseCommandLineSwitches(const QString& commandLine, QString& application, QString& session)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    const xfCommandLineTokens tokens(commandLine);
    int count = 0;
    for (const QString& raw : tokens.GetTokens()) {
        const QString item = raw.trimmed();
        if (item.size() < 2 || (item[0] != QLatin1Char('/') && item[0] != QLatin1Char('-')))
            continue;
        const QString value = item.mid(2);
        switch (item[1].toUpper().unicode()) {
        case 'U':
            env.SetUser(value);
            ++count;
            break;
        case 'H':
            env.SetHost(value);
            ++count;
            break;
        case 'A':
            application = value;
            ++count;
            break;
        case 'S':
            session = value;
            ++count;
            break;
        case 'N':
            env.m_notificationSource = value;
            ++count;
            break;
        case 'C': {
            QString command = value;
            command.remove(QLatin1Char('"'));
            // "/C:" names the command as well: the colon is no part of it.
            if (command.startsWith(QLatin1Char(':')))
                command.remove(0, 1);
            env.m_startCommand = command.trimmed();
            xfCurrentSessionConfig().QVCPRMPT = 0;
            env.m_startFlag = 0;
            xfGetUIEnvironment()->m_workspaceBarFlag = 0;
            env.m_shellFlags[1] = 0;
            env.m_directStart = 1;
            env.m_shellFlags[2] = 1;
            ++count;
            break;
        }
        case 'P':
            if (value == QLatin1String("Y"))
                env.SetSSL(1);
            break;
        default:
            // "/W" is refused before the sign-on; other letters are not ours.
            break;
        }
    }
    if (m_passwordSupplied && !env.GetPassword().isEmpty())
        ++count;
    return count;
}
