/*
 * Checks a registry-like store of keys and typed values kept in a text file. Tests create a key,
 * write values below it and read them back, often through a second object or from the raw file, so
 * that what is proved is the file and not one object's memory. Paths and names compare without
 * case but keep their first spelling. Writing a value needs its key to exist already. The last
 * tests cover file rights and changes made to the file from outside an open object.
 */
#include "platform/RegistryHive.h"
#include "common/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using qv::platform::Hive;
using qv::platform::RegistryHive;

namespace {

// Only a path is put together: neither the sub folder nor the hive file is made here, so a test
// starts with no hive on disk unless it writes one itself.
QString freshHive()
{
    return qv::test::freshFolder(QStringLiteral("hive")) + QStringLiteral("/sub/test.reg");
}

} // namespace

// Both roots come from the environment, so the tests' hives stay apart from the user's own.
TEST(RegistryHive, HiveFilesLiveBelowTheirRoots)
{
    EXPECT_TRUE(RegistryHive::hiveFilePath(Hive::Machine).startsWith(QString::fromLocal8Bit(qgetenv("QV_MACHINE_ROOT"))));
    EXPECT_TRUE(RegistryHive::hiveFilePath(Hive::User).startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));
}

TEST(RegistryHive, TypedValuesSurviveTheFile)
{
    const QString path = freshHive();
    {
        RegistryHive h(path);
        ASSERT_TRUE(h.createKey(QStringLiteral("Software\\Quovane\\QUOVANE400")));
        // The text holds what a line-based format must escape: a backslash, quotes, a line feed, a
        // tab, letters beyond ASCII and pieces that look like the file's own syntax. The value
        // name on the next line carries quotes and an equals sign for the same reason.
        const QString awkward = QStringLiteral("C:\\a \"quoted\"\nline\ttab \u00e8\u20ac ;#[x]=sz:");
        EXPECT_TRUE(h.writeString(QStringLiteral("Software\\Quovane\\QUOVANE400"), QStringLiteral("Name \"odd\"="), awkward));
        EXPECT_TRUE(h.writeDWord(QStringLiteral("Software\\Quovane\\QUOVANE400"), QStringLiteral("Count"), 0xFFFFFFFFu));
        // The length is given because the data begins with a zero byte; taken as a C string it
        // would be empty.
        const QByteArray bytes("\x00\x01\xff\n", 4);
        EXPECT_TRUE(h.writeBinary(QStringLiteral("Software\\Quovane\\QUOVANE400"), QStringLiteral("Blob"), bytes));
        EXPECT_TRUE(h.writeBinary(QStringLiteral("Software\\Quovane\\QUOVANE400"), QStringLiteral("Empty"), {}));
    }
    // The writing object has gone out of scope, so everything read from here on has to come from
    // the file.
    RegistryHive again(path);
    EXPECT_TRUE(again.loadError().isEmpty());
    QString s;
    // Forward slashes separate keys as well as backslashes do, and case is ignored in both path
    // and name.
    ASSERT_TRUE(again.readString(QStringLiteral("software/quovane/quovane400"), QStringLiteral("name \"ODD\"="), s));
    EXPECT_EQ(s, QStringLiteral("C:\\a \"quoted\"\nline\ttab \u00e8\u20ac ;#[x]=sz:"));
    quint32 d = 0;
    ASSERT_TRUE(again.readDWord(QStringLiteral("SOFTWARE\\QUOVANE\\QUOVANE400"), QStringLiteral("count"), d));
    EXPECT_EQ(d, 0xFFFFFFFFu);
    QByteArray b;
    ASSERT_TRUE(again.readBinary(QStringLiteral("Software\\Quovane\\QUOVANE400"), QStringLiteral("Blob"), b));
    EXPECT_EQ(b, QByteArray("\x00\x01\xff\n", 4));
    ASSERT_TRUE(again.readBinary(QStringLiteral("Software\\Quovane\\QUOVANE400"), QStringLiteral("Empty"), b));
    EXPECT_TRUE(b.isEmpty());
    // A value read as the wrong type is missing.
    EXPECT_FALSE(again.readString(QStringLiteral("Software\\Quovane\\QUOVANE400"), QStringLiteral("Count"), s));
    // The file is readable text.
    const QByteArray text = qv::test::readFile(path);
    EXPECT_TRUE(text.contains("[Software\\Quovane\\QUOVANE400]"));
    // Numbers are stored in decimal and unsigned: 0xFFFFFFFF is written as 4294967295, not as -1.
    EXPECT_TRUE(text.contains("\"Count\"=dword:4294967295"));
}

