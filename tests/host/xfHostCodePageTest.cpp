/*
 * Checks the byte tables that translate between PC and host code pages, and the file copy that
 * applies them. A table is reached either by code number or through an object that holds a
 * selected code. The first tests prove that the two directions undo each other for every code, and
 * later ones pin single bytes that such a proof can't place. The last group runs the copy on real
 * files and settles when it translates, when it copies bytes unchanged and what it leaves behind
 * on failure.
 */
#include "host/xfHostCodePage.h"

#include "common/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Every code the session can select: 1..8 and two outside that range, which
// share the CCSID 280 / 437 pair.
constexpr int kCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 99};

// Byte b sits at position b, so a translated copy reads like the table itself and one comparison
// covers all 256 values.
QByteArray allBytes()
{
    QByteArray bytes(256, '\0');
    for (int b = 0; b < 256; ++b)
        bytes[b] = static_cast<char>(b);
    return bytes;
}

// The non-const data() detaches a shared QByteArray first, so writing through the pointer can't
// change another copy. The pointer holds only until the array is resized or detached again.
unsigned char* u(QByteArray& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

} // namespace

TEST(HostCodePage, EveryPairIsAnInversePermutation)
{
    for (int code : kCodes) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(xfHostCodePage::BuiltByRules(code));
        const auto& to = xfHostCodePage::ToHostTableFor(code);
        const auto& from = xfHostCodePage::FromHostTableFor(code);
        // Counts how many PC bytes land on each host byte. Exactly one hit everywhere means no
        // host byte is left out and none is shared, which is what makes the way back unambiguous.
        std::array<int, 256> hits{};
        for (int b = 0; b < 256; ++b) {
            ++hits[to[b]];
            EXPECT_EQ(from[to[b]], b) << "PC byte " << b;
            EXPECT_EQ(to[from[b]], b) << "host byte " << b;
        }
        for (int h = 0; h < 256; ++h)
            EXPECT_EQ(hits[h], 1) << "host byte " << h;
    }
}

TEST(HostCodePage, RoundTripThroughASessionPairInPlace)
{
    xfHostCodePage page;
    for (int code : kCodes) {
        SCOPED_TRACE(code);
        page.SelectCodePage(code);
        QByteArray buffer = allBytes();
        // Source and target are the same buffer, so the translation must work without a second
        // one.
        page.TranslateToHost(u(buffer), u(buffer), buffer.size());
        // Without this check a table that maps each byte to itself would pass the round trip.
        EXPECT_NE(buffer, allBytes());
        page.TranslateFromHost(u(buffer), u(buffer), buffer.size());
        EXPECT_EQ(buffer, allBytes());
    }
}

TEST(HostCodePage, NonPositiveLengthTranslatesNothing)
{
    xfHostCodePage page;
    QByteArray buffer("abc");
    page.TranslateToHost(u(buffer), u(buffer), 0);
    // A negative length must be caught while still signed; read as an unsigned count it would run
    // far past these three bytes.
    page.TranslateToHost(u(buffer), u(buffer), -5);
    page.TranslateFromHost(u(buffer), u(buffer), -1);
    xfAsciiToEbcdic(0, u(buffer), u(buffer));
    EXPECT_EQ(buffer, QByteArray("abc"));
}

TEST(HostCodePage, Code7IsTheSessionDefaultItalianAgainstLatin1)
{
    xfHostCodePage page;
    EXPECT_EQ(page.Code(), 7);
    // The index is the byte being translated and the value is its counterpart: PC E0 becomes host
    // C0, and in the other table host 4A becomes PC B0.
    EXPECT_EQ(page.ToHostTable()[0xE0], 0xC0);   // "à"
    EXPECT_EQ(page.FromHostTable()[0x4A], 0xB0); // "°"
    EXPECT_EQ(page.ToHostTable()['A'], 0xC1);
    EXPECT_EQ(page.ToHostTable()['0'], 0xF0);
    EXPECT_EQ(page.ToHostTable()[' '], 0x40);
    EXPECT_EQ(page.ToHostTable()['\n'], 0x25);
}

