// The host-catalog engine, the start-up update check and the catalog-based
// setup manager against the simulator's setup manager folder
// "/quovane400/zsetupmgr".
#include "SetupSimSupport.h"
#include "SetupTestSupport.h"

#include "foundation/CQuovaneRegistry.h"
#include "setup/core/CAHCatalogVerReader.h"
#include "setup/core/CQVApplicationHandler.h"
#include "setup/core/CZQDConnectionProfile.h"
#include "setup/core/CZQDRenuvo.h"
#include "setup/core/CZWindowsService.h"
#include "setup/core/xfSetupManagerEx.h"
#include "host/xfSignOnServices.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// Runs the catalog engine, the start-up check and the setup manager against a simulated host whose
// file system is a local folder tree. Tests change the host by rewriting files found through
// ifs(), and judge a download by comparing its bytes with the host's. Traffic is read from
// requests(), which also empties the log: a bare call drops earlier entries, so that the next one
// shows just the step under test. Engines often live in an inner block, because part of their
// work, such as the catalog upload, shows only once they are destroyed. A changed host file keeps
// its old signature until signHostFile is called.
const QString kFolder = QStringLiteral("/quovane400/zsetupmgr");

class HostCatalog : public SetupSimTest
{
protected:
    // Replaces a file of the simulated IFS (the demo's are seeded at the
    // first IFS request, and never over a file that exists).
    void hostFile(const QString& hostPath, const QByteArray& bytes)
    {
        // Only the file itself is replaced. A ".sig" beside it stays and no longer fits the new
        // bytes, which is how tests get a wrongly signed file.
        QFile::remove(ifs(hostPath));
        // A failed ASSERT in a helper leaves the helper, not the test that called it, though the
        // test is still marked as failed.
        ASSERT_TRUE(qv::test::writeFile(ifs(hostPath), bytes));
    }
    // Signs a file of the simulated IFS with the demo publisher's key (its
    // ".sig" beside it), as the simulator's make-applet.py does.
    void signHostFile(const QString& hostPath)
    {
        // The signature covers the bytes present at this moment, so the file must be written
        // first. The openssl program has to be on the path: if it cannot be started, execute()
        // gives a negative result and the assertion fails.
        const QString key = qv::test::fixturePath(QStringLiteral("../../tools/gateway-sim/signing/demo-publisher-key.pem"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                    {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"), key,
                                     QStringLiteral("-out"), ifs(hostPath) + QStringLiteral(".sig"), ifs(hostPath)}),
                  0);
    }
    // Builds the XML form of a version file, where the number is an attribute of the root element.
    static QByteArray versionFile(int version)
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG Version=\"%1\"/>\n")
            .arg(version)
            .toUtf8();
    }
    // Seeds the IFS tree with the demo's files (any IFS request does).
    void seed()
    {
        CQVApplicationHandler engine;
        engine.ResetState();
        // The copy goes to a name of its own under the base folder, so seeding does not touch the
        // local version file that the tests compare. The log is then emptied of the seeding
        // requests.
        engine.DownloadFile(kFolder + QStringLiteral("/catalog.ver"), base + QStringLiteral("/seed.ver"));
        requests();
    }
    static void registerProgram(const QString& key, const QString& folder, const QString& file)
    {
        // A program is found through its folder and file name under its application key. This is
        // how RunSetupManager can be led to a recording script instead of a real program.
        CQuovaneRegistry registry;
        registry.CreateApplicationKey(key);
        registry.SetApplicationValue(key, QStringLiteral("InstallDirectory"), folder);
        registry.SetApplicationValue(key, QStringLiteral("Filename"), file);
    }
    // A program that writes its arguments (one a line) and its standard
    // input beside itself.
    QString recordingProgram(const QString& name)
    {
        const QString folder = base + QStringLiteral("/programs/") + name;
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/run.sh");
        // The script writes beside itself through `dirname "$0"`, whatever the working directory
        // is. One argument a line shows where the caller split them, and `cat` ends only when its
        // input is closed.
        qv::test::writeFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
                                  "cat > \"$(dirname \"$0\")/stdin\"\n");
        // Without the owner's execute right the script could not be started as a program.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        registerProgram(name, folder, QStringLiteral("run.sh"));
        return folder;
    }
    QString engineLog(CApplicationHandler& engine) { return QString::fromLocal8Bit(qv::test::readFile(engine.GetLogPath())); }
};

