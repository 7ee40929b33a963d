// The typed gateway actions against the real simulator.
#include "host/xfQuovane400Session.h"

#include "HostPrinters.h"
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfHttpServerEnvironment.h"
#include "host/xfGatewayPrograms.h"
#include "host/xfQuovane400Response.h"
#include "host/xfUserProfileRequest.h"
#include "host/xfXmlHelpers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Drives the typed actions of a connected session against a simulator process started for each
// test. SetUp starts the simulator and then connects the session; a test sends an action and
// judges it by its return value, by the answer body the session holds and by the simulator's
// request log. The session keeps only the latest body, so an answer has to be checked before the
// next action replaces it. Faults are set over HTTP on the running simulator, ahead of the request
// they are to hit.
class ActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = makeDataFolder();
        logFile = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        xfSetXmlUtf8Mode(1);
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), data, QStringLiteral("--log"), logFile}, &error))
            << error.toStdString();
        session = simtest::connectSession(sim, QStringLiteral("TESTER"), QStringLiteral("Pa55-w0rd!"));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // session without a null check.
        ASSERT_TRUE(session);
        session->SetSqlPollInterval(20);
    }
    // The mode is set through a free function and outlives the fixture, so it is put back here;
    // gtest runs TearDown even when SetUp fails.
    void TearDown() override { xfSetXmlUtf8Mode(0); }

    QString answerAction() const { return headValue(QStringLiteral("ACTION")); }
    int answerMessages() const { return int(parseAnswer(session->GetBody()).messages.size()); }
    QString headValue(const QString& name) const
    {
        return parseAnswer(session->GetBody()).head.value(name);
    }
    // The log holds one JSON object per line. Splitting at the newlines leaves an empty piece
    // after the last one, which is skipped so that counts match the logged requests.
    QStringList loggedActions() const
    {
        QStringList out;
        for (const QByteArray& l : qv::test::readFile(logFile).split('\n'))
            if (!l.isEmpty())
                out << QJsonDocument::fromJson(l).object().value(QStringLiteral("action")).toString();
        return out;
    }
    // The setting is a form-style string: "count=2&status=404&action=GETIFSOBJ" fails the next two
    // GETIFSOBJ requests with 404, and without an action the fault takes whichever request comes
    // next. The function returns void because ASSERT_EQ needs that.
    void addFault(const QByteArray& setting)
    {
        HttpRequest r;
        r.url = sim.base() + QStringLiteral("/__sim/fault");
        r.method = "POST";
        r.body = setting;
        ASSERT_EQ(http(r).status, 200);
    }

    QString data;
    QString logFile;
    SimProcess sim;
    // Declared after sim, so it is destroyed first, while the simulator process object still
    // exists.
    std::unique_ptr<xfQuovane400Session> session;
};

TEST_F(ActionsTest, RetrySendsTheTwoKeyFormWithoutAProgramKey)
{
    // The simulator lists the parameter names it received in QVSIMPARMS. An empty program key has
    // to drop KPGM18 from that list, not send it with an empty value.
    ASSERT_GT(session->SendRetry(QStringLiteral("K1"), QString(), QStringLiteral("123456/TESTER/QPADEV")), 0);
    EXPECT_EQ(headValue(QStringLiteral("QVSIMPARMS")), QStringLiteral("ACTION,K18,JOBNAME"));
    ASSERT_GT(session->SendRetry(QStringLiteral("K1"), QStringLiteral("P1"), QStringLiteral("J")), 0);
    EXPECT_EQ(headValue(QStringLiteral("QVSIMPARMS")), QStringLiteral("ACTION,K18,KPGM18,JOBNAME"));
}

