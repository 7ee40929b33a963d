#pragma once

#include <QString>

#include <array>
#include <cstdint>

// One 256-byte translation table, indexed by the source byte.
using xfTranslationTable = std::array<unsigned char, 256>;

// The pair of tables a gateway session translates with: to-host (PC byte to
// EBCDIC byte) and from-host (EBCDIC byte to PC byte), chosen by a code:
//   1 CCSID 280 / 850, 2 CCSID 37 / 437, 3 CCSID 37 / 850, 4 CCSID 285 / 437,
//   5 CCSID 285 / 850, 6 CCSID 500 / 850, 7 CCSID 280 / ISO-8859-1,
//   8 CCSID 37 / ISO-8859-1 with the transfer agent's moved bytes,
//   any other code CCSID 280 / 437.
// Every pair is a pair of inverse permutations of 0..255. A new object holds
// the tables of code 7, which every session starts with.
class xfHostCodePage
{
public:
    xfHostCodePage();

    // Sets both tables from the code.
    void SelectCodePage(int code);
    int Code() const { return m_code; }

    // target[i] := to-host[source[i]] for i < length; target may be source.
    // A length of 0 or less does nothing.
    void TranslateToHost(unsigned char* target, const unsigned char* source, int length) const;
    void TranslateFromHost(unsigned char* target, const unsigned char* source, int length) const;

    const xfTranslationTable& ToHostTable() const { return *m_toHost; }
    const xfTranslationTable& FromHostTable() const { return *m_fromHost; }

    // The tables of one code, built once per process and shared.
    static const xfTranslationTable& ToHostTableFor(int code);
    static const xfTranslationTable& FromHostTableFor(int code);
    // False when the code pages iconv knows left a byte that the rules do
    // not place (it is then paired with a left-over byte so that the pair
    // stays a permutation).
    static bool BuiltByRules(int code);

private:
    int m_code = 7;
    const xfTranslationTable* m_toHost;
    const xfTranslationTable* m_fromHost;
};

// The fixed to-host table for POST bodies serialised in ISO-8859-1: the
// to-host table of CCSID 280 from code page 437.
const xfTranslationTable& xfPostBodyToHostTable();

// target[i] := fixed-table[source[i]] for i < length; target may be source.
void xfAsciiToEbcdic(int length, const unsigned char* source, unsigned char* target);

// Copies `sourcePath` to `targetPath`, translating every block with
// `fromHost` when the file is an EBCDIC XML file (it begins with EBCDIC
// "<?xm", 4C 6F A7 94) or when `force` is set. The target is created (or
// emptied) first; a source that cannot be opened leaves it empty.
// False when either file could not be opened, a block was not written whole,
// or both paths name the same file (which is then left untouched).
bool xfCopyFileFromHost(const QString& targetPath, const QString& sourcePath, bool force,
                        const xfTranslationTable& fromHost);
