/*
 * These tests pin down helpers for host dates and times, wildcard matching and the cleaning of
 * names. A numeric type chooses the layout in which xfSplitDate takes a date apart and
 * xfJoinDateParts puts it together, and both are checked against the same rule for two-digit
 * years. Many outputs are filled with a marker value first, so a check can tell a result that was
 * cleared from one that was left alone.
 */
#include "model/xfDateUtils.h"
#include "QStringPrinter.h"

#include <QDateTime>

#include <gtest/gtest.h>

TEST(DateUtils, ValidDates)
{
    // Years divisible by 100 are leap years only when 400 divides them, so 2000 and 2400 pass and
    // 1900 and 2100 fail. Day and month 99 pass as a special value with the years 9999 and 1999
    // but not with 2011. Years 0 to 99 are taken as two-digit years, while 100 and 1899 lie below
    // the lowest full year, 1900.
    struct Case {
        int day, month, year;
        bool valid;
    } cases[] = {
        {29, 2, 2000, true},  {29, 2, 2400, true},  {29, 2, 1900, false}, {29, 2, 2100, false},
        {29, 2, 2011, false}, {29, 2, 2012, true},  {30, 2, 2000, false}, {31, 2, 2000, false},
        {31, 4, 2011, false}, {30, 4, 2011, true},  {31, 12, 2011, true}, {31, 7, 2011, true},
        {99, 99, 9999, true}, {99, 99, 1999, true}, {99, 99, 2011, false},
        {0, 1, 2011, false},  {32, 1, 2011, false}, {1, 0, 2011, false},  {1, 13, 2011, false},
        {1, 1, -1, false},    {1, 1, 100, false},   {1, 1, 1899, false},  {1, 1, 1900, true},
        {29, 2, 0, true},     {29, 2, 99, false},   {25, 12, 11, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xfIsValidDate(c.day, c.month, c.year), c.valid)
            << c.day << "/" << c.month << "/" << c.year;
    }
}

TEST(DateUtils, ValidTimes)
{
    EXPECT_TRUE(xfIsValidTime(0, 0, 0));
    EXPECT_TRUE(xfIsValidTime(23, 59, 59));
    EXPECT_TRUE(xfIsValidTime(24, 0, 0));
    EXPECT_TRUE(xfIsValidTime(24, 0, 75)); // seconds not checked with hour 24
    EXPECT_FALSE(xfIsValidTime(24, 1, 0));
    EXPECT_FALSE(xfIsValidTime(25, 0, 0));
    EXPECT_FALSE(xfIsValidTime(12, 60, 0));
    EXPECT_FALSE(xfIsValidTime(12, 0, 60));
    EXPECT_FALSE(xfIsValidTime(-1, 0, 0));

    // Starting from 9 shows that the outputs are really written, both by a good text and by a
    // refused one.
    int h = 9, m = 9, s = 9;
    EXPECT_TRUE(xfSplitTime(QStringLiteral("235958"), h, m, s));
    // Putting the parts together again checks all three at once: 23 * 10000 + 59 * 100 + 58 =
    // 235958.
    EXPECT_EQ(h * 10000 + m * 100 + s, 235958);
    EXPECT_FALSE(xfSplitTime(QStringLiteral("2359"), h, m, s));
    // A text that is not six digits long sets the three outputs to 0 instead of leaving the 9s.
    EXPECT_EQ(h + m + s, 0);
}