TEST_F(HostCatalog, TheEngineLoadsTheHostCatalogAndItsVersionAndFetchesComponentsVerified)
{
    const QString downloads = base + QStringLiteral("/downloads");
    QString localVersion;
    {
        CQVApplicationHandler engine;
        // Kept outside the block because the local version file is read after both engines are
        // gone.
        localVersion = engine.LocalVersionPath();
        engine.ResetState();
        // Here and in TransferComponent 1 means success, whereas ConnectHost and PublishComponent
        // answer 0 for it.
        ASSERT_EQ(engine.LoadRemoteCatalog(1), 1);
        EXPECT_TRUE(engine.GetRemoteCatalog().FindComponent(QStringLiteral("QV400UP")));
        EXPECT_TRUE(engine.GetRemoteCatalog().FindComponent(QStringLiteral("QVNOTIFYAGENT")));
        EXPECT_EQ(engine.GetVersionCatalog().GetVersion(), QStringLiteral("7"));
        // The whole list is compared, so the order counts too: the catalog, its signature, then
        // the version file. The engine asks with "/Quovane400", while the tests reach the same
        // folder as "/quovane400".
        EXPECT_EQ(objectsOf(requests(), QStringLiteral("GETIFSOBJ")),
                  (QStringList{QStringLiteral("/Quovane400/zsetupmgr/catalog.xml"),
                               QStringLiteral("/Quovane400/zsetupmgr/catalog.xml.sig"),
                               QStringLiteral("/Quovane400/zsetupmgr/catalog.ver")}));

        // TransferComponent takes only a target folder. The component it fetches is the one named
        // here, looked up in the catalog loaded before.
        engine.SetComponentName(QStringLiteral("QVNOTIFYAGENT"));
        ASSERT_EQ(engine.TransferComponent(downloads), 1);
        EXPECT_EQ(qv::test::readFile(downloads + QStringLiteral("/QVNOTIFYAGENT.EXE")),
                  qv::test::readFile(ifs(kFolder + QStringLiteral("/QVNOTIFYAGENT.EXE"))));

        // A component whose bytes are not the ones the signed catalog
        // describes is refused.
        const QByteArray genuine = qv::test::readFile(ifs(kFolder + QStringLiteral("/QVNOTIFYAGENT.EXE")));
        hostFile(kFolder + QStringLiteral("/QVNOTIFYAGENT.EXE"), "#!/bin/sh\nexit 1\n");
        // The copy from the successful transfer must go first, or the check that a refused
        // transfer leaves no file would find it.
        QFile::remove(downloads + QStringLiteral("/QVNOTIFYAGENT.EXE"));
        EXPECT_EQ(engine.TransferComponent(downloads), 0);
        EXPECT_FALSE(QFileInfo::exists(downloads + QStringLiteral("/QVNOTIFYAGENT.EXE")));
        hostFile(kFolder + QStringLiteral("/QVNOTIFYAGENT.EXE"), genuine);
    }
    // A catalog changed after the publisher signed it fetches nothing,
    // even a file that matches its entry.
    {
        const QString catalog = kFolder + QStringLiteral("/catalog.xml");
        QByteArray text = qv::test::readFile(ifs(catalog));
        // Changes descriptive text only and leaves the ".sig" as it was. The catalog still loads
        // with answer 1, so the signature decides at the transfer and not at the load.
        text.replace("Notification agent", "Notification agent!");
        hostFile(catalog, text);
        CQVApplicationHandler engine;
        engine.ResetState();
        ASSERT_EQ(engine.LoadRemoteCatalog(1), 1);
        engine.SetComponentName(QStringLiteral("QVNOTIFYAGENT"));
        QFile::remove(downloads + QStringLiteral("/QVNOTIFYAGENT.EXE"));
        EXPECT_EQ(engine.TransferComponent(downloads), 0);
        EXPECT_FALSE(QFileInfo::exists(downloads + QStringLiteral("/QVNOTIFYAGENT.EXE")));
        EXPECT_TRUE(engineLog(engine).contains(QLatin1String("not signed by the publisher")));
    }
    // The host's version is now the local one.
    EXPECT_EQ(CAHCatalogVerReader(localVersion).m_version, 7);
}

