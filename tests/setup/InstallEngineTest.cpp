// The install engine against a folder of signed files: what is due, where
// it goes, what is refused, what a product install records, and its log.
#include "InstallTestSupport.h"

#include "foundation/CQuovaneRegistry.h"
#include "setup/core/CXPGMFile.h"
#include "setup/core/CXPKTFile.h"

#include <QDirIterator>

namespace {

const char* kViewer = "<COMPONENT Name=\"VIEWER\" Filename=\"viewer.bin\" FileVersion=\"%1\" MTime=\"%2\" "
                      "RemotePath=\"/quovane400/setup\" Description=\"Viewer\"/>";

// Extra attributes go in two characters before the end, that is just before the closing "/>", so
// the template has to end that way. With Size="999" as `extra` the entry closes as
// Description="Viewer" Size="999"/>; without it the filled-in template is returned as it is.
QString viewerEntry(const QString& version, const QString& mtime, const QString& extra = QString())
{
    QString entry = QString::fromLatin1(kViewer).arg(version, mtime);
    if (!extra.isEmpty())
        entry.insert(entry.size() - 2, QLatin1Char(' ') + extra);
    return entry;
}

} // namespace

using InstallEngine = InstallTest;

TEST_F(InstallEngine, AComponentOnlyInTheRemoteCatalogInstallsWithoutForce)
{
    hostFile(QStringLiteral("viewer.bin"), "viewer 2");
    FolderEngine engine(host);
    loadRemote(engine, viewerEntry(QStringLiteral("2.0.0.0"), QStringLiteral("2024/03/05 10:00:00")));
    engine.SetComponentName(QStringLiteral("VIEWER"));

    ASSERT_EQ(1, engine.InstallComponent(install, download, false, false, false));
    EXPECT_EQ("viewer 2", contents(install + QStringLiteral("/viewer.bin")));
    EXPECT_FALSE(QFile::exists(download + QStringLiteral("/viewer.bin")));
    EXPECT_EQ(QStringList({QStringLiteral("/quovane400/setup/viewer.bin")}), engine.requests);
    CAHComponentInfo* local = nullptr;
    ASSERT_TRUE(engine.GetLocalCatalog().FindComponent(QStringLiteral("VIEWER"), &local));
    EXPECT_EQ(install, local->m_filePath);
    EXPECT_EQ(QStringLiteral("2.0.0.0"), local->m_fileVersion);
}

// What is installed over a recorded install, by versions and times.
TEST_F(InstallEngine, VersionsAndTimesDecideWhatIsDue)
{
    struct Case {
        const char* name;
        const char* localVersion;
        const char* localTime;
        const char* remoteVersion;
        const char* remoteTime;
        bool installs;
    };
    const Case cases[] = {
        {"equal versions, newer remote time", "1.2.3.4", "2024/03/05 10:00:00", "1.2.3.4", "2024/03/06 10:00:00", true},
        {"equal versions and times", "1.2.3.4", "2024/03/05 10:00:00", "1.2.3.4", "2024/03/05 10:00:00", false},
        {"no recorded version", "", "2024/03/05 10:00:00", "1.0.0.0", "2020/01/01 00:00:00", true},
        {"newer remote version", "1.2.3.300", "2024/03/05 10:00:00", "1.2.4.0", "2020/01/01 00:00:00", true},
        {"older remote version", "1.2.4.0", "2024/03/05 10:00:00", "1.2.3.300", "2025/01/01 00:00:00", false},
    };
    hostFile(QStringLiteral("viewer.bin"), "remote");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(logFolder).removeRecursively();
        // Put back for each row, as a row that installs leaves "remote" here and the next one
        // would start from the wrong contents.
        ASSERT_TRUE(qv::test::writeFile(install + QStringLiteral("/viewer.bin"), "installed"));
        FolderEngine engine(host);
        // An empty version drops the whole attribute rather than writing FileVersion="", so the
        // third row has a record without one. FilePath names the folder where viewer.bin was just
        // written, so the record and the disk agree.
        loadLocal(engine,
                  QStringLiteral("<COMPONENT Name=\"VIEWER\" Filename=\"viewer.bin\" FilePath=\"%1\" %2 MTime=\"%3\"/>")
                      .arg(install,
                           *c.localVersion ? QStringLiteral("FileVersion=\"%1\"").arg(QLatin1String(c.localVersion))
                                           : QString(),
                           QLatin1String(c.localTime)));
        loadRemote(engine, viewerEntry(QLatin1String(c.remoteVersion), QLatin1String(c.remoteTime)));
        engine.SetComponentName(QStringLiteral("VIEWER"));

        // 1 is the answer when nothing was due as well, so it cannot tell the two outcomes apart;
        // the file's contents and the log line do.
        EXPECT_EQ(1, engine.InstallComponent(install, download, false, false, false));
        EXPECT_EQ(c.installs ? "remote" : "installed", contents(install + QStringLiteral("/viewer.bin")));
        EXPECT_EQ(!c.installs, installLog().contains(
                                   QStringLiteral("An updated version of \"VIEWER\" is already installed. Doing nothing")));
    }
}

