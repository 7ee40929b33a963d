#include "HostCodePage.h"

#include <iconv.h>

namespace qvsim {

namespace {

std::array<unsigned char, 256> buildFromHostTable()
{
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i);
    iconv_t cd = iconv_open("ISO-8859-1", "IBM280");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return table;
    for (int i = 0; i < 256; ++i) {
        char in = static_cast<char>(i);
        char out = 0;
        char* inp = &in;
        char* outp = &out;
        size_t inLeft = 1;
        size_t outLeft = 1;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && outLeft == 0)
            table[i] = static_cast<unsigned char>(out);
    }
    iconv_close(cd);
    return table;
}

std::array<unsigned char, 256> invert(const std::array<unsigned char, 256>& t)
{
    std::array<unsigned char, 256> inv{};
    for (int i = 0; i < 256; ++i)
        inv[t[i]] = static_cast<unsigned char>(i);
    return inv;
}

} // namespace

const std::array<unsigned char, 256>& postBodyFromHostTable()
{
    static const std::array<unsigned char, 256> table = buildFromHostTable();
    return table;
}

QByteArray translatePostBodyFromHost(const QByteArray& ebcdic)
{
    const auto& t = postBodyFromHostTable();
    QByteArray out(ebcdic.size(), Qt::Uninitialized);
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
    return bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0x4C
        && static_cast<unsigned char>(bytes[1]) == 0x6F
        && static_cast<unsigned char>(bytes[2]) == 0xA7
        && static_cast<unsigned char>(bytes[3]) == 0x94;
}

} // namespace qvsim
