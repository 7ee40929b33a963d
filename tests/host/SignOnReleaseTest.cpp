// The environment's release towards the gateway: QUIT with the first job's
// keys only when the session configuration asks for it.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfEnvironmentLoading.h"
#include "host/xfXmlHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace simtest;

namespace {

class SignOnReleaseTest : public ::testing::Test
{
protected:
    // Puts the first job's name and keys straight into the environment instead of signing on, so
    // the log holds no sign-on requests and the tests can compare it with the exact list of
    // actions.
    void SetUp() override
    {
        log = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), makeDataFolder(), QStringLiteral("--log"), log}, &error))
            << error.toStdString();
        env.SetApplicationName(QStringLiteral("QUOVANE400"));
        env.SetHost(QStringLiteral("127.0.0.1:%1").arg(sim.port()));
        env.SetUser(QStringLiteral("TESTER"));
        env.SetPassword(QStringLiteral("Pa55-w0rd!"));
        env.m_firstJobName = QStringLiteral("123456/TESTER/QVSIM");
        env.m_firstJobSessionKey = QStringLiteral("K18VALUE0000000001");
        env.m_firstJobProgramKey = QStringLiteral("KPGMVALUE000000001");
    }
    // Gives the logged actions in order, one per non-empty JSON line, read afresh at each call.
    QStringList actions() const
    {
        QStringList out;
        for (const QByteArray& l : qv::test::readFile(log).split('\n'))
            if (!l.isEmpty())
                out << QJsonDocument::fromJson(l).object().value(QStringLiteral("action")).toString();
        return out;
    }
    SimProcess sim;
    QString log;
    xf400EnvironmentControl env;
};

TEST_F(SignOnReleaseTest, QuitCarriesTheFirstJobsKeys)
{
    QByteArray answer;
    ASSERT_EQ(xfSendQuitOnRelease(env, 1, &answer), 1);
    EXPECT_EQ(actions(), QStringList{QStringLiteral("QUIT")});
    // The simulator's answer repeats the keys it was sent, so comparing its head with the
    // environment shows that the request carried them unchanged.
    const Answer a = parseAnswer(answer);
    EXPECT_EQ(a.action(), QStringLiteral("QUIT"));
    EXPECT_EQ(a.head.value(QStringLiteral("K18")), env.m_firstJobSessionKey);
    EXPECT_EQ(a.head.value(QStringLiteral("KPGM18")), env.m_firstJobProgramKey);
    EXPECT_EQ(a.head.value(QStringLiteral("JOBNAME")), env.m_firstJobName);
}

// Two separate reasons for sending nothing, both answered with 0: the switch is off although the
// keys are there, then the switch is on but the session key is empty. The program key and the job
// name stay set in the second case, so the missing session key alone is enough.
TEST_F(SignOnReleaseTest, NoQuitWithoutTheSwitchOrTheKeys)
{
    EXPECT_EQ(xfSendQuitOnRelease(env, 0), 0);
    env.m_firstJobSessionKey.clear();
    EXPECT_EQ(xfSendQuitOnRelease(env, 1), 0);
    EXPECT_TRUE(actions().isEmpty());
}

} // namespace