TEST_F(InstallEngine, UpdateIfExistSkipsAFileThatIsNowhereUnlessThePresenceTestIsSkipped)
{
    hostFile(QStringLiteral("viewer.bin"), "viewer");
    // The order counts: the round with the presence test runs first, while no viewer.bin is
    // installed. The second round puts one there, and a presence test after it would find the
    // file.
    for (const bool skipPresenceTest : {false, true}) {
        SCOPED_TRACE(skipPresenceTest);
        FolderEngine engine(host);
        loadRemote(engine, viewerEntry(QStringLiteral("1.0.0.0"), QStringLiteral("2024/03/05 10:00:00"),
                                       QStringLiteral("UpdateIfExist=\"Y\"")));
        engine.SetComponentName(QStringLiteral("VIEWER"));
        EXPECT_EQ(1, engine.InstallComponent(install, download, false, false, skipPresenceTest));
        EXPECT_EQ(skipPresenceTest, QFile::exists(install + QStringLiteral("/viewer.bin")));
        EXPECT_EQ(skipPresenceTest, !engine.requests.isEmpty());
    }
}

// Shared="Yes" outranks two other answers here, the destination passed in and the entry's own
// DestinationSubdir, and the record names the folder really used. The entry has neither version
// nor time, which does not hold up a first install.
TEST_F(InstallEngine, ASharedComponentGoesToTheSharedFolderWhateverTheDestination)
{
    hostFile(QStringLiteral("common.bin"), "common");
    FolderEngine engine(host);
    loadRemote(engine, QStringLiteral("<COMPONENT Name=\"COMMON\" Filename=\"common.bin\" Shared=\"Yes\" "
                                      "DestinationSubdir=\"elsewhere\"/>"));
    engine.SetComponentName(QStringLiteral("COMMON"));

    ASSERT_EQ(1, engine.InstallComponent(install + QStringLiteral("/sub"), download, false, false, false));
    EXPECT_EQ("common", contents(shared + QStringLiteral("/common.bin")));
    EXPECT_FALSE(QFile::exists(install + QStringLiteral("/sub/common.bin")));
    CAHComponentInfo* local = nullptr;
    ASSERT_TRUE(engine.GetLocalCatalog().FindComponent(QStringLiteral("COMMON"), &local));
    EXPECT_EQ(shared, local->m_filePath);
}

