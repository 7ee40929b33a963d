// Server icons against the gateway simulator's resource folder: the size
// asked, one download and one unpacking per icon, the large-icon switch and
// its fallback, and containers or names that are refused.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "host/xfHostCaPin.h"
#include "shell/xfDrawingAndFormatting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Runs LoadServerIcon against a running simulator and judges it by three traces: the pixmap
// returned, the files left in the local resource folder and the simulator's request log. SetUp
// installs a fresh environment as the global one and starts the simulator, whose port, known only
// once it runs, then goes into the environment's host. Comparing the logged paths with the files
// on disk tells a download from the reuse of a kept container. A test whose name begins with Https
// starts the simulator itself.
class ServerIconSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<xf400EnvironmentControl>();
        xfSetEnvironment(env.get());
        log = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        env->SetUser(QStringLiteral("TESTER"));
        env->SetPassword(QStringLiteral("Pa55-w0rd!"));
        folder = qv::test::freshFolder(QStringLiteral("res"));
        // The Https test has to create its certificate before the simulator starts, so it calls
        // startSim itself. The match is on the beginning of the test name, so renaming that test
        // changes its set-up.
        if (!std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).starts_with("Https"))
            startSim();
    }
    void startSim(const QStringList& more = {})
    {
        QString error;
        ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--log"), log} + more, &error)) << error.toStdString();
        env->SetHost(QStringLiteral("127.0.0.1:%1").arg(sim.port()));
    }
    void TearDown() override
    {
        drawing.reset();
        xfSetEnvironment(nullptr);
    }
    // The resource paths asked of the simulator, in order.
    QStringList requests() const
    {
        QStringList paths;
        // The log holds one JSON object per line. The empty piece after the last newline, or a
        // line that does not parse, gives an empty object and is skipped.
        for (const QByteArray& line : qv::test::readFile(log).split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (!o.isEmpty())
                paths << o.value(QStringLiteral("path")).toString();
        }
        return paths;
    }
    QString local(const QString& name) const { return folder + QLatin1Char('/') + name; }

    std::unique_ptr<xf400EnvironmentControl> env;
    std::unique_ptr<xfDrawingAndFormatting> drawing = std::make_unique<xfDrawingAndFormatting>();
    SimProcess sim;
    QString log;
    QString folder;
};

TEST_F(ServerIconSimTest, HeightZeroMeansSquareAndASecondAskDownloadsAndUnpacksNothing)
{
    const QPixmap icon = drawing->LoadServerIcon(local(QStringLiteral("ok.zdf")), QStringLiteral("ok.zdf"), 16, 0);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(icon.toImage().pixel(8, 8), qRgb(13, 128, 38));
    EXPECT_EQ(requests(), QStringList{QStringLiteral("/QUOVANE400/RES/OK.ZDF")});
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("ok.zdf"))));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("ok.ico")))); // the unpacked file is removed

    // The container is kept and the icon cached: spoiling the container
    // shows that it is neither fetched nor unpacked again.
    QFile spoiled(local(QStringLiteral("ok.zdf")));
    ASSERT_TRUE(spoiled.open(QIODevice::WriteOnly));
    spoiled.write("spoiled");
    spoiled.close();
    // The same icon asked in another form: a /RES/ path in upper case, and height 16 instead of 0.
    // The equal cacheKey shows that both forms reach one cached pixmap.
    const QPixmap again = drawing->LoadServerIcon(local(QStringLiteral("ok.zdf")), QStringLiteral("/RES/OK.ZDF"), 16, 16);
    EXPECT_EQ(again.cacheKey(), icon.cacheKey());
    EXPECT_EQ(requests().size(), 1);
    EXPECT_EQ(qv::test::readFile(local(QStringLiteral("ok.zdf"))), QByteArray("spoiled"));

    // Another size of the same container is read from the kept file.
    drawing = std::make_unique<xfDrawingAndFormatting>();
    // The new object has no cached icon, so it has to open the spoiled container and fails. That
    // ask only deletes the file; the next one finds none and downloads, which brings the total to
    // 2, not 3.
    EXPECT_TRUE(drawing->LoadServerIcon(local(QStringLiteral("ok.zdf")), QStringLiteral("ok.zdf"), 24, 0).isNull());
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("ok.zdf")))); // it no longer unpacks: deleted
    EXPECT_EQ(drawing->LoadServerIcon(local(QStringLiteral("ok.zdf")), QStringLiteral("ok.zdf"), 24, 0).size(),
              QSize(24, 24));
    EXPECT_EQ(requests().size(), 2);
}