TEST_F(HostCatalog, PublishingReplacesTheHostFileAndTheCatalogIsUploadedOnceAtTheEnd)
{
    const QString local = base + QStringLiteral("/local");
    qv::test::writeFile(local + QStringLiteral("/DEMOCOMP.BIN"), "demo component\n");
    {
        CQVApplicationHandler engine;
        engine.ResetState();
        ASSERT_EQ(engine.LoadRemoteCatalog(1), 1);
        auto entry = std::make_unique<CAHComponentInfo>();
        entry->m_name = QStringLiteral("DEMOCOMP");
        entry->m_fileName = QStringLiteral("DEMOCOMP.BIN");
        // The path is the folder alone, the file name being held apart. The finished entry is then
        // moved into the local catalog, which owns it from there on.
        entry->m_filePath = local;
        engine.GetLocalCatalog().AddComponent(std::move(entry));
        engine.SetComponentName(QStringLiteral("DEMOCOMP"));
        requests();
        const int published = engine.PublishComponent();
        // Keeps just the requests that change the host, in their order. They are collected before
        // the assertions so that the log is empty again when the catalog's own upload is checked
        // after the block.
        QStringList steps;
        for (const LoggedRequest& r : requests())
            if (r.action == QLatin1String("RMIFSOBJ") || r.action == QLatin1String("*UPLOAD"))
                steps << r.action + QLatin1Char(' ') + r.object;
        ASSERT_EQ(published, 0) << engineLog(engine).toStdString();
        // Publishing only marks the host catalog as changed. The steps below hold no upload of
        // catalog.xml, which appears after the engine's destruction.
        EXPECT_TRUE(engine.IsRemoteCatalogChanged());
        CAHComponentInfo* remote = nullptr;
        ASSERT_TRUE(engine.GetRemoteCatalog().FindComponent(QStringLiteral("DEMOCOMP"), &remote));
        EXPECT_TRUE(remote->m_lastUpdate.contains(QLatin1Char('/'))) << remote->m_lastUpdate.toStdString();
        EXPECT_EQ(steps, (QStringList{QStringLiteral("RMIFSOBJ /Quovane400/zsetupmgr/DEMOCOMP.BIN"),
                                      QStringLiteral("*UPLOAD /Quovane400/zsetupmgr/DEMOCOMP.BIN")}));
        EXPECT_EQ(qv::test::readFile(ifs(kFolder + QStringLiteral("/DEMOCOMP.BIN"))), "demo component\n");
    }
    // An exact match with one element: the catalog goes up once, and the component is not sent a
    // second time.
    EXPECT_EQ(objectsOf(requests(), QStringLiteral("*UPLOAD")),
              QStringList{QStringLiteral("/Quovane400/zsetupmgr/catalog.xml")});
    // Reads the uploaded catalog straight from the host's folder. The new entry must stand beside
    // one that was there before, so the upload has not replaced the catalog with the new component
    // alone.
    CAHCatalog host;
    host.SetPath(ifs(kFolder + QStringLiteral("/catalog.xml")));
    host.Load();
    EXPECT_TRUE(host.FindComponent(QStringLiteral("DEMOCOMP")));
    EXPECT_TRUE(host.FindComponent(QStringLiteral("QV400UP")));
}

TEST_F(HostCatalog, ARefusedConnectionIsLoggedAndNotTriedAgainUntilAReset)
{
    CQVApplicationHandler engine;
    engine.ResetState();
    ASSERT_TRUE(sim.setFault("status=401&count=5"));
    EXPECT_EQ(engine.ConnectHost(), 1);
    EXPECT_TRUE(engineLog(engine).contains(QStringLiteral("Error connecting to AS400, status code 401")))
        << engineLog(engine).toStdString();
    sim.clearFault();
    // The fault is cleared and the log emptied, so another attempt would now reach a working host.
    // The answer 1 with no request shows that the engine remembers the refusal.
    requests();
    EXPECT_EQ(engine.ConnectHost(), 1);
    EXPECT_TRUE(requests().isEmpty());
    engine.ResetState();
    EXPECT_EQ(engine.ConnectHost(), 0) << engineLog(engine).toStdString();
    EXPECT_FALSE(requests().isEmpty());
}

TEST_F(HostCatalog, AnEngineThatNeverReadTheHostVersionLeavesTheLocalOne)
{
    // A temporary engine supplies the path and is gone again before the file is written, so it
    // cannot alter the content that is compared.
    const QString local = CQVApplicationHandler().LocalVersionPath();
    qv::test::writeFile(local, versionFile(5));
    const QByteArray before = qv::test::readFile(local);
    {
        CQVApplicationHandler engine;
        engine.ResetState();
        // The host disappears before the first request, so the load fails and no version is ever
        // read. The file is compared after the block, which also covers what the engine's
        // destruction does.
        sim.stop();
        EXPECT_EQ(engine.LoadRemoteCatalog(1), 0);
    }
    EXPECT_EQ(qv::test::readFile(local), before);
}