// Bytes the rules place by hand rather than by character.
TEST(HostCodePage, FixedPlacesOfThePcCodePages)
{
    // Each row is tested in both directions. For {2, 0x1A, 0x1C}, PC 1A must give host 1C and host
    // 1C must give PC 1A. PC 1C itself goes on to 3F, so these control bytes are not simple swaps.
    struct Case { int code; unsigned char pc, host; };
    const Case cases[] = {
        // control positions of code pages 437 and 850
        {2, 0x1A, 0x1C}, {2, 0x1C, 0x3F}, {2, 0x7F, 0xFF},
        {6, 0x1A, 0x1C}, {6, 0x1C, 0x3F}, {6, 0x7F, 0xFF},
        // the IBM glyphs of four bytes of 437 (CCSID 37 positions)
        {2, 0x14, 0xB6}, {2, 0x15, 0xB5}, {2, 0xDD, 0x6A}, {2, 0xEE, 0xBC},
        // the same in CCSID 285, whose A1 is the macron
        {4, 0xEE, 0xA1},
        // left-over characters, the same list for every CCSID
        {2, 0x9F, 0x07}, {4, 0xC4, 0x20}, {0, 0xFE, 0x3E}, {2, 0xF4, 0x3C},
        {1, 0xB0, 0x2B}, {6, 0xDA, 0x15},
        // 850 holds "×" at 9E, which exists in CCSID 37
        {3, 0x9E, 0xBF},
        // 850's "ß" is not from the list
        {3, 0xE1, 0x59},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xfHostCodePage::ToHostTableFor(c.code)[c.pc], c.host)
            << "code " << c.code << " PC " << std::hex << int(c.pc);
        EXPECT_EQ(xfHostCodePage::FromHostTableFor(c.code)[c.host], c.pc)
            << "code " << c.code << " host " << std::hex << int(c.host);
    }
}

TEST(HostCodePage, Code8MovesTheTransferAgentsBytes)
{
    // The first pair sends line feed 0A to 15, where code 7 sends it to 25. Since the table must
    // stay a permutation, 25 is taken by PC 85 instead.
    const std::pair<unsigned char, unsigned char> moved[] = {
        {0x0A, 0x15}, {0x5B, 0xBB}, {0x5C, 0xBC}, {0x5D, 0xBD}, {0x5E, 0x6A}, {0x60, 0x4A},
        {0x7B, 0xFB}, {0x7D, 0xFD}, {0x7E, 0xFF}, {0x85, 0x25}, {0x9F, 0x5F}, {0xA2, 0xB0},
        {0xA6, 0xD0}, {0xA8, 0x79}, {0xAC, 0xBA}, {0xAF, 0xA1}, {0xD9, 0xE0}, {0xDB, 0xDD},
        {0xF9, 0xC0},
    };
    const auto& to = xfHostCodePage::ToHostTableFor(8);
    for (const auto& [pc, host] : moved)
        EXPECT_EQ(to[pc], host) << std::hex << int(pc);
    // Everything else is plain CCSID 37.
    EXPECT_EQ(to['A'], 0xC1);
    EXPECT_EQ(to['a'], 0x81);
    EXPECT_EQ(to['|'], 0x4F);
}

TEST(HostCodePage, PostBodiesUseCcsid280From437)
{
    EXPECT_EQ(xfPostBodyToHostTable(), xfHostCodePage::ToHostTableFor(0));
    // Codes outside 1..8, negative ones included, fall back to the same table as code 0.
    EXPECT_EQ(xfPostBodyToHostTable(), xfHostCodePage::ToHostTableFor(-3));
    QByteArray body("<?xml");
    xfAsciiToEbcdic(body.size(), u(body), u(body));
    EXPECT_EQ(body, QByteArray::fromHex("4c6fa79493"));
    // With separate buffers only the target may change; the call above covers the in-place use.
    QByteArray source("QVDOC"), target(5, '\0');
    xfAsciiToEbcdic(5, u(source), u(target));
    EXPECT_EQ(target, QByteArray::fromHex("d8e5c4d6c3"));
    EXPECT_EQ(source, QByteArray("QVDOC"));
}

class CopyFileFromHost : public ::testing::Test
{
protected:
    QString dir = qv::test::freshFolder(QStringLiteral("copy"));
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    QString target = dir + QStringLiteral("/target");
    const xfTranslationTable& from7 = xfHostCodePage::FromHostTableFor(7);
};

