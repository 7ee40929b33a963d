// Placing component files: the log writer, target folders, files that
// cannot be replaced now, the pending list and copies left elsewhere.
#include "InstallTestSupport.h"

#include "foundation/xfModuleLog.h"

#include <unistd.h>

namespace {

// A folder whose entries cannot be changed, even by root (who ignores
// modes): immutable while root, 0555 otherwise. Undone on destruction.
class LockedFolder
{
public:
    explicit LockedFolder(const QString& folder) : m_folder(folder)
    {
        if (::geteuid() == 0)
            m_locked = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
        else
            m_locked = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Only a folder that really refuses a new entry counts.
        const QString probe = folder + QStringLiteral("/probe");
        if (m_locked && qv::test::writeFile(probe, "x")) {
            QFile::remove(probe);
            m_locked = false;
        }
    }
    // Runs whether or not the lock took hold, also when the test leaves early through a skip. A
    // folder left locked could not take the pending file afterwards, nor be emptied.
    ~LockedFolder()
    {
        if (::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
        else
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool IsLocked() const { return m_locked; }

private:
    QString m_folder;
    bool m_locked = false;
};

// Keeps the permission bits together with the setuid, setgid and sticky bits, so 0600 matches only
// when none of those is set. A path that cannot be read gives -1, which equals no mode, and a
// missing file fails the comparison.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// An entry is one line, the kept copy and its target parted by a tab, so counting line ends counts
// the entries.
int pendingCount()
{
    const QByteArray list = qv::test::readFile(xfPendingReplacementsFile());
    return int(list.count('\n'));
}

} // namespace

using InstallHelpers = InstallTest;

TEST_F(InstallHelpers, ABareLogNameLandsInTheLogFolderWithItsTimeStamp)
{
    xfTraceToFileW(QStringLiteral("helpers.log"), QStringLiteral("first line"));
    // Longer than a line may be: the writer cuts it so that 4095 characters remain before the line
    // end. The split below gives three parts for two lines, the last one being the empty text
    // after the final line end.
    xfTraceToFile(QStringLiteral("helpers.log"), QByteArray(5000, 'x'));
    const QList<QByteArray> lines = qv::test::readFile(logFolder + QStringLiteral("/helpers.log")).split('\n');
    ASSERT_EQ(3, lines.size());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d first line$"))
                    .match(QString::fromLatin1(lines[0]))
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(4095, lines[1].size());
    EXPECT_EQ(0600, modeOf(logFolder + QStringLiteral("/helpers.log")));
}

TEST_F(InstallHelpers, TheFoundationsModuleLogWritesThroughTheSetupsWriter)
{
    // Has to come before the write, which reaches the setup's log folder through the hook. The
    // blank checked before the text below is the one that follows the time stamp.
    xfInstallSetupHooks();
    xfWriteModuleLogLine(QStringLiteral("module.log"), QStringLiteral("through the hook"));
    EXPECT_TRUE(qv::test::readFile(logFolder + QStringLiteral("/module.log")).endsWith(" through the hook\n"));
}

TEST_F(InstallHelpers, TargetFoldersByExtensionForFilesNotYetPresent)
{
    const QString system = xfProductSystemFolder();
    // The extension picks the folder, in capitals or not: .SYS goes to Drivers below the system
    // folder, .OCX and .dll to the system folder itself, and .bin stays in the folder asked for.
    // With no copy present, the current folder and the destination come out the same.
    const struct {
        const char* file;
        QString folder;
    } cases[] = {
        {"driver.SYS", system + QStringLiteral("/Drivers")},
        {"control.OCX", system},
        {"library.dll", system},
        {"program.bin", install},
    };
    for (const auto& c : cases) {
        QString current, destination;
        EXPECT_EQ(1, xfFindTargetFolder(QLatin1String(c.file), install, current, destination));
        EXPECT_EQ(c.folder, current) << c.file;
        EXPECT_EQ(c.folder, destination) << c.file;
    }
    // An existing copy keeps its place.
    ASSERT_TRUE(qv::test::writeFile(shared + QStringLiteral("/driver.SYS"), "old"));
    QString current, destination;
    xfFindTargetFolder(QStringLiteral("driver.SYS"), install, current, destination);
    EXPECT_EQ(shared, current);

    // And the file goes where the extension says.
    QFile::remove(shared + QStringLiteral("/driver.SYS"));
    QDir().mkpath(download);
    ASSERT_TRUE(qv::test::writeFile(download + QStringLiteral("/driver.SYS"), "driver"));
    QString placed;
    EXPECT_EQ(0, xfInstallComponentFile(QStringLiteral("driver.SYS"), download, install, placed, false, false));
    // Not "System" nor "Shared": the destination folder.
    EXPECT_EQ(install, placed);
    // Written again because placing a file takes it out of the download folder.
    ASSERT_TRUE(qv::test::writeFile(download + QStringLiteral("/driver.SYS"), "driver"));
    // True for the first flag sends the file to the system folder itself, not to the Drivers
    // subfolder that xfFindTargetFolder names for .SYS. The copy that the call before left in
    // install has to go, so that one driver.SYS remains.
    EXPECT_EQ(0, xfInstallComponentFile(QStringLiteral("driver.SYS"), download, install, placed, true, false));
    EXPECT_EQ(system, placed);
    EXPECT_FALSE(QFile::exists(install + QStringLiteral("/driver.SYS")));
}

TEST_F(InstallHelpers, ACopyInAnotherSearchFolderIsDeletedThere)
{
    ASSERT_TRUE(qv::test::writeFile(shared + QStringLiteral("/tool.bin"), "old copy"));
    QDir().mkpath(download);
    ASSERT_TRUE(qv::test::writeFile(download + QStringLiteral("/tool.bin"), "new"));
    // Not created beforehand, so the helper has to make the folder before it can place the file.
    const QString destination = install + QStringLiteral("/tools");
    QString placed;
    EXPECT_EQ(0, xfInstallComponentFile(QStringLiteral("tool.bin"), download, destination, placed, false, false));
    EXPECT_EQ(destination, placed);
    EXPECT_EQ("new", qv::test::readFile(destination + QStringLiteral("/tool.bin")));
    EXPECT_FALSE(QFile::exists(shared + QStringLiteral("/tool.bin")));
    EXPECT_FALSE(QFile::exists(download + QStringLiteral("/tool.bin")));
}

TEST_F(InstallHelpers, ATargetThatCannotBeReplacedKeepsItsContentsAndIsScheduledOnce)
{
    const QString folder = install + QStringLiteral("/locked");
    QDir().mkpath(folder);
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/busy.bin"), "old"));
    QDir().mkpath(download);
    {
        LockedFolder lock(folder);
        // The skip returns from the test, and the destructor of `lock` still undoes what was
        // changed.
        if (!lock.IsLocked())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        // The second round meets an entry already in the list for the same target and must not add
        // another. The answer is 1 both times, for a file scheduled instead of placed, and the
        // download copy is gone although the target still holds "old".
        for (int attempt = 0; attempt < 2; ++attempt) {
            ASSERT_TRUE(qv::test::writeFile(download + QStringLiteral("/busy.bin"), "new"));
            QString placed;
            EXPECT_EQ(1, xfInstallComponentFile(QStringLiteral("busy.bin"), download, folder, placed, false, false));
            EXPECT_EQ("old", qv::test::readFile(folder + QStringLiteral("/busy.bin")));
            EXPECT_FALSE(QFile::exists(download + QStringLiteral("/busy.bin")));
            EXPECT_EQ(1, pendingCount());
        }
        EXPECT_EQ(0600, modeOf(xfPendingReplacementsFile()));
        EXPECT_EQ(0700, modeOf(xfPendingReplacementsFolder()));
    }
    // The next start puts it in place.
    EXPECT_EQ(1, xfApplyPendingReplacements());
    EXPECT_EQ("new", qv::test::readFile(folder + QStringLiteral("/busy.bin")));
    EXPECT_FALSE(QFile::exists(xfPendingReplacementsFile()));
}

TEST_F(InstallHelpers, APendingEntryOutsideTheInstallRootsIsDropped)
{
    const QString copy = xfPendingReplacementsFolder() + QStringLiteral("/1-passwd");
    QDir().mkpath(xfPendingReplacementsFolder());
    ASSERT_TRUE(qv::test::writeFile(copy, "planted"));
    const QString outside = base + QStringLiteral("/outside/passwd");
    // The target's folder exists, so a missing folder cannot be the reason why the file does not
    // appear there.
    QDir().mkpath(base + QStringLiteral("/outside"));
    // Written by hand in the list's own format: copy, tab, target, line end. The entry is dropped
    // together with its copy, and with nothing left the list file goes too.
    ASSERT_TRUE(qv::test::writeFile(xfPendingReplacementsFile(), (copy + QLatin1Char('\t') + outside + QLatin1Char('\n')).toUtf8()));

    EXPECT_EQ(0, xfApplyPendingReplacements());
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(xfPendingReplacementsFile()));
    // Nor is such a target ever scheduled.
    EXPECT_EQ(0, xfScheduleReplaceAtRestart(base + QStringLiteral("/key/publisher.pem"), outside));
}

TEST_F(InstallHelpers, NamesAndSubfoldersFromCatalogs)
{
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/abs"})
        EXPECT_FALSE(xfIsPlainFileName(QLatin1String(bad))) << bad;
    EXPECT_TRUE(xfIsPlainFileName(QStringLiteral("viewer.bin")));
    // Either slash separates folders here, and a parent step is refused even where it would stay
    // inside, as in a/../b. The empty text passes below and stands for no subfolder, and one slash
    // at the end is allowed, while a//b is not.
    for (const char* bad : {"../x", "a/../b", "/abs", "\\abs", "C:\\x", "a//b"})
        EXPECT_FALSE(xfIsSafeSubfolder(QLatin1String(bad))) << bad;
    for (const char* good : {"", "docs", "docs\\en", "docs/en/"})
        EXPECT_TRUE(xfIsSafeSubfolder(QLatin1String(good))) << good;
    EXPECT_TRUE(xfIsUnderInstallRoot(install + QStringLiteral("/a")));
    EXPECT_FALSE(xfIsUnderInstallRoot(install + QStringLiteral("/../elsewhere")));
    // A neighbour whose name merely begins like the install folder's. Comparing the texts by
    // prefix would let it through, so the match has to end at a folder boundary.
    EXPECT_FALSE(xfIsUnderInstallRoot(install + QStringLiteral("x")));
}

TEST_F(InstallHelpers, AccessIsTheOwnersAlone)
{
    const QString folder = install + QStringLiteral("/tree");
    QDir().mkpath(folder + QStringLiteral("/sub"));
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/sub/data.txt"), "x"));
    // Qt's permission flags use one hexadecimal digit each for owner, user, group and others, so
    // 0x7777 opens the file to everybody, as mode 0777 does. The helper then has to take the write
    // bits of group and others away, down to the file inside sub.
    QFile::setPermissions(folder + QStringLiteral("/sub/data.txt"), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(folder + QStringLiteral("/sub"), QFileDevice::Permissions(0x7777));
    xfPrepareFolderAccess(folder);

    QProcess find;
    find.start(QStringLiteral("find"), {folder, QStringLiteral("-perm"), QStringLiteral("/022")});
    ASSERT_TRUE(find.waitForFinished());
    EXPECT_EQ(QByteArray(), find.readAllStandardOutput());
    // Others are never granted anything.
    EXPECT_NE(0, xfChangeAccess(folder, QStringLiteral("nobody"), QStringLiteral("M"), QStringLiteral("/T"), true));
    QString user;
    ASSERT_TRUE(xfGetCurrentUserName(user));
    EXPECT_EQ(0, xfChangeAccess(folder, user, QStringLiteral("F"), QString(), true));
}

// An archive with one entry that would leave the folder is refused whole:
// the answer says so, the log names the entry, and nothing of it replaces
// what the folder holds.
TEST_F(InstallHelpers, AHostileArchiveIsRefusedWholeAndReplacesNothing)
{
    struct Case {
        const char* name;
        const char* entries; // Python lines adding entries to the ZipFile z
        int answer;
        const char* refused;
    };
    // The refused archives begin with the valid ok.txt. Unpacking entry by entry would have put
    // "new" over "old" before reaching the bad one, so the whole archive has to be checked before
    // the first write.
    const Case cases[] = {
        {"a good archive", "z.writestr('ok.txt', 'new')\nz.writestr('sub/more.txt', 'more')\n", 1, nullptr},
        {"a parent step", "z.writestr('ok.txt', 'new')\nz.writestr('../evil', 'evil')\n", 0, "../evil"},
        {"an absolute name", "z.writestr('ok.txt', 'new')\nz.writestr('/abs', 'abs')\n", 0, "/abs"},
        {"a link", "z.writestr('ok.txt', 'new')\nl = zipfile.ZipInfo('link')\nl.create_system = 3\n"
                   "l.external_attr = 0o120777 << 16\nz.writestr(l, '/etc/passwd')\n",
         0, "link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString work = qv::test::freshFolder(QStringLiteral("archive"));
        const QString folder = work + QStringLiteral("/into");
        QDir().mkpath(folder);
        ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/ok.txt"), "old"));
        const QString archive = work + QStringLiteral("/a.zip");
        // The added lines must end in a line break themselves, because z.close() follows them
        // directly.
        const QString maker = QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n%1z.close()\n")
                                  .arg(QLatin1String(c.entries));
        ASSERT_EQ(0, QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), maker, archive}));
        QStringList logged;
        EXPECT_EQ(xfExtractArchiveChecked(archive, folder, [&](const QString& line) { logged << line; }), c.answer);
        if (c.refused) {
            EXPECT_EQ(qv::test::readFile(folder + QStringLiteral("/ok.txt")), QByteArray("old"));
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("ok.txt")});
            // From the folder "into", "../evil" would land in `work`, which the listing above does
            // not cover.
            EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/evil")));
            // Asserted because the next line reads the first element, which an empty list does not
            // have. One refused archive gives one line, naming the entry at fault.
            ASSERT_EQ(logged.size(), 1);
            EXPECT_TRUE(logged.first().contains(QLatin1String(c.refused))) << logged.first().toStdString();
        } else {
            EXPECT_EQ(qv::test::readFile(folder + QStringLiteral("/ok.txt")), QByteArray("new"));
            EXPECT_EQ(qv::test::readFile(folder + QStringLiteral("/sub/more.txt")), QByteArray("more"));
            EXPECT_TRUE(logged.isEmpty());
        }
    }
}