TEST_F(HostCatalog, TheStartUpCheck)
{
    seed();
    QString folder;
    xfGetAppDataFolder(folder);
    const QString local = folder + QStringLiteral("/catalog.ver");
    // Builds a check with the connection already filled in and marked as known, so that it needs
    // no stored profile. Each call gives a new object, because the check changes its own command
    // line.
    const auto renuvo = [this](const QString& commandLine) {
        auto r = std::make_unique<CZQDRenuvo>(QStringLiteral("QVREPORT"), commandLine);
        r->m_host = m_env->GetHostAndPort();
        r->m_user = QStringLiteral("QVDEMO");
        r->m_password = QStringLiteral("demo");
        r->m_connected = 1;
        return r;
    };
    // `answer` is 1 when an update is due; `asks` tells whether the host may be asked for a file
    // at all.
    struct Case {
        const char* what;
        int host;
        int local;
        const char* commandLine;
        int answer;
        bool asks;
    };
    // The pair 10 and 9 is used both ways round because texts order them the other way: "10" sorts
    // before "9". The last case has a newer host and still answers 0 without a request, since the
    // command line already carries the mark.
    const Case cases[] = {
        {"host newer (numbers, not texts)", 10, 9, "/R:DEMO", 1, true},
        {"host older", 9, 10, "/R:DEMO", 0, true},
        {"equal", 7, 7, "/R:DEMO", 0, true},
        {"checked already", 10, 9, "/R:DEMO /NoRenuvo", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hostFile(kFolder + QStringLiteral("/catalog.ver"), versionFile(c.host));
        // Written anew in each round, so no round depends on the numbers left by the one before.
        qv::test::writeFile(local, versionFile(c.local));
        requests();
        auto r = renuvo(QLatin1String(c.commandLine));
        EXPECT_EQ(r->CheckForUpdates(), c.answer);
        // The mark is added when it is missing and not doubled when it was given, so the count is
        // 1 in both situations.
        EXPECT_EQ(r->m_commandLine.count(QStringLiteral("/NoRenuvo")), 1);
        EXPECT_EQ(!objectsOf(requests(), QStringLiteral("GETIFSOBJ")).isEmpty(), c.asks);
    }

    // No local version: any the host announces is newer.
    QFile::remove(local);
    EXPECT_EQ(renuvo(QStringLiteral("/R:DEMO"))->CheckForUpdates(), 1);

    // The application's command line rides on the setup manager's: in
    // double quotes when it holds a blank; the password never does.
    auto withBlank = renuvo(QStringLiteral("a b"));
    // The arguments are a list, so the quotes around "a b" are part of the /B text itself and not
    // shell quoting. The parameter 1 adds the closing /X; with 0 the /B argument is the last.
    const QStringList arguments = withBlank->SetupManagerArguments(1);
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("/L:QVREPORT"), QStringLiteral("/H:") + m_env->GetHostAndPort(),
                                      QStringLiteral("/U:QVDEMO"), QStringLiteral("/B:QVREPORT:\"a b\""),
                                      QStringLiteral("/X")}));
    EXPECT_EQ(renuvo(QStringLiteral("ab"))->SetupManagerArguments(0).last(), QStringLiteral("/B:QVREPORT:ab"));
    // The search is case-sensitive: the user name QVDEMO does not match the password "demo".
    EXPECT_FALSE(arguments.join(QLatin1Char(' ')).contains(QStringLiteral("demo")));
}

TEST_F(HostCatalog, TheSetupManagerGetsThePasswordOnItsStandardInput)
{
    const QString manager = recordingProgram(QStringLiteral("ZSETUPMGR"));
    CZQDRenuvo renuvo(QStringLiteral("QVREPORT"), QStringLiteral("/R:DEMO"));
    renuvo.m_host = QStringLiteral("as400.example");
    renuvo.m_user = QStringLiteral("QVDEMO");
    renuvo.m_password = QStringLiteral("segreto");
    renuvo.m_connected = 1;
    // The script's files are read as soon as this returns, so the call has to last until the
    // program has ended.
    ASSERT_EQ(renuvo.RunSetupManager(1), 1);
    const QByteArray arguments = qv::test::readFile(manager + QStringLiteral("/args"));
    // The command line holds no blank and therefore stands unquoted after /B. The password is
    // absent here and appears as one line, with its line end, on the standard input.
    EXPECT_EQ(arguments, "/L:QVREPORT\n/H:as400.example\n/U:QVDEMO\n/B:QVREPORT:/R:DEMO\n/X\n");
    EXPECT_FALSE(arguments.contains("segreto"));
    EXPECT_EQ(qv::test::readFile(manager + QStringLiteral("/stdin")), "segreto\n");
}