// The window has its turning point at 70: 0 to 69 become 2000 to 2069 and 70 to 99 become 1970 to
// 1999. A year that already has four digits passes through.
TEST(DateUtils, TwoDigitYearWindowBothWays)
{
    EXPECT_EQ(xfExpandTwoDigitYear(0), 2000);
    EXPECT_EQ(xfExpandTwoDigitYear(38), 2038);
    EXPECT_EQ(xfExpandTwoDigitYear(39), 2039);
    EXPECT_EQ(xfExpandTwoDigitYear(69), 2069);
    EXPECT_EQ(xfExpandTwoDigitYear(70), 1970);
    EXPECT_EQ(xfExpandTwoDigitYear(99), 1999);
    EXPECT_EQ(xfExpandTwoDigitYear(2011), 2011);

    // Reading: two-digit host dates expand by the window.
    struct Case {
        const char* value;
        int type;
        const char* year;
    } cases[] = {
        {"251269", 17, "2069"}, {"251270", 17, "1970"}, {"000101", 16, "2000"},
        {"991231", 16, "1999"}, {"123169", 18, "2069"}, {"123170", 18, "1970"},
        // A four-digit value with a year below 100 expands too.
        {"00110101", 11, "2011"},
        // Four-digit years are kept as they are.
        {"19650101", 11, "1965"}, {"20750101", 11, "2075"},
    };
    for (const Case& c : cases) {
        QString d, m, y;
        // The type tells where the year stands: first in 16, last in 17 and 18. The final argument
        // asks for the widening; the split test below shows that false leaves "11" as it is.
        xfSplitDate(QString::fromLatin1(c.value), d, m, y, c.type, true);
        EXPECT_EQ(y, QString::fromLatin1(c.year)) << c.value << " type " << c.type;
    }

    // Writing: the years the window can give back keep their century.
    EXPECT_TRUE(xfTwoDigitYearKeepsCentury(1970));
    // Writing drops the century, so only the hundred years 1970 to 2069 come back unchanged. 1969
    // would be written as 69 and read as 2069.
    EXPECT_TRUE(xfTwoDigitYearKeepsCentury(2069));
    EXPECT_FALSE(xfTwoDigitYearKeepsCentury(1969));
    EXPECT_FALSE(xfTwoDigitYearKeepsCentury(2070));
}

TEST(DateUtils, DateShownAndConfirmedKeepsItsCentury)
{
    // Every date a two-digit host value can show, written back and read
    // again, is the same date; four-digit formats keep any year.
    for (int type : {11, 12, 13, 14, 16, 17, 18}) {
        // Types 16 to 18 carry two-digit years, so they are run over the years of the window only.
        // The four-digit types cover 1900 to 2099.
        const bool twoDigits = type >= 16;
        const int from = twoDigits ? 1970 : 1900;
        const int to = twoDigits ? 2069 : 2099;
        for (int year = from; year <= to; ++year) {
            QString value;
            // Month and day go in without leading zeros and must come back with them. For type 16
            // and year 2069 the value is "690209", read again as 2069, 02 and 09.
            xfJoinDateParts(type, value, QString::number(year), QStringLiteral("2"),
                            QStringLiteral("9"));
            // The month starts as "x" because a refused split leaves it untouched; getting "02"
            // proves that it was written.
            QString d, m = QStringLiteral("x"), y;
            xfSplitDate(value, d, m, y, type, true);
            ASSERT_EQ(y, QString::number(year)) << "type " << type << " value " << value.toStdString();
            ASSERT_EQ(m, QStringLiteral("02"));
            ASSERT_EQ(d, QStringLiteral("09"));
            // Shown again from what was read: no change.
            QString again;
            xfJoinDateParts(type, again, y, m, d);
            ASSERT_EQ(again, value);
        }
    }
}

TEST(DateUtils, SplitDate)
{
    QString d, m, y;
    // The separators are dropped before the digits are split, so ten characters fit the
    // eight-digit type 11.
    xfSplitDate(QStringLiteral("2011-12-25"), d, m, y, 11, false);
    EXPECT_EQ(d, QStringLiteral("25"));
    EXPECT_EQ(m, QStringLiteral("12"));
    EXPECT_EQ(y, QStringLiteral("2011"));

    xfSplitDate(QStringLiteral("251211"), d, m, y, 17, true);
    EXPECT_EQ(d, QStringLiteral("25"));
    EXPECT_EQ(m, QStringLiteral("12"));
    EXPECT_EQ(y, QStringLiteral("2011"));
    xfSplitDate(QStringLiteral("251211"), d, m, y, 17, false);
    EXPECT_EQ(y, QStringLiteral("11"));

    // Exact-length types refuse other lengths; the month keeps the caller's.
    m = QStringLiteral("keep");
    xfSplitDate(QStringLiteral("25121"), d, m, y, 7, true);
    // "-1" in day and year is the sign of a refused value, and callers have to test for it because
    // the function gives no other result here.
    EXPECT_EQ(d, QStringLiteral("-1"));
    EXPECT_EQ(y, QStringLiteral("-1"));
    EXPECT_EQ(m, QStringLiteral("keep"));
    // Padding types take a short value with leading zeros.
    xfSplitDate(QStringLiteral("51211"), d, m, y, 17, true);
    // "51211" is padded to "051211", which reads as day 05, month 12 and year 11, widened to 2011.
    EXPECT_EQ(d, QStringLiteral("05"));
    EXPECT_EQ(y, QStringLiteral("2011"));
    // Type 12 has the month first, so "12252011" gives day 25 and month 12.
    xfSplitDate(QStringLiteral("12252011"), d, m, y, 12, true);
    EXPECT_EQ(d + m + y, QStringLiteral("25122011"));
    xfSplitDate(QStringLiteral("25.12.2011"), d, m, y, 3, true);
    EXPECT_EQ(d + m + y, QStringLiteral("25122011"));
    // A value too long for the padded type gives no parts.
    xfSplitDate(QStringLiteral("123456789"), d, m, y, 11, true);
    EXPECT_EQ(d, QStringLiteral("-1"));
    // Julian: year and day of the year.
    m = QStringLiteral("keep");
    xfSplitDate(QStringLiteral("11359"), d, m, y, 15, true);
    EXPECT_EQ(d, QStringLiteral("359"));
    EXPECT_EQ(y, QStringLiteral("11")); // never widened
    // An accepted Julian value clears the month, since it has none to give; a refused value would
    // have kept the caller's text.
    EXPECT_TRUE(m.isEmpty());
    xfSplitDate(QStringLiteral("113"), d, m, y, 5, true);
    EXPECT_EQ(d, QStringLiteral("-1"));
}

