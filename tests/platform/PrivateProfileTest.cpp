/*
 * Checks reading and writing of INI text files through functions that take a section, a key and a
 * file name. Apart from the test of relative names, each test makes its own file in a fresh
 * folder, calls readers or the writer on it, then compares returned values or the bytes on disk.
 * Readers give an optional, so a missing key differs from an empty one. Reads must follow the file
 * whoever changed it, and a write may alter only the line or section it names.
 */
#include "platform/PrivateProfile.h"
#include "common/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qv::platform;

namespace {
// The text mixes CRLF ends, blanks round a key and its value, a quoted value, an empty one and the
// key Host in two sections. The reading tests and the first write test share it, so a change here
// shifts their expected texts.
QString sample()
{
    const QString p = qv::test::freshFolder() + "/a.ini";
    qv::test::writeFile(p, "; leading comment\r\n"
                           "[Main]\r\n"
                           "  Host = srv:4400 \r\n"
                           "Quoted=\"  padded  \"\r\n"
                           "Empty=\r\n"
                           "\r\n"
                           "[Other]\r\n"
                           "Host=second\r\n");
    return p;
}
} // namespace

TEST(PrivateProfile, ReadsCaseInsensitivelyAndTrims)
{
    const QString p = sample();
    EXPECT_EQ(*readProfileValue(p, "main", "HOST"), "srv:4400");
    EXPECT_EQ(*readProfileValue(p, "OTHER", "host"), "second");
    // Blanks at the ends of a plain value go, as with Host above, but quotes protect them: only
    // the quote pair is taken off and both double blanks stay.
    EXPECT_EQ(*readProfileValue(p, "Main", "Quoted"), "  padded  ");
    // The key stands with nothing after its equals sign, so the optional holds an empty string;
    // for Missing below it holds nothing.
    EXPECT_EQ(*readProfileValue(p, "Main", "Empty"), "");
    EXPECT_FALSE(readProfileValue(p, "Main", "Missing"));
    EXPECT_FALSE(readProfileValue(p, "Nope", "Host"));
    EXPECT_FALSE(readProfileValue(p + ".none", "Main", "Host"));
    // Names come in file order and in the file's own spelling, whatever case the caller asked
    // with.
    EXPECT_EQ(profileSectionNames(p), (QStringList{"Main", "Other"}));
    EXPECT_EQ(profileKeyNames(p, "main"), (QStringList{"Host", "Quoted", "Empty"}));
}

TEST(PrivateProfile, GetStringReportsMissingAsZeroAndCuts)
{
    const QString p = sample();
    int n = -1;
    // The count goes from -1 to 0 although four characters of default text are returned, so a
    // caller can tell a default from a value found in the file.
    EXPECT_EQ(getPrivateProfileString("Main", "Missing", "dflt", p, 100, &n), "dflt");
    EXPECT_EQ(n, 0);
    // A size of 4 leaves room for three characters, the last place being kept for a terminator:
    // "srv:4400" is cut to "srv" and the count is 3.
    EXPECT_EQ(getPrivateProfileString("Main", "Host", "", p, 4, &n), "srv");
    EXPECT_EQ(n, 3);
}

TEST(PrivateProfile, WritesKeepOtherLines)
{
    const QString p = sample();
    // The key is found without regard to case, and its whole line is replaced with the caller's
    // spelling: "  Host = srv:4400 " becomes "host=new:1". The section header keeps its own
    // spelling.
    ASSERT_TRUE(writePrivateProfileString("MAIN", QString("host"), QString("new:1"), p));
    ASSERT_TRUE(writePrivateProfileString("Main", QString("Added"), QString("x"), p));
    ASSERT_TRUE(writePrivateProfileString("Third", QString("K"), QString("v"), p));
    const QString text = QString::fromUtf8(qv::test::readFile(p));
    // The sample was written with CRLF ends, but the text compared here has plain line feeds.
    EXPECT_TRUE(text.startsWith("; leading comment\n[Main]\nhost=new:1\n"));
    // A new key goes after the last key of its section and before the blank line, so the gap ahead
    // of [Other] stays where it was.
    EXPECT_TRUE(text.contains("Empty=\nAdded=x\n\n[Other]"));
    EXPECT_TRUE(text.endsWith("[Third]\nK=v\n"));

    // A null value removes the key; a null key, as in the next write, removes the whole section
    // with its header.
    ASSERT_TRUE(writePrivateProfileString("Main", QString("Added"), std::nullopt, p));
    EXPECT_FALSE(readProfileValue(p, "Main", "Added"));
    ASSERT_TRUE(writePrivateProfileString("Other", std::nullopt, std::nullopt, p));
    EXPECT_EQ(profileSectionNames(p), (QStringList{"Main", "Third"}));
}

