/*
 * Builds byte tables between PC code pages and EBCDIC ones, and remembers which pair is current.
 * The two sides meet through Unicode: iconv decodes the code pages, and bytes that stand for the
 * same character are joined. A built pair must be a permutation of the 256 byte values, so that
 * its inverse gives each byte back; the fixed rows are then swapped in without breaking this. All
 * pairs are built together when a table is first asked for, while selecting a pair only stores its
 * index.
 */
#include "foundation/xfHostTranslationTables.h"

#include "platform/Seams.h"

#include <QList>
#include <QString>

#include <iconv.h>

#include <atomic>
#include <utility>

namespace {

// PC characters that no EBCDIC code page here holds, and the EBCDIC
// positions they take (PC byte, EBCDIC byte).
constexpr std::pair<unsigned char, unsigned char> kLeftovers[] = {
    {0x9E, 0xBF}, {0x9F, 0x07}, {0xA9, 0xAF}, {0xB0, 0x2B}, {0xB1, 0x2C}, {0xB2, 0x09}, {0xB3, 0x21},
    {0xB4, 0x28}, {0xB5, 0x65}, {0xB6, 0x62}, {0xB7, 0x64}, {0xB8, 0xB4}, {0xB9, 0x38}, {0xBA, 0x31},
    {0xBB, 0x34}, {0xBC, 0x33}, {0xBD, 0x70}, {0xBE, 0x80}, {0xBF, 0x24}, {0xC0, 0x22}, {0xC1, 0x17},
    {0xC2, 0x29}, {0xC3, 0x06}, {0xC4, 0x20}, {0xC5, 0x2A}, {0xC6, 0x46}, {0xC7, 0x66}, {0xC8, 0x1A},
    {0xC9, 0x35}, {0xCA, 0x08}, {0xCB, 0x39}, {0xCC, 0x36}, {0xCD, 0x30}, {0xCE, 0x3A}, {0xCF, 0x9F},
    {0xD0, 0x8C}, {0xD1, 0xAC}, {0xD2, 0x72}, {0xD3, 0x73}, {0xD4, 0x74}, {0xD5, 0x0A}, {0xD6, 0x75},
    {0xD7, 0x76}, {0xD8, 0x77}, {0xD9, 0x23}, {0xDA, 0x15}, {0xDB, 0x14}, {0xDC, 0x04}, {0xDE, 0x78},
    {0xDF, 0x3B}, {0xE0, 0xEE}, {0xE2, 0xEB}, {0xE3, 0xED}, {0xE4, 0xCF}, {0xE5, 0xEF}, {0xE7, 0x8E},
    {0xE8, 0xAE}, {0xE9, 0xFE}, {0xEA, 0xFB}, {0xEB, 0xFD}, {0xEC, 0x8D}, {0xED, 0xAD}, {0xEF, 0xBE},
    {0xF0, 0xCA}, {0xF2, 0x1B}, {0xF3, 0xB9}, {0xF4, 0x3C}, {0xF5, 0x3D}, {0xF7, 0x9D}, {0xF9, 0xBD},
    {0xFB, 0xDA}, {0xFC, 0xFA}, {0xFE, 0x3E},
};

// Decodes every byte of a single-byte code page to its Unicode value;
// false when iconv does not know the code page. Bytes without a character
// get 0xFFFFFFFF.
bool decodeCodePage(const char* name, std::array<char32_t, 256>* out)
{
    // The named byte order matches the shifts below, whatever the machine's own order is.
    iconv_t cd = iconv_open("UCS-4LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        unsigned char u[4] = {0, 0, 0, 0};
        char* inp = &in;
        size_t inLeft = 1;
        char* outp = reinterpret_cast<char*>(u);
        size_t outLeft = 4;
        // Returns the converter to its initial state, so a byte that failed cannot affect the next
        // one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Success means exactly one four-byte character; anything else gets the marker, which is
        // above 0xFF and so counts as no Latin-1 character.
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || outLeft != 0)
            (*out)[b] = 0xFFFFFFFFu;
        else
            (*out)[b] = char32_t(u[0]) | char32_t(u[1]) << 8 | char32_t(u[2]) << 16 | char32_t(u[3]) << 24;
    }
    iconv_close(cd);
    return true;
}