TEST_F(CopyFileFromHost, EbcdicXmlIsTranslatedBack)
{
    // With the force flag false, the copy decides from the content whether to translate.
    ASSERT_TRUE(xfCopyFileFromHost(target, qv::test::fixturePath("host/ebcdic280.xml"), false,
                                   from7));
    EXPECT_EQ(qv::test::readFile(target),
              qv::test::readFile(qv::test::fixturePath("host/ebcdic280-expected.xml")));
}

TEST_F(CopyFileFromHost, OtherFilesAreCopiedUnchanged)
{
    const QString source = qv::test::fixturePath("host/utf8.xml");
    ASSERT_TRUE(xfCopyFileFromHost(target, source, false, from7));
    EXPECT_EQ(qv::test::readFile(target), qv::test::readFile(source));

    // The bytes 4c and 4c6fa7 are the first one and three bytes of a host "<?xml" (4c6fa79493).
    // They are too short to be recognised, so they must come through untranslated.
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"empty", QByteArray()},
        {"one", QByteArray::fromHex("4c")},
        {"three", QByteArray::fromHex("4c6fa7")},
        {"ascii xml", QByteArray("<?xml version=\"1.0\"?><a/>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QStringLiteral("/src-") + QString::fromLatin1(c.name);
        ASSERT_TRUE(qv::test::writeFile(path, c.bytes));
        // The target is reused in each pass, so the copy must also replace whatever the previous
        // one left there.
        ASSERT_TRUE(xfCopyFileFromHost(target, path, false, from7));
        EXPECT_EQ(qv::test::readFile(target), c.bytes);
    }
}

TEST_F(CopyFileFromHost, EveryBlockOfAHostFileIsTranslated)
{
    // Well past one 4096-byte block; later blocks hold bytes that read as
    // ASCII and must be translated too.
    QByteArray pc("<?xml version=\"1.0\"?>");
    // The 21-byte header plus 39 runs of 256 gives 10005 bytes, which reaches into a third block.
    while (pc.size() < 10000)
        pc += allBytes();
    QByteArray host = pc;
    xfHostCodePage page;
    page.TranslateToHost(u(host), u(host), host.size());
    const QString source = dir + QStringLiteral("/host.xml");
    ASSERT_TRUE(qv::test::writeFile(source, host));
    ASSERT_TRUE(xfCopyFileFromHost(target, source, false, page.FromHostTable()));
    EXPECT_EQ(qv::test::readFile(target), pc);
}

TEST_F(CopyFileFromHost, ForceTranslatesAnyFile)
{
    // C1 C2 C3 is host "ABC" with no XML start, so only the force flag gets it translated.
    const QString source = dir + QStringLiteral("/plain");
    ASSERT_TRUE(qv::test::writeFile(source, QByteArray::fromHex("c1c2c3")));
    ASSERT_TRUE(xfCopyFileFromHost(target, source, true, from7));
    EXPECT_EQ(qv::test::readFile(target), QByteArray("ABC"));
}

TEST_F(CopyFileFromHost, MissingSourceLeavesAnEmptyTarget)
{
    ASSERT_TRUE(qv::test::writeFile(target, "old"));
    // False does not mean the target was left alone: its old content is gone even though nothing
    // was copied.
    EXPECT_FALSE(xfCopyFileFromHost(target, dir + QStringLiteral("/none"), false, from7));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(qv::test::readFile(target).isEmpty());
}

TEST_F(CopyFileFromHost, UncreatableTargetFails)
{
    // The parent folders do not exist, and the copy must fail instead of creating them.
    EXPECT_FALSE(xfCopyFileFromHost(dir + QStringLiteral("/no/such/folder/t"),
                                    qv::test::fixturePath("host/utf8.xml"), false, from7));
}

TEST_F(CopyFileFromHost, SameFileIsLeftWhole)
{
    const QString path = dir + QStringLiteral("/same.xml");
    // Host "<?xml" and two blanks, so these bytes would be translated if the copy went ahead.
    const QByteArray host = QByteArray::fromHex("4c6fa794934040");
    ASSERT_TRUE(qv::test::writeFile(path, host));
    EXPECT_FALSE(xfCopyFileFromHost(path, path, false, from7));
    // The same file under a different spelling, which a plain comparison of the two path strings
    // would miss. Emptying the target would then destroy the source before it was read.
    EXPECT_FALSE(xfCopyFileFromHost(dir + QStringLiteral("/./same.xml"), path, false, from7));
    EXPECT_EQ(qv::test::readFile(path), host);
}
