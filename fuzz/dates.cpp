// Dates and times as the host writes them: the date-format readers, the
// split and join of date values by type, times, the host stamp readers and
// wildcard names. Any text reads without fault; a date value of the exact
// digits of its layout splits into parts that join back to the same digits;
// two-digit years follow the one window (00-69 is 20xx, 70-99 is 19xx).
#include "FuzzSupport.h"

#include "foundation/xfHostDateTime.h"
#include "host/xfQuovane400Response.h"
#include "model/xfDateUtils.h"

#include <QString>

using qv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qv::fuzz::bytes(data, size);
    const QString text = QString::fromUtf8(input);
    const uchar selector = size ? data[0] : 0;
    const QString body = text.mid(1);

    // The date-format readers: any text, every format (and one unknown).
    static const char* const kDateFormats[] = {"*MDY", "*DMY", "*YMD", "*ISO", "*USA", "*EUR", "*JIS", "*XYZ"};
    static const char* const kTimeFormats[] = {"*HMS", "*ISO", "*EUR", "*USA", "*JIS", "*XYZ"};
    for (const char* f : kDateFormats) {
        quint16 d = 7, m = 7, y = 7;
        const QByteArray format(f);
        const bool twoDigitYear = format == "*MDY" || format == "*DMY" || format == "*YMD";
        if (xfParseDate(&d, &m, &y, body, QLatin1String(f)) == 0 && twoDigitYear)
            check(y >= 1970 && y <= 2069, "two-digit year in the window", body);
    }
    for (const char* f : kTimeFormats) {
        quint16 h = 7, m = 7, s = 7;
        xfParseTime(&h, &m, &s, body, QLatin1String(f));
    }

    // Split and join by type, any text.
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 0, 99}) {
        QString day, month = QStringLiteral("?"), year, joined = QStringLiteral("?");
        xfSplitDate(body, day, month, year, type, selector & 1);
        xfJoinDateParts(type, joined, year, month, day);
    }

    // Exact digits of a layout split and join back.
    QString digits;
    for (const QChar c : body)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    for (int type : {11, 12, 13, 14, 16, 17, 18}) {
        const int width = type < 15 ? 8 : 6;
        if (digits.size() < width)
            break;
        const QString value = digits.left(width);
        QString day, month, year, joined;
        const bool four = selector & 2;
        xfSplitDate(value, day, month, year, type, four);
        xfJoinDateParts(type, joined, year, month, day);
        // A four-digit year below 100 is read through the window.
        const bool windowed = four && width == 8 && year != value.mid(type == 11 || type == 14 ? 0 : 4, 4);
        if (!windowed)
            check(joined == value, "date value splits and joins back", QStringLiteral("type %1 value %2 joined %3")
                                                                          .arg(type).arg(value, joined));
    }

    // The window both ways.
    const int two = selector % 100;
    const int expanded = xfExpandTwoDigitYear(two);
    check(expanded == (two < 70 ? 2000 + two : 1900 + two), "two-digit year window");
    check(xfTwoDigitYearKeepsCentury(expanded), "a windowed year keeps its century");

    // Times, stamps, validity.
    int h = 0, mi = 0, s = 0;
    if (xfSplitTime(body, h, mi, s))
        (void)xfIsValidTime(h, mi, s);
    int a = 0, b = 0, c = 0;
    xfSplitDigitPairs(body, a, b, c);
    xfSplitDigitPairsReversed(body, a, b, c);
    xfSplitDayMonthYear4(body, a, b, c);
    (void)xfIsValidDate(a, b, c);
    xfSplitYearMonthDay4(body, a, b, c);
    (void)xfIsValidDate(a, b, c);
    qint64 time = 0;
    xfParseHostDateTime(time, body, selector & 4);
    const qsizetype half = body.size() / 2;
    (void)xfDisplayFileTimeStamp(body.left(half), body.mid(half));

    // Names: wildcard match and identifiers.
    (void)xfMatchWildcard(body.left(half), body.mid(half));
    check(xfMatchWildcard(body, body), "a text without wildcards matches itself", body);
    QString name = body;
    xfNormalizeName(name);
    QString identifier = body;
    xfMakeIdentifier(identifier);
    for (const QChar ch : identifier)
        check(ch.unicode() < 128 && ch.isLetterOrNumber(), "identifier is ASCII letters and digits", identifier);
    return 0;
}
