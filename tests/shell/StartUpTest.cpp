// The application object's start-up: the client's command-line switches,
// and the start-up against the gateway simulator (silent sign-on, the
// password-expiry prompt, the first host program, the window placement).
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "common/UiTestSupport.h"
#include "shell/IconFileSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfMenuKitServices.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfSignOn.h"
#include "host/xfSignOnServices.h"
#include "shell/CQuovane400App.h"
#include "shell/xfMainFrame.h"
#include "shell/xfWorkbook.h"
#include "shell/xfRestartApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

using namespace simtest;

// Checks how the client starts, first on the command line alone and then as a full start-up
// against the gateway simulator. The command-line tests feed switch lines to the application
// object and compare the count it returns and the values it leaves in the environment. The
// start-up tests share a fixture: a copy of the demo data is edited, the simulator is started on
// it, and an application whose templates only record what they are asked to open is run. The
// user-interface environment is one object for the whole process, so it is reset around each
// start. This function lets failed comparisons print a QString as quoted text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Forgets what an earlier start-up of this process left in the one
// user-interface environment.
void resetEnvironment()
{
    // Only the fields listed here are put back; anything else a test sets in the environment, such
    // as the logo path, it has to clear itself.
    xf400UIEnvironmentControl& env = *xfGetUIEnvironment();
    xfSetEnvironment(&env);
    env.SetUser(QString());
    env.SetPassword(QString());
    env.SetHost(QString());
    env.SetSSL(0);
    env.m_startCommand.clear();
    env.m_commandLine.clear();
    env.m_notificationSource.clear();
    env.m_directStart = 0;
    // Not 0, because 0 days stands for a password that has already expired.
    env.m_passwordExpiryDays = -1;
    env.m_passwordChangeStarted = 0;
    // The tests read two of these: the first becomes 1 when the menu's start item opens, the third
    // when a start command or the password change does.
    env.m_shellFlags = {0, 1, 0};
    env.m_workspaceBarFlag = 0;
    env.m_serverEnvironment.reset();
    env.m_userProfile.reset();
    env.m_currentMenuFile.clear();
    xfCurrentSessionConfig().QVCPRMPT = 0;
}

// ---------------------------------------------------------------------------
// The command line

struct SwitchCase {
    const char* line;
    bool passwordSupplied;
    // The return value expected from the parser. A password supplied outside the line counts as
    // one item, so user, host and application give 4 with it and 3 without.
    int count;
    const char* user;
    const char* host;
    int ssl;
    const char* application;
    const char* startCommand;
};

