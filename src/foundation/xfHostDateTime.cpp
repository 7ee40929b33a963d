/*
 * Reads dates and times by fixed character positions. The format code picks the layout, each part
 * is read as plain digits, and the outputs are written only after every part was accepted.
 * Separators are skipped by position and not compared, so "2024-03-15" and "2024.03.15" read alike
 * as "*ISO".
 */
#include "foundation/xfHostDateTime.h"

namespace {

// The 8-bit form of a date or time text, at most 32 bytes.
QByteArray narrow(const QString& text)
{
    // Latin-1 gives one byte per character, which keeps the layout positions valid.
    return text.toLatin1().left(32);
}

// Checks the length before reading, and sets `out` only when every character is a digit.
bool number(const QByteArray& text, int from, int count, int* out)
{
    if (from + count > text.size())
        return false;
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return true;
}

struct DateLayout
{
    const char* code;
    int dayPos, monthPos, yearPos, yearLen;
};

// Positions count from 0: "*USA" text "03/15/2024" has its month at 0, day at 3 and year at 6.
constexpr DateLayout kDates[] = {
    {"*MDY", 3, 0, 6, 2}, {"*DMY", 0, 3, 6, 2}, {"*YMD", 6, 3, 0, 2},
    {"*ISO", 8, 5, 0, 4}, {"*USA", 3, 0, 6, 4}, {"*EUR", 0, 3, 6, 4},
};

} // namespace

int xfParseDate(quint16* day, quint16* month, quint16* year, const QString& text, const QString& format)
{
    const QByteArray code = narrow(format);
    const QByteArray t = narrow(text);
    for (const DateLayout& layout : kDates) {
        if (code != layout.code)
            continue;
        int d = 0, m = 0, y = 0;
        if (!number(t, layout.dayPos, 2, &d) || !number(t, layout.monthPos, 2, &m)
            || !number(t, layout.yearPos, layout.yearLen, &y))
            return -1;
        if (y < 100)
            y += (y < 70) ? 2000 : 1900;
        *day = static_cast<quint16>(d);
        *month = static_cast<quint16>(m);
        *year = static_cast<quint16>(y);
        return 0;
    }
    return -1;
}

int xfParseTime(quint16* hours, quint16* minutes, quint16* seconds, const QString& text, const QString& format)
{
    const QByteArray code = narrow(format);
    const QByteArray t = narrow(text);
    int h = 0, m = 0, s = 0;
    if (code == "*HMS" || code == "*ISO" || code == "*EUR") {
        if (!number(t, 0, 2, &h) || !number(t, 3, 2, &m) || !number(t, 6, 2, &s))
            return -1;
    } else if (code == "*USA") {
        // Eight characters are required, so the marker at position 6 can be read below.
        if (t.size() < 8 || !number(t, 0, 2, &h) || !number(t, 3, 2, &m))
            return -1;
        const char meridiem = t.at(6);
        // 01 PM becomes 13 and 12 PM stays 12, while 12 AM becomes 0.
        if (meridiem == 'P' || meridiem == 'p') {
            if (h >= 1 && h <= 11)
                h += 12;
        } else if (h == 12) {
            h = 0;
        }
    } else {
        return -1;
    }
    if (h == 24)
        h = 0;
    *hours = static_cast<quint16>(h);
    *minutes = static_cast<quint16>(m);
    *seconds = static_cast<quint16>(s);
    return 0;
}
