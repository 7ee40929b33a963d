// The live-update program's downloads take the desktop's proxy as the
// client's session does, and loopback stays direct.
#include "UpdaterTestSupport.h"
#include "common/LoopbackProxy.h"
#include "environment/xfProxyPolicy.h"
#include "updater/CRenuvoDownloader.h"

using qv::test::readFile;

namespace {

class ProxyDownloadTest : public qv::test::UpdaterSimTest
{
protected:
    // Fetches the client's package description from `host`; true when it
    // was copied whole.
    bool fetch(const QString& host, const QString& local)
    {
        CRenuvoDownloader downloader;
        downloader.m_host = QStringLiteral("%1:%2").arg(host).arg(sim.port());
        downloader.m_user = QStringLiteral("TESTER");
        downloader.m_password = QStringLiteral("Pa55-w0rd!");
        downloader.m_remotePath = QStringLiteral("/quovane400/applet/QUOVANE400.pkt");
        downloader.m_localPath = local;
        downloader.m_connectTimeoutMs = 5000;
        downloader.Start(true, true);
        return downloader.Result() == 1 && readFile(local) == readFile(applet(QStringLiteral("QUOVANE400.pkt")));
    }
};

} // namespace

TEST_F(ProxyDownloadTest, DownloadsGoThroughTheProxyAndLoopbackStaysDirect)
{
    startSim();
    simtest::LoopbackProxy proxy;
    ASSERT_TRUE(proxy.start());
    simtest::ScopedEnv http("http_proxy", proxy.url());
    simtest::ScopedEnv bypass("no_proxy", QByteArray());
    simtest::ScopedEnv bypassUpper("NO_PROXY", QByteArray());
    const QString local = qv::test::freshFolder(QStringLiteral("fetched")) + QStringLiteral("/desc.pkt");

    EXPECT_TRUE(fetch(QStringLiteral("127.0.0.1"), local));
    EXPECT_TRUE(proxy.targets().isEmpty());

    QFile::remove(local);
    EXPECT_TRUE(fetch(QStringLiteral("gateway.test"), local));
    ASSERT_EQ(proxy.targets().size(), 1);
    EXPECT_EQ(proxy.targets().first(),
              "GET http://gateway.test:" + QByteArray::number(sim.port()) + "/quovane400/applet/QUOVANE400.pkt");

    // With the setting off nothing goes through the proxy.
    QFile::remove(local);
    xfSetUseSystemProxy(false);
    EXPECT_FALSE(fetch(QStringLiteral("gateway.test"), local));
    xfSetUseSystemProxy(true);
    EXPECT_EQ(proxy.targets().size(), 1);
}