TEST(RegistryHive, KeysCompareWithoutCaseAndKeepTheirOwn)
{
    RegistryHive h(freshHive());
    bool created = false;
    ASSERT_TRUE(h.createKey(QStringLiteral("Software\\Quovane"), &created));
    EXPECT_TRUE(created);
    // Creating a key that exists succeeds; only the flag tells the caller that nothing new was
    // made.
    ASSERT_TRUE(h.createKey(QStringLiteral("SOFTWARE\\quovane"), &created));
    EXPECT_FALSE(created);
    ASSERT_TRUE(h.createKey(QStringLiteral("software\\QUOVANE\\App"), &created));
    EXPECT_TRUE(created);
    EXPECT_EQ(h.subKeys(QStringLiteral("software")), QStringList{QStringLiteral("Quovane")});
    EXPECT_EQ(h.subKeys(QStringLiteral("Software\\Quovane")), QStringList{QStringLiteral("App")});
    // An empty path stands for the root, whose children are the top keys. Software keeps the
    // spelling of the call that created it.
    EXPECT_EQ(h.subKeys(QString()), QStringList{QStringLiteral("Software")});

    EXPECT_TRUE(h.writeString(QStringLiteral("Software\\Quovane"), QStringLiteral("Value"), QStringLiteral("1")));
    // This replaces the data stored under Value; a second entry differing only in case would show
    // in the name list below.
    EXPECT_TRUE(h.writeString(QStringLiteral("Software\\Quovane"), QStringLiteral("VALUE"), QStringLiteral("2")));
    EXPECT_EQ(h.valueNames(QStringLiteral("Software\\Quovane")), QStringList{QStringLiteral("Value")});
}

TEST(RegistryHive, WritesNeedAnExistingKeyAndDeletesAreWhole)
{
    RegistryHive h(freshHive());
    EXPECT_FALSE(h.writeString(QStringLiteral("Missing"), QStringLiteral("v"), QStringLiteral("x")));
    // A refused write leaves nothing behind, not even an empty hive file.
    EXPECT_FALSE(QFileInfo::exists(h.filePath()));
    // Creating the deepest key makes its parents too, which the deletion of A\B below relies on.
    ASSERT_TRUE(h.createKey(QStringLiteral("A\\B\\C")));
    ASSERT_TRUE(h.createKey(QStringLiteral("A\\BB")));
    ASSERT_TRUE(h.writeString(QStringLiteral("A\\B\\C"), QStringLiteral("v"), QStringLiteral("x")));
    // Deleting a key takes its whole subtree. The match has to end at a separator, or A\BB would
    // go along with A\B.
    EXPECT_TRUE(h.deleteKey(QStringLiteral("a\\b")));
    EXPECT_FALSE(h.keyExists(QStringLiteral("A\\B")));
    EXPECT_FALSE(h.keyExists(QStringLiteral("A\\B\\C")));
    EXPECT_TRUE(h.keyExists(QStringLiteral("A\\BB"))); // a sibling sharing the prefix stays
    EXPECT_FALSE(h.deleteKey(QStringLiteral("A\\B")));

    ASSERT_TRUE(h.writeDWord(QStringLiteral("A"), QStringLiteral("n"), 3));
    EXPECT_TRUE(h.deleteValue(QStringLiteral("A"), QStringLiteral("N")));
    EXPECT_FALSE(h.value(QStringLiteral("A"), QStringLiteral("n")).has_value());
    EXPECT_FALSE(h.deleteValue(QStringLiteral("A"), QStringLiteral("n")));
}

TEST(RegistryHive, AFileThatDoesNotParseIsNeverOverwritten)
{
    const QString path = freshHive();
    // The last line lacks its closing quote. One such line is enough to refuse the whole file,
    // although the header and the first value are well formed.
    const QByteArray broken = "[Software\\Quovane]\n\"Good\"=sz:\"1\"\n\"Bad\"=sz:\"unterminated\n";
    ASSERT_TRUE(qv::test::writeFile(path, broken));
    RegistryHive h(path);
    EXPECT_FALSE(h.loadError().isEmpty());
    EXPECT_FALSE(h.writeString(QStringLiteral("Software\\Quovane"), QStringLiteral("New"), QStringLiteral("x")));
    EXPECT_FALSE(h.createKey(QStringLiteral("Other")));
    // Both refused changes must leave the bytes as they were, so that somebody can still repair
    // the file by hand.
    EXPECT_EQ(qv::test::readFile(path), broken);
}

