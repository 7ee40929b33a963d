#include "host/xfHostCodePage.h"

#include "platform/Seams.h"

#include <QFile>
#include <QFileInfo>

#include <iconv.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

constexpr char32_t kNoChar = 0xFFFFFFFF;

// The character of every byte of a single-byte code page, as iconv reads it.
std::array<char32_t, 256> charactersOf(const char* codePage)
{
    std::array<char32_t, 256> chars;
    chars.fill(kNoChar);
    iconv_t cd = iconv_open("UTF-32LE", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return chars;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)
            && sizeof out - outLeft == 4) {
            chars[b] = char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16
                | char32_t(out[3]) << 24;
        }
    }
    iconv_close(cd);
    return chars;
}

enum class PcSide { Cp437, Cp850, Latin1 };

// PC bytes whose characters the EBCDIC code pages lack go to the EBCDIC
// positions left over, by one list for every CCSID (PC byte, EBCDIC byte).
struct Move { unsigned char pc, host; };
constexpr Move kLeftovers[] = {
    {0x9E, 0xBF}, {0x9F, 0x07}, {0xA9, 0xAF}, {0xB0, 0x2B}, {0xB1, 0x2C}, {0xB2, 0x09},
    {0xB3, 0x21}, {0xB4, 0x28}, {0xB5, 0x65}, {0xB6, 0x62}, {0xB7, 0x64}, {0xB8, 0xB4},
    {0xB9, 0x38}, {0xBA, 0x31}, {0xBB, 0x34}, {0xBC, 0x33}, {0xBD, 0x70}, {0xBE, 0x80},
    {0xBF, 0x24}, {0xC0, 0x22}, {0xC1, 0x17}, {0xC2, 0x29}, {0xC3, 0x06}, {0xC4, 0x20},
    {0xC5, 0x2A}, {0xC6, 0x46}, {0xC7, 0x66}, {0xC8, 0x1A}, {0xC9, 0x35}, {0xCA, 0x08},
    {0xCB, 0x39}, {0xCC, 0x36}, {0xCD, 0x30}, {0xCE, 0x3A}, {0xCF, 0x9F}, {0xD0, 0x8C},
    {0xD1, 0xAC}, {0xD2, 0x72}, {0xD3, 0x73}, {0xD4, 0x74}, {0xD5, 0x0A}, {0xD6, 0x75},
    {0xD7, 0x76}, {0xD8, 0x77}, {0xD9, 0x23}, {0xDA, 0x15}, {0xDB, 0x14}, {0xDC, 0x04},
    {0xDE, 0x78}, {0xDF, 0x3B}, {0xE0, 0xEE}, {0xE2, 0xEB}, {0xE3, 0xED}, {0xE4, 0xCF},
    {0xE5, 0xEF}, {0xE7, 0x8E}, {0xE8, 0xAE}, {0xE9, 0xFE}, {0xEA, 0xFB}, {0xEB, 0xFD},
    {0xEC, 0x8D}, {0xED, 0xAD}, {0xEF, 0xBE}, {0xF0, 0xCA}, {0xF2, 0x1B}, {0xF3, 0xB9},
    {0xF4, 0x3C}, {0xF5, 0x3D}, {0xF7, 0x9D}, {0xF9, 0xBD}, {0xFB, 0xDA}, {0xFC, 0xFA},
    {0xFE, 0x3E},
};

// Code page 850 holds all but these of its characters in every EBCDIC code
// page used here, so only their entries of the list apply to it.
bool leftoverAppliesTo850(unsigned char pc)
{
    switch (pc) {
    case 0x9F: case 0xB0: case 0xB1: case 0xB2: case 0xB3: case 0xB4:
    case 0xB9: case 0xBA: case 0xBB: case 0xBC: case 0xBF:
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: case 0xC5:
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: case 0xCC: case 0xCD: case 0xCE:
    case 0xD5: case 0xD9: case 0xDA: case 0xDB: case 0xDC: case 0xDF:
    case 0xF2: case 0xFE:
        return true;
    default:
        return false;
    }
}

