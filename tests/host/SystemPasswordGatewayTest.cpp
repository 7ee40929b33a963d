// The gateway's system password goes only to the gateway it was stored for:
// the real simulator over HTTP and HTTPS, and a second gateway (a logging
// server of the test) on another port.
#include "host/xfSystemCredentials.h"

#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfUserProfile.h"
#include "host/xfHostCaPin.h"
#include "host/xfQuovane400Session.h"
#include "host/xfUserProfileRequest.h"
#include "host/xfXmlHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace simtest;

namespace {

// Another gateway: it notes the Authorization header of every request and
// answers 401, as a gateway that does not know the caller would.
class LoggingGateway
{
public:
    LoggingGateway()
    {
        m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_authorizations << QByteArray::fromStdString(req.get_header_value("Authorization"));
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"Quovane400\"");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LoggingGateway()
    {
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    QList<QByteArray> authorizations() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_authorizations;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_authorizations;
};

class SystemPasswordGatewayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = makeDataFolder();
        logFile = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        env = std::make_unique<xf400EnvironmentControl>();
        xfSetEnvironment(env.get());
        env->SetSystemPassword(QStringLiteral("system"));
        xfSetXmlUtf8Mode(1);
    }
    void TearDown() override
    {
        xfSetStartedByHost(false);
        xfSetXmlUtf8Mode(0);
        xfSetEnvironment(nullptr);
        env.reset();
    }
    QString makeCa()
    {
        const QString caDir = qv::test::freshFolder(QStringLiteral("ca"));
        QProcess make;
        make.start(simulatorPath(), {QStringLiteral("--make-test-ca"), caDir});
        EXPECT_TRUE(make.waitForFinished(30000));
        EXPECT_EQ(make.exitCode(), 0);
        return caDir;
    }
    void startSim(const QString& caDir = QString())
    {
        QStringList args{QStringLiteral("--data"), data, QStringLiteral("--log"), logFile};
        if (!caDir.isEmpty())
            args << QStringLiteral("--tls-cert") << caDir + QStringLiteral("/server.pem")
                 << QStringLiteral("--tls-key") << caDir + QStringLiteral("/server.key");
        QString error;
        ASSERT_TRUE(sim.start(args, &error)) << error.toStdString();
    }
    QString simHost() const { return QStringLiteral("127.0.0.1:%1").arg(sim.port()); }
    // The user of the last profile request the simulator logged (empty:
    // none came with credentials it knew).
    QString lastProfileUser() const
    {
        QString user = QStringLiteral("(no request)");
        for (const QJsonObject& o : readRequestLog(logFile))
            if (o.value(QStringLiteral("path")).toString().endsWith(QLatin1String("qvsupgm.pgm")))
                user = o.value(QStringLiteral("user")).toString();
        return user;
    }
    long askProfile(const QString& host, int ssl)
    {
        long status = 0;
        xf400GetUserProfile(host, QStringLiteral("TESTER"),
                            qv::test::freshFolder(QStringLiteral("p")) + QStringLiteral("/profile.xml"), status, ssl);
        return status;
    }
    void pinCa(const QString& caPem)
    {
        const QString pin = xfPinnedCaPath(QStringLiteral("127.0.0.1"), sim.port());
        QDir().mkpath(QFileInfo(pin).path());
        QFile::remove(pin);
        ASSERT_TRUE(QFile::copy(caPem, pin));
        QFile::setPermissions(pin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QString data;
    QString logFile;
    SimProcess sim;
    std::unique_ptr<xf400EnvironmentControl> env;
};

TEST_F(SystemPasswordGatewayTest, ASecondGatewayNeverReceivesTheSystemPassword)
{
    startSim();
    LoggingGateway other;
    xfBindSystemPassword(simHost(), true);
    const QString otherHost = QStringLiteral("127.0.0.1:%1").arg(other.port());
    // The sign-on names the other gateway: the profile request and the
    // whole profile step reach it without credentials.
    askProfile(otherHost, 0);
    EXPECT_EQ(xf400LoadUserProfile(otherHost, QStringLiteral("TESTER")), 1);
    ASSERT_GE(other.authorizations().size(), 2);
    for (const QByteArray& a : other.authorizations())
        EXPECT_TRUE(a.isEmpty()) << a.constData();
    // The gateway it was stored for still gets it, over the plain HTTP
    // the user chose for it.
    EXPECT_EQ(askProfile(simHost(), 0), 200);
    EXPECT_EQ(lastProfileUser(), QStringLiteral("VGOJORDI"));
}

TEST_F(SystemPasswordGatewayTest, ThePasswordGoesOnlyWhereItsBindingAllows)
{
    const QString caDir = makeCa();
    const QString otherCa = makeCa();
    startSim(caDir);
    pinCa(caDir + QStringLiteral("/ca.pem"));
    struct Case
    {
        const char* name;
        bool plain;           // the user set the gateway plain
        const char* boundCa;  // the CA pinned when the password was bound ("" none, "same", "other")
        int ssl;              // the request's scheme
        bool startedByHost;
        bool sent;
    };
    const Case cases[] = {
        {"HTTPS, the CA it was bound with", false, "same", 1, false, true},
        {"HTTPS, bound before any CA was pinned", false, "", 1, false, true},
        {"HTTPS, but another CA was pinned at binding", false, "other", 1, false, false},
        {"HTTPS, a client a host message started", false, "same", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bound = QLatin1String(c.boundCa);
        if (bound == QLatin1String("other"))
            pinCa(otherCa + QStringLiteral("/ca.pem"));
        else if (bound.isEmpty())
            QFile::remove(xfPinnedCaPath(QStringLiteral("127.0.0.1"), sim.port()));
        xfBindSystemPassword(simHost(), c.plain);
        pinCa(caDir + QStringLiteral("/ca.pem"));
        xfSetStartedByHost(c.startedByHost);
        const long status = askProfile(simHost(), c.ssl);
        xfSetStartedByHost(false);
        EXPECT_EQ(status, c.sent ? 200 : 401);
        EXPECT_EQ(lastProfileUser(), c.sent ? QStringLiteral("VGOJORDI") : QString());
    }
    // Bound before any CA: the first CA pinned is bound from then on.
    EXPECT_FALSE(xfGetSystemPasswordGateway().caSha256.isEmpty());
}

TEST_F(SystemPasswordGatewayTest, PlainHttpOnlyWhereTheUserSetItAndANewPasswordIsBoundToNothing)
{
    startSim();
    xfBindSystemPassword(simHost(), false); // the user asked for HTTPS (/PY)
    EXPECT_EQ(askProfile(simHost(), 0), 401);
    EXPECT_EQ(lastProfileUser(), QString());
    xfBindSystemPassword(QStringLiteral("127.0.0.1:%1").arg(sim.port() + 1), true); // another port
    EXPECT_EQ(askProfile(simHost(), 0), 401);
    xfBindSystemPassword(simHost(), true);
    EXPECT_EQ(askProfile(simHost(), 0), 200);
    EXPECT_EQ(lastProfileUser(), QStringLiteral("VGOJORDI"));

    // A password stored again belongs to no gateway until the user signs on
    // to one; only a sign-on the user started binds it.
    env->SetSystemPassword(QStringLiteral("system"));
    EXPECT_FALSE(xfGetSystemPasswordGateway().IsBound());
    EXPECT_EQ(askProfile(simHost(), 0), 401);
    xfSetStartedByHost(true);
    xfBindSystemPasswordIfUnbound(simHost(), true);
    xfSetStartedByHost(false);
    EXPECT_FALSE(xfGetSystemPasswordGateway().IsBound());
    xfBindSystemPasswordIfUnbound(simHost(), true);
    xfBindSystemPasswordIfUnbound(QStringLiteral("127.0.0.1:1"), true); // bound already: kept
    EXPECT_EQ(xfGetSystemPasswordGateway().port, sim.port());
    EXPECT_EQ(askProfile(simHost(), 0), 200);
}

} // namespace
