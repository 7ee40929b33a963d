// The job model's own requests against the gateway simulator over loopback:
// the start of the host program, the mono-session rule, secondary jobs,
// RETRY answers, service programs and the SQL export job.
#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/xfQuovane400Session.h"
#include "host/xfSignOn.h"
#include "host/xfXmlHelpers.h"
#include "model/xfDisplayFile.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModelEx.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400ResponseEx.h"
#include "queries/core/xfJobModel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace qv::test;

namespace {

struct Box {
    QString text;
    int kind;
};

class JobModelSim : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        if (simtest::simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        xfSetXmlUtf8Mode(1);
        xfCurrentSessionConfig() = xfSessionConfig();
        m_log = m_root + QStringLiteral("/requests.log");
        QString error;
        ASSERT_TRUE(m_sim.start({QStringLiteral("--log"), m_log}, &error)) << error.toStdString();
        m_env->SetHost(QStringLiteral("127.0.0.1"));
        m_env->SetPort(m_sim.port());
        m_env->SetUser(QStringLiteral("QVDEMO"));
        m_env->SetPassword(QStringLiteral("demo"));
        m_env->SetJobName(QStringLiteral("QPADEV0001"));
        xfSetMessageBoxHook([this](const QString& text, int kind) {
            m_boxes.push_back({text, kind});
            return xfHeadlessMessageBoxAnswer(kind);
        });
        xfSetJobSleep([this](int) { ++m_ticks; });
    }
    void TearDown() override
    {
        xfSetJobSleep({});
        xfSetMessageBoxHook({});
        xfCurrentSessionConfig() = xfSessionConfig();
        xfSetXmlUtf8Mode(0);
        m_sim.stop();
        EnvironmentTest::TearDown();
    }

    QStringList actions() const
    {
        QStringList out;
        QFile f(m_log);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out << QJsonDocument::fromJson(line).object().value(QStringLiteral("action")).toString();
        return out;
    }
    int count(const QString& action) const { return int(actions().count(action)); }

    void fault(const QByteArray& setting) { ASSERT_TRUE(m_sim.setFault(setting)) << setting.constData(); }

    // The last answer of the job's session, as the simulator wrote it.
    static simtest::Answer lastAnswer(const xfJobModel& job)
    {
        return simtest::parseAnswer(job.GetSession()->GetBody());
    }

    // The job keys of the started job on its root format, as the answer's
    // load leaves them, and the root as the current format.
    static void takeKeys(xfJobModel& job)
    {
        xfFormatModel* root = job.GetRootFormat();
        root->m_header[xfFormatModel::JobKey] = job.GetDecoder().m_jobKey;
        root->m_header[xfFormatModel::ProgramKey] = job.GetDecoder().m_programKey;
        job.m_currentFormat = root;
    }

    QString m_log;
    simtest::SimProcess m_sim;
    std::vector<Box> m_boxes;
    int m_ticks = 0;
};

TEST_F(JobModelSim, OpenJobSplitsParametersOffAfterTheFirstCharacter)
{
    {
        xfJobModel job;
        EXPECT_EQ(job.OpenJob(QStringLiteral("DEMOX@@@P")), 1);
        EXPECT_EQ(count(QStringLiteral("START")), 1);
        const simtest::Answer a = lastAnswer(job);
        EXPECT_EQ(a.head.value(QStringLiteral("QVSIMCMD")), QStringLiteral("DEMOX"));
        EXPECT_EQ(a.head.value(QStringLiteral("QVSIMMENUKEY")), QStringLiteral("P"));
        // The host answered with a display file: the job started.
        EXPECT_EQ(job.GetDecoder().m_displayFileName, QStringLiteral("DEMOMENU"));
        EXPECT_EQ(job.GetRootFormat()->m_controllerActive, 1);
        EXPECT_FALSE(job.GetJobName().isEmpty());
        EXPECT_FALSE(job.GetJobNumber().isEmpty());
        takeKeys(job); // as the answer's load leaves them
    }
    // The job's release ended the host job.
    EXPECT_EQ(count(QStringLiteral("QUIT")), 1);
    {
        xfJobModel job;
        EXPECT_EQ(job.OpenJob(QStringLiteral("@@@DEMO")), 1);
        const simtest::Answer a = lastAnswer(job);
        EXPECT_EQ(a.head.value(QStringLiteral("QVSIMCMD")), QStringLiteral("@@@DEMO"));
        EXPECT_EQ(a.head.value(QStringLiteral("QVSIMMENUKEY")), QString());
    }
}