TEST_F(ActionsTest, QueryValuesArriveWhole)
{
    // "&", "=", "+", "%" and blanks inside a value must not split or change it.
    const QString job = QStringLiteral("12/A B=C+D %41 é&KPGM18=X");
    // Sent unescaped, the job value would end at its "&" and a KPGM18 parameter would appear, "+"
    // would turn into a blank and "%41" into "A".
    ASSERT_GT(session->SendRetry(QStringLiteral("K=X+1"), QString(), job), 0);
    EXPECT_EQ(headValue(QStringLiteral("JOBNAME")), job);
    EXPECT_EQ(headValue(QStringLiteral("K18")), QStringLiteral("K=X+1"));
    EXPECT_EQ(headValue(QStringLiteral("QVSIMPARMS")), QStringLiteral("ACTION,K18,JOBNAME"));
}

TEST_F(ActionsTest, JobServicesAnswer)
{
    EXPECT_GT(session->SendIdle(), 0);
    EXPECT_GT(session->SendAlive(QStringLiteral("J"), QStringLiteral("K"), QStringLiteral("P")), 0);
    ASSERT_GT(session->DisplayJobLog(QStringLiteral("123456/TESTER/QPADEV"), QStringLiteral("K"), QString()), 0);
    EXPECT_GT(answerMessages(), 0);
    const QString spool = qv::test::freshFolder(QStringLiteral("spool")) + QStringLiteral("/spool.txt");
    // The simulator's spool text repeats the command, so finding it in the file shows both that
    // the command arrived and that the answer was written to the path.
    ASSERT_GT(session->GetSpoolFile(QStringLiteral("CPYSPLF FILE(QSYSPRT)"), spool), 0);
    EXPECT_TRUE(qv::test::readFile(spool).contains("CPYSPLF FILE(QSYSPRT)"));
    EXPECT_GT(session->RetrieveMessages(QStringLiteral("TESTER")), 0);
    EXPECT_GT(session->SendQuit(QStringLiteral("K"), QStringLiteral("P"), QStringLiteral("J")), 0);
}

TEST_F(ActionsTest, CommandsAndTheLibraryList)
{
    EXPECT_EQ(session->ExecuteRemote(QStringLiteral("DSPLIB QGPL")), int(xfActionProceed));
    // ExecuteRemote gives back the action code of the answer, whereas ExecuteCommand gives 1 for
    // an answered request even when the program reports an error. The action has to be read from
    // the body to tell the two apart.
    EXPECT_EQ(session->ExecuteCommand(QStringLiteral("CRTLIB X"), QString()), 1);
    EXPECT_EQ(answerAction(), QStringLiteral("PROCEED"));
    EXPECT_EQ(session->ExecuteCommand(QString(), QString()), 1); // answered, with a program error
    EXPECT_EQ(answerAction(), QStringLiteral("PROGRAMERROR"));
    // The stale entry shows that the call replaces the caller's list instead of adding to it.
    QStringList libraries{QStringLiteral("STALE")};
    EXPECT_GT(session->GetLibraryList(QStringLiteral("123456/TESTER/QVSIM"), QStringLiteral("123456"), libraries), 0);
    EXPECT_FALSE(libraries.contains(QStringLiteral("STALE")));
    EXPECT_TRUE(loggedActions().contains(QString::fromLatin1(xfCommandProgramDefault)));
}

TEST_F(ActionsTest, RunSqlQueryPollsTheReadyPathThenFetchesTheResult)
{
    // The first two downloads of the ready path fail.
    addFault("count=2&status=404&action=GETIFSOBJ");
    const QString target = qv::test::freshFolder(QStringLiteral("sql")) + QStringLiteral("/result.xml");
    // The doubled quote has to pass through unchanged; the result file repeats the query text,
    // which makes that visible.
    const QString query = QStringLiteral("SELECT * FROM QUOVANE400/QVHCL WHERE XHLPLN = 'IT''A'");
    EXPECT_GT(session->RunSqlQuery(query, target, 5), 0);
    const QByteArray result = qv::test::readFile(target);
    EXPECT_TRUE(result.contains("XHLPLN = 'IT''A'")) << result.constData();
    const QStringList actions = loggedActions();
    // A failed poll repeats only the check of the ready path. The query program itself must run
    // once.
    EXPECT_EQ(actions.count(QString::fromLatin1(xfSqlQueryProgramDefault)), 1);
    EXPECT_EQ(actions.count(QStringLiteral("GETIFSOBJ")), 4); // three polls, then the result
    // The gateway deletes both files once they are fetched.
    EXPECT_TRUE(QDir(data + QStringLiteral("/ifs/QVTMP")).entryList(QDir::Files).isEmpty());
}