TEST(StartUpCommandLine, TheSwitchesCountAndSetTheEnvironmentAsTheClientReadsThem)
{
    const SwitchCase cases[] = {
        // U, the password (standard input or a private file), H and A: four.
        {"/UQVDEMO /H127.0.0.1:4401 /AQVDEMO", true, 4, "QVDEMO", "127.0.0.1", 0, "QVDEMO", ""},
        // Without the password only three: the sign-on dialog asks.
        {"/UQVDEMO /H127.0.0.1:4401 /AQVDEMO", false, 3, "QVDEMO", "127.0.0.1", 0, "QVDEMO", ""},
        // P with "Y" switches HTTPS on and counts nothing; "y" is not "Y".
        {"/UQVDEMO /PY /AQVDEMO", true, 3, "QVDEMO", "", 1, "QVDEMO", ""},
        {"/UQVDEMO /Py /AQVDEMO", true, 3, "QVDEMO", "", 0, "QVDEMO", ""},
        // A start command in double quotes loses them.
        {"/UQVDEMO /C\"CALL PGM(QVDEMO/DEMOLIST)\"", false, 2, "QVDEMO", "", 0, "", "CALL PGM(QVDEMO/DEMOLIST)"},
        {"/C:CALL PGM(QVDEMO/DEMOLIST)", false, 1, "", "", 0, "", "CALL PGM(QVDEMO/DEMOLIST)"},
        // Apostrophes go before any switch is read.
        {"/U'QVDEMO' /A'QV'DEMO'", true, 3, "QVDEMO", "", 0, "QVDEMO", ""},
        // Switches in either case and with "-"; other items are ignored.
        {"-uQVDEMO /X1 -hHOST", true, 3, "QVDEMO", "HOST", 0, "", ""},
        // A password switch is never taken (the start-up refuses the line).
        {"/UQVDEMO /Wsecret", false, 1, "QVDEMO", "", 0, "", ""},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.line);
        resetEnvironment();
        xf400UIEnvironmentControl& env = *xfGetUIEnvironment();
        // The password is put into the environment before parsing, as it never comes from the line
        // itself.
        if (c.passwordSupplied)
            env.SetPassword(QStringLiteral("demo"));
        CQuovane400App app;
        app.SetPasswordSupplied(c.passwordSupplied);
        app.SetCommandLine(QString::fromLatin1(c.line));
        QString line;
        app.GetCommandLineText(line);
        QString application;
        QString session;
        EXPECT_EQ(app.ParseCommandLineSwitches(line, application, session), c.count);
        EXPECT_EQ(env.GetUser(), QString::fromLatin1(c.user));
        EXPECT_EQ(env.GetHost().section(QLatin1Char(':'), 0, 0), QString::fromLatin1(c.host));
        EXPECT_EQ(env.IsSSL(), c.ssl);
        EXPECT_EQ(application, QString::fromLatin1(c.application));
        EXPECT_EQ(env.m_startCommand, QString::fromLatin1(c.startCommand));
        EXPECT_TRUE(env.GetPassword() != QLatin1String("secret"));
        // A line with a start command must also switch on the direct start and its shell flag; the
        // other cases leave these unchecked.
        if (*c.startCommand) {
            EXPECT_EQ(env.m_directStart, 1);
            EXPECT_EQ(env.m_shellFlags[2], 1);
            EXPECT_EQ(env.m_workspaceBarFlag, 0);
        }
    }
    EXPECT_TRUE(xfCommandLineHasPassword(QStringLiteral("/UQVDEMO /Wsecret")));
    EXPECT_TRUE(xfCommandLineHasPassword(QStringLiteral("/UQVDEMO -wsecret")));
    // The "/W" here sits inside the quoted start command, as part of a program name, and must not
    // be taken for a password switch.
    EXPECT_FALSE(xfCommandLineHasPassword(QStringLiteral("/UQVDEMO /C\"CALL PGM(A/W)\"")));
    resetEnvironment();
}

TEST(StartUpCommandLine, APasswordSwitchEndsTheStartUpBeforeAnythingIsSent)
{
    resetEnvironment();
    QStringList shown;
    xfSetMessageBoxAnswerer([&](const QString& text, int) {
        shown << text;
        return 1;
    });
    CQuovane400App app;
    app.SetCommandLine(QStringLiteral("/H127.0.0.1:1 /UQVDEMO /Wsecret /AQVDEMO"));
    // Start-up stops at the refusal: one box with the fixed text, no main window, and no password
    // left in the environment.
    EXPECT_FALSE(app.StartUp(CQuovane400App::kMainFrameResource));
    EXPECT_EQ(shown, QStringList{xfPasswordSwitchRefusedText()});
    EXPECT_FALSE(xfPasswordSwitchRefusedText().isEmpty());
    EXPECT_EQ(app.GetMainWindow(), nullptr);
    EXPECT_TRUE(xfGetUIEnvironment()->GetPassword().isEmpty());
    resetEnvironment();
}

