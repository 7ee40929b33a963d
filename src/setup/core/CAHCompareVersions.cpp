#include "setup/core/CAHCompareVersions.h"

namespace {

bool isCSpace(QChar c)
{
    return c == QLatin1Char(' ') || (c.unicode() >= 9 && c.unicode() <= 13);
}

// Reads up to `count` numbers separated by `separator` the way the C
// library's scanf reads "%d<sep>%d...": blanks before each number are
// skipped, a sign is taken, the separator must follow at once. Returns how
// many numbers were read; a number beyond 32 bits stops at the limit.
int scanNumbers(const QString& text, QChar separator, int count, quint32* out)
{
    int pos = 0;
    const int n = int(text.size());
    for (int field = 0; field < count; ++field) {
        if (field > 0) {
            if (pos >= n || text.at(pos) != separator)
                return field;
            ++pos;
        }
        while (pos < n && isCSpace(text.at(pos)))
            ++pos;
        bool negative = false;
        if (pos < n && (text.at(pos) == QLatin1Char('+') || text.at(pos) == QLatin1Char('-'))) {
            negative = text.at(pos) == QLatin1Char('-');
            ++pos;
        }
        const int digitsStart = pos;
        quint64 value = 0;
        for (; pos < n && text.at(pos) >= QLatin1Char('0') && text.at(pos) <= QLatin1Char('9'); ++pos) {
            value = value * 10 + quint64(text.at(pos).unicode() - '0');
            if (value > 0xFFFFFFFFull)
                value = 0xFFFFFFFFull + 1; // keeps reading the digits, stays past the limit
        }
        if (pos == digitsStart)
            return field;
        quint32 number = value > 0xFFFFFFFFull ? 0xFFFFFFFFu : quint32(value);
        if (negative)
            number = quint32(0) - number; // a negative number as its unsigned 32-bit form
        out[field] = number;
    }
    return count;
}

} // namespace

CAHVersionParts CAHReadVersionParts(const QString& version)
{
    quint32 n[4] = {0, 0, 0, 0};
    if (scanNumbers(version, QLatin1Char('.'), 4, n) == 4 || scanNumbers(version, QLatin1Char(','), 4, n) == 4)
        return {n[0], n[1], n[2], n[3]};
    quint32 three[3] = {1, 0, 0};
    scanNumbers(version, QLatin1Char('.'), 3, three);
    return {three[0], three[1], 0, three[2]};
}

quint32 CAHParseVersion(const QString& version)
{
    const CAHVersionParts p = CAHReadVersionParts(version);
    return (p[0] << 24) + (p[1] << 16) + (p[2] << 8) + p[3];
}

int CAHCompareVersions(const QString& a, const QString& b)
{
    const CAHVersionParts pa = CAHReadVersionParts(a);
    const CAHVersionParts pb = CAHReadVersionParts(b);
    for (int i = 0; i < 4; ++i) {
        if (pa[i] != pb[i])
            return pa[i] > pb[i] ? 1 : -1;
    }
    return 0;
}
