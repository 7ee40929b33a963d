/*
 * Checks how version records are found in files and how their values are chosen. A record is a
 * marker followed by text lines and a closing NUL; the lines hold a fixed version and string
 * tables headed by a hex key. Some tests read the record this program declares through
 * QV_VERSION_RECORD, others write small files with writeRecordFile and load them for a given
 * language. Load and LoadFromModule answer 1 when a record was read and 0 when not, and the
 * getters then serve the values of the latest load.
 */
#include "foundation/xfFileVersionInfo.h"
#include "platform/VersionRecord.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <elf.h>

#include <cstring>

#include <gtest/gtest.h>

// This test program's own version record.
QV_VERSION_RECORD("QVTESTFOUNDATION", "Foundation tests", "qv_test_foundation");

namespace {

// A file with junk, a broken record (no terminating NUL before the next
// marker is irrelevant: it has a bad line), then a real record.
QString writeRecordFile(const QByteArray& body, bool withDecoy = false)
{
    // The length is given because the literal contains NUL bytes, at which a plain conversion
    // would stop: 9 characters, 3 control bytes and the literal's own NUL make 13. The literal is
    // split after \x7f because the E of ELF would otherwise be read as another hex digit.
    QByteArray bytes = QByteArray("\x7f" "ELF junk\x00\x01\x02", 13);
    if (withDecoy)
        bytes += qv::platform::versionRecordMarker() + "not a record line" + QByteArray(1, '\0');
    // Bytes follow the closing NUL, so a reader that runs past it would pick up "trailing" as part
    // of the record.
    bytes += qv::platform::versionRecordMarker() + body + QByteArray(1, '\0') + "trailing";
    // The fallback test keeps three of these files at once under the same file name, so it relies
    // on freshFolder giving a new folder per call.
    const QString path = qv::test::freshFolder(QStringLiteral("ver")) + QStringLiteral("/program");
    qv::test::writeFile(path, bytes);
    return path;
}

} // namespace

TEST(FileVersionInfo, TheRunningProgramReadsItsOwnRecord)
{
    xfFileVersionInfo info;
    // A null module stands for the running program.
    ASSERT_EQ(info.LoadFromModule(nullptr), 1);
    EXPECT_EQ(info.GetInternalName(), QStringLiteral("QVTESTFOUNDATION"));
    EXPECT_EQ(info.GetProductVersion(), QStringLiteral(QV_VERSION_STRING));
    EXPECT_EQ(info.GetFileVersion(), QStringLiteral(QV_VERSION_STRING));
    EXPECT_TRUE(info.GetLegalNotice().contains(QStringLiteral("ZQD Srl")));
    EXPECT_EQ(info.GetProductName(), QStringLiteral("Quovane400"));
    EXPECT_EQ(info.GetFixedInfo().dwSignature, 0xFEEF04BDu);
    // Parts are numbered from the right: 3 is the first number of the version and 2 the second.
    // value() gives an empty string past the end, which toInt turns into 0, so a short version
    // string does no harm here.
    const QStringList parts = QStringLiteral(QV_VERSION_STRING).split(QLatin1Char('.'));
    EXPECT_EQ(info.GetFileVersionPart(3), parts.value(0).toInt());
    EXPECT_EQ(info.GetFileVersionPart(2), parts.value(1).toInt());

    // A function of this program locates the same file.
    ZFileVersionInfo z;
    ASSERT_EQ(z.LoadFromModule(reinterpret_cast<const void*>(&writeRecordFile)), 1);
    EXPECT_EQ(z.GetInternalName(), QStringLiteral("QVTESTFOUNDATION"));
}