TEST(StartUpCommandLine, ARestartDropsEveryPasswordItem)
{
    const QStringList in{QStringLiteral("--password-stdin"), QStringLiteral("/H127.0.0.1:4400"),
                         QStringLiteral("--password-file"),  QStringLiteral("/tmp/pw"),
                         QStringLiteral("/UQVDEMO"),         QStringLiteral("-Wsecret"),
                         QStringLiteral("--system-password-file=/tmp/sys"), QStringLiteral("/AQVDEMO")};
    // Five of the eight items go. "--password-file" takes its value "/tmp/pw" with it, while the
    // form with "=" is a single item; the remaining switches keep their order.
    EXPECT_EQ(xfRestartArguments(in), (QStringList{QStringLiteral("/H127.0.0.1:4400"), QStringLiteral("/UQVDEMO"),
                                                   QStringLiteral("/AQVDEMO")}));
}

// ---------------------------------------------------------------------------
// Start-up against the simulator

// Records what the start-up opens, template by template.
class RecordingTemplate : public xfDocumentTemplate
{
public:
    explicit RecordingTemplate(QStringList& opened, const QString& prefix)
        : m_opened(opened), m_prefix(prefix)
    {
    }
    void OpenDocumentFile(const QString& name, bool makeVisible) override
    {
        // One string carries kind, name and visibility, so comparing the whole list also catches
        // an unexpected query, a top-level document or a hidden one. A visible session document is
        // recorded as its bare command.
        m_opened << m_prefix + name + (makeVisible ? QString() : QStringLiteral(" (hidden)"));
    }

private:
    // Refers to the list of the application that made the template, so all three kinds record into
    // one list in the order of opening.
    QStringList& m_opened;
    QString m_prefix;
};

class RecordingApp : public CQuovane400App
{
public:
    QStringList opened;

protected:
    // Replaces the factory the start-up calls, so the choice of what to open is tested without a
    // real session being opened.
    std::unique_ptr<xfDocumentTemplate> CreateDocumentTemplate(xfTemplateKind kind, xfMainFrame*) override
    {
        const char* prefix = kind == xfTemplateKind::Session ? "" : kind == xfTemplateKind::Query ? "query: " : "top: ";
        return std::make_unique<RecordingTemplate>(opened, QString::fromLatin1(prefix));
    }
};

class StartUpTest : public ::testing::Test
{
protected:
    // Some tests call TearDown and SetUp again for each case, so everything a case may have
    // changed, the answer and the recorded boxes included, is set here and not only at the
    // declaration.
    void SetUp() override
    {
        resetEnvironment();
        asked.clear();
        answer = 7;
        data = qv::test::demoDataCopy();
        log = data + QStringLiteral("/requests.log");
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            asked << text;
            // The low four bits of the kind hold the button set, and 4 is Yes/No. A kind of 0x24
            // gives 4 and gets the chosen answer, 6 for Yes or 7 for No; a kind of 0x40 gives 0
            // and gets 1, OK.
            return (kind & 0x0F) == 0x04 ? answer : 1;
        });
    }
    void TearDown() override
    {
        if (app && app->GetMainWindow())
            app->GetMainWindow()->hide();
        // The application is destroyed while the sign-on and menu services and the environment are
        // still as it used them; these are cleared afterwards.
        app.reset();
        xfSetSignOnServices(nullptr);
        xfSetMenuKitServices(nullptr);
        resetEnvironment();
    }

    // The user's password expiry and the gateway's version, in the data.
    void configure(const char* user, int days, const char* version)
    {
        QByteArray users = qv::test::readFile(data + QStringLiteral("/users"));
        // Works on the exact text, so it changes every user with "pwdexp=3", not just the one
        // named, and does nothing if the data no longer holds that text. The version below is
        // replaced in the same way.
        users.replace("pwdexp=3", "pwdexp=" + QByteArray::number(days));
        ASSERT_TRUE(qv::test::writeFile(data + QStringLiteral("/users"), users));
        QByteArray conf = qv::test::readFile(data + QStringLiteral("/serverenv.conf"));
        conf.replace("QUOVANE_VERSION=5.0.0.7", QByteArray("QUOVANE_VERSION=") + version);
        ASSERT_TRUE(qv::test::writeFile(data + QStringLiteral("/serverenv.conf"), conf));
        // Only selects who signs on in startClient. SetUp does not put it back, so it stays for
        // the rest of the test.
        m_user = QString::fromLatin1(user);
    }
    void startSim()
    {
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), data, QStringLiteral("--log"), log}, &error))
            << error.toStdString();
    }
    // The client's start-up with a complete command line.
    bool startClient(const QString& extra = QString())
    {
        app = std::make_unique<RecordingApp>();
        app->SetCommandLine(QStringLiteral("/H127.0.0.1:%1 /U%2 /AQVDEMO %3").arg(sim.port()).arg(m_user, extra));
        app->SetPasswordSupplied(true);
        // The password follows the user, since QVEXPIRE has another one in the demo data; a wrong
        // one would prevent the silent sign-on.
        app->SetPendingPassword(m_user == QLatin1String("QVEXPIRE") ? QStringLiteral("expire") : QStringLiteral("demo"));
        app->SetPendingSystemPassword(QStringLiteral("system"));
        return app->InitInstance();
    }
    QString expiryText(int days) const
    {
        // Built from the same resource string as the prompt, so the test follows a change of
        // wording but still checks the number of days.
        return xfLoadResourceString(xfMsgPasswordExpiring).replace(QLatin1String("%1"), QString::number(days));
    }

    QString data;
    QString log;
    SimProcess sim;
    std::unique_ptr<RecordingApp> app;
    QStringList asked;
    int answer = 7; // No
    QString m_user = QStringLiteral("QVDEMO");
};

