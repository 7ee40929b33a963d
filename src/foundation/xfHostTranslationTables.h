#pragma once

#include <array>
#include <cstdint>

// Single-byte translation between a PC code page and an EBCDIC code page of
// the IBM i. A pair is a PC-to-host table and its inverse; both are full
// permutations of the 256 byte values.
struct xfTranslationPair
{
    std::array<unsigned char, 256> toHost{};
    std::array<unsigned char, 256> fromHost{};
};

// The eight pairs (PC code page / CCSID):
//   0 437/280  1 850/280  2 437/37  3 850/37
//   4 437/285  5 850/285  6 850/500 7 ISO-8859-1/280
constexpr int kHostTranslationPairs = 8;

// Makes pair 0-7 the process-wide current pair and returns 0; any other
// number returns -1 and changes nothing. The current pair starts as pair 0.
int xfSelectHostTranslationTables(int pair);
int xfCurrentHostTranslationPair();
const unsigned char* xfCurrentToHostTable();
const unsigned char* xfCurrentFromHostTable();

// One of the eight pairs; null outside 0-7.
const xfTranslationPair* xfHostTranslationPair(int pair);

// Builds the IBM conversion between a PC code page and an EBCDIC code page
// from the system's iconv tables, by these rules: a PC byte whose character
// exists in the EBCDIC page goes to it (code page 437 reads 0x14, 0x15, 0xDD
// and 0xEE as the IBM glyphs pilcrow, section, broken bar and macron); for
// 437 and 850, PC 0x1A, 0x1C and 0x7F go to EBCDIC 0x1C, 0x3F and 0xFF; the
// PC characters the EBCDIC page lacks take the remaining positions by one
// fixed list. `pcCodePage` is 437, 850 or 819 (ISO-8859-1); `ccsid` is an
// EBCDIC CCSID that iconv knows ("IBM%03d"). False when iconv lacks a code
// page or the rules do not give a permutation.
bool xfBuildTranslationPair(int pcCodePage, int ccsid, xfTranslationPair* out);
