/*
 * Exercises folder creation, deletion, replacement, temp files, standard folder lookup and the
 * Windows version questions. The file tests build a small tree below freshFolder, set modes or
 * times where the outcome depends on them, and then check what is left on disk. Links to folders
 * outside the tree show that recursive deletion stays inside it. The standard folder tests expect
 * paths below isolatedRoot, so a run works apart from the user's own folders. The version test
 * feeds made-up records to the classifiers before asking about the current system.
 */
#include "foundation/xfFileUtils.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfSystemVersion.h"
#include "platform/Seams.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

using qv::test::freshFolder;
using qv::test::isolatedRoot;
using qv::test::writeFile;

TEST(FileUtils, CreateDirectoryTree)
{
    const QString base = freshFolder("tree");
    EXPECT_TRUE(xfCreateDirectoryTree(base + "/a/b/c"));
    EXPECT_TRUE(QFileInfo(base + "/a/b/c").isDir());
    // An existing path creates nothing and answers true.
    EXPECT_TRUE(xfCreateDirectoryTree(base + "/a/b/c"));
    // A file in the way makes the tree impossible.
    ASSERT_TRUE(writeFile(base + "/f", "x"));
    EXPECT_FALSE(xfCreateDirectoryTree(base + "/f/sub"));
    // Unlike the tree call, which answers true for a path that exists, the single-level call
    // reports an existing folder as a failure.
    EXPECT_FALSE(xfCreateDirectory(base + "/a")); // already there
}

TEST(FileUtils, DeleteKeepsReadOnlyFiles)
{
    const QString base = freshFolder("del");
    ASSERT_TRUE(writeFile(base + "/ro", "x"));
    ASSERT_TRUE(writeFile(base + "/rw", "x"));
    ASSERT_EQ(::chmod(QFile::encodeName(base + "/ro").constData(), 0444), 0);
    EXPECT_TRUE(xfIsReadOnlyFile(base + "/ro"));
    // The refusal comes from the helper's own look at the mode, since POSIX would let the owner of
    // the folder unlink a 0444 file.
    EXPECT_FALSE(xfDeleteFile(base + "/ro"));
    EXPECT_TRUE(xfFileExists(base + "/ro"));
    EXPECT_TRUE(xfDeleteFile(base + "/rw"));
    EXPECT_FALSE(xfFileExists(base + "/rw"));
    // A second delete reports false because the file is gone. xfRemoveFile takes the same
    // situation silently.
    EXPECT_FALSE(xfDeleteFile(base + "/rw"));
    EXPECT_FALSE(xfDeleteFile(base)); // a folder is not a file
}

TEST(FileUtils, ReplaceFile)
{
    const QString base = freshFolder("rep");
    ASSERT_TRUE(writeFile(base + "/src", "new content"));
    ASSERT_TRUE(writeFile(base + "/dst", "old"));
    // The target comes first and the source second, the reverse of xfCopyFile.
    EXPECT_TRUE(xfReplaceFile(base + "/dst", base + "/src"));
    EXPECT_EQ(qv::test::readFile(base + "/dst"), "new content");
    EXPECT_FALSE(xfReplaceFile(base + "/dst2", base + "/missing"));
}

