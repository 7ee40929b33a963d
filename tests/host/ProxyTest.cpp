// Connections take the desktop's proxy: through a forwarding proxy on
// loopback, the session reaches a gateway host that only the proxy knows;
// the bypass list, loopback and the setting keep it away.
#include "host/xfQuovane400Session.h"

#include "common/LoopbackProxy.h"
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xfProxyPolicy.h"

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Signs sessions on to a simulator, directly or through a small proxy on loopback, and checks when
// the proxy is used. The environment variables are set before a session connects, and the targets
// the proxy recorded tell whether it was asked. The gateway name resolves only behind the proxy,
// so a failed sign-on fits a request that went direct. The policy test checks the bypass list
// alone, with no connection.
const QString kUser = QStringLiteral("TESTER");
const QString kPassword = QStringLiteral("Pa55-w0rd!");
// Reserved for tests: no resolver answers it, so only the proxy reaches it.
const QString kGatewayHost = QStringLiteral("gateway.test");

class ProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--data"), makeDataFolder()}, &error)) << error.toStdString();
    }
    // The setting is not part of the fixture, so it has to be left on for the next test.
    void TearDown() override { xfSetUseSystemProxy(true); }

    QString gatewayUrl(const QString& host, bool https = false) const
    {
        // The port is the simulator's own whatever the host, so a direct address and one through
        // the proxy differ in the host alone.
        return QStringLiteral("%1://%2:%3/quovane400p/qsxhtml09.pgm")
            .arg(https ? QStringLiteral("https") : QStringLiteral("http"), host)
            .arg(sim.port());
    }
    // Connects and asks one screen request; the session's status after it.
    bool signOn(xfQuovane400Session& session, const QString& url)
    {
        // Address and credentials go in before Connect. The request is sent only if Connect
        // succeeds, so after a failure the status is the one Connect left.
        session.SetURL(url);
        session.m_user = kUser;
        session.m_password = kPassword;
        return session.Connect(0) && session.Get(QStringLiteral("ACTION=IDLE")) > 0;
    }

    SimProcess sim;
};

} // namespace

TEST(ProxyPolicy, BypassListIsTheDesktopsPlusLoopback)
{
    struct Case {
        const char* name;
        QByteArray lower;
        QByteArray upper;
        bool use;
        QByteArray expected;
    };
    const QByteArray loopback = "localhost,127.0.0.0/8,::1";
    const Case cases[] = {
        {"nothing listed", QByteArray(), QByteArray(), true, loopback},
        {"the desktop's list, blanks dropped", " intranet.example , .corp,", QByteArray(), true,
         "intranet.example,.corp," + loopback},
        {"the upper-case name when the lower is unset", QByteArray(), "build.example", true,
         "build.example," + loopback},
        {"the lower-case name first", "a.example", "b.example", true, "a.example," + loopback},
        {"a lone star bypasses every host", "*", QByteArray(), true, "*"},
        {"a star beside names is no host", "*,a.example", QByteArray(), true, "a.example," + loopback},
        {"the setting off bypasses every host", "a.example", QByteArray(), false, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv lower("no_proxy", c.lower);
        ScopedEnv upper("NO_PROXY", c.upper);
        xfSetUseSystemProxy(c.use);
        EXPECT_EQ(xfNoProxyHosts(), c.expected);
    }
    // The last row turns the setting off and this test has no fixture to restore it, so later
    // tests would otherwise bypass the proxy.
    xfSetUseSystemProxy(true);
}

TEST_F(ProxyTest, TheSessionGoesThroughTheDesktopsProxy)
{
    LoopbackProxy proxy;
    ASSERT_TRUE(proxy.start());
    ScopedEnv http("http_proxy", proxy.url());
    // Emptied so that a bypass list from the surrounding environment cannot decide the result.
    ScopedEnv bypass("no_proxy", QByteArray());
    ScopedEnv bypassUpper("NO_PROXY", QByteArray());

    xfQuovane400Session session;
    ASSERT_TRUE(signOn(session, gatewayUrl(kGatewayHost)));
    EXPECT_EQ(session.GetStatus(), 200u);
    const QList<QByteArray> targets = proxy.targets();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(targets.isEmpty());
    for (const QByteArray& target : targets)
        EXPECT_TRUE(target.contains("http://gateway.test:" + QByteArray::number(sim.port()) + "/quovane400p/"))
            << target.constData();
}

TEST_F(ProxyTest, LoopbackTheBypassListAndTheSettingKeepTheProxyOut)
{
    LoopbackProxy proxy;
    ASSERT_TRUE(proxy.start());
    ScopedEnv http("http_proxy", proxy.url());
    ScopedEnv https("https_proxy", proxy.url());
    ScopedEnv bypassUpper("NO_PROXY", QByteArray());
    {
        // The simulator on loopback is reached directly.
        ScopedEnv bypass("no_proxy", QByteArray());
        xfQuovane400Session session;
        EXPECT_TRUE(signOn(session, gatewayUrl(QStringLiteral("127.0.0.1"))));
        xfQuovane400Session byName;
        EXPECT_TRUE(signOn(byName, gatewayUrl(QStringLiteral("localhost"))));
    }
    {
        // A host the desktop's list names goes direct: here nothing
        // resolves it.
        ScopedEnv bypass("no_proxy", "example.org,gateway.test");
        xfQuovane400Session session;
        // Failure is the proof here: through the proxy this sign-on works, as the test above
        // shows.
        EXPECT_FALSE(signOn(session, gatewayUrl(kGatewayHost)));
    }
    {
        ScopedEnv bypass("no_proxy", QByteArray());
        xfSetUseSystemProxy(false);
        xfQuovane400Session session;
        EXPECT_FALSE(signOn(session, gatewayUrl(kGatewayHost)));
        xfSetUseSystemProxy(true);
    }
    // One proxy lives through all the blocks, so this single check covers every session above.
    EXPECT_TRUE(proxy.targets().isEmpty()) << proxy.targets().join(' ').constData();
}

TEST_F(ProxyTest, AProxyThatWantsItsOwnSignOnAnswers407)
{
    LoopbackProxy proxy(/*requireAuth=*/true);
    ASSERT_TRUE(proxy.start());
    ScopedEnv http("http_proxy", proxy.url());
    ScopedEnv https("https_proxy", proxy.url());
    ScopedEnv bypass("no_proxy", QByteArray());
    ScopedEnv bypassUpper("NO_PROXY", QByteArray());
    struct Case {
        const char* name;
        bool https;
        QByteArray target;
    };
    const QByteArray port = QByteArray::number(sim.port());
    // A plain request shows the proxy its full address, but for HTTPS it sees only a CONNECT with
    // host and port.
    for (const Case& c : {Case{"a plain request", false, "GET http://gateway.test:" + port},
                          Case{"a tunnel for HTTPS", true, "CONNECT gateway.test:" + port}}) {
        SCOPED_TRACE(c.name);
        xfQuovane400Session session;
        EXPECT_FALSE(signOn(session, gatewayUrl(kGatewayHost, c.https)));
        // 407 points to the proxy: a server asks for its own credentials with 401.
        EXPECT_EQ(session.GetStatus(), 407u);
        ASSERT_FALSE(proxy.targets().isEmpty());
        // The same proxy serves both cases, so the newest target belongs to the current one.
        EXPECT_TRUE(proxy.targets().last().startsWith(c.target)) << proxy.targets().last().constData();
    }
}