TEST_F(ServerIconSimTest, LargeIconSwitchTurnsBothNamesIntoThe32Container)
{
    env->m_largeIconFlag = 1;
    const QPixmap fromZdf =
        drawing->LoadServerIcon(local(QStringLiteral("ok.zdf")), QStringLiteral("ok.zdf"), 32, 0);
    ASSERT_EQ(fromZdf.size(), QSize(32, 32));
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("ok32.zdf"))));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("ok.zdf"))));
    // This name already carries the 32 and has the other extension, yet it leads to the same
    // container: one logged request serves both names.
    const QPixmap fromIco =
        drawing->LoadServerIcon(local(QStringLiteral("ok32.ico")), QStringLiteral("ok32.ico"), 32, 0);
    EXPECT_EQ(fromIco.cacheKey(), fromZdf.cacheKey());
    EXPECT_EQ(requests(), QStringList{QStringLiteral("/QUOVANE400/RES/OK32.ZDF")});
}

TEST_F(ServerIconSimTest, FailedLargeDownloadFallsBackToThePlainIconForGood)
{
    env->m_largeIconFlag = 1;
    const QPixmap icon = drawing->LoadServerIcon(local(QStringLiteral("plain.zdf")), QStringLiteral("plain.zdf"), 16, 0);
    ASSERT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(drawing->GetFailedDownloads(), QStringList{local(QStringLiteral("plain32.zdf"))});
    EXPECT_EQ(requests(),
              (QStringList{QStringLiteral("/QUOVANE400/RES/PLAIN32.ZDF"), QStringLiteral("/QUOVANE400/RES/PLAIN.ZDF")}));
    // With the kept container gone, the next ask must download again. Two requests before and
    // three after mean that PLAIN32.ZDF was not tried a second time by this object; a retry would
    // have made four.
    QFile::remove(local(QStringLiteral("plain.zdf")));
    EXPECT_FALSE(drawing->LoadServerIcon(local(QStringLiteral("plain.zdf")), QStringLiteral("plain.zdf"), 16, 0).isNull());
    EXPECT_EQ(requests().size(), 3);
    EXPECT_EQ(requests().last(), QStringLiteral("/QUOVANE400/RES/PLAIN.ZDF"));
}

TEST_F(ServerIconSimTest, IconWhoseEntryOverrunsItsFileIsRefused)
{
    EXPECT_TRUE(drawing->LoadServerIcon(local(QStringLiteral("broken.zdf")), QStringLiteral("broken.zdf"), 16, 0).isNull());
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("broken.ico"))));
    EXPECT_EQ(requests(), QStringList{QStringLiteral("/QUOVANE400/RES/BROKEN.ZDF")});
}

TEST_F(ServerIconSimTest, ContainerThatDoesNotUnpackIsDeleted)
{
    EXPECT_TRUE(drawing->LoadServerIcon(local(QStringLiteral("junk.zdf")), QStringLiteral("junk.zdf"), 16, 0).isNull());
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("junk.zdf"))));
    // A name the server does not have: asked once in the session, however
    // many screens show it; nothing kept.
    for (int screen = 0; screen < 3; ++screen)
        EXPECT_TRUE(drawing->LoadServerIcon(local(QStringLiteral("none.zdf")), QStringLiteral("none.zdf"), 16, 0).isNull());
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("none.zdf"))));
    // Four asks make two requests: one for junk.zdf and one for the three asks of none.zdf.
    EXPECT_EQ(requests(), (QStringList{QStringLiteral("/QUOVANE400/RES/JUNK.ZDF"), QStringLiteral("/QUOVANE400/RES/NONE.ZDF")}));
}

