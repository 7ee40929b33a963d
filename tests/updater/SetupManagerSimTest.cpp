// The version check at sign-on against the simulator's applet folder: the
// live-update program is kept current (placed only once verified), and the
// client's own version file decides whether it must be updated.
#include "UpdaterTestSupport.h"
#include "host/xfQuovane400Session.h"
#include "host/xfSignOn.h"
#include "host/xfSignOnServices.h"
#include "setup/core/xfSetupManager.h"
#include "shell/xfClientSignOnServices.h"

#include <functional>

using qv::test::readFile;
using qv::test::writeFile;

namespace {

// The client's sign-on services with the start of the live-update program
// recorded instead of made.
struct RecordingServices : xfClientSignOnServices {
    // Holds the flag of each requested start, in order, so a test can check both whether the
    // updater was started and for what.
    QList<int> started;
    QStringList waits;
    QStringList messages;
    void StartUpdater(int flag) override { started << flag; }
    void ShowWait(const QString& text, bool) override { waits << text; }
    void HideWait() override {}
    // Answers at once with Ok, so no real box blocks the test, and keeps the text for later
    // checks.
    int MessageBox(const QString& text, int) override
    {
        messages << text;
        return Ok;
    }
};

// Each test prepares the applet folder and the local install folder, starts the simulator, trusts
// the demo key and then runs xfSetupManager. Results are read from three places: the files left in
// the install folder, the requests the simulator logged, and the refusal or messages of the
// manager.
class SetupManagerSimTest : public qv::test::UpdaterSimTest
{
protected:
    // Tests register services that live on their own stack, so the registration is dropped here;
    // otherwise a later test could reach a destroyed object.
    void TearDown() override
    {
        xfSetSignOnServices(nullptr);
        UpdaterSimTest::TearDown();
    }
    QString program() const { return install + QStringLiteral("/qv400up"); }
    // Reads through the manager's own parser, so the tests see the number as the version check
    // does. A missing file counts as 0, as the "gateway announces none" case expects.
    qint64 localNumber(const QString& file, const QString& key) const
    {
        return xfSetupManager::ReadVersionNumber(install + QLatin1Char('/') + file, key);
    }
    // Sets a number of the client's signed package description.
    void setNumber(const QString& key, qint64 number)
    {
        // Leaves the last argument of setPacketKey at its default, so the description stays
        // validly signed; the case of the unsigned 99 passes false there instead.
        setPacketKey(QStringLiteral("QUOVANE400.pkt"), QStringLiteral("CHECK_VERSION"), key, QString::number(number));
    }
};

TEST_F(SetupManagerSimTest, UpdaterIsFetchedVerifiedAndPlacedBeforeItsNumberIsWritten)
{
    setNumber(QStringLiteral("Versione"), 0);
    startSim();
    trustDemoKey();
    RecordingServices services;
    xfSetSignOnServices(&services);
    xfSetupManager manager;
    // No local "RV.VER": fetched although the description holds 0.
    EXPECT_EQ(manager.UpdateUpdater(), 0);
    EXPECT_EQ(readFile(program()), readFile(applet(QStringLiteral("RENUVO.EXE"))));
    // The downloaded file needs its executable bit set as well as the right bytes, or it could not
    // be started.
    EXPECT_TRUE(QFileInfo(program()).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(install + QStringLiteral("/RV.VER")));
    EXPECT_EQ(services.waits, QStringList{QStringLiteral("Aggiornamento Renuvo ...")});
    EXPECT_TRUE(services.messages.isEmpty());
    // The number and the program's hash come from the signed description;
    // the unsigned "RV.VER" of the gateway is not read.
    EXPECT_EQ(appletRequests(), (QStringList{QStringLiteral("QUOVANE400.pkt"), QStringLiteral("QUOVANE400.pkt.sig"),
                                             QStringLiteral("RENUVO.EXE")}));
    // No scratch file is left behind.
    EXPECT_TRUE(QDir(m_root + QStringLiteral("/tmp")).entryList(QDir::Files).isEmpty());
}

// Swaps in the applet folder on the client's road: each leaves the
// installed live-update program and the local "RV.VER" as they were and
// says why; the genuine newer package still installs.
TEST_F(SetupManagerSimTest, SwappedUpdaterIsRefusedAndSaysWhy)
{
    // The untouched demo files, used both to reset the applet folder before each case and as the
    // reference for a correct install.
    const QString shipped = qv::test::fixturePath(QStringLiteral("../../tools/gateway-sim/data/applet/"));
    struct Case {
        const char* name;
        std::function<void()> swap;
        const char* why;    // the refusal; null: none
        bool installed;
    };
    // The local number is 2 in each case, so a described 1 is older, 2 is equal and 3 is newer.
    // The lambdas only run at c.swap(), after the folder has been reset.
    const Case cases[] = {
        {"another component's signed bytes under this name",
         [&] {
             // Raising the number to 3 gets past the version comparison, so the refusal must come
             // from the bytes: the description still carries the hash of the real RENUVO.EXE.
             setNumber(QStringLiteral("Versione"), 3);
             QFile::remove(applet(QStringLiteral("RENUVO.EXE")));
             QFile::copy(applet(QStringLiteral("QVMVIEWER.EXE")), applet(QStringLiteral("RENUVO.EXE")));
         },
         xfComponentRefusal::kContent, false},
        {"an older signed copy", [&] { setNumber(QStringLiteral("Versione"), 1); }, xfComponentRefusal::kDowngrade,
         false},
        {"an unsigned version file saying 99",
         [&] {
             // The signed 2 equals the local 2, so nothing is due and nothing is refused; had the
             // 99 been read, it would have looked like a newer version.
             setNumber(QStringLiteral("Versione"), 2);
             writeFile(applet(QStringLiteral("RV.VER")), "[CHECK_VERSION]\nVersione=99\n");
         },
         nullptr, false},
        {"a description raised to 99 without the publisher's signature",
         [&] {
             // The final false changes the number without renewing the signature, so the
             // description itself is refused before its 99 can count.
             setPacketKey(QStringLiteral("QUOVANE400.pkt"), QStringLiteral("CHECK_VERSION"), QStringLiteral("Versione"),
                          QStringLiteral("99"), false);
         },
         xfComponentRefusal::kUnsignedDescription, false},
        {"a signed description whose hash is not the file's",
         [&] {
             // The reverse of the first case: the file is genuine and the signed hash belongs to
             // another program.
             setNumber(QStringLiteral("Versione"), 3);
             setPacketKey(QStringLiteral("QUOVANE400.pkt"), QStringLiteral("RENUVO"), QStringLiteral("SHA256"),
                          sha256Of(applet(QStringLiteral("QVMVIEWER.EXE"))));
         },
         xfComponentRefusal::kContent, false},
        {"a description without the program's section",
         [&] {
             // The section stays in place but its NomeFile names another program, so it no longer
             // describes RENUVO.EXE.
             setNumber(QStringLiteral("Versione"), 3);
             setPacketKey(QStringLiteral("QUOVANE400.pkt"), QStringLiteral("RENUVO"), QStringLiteral("NomeFile"),
                          QStringLiteral("QVMVIEWER.EXE"));
         },
         xfComponentRefusal::kNotDescribed, false},
        {"the genuine newer package", [&] { setNumber(QStringLiteral("Versione"), 3); }, nullptr, true},
    };
    startSim();
    trustDemoKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case's swap. QFile::copy does not overwrite, hence the removal
        // first, and it carries over the source's permissions, hence the explicit write permission
        // that the next edit needs.
        for (const QString& name : QDir(shipped).entryList(QDir::Files)) {
            QFile::remove(applet(name));
            QFile::copy(shipped + name, applet(name));
            QFile::setPermissions(applet(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        c.swap();
        // Recognisable bytes that no download could produce, so an untouched program can be told
        // from a replaced one.
        writeFile(program(), "OLD PROGRAM");
        writeFile(install + QStringLiteral("/RV.VER"), "[CHECK_VERSION]\nVersione=2\n");
        RecordingServices services;
        xfSetSignOnServices(&services);
        xfSetupManager manager;
        manager.UpdateUpdater();
        // The services object ends with this iteration, so it must not stay registered.
        xfSetSignOnServices(nullptr);
        if (c.installed) {
            EXPECT_EQ(readFile(program()), readFile(shipped + QStringLiteral("RENUVO.EXE")));
            EXPECT_EQ(localNumber(QStringLiteral("RV.VER"), QStringLiteral("Versione")), 3);
        } else {
            EXPECT_EQ(readFile(program()), QByteArray("OLD PROGRAM"));
            EXPECT_EQ(localNumber(QStringLiteral("RV.VER"), QStringLiteral("Versione")), 2);
        }
        if (c.why) {
            EXPECT_TRUE(manager.LastRefusal().contains(QLatin1String(c.why))) << manager.LastRefusal().toStdString();
        } else {
            EXPECT_TRUE(manager.LastRefusal().isEmpty()) << manager.LastRefusal().toStdString();
        }
        // A refused program is shown to the user; a refused description is
        // only traced (nothing of it is believed).
        const bool shown = c.why && QByteArray(c.why) != xfComponentRefusal::kUnsignedDescription;
        EXPECT_EQ(services.messages.size(), shown ? 1 : 0);
        // The size check above does not end the test when it fails, so first() is guarded against
        // an empty list.
        if (shown && !services.messages.isEmpty()) {
            EXPECT_TRUE(services.messages.first().contains(xfComponentRefusalText(QLatin1String(c.why))))
                << services.messages.first().toStdString();
        }
        EXPECT_TRUE(QDir(install).entryList({QStringLiteral("@QV*")}, QDir::Files).isEmpty());
        EXPECT_FALSE(appletRequests().contains(QStringLiteral("RV.VER")));
    }
}

// The local 1 equals the number in the shipped description, so only the description and its
// signature are requested. The program is absent and stays absent: the numbers alone decide, not
// whether the file exists.
TEST_F(SetupManagerSimTest, EqualUpdaterNumbersFetchNothing)
{
    writeFile(install + QStringLiteral("/RV.VER"), "[CHECK_VERSION]\nVersione=1\n");
    startSim();
    trustDemoKey();
    xfSetupManager().UpdateUpdater();
    EXPECT_EQ(appletRequests(), (QStringList{QStringLiteral("QUOVANE400.pkt"), QStringLiteral("QUOVANE400.pkt.sig")}));
    EXPECT_FALSE(QFileInfo::exists(program()));
}

// An installed tree keeps the live-update program's number beside its
// component programs (<prefix>/lib/quovane400), not in its programs folder.
TEST_F(SetupManagerSimTest, AnInstalledTreeReadsAndWritesTheUpdaterNumberInItsLibraryFolder)
{
    const QString tree = qv::test::freshFolder(QStringLiteral("tree"));
    const QString bin = tree + QStringLiteral("/bin");
    const QString library = tree + QStringLiteral("/lib/quovane400");
    QDir().mkpath(bin);
    QDir().mkpath(library);
    // Makes the tree's bin folder the install folder; this has to be stored before a manager looks
    // it up.
    xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"), bin);
    startSim();
    trustDemoKey();

    // The same number as the gateway's: nothing is fetched.
    writeFile(library + QStringLiteral("/RV.VER"), "[CHECK_VERSION]\nVersione=1\n");
    xfSetupManager().UpdateUpdater();
    EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("/qv400up")));

    // A newer one: the program goes to the programs folder, its number to
    // the library folder.
    setNumber(QStringLiteral("Versione"), 3);
    // Now 3 stands against the local 1, so the program is fetched. A fresh manager is used, so
    // nothing can carry over from the check before.
    xfSetupManager().UpdateUpdater();
    EXPECT_TRUE(QFileInfo::exists(bin + QStringLiteral("/qv400up")));
    EXPECT_EQ(xfSetupManager::ReadVersionNumber(library + QStringLiteral("/RV.VER"), QStringLiteral("Versione")), 3);
    // The program is the sole file in bin, which also proves that no second RV.VER was written
    // there.
    EXPECT_EQ(QDir(bin).entryList(QDir::Files), QStringList{QStringLiteral("qv400up")});
}

// Runs CheckVersion over pairs of signed and local numbers. An update is due only when the signed
// number is greater than the local one, and a local file or key that is missing or not numeric
// counts as 0.
TEST_F(SetupManagerSimTest, ClientVersionDecidesTheUpdate)
{
    struct Case {
        const char* name;
        qint64 remote;        // the description's number; -1: no key; -2: no description
        const char* local;    // the local file; null: none
        // The expected result of CheckVersion: 1 when the client must be updated, 0 when it may go
        // on.
        int answer;
        // CheckVersion itself stores the new number when it answers 1: with 8 against 7 the file
        // holds 8 afterwards, so a repeated check would find equal numbers. With answer 0 the file
        // keeps its number.
        qint64 localAfter;
        const char* refusal;  // null: none
    };
    // A description without the key is not treated as number 0: against a local 7 it gives no
    // refusal, while a signed 6 against 7 is refused as a downgrade.
    const Case cases[] = {
        {"no description", -2, "[CHECK_VERSION]\nQUOVANE400=4\n", 0, 4, nullptr},
        {"gateway announces none", 0, nullptr, 0, 0, nullptr},
        {"equal numbers", 7, "[CHECK_VERSION]\nQUOVANE400=7\n", 0, 7, nullptr},
        {"older gateway: a downgrade", 6, "[CHECK_VERSION]\nQUOVANE400=7\n", 0, 7, xfComponentRefusal::kDowngrade},
        {"newer gateway", 8, "[CHECK_VERSION]\nQUOVANE400=7\n", 1, 8, nullptr},
        {"no local file", 5, nullptr, 1, 5, nullptr},
        {"local key missing", 5, "[CHECK_VERSION]\nOTHER=9\n", 1, 5, nullptr},
        {"not a number locally", 5, "[CHECK_VERSION]\nQUOVANE400=x\n", 1, 5, nullptr},
        {"no key of this application", -1, "[CHECK_VERSION]\nQUOVANE400=7\n", 0, 7, nullptr},
    };
    startSim();
    trustDemoKey();
    const QString shipped = qv::test::fixturePath(QStringLiteral("../../tools/gateway-sim/data/applet/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Description and signature are replaced as a pair, since an edited one from the previous
        // case would not match a fresh partner. For -2 both stay removed, and setting permissions
        // on the missing files simply fails.
        for (const char* name : {"QUOVANE400.pkt", "QUOVANE400.pkt.sig"}) {
            QFile::remove(applet(QLatin1String(name)));
            if (c.remote != -2)
                QFile::copy(shipped + QLatin1String(name), applet(QLatin1String(name)));
            QFile::setPermissions(applet(QLatin1String(name)), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // Skipped for -2, where there is no description to edit. For -1 a null string is passed in
        // place of a number, which leaves the description without the key.
        if (c.remote >= -1)
            setPacketKey(QStringLiteral("QUOVANE400.pkt"), QStringLiteral("CHECK_VERSION"), QStringLiteral("QUOVANE400"),
                         c.remote >= 0 ? QString::number(c.remote) : QString());
        // The unsigned version file of the gateway is not read.
        writeFile(applet(QStringLiteral("quovane400.ver")), "[CHECK_VERSION]\nQUOVANE400=99\n");
        // An earlier case may have stored its number here, for example the 8 of "newer gateway",
        // and that would decide the next case.
        QFile::remove(install + QStringLiteral("/quovane400.ver"));
        if (c.local)
            writeFile(install + QStringLiteral("/quovane400.ver"), c.local);
        xfSetupManager manager;
        EXPECT_EQ(manager.CheckVersion(1), c.answer);
        EXPECT_EQ(localNumber(QStringLiteral("quovane400.ver"), QStringLiteral("QUOVANE400")), c.localAfter);
        // Compares two booleans, so one line covers both outcomes. Without an expected refusal it
        // searches for "?", because an empty pattern is contained in every string and the check
        // would fail.
        EXPECT_EQ(manager.LastRefusal().contains(QLatin1String(c.refusal ? c.refusal : "?")), c.refusal != nullptr)
            << manager.LastRefusal().toStdString();
    }
    // Checked once after the loop, as a single simulator serves all the cases.
    EXPECT_FALSE(appletRequests().contains(QStringLiteral("quovane400.ver")));
}

// The argument of CheckVersion selects the folder: 1 reads the description at the top of the
// applet folder, 0 reads the one in the folder named by the gateway library.
TEST_F(SetupManagerSimTest, ReleaseFolderServesOnlyTheReleaseCheck)
{
    QDir().mkpath(applet(QStringLiteral("QUOV4R0450")));
    QFile::copy(applet(QStringLiteral("QUOVANE400.pkt")), applet(QStringLiteral("QUOV4R0450/QUOVANE400.pkt")));
    QFile::setPermissions(applet(QStringLiteral("QUOV4R0450/QUOVANE400.pkt")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Only the description was copied into the release folder. This edit must also leave a valid
    // signature beside it, because the release check below requests that signature and accepts the
    // 9.
    setPacketKey(QStringLiteral("QUOV4R0450/QUOVANE400.pkt"), QStringLiteral("CHECK_VERSION"),
                 QStringLiteral("QUOVANE400"), QStringLiteral("9"));
    startSim();
    trustDemoKey();
    m_env->SetGatewayLibrary(QStringLiteral("QUOV4R0450"));
    xfSetupManager manager;
    EXPECT_EQ(manager.CheckVersion(1), 0);
    // The release folder announces 9 and no local number exists yet, so the answer is 1. The 9 is
    // stored in a subfolder of the same name under the install folder, leaving the client's
    // top-level number unwritten.
    EXPECT_EQ(manager.CheckVersion(0), 1);
    EXPECT_EQ(appletRequests(), (QStringList{QStringLiteral("QUOVANE400.pkt"), QStringLiteral("QUOVANE400.pkt.sig"),
                                             QStringLiteral("QUOV4R0450/QUOVANE400.pkt"),
                                             QStringLiteral("QUOV4R0450/QUOVANE400.pkt.sig")}));
    EXPECT_EQ(xfSetupManager::ReadVersionNumber(install + QStringLiteral("/QUOV4R0450/quovane400.ver"),
                                                QStringLiteral("QUOVANE400")),
              9);
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/quovane400.ver")));
}

// Both signed numbers are raised to 9 so that each check would have work to do in a writable
// folder; the answers of 0 therefore come from the folder's permissions.
TEST_F(SetupManagerSimTest, ReadOnlyInstallStartsNothing)
{
    setNumber(QStringLiteral("QUOVANE400"), 9);
    setNumber(QStringLiteral("Versione"), 9);
    startSim();
    trustDemoKey();
    // Without write permission no file can be created in the folder, while the read and execute
    // bits still let existing entries be listed and opened.
    ASSERT_TRUE(QFile::setPermissions(install, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    xfSetupManager manager;
    EXPECT_EQ(manager.UpdateUpdater(), 0);
    EXPECT_EQ(manager.CheckVersion(1), 0);
    // Restored before the checks, so that even if they fail the folder can be cleaned up.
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
        qint64 remote;
        QList<int> started;
    };
    trustDemoKey();
    // With no local number, 0 against 0 starts nothing, while 9 against 0 records one start with
    // flag 1.
    for (const Case& c : {Case{0, {}}, Case{9, {1}}}) {
        SCOPED_TRACE(c.remote);
        setNumber(QStringLiteral("QUOVANE400"), c.remote);
        QFile::remove(install + QStringLiteral("/quovane400.ver"));
        // The port is 0 until the simulator runs, so it starts in the first round only. The second
        // round's 9 is written while it is running and has to be picked up from the folder.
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
    // The description went out with the signed-on user's credentials.
    for (const QJsonObject& o : simtest::readRequestLog(log)) {
        if (o.value(QStringLiteral("path")).toString().contains(QLatin1String(".pkt"))) {
            EXPECT_EQ(o.value(QStringLiteral("user")).toString(), QStringLiteral("TESTER"));
        }
    }
}

} // namespace
