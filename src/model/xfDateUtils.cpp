/*
 * Checks, splits, joins and converts dates and times held as digits, and also matches wildcards
 * and reduces names to plain letters and digits. A type number chooses the date layout: types
 * above 10 pad short input with zeros before most splits, and joining writes only types above 10.
 * xfParseHostDateTime() runs a whole path: split, validate, expand the year, then convert local
 * time to seconds. The splitters do not check ranges, so validation has to follow them. Nothing
 * here keeps state between calls.
 */
#include "model/xfDateUtils.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// The century rule makes 1900 a common year and 2000 a leap year. A two-digit 0 also counts as
// leap, in step with the 2000 it expands to.
bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

QString digitsOnly(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    }
    return out;
}

// Decimal number of `count` characters from `pos`; 0 when they are not one.
int numberAt(const QString& text, qsizetype pos, qsizetype count)
{
    bool ok = false;
    const int v = text.mid(pos, count).trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

// The pivot is 70: 69 becomes 2069 and 70 becomes 1970. Years outside 0 to 99 pass through
// unchanged.
int xfExpandTwoDigitYear(int year)
{
    if (year < 0 || year > 99)
        return year;
    return year >= 70 ? 1900 + year : 2000 + year;
}

// Exactly the range xfExpandTwoDigitYear() produces from two digits: 1969 cut to 69 would come
// back as 2069.
bool xfTwoDigitYearKeepsCentury(int year)
{
    return year >= 1970 && year <= 2069;
}

bool xfIsValidDate(int day, int month, int year)
{
    // Must come before the range checks, which would reject day and month 99;
    // xfParseHostDateTime() later turns this value into 31 December.
    if (day == 99 && month == 99 && (year == 9999 || year == 1999))
        return true;
    if (year < 0 || (year >= 100 && year < 1900))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    if (month == 2) {
        if (day == 30 || day == 31)
            return false;
        if (day == 29 && !isLeapYear(year))
            return false;
        return true;
    }
    if (day == 31) {
        switch (month) {
        case 1: case 3: case 5: case 7: case 8: case 10: case 12:
            return true;
        default:
            return false;
        }
    }
    return true;
}

bool xfIsValidTime(int hours, int minutes, int seconds)
{
    if (hours < 0 || hours > 24 || minutes < 0 || minutes > 59)
        return false;
    if (hours == 24)
        return minutes == 0;
    return seconds >= 0 && seconds <= 59;
}

// Type 16 pads "50607" to "050607" and yields year 05, month 06, day 07; type 6 does not pad, so
// day and year stay "-1". The month is not preset and keeps the caller's value when nothing is
// cut.
void xfSplitDate(const QString& value, QString& day, QString& month, QString& year, int type,
                 bool fourDigitYears)
{
    QString v = digitsOnly(value);
    day = QStringLiteral("-1");
    year = QStringLiteral("-1");

    const auto cut = [&](const char* layout) {
        // layout: 'Y'/'y' year, 'M' month, 'D' day, one letter per digit
        QString y, m, d;
        for (qsizetype i = 0; layout[i] && i < v.size(); ++i) {
            switch (layout[i]) {
            case 'Y': y += v.at(i); break;
            case 'M': m += v.at(i); break;
            case 'D': d += v.at(i); break;
            default: break;
            }
        }
        year = y;
        month = m;
        day = d;
    };

    switch (type) {
    case 11: case 12: case 13: case 14:
        if (v.size() < 8)
            v = v.rightJustified(8, QLatin1Char('0'));
        [[fallthrough]];
    case 1: case 2: case 3: case 4:
        if (v.isEmpty() || v.size() == 8) {
            const int base = type > 10 ? type - 10 : type;
            cut(base == 2 ? "MMDDYYYY" : base == 3 ? "DDMMYYYY" : "YYYYMMDD");
        }
        break;
    case 16: case 17: case 18:
        if (v.size() < 6)
            v = v.rightJustified(6, QLatin1Char('0'));
        [[fallthrough]];
    case 6: case 7: case 8:
        if (v.isEmpty() || v.size() == 6) {
            const int base = type > 10 ? type - 10 : type;
            cut(base == 6 ? "YYMMDD" : base == 7 ? "DDMMYY" : "MMDDYY");
        }
        break;
    case 5: case 15:
        // This layout has no month: 24065 gives year 24 and day 065.
        if (v.size() >= 5) {
            day = v.right(3);
            year = v.left(2);
        }
        if (type == 15)
            month.clear();
        break;
    default:
        break;
    }

    if (fourDigitYears && type > 10 && type != 15 && year != QStringLiteral("-1")) {
        bool ok = false;
        const int y = year.toInt(&ok);
        // The value test catches padded years too: "0024" has four digits but still becomes 2024.
        if (ok && (year.size() == 2 || y < 100))
            year = QString::number(xfExpandTwoDigitYear(y));
    }
}

void xfJoinDateParts(int type, QString& output, const QString& year, const QString& month,
                     const QString& day)
{
    const QString m = month.size() < 2 ? QLatin1Char('0') + month : month;
    const QString d = day.size() < 2 ? QLatin1Char('0') + day : day;
    // Only the six-digit types use the shortened year: 2024, 3, 5 gives "240305" for type 16 and
    // "20240305" for type 11. An unlisted type leaves the output unchanged.
    QString y2 = year.size() > 2 ? year.right(2) : year;
    if (y2.size() < 2)
        y2.prepend(QLatin1Char('0'));
    switch (type) {
    // "*JIS" is a four-digit-year layout: written as it is read, so that a
    // confirmed date keeps its century.
    case 11:
    case 14: output = year + m + d; break;
    case 12: output = m + d + year; break;
    case 13: output = d + m + year; break;
    case 16: output = y2 + m + d; break;
    case 17: output = d + m + y2; break;
    case 18: output = m + d + y2; break;
    default: break;
    }
}

// Expects HHMMSS without separators. True means only that six characters were there: a pair that
// is no number becomes 0, and ranges are left to xfIsValidTime().
bool xfSplitTime(const QString& text, int& hours, int& minutes, int& seconds)
{
    if (text.size() < 6) {
        hours = minutes = seconds = 0;
        return false;
    }
    hours = numberAt(text, 0, 2);
    minutes = numberAt(text, 2, 2);
    seconds = numberAt(text, 4, 2);
    return true;
}

void xfSplitDigitPairs(const QString& text, int& first, int& second, int& third)
{
    if (text.size() < 6) {
        first = second = third = 0;
        return;
    }
    first = numberAt(text, 0, 2);
    second = numberAt(text, 2, 2);
    third = numberAt(text, 4, 2);
}

// Takes the pairs from the back: "240305" gives 5, 3 and 24.
void xfSplitDigitPairsReversed(const QString& text, int& first, int& second, int& third)
{
    if (text.size() < 6) {
        first = second = third = 0;
        return;
    }
    first = numberAt(text, 4, 2);
    second = numberAt(text, 2, 2);
    third = numberAt(text, 0, 2);
}

void xfSplitDayMonthYear4(const QString& text, int& day, int& month, int& year)
{
    if (text.size() < 8)
        return;
    day = numberAt(text, 0, 2);
    month = numberAt(text, 2, 2);
    year = numberAt(text, 4, 4);
}

// Short text leaves the outputs untouched, so the caller must preset them, as
// xfParseHostDateTime() does with 2 January 1970.
void xfSplitYearMonthDay4(const QString& text, int& day, int& month, int& year)
{
    if (text.size() < 8)
        return;
    year = numberAt(text, 0, 4);
    month = numberAt(text, 4, 2);
    day = numberAt(text, 6, 2);
}

bool xfParseHostDateTime(qint64& time, const QString& text, bool hasText)
{
    int day = 2, month = 1, year = 1970;
    if (hasText)
        xfSplitYearMonthDay4(text, day, month, year);
    if (!xfIsValidDate(day, month, year))
        return false;

    const bool firstDay = day == 1 && month == 1 && year == 1970;
    if (day == 99 && month == 99) {
        // The host's highest date: the last day of its year.
        day = 31;
        month = 12;
    }
    year = xfExpandTwoDigitYear(year);
    if (year < 1970)
        year = 1970;

    // 1 January 1970 is taken at 01:00: one hour east of UTC that is second 0, where midnight
    // would give -3600.
    const QDateTime local(QDate(year, month, day), QTime(firstDay ? 1 : 0, 0, 0),
                          Qt::LocalTime);
    // Raising the year can break a date: 29 February 1968 becomes 29 February 1970 and fails here,
    // with `time` untouched.
    if (!local.isValid())
        return false;
    time = local.toSecsSinceEpoch();
    return true;
}

bool xfMatchWildcard(const QString& pattern, const QString& text, QChar many, QChar one)
{
    qsizetype p = 0, t = 0;
    const qsizetype pn = pattern.size(), tn = text.size();

    while (t < tn && (p >= pn || pattern.at(p) != many)) {
        if (p >= pn || (pattern.at(p) != text.at(t) && pattern.at(p) != one))
            return false;
        ++p;
        ++t;
    }

    qsizetype markP = 0, markT = 0;
    bool marked = false;
    while (t < tn) {
        if (p < pn && pattern.at(p) == many) {
            ++p;
            if (p >= pn)
                return true;
            markP = p;
            markT = t + 1;
            marked = true;
        } else if (p < pn && (pattern.at(p) == text.at(t) || pattern.at(p) == one)) {
            ++p;
            ++t;
        } else {
            if (!marked)
                return false;
            // Retries behind the last `many`, one character further on. For "A*C" and "ABCC" the
            // first C matches too early, and the retry at the second C succeeds.
            p = markP;
            t = markT++;
        }
    }
    while (p < pn && pattern.at(p) == many)
        ++p;
    return p >= pn;
}

void xfReplaceCommonAccents(QString& text)
{
    // Lower-case é is left for xfNormalizeName(), which turns it into a capital E.
    static const struct { char16_t from; char16_t to; } map[] = {
        {u'à', u'a'}, {u'è', u'e'}, {u'ì', u'i'}, {u'ò', u'o'}, {u'ù', u'u'},
        {u'À', u'A'}, {u'È', u'E'}, {u'Ì', u'I'}, {u'Ò', u'O'}, {u'Ù', u'U'},
        {u'É', u'E'}, {u'ç', u'c'}, {u'Ç', u'C'},
    };
    for (const auto& m : map)
        text.replace(QChar(m.from), QChar(m.to));
}

void xfNormalizeName(QString& text)
{
    xfReplaceCommonAccents(text);
    static const struct { char16_t from; const char* to; } map[] = {
        {u'é', "E"}, {u'$', "_d_"}, {u'£', "_p_"}, {u'§', "_r_"},
    };
    for (const auto& m : map)
        text.replace(QChar(m.from), QLatin1String(m.to));
}

QString xfMakeAlphanumericName(const QString& text)
{
    QString name = text;
    xfMakeIdentifier(name);
    return name;
}

// Names are normalised before the filter, or accented letters and signs would simply vanish: "é$1"
// becomes "E_d_1" and then "Ed1". The result may be empty or start with a digit.
void xfMakeIdentifier(QString& text)
{
    text = text.trimmed();
    xfNormalizeName(text);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            out += c;
    }
    text = out;
}