// A file that is not the one the signed catalog describes (size and hash)
// never reaches the folder.
TEST_F(InstallEngine, RefusedDownloadsInstallNothing)
{
    struct Case {
        const char* name;
        const char* sizeAttribute;
        std::function<void()> prepare;
    };
    const QString file = host + QStringLiteral("/viewer.bin");
    // "VIEWER" and "viewer" are both six bytes long, so the size cannot give the first row away.
    // The second row claims 999 bytes for the same six.
    const Case cases[] = {
        {"another file under this name", "", [&] { qv::test::writeFile(file, "VIEWER"); }},
        {"size other than the catalog's", "Size=\"999\"", [] {}},
        {"a hash other than the file's", "SHA256=\"0000000000000000000000000000000000000000000000000000000000000000\"",
         [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(logFolder).removeRecursively();
        hostFile(QStringLiteral("viewer.bin"), "viewer");
        FolderEngine engine(host);
        loadRemote(engine, viewerEntry(QStringLiteral("1.0.0.0"), QStringLiteral("2024/03/05 10:00:00"),
                                       QLatin1String(c.sizeAttribute)));
        // Runs between loading the catalog and installing, so the hosted file changes after the
        // catalog is in place. The hostFile call at the top of the loop puts "viewer" back for the
        // next row.
        c.prepare();
        engine.SetComponentName(QStringLiteral("VIEWER"));

        EXPECT_EQ(0, engine.InstallComponent(install, download, false, false, false));
        EXPECT_FALSE(QFile::exists(install + QStringLiteral("/viewer.bin")));
        EXPECT_TRUE(QDir(download).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_TRUE(installLog().contains(QStringLiteral("ERROR TRANSFERING /quovane400/setup/viewer.bin")))
            << installLog().toStdString();
    }
}

TEST_F(InstallEngine, CatalogTextsThatWouldLeaveTheFoldersInstallNothing)
{
    hostFile(QStringLiteral("x.bin"), "x");
    // The texts leave by different attributes: parent steps in FilePath, one in Filename, a
    // subfolder in Filename and a parent step in DestinationSubdir. The third would still end
    // below the destination and is refused all the same, because a Filename has to be a plain
    // name.
    const QString entries[] = {
        QStringLiteral("<COMPONENT Name=\"X\" Filename=\"x.bin\" FilePath=\"../../x\"/>"),
        QStringLiteral("<COMPONENT Name=\"X\" Filename=\"../x.bin\"/>"),
        QStringLiteral("<COMPONENT Name=\"X\" Filename=\"sub/x.bin\"/>"),
        QStringLiteral("<COMPONENT Name=\"X\" Filename=\"x.bin\" DestinationSubdir=\"../up\"/>"),
    };
    for (const QString& entry : entries) {
        SCOPED_TRACE(entry.toStdString());
        FolderEngine engine(host);
        loadRemote(engine, entry);
        engine.SetComponentName(QStringLiteral("X"));
        // True for the first flag, unlike the other InstallComponent calls here, shows that the
        // flag does not lift the checks on names and folders. The empty request list then shows
        // that the refusal comes before any download.
        EXPECT_EQ(0, engine.InstallComponent(install, download, true, false, false));
        EXPECT_TRUE(engine.requests.isEmpty());
    }
    QStringList written;
    // Searches everything below `base` rather than the likely targets, so a copy in an unexpected
    // folder shows up too. The hosted original has to be found, which proves that the search
    // itself works.
    QDirIterator it(base, {QStringLiteral("x.bin")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << it.next();
    EXPECT_EQ(QStringList{host + QStringLiteral("/x.bin")}, written);
}

TEST_F(InstallEngine, AProductInstallRecordsTheProductAndLogsItsSteps)
{
    hostFile(QStringLiteral("qvdemo.bin"), "product");
    hostFile(QStringLiteral("viewer.bin"), "viewer");
    const QString demo = install + QStringLiteral("/demo");
    // The packet asks for three files: the product's own, VIEWER and EXTRA. The remote catalog
    // below offers the first two, under the names QVDEMO and VIEWER.
    const CXPKTFile packet(packetFile(QStringLiteral("Name=\"QVDEMO\" Filename=\"qvdemo.bin\" ProductVersion=\"2.1\" "
                                                     "Description=\"Demo product\" InstallPath=\"%1\"")
                                          .arg(demo),
                                      QStringLiteral("<COMPONENTS>"
                                                     "<COMPONENT Name=\"VIEWER\" Filename=\"viewer.bin\" "
                                                     "FileVersion=\"1.2.3.4\"/>"
                                                     "<COMPONENT Name=\"EXTRA\" Filename=\"extra.bin\"/>"
                                                     "</COMPONENTS>")));
    FolderEngine engine(host);
    loadRemote(engine, QStringLiteral("<COMPONENT Name=\"QVDEMO\" Filename=\"qvdemo.bin\" FilePath=\"%1\"/>").arg(demo)
                           + viewerEntry(QStringLiteral("1.2.3.4"), QStringLiteral("2024/03/05 10:00:00")));

    // EXTRA is in no catalog: the product is not whole.
    EXPECT_EQ(0, engine.InstallProduct(packet, false, false));
    // The 0 above tells of an incomplete product, not of one rolled back: the two files that could
    // be fetched stay in InstallPath.
    EXPECT_EQ("product", contents(demo + QStringLiteral("/qvdemo.bin")));
    EXPECT_EQ("viewer", contents(demo + QStringLiteral("/viewer.bin")));

    CQuovaneRegistry registry;
    const QString code = QStringLiteral("QVDEMO");
    for (const auto& [name, expected] : {std::pair{"DirectoryInstallazione", demo}, std::pair{"InstallDirectory", demo},
                                         std::pair{"CurrentVersion", QStringLiteral("2.1")},
                                         std::pair{"FileName", QStringLiteral("qvdemo.bin")}}) {
        QString value;
        EXPECT_TRUE(registry.GetApplicationValue(code, QLatin1String(name), value)) << name;
        EXPECT_EQ(expected, value) << name;
    }
    QString viewerVersion;
    registry.GetApplicationValue(QStringLiteral("VIEWER"), QStringLiteral("CurrentVersion"), viewerVersion);
    EXPECT_EQ(QStringLiteral("1.2.3.4"), viewerVersion);

    const qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
    QString publisher;
    EXPECT_TRUE(machine.readString(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QVDEMO"),
                                   QStringLiteral("Publisher"), publisher));
    EXPECT_EQ(QStringLiteral("Quovane Italia"), publisher);

    CXPGMFile products;
    products.Load();
    EXPECT_GT(products.FindProduct(code), 0);
    EXPECT_TRUE(QFileInfo(products.GetPath()).fileName() == QLatin1String("zqdpgm.xml"));

    CAHCatalog local(engine.GetLocalCatalog().GetPath());
    CAHComponentInfo* extra = nullptr;
    ASSERT_TRUE(local.FindComponent(QStringLiteral("EXTRA"), &extra));
    // The failed EXTRA has a record as well, marked with type 2, so an entry in the local catalog
    // does not by itself prove that the file is installed.
    EXPECT_EQ(2, extra->m_type);
    CAHComponentInfo* viewer = nullptr;
    ASSERT_TRUE(local.FindComponent(QStringLiteral("VIEWER"), &viewer));
    EXPECT_EQ(demo, viewer->m_filePath);

    const QString log = installLog();
    // Holds the place of the last line found. Searching on from there checks the order of the
    // steps and not just their presence.
    qsizetype at = 0;
    for (const char* line : {"PRODUCT INSTALLATION: QVDEMO", "Installing VIEWER", "Downloading /quovane400/setup/viewer.bin",
                             "Registering VIEWER", "EXTRA installation FAILED!"}) {
        const qsizetype found = log.indexOf(QLatin1String(line), at);
        EXPECT_GE(found, at) << line << "\n" << log.toStdString();
        // A missing line gives -1, which as a start position would mean the last character of the
        // log. Taking the larger value keeps the old place, say 120, so one missing line does not
        // make the lines after it fail too.
        at = std::max(at, found);
    }
    // Without the multiline option ^ matches at the start of the log alone, so the stamped product
    // line has to be the very first.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d PRODUCT INSTALLATION"))
                    .match(log)
                    .hasMatch());

    // Nothing installed is writable by anyone but its owner.
    QProcess find;
    // The slash form matches when either write bit, the group's or the others', is set: a file of
    // mode 0644 is passed over, one of 0664 would be listed.
    find.start(QStringLiteral("find"), {install, shared, QStringLiteral("-perm"), QStringLiteral("/022")});
    ASSERT_TRUE(find.waitForFinished());
    EXPECT_EQ(QByteArray(), find.readAllStandardOutput());
}

TEST_F(InstallEngine, EachRunStartsALogAndKeepsTwoOlderOnes)
{
    // Building a handler starts the new log, so the older ones shift by one each time. Run 1 is
    // moved to .1 when run 2 starts and to .2 when run 3 starts, which leaves run 2 in .1.
    for (int run = 1; run <= 3; ++run) {
        CApplicationHandler engine;
        engine.Log(QStringLiteral("run %1").arg(run));
    }
    EXPECT_TRUE(installLog().contains(QLatin1String("run 3")));
    EXPECT_TRUE(contents(logFolder + QStringLiteral("/ZSetupMgr.1.log")).contains("run 2"));
    EXPECT_TRUE(contents(logFolder + QStringLiteral("/ZSetupMgr.2.log")).contains("run 1"));
}

TEST_F(InstallEngine, ErrorTextsOfTheTableOnly)
{
    CApplicationHandler engine;
    engine.SetError(-52);
    EXPECT_EQ(QStringLiteral("Il componente richiesto non esiste"), engine.GetErrorText());
    EXPECT_TRUE(installLog().contains(QLatin1String("Il componente richiesto non esiste")));
    engine.SetError(-7000);
    // Taken after SetError, so the comparison below covers GetErrorText alone: a code without a
    // text must not add a line.
    const QString before = installLog();
    EXPECT_EQ(QString(), engine.GetErrorText());
    EXPECT_EQ(before, installLog());
}

// The packet's commands: an archive that would reach outside the folder is
// not unpacked, a script runs in the folder with a bare environment.
TEST_F(InstallEngine, PackageCommandsUnpackSafelyAndRunScriptsInABareEnvironment)
{
    // Beside the ordinary ok.txt the archive holds a parent step, an absolute name and a symbolic
    // link. create_system 3 marks the entry as made on Unix, where the upper 16 bits of
    // external_attr are the file mode; 0o120000 within that mode is the link type, and the entry's
    // data is the link's target.
    const QString zipMaker = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.writestr('ok.txt', 'ok')\n"
        "z.writestr('../evil', 'evil')\n"
        "z.writestr('/abs', 'abs')\n"
        "link = zipfile.ZipInfo('link')\n"
        "link.create_system = 3\n"
        "link.external_attr = 0o120777 << 16\n"
        "z.writestr(link, '/etc/passwd')\n"
        "z.close()\n");
    ASSERT_EQ(0, QProcess::execute(QStringLiteral("python3"),
                                   {QStringLiteral("-c"), zipMaker, host + QStringLiteral("/docs.zip")}));
    // Both outputs have relative names, so the place where they turn up tells in which folder the
    // script ran.
    hostFile(QStringLiteral("setup.sh"), "pwd > where.txt\nenv > env.txt\n");
    qputenv("QV_NOT_FOR_SCRIPTS", "secret");

    const QString demo = install + QStringLiteral("/demo");
    const CXPKTFile packet(packetFile(QStringLiteral("Name=\"QVDOCS\" Description=\"Docs\" InstallPath=\"%1\"").arg(demo),
                                      QStringLiteral("<COMPONENTS>"
                                                     "<COMPONENT Name=\"DOCS\" Filename=\"docs.zip\"/>"
                                                     "<COMPONENT Name=\"SCRIPT\" Filename=\"setup.sh\"/>"
                                                     "</COMPONENTS><RUN_POST_INSTALL>"
                                                     "<COMMAND ComponentName=\"DOCS\" Action=\"unzip\"/>"
                                                     "<COMMAND ComponentName=\"SCRIPT\" Action=\"runbatch\"/>"
                                                     "</RUN_POST_INSTALL>")));
    FolderEngine engine(host);
    loadRemote(engine, QStringLiteral("<COMPONENT Name=\"DOCS\" Filename=\"docs.zip\"/>"
                                      "<COMPONENT Name=\"SCRIPT\" Filename=\"setup.sh\"/>"));
    // The unzip command comes first and is refused, yet the script's output is expected below: a
    // failed command does not keep the next one from running.
    engine.InstallProduct(packet, false, false);
    qunsetenv("QV_NOT_FOR_SCRIPTS");

    QStringList unpacked = QDir(demo).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    unpacked.sort();
    // The archive with entries outside the folder is refused whole.
    EXPECT_EQ(QStringList({QStringLiteral("docs.zip"), QStringLiteral("env.txt"), QStringLiteral("setup.sh"),
                           QStringLiteral("where.txt")})
                  .join(QLatin1Char(',')),
              unpacked.join(QLatin1Char(',')));
    // Unpacked from demo, "../evil" would land in install, one level above the folder listed, so
    // the list cannot show it.
    EXPECT_FALSE(QFile::exists(install + QStringLiteral("/evil")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/abs")));

    EXPECT_EQ(demo.toLocal8Bit() + '\n', contents(demo + QStringLiteral("/where.txt")));
    QStringList names;
    for (const QByteArray& line : contents(demo + QStringLiteral("/env.txt")).split('\n'))
        if (line.contains('='))
            names << QString::fromLocal8Bit(line.left(line.indexOf('=')));
    // The shell's own variables aside, only what the script was given.
    for (const char* own : {"PWD", "OLDPWD", "SHLVL", "_"})
        names.removeAll(QLatin1String(own));
    names.sort();
    // Works as a list of permitted names, so QV_NOT_FOR_SCRIPTS or another variable inherited from
    // the test process fails here and is printed by name.
    for (const QString& name : names)
        EXPECT_TRUE(name == QLatin1String("PATH") || name == QLatin1String("HOME") || name == QLatin1String("LANG"))
            << name.toStdString();
    // Keeps the loop above from passing on nothing: an empty env.txt would give it no name to
    // object to.
    EXPECT_TRUE(names.contains(QLatin1String("PATH")));
}

TEST_F(InstallEngine, APacketCommandRunsOnlyAFileThisEngineInstalled)
{
    const QString demo = install + QStringLiteral("/demo");
    QDir().mkpath(demo);
    // Placed by hand, never verified: the command refuses it.
    ASSERT_TRUE(qv::test::writeFile(demo + QStringLiteral("/setup.sh"), "touch ran.txt\n"));
    // Registers the folder and file name, so the refusal below cannot be put down to a component
    // that is not recorded.
    ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("SCRIPT"), demo, QStringLiteral("setup.sh")));
    CXPKTFile packet;
    packet.SetProductCode(QStringLiteral("QVDOCS"));
    auto component = std::make_unique<CXPKTFileComponent>();
    component->m_name = QStringLiteral("SCRIPT");
    component->m_fileName = QStringLiteral("setup.sh");
    packet.AddComponent(std::move(component));
    CXPKTFileCommand command;
    command.m_componentName = QStringLiteral("SCRIPT");
    command.m_action = QStringLiteral("runbatch");

    // This handler has installed nothing, which is the difference from the packet test above,
    // where a script with the same action does run. A started script would leave ran.txt behind,
    // so its absence says more than the answer 0.
    CApplicationHandler engine;
    EXPECT_EQ(0, engine.RunPackageCommand(command, packet));
    EXPECT_FALSE(QFile::exists(demo + QStringLiteral("/ran.txt")));
}

TEST_F(InstallEngine, InstallFoldersByCatalogFlagsStayInsideTheInstallFolders)
{
    FolderEngine engine(host);
    loadRemote(engine, QStringLiteral("<COMPONENT Name=\"SHARED\" Filename=\"s.bin\" Shared=\"Yes\"/>"
                                      "<COMPONENT Name=\"SYSTEM\" Filename=\"s.dll\" System=\"Yes\"/>"
                                      "<COMPONENT Name=\"CUSTOM\" Filename=\"c.bin\" AllowCustomPath=\"Yes\" "
                                      "DestinationSubdir=\"tools\"/>"
                                      "<COMPONENT Name=\"MAIN\" Filename=\"m.bin\" DestinationSubdir=\"docs\\en\"/>"
                                      "<COMPONENT Name=\"UP\" Filename=\"u.bin\" DestinationSubdir=\"..\\..\"/>"));
    const QString demo = install + QStringLiteral("/demo");
    QString programs;
    xfGetProgramFilesFolder(programs, 0);
    QString setupManager;
    xfGetSetupManagerFolder(setupManager);
    // CUSTOM joins its upper-cased subfolder to the folder passed in, so demo and "tools" give
    // demo/TOOLS. MAIN may not take a custom path: demo is set aside with a notice in the log, and
    // docs\en becomes install/docs/en with its case kept. UP climbs out and gets an empty answer.
    // UNKNOWN is in no catalog and keeps the default folder when that lies inside the install
    // folders, otherwise its answer is empty too.
    const struct {
        const char* name;
        QString defaultFolder;
        QString expected;
    } cases[] = {
        {"SHARED", demo, shared},
        {"SYSTEM", demo, xfProductSystemFolder()},
        {"CUSTOM", demo, demo + QStringLiteral("/TOOLS")},
        {"MAIN", demo, install + QStringLiteral("/docs/en")},
        {"UP", demo, QString()},
        {"UNKNOWN", demo, demo},
        {"UNKNOWN", base + QStringLiteral("/outside"), QString()},
        {"ZSETUPMGR", demo, setupManager},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, engine.GetInstallFolder(QLatin1String(c.name), c.defaultFolder))
            << c.name << " " << c.defaultFolder.toStdString();
    EXPECT_TRUE(installLog().contains(QLatin1String("NOTICE: custom installation path not enabled for MAIN")));
    // The folder expected for ZSETUPMGR comes from xfGetSetupManagerFolder itself, so the table
    // shows only that the two agree. These checks settle where that folder lies.
    EXPECT_TRUE(xfIsUnderInstallRoot(setupManager));
    EXPECT_TRUE(setupManager.startsWith(programs));
}

TEST_F(InstallEngine, AnInstalledFileTellsItsSizeTimeAndRecordedVersion)
{
    hostFile(QStringLiteral("viewer.bin"), "viewer 2");
    FolderEngine engine(host);
    loadRemote(engine, viewerEntry(QStringLiteral("2.0.0.7"), QStringLiteral("2024/03/05 10:00:00")));
    engine.SetComponentName(QStringLiteral("VIEWER"));
    ASSERT_EQ(1, engine.InstallComponent(install, download, false, false, false));

    CAHComponentInfo found;
    found.m_fileName = QStringLiteral("viewer.bin");
    found.m_filePath = install;
    EXPECT_EQ(0, engine.ReadComponentFileInfo(found, false));
    EXPECT_EQ(8, found.m_size);
    EXPECT_EQ(QStringLiteral("2.0.0.7"), found.m_fileVersion);

    CAHComponentInfo missing;
    missing.m_fileName = QStringLiteral("AGENT.EXE");
    missing.m_filePath = install;
    // A missing file answers -3, yet the version comes back filled with 1.0.0.1. A caller has to
    // go by the answer and not by the presence of a version.
    EXPECT_EQ(-3, engine.ReadComponentFileInfo(missing, true));
    EXPECT_EQ(QStringLiteral("1.0.0.1"), missing.m_fileVersion);
    EXPECT_TRUE(installLog().contains(QLatin1String("AGENT.EXE doesn't exists")));
}