TEST(FileUtils, DeleteOldFilesCutsOffAtTheSecond)
{
    const QString base = freshFolder("old");
    const qint64 cut = 1700000000;
    ASSERT_TRUE(writeFile(base + "/at-cut", "x"));
    ASSERT_TRUE(writeFile(base + "/after-cut", "x"));
    ASSERT_TRUE(writeFile(base + "/sub/deep-old", "x"));
    const QString outside = freshFolder("outside");
    ASSERT_TRUE(writeFile(outside + "/victim", "x"));
    // Times are set after the files are written, because writing would move them to the present.
    // With the cut at 1700000000, a file of exactly that second goes and one of 1700000001 stays.
    xfSetFileTime(base + "/at-cut", cut);
    xfSetFileTime(base + "/after-cut", cut + 1);
    xfSetFileTime(base + "/sub/deep-old", cut - 100);
    // This file is old enough to be deleted, so its survival at the end can only mean that the
    // link was not walked.
    xfSetFileTime(outside + "/victim", cut - 100);
    // A link to a folder elsewhere is never walked.
    ASSERT_TRUE(QFile::link(outside, base + "/sub/link"));

    const QDateTime cutOff = QDateTime::fromSecsSinceEpoch(cut);
    // The result is a status and not a count: a file is deleted here and the answer is still 0.
    // With the last argument false, sub-folders are left alone, so deep-old waits for the second
    // call.
    EXPECT_EQ(xfDeleteOldFiles(base, cutOff, false), 0);
    EXPECT_FALSE(QFileInfo::exists(base + "/at-cut"));
    EXPECT_TRUE(QFileInfo::exists(base + "/after-cut"));
    EXPECT_TRUE(QFileInfo::exists(base + "/sub/deep-old"));
    EXPECT_EQ(xfDeleteOldFiles(base, cutOff, true), 0);
    EXPECT_FALSE(QFileInfo::exists(base + "/sub/deep-old"));
    EXPECT_TRUE(QFileInfo::exists(base + "/after-cut"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/victim"));

    // QDir takes an empty path as the current folder, so without this refusal the call could clean
    // out whatever folder the program runs in.
    EXPECT_EQ(xfDeleteOldFiles("", cutOff, true), -1);
    EXPECT_EQ(xfDeleteOldFiles(base + "/missing", cutOff, true), -1);
}

TEST(FileUtils, DeleteFolderTree)
{
    const QString base = freshFolder("fold");
    ASSERT_TRUE(writeFile(base + "/t/a", "x"));
    ASSERT_TRUE(writeFile(base + "/t/s/b", "x"));
    ASSERT_TRUE(writeFile(base + "/keep/precious", "x"));
    ASSERT_TRUE(QFile::link(base + "/keep", base + "/t/s/link"));

    xfDeleteFolderTree(base + "/t", false); // sub-folder stays, so does the folder
    EXPECT_FALSE(QFileInfo::exists(base + "/t/a"));
    EXPECT_TRUE(QFileInfo::exists(base + "/t/s/b"));
    EXPECT_TRUE(QFileInfo(base + "/t").isDir());

    // The link itself has to be removed for the folder to go, but what it points to must remain.
    xfDeleteFolderTree(base + "/t", true);
    EXPECT_FALSE(QFileInfo::exists(base + "/t"));
    EXPECT_TRUE(QFileInfo::exists(base + "/keep/precious"));
}

TEST(FileUtils, TemporaryFilesOfTheFoundationArePrivate)
{
    QString a, b;
    ASSERT_TRUE(xfCreateTempFileName(a));
    // This form returns nothing, so the isFile check below is what shows that it worked.
    xfCreateTempFileIn(b);
    EXPECT_NE(a, b);
    for (const QString& p : {a, b}) {
        EXPECT_TRUE(QFileInfo(p).isFile()) << p.toStdString();
        EXPECT_TRUE(QFileInfo(p).fileName().startsWith("@TP"));
        EXPECT_TRUE(p.endsWith(".tmp"));
        EXPECT_EQ(QFileInfo(p).absolutePath(), qv::platform::clientTempFolder());
    }
    // The path form ends with a slash and the folder form does not. Code that appends a file name
    // has to know which of the two it holds.
    EXPECT_TRUE(xfGetTempPath().endsWith('/'));
    EXPECT_EQ(xfGetTempFolder() + '/', xfGetTempPath());
    EXPECT_TRUE(xfGetTempFolder().startsWith(isolatedRoot()));
}

TEST(FileUtils, StandardFoldersFollowTheRoots)
{
    // Serves as the output argument of the calls below, while the checks read their return values.
    QString s;
    EXPECT_TRUE(xfGetUserAppDataFolder(s).startsWith(isolatedRoot()));
    EXPECT_TRUE(xfGetSystemCommonAppDataFolder(s).startsWith(isolatedRoot()));
    EXPECT_EQ(xfGetSpecialFolder(CSIDL_COMMON_APPDATA), xfGetSystemCommonAppDataFolder(s));
    EXPECT_EQ(xfGetSpecialFolder(CSIDL_APPDATA), xfGetUserAppDataFolder(s));
    EXPECT_TRUE(xfGetSpecialFolder(0x7777).isEmpty());

    QString sub = "Quovane400";
    // The second argument goes in as a relative name and comes out as the full path, and the
    // folder is created on the way.
    xfGetSpecialSubfolder(CSIDL_APPDATA, sub);
    EXPECT_EQ(sub, xfGetUserAppDataFolder(s) + "/Quovane400");
    EXPECT_TRUE(QFileInfo(sub).isDir());
    sub = "nowhere";
    // An unknown folder number leaves the text as it was, so a caller that ignores this case goes
    // on with a bare relative name.
    xfGetSpecialSubfolder(0x7777, sub);
    EXPECT_EQ(sub, "nowhere");

    EXPECT_TRUE(QFileInfo(xfGetModulePath()).isFile());
    // With true the answer is the program file itself; by default it is the folder, with a
    // trailing slash.
    EXPECT_EQ(xfGetModuleFolder(true), xfGetModulePath());
    EXPECT_EQ(xfGetModuleFolder(), QFileInfo(xfGetModulePath()).absolutePath() + '/');
    EXPECT_EQ(xfGetShortPath("/no/such/file"), "/no/such/file");
}

TEST(SystemVersion, Classification)
{
    // The first flag must be set for 5.0 to count as Windows 2000, and the second for 6.0 to count
    // as a Vista workstation. The NT 6 answer covers 6.0 and 6.1 but not 10.0. The Vista answer
    // takes 6.0 and 10.0 but not 6.1, so it doesn't simply mean "6.0 or later".
    struct { xfSystemVersionRecord v; bool w2000, nt6, vistaWs; } cases[] = {
        {{5, 0, 2195, true, true}, true, false, false},
        {{5, 1, 2600, true, true}, false, false, false},
        {{6, 0, 6000, true, true}, false, true, true},
        {{6, 0, 6001, true, false}, false, true, false},
        {{6, 1, 7601, true, true}, false, true, false},
        {{10, 0, 19045, true, true}, false, false, true},
        {{5, 0, 0, false, true}, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xfIsWindows2000(c.v), c.w2000) << c.v.major << "." << c.v.minor;
        EXPECT_EQ(xfIsWindowsNt6(c.v), c.nt6) << c.v.major << "." << c.v.minor;
        EXPECT_EQ(xfIsWindowsVistaWorkstation(c.v), c.vistaWs) << c.v.major << "." << c.v.minor;
    }
    int major = 0, minor = -1, build = -1;
    xfGetWindowsVersion(major, minor, build);
    EXPECT_EQ(major, 10);
    // The forms without an argument ask about the current system, which reports major version 10,
    // so both answers are no.
    EXPECT_FALSE(xfIsWindowsNt6());
    EXPECT_FALSE(xfIsWindows2000());
}