// Month and day are padded to two digits, and types 16 to 18 keep only the last two digits of the
// year.
TEST(DateUtils, JoinDateParts)
{
    struct Case {
        int type;
        const char* expected;
    } cases[] = {
        {11, "20110507"}, {12, "05072011"}, {13, "07052011"}, {14, "20110507"},
        {16, "110507"},   {17, "070511"},   {18, "050711"},
    };
    for (const Case& c : cases) {
        QString out;
        xfJoinDateParts(c.type, out, QStringLiteral("2011"), QStringLiteral("5"), QStringLiteral("7"));
        EXPECT_EQ(out, QString::fromLatin1(c.expected)) << "type " << c.type;
    }
    QString out = QStringLiteral("keep");
    // Type 5 is not one that can be joined, so the output keeps what the caller had in it.
    xfJoinDateParts(5, out, QStringLiteral("2011"), QStringLiteral("5"), QStringLiteral("7"));
    EXPECT_EQ(out, QStringLiteral("keep"));
}

TEST(DateUtils, DigitReaders)
{
    int a = 7, b = 7, c = 7;
    xfSplitDigitPairs(QStringLiteral("311299"), a, b, c);
    EXPECT_EQ(a * 10000 + b * 100 + c, 311299);
    // The reversed reader gives the last pair first, so "991231" fills a, b and c with 31, 12 and
    // 99, the same as the text above.
    xfSplitDigitPairsReversed(QStringLiteral("991231"), a, b, c);
    EXPECT_EQ(a * 10000 + b * 100 + c, 311299);
    xfSplitDigitPairs(QStringLiteral("3112"), a, b, c);
    // The pair readers set their outputs to 0 when the length is wrong, unlike the four-digit-year
    // readers below.
    EXPECT_EQ(a + b + c, 0);

    int d = 7, m = 7, y = 7;
    xfSplitDayMonthYear4(QStringLiteral("25122011"), d, m, y);
    EXPECT_EQ(d * 1000000 + m * 10000 + y, 25122011);
    xfSplitYearMonthDay4(QStringLiteral("20111225"), d, m, y);
    EXPECT_EQ(d * 1000000 + m * 10000 + y, 25122011);
    d = m = y = 7;
    xfSplitYearMonthDay4(QStringLiteral("201112"), d, m, y);
    EXPECT_EQ(d + m + y, 21); // short text: outputs untouched
}

namespace {

// A null text stands for a host value that is not there, which is passed on as false in the last
// argument. Callers must check ok before they use the date, because after a refusal it is only the
// conversion of the starting value -1.
QDateTime hostDate(const char* text, bool* ok)
{
    qint64 t = -1;
    *ok = xfParseHostDateTime(t, QString::fromLatin1(text), text != nullptr);
    return QDateTime::fromSecsSinceEpoch(t, Qt::LocalTime);
}

} // namespace