// A program's record is read from its ELF section; a file whose section
// headers are cut or point outside it is searched as before, never read
// beyond its end.
TEST(FileVersionInfo, AProgramsSectionIsReadAndBrokenHeadersFallBackToTheSearch)
{
    QFile self(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray program = self.readAll();
    // The header is copied out of these bytes next, so there must be enough of them. memcpy also
    // avoids relying on the alignment of the array's data.
    ASSERT_GT(program.size(), qsizetype(sizeof(Elf64_Ehdr)));
    Elf64_Ehdr header;
    std::memcpy(&header, program.constData(), sizeof header);
    // Starts from the untouched header and program bytes on each call, so a change made for one
    // case doesn't leak into the next.
    const auto patched = [&](auto change) {
        Elf64_Ehdr h = header;
        change(h);
        QByteArray bytes = program;
        std::memcpy(bytes.data(), &h, sizeof h);
        return bytes;
    };
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool found;
    };
    // The three broken headers leave the record itself in place, so the search must still find it.
    // An e_shoff of ~0 - 8 ends in F7; adding one 64-byte section header wraps the 64-bit sum
    // round to 0x37, so a plain "offset + size <= file size" test would accept it. An e_shstrndx
    // equal to e_shnum is one past the last valid index.
    const Case cases[] = {
        {"whole", program, true},
        {"cut before the record", program.left(4096), false},
        {"section headers past the end", patched([](Elf64_Ehdr& h) { h.e_shoff = ~0ull - 8; }), true},
        {"names section out of range", patched([](Elf64_Ehdr& h) { h.e_shstrndx = h.e_shnum; }), true},
        {"too many sections", patched([](Elf64_Ehdr& h) { h.e_shnum = 0xFFFF; }), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = qv::test::freshFolder(QStringLiteral("ver")) + QStringLiteral("/copy");
        qv::test::writeFile(path, c.bytes);
        const auto record = qv::platform::readVersionRecord(path);
        // Stops here on a mismatch, so the record is not dereferenced below when it is absent.
        ASSERT_EQ(record.has_value(), c.found);
        if (c.found)
            EXPECT_EQ(record->tables.first().strings.value(QStringLiteral("InternalName")),
                      QStringLiteral("QVTESTFOUNDATION"));
    }
}

TEST(FileVersionInfo, AFileWithoutARecordHasNone)
{
    const QString path = qv::test::freshFolder(QStringLiteral("ver")) + QStringLiteral("/plain.txt");
    qv::test::writeFile(path, "no version here\n");
    xfFileVersionInfo info;
    // Loading a good record first gives the object values to lose: the failed load that follows
    // must clear them and not leave the program's own name behind.
    ASSERT_EQ(info.LoadFromModule(nullptr), 1);
    EXPECT_EQ(info.Load(path), 0);
    EXPECT_TRUE(info.GetInternalName().isEmpty());
    EXPECT_TRUE(info.GetProductVersion().isEmpty());
    EXPECT_EQ(info.GetFileVersionPart(3), 0);
    EXPECT_EQ(info.Load(path + QStringLiteral(".missing")), 0);
    // A marker without a terminated record is not a record either.
    const QString cut = qv::test::freshFolder(QStringLiteral("ver")) + QStringLiteral("/cut");
    // The table and its line are well formed, but the file ends without the closing NUL.
    qv::test::writeFile(cut, qv::platform::versionRecordMarker() + "[000004B0]\nInternalName=X");
    EXPECT_EQ(info.Load(cut), 0);
}

TEST(FileVersionInfo, StringTableFollowsTheUsersLanguage)
{
    // The \\n in the comment line reaches the file as a backslash and an n, since a real line
    // break would end the value. The decoy puts a marker with an unusable line ahead of the real
    // record, so the search has to go on after the first marker.
    const QString path = writeRecordFile("FixedVersion=5.0.12.3\n"
                                         "[041004B0]\nInternalName=ITALIANO\nComments=line one\\nline two\n"
                                         "[040904B0]\nInternalName=ENGLISH\n",
                                         true);
    // The first four hex digits of a table key are the language. Its low ten bits are the primary
    // language: 0x0810 and 0x0410 both give 0x10, and 0x0809 matches 0x0409 through 0x09. 0x0407
    // gives 0x07, which no table here has.
    struct Case {
        quint16 language;
        const char* expected;
    } cases[] = {
        {0x0410, "ITALIANO"}, // exact
        {0x0810, "ITALIANO"}, // Swiss Italian: same primary language
        {0x0407, "ENGLISH"},  // German: no German, no neutral: English
        {0x0809, "ENGLISH"},
    };
    for (const Case& c : cases) {
        xfFileVersionInfo info;
        ASSERT_EQ(info.Load(path, c.language), 1);
        EXPECT_EQ(info.GetInternalName(), QLatin1String(c.expected)) << std::hex << c.language;
        EXPECT_EQ(info.GetFileVersionPart(3), 5);
        EXPECT_EQ(info.GetFileVersionPart(2), 0);
        EXPECT_EQ(info.GetFileVersionPart(1), 12);
        EXPECT_EQ(info.GetFileVersionPart(0), 3);
        EXPECT_EQ(info.GetFileVersionPart(4), 0);
    }
}

TEST(FileVersionInfo, NeutralAndFirstTablesAreTheFallbacks)
{
    const QString neutral = writeRecordFile("[000004E4]\nInternalName=NEUTRAL\n[040C04B0]\nInternalName=FR\n");
    // Neither table is German, neutral or English, so the order in the file decides and FR wins
    // over PL.
    const QString firstOnly = writeRecordFile("[040C04B0]\nInternalName=FR\n[041504B0]\nInternalName=PL\n");
    const QString noTables = writeRecordFile("FixedVersion=1.2.3.4\n");
    xfFileVersionInfo info;
    ASSERT_EQ(info.Load(neutral, 0x0407), 1);
    EXPECT_EQ(info.GetInternalName(), QStringLiteral("NEUTRAL"));
    ASSERT_EQ(info.Load(firstOnly, 0x0407), 1);
    EXPECT_EQ(info.GetInternalName(), QStringLiteral("FR"));
    // A record without tables still loads: the names are empty but the fixed version can be read.
    ASSERT_EQ(info.Load(noTables, 0x0410), 1);
    EXPECT_TRUE(info.GetInternalName().isEmpty());
    EXPECT_EQ(info.GetFileVersionPart(0), 4);
}

TEST(FileVersionInfo, AnotherBuiltProgramWithoutARecordHasNone)
{
    // The platform test program is built from the same library but declares
    // no record of its own.
    const QString other = QCoreApplication::applicationDirPath() + QStringLiteral("/qv_test_platform");
    // Load also answers 0 for a missing file, so without this skip the test would pass without
    // having examined a program.
    if (!QFileInfo::exists(other))
        GTEST_SKIP() << "platform test program not built";
    xfFileVersionInfo info;
    EXPECT_EQ(info.Load(other), 0);
    EXPECT_TRUE(info.GetInternalName().isEmpty());
}
