/*
 * Runs the temp-name, copy, remove, rename, file status and text conversion helpers against a real
 * file system. The file tests lay out files below a folder from freshFolder, call a helper and
 * then look at the disk, because several helpers show failure just by an empty string or an
 * unchanged tree. The temp-name tests share the folder that qv::platform::clientTempFolder
 * returns, and one of them redirects it through setTempFolderProvider and has to undo that before
 * it ends.
 */
#include "foundation/xfFileHelpers.h"
#include "foundation/xfFileUtils.h"
#include "foundation/xfStringHelpers.h"
#include "platform/Seams.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using qv::test::freshFolder;
using qv::test::readFile;
using qv::test::writeFile;

namespace {

// lstat describes a link itself and not its target. A path that can't be read gives 0, which
// equals neither 0600 nor 0700, so a missing file fails the callers' comparison. The file type
// bits are still in the result, hence the & 0777 at the call sites.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

} // namespace

TEST(TempNames, TempFileNamesAreNewPrivateFiles)
{
    QString first, second;
    // The call leaves an empty file behind, which holds the name: that is why the second call must
    // come back with another one.
    xfGetTempFileName(first, QStringLiteral("@QV"));
    xfGetTempFileName(second, QStringLiteral("@QV"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);

    const QString folder = qv::platform::clientTempFolder();
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);
    for (const QString& p : {first, second}) {
        SCOPED_TRACE(p.toStdString());
        const QFileInfo fi(p);
        EXPECT_TRUE(fi.isFile());
        EXPECT_FALSE(fi.isSymLink());
        EXPECT_EQ(fi.size(), 0);
        EXPECT_EQ(fi.absolutePath(), folder);
        EXPECT_TRUE(fi.fileName().startsWith("@QV"));
        EXPECT_TRUE(fi.fileName().endsWith(".tmp"));
        // An exact match matters here: a plain create with mode 0666 under umask 022 would end as
        // 0644, readable by others.
        EXPECT_EQ(modeOf(p) & 0777, 0600u);
    }
    // Only the first three characters of a prefix count.
    QString longer;
    xfGetTempFileName(longer, QStringLiteral("QVLONG"));
    EXPECT_TRUE(QFileInfo(longer).fileName().startsWith("QVL"));
    EXPECT_FALSE(QFileInfo(longer).fileName().startsWith("QVLO"));
}