// The transfer agent's uploads use CCSID 37 with these bytes moved.
constexpr Move kCode8Moves[] = {
    {0x0A, 0x15}, {0x5B, 0xBB}, {0x5C, 0xBC}, {0x5D, 0xBD}, {0x5E, 0x6A}, {0x60, 0x4A},
    {0x7B, 0xFB}, {0x7D, 0xFD}, {0x7E, 0xFF}, {0x85, 0x25}, {0x9F, 0x5F}, {0xA2, 0xB0},
    {0xA6, 0xD0}, {0xA8, 0x79}, {0xAC, 0xBA}, {0xAF, 0xA1}, {0xD9, 0xE0}, {0xDB, 0xDD},
    {0xF9, 0xC0},
};

struct TablePair
{
    xfTranslationTable toHost{};
    xfTranslationTable fromHost{};
    bool byRules = true;
};

TablePair buildPair(const char* ccsid, PcSide pcSide, bool code8Moves)
{
    auto hostChars = charactersOf(ccsid);
    // iconv reads CCSID 285's A1 as an overline; IBM's table and code pages
    // 437 and 850 call it the macron.
    for (char32_t& c : hostChars)
        if (c == U'\u203E')
            c = U'\u00AF';
    std::unordered_map<char32_t, unsigned char> hostByChar;
    for (int b = 0; b < 256; ++b)
        if (hostChars[b] != kNoChar)
            hostByChar.emplace(hostChars[b], static_cast<unsigned char>(b));

    std::array<char32_t, 256> pcChars;
    if (pcSide == PcSide::Latin1) {
        for (int b = 0; b < 256; ++b)
            pcChars[b] = char32_t(b);
    } else {
        pcChars = charactersOf(pcSide == PcSide::Cp437 ? "CP437" : "CP850");
        if (pcSide == PcSide::Cp437) {
            // The IBM glyph reading of four bytes of code page 437.
            pcChars[0x14] = U'\u00B6';
            pcChars[0x15] = U'\u00A7';
            pcChars[0xDD] = U'\u00A6';
            pcChars[0xEE] = U'\u00AF';
        }
    }

    TablePair pair;
    std::array<bool, 256> set{};
    for (int b = 0; b < 256; ++b) {
        const auto it = hostByChar.find(pcChars[b]);
        if (it != hostByChar.end()) {
            pair.toHost[b] = it->second;
            set[b] = true;
        }
    }
    if (pcSide != PcSide::Latin1) {
        pair.toHost[0x1A] = 0x1C;
        pair.toHost[0x1C] = 0x3F;
        pair.toHost[0x7F] = 0xFF;
        set[0x1A] = set[0x1C] = set[0x7F] = true;
        for (const Move& m : kLeftovers) {
            if (pcSide == PcSide::Cp850 && !leftoverAppliesTo850(m.pc))
                continue;
            pair.toHost[m.pc] = m.host;
            set[m.pc] = true;
        }
    }
    if (code8Moves)
        for (const Move& m : kCode8Moves)
            pair.toHost[m.pc] = m.host;

    // The from-host table is the inverse. Should a code page ever leave a
    // byte unmapped, the pair still stays a permutation: the unmapped PC
    // bytes take the unused EBCDIC bytes in order.
    std::array<bool, 256> used{};
    for (int b = 0; b < 256; ++b)
        if (set[b]) {
            if (used[pair.toHost[b]])
                set[b] = false;
            else
                used[pair.toHost[b]] = true;
        }
    int freeHost = 0;
    for (int b = 0; b < 256; ++b) {
        if (set[b])
            continue;
        pair.byRules = false;
        while (used[freeHost])
            ++freeHost;
        pair.toHost[b] = static_cast<unsigned char>(freeHost);
        used[freeHost] = true;
    }
    for (int b = 0; b < 256; ++b)
        pair.fromHost[pair.toHost[b]] = static_cast<unsigned char>(b);
    if (!pair.byRules)
        qv::platform::trace(QStringLiteral("xfHostCodePage: the code pages of %1 are incomplete; "
                                           "some bytes are paired by position")
                                .arg(QLatin1String(ccsid)));
    return pair;
}