TEST_F(JobModelSim, AStartAnsweredWithoutADisplayFileGivesZero)
{
    xfJobModel job;
    EXPECT_EQ(job.OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMOBATCH)")), 0);
    EXPECT_EQ(job.GetDecoder().m_actionCode, xfActionProceed);
    EXPECT_EQ(job.GetRootFormat()->m_controllerActive, 0);
}

TEST_F(JobModelSim, InMonoSessionModeOnlyThePrintFormStartsBesideTheRunningJob)
{
    xfCurrentSessionConfig().QVMSM = 1;
    auto first = std::make_unique<xfJobModel>();
    ASSERT_EQ(first->OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMO)")), 1);
    EXPECT_EQ(m_env->m_jobRunning, 1);
    EXPECT_EQ(first->HoldsMonoSession(), 1);
    EXPECT_FALSE(m_env->m_firstJobValue1.isEmpty());
    EXPECT_EQ(m_env->m_firstJobSessionKey, first->GetDecoder().m_jobKey);
    {
        xfJobModel second;
        EXPECT_EQ(second.OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMO)")), 0);
        EXPECT_EQ(second.OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMO)@@@P")), 0);
        EXPECT_EQ(count(QStringLiteral("START")), 1);
        second.OpenJob(QStringLiteral("CALL QVPRTR PARM('PRT01')"));
        EXPECT_EQ(count(QStringLiteral("START")), 2);
    }
    // Only the holder's release frees the slot; in mono-session mode no QUIT.
    EXPECT_EQ(m_env->m_jobRunning, 1);
    first.reset();
    EXPECT_EQ(m_env->m_jobRunning, 0);
    EXPECT_EQ(count(QStringLiteral("QUIT")), 0);
}

TEST_F(JobModelSim, ABatchSecondaryCommandWithoutADisplayFileTellsTheUserAndGivesOne)
{
    xfJobModel job;
    ASSERT_EQ(job.OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMO)")), 1);
    // Without a format there are no job keys to tie the command to.
    EXPECT_EQ(job.RunSecondaryCommand(QStringLiteral("CALL PGM(X)"), true), 0);
    takeKeys(job);
    const QString jobName = job.GetJobName();
    EXPECT_EQ(job.RunSecondaryCommand(QStringLiteral("CALL PGM(X)"), true), 1);
    EXPECT_EQ(actions().last(), QStringLiteral("STARTSEC"));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, xfSignOnText(57411));
    EXPECT_EQ(m_boxes[0].kind & xfMbIconMask, xfMbIconInformation);
    const simtest::Answer a = lastAnswer(job);
    EXPECT_EQ(a.head.value(QStringLiteral("SRVK18")), job.GetRootFormat()->m_header[xfFormatModel::JobKey]);
    EXPECT_EQ(a.head.value(QStringLiteral("SRVJOB")), jobName);
    EXPECT_EQ(a.head.value(QStringLiteral("BATCH")), QStringLiteral("Y"));
}

TEST_F(JobModelSim, AnEncodedSecondaryCommandSendsItsKeys)
{
    const QString k18 = QStringLiteral("A1B2C3D4E5F6A7B8C9");
    const QString kpgm = QStringLiteral("300001A1B2C3D4E5F6");
    xfJobModel job;
    const QString text = xfJobModel::EncodeSecondaryCommand(QStringLiteral("CALL PGM(QVDEMO/DEMO)"),
                                                            QStringLiteral("300001/QVDEMO/QVDEMO"), k18, kpgm,
                                                            QStringLiteral("NO"), QStringLiteral("001"));
    EXPECT_EQ(job.OpenJob(text), 1);
    EXPECT_EQ(actions().last(), QStringLiteral("STARTSEC"));
    const simtest::Answer a = lastAnswer(job);
    EXPECT_EQ(a.head.value(QStringLiteral("SRVJOB")), QStringLiteral("300001/QVDEMO/QVDEMO"));
    EXPECT_EQ(a.head.value(QStringLiteral("SRVK18")), k18);
    EXPECT_EQ(a.head.value(QStringLiteral("SRVP18")), kpgm);
    EXPECT_EQ(a.head.value(QStringLiteral("BATCH")), QStringLiteral("N"));
    EXPECT_EQ(a.head.value(QStringLiteral("CMD")), QStringLiteral("CALL PGM(QVDEMO/DEMO)"));

    // A command list with a prologue and an epilogue.
    const QString listed = xfJobModel::EncodeSecondaryCommand(
        QStringLiteral("<PRE>CHGJOB</PRE><CMD1>CALL A</CMD1><CMD2>CALL B</CMD2><POST>DLTOVR</POST>"),
        QStringLiteral("J"), k18, kpgm, QStringLiteral("YES"), QStringLiteral("001"));
    xfJobModel other;
    EXPECT_EQ(other.OpenJob(listed), 1);
    const simtest::Answer b = lastAnswer(other);
    EXPECT_EQ(b.head.value(QStringLiteral("PROLOGUE")), QStringLiteral("CHGJOB"));
    EXPECT_EQ(b.head.value(QStringLiteral("EPILOGUE")), QStringLiteral("DLTOVR"));
    EXPECT_EQ(b.head.value(QStringLiteral("CMDCOUNT")), QStringLiteral("2"));
    EXPECT_EQ(b.head.value(QStringLiteral("BATCH")), QStringLiteral("Y"));
}