TEST_F(HostCatalog, WithoutAKnownConnectionOrSetupManagerTheApplicationStartsDirectly)
{
    // Only the application is registered and no ZSETUPMGR, so both halves of the test have to fall
    // back to it.
    const QString application = recordingProgram(QStringLiteral("QVREPORT"));
    // No profile, nothing filled in: the application itself.
    CZQDRenuvo unknown(QStringLiteral("QVREPORT"), QStringLiteral("/R:DEMO \"two words\""));
    ASSERT_EQ(unknown.RunSetupManager(1), 1);
    // The command line is split for the application: the quoted part arrives as one argument,
    // without its quotes.
    EXPECT_EQ(qv::test::readFile(application + QStringLiteral("/args")), "/R:DEMO\ntwo words\n");

    // A connection but no setup manager installed: the application too.
    QFile::remove(application + QStringLiteral("/args"));
    CZQDRenuvo known(QStringLiteral("QVREPORT"), QStringLiteral("/R:DEMO"));
    known.m_host = QStringLiteral("as400.example");
    known.m_user = QStringLiteral("QVDEMO");
    known.m_password = QStringLiteral("segreto");
    known.m_connected = 1;
    ASSERT_EQ(known.RunSetupManager(1), 1);
    EXPECT_EQ(qv::test::readFile(application + QStringLiteral("/args")), "/R:DEMO\n");
    // The setup manager's password hand-over does not apply to the application, which gets an
    // empty standard input even though the password is known.
    EXPECT_EQ(qv::test::readFile(application + QStringLiteral("/stdin")), "");
}

TEST(CatalogVersionReader, ReadsEitherForm)
{
    const QString folder = qv::test::freshFolder(QStringLiteral("verreader"));
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* key;
        qint64 version;
        int found;
    };
    // `found` is 1 only for the XML form, which needs a CATALOG root with a Version attribute; the
    // key plays no part there. Anything else is read as INI by key, giving the number but leaving
    // `found` at 0. An empty value counts as 1 in XML and as 0 in INI.
    const Case cases[] = {
        {"XML, any key", "<?xml version=\"1.0\"?>\n<CATALOG Version=\"7\"/>\n", "WHATEVER", 7, 1},
        {"XML, empty version", "<CATALOG Version=\"\"/>", "CATALOG", 1, 1},
        {"INI", "[CHECK_VERSION]\r\nQUOVANE400=12\r\nOTHER=3\r\n", "QUOVANE400", 12, 0},
        {"INI, other key", "[CHECK_VERSION]\r\nQUOVANE400=12\r\nOTHER=3\r\n", "OTHER", 3, 0},
        {"XML without a version: INI", "<CATALOG/>", "CATALOG", 0, 0},
        {"another root", "<VERSION Version=\"4\"/>", "CATALOG", 0, 0},
        {"INI, empty value", "[CHECK_VERSION]\r\nQUOVANE400=\r\n", "QUOVANE400", 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a file of its own, v1.ver, v2.ver and so on, so no reader can meet the
        // content of another case.
        const QString path = folder + QStringLiteral("/v%1.ver").arg(++n);
        qv::test::writeFile(path, c.bytes);
        CAHCatalogVerReader reader(path, QLatin1String(c.key));
        EXPECT_EQ(reader.m_version, c.version);
        EXPECT_EQ(reader.m_found, c.found);
    }
    EXPECT_EQ(CAHCatalogVerReader(folder + QStringLiteral("/missing.ver"), QStringLiteral("X")).m_version, 0);
}

TEST(ClientComponentNames, KindsAndTheirCatalogNames)
{
    // `known` and the name are separate answers: kind 18 is known and still gives no name, while
    // 15 and 99 are unknown.
    struct Case {
        int kind;
        const char* name;
        bool known;
    };
    for (const Case& c : {Case{3, "QSMAILAGNT", true}, Case{10, "QSIMGCNV", true}, Case{12, "QSDIALER", true},
                          Case{14, "QSSCANNER", true}, Case{23, "QVNOTIFYAGENT", true},
                          Case{26, "ZDIGITALSIGNER", true}, Case{18, "", true}, Case{15, "", false},
                          Case{99, "", false}}) {
        QString name;
        EXPECT_EQ(xfGetClientComponentName(c.kind, name), c.known) << c.kind;
        EXPECT_EQ(name, QLatin1String(c.name)) << c.kind;
    }
    // A known kind may leave the caller's text alone: with 17 the name passed in comes back
    // unchanged.
    QString given = QStringLiteral("GIVEN");
    EXPECT_TRUE(xfGetClientComponentName(17, given));
    EXPECT_EQ(given, QStringLiteral("GIVEN"));
}

TEST_F(HostCatalog, WithAReleaseNameTheSetupManagerDoesNothing)
{
    // Set before the manager is constructed and used, so that both calls below run under the
    // release name.
    m_env->SetGatewayLibrary(QStringLiteral("QUOV4R0450"));
    requests();
    xfSetupManagerEx manager;
    EXPECT_EQ(manager.UpdateCatalog(), 0);
    QString path;
    // The answer 2 means not handled, which leaves the component to the caller. The path stays
    // empty and the host is not contacted at all.
    EXPECT_EQ(manager.InstallComponent(23, path), 2);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(requests().isEmpty());
}