// Index 0 holds the pair of the codes outside 1..8. Each pair is built the
// first time it is asked for: a session uses one or two of them, and every
// code page read costs iconv the loading of its conversion module.
const TablePair& pairFor(int code)
{
    struct Recipe
    {
        const char* ccsid;
        PcSide pcSide;
        bool code8Moves;
    };
    static constexpr Recipe kRecipes[9] = {
        {"IBM280", PcSide::Cp437, false}, {"IBM280", PcSide::Cp850, false}, {"IBM037", PcSide::Cp437, false},
        {"IBM037", PcSide::Cp850, false}, {"IBM285", PcSide::Cp437, false}, {"IBM285", PcSide::Cp850, false},
        {"IBM500", PcSide::Cp850, false}, {"IBM280", PcSide::Latin1, false}, {"IBM037", PcSide::Latin1, true},
    };
    static std::array<TablePair, 9> pairs;
    static std::array<std::once_flag, 9> built;
    const size_t i = (code >= 1 && code <= 8) ? size_t(code) : 0;
    std::call_once(built[i], [i] {
        const Recipe& r = kRecipes[i];
        pairs[i] = buildPair(r.ccsid, r.pcSide, r.code8Moves);
    });
    return pairs[i];
}

void translate(const xfTranslationTable& table, unsigned char* target,
               const unsigned char* source, int length)
{
    for (int i = 0; i < length; ++i)
        target[i] = table[source[i]];
}

} // namespace

xfHostCodePage::xfHostCodePage()
{
    SelectCodePage(7);
}

void xfHostCodePage::SelectCodePage(int code)
{
    m_code = code;
    const TablePair& pair = pairFor(code);
    m_toHost = &pair.toHost;
    m_fromHost = &pair.fromHost;
}

void xfHostCodePage::TranslateToHost(unsigned char* target, const unsigned char* source,
                                     int length) const
{
    translate(*m_toHost, target, source, length);
}

void xfHostCodePage::TranslateFromHost(unsigned char* target, const unsigned char* source,
                                       int length) const
{
    translate(*m_fromHost, target, source, length);
}

const xfTranslationTable& xfHostCodePage::ToHostTableFor(int code)
{
    return pairFor(code).toHost;
}

const xfTranslationTable& xfHostCodePage::FromHostTableFor(int code)
{
    return pairFor(code).fromHost;
}

bool xfHostCodePage::BuiltByRules(int code)
{
    return pairFor(code).byRules;
}

const xfTranslationTable& xfPostBodyToHostTable()
{
    return pairFor(0).toHost;
}

void xfAsciiToEbcdic(int length, const unsigned char* source, unsigned char* target)
{
    translate(xfPostBodyToHostTable(), target, source, length);
}

bool xfCopyFileFromHost(const QString& targetPath, const QString& sourcePath, bool force,
                        const xfTranslationTable& fromHost)
{
    // Creating the target empties it: never when it is the source itself.
    const QFileInfo sourceInfo(sourcePath), targetInfo(targetPath);
    if (sourceInfo.exists() && targetInfo.exists()
        && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())
        return false;

    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;

    constexpr qint64 kBlock = 4096;
    static const unsigned char kEbcdicXml[4] = {0x4C, 0x6F, 0xA7, 0x94};
    unsigned char block[kBlock];
    qint64 got = source.read(reinterpret_cast<char*>(block), kBlock);
    const bool hostCoded = got >= 4 && std::memcmp(block, kEbcdicXml, 4) == 0;
    while (got > 0) {
        if (hostCoded || force)
            translate(fromHost, block, block, static_cast<int>(got));
        if (target.write(reinterpret_cast<const char*>(block), got) != got)
            return false;
        got = source.read(reinterpret_cast<char*>(block), kBlock);
    }
    return got == 0 && target.flush();
}
