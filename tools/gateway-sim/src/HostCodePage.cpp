/*
 * Translates bytes between EBCDIC and ISO-8859-1 by table lookup, one byte for one, so lengths
 * stay the same. The from-host table inverts the client's table and the to-host table inverts that
 * result; both are built on first use and only read afterwards.
 */
#include "HostCodePage.h"

#include "host/xfHostCodePage.h"

namespace qvsim {

namespace {

std::array<unsigned char, 256> invert(const std::array<unsigned char, 256>& t)
{
    // The result is a true inverse only if t holds each value once: for a repeated value the
    // highest index wins, and a value that never occurs maps to 0.
    std::array<unsigned char, 256> inv{};
    for (int i = 0; i < 256; ++i)
        inv[t[i]] = static_cast<unsigned char>(i);
    return inv;
}

} // namespace

const std::array<unsigned char, 256>& postBodyFromHostTable()
{
    static const std::array<unsigned char, 256> table = invert(xfPostBodyToHostTable());
    return table;
}

QByteArray translatePostBodyFromHost(const QByteArray& ebcdic)
{
    const auto& t = postBodyFromHostTable();
    QByteArray out(ebcdic.size(), Qt::Uninitialized);
    // Where char is signed, a byte such as 0xA7 would be a negative index without the cast.
    for (qsizetype i = 0; i < ebcdic.size(); ++i)
        out[i] = static_cast<char>(t[static_cast<unsigned char>(ebcdic[i])]);
    return out;
}

QByteArray translateToHost(const QByteArray& latin1)
{
    static const std::array<unsigned char, 256> toHost = invert(postBodyFromHostTable());
    QByteArray out(latin1.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < latin1.size(); ++i)
        out[i] = static_cast<char>(toHost[static_cast<unsigned char>(latin1[i])]);
    return out;
}

bool looksHostCoded(const QByteArray& bytes)
{
    // The length test comes first so that a shorter body is never indexed past its end.
    return bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0x4C
        && static_cast<unsigned char>(bytes[1]) == 0x6F
        && static_cast<unsigned char>(bytes[2]) == 0xA7
        && static_cast<unsigned char>(bytes[3]) == 0x94;
}

} // namespace qvsim