// A version check of a component not installed answers "install" and
// records nothing; a removed host entry answers its place in the catalog.
TEST_F(HostCatalog, ACheckRecordsNothingAndARemovalAnswersThePlaceItHad)
{
    CQVApplicationHandler engine;
    engine.ResetState();
    ASSERT_EQ(engine.LoadRemoteCatalog(1), 1);
    // Comparing the count as well as the name also catches an entry recorded under some other
    // name.
    const int localCount = engine.GetLocalCatalog().GetCount();
    engine.SetComponentName(QStringLiteral("QVNOTIFYAGENT"));
    EXPECT_EQ(engine.CheckVersion(), 1);
    EXPECT_EQ(engine.GetLocalCatalog().GetCount(), localCount);
    EXPECT_FALSE(engine.GetLocalCatalog().FindComponent(QStringLiteral("QVNOTIFYAGENT")));

    // Places count from 1, and 0 stands for not found, so the result can be used as a condition.
    // DeleteRemoteComponent differs: it answers -1 for a name that is no longer there.
    const int place = engine.GetRemoteCatalog().FindComponent(QStringLiteral("QVNOTIFYAGENT"));
    ASSERT_GT(place, 0);
    EXPECT_EQ(engine.DeleteRemoteComponent(QStringLiteral("QVNOTIFYAGENT")), place);
    EXPECT_FALSE(engine.GetRemoteCatalog().FindComponent(QStringLiteral("QVNOTIFYAGENT")));
    EXPECT_FALSE(QFileInfo::exists(ifs(kFolder + QStringLiteral("/QVNOTIFYAGENT.EXE"))));
    EXPECT_EQ(engine.DeleteRemoteComponent(QStringLiteral("QVNOTIFYAGENT")), -1);
}

TEST_F(HostCatalog, TheCatalogCopyIsRefreshedAndTheLiveUpdateProgramInstalledVerified)
{
    SKIP_WITHOUT_XMLLINT();
    const QString localVersion = install + QStringLiteral("/catalog.ver");
    // An older number than the host's 7, so the version check further down can see whether it was
    // raised.
    qv::test::writeFile(localVersion, versionFile(3));
    xfSetupManagerEx manager;
    const int answer = manager.UpdateCatalog();
    // The answer depends on the rights the test runs with. The catalog copy and the program are
    // expected either way, while the raised version number is checked only for the answer 1.
    EXPECT_EQ(answer, xfIsUserAdmin() ? 1 : 2);
    EXPECT_EQ(xmllintErrors(install + QStringLiteral("/rcatalog.xml")), QString());
    EXPECT_EQ(qv::test::readFile(install + QStringLiteral("/qv400up")),
              qv::test::readFile(ifs(kFolder + QStringLiteral("/QV400UP.EXE"))));
    // Without SetPath the catalog loads from its default place, which is the local catalog of this
    // install.
    CAHCatalog local;
    local.Load();
    CAHComponentInfo* entry = nullptr;
    ASSERT_TRUE(local.FindComponent(QStringLiteral("QV400UP"), &entry));
    EXPECT_EQ(entry->m_filePath, install);
    // Recorded under the name it has here, so the next check finds it.
    EXPECT_EQ(entry->m_fileName, QStringLiteral("qv400up"));
    if (answer == 1) {
        EXPECT_EQ(CAHCatalogVerReader(localVersion).m_version, 7);
    }
    EXPECT_FALSE(QFileInfo::exists(m_env->GetTempDirectory() + QStringLiteral("/catalog.ver")));

    // A second run finds the program current and fetches nothing of it.
    requests();
    // A new manager has to find out from the recorded entry alone that the program is current. The
    // host's log must then show no request for QV400UP.
    EXPECT_EQ(xfSetupManagerEx().UpdateUpdater(), 0);
    EXPECT_TRUE(objectsOf(requests(), QStringLiteral("GETIFSOBJ")).filter(QStringLiteral("QV400UP")).isEmpty());
}