TEST_F(JobModelSim, TheThirdRetryInARowAsksAndCancelEndsTheStart)
{
    xfCurrentSessionConfig().QVRTRY = 2; // QVRTRY 3 as the session configuration stores it
    fault("count=1&action=START&retry=1");
    fault("count=2&action=RETRY&retry=1");
    xfJobModel job;
    EXPECT_EQ(job.OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMO)")), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, xfSignOnText(57470));
    EXPECT_TRUE(m_boxes[0].text.contains(QLatin1Char('\n')));
    EXPECT_EQ(m_boxes[0].kind & xfMbButtonsMask, xfMbRetryCancel);
    EXPECT_EQ(count(QStringLiteral("RETRY")), 2);

    // Two RETRY answers in a row go without a question.
    m_boxes.clear();
    fault("count=1&action=START&retry=1");
    fault("count=1&action=RETRY&retry=1");
    xfJobModel again;
    again.OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMO)"));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(JobModelSim, TheSqlExportJobWaitsForItsReadyMarker)
{
    xfJobModel job;
    ASSERT_EQ(job.OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMO)")), 1);
    takeKeys(job);
    const QString local = m_root + QStringLiteral("/export.xml");

    // No ready marker named: nothing is polled.
    EXPECT_EQ(job.RunSqlExportJob(job.GetRootFormat(), QStringLiteral("SELECT 1 QVSIMNOREADY"), local, nullptr), 0);
    EXPECT_EQ(count(QStringLiteral("SQLI")), 1);
    EXPECT_EQ(count(QStringLiteral("GETIFSOBJ")), 0);

    // A marker that never appears: sixty tries, a pause after each.
    EXPECT_EQ(job.RunSqlExportJob(job.GetRootFormat(), QStringLiteral("SELECT 1 QVSIMNOMARKER"), local, nullptr), 0);
    EXPECT_EQ(m_ticks, 60);
    EXPECT_EQ(count(QStringLiteral("GETIFSOBJ")), 60);

    // The marker is there: the result arrives.
    EXPECT_EQ(job.RunSqlExportJob(job.GetRootFormat(), QStringLiteral("SELECT NAME FROM CUST"), local, nullptr), 1);
    EXPECT_TRUE(qv::test::readFile(local).contains("SELECT NAME FROM CUST"));

    // With a pending record the caller fetches later.
    xfSqlExportPending pending;
    EXPECT_EQ(job.RunSqlExportJob(job.GetRootFormat(), QStringLiteral("SELECT 2"), local, &pending), 1);
    EXPECT_EQ(pending.pending, 1);
    EXPECT_FALSE(pending.resultPath.isEmpty());
    EXPECT_FALSE(pending.readyPath.isEmpty());
    EXPECT_EQ(pending.localFile, local);
}

TEST_F(JobModelSim, AServiceProgramSucceedsOnlyWhenAcceptedAndItsResultArrived)
{
    xfJobModel job;
    ASSERT_EQ(job.OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMO)")), 1);
    takeKeys(job);
    const QString local = m_root + QStringLiteral("/result.xml");
    EXPECT_EQ(job.RunJobCommandToFile(job.GetRootFormat(), QStringLiteral("CALL QVATTCH"), local, true,
                                      QStringLiteral("EXECSCMD")),
              1);
    EXPECT_TRUE(qv::test::readFile(local).contains("CALL QVATTCH"));
    EXPECT_EQ(count(QStringLiteral("RMIFSOBJ")), 1);
    EXPECT_EQ(job.RunJobCommandToFile(job.GetRootFormat(), QStringLiteral("CALL QVPRTBOX"), QString(), false,
                                      QStringLiteral("EXECI")),
              1);
    // A refused command is no success, with or without a result file.
    EXPECT_EQ(job.RunJobCommandToFile(job.GetRootFormat(), QStringLiteral("CALL QVSIMFAIL"), local, true,
                                      QStringLiteral("EXECSCMD")),
              0);
    EXPECT_EQ(job.RunJobCommandToFile(job.GetRootFormat(), QStringLiteral("CALL QVSIMFAIL"), QString(), false,
                                      QStringLiteral("EXECI")),
              0);
}