// A bare file name is not taken from the working folder: writer and resolver must agree on one
// place, which here lies below the tests' isolated root.
TEST(PrivateProfile, RelativeNamesLiveInTheProfileFolder)
{
    ASSERT_TRUE(writePrivateProfileString("S", QString("K"), QString("V"), "rel.ini"));
    EXPECT_TRUE(resolveProfilePath("rel.ini").startsWith(qv::test::isolatedRoot()));
    EXPECT_EQ(qv::test::readFile(resolveProfilePath("rel.ini")), "[S]\nK=V\n");
}

TEST(PrivateProfile, Utf16FilesStayUtf16)
{
    const QString p = qv::test::freshFolder() + "/w.ini";
    const QString text = "[S]\r\nK=città\r\n";
    QByteArray raw("\xFF\xFE", 2);
    // The size counts 16-bit units, hence the doubling: these 14 units become 28 bytes after the
    // two of the mark.
    raw.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    qv::test::writeFile(p, raw);
    EXPECT_EQ(*readProfileValue(p, "s", "k"), QString("città"));
    ASSERT_TRUE(writePrivateProfileString("S", QString("J"), QString("è"), p));
    EXPECT_TRUE(qv::test::readFile(p).startsWith("\xFF\xFE"));
    EXPECT_EQ(*readProfileValue(p, "S", "J"), QString("è"));
}