TEST(DateUtils, HostDateTime)
{
    bool ok = false;
    QDateTime t = hostDate(nullptr, &ok);
    ASSERT_TRUE(ok);
    // With no value to read, the result is the start date, local midnight of the second day of the
    // epoch.
    EXPECT_EQ(t.date(), QDate(1970, 1, 2));
    EXPECT_EQ(t.time(), QTime(0, 0, 0));

    t = hostDate("20111225", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(t, QDateTime(QDate(2011, 12, 25), QTime(0, 0), Qt::LocalTime));

    t = hostDate("19700101", &ok);
    ASSERT_TRUE(ok);
    // The first day of the epoch reads as one o'clock, while other dates read as midnight. In a
    // zone one hour ahead of UTC, midnight of that day would be -3600 seconds and one o'clock is
    // 0.
    EXPECT_EQ(t.time(), QTime(1, 0, 0));

    // Two-digit years by the one window; early years clamp to 1970.
    t = hostDate("00690704", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(t.date(), QDate(2069, 7, 4));
    t = hostDate("00990704", &ok);
    EXPECT_EQ(t.date(), QDate(1999, 7, 4));
    t = hostDate("19650704", &ok);
    ASSERT_TRUE(ok);
    // Only the year is raised to 1970; month and day stay as they were sent.
    EXPECT_EQ(t.date(), QDate(1970, 7, 4));

    // The host's highest date is the end of its year.
    t = hostDate("99999999", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(t.date(), QDate(9999, 12, 31));

    qint64 untouched = 42;
    EXPECT_FALSE(xfParseHostDateTime(untouched, QStringLiteral("20110230"), true));
    EXPECT_FALSE(xfParseHostDateTime(untouched, QStringLiteral("2011AB01"), true));
    // Both refusals, a day that does not exist and letters among the digits, leave the caller's
    // value as it was.
    EXPECT_EQ(untouched, 42);
    // A short text keeps the start date.
    EXPECT_TRUE(xfParseHostDateTime(untouched, QStringLiteral("2011"), true));
}

// The star takes a run of characters that may be empty, the percent sign takes exactly one, and
// case counts. "*B*B" against "ABABB" needs the matcher to go back and let a star take more, since
// the first fit leaves text over.
TEST(DateUtils, Wildcards)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"AB*", "ABC", true},  {"AB*", "AB", true},   {"A%C", "ABC", true},  {"A%C", "AC", false},
        {"*X*", "X", true},    {"*X*", "AAXBB", true}, {"*X*", "AAB", false}, {"*", "", true},
        {"", "", true},        {"", "A", false},      {"A", "", false},      {"abc", "ABC", false},
        {"*B*B", "ABABB", true}, {"A*C*E", "ABCDCE", true}, {"A*C*E", "ABCDCF", false},
        {"**", "ANY", true},   {"A%", "A", false},    {"%%", "AB", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xfMatchWildcard(QString::fromLatin1(c.pattern), QString::fromLatin1(c.text)), c.match)
            << c.pattern << " vs " << c.text;
    }
    // SQL form.
    EXPECT_TRUE(xfMatchWildcard(QStringLiteral("A_C%"), QStringLiteral("ABCDE"), QLatin1Char('%'),
                                QLatin1Char('_')));
    // The two extra arguments name the run and the single-character signs, so the percent sign
    // changes its role here. The underscore has to use up the C of "ACDE", and the D that follows
    // does not match the C of the pattern.
    EXPECT_FALSE(xfMatchWildcard(QStringLiteral("A_C%"), QStringLiteral("ACDE"), QLatin1Char('%'),
                                 QLatin1Char('_')));
}

TEST(DateUtils, Names)
{
    QString s = QStringLiteral("Più è Città $£§ Ça é");
    xfNormalizeName(s);
    // Accented letters turn into plain ones, with é giving a capital E, and each symbol becomes a
    // letter between underscores, so "$£§" gives "_d__p__r_".
    EXPECT_EQ(s, QStringLiteral("Piu e Citta _d__p__r_ Ca E"));

    s = QStringLiteral("  Prezzo $ £ § - totale è  ");
    xfMakeIdentifier(s);
    // For an identifier the symbols become bare letters, while blanks and the hyphen disappear:
    // Prezzo, d, p, r, totale and e are run together.
    EXPECT_EQ(s, QStringLiteral("Prezzodprtotalee"));
    s = QStringLiteral("Übung");
    xfMakeIdentifier(s);
    // Ü has no replacement letter, so it is dropped and not turned into U.
    EXPECT_EQ(s, QStringLiteral("bung"));
}
