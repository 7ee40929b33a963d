/*
 * Drives the host date and time parsers from two tables, one row per input. Both loops set the
 * outputs to 7 before the call, and a failing row expects those 7s back, which shows that a
 * rejected text changes nothing. The parsers answer 0 on success and -1 on failure.
 */
#include "foundation/xfHostDateTime.h"

#include <gtest/gtest.h>

namespace {

// The expected values stand in a fixed order of day, month, year, whatever order the text uses.
struct DateCase
{
    const char* text;
    const char* format;
    int rc;
    quint16 day, month, year;
};

// The format decides which field is which: "05/02/01" read as *YMD is 1 February 2005.
const DateCase kDates[] = {
    {"12/31/99", "*MDY", 0, 31, 12, 1999},
    {"01/02/05", "*DMY", 0, 1, 2, 2005},
    {"05/02/01", "*YMD", 0, 1, 2, 2005},
    {"2011-11-04", "*ISO", 0, 4, 11, 2011},
    {"11/04/2011", "*USA", 0, 4, 11, 2011},
    {"04.11.2011", "*EUR", 0, 4, 11, 2011},
    {"12/31/69", "*MDY", 0, 31, 12, 2069}, // the two-digit window: 00-69 is 20xx
    {"12/31/70", "*MDY", 0, 31, 12, 1970}, // 70-99 is 19xx
    {"12/31/00", "*MDY", 0, 31, 12, 2000},
    {"12/31/99", "*JUL", -1, 7, 7, 7},     // unknown code: outputs untouched
    {"12/31/99", "", -1, 7, 7, 7},
    {"12/31/9", "*MDY", -1, 7, 7, 7},      // shorter than the layout
    {"2011-11", "*ISO", -1, 7, 7, 7},
    {"1x/31/99", "*MDY", -1, 7, 7, 7},     // not a number
};

struct TimeCase
{
    const char* text;
    const char* format;
    int rc;
    quint16 h, m, s;
};

// *USA is a 12-hour clock without seconds, which come out as 0. PM adds 12 except at 12 itself, so
// 01:05 PM is 13:05 and 12:15 PM stays 12:15, while 12:15 AM becomes 0:15.
const TimeCase kTimes[] = {
    {"12:15 PM", "*USA", 0, 12, 15, 0},
    {"12:15 AM", "*USA", 0, 0, 15, 0},
    {"01:05 PM", "*USA", 0, 13, 5, 0},
    {"01:05 pm", "*USA", 0, 13, 5, 0},
    {"11:59 AM", "*USA", 0, 11, 59, 0},
    {"13.45.10", "*HMS", 0, 13, 45, 10},
    {"13.45.10", "*ISO", 0, 13, 45, 10},
    {"08.00.59", "*EUR", 0, 8, 0, 59},
    {"24.00.00", "*ISO", 0, 0, 0, 0},       // 24 is midnight
    {"13:45:10", "*JIS", -1, 7, 7, 7},
    {"12:15", "*USA", -1, 7, 7, 7},
    {"13.45", "*HMS", -1, 7, 7, 7},
};

} // namespace

TEST(HostDateTime, ParseDateTable)
{
    for (const DateCase& c : kDates) {
        // No successful row expects a 7, so an output the parser forgot to set would show up there
        // too.
        quint16 d = 7, m = 7, y = 7;
        EXPECT_EQ(xfParseDate(&d, &m, &y, QString::fromLatin1(c.text), QString::fromLatin1(c.format)), c.rc)
            << c.text << ' ' << c.format;
        EXPECT_EQ(d, c.day) << c.text << ' ' << c.format;
        EXPECT_EQ(m, c.month) << c.text << ' ' << c.format;
        EXPECT_EQ(y, c.year) << c.text << ' ' << c.format;
    }
}

TEST(HostDateTime, ParseTimeTable)
{
    for (const TimeCase& c : kTimes) {
        quint16 h = 7, m = 7, s = 7;
        EXPECT_EQ(xfParseTime(&h, &m, &s, QString::fromLatin1(c.text), QString::fromLatin1(c.format)), c.rc)
            << c.text << ' ' << c.format;
        EXPECT_EQ(h, c.h) << c.text << ' ' << c.format;
        EXPECT_EQ(m, c.m) << c.text << ' ' << c.format;
        EXPECT_EQ(s, c.s) << c.text << ' ' << c.format;
    }
}
