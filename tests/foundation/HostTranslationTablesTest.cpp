/*
 * Checks the byte tables that translate between PC and host code pages. Chosen rows pin single
 * characters, and the tests after them prove that each pair can be reversed without loss and that
 * pairs for the same host page agree on ASCII. The selected pair is state shared by the whole
 * process, so the selection test expects to start at pair 0 and goes back to it at the end.
 */
#include "foundation/xfHostTranslationTables.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The bytes are unsigned because they serve as array indexes: as a signed char, 0xF5 would be -11.
struct Row
{
    int pair;
    unsigned char pc;
    unsigned char host;
};

// The telling rows of each pair's PC-to-host table.
const Row kRows[] = {
    {0, '!', 0x4F}, {0, '#', 0xB1}, {0, '@', 0xB5}, {0, '[', 0x90}, {0, ']', 0x51},
    {1, '!', 0x4F}, {1, '#', 0xB1}, {1, '@', 0xB5}, {1, '[', 0x90}, {1, ']', 0x51}, {1, 0xF5, 0x7C},
    {2, '!', 0x5A}, {2, '#', 0x7B}, {2, '@', 0x7C}, {2, '[', 0xBA}, {2, ']', 0xBB},
    {3, '!', 0x5A}, {3, '#', 0x7B}, {3, '@', 0x7C}, {3, '[', 0xBA}, {3, ']', 0xBB},
    {4, '$', 0x4A}, {4, '[', 0xB1},
    {5, '$', 0x4A}, {5, '[', 0xB1},
    {6, '!', 0x4F}, {6, '[', 0x4A}, {6, ']', 0x5A}, {6, '|', 0xBB},
    {7, '!', 0x4F}, {7, '#', 0xB1}, {7, '@', 0xB5}, {7, '[', 0x90}, {7, ']', 0x51}, {7, 0xE4, 0x43},
    // Letters, digits and blanks of every EBCDIC page
    {0, 'A', 0xC1}, {2, 'a', 0x81}, {4, '0', 0xF0}, {6, ' ', 0x40}, {7, 'Z', 0xE9},
    // Italian letters of CCSID 280 from ISO-8859-1 and from 850
    {7, 0xE0, 0xC0}, {7, 0xE8, 0xD0}, {7, 0xE9, 0x5A}, {7, 0xF9, 0x79}, {7, 0xB0, 0x4A}, {7, 0xF2, 0x6A}, {1, 0x85, 0xC0},
    // Control positions of the PC code pages 437 and 850
    {0, 0x1A, 0x1C}, {0, 0x1C, 0x3F}, {0, 0x7F, 0xFF}, {3, 0x0A, 0x25}, {0, 0x14, 0xB6 /* pilcrow */}, {4, 0xEE, 0xA1 /* macron: 285 overline */},
};

} // namespace

TEST(HostTranslationTables, TellingRowsHold)
{
    for (const Row& r : kRows) {
        const xfTranslationPair* p = xfHostTranslationPair(r.pair);
        ASSERT_NE(p, nullptr);
        // Each row is read in both directions. The casts to int make a failure print numbers and
        // not raw characters.
        EXPECT_EQ(int(p->toHost[r.pc]), int(r.host)) << "pair " << r.pair << " PC 0x" << std::hex << int(r.pc);
        EXPECT_EQ(int(p->fromHost[r.host]), int(r.pc)) << "pair " << r.pair << " host 0x" << std::hex << int(r.host);
    }
}

TEST(HostTranslationTables, EveryPairIsAnInversePermutation)
{
    for (int pair = 0; pair < kHostTranslationPairs; ++pair) {
        const xfTranslationPair* p = xfHostTranslationPair(pair);
        ASSERT_NE(p, nullptr);
        // 256 entries with 256 different values mean that each byte is used exactly once. A
        // duplicate would map two PC characters to one host byte and one of them could not be
        // restored.
        std::set<int> seen(p->toHost.begin(), p->toHost.end());
        EXPECT_EQ(seen.size(), 256u) << "pair " << pair;
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(p->fromHost[p->toHost[b]], b) << "pair " << pair << " byte " << b;
    }
}

TEST(HostTranslationTables, PcVariantsAgreeOnPrintableAscii)
{
    // The PC pages differ in the upper half, but 0x20 to 0x7E are the same ASCII characters in
    // each. Pairs 1 and 7 are compared through pair 0. Pair 6 has no partner here.
    const std::pair<int, int> same[] = {{0, 1}, {2, 3}, {4, 5}, {0, 7}};
    for (const auto& [a, b] : same) {
        for (int c = 0x20; c <= 0x7E; ++c)
            EXPECT_EQ(xfHostTranslationPair(a)->toHost[c], xfHostTranslationPair(b)->toHost[c])
                << a << '/' << b << " char " << c;
    }
}

TEST(HostTranslationTables, SelectionKeepsThePairOnABadNumber)
{
    // Holds just while no earlier test leaves another pair selected.
    EXPECT_EQ(xfCurrentHostTranslationPair(), 0);
    EXPECT_EQ(xfCurrentToHostTable()['['], 0x90);
    EXPECT_EQ(xfSelectHostTranslationTables(2), 0);
    EXPECT_EQ(xfCurrentToHostTable()['['], 0xBA);
    EXPECT_EQ(xfCurrentFromHostTable()[0xBA], '[');
    // Valid numbers run from 0 to 7, so 8 and -1 are the nearest ones outside. Pair 2 must survive
    // both refusals.
    EXPECT_EQ(xfSelectHostTranslationTables(8), -1);
    EXPECT_EQ(xfSelectHostTranslationTables(-1), -1);
    EXPECT_EQ(xfCurrentHostTranslationPair(), 2);
    // Puts the default back, without which a repeated run in the same process would fail at the
    // first check.
    EXPECT_EQ(xfSelectHostTranslationTables(0), 0);
    EXPECT_EQ(xfHostTranslationPair(8), nullptr);
}

TEST(HostTranslationTables, BuilderRefusesUnknownCodePages)
{
    xfTranslationPair p;
    // Either side can be the unknown one: here the host page, in the next call the PC page.
    EXPECT_FALSE(xfBuildTranslationPair(437, 999, &p));
    EXPECT_FALSE(xfBuildTranslationPair(1252, 37, &p));
    EXPECT_TRUE(xfBuildTranslationPair(819, 37, &p));
    EXPECT_EQ(p.toHost[0x0A], 0x25); // LF is EBCDIC LF, not NL
}