// Fills all of fromHost only when toHost is a permutation; a repeated value would leave some entry
// unset.
void invert(xfTranslationPair* pair)
{
    for (int b = 0; b < 256; ++b)
        pair->fromHost[pair->toHost[b]] = static_cast<unsigned char>(b);
}

// Where a row that must hold differs, the PC byte takes the wanted EBCDIC
// byte and the PC byte that had it takes the old one, so the table stays a
// permutation.
void patchRow(xfTranslationPair* pair, unsigned char pc, unsigned char host)
{
    auto& t = pair->toHost;
    if (t[pc] == host)
        return;
    // With t[1] = 5 and t[2] = 7, asking for 7 at byte 1 gives t[2] = 5 and t[1] = 7.
    for (int other = 0; other < 256; ++other) {
        if (t[other] == host) {
            t[other] = t[pc];
            break;
        }
    }
    t[pc] = host;
}

struct Row
{
    unsigned char pc;
    unsigned char host;
};

constexpr Row kRows280[] = {{'!', 0x4F}, {'#', 0xB1}, {'@', 0xB5}, {'[', 0x90}, {']', 0x51}};
constexpr Row kRows37[] = {{'!', 0x5A}, {'#', 0x7B}, {'@', 0x7C}, {'[', 0xBA}, {']', 0xBB}};
constexpr Row kRows285[] = {{'$', 0x4A}, {'[', 0xB1}};
constexpr Row kRows500[] = {{'!', 0x4F}, {'[', 0x4A}, {']', 0x5A}, {'|', 0xBB}};

struct PairSpec
{
    int pcCodePage;
    int ccsid;
    const Row* rows;
    int rowCount;
    // One more row for this pair alone, applied after the shared rows; a `pc` of 0 means none.
    Row extra;
};

template <size_t N>
constexpr int count(const Row (&)[N])
{
    return static_cast<int>(N);
}

// The position in this list is the pair number that callers pass, so the order must stay.
const PairSpec kPairs[kHostTranslationPairs] = {
    {437, 280, kRows280, count(kRows280), {0, 0}},
    {850, 280, kRows280, count(kRows280), {0xF5, 0x7C}},
    {437, 37, kRows37, count(kRows37), {0, 0}},
    {850, 37, kRows37, count(kRows37), {0, 0}},
    {437, 285, kRows285, count(kRows285), {0, 0}},
    {850, 285, kRows285, count(kRows285), {0, 0}},
    {850, 500, kRows500, count(kRows500), {0, 0}},
    {819, 280, kRows280, count(kRows280), {0xE4, 0x43}},
};

struct AllPairs
{
    std::array<xfTranslationPair, kHostTranslationPairs> pairs{};
    AllPairs()
    {
        for (int i = 0; i < kHostTranslationPairs; ++i) {
            const PairSpec& want = kPairs[i];
            xfTranslationPair& pair = pairs[i];
            if (!xfBuildTranslationPair(want.pcCodePage, want.ccsid, &pair)) {
                qv::platform::trace(QStringLiteral("Translation tables %1/%2 unavailable from iconv; identity used")
                                        .arg(want.pcCodePage)
                                        .arg(want.ccsid));
                // All 256 entries are rewritten because a failed build may have filled some of
                // them. The rows below are applied to the identity table too.
                for (int b = 0; b < 256; ++b)
                    pair.toHost[b] = static_cast<unsigned char>(b);
            }
            for (int r = 0; r < want.rowCount; ++r)
                patchRow(&pair, want.rows[r].pc, want.rows[r].host);
            if (want.extra.pc)
                patchRow(&pair, want.extra.pc, want.extra.host);
            // The inverse made during the build is older than the patched rows, so it is made
            // again.
            invert(&pair);
        }
    }
};

const AllPairs& allPairs()
{
    // Built on the first call, once even when several threads arrive together, and only read
    // afterwards.
    static const AllPairs pairs;
    return pairs;
}

std::atomic<int> g_current{0};

} // namespace

