// External query runs: the manager's limit of six running runs with a
// stand-in program, and the real query program against the gateway
// simulator over loopback.
#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfXmlCmdLine.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/xfGatewayPrograms.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfDynamicSQLModel.h"
#include "queries/core/xfQQueryFile.h"
#include "queries/core/xfSQLThread.h"
#include "queries/core/xfSQLThreadManager.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>

using namespace qv::test;

namespace {

// Runs external queries through xfSQLThreadManager and checks what becomes of them. Small shell
// scripts registered in the query program's place cover starting, finishing, giving up and
// retiring; where QV_SQLRUN_PATH is defined, the real program is run against a simulator on
// 127.0.0.1. The usual path is to add a run, let the manager start it, poll IsFinished, load the
// run's result file with xfQQueryFile and then set m_done to release the run. Host, user and
// password are put into the shared m_env before a run calls LoadConnectionSettings, so that order
// has to stay.
constexpr int kQueryProgram = 2;

// Waits for `done` for at most `seconds` (a safety net against a hung
// child, not a measurement).
bool waitFor(const std::function<bool()>& done, int seconds = 60)
{
    // QDeadlineTimer counts in milliseconds, so the default of 60 becomes 60000. The condition is
    // tested before the deadline, so one that already holds succeeds even with 0 seconds.
    QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // The sleep runs no event loop, so `done` has to poll the state itself and cannot wait for
        // a queued signal to reach this thread.
        QThread::msleep(20);
    }
    return true;
}

class QueryRunTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // A real message box would block an unattended test, so the hook records the text and
        // answers by kind. It captures this fixture, which is why TearDown has to take it out
        // again.
        xfSetMessageBoxHook([this](const QString& text, int kind) {
            m_boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
        m_env->SetHost(QStringLiteral("127.0.0.1"));
        m_env->SetUser(QStringLiteral("QVDEMO"));
        m_env->SetPassword(QStringLiteral("demo"));
    }
    void TearDown() override
    {
        xfSetMessageBoxHook({});
        EnvironmentTest::TearDown();
    }

    // The query program's registration under its component name.
    void registerProgram(const QString& path)
    {
        // The installation entry keeps folder and file name apart: /x/bin/fake-sqlrun is
        // registered as /x/bin and fake-sqlrun.
        const QFileInfo info(path);
        qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
        ASSERT_TRUE(machine.createKey(xfGetProductRootPath()));
        ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("QSSQLBROKER"), info.absolutePath(), info.fileName()));
        // The mark is zeroed whenever the registration or the file behind it changes, so that a
        // result found for an earlier program does not stand for the new one.
        m_env->m_componentFound[kQueryProgram] = 0;
    }

    // A stand-in for the query program, registered once: a script with this
    // body (none at all with an empty body).
    void useScript(const QByteArray& body, bool executable = true)
    {
        // The path is registered on the first call and kept. Later calls swap the file at that
        // path, so one test can go through several programs.
        if (m_script.isEmpty()) {
            m_script = freshFolder(QStringLiteral("bin")) + QStringLiteral("/fake-sqlrun");
            registerProgram(m_script);
        }
        // Removing the old file first means an empty body leaves a registered path with no file
        // behind it, which is the case of a missing program.
        QFile::remove(m_script);
        m_env->m_componentFound[kQueryProgram] = 0;
        if (body.isEmpty())
            return;
        writeFile(m_script, "#!/bin/sh\n" + body + "\n");
        // Without ExeOwner the file has no execute bit at all, so it exists but the system refuses
        // to run it.
        QFile::setPermissions(m_script, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | (executable ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
    }

    // Ownership moves to the manager and the returned pointer is borrowed. A run marked done or
    // given up is dropped at the manager's next pass, so copy what is needed from it before then.
    xfSQLThread* addRun(xfSQLThreadManager& manager, const QString& query = QStringLiteral("SELECT 1"))
    {
        auto run = std::make_unique<xfSQLThread>();
        run->m_query = query;
        run->m_job = QStringLiteral("123456/QVDEMO/QPADEV0001");
        run->m_k18 = QStringLiteral("K18");
        run->m_kpgm18 = QStringLiteral("KPGM18");
        run->LoadConnectionSettings();
        return manager.Add(std::move(run));
    }

    QStringList m_boxes;
    // Empty until the first useScript call, and so also the sign that nothing has been registered
    // yet.
    QString m_script;
};

TEST_F(QueryRunTest, SixRunsAtATimeInOrderOfTheirAddition)
{
    // `exec` puts sleep into the shell's own process, so a run has one child and no second one
    // that could outlive it. Sixty seconds keeps the runs alive while the counts are checked.
    useScript("exec sleep 60");
    xfSQLThreadManager manager;
    std::vector<xfSQLThread*> runs;
    // Seven is one more than the limit: entries 0 to 5 get a slot and entry 6 has to wait.
    for (int i = 0; i < 7; ++i)
        runs.push_back(addRun(manager));
    manager.StartPendingThreads();
    // For a file of the current user Qt reports both the Owner and the User bits, so the exact
    // comparison below stands for mode 0600.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(runs[size_t(i)]->m_started, 1) << i;
        EXPECT_GT(runs[size_t(i)]->m_processId, 0) << i;
        // The parameter file is the user's alone.
        EXPECT_EQ(QFile::permissions(runs[size_t(i)]->m_parameterFile),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
    EXPECT_EQ(runs[6]->m_started, 0);
    // The waiting seventh run is held by the manager but does not count as running.
    EXPECT_EQ(manager.CountRunning(), 6);

    // Nothing more starts until an owner is done with its run.
    manager.StartPendingThreads();
    EXPECT_EQ(runs[6]->m_started, 0);
    // Copied now, because the run leaves the manager in the next StartPendingThreads and its
    // members go with it.
    const QString firstFile = runs[0]->m_parameterFile;
    // The script is still sleeping here. The slot is freed by the owner's m_done, not by the end
    // of the process.
    runs[0]->m_done = 1;
    manager.StartPendingThreads();
    EXPECT_EQ(runs[6]->m_started, 1);
    // Seven were added and one retired, so six remain, now including the run that had waited.
    EXPECT_EQ(manager.Runs().size(), 6u);
    // The retired run took its parameter file with it.
    EXPECT_FALSE(QFile::exists(firstFile));
}

TEST_F(QueryRunTest, EndedGivenUpAndFailedRuns)
{
    xfSQLThreadManager manager;

    // A run whose process has ended still counts until its owner is done.
    useScript("exit 0");
    xfSQLThread* ended = addRun(manager);
    manager.StartPendingThreads();
    ASSERT_TRUE(waitFor([&] { return ended->IsFinished() == 1; }));
    // The ended process keeps its slot because the owner may still have to read the result.
    EXPECT_EQ(manager.CountRunning(), 1);
    ended->m_done = 1;
    // CountRunning itself drops runs that are done, so it has to be called before Runs() is seen
    // to be empty.
    EXPECT_EQ(manager.CountRunning(), 0);
    EXPECT_TRUE(manager.Runs().empty());

    // A run given up while waiting goes at the next count, never started.
    xfSQLThread* waiting = addRun(manager);
    // StartPendingThreads is not called between adding and giving up, so this run never had a
    // process to end.
    waiting->m_givenUp = 1;
    EXPECT_EQ(manager.CountRunning(), 0);
    EXPECT_TRUE(manager.Runs().empty());

    // A program that cannot be started gives its run up.
    useScript("exit 0", false);
    xfSQLThread* refused = addRun(manager);
    // Start is called directly here to see its own answer: 0, with m_givenUp set, when the file is
    // there but may not be executed.
    EXPECT_EQ(refused->Start(), 0);
    EXPECT_EQ(refused->m_givenUp, 1);
    EXPECT_EQ(manager.CountRunning(), 0);
    EXPECT_TRUE(manager.Runs().empty());

    // Without a program the run counts as started and is finished at once.
    useScript(QByteArray());
    // This run belongs to the test and not to a manager, so the result of Start can be examined
    // without the run being retired.
    xfSQLThread alone;
    alone.LoadConnectionSettings();
    EXPECT_EQ(alone.IsFinished(), 0);
    // A missing program is treated differently from one that is refused: Start answers 1 and
    // m_givenUp stays 0, so the owner follows the normal path and learns of the failure when
    // loading the result.
    EXPECT_EQ(alone.Start(), 1);
    EXPECT_EQ(alone.m_givenUp, 0);
    EXPECT_EQ(alone.IsFinished(), 1);
    EXPECT_EQ(alone.m_processId, 0);
    // The owner finds nothing to load.
    xfQQueryFile answer;
    EXPECT_EQ(answer.Load(alone.m_resultFile, nullptr, 0, QStringLiteral("RECORDS")), 0);
}

#ifdef QV_SQLRUN_PATH
// The real query program against the simulator.
class QueryProgramSimTest : public QueryRunTest
{
protected:
    // A skip in SetUp keeps the test body from running, but TearDown still follows, so
    // m_sim.stop() is also reached when no simulator was started.
    void SetUp() override
    {
        QueryRunTest::SetUp();
        if (simtest::simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        m_log = m_root + QStringLiteral("/requests.log");
        QString error;
        ASSERT_TRUE(m_sim.start({QStringLiteral("--log"), m_log}, &error)) << error.toStdString();
        // The port is read from the running simulator, so this has to come after start and before
        // any run loads its connection settings.
        m_env->SetPort(m_sim.port());
        registerProgram(QStringLiteral(QV_SQLRUN_PATH));
    }
    void TearDown() override
    {
        m_sim.stop();
        QueryRunTest::TearDown();
    }

    // Runs `query` through the manager and waits for the program to end.
    xfSQLThread* runQuery(xfSQLThreadManager& manager, const QString& query)
    {
        // The checks below use EXPECT because ASSERT cannot be used in a function that returns a
        // value. m_done is left to the caller, who still has to load the result file.
        xfSQLThread* run = addRun(manager, query);
        manager.StartPendingThreads();
        EXPECT_EQ(run->m_started, 1);
        EXPECT_EQ(run->m_givenUp, 0);
        EXPECT_TRUE(waitFor([&] { return run->IsFinished() == 1; }));
        return run;
    }

    simtest::SimProcess m_sim;
    QString m_log;
};

TEST_F(QueryProgramSimTest, TheCustomerTableLoadsIntoADynamicGrid)
{
    xfSQLThreadManager manager;
    xfSQLThread* run = runQuery(manager, QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS"));

    // Declared before `format`, so it is destroyed after it and m_ownerField stays valid for as
    // long as the format model holds the grid.
    auto owner = std::make_unique<xfFieldModel>(QStringLiteral("SQLF"), QLatin1Char('A'));
    xfFormatModel format;
    auto grid = std::make_unique<xfDynamicSQLModel>();
    // The same name is passed to Load below, which is how the answer's columns and rows reach this
    // grid.
    grid->SetName(QStringLiteral("DSF_SQLF"));
    grid->m_ownerField = owner.get();
    // The plain pointer is taken before release() empties `grid`; from AddFormat on, `format`
    // holds the model.
    xfDynamicSQLModel* model = grid.get();
    format.AddFormat(grid.release());
    xfQQueryFile answer;
    ASSERT_EQ(answer.Load(run->m_resultFile, &format, 0, QStringLiteral("DSF_SQLF")), 1);
    run->m_done = 1;
    EXPECT_EQ(answer.m_sqlCode, QStringLiteral("0"));
    EXPECT_EQ(answer.m_queryText, QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS"));
    QStringList names;
    for (int i = 0; i < model->GetFormatFieldCount(); ++i)
        names << model->GetFormatField(i)->m_Name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("CITY"),
                                  QStringLiteral("BAL"), QStringLiteral("DATE")}));
    EXPECT_EQ(model->GetAllRows().GetSize(), 300);
    EXPECT_EQ(answer.m_recordCount, model->GetAllRows().GetSize());
    EXPECT_EQ(manager.CountRunning(), 0);
    // The parameter file was consumed by the program.
    EXPECT_FALSE(QFile::exists(run->m_parameterFile));
}

TEST_F(QueryProgramSimTest, UnknownTablesAndUnreadableStatements)
{
    struct Case
    {
        QString query;
        const char* code;
        const char* message;
    };
    // In Db2, -204 is an undefined name and -104 a syntax error. In the third statement the
    // doubled quote stays inside the literal, so the city compared is NOWHERE' ; DROP, which
    // matches no row and gives code 0 with a message.
    const Case cases[] = {
        {QStringLiteral("SELECT * FROM QVDEMO/NOSUCH"), "-204", ""},
        {QStringLiteral("DELETE FROM QVDEMO/CUSTOMERS"), "-104", ""},
        {QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'NOWHERE'' ; DROP'"), "0", "NO QUERY RESULTS"},
    };
    xfSQLThreadManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        xfSQLThread* run = runQuery(manager, c.query);
        xfQQueryFile answer;
        // Load answers 1 for a failed statement too, because an SQL error is still a complete
        // answer. The 0 in the missing-program test means there was nothing to read.
        ASSERT_EQ(answer.Load(run->m_resultFile, nullptr, 0, QStringLiteral("RECORDS")), 1);
        EXPECT_EQ(answer.m_sqlCode, QLatin1String(c.code));
        EXPECT_EQ(answer.m_sqlMessage, QLatin1String(c.message));
        EXPECT_EQ(answer.m_recordCount, 0);
        run->m_done = 1;
    }
}

TEST_F(QueryProgramSimTest, ADrillDownColumnAnswersItsFiguresWithoutRows)
{
    struct Case
    {
        QString query;
        const char* code;
        int records;
    };
    const Case cases[] = {
        {QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS<?681=QVCUSTSFLBAL?>"), "0", 300},
        {QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS[681=BAL]"), "0", 300},
        {QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS<?681=NOSUCH?>"), "-206", 0},
    };
    xfSQLThreadManager manager;
    // Zero means no figure has been seen yet: the first case stores its average and the second is
    // compared with it.
    double average = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        xfSQLThread* run = runQuery(manager, c.query);
        xfQQueryFile answer;
        ASSERT_EQ(answer.Load(run->m_resultFile, nullptr, 0, QStringLiteral("RECORDS")), 1);
        run->m_done = 1;
        EXPECT_EQ(answer.m_sqlCode, QLatin1String(c.code));
        EXPECT_EQ(answer.m_recordCount, c.records);
        // The unknown column ends with -206 and no records, so there are no figures to compare.
        if (c.records == 0)
            continue;
        EXPECT_EQ(answer.m_count, 300);
        // The average is recomputed from the sum over the 300 records, with a tolerance for
        // rounding.
        EXPECT_NEAR(answer.m_average, answer.m_sum / 300, 0.001);
        EXPECT_LE(answer.m_minimum, answer.m_average);
        EXPECT_GE(answer.m_maximum, answer.m_average);
        // Both forms of the token name the same column.
        if (average != 0)
            EXPECT_DOUBLE_EQ(answer.m_average, average);
        average = answer.m_average;
    }
}

TEST_F(QueryProgramSimTest, ThePasswordStaysOutOfTheProgramsArgumentsAndEnvironment)
{
    // The gateway holds the program's first request, so it can be looked at.
    ASSERT_TRUE(m_sim.setFault("count=1&delay=1500"));
    xfSQLThreadManager manager;
    xfSQLThread* run = addRun(manager, QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS"));
    manager.StartPendingThreads();
    ASSERT_GT(run->m_processId, 0);
    const QString proc = QStringLiteral("/proc/%1/").arg(run->m_processId);
    // The program's own command line shows once it has replaced the forked copy.
    QByteArray commandLine;
    EXPECT_TRUE(waitFor([&] {
        commandLine = readFile(proc + QStringLiteral("cmdline"));
        return commandLine.contains("/F");
    }));
    const QByteArray environment = readFile(proc + QStringLiteral("environ"));
    EXPECT_FALSE(commandLine.isEmpty());
    // The search is case-sensitive, so the user name QVDEMO would not match; the lower-case word
    // is the password.
    EXPECT_FALSE(commandLine.contains("demo"));
    EXPECT_TRUE(commandLine.contains(("/F" + run->m_parameterFile).toUtf8()));
    // Looked for directly after an equals sign, as the start of a value, so a path that merely
    // contains the word does not fail the test.
    EXPECT_FALSE(environment.contains("=demo"));
    // Still there or already read, the file is the user's alone.
    if (QFile::exists(run->m_parameterFile)) {
        // Qt keeps one hex digit each for owner, user, group and other, so 0x0077 selects every
        // group and other bit; the result must be 0.
        EXPECT_EQ(QFile::permissions(run->m_parameterFile).toInt() & 0x0077, 0);
    }
    EXPECT_EQ(QFileInfo(run->m_parameterFile).absoluteDir().path(), xfGetPrivateTempFolder());
    ASSERT_TRUE(waitFor([&] { return run->IsFinished() == 1; }));
    xfQQueryFile answer;
    EXPECT_EQ(answer.Load(run->m_resultFile, nullptr, 0, QStringLiteral("RECORDS")), 1);
    EXPECT_EQ(answer.m_recordCount, 300);
}

TEST_F(QueryProgramSimTest, ARefusedParameterFileMakesNoRequest)
{
    // A complete parameter file, reached through a link.
    QString outFile;
    xfGetTempFileName(outFile, QStringLiteral("@SQ"));
    QString real;
    xfGetTempFileName(real, QStringLiteral("@QV"));
    // Written by hand rather than by a run, so the same valid content can be offered under
    // different paths.
    xfXmlCmdLine file;
    file.AddArgumentA("CGIURL", m_env->GetBaseUrl());
    file.AddArgumentA("USER", QStringLiteral("QVDEMO"));
    file.AddArgumentA("PWD", QStringLiteral("demo"));
    file.AddArgumentA("QUERY", QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS"));
    file.AddArgumentA("OUTFILE", outFile);
    ASSERT_EQ(file.SaveToFile(real), 1);
    const QString link = real + QStringLiteral(".lnk");
    ASSERT_TRUE(QFile::link(real, link));
    const QString shared = freshFolder(QStringLiteral("shared")) + QStringLiteral("/params.xml");
    ASSERT_TRUE(QFile::copy(real, shared));
    // 0x7755 gives group and others read and search rights on the folder, as in mode 0755. Here
    // the place of the file is what gets it refused.
    QFile::setPermissions(QFileInfo(shared).absolutePath(), QFileDevice::Permissions(0x7755));

    for (const QString& path : {link, shared}) {
        SCOPED_TRACE(path.toStdString());
        QProcess program;
        // Started without the manager, so that the exit code can be read: 2 for a refusal, 0 for a
        // completed run.
        program.start(QStringLiteral(QV_SQLRUN_PATH), {QStringLiteral("/F") + path});
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), 2);
    }
    EXPECT_EQ(simtest::countRequests(m_log, QString::fromLatin1(xfSqlQueryProgramDefault)), 0);
    // A refusal must leave the file in place; the last part of the test runs with it.
    EXPECT_TRUE(QFile::exists(real));
    // QFileInfo also reports size 0 for a file that does not exist, so this holds whether or not
    // the output file was created.
    EXPECT_EQ(QFileInfo(outFile).size(), 0);

    // The same file, named directly, is run and consumed.
    QProcess program;
    program.start(QStringLiteral(QV_SQLRUN_PATH), {QStringLiteral("/F") + real});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(real));
    // The count covers the whole log, so 1 also confirms that the two refused starts sent nothing.
    EXPECT_EQ(simtest::countRequests(m_log, QString::fromLatin1(xfSqlQueryProgramDefault)), 1);
    EXPECT_GT(QFileInfo(outFile).size(), 0);
}
#endif

} // namespace