// The demo's customer list reached the way a session document reaches it:
// the job starts the menu, the menu's definition and answer load into the
// job's root format, choice 1 goes with the client's own request builder
// and the list's answer loads, asking for its subfile page. Answers the
// page size the READSUBFILE asked for.
int listPageSize(xfJobModel& job)
{
    if (job.OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMO)")) != 1)
        return -1;
    xfFormatModel* root = job.GetRootFormat();
    auto* session = job.GetSession();
    xfDisplayFile menu;
    if (menu.Load(session, QStringLiteral("QVDEMO"), job.GetDecoder().m_displayFileName, 280, root) != 1)
        return -2;
    root->Load(&job.GetDecoder());
    auto* choice = dynamic_cast<xfFieldModel*>(root->FindFieldInFormat(QStringLiteral("QVMENUFMT"), QStringLiteral("CHOICE")));
    if (!choice)
        return -3;
    choice->SetValue(QStringLiteral("1"), true);
    choice->SetChanged(1);
    root->m_pendingAidCode = 0xF1;
    xfQuovane400Request request;
    QByteArray body;
    int length = 0;
    if (request.BuildDisplayRequest(body, length, root, "PROCEED") <= 0)
        return -4;
    body.truncate(length);
    if (session->Post(body) <= 0)
        return -5;
    xfQuovane400ResponseEx list;
    list.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength());
    if (list.m_displayFileName != QLatin1String("CUSTLIST"))
        return -6;
    root->DeleteContents();
    xfDisplayFile file;
    if (file.Load(session, QStringLiteral("QVDEMO"), QStringLiteral("CUSTLIST"), 280, root) != 1)
        return -7;
    // A list whose control record both shows and controls it is read whole;
    // the page size is asked of a list that pages.
    if (xfFormatModel* control = root->FindFormatByName(QStringLiteral("QVCUSTCTL"))) {
        control->m_displayConditionIndicator = -1;
        control->m_displayCondition.clear();
        control->m_controlConditionIndicator = -1;
        control->m_controlCondition.clear();
    }
    root->Load(&list);
    const simtest::Answer page = simtest::parseAnswer(session->GetBody());
    if (!page.head.contains(QStringLiteral("QVSIMPAGESIZE")))
        return -8;
    return page.head.value(QStringLiteral("QVSIMPAGESIZE")).toInt();
}

class JobModelPageSim : public JobModelSim
{
protected:
    void SetUp() override
    {
        JobModelSim::SetUp();
        if (IsSkipped())
            return;
        m_env->m_hostTextMode = 1; // pages are asked for with QVMODE on
        xfSetSubfileFormatFactory([] { return std::unique_ptr<xfFormatModel>(std::make_unique<xfSubfileModelEx>()); });
    }
    void TearDown() override
    {
        xfSetSubfileFormatFactory(nullptr);
        JobModelSim::TearDown();
    }
};

TEST_F(JobModelPageSim, TheRememberedGridRowsSetTheListsPageSizeWhenQvminrnIsOn)
{
    int plain = 0;
    {
        xfJobModel job;
        job.SetGridRows(QStringLiteral("CUSTLIST"), QStringLiteral("QVCUSTSFL"), 300);
        plain = listPageSize(job);
        ASSERT_GT(plain, 0);
        EXPECT_LT(plain, 300);
    }
    xfCurrentSessionConfig().QVMINRN = 1;
    xfJobModel job;
    job.SetGridRows(QStringLiteral("CUSTLIST"), QStringLiteral("QVCUSTSFL"), 300);
    EXPECT_GE(listPageSize(job), 300);
    // The root format holds the job's keys and its menu format came first.
    EXPECT_EQ(job.GetRootFormat()->m_header[xfFormatModel::JobKey], job.GetDecoder().m_jobKey);
}

} // namespace