TEST(RegistryHive, AHiveInAReadOnlyFolderIsReadOnly)
{
    // Permission bits do not hold root back, so the folder would still be writable and the checks
    // would fail for no fault of the hive.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    const QString path = freshHive();
    {
        RegistryHive h(path);
        ASSERT_TRUE(h.createKey(QStringLiteral("K")));
        ASSERT_TRUE(h.writeString(QStringLiteral("K"), QStringLiteral("v"), QStringLiteral("x")));
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    ::chmod(folder.constData(), 0500);
    // The hive file keeps its own mode; only its folder has lost the write right (0500 lets the
    // owner list and enter). That alone makes the hive read-only, while reading goes on.
    RegistryHive h(path);
    EXPECT_FALSE(h.isWritable());
    QString v;
    EXPECT_TRUE(h.readString(QStringLiteral("K"), QStringLiteral("v"), v));
    EXPECT_FALSE(h.writeString(QStringLiteral("K"), QStringLiteral("v"), QStringLiteral("y")));
    ::chmod(folder.constData(), 0700);
    // Still x: the refused y was stored neither in the file nor in the object's memory.
    EXPECT_TRUE(h.readString(QStringLiteral("K"), QStringLiteral("v"), v));
    EXPECT_EQ(v, QStringLiteral("x"));
}

TEST(RegistryHive, TwoObjectsSeeEachOthersWrites)
{
    const QString path = freshHive();
    // Both objects exist before the first key does. So b must notice the key made by a, and a must
    // take in b's value before writing its own, or one of the two values would be lost.
    RegistryHive a(path), b(path);
    ASSERT_TRUE(a.createKey(QStringLiteral("K")));
    ASSERT_TRUE(b.writeString(QStringLiteral("K"), QStringLiteral("from b"), QStringLiteral("1")));
    ASSERT_TRUE(a.writeString(QStringLiteral("K"), QStringLiteral("from a"), QStringLiteral("2")));
    EXPECT_EQ(b.valueNames(QStringLiteral("K")).size(), 2);
}

TEST(RegistryHive, TheUserHiveIsOwnerOnly)
{
    RegistryHive h(Hive::User);
    ASSERT_TRUE(h.createKey(QStringLiteral("Software\\Quovane\\QUOVANE400\\Settings")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(h.filePath()).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: reading and writing for the
    // owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Readers keep a parsed hive, but each read answers the file as it is now:
// changed by hand in place, written through another spelling of its path,
// removed, or opened to others again.
TEST(RegistryHive, EveryReadSeesTheHiveAsItIsOnDisk)
{
    const QString path = freshHive();
    RegistryHive h(path);
    ASSERT_TRUE(h.createKey(QStringLiteral("Software\\Quovane")));
    ASSERT_TRUE(h.writeDWord(QStringLiteral("Software\\Quovane"), QStringLiteral("Count"), 16));
    quint32 d = 0;
    ASSERT_TRUE(h.readDWord(QStringLiteral("software\\quovane"), QStringLiteral("count"), d));
    EXPECT_EQ(d, 16u);

    QByteArray text = qv::test::readFile(path);
    text.replace("dword:16", "dword:17");
    ASSERT_TRUE(qv::test::writeFile(path, text)); // same size, in place, at once
    ASSERT_TRUE(h.readDWord(QStringLiteral("Software\\Quovane"), QStringLiteral("Count"), d));
    EXPECT_EQ(d, 17u);

    const QString otherSpelling = QFileInfo(path).path() + QStringLiteral("/./") + QFileInfo(path).fileName();
    // The temporary is a separate object on another spelling of the path, so h can learn of 18
    // only by looking at the file again.
    ASSERT_TRUE(RegistryHive(otherSpelling).writeDWord(QStringLiteral("Software\\Quovane"), QStringLiteral("Count"), 18));
    ASSERT_TRUE(h.readDWord(QStringLiteral("Software\\Quovane"), QStringLiteral("Count"), d));
    EXPECT_EQ(d, 18u);
    EXPECT_TRUE(h.keyExists(QStringLiteral("SOFTWARE")));

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(h.readDWord(QStringLiteral("Software\\Quovane"), QStringLiteral("Count"), d));
    EXPECT_FALSE(h.keyExists(QStringLiteral("Software")));
    // A file that is gone counts as an empty hive, not as one that failed to load; a load error
    // would block later writes.
    EXPECT_TRUE(h.loadError().isEmpty());

    RegistryHive user(Hive::User);
    ASSERT_TRUE(user.createKey(QStringLiteral("Software\\Quovane\\QUOVANE400")));
    EXPECT_TRUE(user.keyExists(QStringLiteral("Software\\Quovane\\QUOVANE400")));
    const QByteArray native = QFile::encodeName(user.filePath());
    ASSERT_EQ(::chmod(native.constData(), 0644), 0);
    // The mode was opened to 0644 just above. A mere read is enough to bring it back to 0600,
    // which the stat below confirms.
    EXPECT_TRUE(user.keyExists(QStringLiteral("Software\\Quovane\\QUOVANE400")));
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