TEST_F(ServerIconSimTest, NamesThatAreNoPlainBaseNameSendNoRequest)
{
    struct Case {
        QString localPath;
        QString serverPath;
    };
    // Each row spoils one path and leaves the other plain: the first five the server path, the
    // last two the local one. Backslashes are included because Windows takes them as separators.
    // /etc/ok.zdf contains no dots to climb with and is refused for its folder, whereas
    // /RES/OK.ZDF is accepted in the first test.
    const Case cases[] = {
        {local(QStringLiteral("ok.zdf")), QStringLiteral("../ok.zdf")},
        {local(QStringLiteral("ok.zdf")), QStringLiteral("sub/ok.zdf")},
        {local(QStringLiteral("ok.zdf")), QStringLiteral("/RES/../OK.ZDF")},
        {local(QStringLiteral("ok.zdf")), QStringLiteral("..\\ok.zdf")},
        {local(QStringLiteral("ok.zdf")), QStringLiteral("/etc/ok.zdf")},
        {folder + QStringLiteral("/../ok.zdf"), QStringLiteral("ok.zdf")},
        {folder + QStringLiteral("/x\\..\\ok.zdf"), QStringLiteral("ok.zdf")},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(drawing->LoadServerIcon(c.localPath, c.serverPath, 16, 0).isNull()) << c.serverPath.toStdString();
    // Only the height may be 0, meaning square; a width of 0 is refused even with a valid name.
    EXPECT_TRUE(drawing->LoadServerIcon(local(QStringLiteral("ok.zdf")), QStringLiteral("ok.zdf"), 0, 16).isNull());
    // The simulator does have ok.zdf, so a request that slipped through would be logged. One check
    // at the end covers all eight calls.
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(ServerIconSimTest, HttpsGatewayIsAskedOverHttpsOnly)
{
    const QString caDir = qv::test::freshFolder(QStringLiteral("ca"));
    QProcess make;
    make.start(simulatorPath(), {QStringLiteral("--make-test-ca"), caDir});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0);
    startSim({QStringLiteral("--tls-cert"), caDir + QStringLiteral("/server.pem"), QStringLiteral("--tls-key"),
              caDir + QStringLiteral("/server.key")});
    // The pin's path depends on host and port, so it can be worked out only after startSim.
    // QFile::copy neither creates folders nor overwrites a file, hence mkpath first.
    const QString pin = xfPinnedCaPath(QStringLiteral("127.0.0.1"), sim.port());
    QDir().mkpath(QFileInfo(pin).path());
    ASSERT_TRUE(QFile::copy(caDir + QStringLiteral("/ca.pem"), pin));

    // On plain HTTP this gateway answers nothing ...
    EXPECT_TRUE(drawing->LoadServerIcon(local(QStringLiteral("ok.zdf")), QStringLiteral("ok.zdf"), 16, 0).isNull());
    EXPECT_TRUE(requests().isEmpty());
    // ... while a connection on HTTPS fetches the icon from it.
    env->SetSSL(1);
    // The same object asks for the same name again: the failed attempt over HTTP must not block it
    // once SSL is on.
    EXPECT_EQ(drawing->LoadServerIcon(local(QStringLiteral("ok.zdf")), QStringLiteral("ok.zdf"), 16, 0).size(),
              QSize(16, 16));
    EXPECT_EQ(requests(), QStringList{QStringLiteral("/QUOVANE400/RES/OK.ZDF")});
}

} // namespace
