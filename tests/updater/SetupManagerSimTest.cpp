// The version check at sign-on against the simulator's applet folder: the
// live-update program is kept current (placed only once verified), and the
// client's own version file decides whether it must be updated.
#include "UpdaterTestSupport.h"
#include "host/xfQuovane400Session.h"
#include "host/xfSignOn.h"
#include "host/xfSignOnServices.h"
#include "setup/core/xfSetupManager.h"
#include "shell/xfClientSignOnServices.h"

using qv::test::readFile;
using qv::test::writeFile;

namespace {

// The client's sign-on services with the start of the live-update program
// recorded instead of made.
struct RecordingServices : xfClientSignOnServices {
    QList<int> started;
    QStringList waits;
    void StartUpdater(int flag) override { started << flag; }
    void ShowWait(const QString& text, bool) override { waits << text; }
    void HideWait() override {}
    int MessageBox(const QString&, int) override { return Ok; }
};

class SetupManagerSimTest : public qv::test::UpdaterSimTest
{
protected:
    void TearDown() override
    {
        xfSetSignOnServices(nullptr);
        UpdaterSimTest::TearDown();
    }
    QString program() const { return install + QStringLiteral("/qv400up"); }
    qint64 localNumber(const QString& file, const QString& key) const
    {
        return xfSetupManager::ReadVersionNumber(install + QLatin1Char('/') + file, key);
    }
};

TEST_F(SetupManagerSimTest, UpdaterIsFetchedVerifiedAndPlacedBeforeItsNumberIsWritten)
{
    writeFile(applet(QStringLiteral("RV.VER")), "[CHECK_VERSION]\nVersione=0\n");
    startSim();
    trustDemoKey();
    RecordingServices services;
    xfSetSignOnServices(&services);
    xfSetupManager manager;
    // No local "RV.VER": fetched although the gateway holds 0.
    EXPECT_EQ(manager.UpdateUpdater(), 0);
    EXPECT_EQ(readFile(program()), readFile(applet(QStringLiteral("RENUVO.EXE"))));
    EXPECT_TRUE(QFileInfo(program()).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(install + QStringLiteral("/RV.VER")));
    EXPECT_EQ(services.waits, QStringList{QStringLiteral("Aggiornamento Renuvo ...")});
    EXPECT_EQ(appletRequests(), (QStringList{QStringLiteral("RV.VER"), QStringLiteral("RENUVO.EXE"),
                                             QStringLiteral("RENUVO.EXE.sig")}));
    // No scratch file is left behind.
    EXPECT_TRUE(QDir(m_root + QStringLiteral("/tmp")).entryList(QDir::Files).isEmpty());
}

TEST_F(SetupManagerSimTest, RefusedUpdaterLeavesTheOldProgramAndNoVersionFile)
{
    writeFile(applet(QStringLiteral("RV.VER")), "[CHECK_VERSION]\nVersione=3\n");
    writeFile(applet(QStringLiteral("RENUVO.EXE.sig")), "not a signature");
    writeFile(program(), "OLD PROGRAM");
    startSim();
    trustDemoKey();
    xfSetupManager manager;
    manager.UpdateUpdater();
    EXPECT_EQ(readFile(program()), QByteArray("OLD PROGRAM"));
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/RV.VER")));
    // Tried again at the next start, and placed once the file is sound.
    QFile::remove(applet(QStringLiteral("RENUVO.EXE.sig")));
    QFile::copy(qv::test::fixturePath(QStringLiteral("../../tools/gateway-sim/data/applet/RENUVO.EXE.sig")),
                applet(QStringLiteral("RENUVO.EXE.sig")));
    manager.UpdateUpdater();
    EXPECT_EQ(readFile(program()), readFile(applet(QStringLiteral("RENUVO.EXE"))));
    EXPECT_EQ(localNumber(QStringLiteral("RV.VER"), QStringLiteral("Versione")), 3);
}

TEST_F(SetupManagerSimTest, EqualUpdaterNumbersFetchNothing)
{
    writeFile(install + QStringLiteral("/RV.VER"), "[CHECK_VERSION]\nVersione=1\n");
    startSim();
    trustDemoKey();
    xfSetupManager().UpdateUpdater();
    EXPECT_EQ(appletRequests(), QStringList{QStringLiteral("RV.VER")});
    EXPECT_FALSE(QFileInfo::exists(program()));
}

TEST_F(SetupManagerSimTest, ClientVersionDecidesTheUpdate)
{
    struct Case {
        const char* name;
        const char* remote;   // the gateway's file; null: none
        const char* local;    // the local file; null: none
        int answer;
        qint64 localAfter;
    };
    const Case cases[] = {
        {"no gateway file", nullptr, "[CHECK_VERSION]\nQUOVANE400=4\n", 0, 4},
        {"gateway announces none", "[CHECK_VERSION]\nQUOVANE400=0\n", nullptr, 0, 0},
        {"equal numbers", "[CHECK_VERSION]\nQUOVANE400=7\n", "[CHECK_VERSION]\nQUOVANE400=7\n", 0, 7},
        {"older gateway", "[CHECK_VERSION]\nQUOVANE400=6\n", "[CHECK_VERSION]\nQUOVANE400=7\n", 0, 7},
        {"newer gateway", "[CHECK_VERSION]\nQUOVANE400=8\n", "[CHECK_VERSION]\nQUOVANE400=7\n", 1, 8},
        {"no local file", "[CHECK_VERSION]\nQUOVANE400=5\n", nullptr, 1, 5},
        {"local key missing", "[CHECK_VERSION]\nQUOVANE400=5\n", "[CHECK_VERSION]\nOTHER=9\n", 1, 5},
        {"not a number locally", "[CHECK_VERSION]\nQUOVANE400=5\n", "[CHECK_VERSION]\nQUOVANE400=x\n", 1, 5},
        {"other application's key", "[CHECK_VERSION]\nQVOTHER=9\n", "[CHECK_VERSION]\nQUOVANE400=7\n", 0, 7},
    };
    startSim();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(applet(QStringLiteral("quovane400.ver")));
        QFile::remove(install + QStringLiteral("/quovane400.ver"));
        if (c.remote)
            writeFile(applet(QStringLiteral("quovane400.ver")), c.remote);
        if (c.local)
            writeFile(install + QStringLiteral("/quovane400.ver"), c.local);
        EXPECT_EQ(xfSetupManager().CheckVersion(1), c.answer);
        EXPECT_EQ(localNumber(QStringLiteral("quovane400.ver"), QStringLiteral("QUOVANE400")), c.localAfter);
    }
}