TEST_F(ActionsTest, RunSqlQueryGivesUpPollingAfterItsTries)
{
    // The count is the two tries plus one: with a count of 2 the fault would be used up by the
    // polls and would not touch the result download.
    addFault("count=3&status=404&action=GETIFSOBJ");
    const QString target = qv::test::freshFolder(QStringLiteral("sql")) + QStringLiteral("/result.xml");
    // Two polls fail, then the result download hits the third failure.
    EXPECT_EQ(session->RunSqlQuery(QStringLiteral("SELECT 1 FROM X"), target, 2), 0);
    EXPECT_EQ(loggedActions().count(QStringLiteral("GETIFSOBJ")), 3);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(ActionsTest, RunSqlQueryWithoutTargetLeavesTheResultInTheSession)
{
    EXPECT_GT(session->RunSqlQuery(QStringLiteral("SELECT * FROM A"), QString(), 3), 0);
    EXPECT_TRUE(session->GetBody().contains("<DOCUMENT><QUERY>"));
    // An answer without a result path is a failure.
    EXPECT_EQ(session->RunSqlQuery(QStringLiteral("  "), QString(), 3), -1);
}

TEST_F(ActionsTest, TheServerEnvironmentLoadsFromTheGateway)
{
    xfHttpServerEnvironment serverEnvironment;
    // Set beforehand to a known value, so the check after the load shows that it left the text
    // mode as it was.
    xfGetEnvironment()->m_hostTextMode = 1;
    ASSERT_GT(session->GetServerEnvironment(serverEnvironment), 0);
    EXPECT_EQ(serverEnvironment.m_gatewayBuild, QStringLiteral("5.0.0.7"));
    EXPECT_EQ(serverEnvironment.m_gatewayLibrary, QStringLiteral("QUOVANE400"));
    EXPECT_EQ(serverEnvironment.m_serverPort, sim.port());
    EXPECT_EQ(xfGetEnvironment()->m_hostTextMode, 1);

    // A failed answer decodes nothing.
    addFault("count=1&status=500");
    xfHttpServerEnvironment untouched;
    EXPECT_EQ(session->GetServerEnvironment(untouched), 0);
    // These are the values of a fresh object, so the failed call wrote nothing into it.
    EXPECT_EQ(untouched.m_serverPort, 4400);
    EXPECT_TRUE(untouched.m_gatewayBuild.isEmpty());
}

TEST_F(ActionsTest, DownloadUrlReplacesTheFileOnlyOnSuccess)
{
    const QString local = qv::test::freshFolder(QStringLiteral("dl")) + QStringLiteral("/RV.VER");
    // Old content makes it visible if a failed download empties or removes the file before it has
    // something to replace it with.
    qv::test::writeFile(local, "OLD");
    EXPECT_EQ(xfDownloadURLToFile(sim.base() + QStringLiteral("/quovane400/applet/NOSUCH.VER"), local,
                                  QStringLiteral("TESTER"), QStringLiteral("Pa55-w0rd!"), 0),
              0);
    EXPECT_EQ(qv::test::readFile(local), QByteArray("OLD"));
    EXPECT_GT(xfDownloadURLToFile(sim.base() + QStringLiteral("/quovane400/applet/RV.VER"), local,
                                  QStringLiteral("TESTER"), QStringLiteral("Pa55-w0rd!"), 0),
              0);
    EXPECT_EQ(qv::test::readFile(local), QByteArray("[CHECK_VERSION]\nVersione=1\n"));
}

} // namespace
