// The client program itself: its --help and --version, the refusal of a
// password in its arguments, and a silent start against the simulator with
// the password on standard input.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "shell/xfBaseWinApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Gives each test its own folder tree and request log. The simulator is a member but runs only in
// tests that call startSim, so the others show that the client needs no host. What the client did
// is read from its exit code, its output and the log.
class ClientProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test tries to start a
        // program with an empty path.
        ASSERT_FALSE(qEnvironmentVariable("QV_CLIENT").isEmpty());
        m_root = qv::test::freshFolder(QStringLiteral("client"));
        for (const char* d : {"home", "config", "data", "cache", "tmp", "machine"})
            QDir().mkpath(m_root + QLatin1Char('/') + QLatin1String(d));
        m_log = m_root + QStringLiteral("/requests.log");
    }

    // The client in this test's own folders, offscreen; `byClient` starts
    // it as a client starts another.
    void start(QProcess& p, const QStringList& args, bool byClient = false)
    {
        // The test's own environment is the base, so what is not replaced or removed below reaches
        // the client unchanged.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (byClient)
            env.insert(QStringLiteral("QUOVANE400_STARTED_BY_CLIENT"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("QUOVANE400_STARTED_BY_CLIENT"));
        // Home, settings, data, cache, temporary and machine folders all point below m_root, which
        // keeps the client away from the real ones of the user who runs the tests.
        env.insert(QStringLiteral("HOME"), m_root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_root + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root + QStringLiteral("/cache"));
        env.insert(QStringLiteral("TMPDIR"), m_root + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("QV_MACHINE_ROOT"), m_root + QStringLiteral("/machine"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_root);
        p.start(qEnvironmentVariable("QV_CLIENT"), args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    void startSim()
    {
        QString error;
        // The simulator writes its requests to m_log, which the tests read back while it is still
        // running.
        ASSERT_TRUE(m_sim.start({QStringLiteral("--log"), m_log}, &error)) << error.toStdString();
    }

    QString m_root;
    QString m_log;
    SimProcess m_sim;
};

TEST_F(ClientProgramTest, HelpAndVersionAnswerWithoutAWindow)
{
    QProcess help;
    start(help, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_EQ(help.exitCode(), 0);
    const QByteArray usage = help.readAllStandardOutput();
    EXPECT_TRUE(usage.startsWith("usage: Quovane400")) << usage.toStdString();
    EXPECT_TRUE(usage.contains("--password-stdin"));

    QProcess version;
    start(version, {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(30000));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_EQ(version.readAllStandardOutput().trimmed(), QByteArray("Quovane400 " QV_VERSION_STRING));
}

// The live-update program answers --help and --version by itself: no
// display is needed and no settings file is written.
TEST_F(ClientProgramTest, TheLiveUpdateProgramAnswersHelpAndVersionWithoutADisplayOrSettings)
{
    // The update program is expected in the same folder as the client.
    const QString updater = QFileInfo(qEnvironmentVariable("QV_CLIENT")).absolutePath() + QStringLiteral("/qv400up");
    ASSERT_TRUE(QFileInfo(updater).isExecutable()) << updater.toStdString();
    struct Case {
        const char* argument;
        QByteArray begins;
    };
    for (const Case& c : {Case{"--help", "usage: qv400up"}, Case{"--version", "qv400up " QV_VERSION_STRING}}) {
        SCOPED_TRACE(c.argument);
        QProcess p;
        // The environment is built here instead of through start(), because start() sets the
        // offscreen platform and that would hide a need for a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        // All four variables lead to the one home folder, so a single look into it finds a file
        // written through whichever of them.
        for (const char* d : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.insert(QLatin1String(d), m_root + QStringLiteral("/home"));
        env.insert(QStringLiteral("QV_MACHINE_ROOT"), m_root + QStringLiteral("/machine"));
        p.setProcessEnvironment(env);
        p.start(updater, {QString::fromLatin1(c.argument)});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        EXPECT_TRUE(out.startsWith(c.begins)) << out.toStdString();
        // Hidden entries count too, since settings are usually kept in dot folders. Nothing is
        // emptied between the two cases, so the second check also covers what the first run left.
        for (const char* d : {"home", "machine"})
            EXPECT_TRUE(QDir(m_root + QLatin1Char('/') + QLatin1String(d))
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                            .isEmpty())
                << d;
    }
}

TEST_F(ClientProgramTest, APasswordInTheArgumentsEndsTheClientBeforeItSignsOn)
{
    // The simulator runs although no request is expected: a client that did try to sign on would
    // then leave a trace in the log.
    startSim();
    for (const char* item : {"/Wdemo", "-wdemo"}) {
        SCOPED_TRACE(item);
        QProcess p;
        start(p, {QStringLiteral("/H127.0.0.1:%1").arg(m_sim.port()), QStringLiteral("/UQVDEMO"),
                  QString::fromLatin1(item), QStringLiteral("/AQVDEMO")});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 2);
        const QByteArray err = p.readAllStandardError();
        // The expected words come from the program's own text, with its line breaks turned into
        // blanks because standard error is compared that way.
        EXPECT_TRUE(err.contains(xfPasswordSwitchRefusedText().replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8()))
            << err.toStdString();
    }
    // Checked after the loop, so it holds for both spellings of the switch.
    EXPECT_TRUE(readRequestLog(m_log).isEmpty());
}

TEST_F(ClientProgramTest, ThePasswordOnStandardInputSignsOnSilentlyAndTheWindowRunsTheStartProgram)
{
    startSim();
    QProcess p;
    start(p, {QStringLiteral("--password-stdin"), QStringLiteral("/H127.0.0.1:%1").arg(m_sim.port()),
              QStringLiteral("/UQVDEMO"), QStringLiteral("/AQVDEMO")});
    // The line end closes the password, and closing the channel afterwards gives the client an end
    // of input, so a read up to the end would not block.
    p.write("demo\n");
    p.waitForBytesWritten(10000);
    p.closeWriteChannel();
    // The sign-on ends, the window opens and runs the menu's start program:
    // its display file is the last request of the start-up.
    QElapsedTimer clock;
    clock.start();
    // Looks every 50 ms and stops at the first display file request, after 30 seconds, or as soon
    // as the client has ended.
    while (countRequests(m_log, QStringLiteral("GETDSPF")) == 0 && clock.elapsed() < 30000
           && p.state() == QProcess::Running)
        QThread::msleep(50);
    // The extra time lets a second display file request or an early exit show up in the checks
    // that follow.
    QThread::msleep(300);
    EXPECT_EQ(p.state(), QProcess::Running);
    // The client would go on running with its window open, so the test ends it; its standard error
    // is read once it is gone, to explain a failed count.
    p.kill();
    p.waitForFinished(10000);
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(countRequests(m_log, QStringLiteral("START")), 1) << err.toStdString();
    EXPECT_EQ(countRequests(m_log, QStringLiteral("GETDSPF")), 1) << err.toStdString();

    EXPECT_EQ(countRequests(m_log, QStringLiteral("USRAUTH")), 0); // no dialog
    bool accepted = false;
    // One log entry must carry the user, the action and status 200 together; matches spread over
    // several entries do not count.
    for (const QJsonObject& o : readRequestLog(m_log))
        accepted |= o.value(QStringLiteral("user")).toString() == QLatin1String("QVDEMO")
                    && o.value(QStringLiteral("action")).toString() == QLatin1String("GETSRVENV")
                    && o.value(QStringLiteral("status")).toInt() == 200;
    EXPECT_TRUE(accepted) << err.toStdString();
}

TEST_F(ClientProgramTest, APasswordFileComesFromTheUsersCommandLineOrAClientsPrivateFolder)
{
    startSim();
    // A client's private folder in the temporary folder the client uses.
    const QString privateFolder = m_root + QStringLiteral("/tmp/@QV77");
    QDir().mkpath(privateFolder);
    // Only the owner may enter the folder, which is what makes it private in the third case.
    QFile::setPermissions(privateFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Case {
        const char* name;
        QString file;
        bool byClient;
        bool signsOn;
        bool kept;
    };
    // The first two cases name the same file and differ only in who starts the client, so the
    // starter alone decides between signing on and refusal. In the third case the client itself
    // removes the file; a typed or refused file stays.
    const Case cases[] = {
        {"the user's own file, typed", m_root + QStringLiteral("/home/pw"), false, true, true},
        {"the user's own file, named by a starting client", m_root + QStringLiteral("/home/pw"), true, false, true},
        {"a file of a client's private folder", privateFolder + QStringLiteral("/@QP1.tmp"), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(qv::test::writeFile(c.file, "demo\n"));
        QFile::setPermissions(c.file, QFile::ReadOwner | QFile::WriteOwner);
        // The log grows over all cases, so each case compares with the count before its own start.
        const int starts = countRequests(m_log, QStringLiteral("START"));
        QProcess p;
        start(p,
              {QStringLiteral("--password-file"), c.file, QStringLiteral("/H127.0.0.1:%1").arg(m_sim.port()),
               QStringLiteral("/UQVDEMO"), QStringLiteral("/AQVDEMO")},
              c.byClient);
        if (c.signsOn) {
            QElapsedTimer clock;
            clock.start();
            // The START request is proof enough of a sign-on here, so the wait ends there and not
            // at the display file.
            while (countRequests(m_log, QStringLiteral("START")) == starts && clock.elapsed() < 30000
                   && p.state() == QProcess::Running)
                QThread::msleep(50);
            EXPECT_EQ(countRequests(m_log, QStringLiteral("START")), starts + 1);
            p.kill();
            p.waitForFinished(10000);
        } else {
            // A refused client must end by itself, with exit code 2 and without adding a START to
            // the log.
            ASSERT_TRUE(p.waitForFinished(30000));
            EXPECT_EQ(p.exitCode(), 2);
            EXPECT_TRUE(p.readAllStandardError().contains("private temporary folder"));
            EXPECT_EQ(countRequests(m_log, QStringLiteral("START")), starts);
        }
        // The client is killed soon after its START is seen, so in the third case the file has to
        // be gone by about that time.
        EXPECT_EQ(QFile::exists(c.file), c.kept);
        // Clears a kept file, so the next case starts from the one it writes itself.
        QFile::remove(c.file);
    }
}

} // namespace