bool xfBuildTranslationPair(int pcCodePage, int ccsid, xfTranslationPair* out)
{
    // The number is padded to three digits, so CCSID 37 asks iconv for "IBM037".
    std::array<char32_t, 256> host{};
    if (!decodeCodePage(QStringLiteral("IBM%1").arg(ccsid, 3, 10, QLatin1Char('0')).toLatin1().constData(), &host))
        return false;
    // The EBCDIC code pages here hold the 256 Latin-1 characters; where
    // iconv reads a position as another character (CCSID 285's overline at
    // 0xA1 for the macron), that position takes the Latin-1 character the
    // page is missing, in order.
    std::array<int, 256> hostOf;
    // Indexed by Latin-1 character and holding its EBCDIC byte; -1 marks a character not yet
    // placed.
    hostOf.fill(-1);
    QList<int> strangers;
    for (int e = 0; e < 256; ++e) {
        if (host[e] > 0xFF) {
            strangers << e;
            continue;
        }
        // Two positions with the same character could not be inverted, so the code page is
        // refused.
        if (hostOf[host[e]] >= 0)
            return false;
        hostOf[host[e]] = e;
    }
    // As no character came twice, there are as many strangers as gaps, and each gap gets one.
    for (int u = 0; u < 256 && !strangers.isEmpty(); ++u) {
        if (hostOf[u] < 0)
            hostOf[u] = strangers.takeFirst();
    }
    if (!strangers.isEmpty())
        return false;

    std::array<char32_t, 256> pc{};
    const bool ibmPc = pcCodePage == 437 || pcCodePage == 850;
    // Code page 819 is Latin-1, where each byte equals its Unicode value, so iconv is not needed.
    if (pcCodePage == 819) {
        for (int b = 0; b < 256; ++b)
            pc[b] = char32_t(b);
    } else if (!ibmPc || !decodeCodePage(QStringLiteral("IBM%1").arg(pcCodePage).toLatin1().constData(), &pc)) {
        return false;
    }
    // iconv reads 0xDD and 0xEE of this page as characters beyond Latin-1, and kLeftovers has no
    // entry for them; without these values both would stay unplaced and the pair would be refused.
    if (pcCodePage == 437) {
        pc[0x14] = 0xB6; // pilcrow
        pc[0x15] = 0xA7; // section sign
        pc[0xDD] = 0xA6; // broken bar
        pc[0xEE] = 0xAF; // macron
    }

    std::array<int, 256> to;
    to.fill(-1);
    for (int b = 0; b < 256; ++b) {
        if (pc[b] <= 0xFF)
            to[b] = hostOf[pc[b]];
    }
    if (ibmPc) {
        // These three replace the match by character and must come before the leftovers: 0x7F
        // moves to 0xFF, and the list gives 0x07 to PC byte 0x9F.
        to[0x1A] = 0x1C;
        to[0x1C] = 0x3F;
        to[0x7F] = 0xFF;
        for (const auto& [from, into] : kLeftovers) {
            // Fills gaps only, so one list serves both PC pages: 0x9E is the multiplication sign
            // in 850 and keeps its match, but in 437 it has no Latin-1 character and takes 0xBF.
            if (to[from] < 0)
                to[from] = into;
        }
    }

    std::array<bool, 256> used{};
    for (int b = 0; b < 256; ++b) {
        // Refuses a gap or a repeat; 256 different values then cover every EBCDIC byte, which
        // invert needs.
        if (to[b] < 0 || used[to[b]])
            return false;
        used[to[b]] = true;
        out->toHost[b] = static_cast<unsigned char>(to[b]);
    }
    invert(out);
    return true;
}

int xfSelectHostTranslationTables(int pair)
{
    if (pair < 0 || pair >= kHostTranslationPairs)
        return -1;
    // Only a checked index is ever stored, so the current-table functions can use it without a
    // test.
    g_current.store(pair);
    return 0;
}

int xfCurrentHostTranslationPair()
{
    return g_current.load();
}

const xfTranslationPair* xfHostTranslationPair(int pair)
{
    if (pair < 0 || pair >= kHostTranslationPairs)
        return nullptr;
    return &allPairs().pairs[pair];
}

const unsigned char* xfCurrentToHostTable()
{
    // The pointer belongs to the pair current at this moment; a later selection does not change
    // what it points to, so callers must ask again.
    return allPairs().pairs[g_current.load()].toHost.data();
}

const unsigned char* xfCurrentFromHostTable()
{
    return allPairs().pairs[g_current.load()].fromHost.data();
}