TEST_F(StartUpTest, ASilentStartOpensTheMenusStartItem)
{
    startSim();
    ASSERT_TRUE(startClient());
    ASSERT_TRUE(app->GetMainWindow());
    EXPECT_TRUE(app->GetMainWindow()->isVisible());
    EXPECT_EQ(app->opened, QStringList{QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")});
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    // The templates are the environment's, in their slots.
    xf400UIEnvironmentControl& env = *xfGetUIEnvironment();
    // The environment must point at the application's own template objects, because other code
    // opens documents through these slots.
    EXPECT_EQ(env.m_workbookTemplate, app->GetSessionTemplate());
    EXPECT_EQ(env.m_queryTemplate, app->GetQueryTemplate());
    EXPECT_EQ(env.m_topLevelTemplate, app->GetTopLevelTemplate());
    // The menu's start item owns the window: no workspace, first program started.
    EXPECT_EQ(env.m_shellFlags[0], 1);
    EXPECT_EQ(env.m_workspaceBarFlag, 0);
    EXPECT_EQ(env.m_notificationChannelEnabled, 0);
    // Signed on silently: no sign-on request of the dialog.
    EXPECT_EQ(countRequests(log, QStringLiteral("USRAUTH")), 0);
    // Shows that the log did record this start, so the zero above is not just the result of an
    // empty log.
    EXPECT_GT(countRequests(log, QStringLiteral("GETSRVENV")), 0);
    ASSERT_TRUE(app->AboutAction());
    EXPECT_EQ(app->AboutAction()->text(), QStringLiteral("Infor&mazioni su Quovane400 Client..."));
}

TEST_F(StartUpTest, ThePasswordExpiryPromptFollowsTheDaysAndTheGatewaysVersion)
{
    struct Case {
        int days;
        const char* version;
        bool prompt;
        // Whether the main window is hidden again after the start; this goes with an expired
        // password, prompted or not.
        bool closes;
    };
    for (const Case& c : {Case{4, "4.9.9.9", false, false}, Case{0, "4.9.9.9", true, true},
                          Case{0, "10.0.0.0", false, true}, Case{3, "5.0.0.1", true, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 days, gateway %2").arg(c.days).arg(QLatin1String(c.version)).toStdString());
        // The framework has already run SetUp once, so each case first undoes the previous state
        // and then takes new data; the framework's own TearDown ends the last one.
        TearDown();
        SetUp();
        configure("QVEXPIRE", c.days, c.version);
        startSim();
        // The start reports success even when the password has expired; the closing shows only in
        // the window's visibility.
        ASSERT_TRUE(startClient());
        xfMainFrame* frame = app->GetMainWindow();
        ASSERT_TRUE(frame);
        EXPECT_EQ(asked, c.prompt ? QStringList{expiryText(c.days)} : QStringList{});
        // Lets posted events run first, so that a close requested during the start has taken
        // effect before the window is looked at.
        QApplication::processEvents();
        EXPECT_EQ(frame->isVisible(), !c.closes);
        // An expired password opens nothing; otherwise the menu's start item.
        EXPECT_EQ(app->opened.isEmpty(), c.days == 0) << app->opened.join(QLatin1Char('|')).toStdString();
        // The simulator is stopped here because neither SetUp nor TearDown does it, and the next
        // case starts it on other data.
        sim.stop();
    }
}

TEST_F(StartUpTest, AcceptingThePromptStartsThePasswordChangeAlone)
{
    configure("QVEXPIRE", 2, "4.9.9.9");
    startSim();
    // Has to come after SetUp, which sets the answer to No.
    answer = 6; // Yes
    ASSERT_TRUE(startClient());
    EXPECT_EQ(asked, QStringList{expiryText(2)});
    // A single entry: the password change takes the place of the menu's start item and does not
    // open in addition to it.
    EXPECT_EQ(app->opened, QStringList{QStringLiteral("CALL PGM(QVCHGPWDR)")});
    xf400UIEnvironmentControl& env = *xfGetUIEnvironment();
    EXPECT_EQ(env.m_passwordChangeStarted, 1);
    EXPECT_EQ(env.m_shellFlags[2], 1);
    EXPECT_EQ(env.m_notificationChannelEnabled, 0);
}

TEST_F(StartUpTest, TwoStartItemsCountAsNoneAndTheCommandLinesStartCommandOpens)
{
    // A menu of another date, so that no cached copy stands in for it.
    const QString conf = data + QStringLiteral("/menu/menu.conf");
    QByteArray values = qv::test::readFile(conf);
    values.replace("MNUFTIME=083000", "MNUFTIME=093000");
    ASSERT_TRUE(qv::test::writeFile(conf, values));
    const QString menu = data + QStringLiteral("/menu/DemoMenu.xml");
    QByteArray xml = qv::test::readFile(menu);
    // Gives a second node the TYPE="D" that marks a start item. With two of them neither is
    // opened, which leaves the start to the command on the line.
    xml.replace("<XFMNODE TEXT=\"Elenco clienti\"", "<XFMNODE TYPE=\"D\" TEXT=\"Elenco clienti\"");
    ASSERT_TRUE(qv::test::writeFile(menu, xml));
    startSim();
    ASSERT_TRUE(startClient(QStringLiteral("/C\"CALL PGM(QVDEMO/DEMOLIST)\"")));
    EXPECT_EQ(app->opened, QStringList{QStringLiteral("CALL PGM(QVDEMO/DEMOLIST)")});
    EXPECT_EQ(xfGetUIEnvironment()->m_directStart, 1);
}

TEST_F(StartUpTest, ASavedSizeAsLargeAsTheWorkAreaStartsMaximised)
{
    // The work area leaves out space the desktop reserves, such as a task bar, so it can be
    // smaller than the screen.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        int width;
        int height;
        bool maximised;
    };
    // Both sides have to reach the work area. With one of 1920 by 1040, sizes 1920 by 1040 and
    // 1930 by 1045 start maximised, but 1919 by 1040 does not, although its height is full.
    for (const Case& c : {Case{work.width(), work.height(), true}, Case{work.width() + 10, work.height() + 5, true},
                          Case{work.width() - 1, work.height(), false}}) {
        SCOPED_TRACE(c.width);
        TearDown();
        SetUp();
        startSim();
        // A first start settles the settings and their section; the
        // placement is then what the next start reads.
        ASSERT_TRUE(startClient());
        const QString s = xfGetUIEnvironment()->GetSettingsSection();
        // The first application is gone before the placement is written, so nothing it saves on
        // closing can overwrite these values. The section name was copied beforehand, since the
        // reset below changes the environment it came from.
        app.reset();
        resetEnvironment();
        xfWriteProfileInt(s, QStringLiteral("MainWindowPosX"), 0);
        xfWriteProfileInt(s, QStringLiteral("MainWindowPosY"), 0);
        xfWriteProfileInt(s, QStringLiteral("MainWindowSizeX"), c.width);
        xfWriteProfileInt(s, QStringLiteral("MainWindowSizeY"), c.height);
        ASSERT_TRUE(startClient());
        EXPECT_EQ(app->GetMainWindow()->isMaximized(), c.maximised);
        // The show command and the window's actual state are checked separately, as they must
        // agree.
        EXPECT_EQ(app->GetShowCommand() == Qt::WindowMaximized, c.maximised);
        sim.stop();
    }
}

TEST_F(StartUpTest, TheCompanyLogoIsFetchedFromTheGatewayOnlyByAPlainName)
{
    // Two icons that differ only in their sizes: this one holds 16 and 32 pixels, the next only
    // 16, which is not enough for the window.
    ASSERT_TRUE(qv::test::writeFile(data + QStringLiteral("/applet/ditta.ico"),
                                    qv::test::iconFile({16, 32}, qRgb(0, 160, 0))));
    ASSERT_TRUE(qv::test::writeFile(data + QStringLiteral("/applet/sola16.ico"),
                                    qv::test::iconFile({16}, qRgb(0, 160, 0))));
    startSim();
    struct Case {
        const char* path;
        bool fetched;
        bool icon;
    };
    // A path is requested only if it is a plain name below /quovane400/applet/. One with "..", one
    // with a backslash and one without the directory produce no request at all. The single-size
    // icon is requested but not used.
    for (const Case& c : {Case{"/quovane400/applet/ditta.ico", true, true},
                          Case{"/quovane400/applet/sola16.ico", true, false},
                          Case{"/quovane400/../applet/ditta.ico", false, false},
                          Case{"/quovane400/applet/a\\ditta.ico", false, false},
                          Case{"ditta.ico", false, false}}) {
        SCOPED_TRACE(c.path);
        app.reset();
        resetEnvironment();
        // One simulator serves all the cases and its log keeps growing, so the entries already
        // there are counted and skipped below.
        const qsizetype seen = readRequestLog(log).size();
        // Set after the reset and before the start, which is when the logo is fetched.
        xfGetUIEnvironment()->m_logoPath = QString::fromLatin1(c.path);
        ASSERT_TRUE(startClient());
        int logoRequests = 0;
        for (const QJsonObject& o : readRequestLog(log).mid(seen))
            if (o.value(QStringLiteral("path")).toString().endsWith(QLatin1String(".ico"))) {
                ++logoRequests;
                EXPECT_EQ(o.value(QStringLiteral("user")).toString(), QStringLiteral("QVDEMO"));
            }
        EXPECT_EQ(logoRequests, c.fetched ? 1 : 0);
        // Both sizes, or the window keeps its own icon.
        EXPECT_EQ(!app->GetMainWindow()->windowIcon().isNull(), c.icon);
        if (c.icon) {
            EXPECT_EQ(app->GetMainWindow()->windowIcon().availableSizes().size(), 2);
        }
    }
    // resetEnvironment leaves this field alone, so without this the last path would carry over
    // into later tests in the same process.
    xfGetUIEnvironment()->m_logoPath.clear();
}

} // namespace