// The host road: the client version file counts only with the publisher's
// signature and never lowers the local number; the catalog's live-update
// program older than the installed one is refused with a message.
TEST_F(HostCatalog, UnsignedNumbersAndDowngradesAreRefused)
{
    // Collects the message texts and answers Ok at once, so no box waits for a user and the test
    // can count what would have been shown.
    struct Messages : xfSignOnServices {
        QStringList texts;
        int MessageBox(const QString& text, int) override
        {
            texts << text;
            return Ok;
        }
    } messages;
    xfSetSignOnServices(&messages);
    seed();
    const QString hostVersion = kFolder + QStringLiteral("/quovane400.ver");
    const QString localVersion = install + QStringLiteral("/quovane400.ver");
    struct Case {
        const char* name;
        const char* host;
        bool sign;
        int answer;
        qint64 localAfter;
        const char* refusal;
    };
    // The order matters, as each round starts from the local number the previous one left. The
    // first raises it to 5; then 99 lacks a fitting signature, because the ".sig" of the first
    // round covers other bytes, 3 would lower it, and an equal 5 is neither news nor a refusal.
    const Case cases[] = {
        {"signed and newer", "[CHECK_VERSION]\nQUOVANE400=5\n", true, 1, 5, nullptr},
        {"raised to 99 without the signature", "[CHECK_VERSION]\nQUOVANE400=99\n", false, 0, 5,
         xfComponentRefusal::kUnsignedDescription},
        {"an older signed file", "[CHECK_VERSION]\nQUOVANE400=3\n", true, 0, 5, xfComponentRefusal::kDowngrade},
        {"signed, the same number", "[CHECK_VERSION]\nQUOVANE400=5\n", true, 0, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sign) {
            hostFile(hostVersion, c.host);
            signHostFile(hostVersion);
        } else {
            hostFile(hostVersion, c.host);
        }
        xfSetupManagerEx manager;
        EXPECT_EQ(manager.CheckVersion(1), c.answer);
        EXPECT_EQ(xfSetupManager::ReadVersionNumber(localVersion, QStringLiteral("QUOVANE400")), c.localAfter);
        // Cases without a refusal look for "?" and expect not to find it. An empty text would not
        // do, since every string contains it.
        EXPECT_EQ(manager.LastRefusal().contains(QLatin1String(c.refusal ? c.refusal : "?")), c.refusal != nullptr)
            << manager.LastRefusal().toStdString();
    }

    // The live-update program installed is newer than the catalog's.
    ASSERT_TRUE(QFile::copy(ifs(kFolder + QStringLiteral("/catalog.xml")), install + QStringLiteral("/rcatalog.xml")));
    // Any recognisable bytes will do, since the program is not run. They show afterwards that the
    // file was not overwritten.
    qv::test::writeFile(install + QStringLiteral("/qv400up"), "NEWER PROGRAM");
    {
        CAHCatalog local;
        local.Load();
        auto entry = std::make_unique<CAHComponentInfo>();
        entry->m_name = QStringLiteral("QV400UP");
        entry->m_fileName = QStringLiteral("qv400up");
        entry->m_fileVersion = QStringLiteral("6.0.0.0");
        entry->m_filePath = install;
        // The old entry goes first so that the catalog holds one QV400UP, the one with version
        // 6.0.0.0. It must be saved before the manager is created, which reads the catalog from
        // disk.
        local.RemoveComponent(QStringLiteral("QV400UP"));
        local.AddComponent(std::move(entry));
        local.Save();
    }
    xfSetupManagerEx manager;
    // The answer 0 also stands for a program that is current, so only the refusal text and the
    // message tell that a downgrade was turned down.
    EXPECT_EQ(manager.UpdateUpdater(), 0);
    EXPECT_EQ(qv::test::readFile(install + QStringLiteral("/qv400up")), QByteArray("NEWER PROGRAM"));
    EXPECT_TRUE(manager.LastRefusal().contains(QLatin1String(xfComponentRefusal::kDowngrade)))
        << manager.LastRefusal().toStdString();
    // The hook was set before the loop, so a count of 1 also shows that the version file refusals
    // there raised no message.
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.first().contains(QLatin1String("QV400UP.EXE")));
    // The hook points to a local object and must be withdrawn before that object goes out of
    // scope.
    xfSetSignOnServices(nullptr);
}