TEST_F(SetupManagerSimTest, ReleaseFolderServesOnlyTheReleaseCheck)
{
    QDir().mkpath(applet(QStringLiteral("QUOV4R0450")));
    writeFile(applet(QStringLiteral("quovane400.ver")), "[CHECK_VERSION]\nQUOVANE400=0\n");
    writeFile(applet(QStringLiteral("QUOV4R0450/quovane400.ver")), "[CHECK_VERSION]\nQUOVANE400=9\n");
    startSim();
    m_env->SetGatewayLibrary(QStringLiteral("QUOV4R0450"));
    xfSetupManager manager;
    EXPECT_EQ(manager.CheckVersion(1), 0);
    EXPECT_EQ(manager.CheckVersion(0), 1);
    EXPECT_EQ(appletRequests(), (QStringList{QStringLiteral("quovane400.ver"),
                                             QStringLiteral("QUOV4R0450/quovane400.ver")}));
    EXPECT_EQ(xfSetupManager::ReadVersionNumber(install + QStringLiteral("/QUOV4R0450/quovane400.ver"),
                                                QStringLiteral("QUOVANE400")),
              9);
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/quovane400.ver")));
}

TEST_F(SetupManagerSimTest, ReadOnlyInstallStartsNothing)
{
    writeFile(applet(QStringLiteral("quovane400.ver")), "[CHECK_VERSION]\nQUOVANE400=9\n");
    writeFile(applet(QStringLiteral("RV.VER")), "[CHECK_VERSION]\nVersione=9\n");
    startSim();
    trustDemoKey();
    ASSERT_TRUE(QFile::setPermissions(install, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    xfSetupManager manager;
    EXPECT_EQ(manager.UpdateUpdater(), 0);
    EXPECT_EQ(manager.CheckVersion(1), 0);
    QFile::setPermissions(install, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/quovane400.ver")));
    // Neither the live-update program nor its number is fetched for an
    // install the user cannot change.
    EXPECT_FALSE(QFileInfo::exists(program()));
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/RV.VER")));
    EXPECT_FALSE(appletRequests().contains(QStringLiteral("RENUVO.EXE")));
}

// The interactive sign-on asks the client's services: a newer client on the
// gateway starts the live-update program for the main application; the
// unchanged demo data signs on.
TEST_F(SetupManagerSimTest, SignOnStartsTheUpdaterOnlyForANewerClient)
{
    struct Case {
        const char* remote;
        QList<int> started;
    };
    for (const Case& c : {Case{"[CHECK_VERSION]\nQUOVANE400=0\n", {}}, Case{"[CHECK_VERSION]\nQUOVANE400=9\n", {1}}}) {
        SCOPED_TRACE(c.remote);
        writeFile(applet(QStringLiteral("quovane400.ver")), c.remote);
        QFile::remove(install + QStringLiteral("/quovane400.ver"));
        if (!sim.port())
            startSim();
        RecordingServices services;
        xfSetSignOnServices(&services);
        xfSignOnExchange exchange;
        xfSignOnData d{QStringLiteral("127.0.0.1:%1").arg(sim.port()), QStringLiteral("TESTER"),
                       QStringLiteral("Pa55-w0rd!")};
        exchange.Run(d);
        EXPECT_EQ(services.started, c.started);
        xfSetSignOnServices(nullptr);
    }
    // The version files went out with the signed-on user's credentials.
    for (const QJsonObject& o : simtest::readRequestLog(log)) {
        if (o.value(QStringLiteral("path")).toString().endsWith(QLatin1String("quovane400.ver"))) {
            EXPECT_EQ(o.value(QStringLiteral("user")).toString(), QStringLiteral("TESTER"));
        }
    }
}

} // namespace