TEST(TempNames, TempFilesAreCreatedExclusively)
{
    // Fill the folder with links named like the files to come: none may be
    // followed or reused.
    const QString folder = freshFolder("excl");
    const QString target = freshFolder("target") + "/victim";
    // Numbers are upper-case hex without leading zeros, so n = 0x2A gives @TP2A.tmp. Leaving out
    // 0x1234 plants 65534 links and keeps a single name free.
    for (int n = 1; n <= 0xFFFF; ++n) {
        if (n == 0x1234)
            continue;
        const QString name = folder + "/@TP" + QString::number(n, 16).toUpper() + ".tmp";
        // The links dangle: the target's folder exists but the file does not. Opening one with
        // O_CREAT but without O_EXCL would create "victim" through the link, so its absence below
        // shows that no link was followed.
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
    }
    const QString made = xfCreateUniqueTempFile(folder, QStringLiteral("@TP"));
    EXPECT_EQ(made, folder + "/@TP1234.tmp");
    EXPECT_FALSE(QFileInfo::exists(target));
    // With every name taken, no file is made.
    EXPECT_TRUE(xfCreateUniqueTempFile(folder, QStringLiteral("@TP")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(TempNames, NoTempFileWhenThePrivateFolderIsUnusable)
{
    // The client's folder is taken by a file: nothing falls back to a shared folder.
    const QString blocked = freshFolder("blocked") + "/file";
    ASSERT_TRUE(writeFile(blocked, "x"));
    // The lambda refers to the local string, so it has to be removed before the test returns. Keep
    // ASSERT_ macros out of the lines up to the reset: they leave the test at once and would skip
    // it.
    qv::platform::setTempFolderProvider([&] { return blocked; });
    QString name, folder;
    xfGetTempFileName(name, QStringLiteral("@QV"));
    xfGetUniqueTempFolder(folder);
    qv::platform::setTempFolderProvider({});
    EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(folder.isEmpty());
}

TEST(TempNames, UniqueTempFoldersAndNames)
{
    QString a, b;
    xfGetUniqueTempFolder(a);
    xfGetUniqueTempFolder(b);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith('/'));
    EXPECT_TRUE(a.startsWith(qv::platform::clientTempFolder() + "/@QV"));
    EXPECT_TRUE(QFileInfo(a).isDir());
    EXPECT_EQ(QDir(a).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);

    // An empty string asks for a new name. What comes back is an existing folder with owner-only
    // access, not just an unused name.
    QString name;
    xfGetUniqueTempName(name, QStringLiteral("QVD"));
    EXPECT_TRUE(name.startsWith(qv::platform::clientTempFolder() + "/QVD"));
    EXPECT_TRUE(QFileInfo(name).isDir());
    EXPECT_EQ(modeOf(name) & 0777, 0700u);

    // A name already given is kept and nothing is made.
    const QString before = QDir(qv::platform::clientTempFolder()).entryList().join('|');
    QString given = freshFolder("given") + "/not-made";
    const QString copy = given;
    xfGetUniqueTempName(given, QStringLiteral("QVD"));
    EXPECT_EQ(given, copy);
    EXPECT_FALSE(QFileInfo::exists(given));
    EXPECT_EQ(QDir(qv::platform::clientTempFolder()).entryList().join('|'), before);
}

TEST(FileHelpers, CopyFile)
{
    const QString base = freshFolder("copy");
    ASSERT_TRUE(writeFile(base + "/src", "content"));
    ASSERT_TRUE(writeFile(base + "/dst", "old"));
    // A missing source has to be noticed before the target is opened for writing, or "old" would
    // already be gone.
    EXPECT_FALSE(xfCopyFile(base + "/missing", base + "/dst"));
    EXPECT_EQ(readFile(base + "/dst"), "old");
    EXPECT_FALSE(xfCopyFile(base + "/src", ""));
    EXPECT_FALSE(xfCopyFile(base, base + "/x")); // a folder is not copied
    // An existing target is replaced here, which QFile::copy alone refuses to do.
    EXPECT_TRUE(xfCopyFile(base + "/src", base + "/dst"));
    EXPECT_EQ(readFile(base + "/dst"), "content");
    EXPECT_TRUE(xfCopyFile(base + "/src", base + "/new"));
    EXPECT_EQ(readFile(base + "/new"), "content");
}

TEST(FileHelpers, RemoveFileMakesWritableOnlyWhenAsked)
{
    const QString base = freshFolder("rm");
    ASSERT_TRUE(writeFile(base + "/ro", "x"));
    ASSERT_EQ(::chmod(QFile::encodeName(base + "/ro").constData(), 0444), 0);
    // On POSIX the folder's permissions decide whether a file can be unlinked, not the file's own
    // mode. A 0444 file stays just because the helper looks at the mode itself.
    xfRemoveFile(base + "/ro", false);
    EXPECT_TRUE(QFileInfo::exists(base + "/ro"));
    xfRemoveFile(base + "/ro", true);
    EXPECT_FALSE(QFileInfo::exists(base + "/ro"));
    xfRemoveFile(base + "/ro", true); // nothing there: nothing happens
}

TEST(FileHelpers, CopyFolderKeepsOrReplacesAndMoves)
{
    const QString base = freshFolder("cf");
    ASSERT_TRUE(writeFile(base + "/src/a", "new a"));
    ASSERT_TRUE(writeFile(base + "/src/.hidden", "h"));
    ASSERT_TRUE(writeFile(base + "/src/sub/b", "new b"));
    ASSERT_TRUE(writeFile(base + "/dst/a", "old a"));

    // With both flags false, a file already in the target is kept, missing ones are added and the
    // source stays. Dot files count too, although QDir leaves them out of a listing by default.
    xfCopyFolder(base + "/src", base + "/dst", false, false);
    EXPECT_EQ(readFile(base + "/dst/a"), "old a");
    EXPECT_EQ(readFile(base + "/dst/sub/b"), "new b");
    EXPECT_EQ(readFile(base + "/dst/.hidden"), "h");
    EXPECT_TRUE(QFileInfo::exists(base + "/src/a"));

    // The third argument replaces existing files and the fourth removes the source after copying.
    xfCopyFolder(base + "/src", base + "/dst2", true, true);
    EXPECT_EQ(readFile(base + "/dst2/a"), "new a");
    EXPECT_EQ(readFile(base + "/dst2/sub/b"), "new b");
    EXPECT_FALSE(QFileInfo::exists(base + "/src"));

    // A file that could not be copied is not lost by a move.
    ASSERT_TRUE(writeFile(base + "/m/keep", "only copy"));
    ASSERT_TRUE(writeFile(base + "/t/keep", "read-only target"));
    // Mode 0444 on the target makes this one copy fail even though replacing is asked for. The
    // source file and its folder must then both stay.
    ASSERT_EQ(::chmod(QFile::encodeName(base + "/t/keep").constData(), 0444), 0);
    xfCopyFolder(base + "/m", base + "/t", true, true);
    EXPECT_EQ(readFile(base + "/m/keep"), "only copy");
    EXPECT_TRUE(QFileInfo(base + "/m").isDir());

    // A missing source copies nothing but still makes the target.
    xfCopyFolder(base + "/none", base + "/t2", true, false);
    EXPECT_TRUE(QFileInfo(base + "/t2").isDir());
}

TEST(FileHelpers, StatusTimeRenameAndHidden)
{
    const QString base = freshFolder("st");
    ASSERT_TRUE(writeFile(base + "/f", "12345"));
    EXPECT_TRUE(xfSetFileTime(base + "/f", 1600000000));
    xfFileStatus st;
    ASSERT_TRUE(xfGetFileStatus(base + "/f", st));
    EXPECT_EQ(st.m_size, 5);
    EXPECT_EQ(st.m_mtime.toSecsSinceEpoch(), 1600000000);
    EXPECT_EQ(st.m_atime.toSecsSinceEpoch(), 1600000000);
    // A plain file is compared for equality, while the folder below is tested by bit, which leaves
    // room for further attribute bits.
    EXPECT_EQ(st.m_attribute, xfFileAttributeNormal);
    EXPECT_EQ(st.m_szFullName, base + "/f");
    EXPECT_FALSE(xfGetFileStatus(base + "/missing", st));
    // True comes back even for a missing file, so the result says nothing about whether the file
    // exists.
    EXPECT_TRUE(xfSetFileTime(base + "/missing", 1)); // errors ignored

    ASSERT_TRUE(xfGetFileStatus(base, st));
    EXPECT_TRUE(st.m_attribute & xfFileAttributeDirectory);

    // The file keeps its name: the renames below still find it as "f", with no leading dot added.
    EXPECT_TRUE(xfSetHiddenAttribute(base + "/f"));
    EXPECT_FALSE(xfSetHiddenAttribute(base + "/missing"));

    ASSERT_TRUE(writeFile(base + "/g", "other"));
    // rename() on POSIX silently replaces an existing file, so the refusal has to come from the
    // helper.
    EXPECT_FALSE(xfRenameFile(base + "/f", base + "/g")); // never replaces
    EXPECT_EQ(readFile(base + "/g"), "other");
    EXPECT_TRUE(xfRenameFile(base + "/f", base + "/h"));
    EXPECT_EQ(readFile(base + "/h"), "12345");
}

TEST(StringHelpers, Conversions)
{
    // The text mixes characters of one, two, three and four UTF-8 bytes. The last one lies outside
    // the 16-bit range and takes two QChars, so a conversion working on single QChars would break
    // it.
    const QString text = QStringLiteral("perché € 𝄞");
    EXPECT_EQ(xfUtf8ToWide(xfWideToUtf8(text)), text);
    // The same text survives this round trip as well, so the "ANSI" side must be able to carry it
    // whole, which a one-byte code page could not.
    EXPECT_EQ(xfAnsiToWide(xfWideToAnsi(text)), text);
    EXPECT_EQ(xfWideToUtf8(QString()), QByteArray());
    // The cast gives the null pointer its const char* type, so the call resolves to an overload
    // that accepts a pointer.
    EXPECT_EQ(xfAnsiToWide(static_cast<const char*>(nullptr)), QString());
    EXPECT_EQ(xfUtf8ToWide(static_cast<const char*>(nullptr)), QString());
    // No length limit.
    const QString longText(1000, QLatin1Char('x'));
    EXPECT_EQ(xfAnsiToWide(xfWideToAnsi(longText)), longText);
}