TEST(PrivateProfile, OneByteOrderMarkIsTakenOffAndPutBack)
{
    // Marks beyond the first belong to the first line: a write elsewhere
    // must not turn that line into a section header that hides a later one.
    const QString body = "[A]\r\nk=1\r\n[A]\r\nk=2\r\n";
    const auto utf16 = [](const QString& text) {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    const QByteArray mark8("\xEF\xBB\xBF");
    const QByteArray mark16("\xFF\xFE", 2);
    const struct
    {
        const char* name;
        QByteArray raw;
        // With one mark the first [A] is a header and k is 1. With three, two are left in front of
        // it, so that line is no header, k=1 belongs to no section and the second [A] answers 2.
        const char* value; // of A/k
        QByteArray starts; // the file after the write
    } cases[] = {
        {"utf-8, one mark", mark8 + body.toUtf8(), "1", mark8 + "[A]"},
        {"utf-8, three marks", mark8 + mark8 + mark8 + body.toUtf8(), "2", mark8 + mark8 + mark8 + "[A]"},
        {"utf-16, one mark", mark16 + utf16(body), "1", mark16 + utf16("[A]")},
        {"utf-16, three marks", mark16 + utf16(QString(2, QChar(0xFEFF)) + body), "2",
         mark16 + utf16(QString(2, QChar(0xFEFF)) + "[A]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = qv::test::freshFolder() + "/bom.ini";
        qv::test::writeFile(p, c.raw);
        EXPECT_EQ(readProfileValue(p, "A", "k"), QString(c.value));
        // Writing to another section rewrites the file. Were the extra marks lost on the way, the
        // first [A] would become a header and A/k would turn from 2 to 1.
        ASSERT_TRUE(writePrivateProfileString("B", QString("n"), QString("v"), p));
        EXPECT_EQ(readProfileValue(p, "A", "k"), QString(c.value));
        EXPECT_EQ(readProfileValue(p, "B", "n"), QString("v"));
        EXPECT_TRUE(qv::test::readFile(p).startsWith(c.starts));
    }
}

// Readers keep a parsed file, but each read answers the file as it is now:
// changed in place behind the client's back, written through the client
// under another spelling of its path, missing, made, removed.
TEST(PrivateProfile, EveryReadSeesTheFileAsItIsOnDisk)
{
    const QString folder = qv::test::freshFolder();
    const QString p = folder + "/seen.ini";
    // Reading before the file exists matters: an absence noted now must not hide the file written
    // below.
    EXPECT_FALSE(readProfileValue(p, "Main", "Host"));
    EXPECT_TRUE(profileSectionNames(p).isEmpty());
    EXPECT_EQ(getPrivateProfileString("Main", "Host", "dflt", p), "dflt");

    qv::test::writeFile(p, "[Main]\nHost=one\n");
    EXPECT_EQ(readProfileValue(p, "MAIN", "host"), QString("one"));
    qv::test::writeFile(p, "[Main]\nHost=two\n"); // same size, in place, at once
    EXPECT_EQ(readProfileValue(p, "Main", "Host"), QString("two"));
    EXPECT_EQ(profileKeyNames(p, "main"), QStringList{"Host"});

    // The "/./" makes a different string for the same file, so what is kept for one spelling must
    // not outlive a write made through the other.
    ASSERT_TRUE(writePrivateProfileString("Main", QString("Port"), QString("4400"), folder + "/./seen.ini"));
    EXPECT_EQ(readProfileValue(p, "Main", "Port"), QString("4400"));
    EXPECT_EQ(profileKeyNames(p, "main"), (QStringList{"Host", "Port"}));
    ASSERT_TRUE(writePrivateProfileString("Main", QString("Port"), QString("4401"), p));
    EXPECT_EQ(readProfileValue(p, "Main", "Port"), QString("4401"));

    ASSERT_TRUE(QFile::remove(p));
    EXPECT_FALSE(readProfileValue(p, "Main", "Host"));
    EXPECT_TRUE(profileSectionNames(p).isEmpty());
}

// Names compare as the system compares them, also beyond ASCII, and only the
// first section of a name is read.
TEST(PrivateProfile, FirstSectionAndKeyOfANameWin)
{
    const QString p = qv::test::freshFolder() + "/dup.ini";
    qv::test::writeFile(p, "Stray=0\n[Città]\nÈra=1\nèRA=2\n[Other]\nk=x\n[CITTÀ]\nÈra=3\nLate=4\n");
    EXPECT_EQ(readProfileValue(p, "città", "èra"), QString("1"));
    // Late stands only under the second section of that name; finding it would mean that the two
    // had been merged.
    EXPECT_FALSE(readProfileValue(p, "Città", "Late"));
    EXPECT_FALSE(readProfileValue(p, "Città", "Stray"));
    // The list keeps both spellings of the key, although a lookup stops at the first.
    EXPECT_EQ(profileKeyNames(p, "CITTÀ"), (QStringList{"Èra", "èRA"}));
    EXPECT_EQ(profileSectionNames(p), (QStringList{"Città", "Other", "CITTÀ"}));
}

// A value written as it already stands leaves the file as it is (settings
// read with their defaults are written back on each read); anything else,
// the key's own spelling included, is written.
TEST(PrivateProfile, AWriteOfWhatStandsLeavesTheFileAlone)
{
    const QString p = qv::test::freshFolder() + "/same.ini";
    qv::test::writeFile(p, "[Grid]\nFieldsOrder=\nZoom = 100\n");
    // A changed inode shows that the file was replaced, which equal contents alone would not
    // reveal.
    const auto inode = [&] {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    ASSERT_TRUE(writePrivateProfileString("GRID", QString("FieldsOrder"), QString(""), p));
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(qv::test::readFile(p), "[Grid]\nFieldsOrder=\nZoom = 100\n");

    // The value is equal, but the line "Zoom = 100" is not what a write would produce, so it is
    // rewritten without blanks.
    ASSERT_TRUE(writePrivateProfileString("Grid", QString("Zoom"), QString("100"), p)); // spaced line
    EXPECT_NE(inode(), before);
    EXPECT_EQ(qv::test::readFile(p), "[Grid]\nFieldsOrder=\nZoom=100\n");
    ASSERT_TRUE(writePrivateProfileString("Grid", QString("fieldsorder"), QString(""), p));
    EXPECT_EQ(qv::test::readFile(p), "[Grid]\nfieldsorder=\nZoom=100\n");
}