TEST_F(HostCatalog, AHostCatalogWithoutTheLiveUpdateEntryLeavesTheLocalVersion)
{
    seed();
    hostFile(kFolder + QStringLiteral("/catalog.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG Version=\"8\"><COMPONENT Name=\"QVNOTIFYAGENT\" "
             "Filename=\"QVNOTIFYAGENT.EXE\" RemotePath=\"/quovane400/zsetupmgr\"/></CATALOG>\n");
    // Signed again after the change, so the catalog is a valid one and the missing QV400UP entry
    // is the only reason for the answer 2.
    signHostFile(kFolder + QStringLiteral("/catalog.xml"));
    const QString localVersion = install + QStringLiteral("/catalog.ver");
    qv::test::writeFile(localVersion, versionFile(3));
    const QByteArray before = qv::test::readFile(localVersion);
    xfSetupManagerEx manager;
    EXPECT_EQ(manager.UpdateCatalog(), 2);
    EXPECT_EQ(qv::test::readFile(localVersion), before);
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/qv400up")));
}

// An installed tree keeps its programs folder for its programs: a component
// of the host catalog, the catalog copy and the version file go to its
// library folder (where its component programs are), with no folder set
// aside for the test; the lookup finds the component there and a second
// lookup fetches nothing.
TEST_F(HostCatalog, AnInstalledTreeKeepsFetchedComponentsAndCatalogsInItsLibraryFolder)
{
    if (!xfIsUserAdmin())
        GTEST_SKIP() << "installing needs an administrator or a running setup service";
    const QString tree = qv::test::freshFolder(QStringLiteral("tree"));
    // The programs folder and the library folder are siblings below one root. Only `bin` is
    // written to the settings, so the library folder has to be derived from it.
    const QString bin = tree + QStringLiteral("/bin");
    const QString library = tree + QStringLiteral("/lib/quovane400");
    QDir().mkpath(bin);
    QDir().mkpath(library);
    xfWriteProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("DirectoryInstallazione"), bin);
    m_env->SetApplicationName(m_env->GetSettingsSection());
    // The product's main install folder lies elsewhere: the library folder
    // is accepted as the running install's own.
    xfSetMainInstallFolder(base + QStringLiteral("/elsewhere"));
    seed();

    // Where the lookup wants it, and where the setup manager puts it.
    EXPECT_EQ(xfFetchedComponentFile(QStringLiteral("QVNOTIFYAGENT.EXE")), library + QStringLiteral("/QVNOTIFYAGENT.EXE"));
    QString path;
    // Kind 23 is QVNOTIFYAGENT, and 0 means that it was installed, with the path filled in.
    ASSERT_EQ(xfSetupManagerEx().InstallComponent(23, path), 0);
    EXPECT_EQ(path, library + QStringLiteral("/QVNOTIFYAGENT.EXE"));
    EXPECT_EQ(qv::test::readFile(path), qv::test::readFile(ifs(kFolder + QStringLiteral("/QVNOTIFYAGENT.EXE"))));
    EXPECT_TRUE(QFileInfo::exists(library + QStringLiteral("/rcatalog.xml")));
    EXPECT_EQ(CAHCatalogVerReader(library + QStringLiteral("/catalog.ver")).m_version, 7);
    // Hidden entries are listed too, so not even a temporary or dot file may be left among the
    // programs.
    EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // The next start looks it up again: found where it was put, nothing
    // fetched.
    requests();
    // Starts empty, so the path compared below can come only from this second lookup and not from
    // the installation.
    QString found;
    ASSERT_TRUE(m_env->GetComponentPath(23, found, 0)) << xfLastComponentError().toStdString();
    EXPECT_EQ(found, path);
    EXPECT_TRUE(objectsOf(requests(), QStringLiteral("GETIFSOBJ")).isEmpty());
}

TEST_F(HostCatalog, InstallingAComponentByKind)
{
    xfSetupManagerEx manager;
    QString path;
    // The client's own programs never come from the host.
    EXPECT_EQ(manager.InstallComponent(2, path), 2);
    EXPECT_TRUE(requests().isEmpty());
    // Without the rights the component is passed back to the caller before any request is made, so
    // the rest of the test does not apply.
    if (!xfIsUserAdmin()) {
        // Neither an administrator nor a running setup service.
        EXPECT_EQ(manager.InstallComponent(23, path), 2);
        EXPECT_TRUE(requests().isEmpty());
        return;
    }
    ASSERT_EQ(manager.InstallComponent(23, path), 0);
    EXPECT_EQ(path, install + QStringLiteral("/QVNOTIFYAGENT.EXE"));
    EXPECT_EQ(qv::test::readFile(path), qv::test::readFile(ifs(kFolder + QStringLiteral("/QVNOTIFYAGENT.EXE"))));
    EXPECT_EQ(CAHCatalogVerReader(install + QStringLiteral("/catalog.ver")).m_version, 7);

    // A component that is not what the signed catalog describes is not
    // handled: the caller's own download runs.
    QFile::remove(path);
    hostFile(kFolder + QStringLiteral("/QVNOTIFYAGENT.EXE"), "#!/bin/sh\nexit 1\n");
    {
        // The recorded entry has to go along with the file, so that the component counts as not
        // installed and the changed host file is really considered.
        CAHCatalog local;
        local.Load();
        local.RemoveComponent(QStringLiteral("QVNOTIFYAGENT"));
        local.Save();
    }
    // The same variable still holds the path of the first installation, so it is emptied before
    // the call that is to be refused.
    path.clear();
    EXPECT_EQ(manager.InstallComponent(23, path), 2);
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/QVNOTIFYAGENT.EXE")));
}

} // namespace
