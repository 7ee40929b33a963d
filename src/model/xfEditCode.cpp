/*
 * Turns numbers into edited display text and reads such text back into numbers. An edit code is
 * first expanded into a seven-character control string, which the number formatter then follows;
 * code Y takes the date path instead, and edit words are laid out by a picture walk of their own.
 * Both number formatters start from the same clamped lengths and the same zero-padded digit
 * string. No state is kept between calls; the edit codes take their separators from the model
 * services.
 */
#include "model/xfEditCode.h"

#include "model/xfDateUtils.h"
#include "model/xfModelServices.h"

#include <QLocale>

#include <cmath>

namespace {

const QChar kBlank = QLatin1Char(' ');

// Accepts ASCII digits only, whereas QChar::isDigit() would also take the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// |value| times 10^decimals, printed as an integer of at least `length`
// digits with leading zeros. The scaling goes in steps of 10^8 and then of
// 10, as the host's editing does, so that rounding matches it.
QString scaledDigits(double value, int length, int decimals)
{
    // A NaN or an infinity is edited like zero.
    double a = std::isfinite(value) ? std::fabs(value) : 0.0;
    int d = decimals;
    while (d >= 8) {
        a *= 1e8;
        d -= 8;
    }
    while (d > 0) {
        a *= 10.0;
        --d;
    }
    // The precision of 0 rounds to a whole number: 12.34 with length 5 and 2 decimals is scaled to
    // 1234 and printed as "01234". The length is a minimum width only, so a larger number yields
    // more digits.
    return QString::asprintf("%0*.0f", length, a);
}

void clampLengths(int& length, int& decimals)
{
    // Definitions come from the host: keep the walks inside the digits.
    length = qBound(0, length, 63);
    // The length has to be clamped first because it is the upper bound here: length 5 with 9
    // decimals ends as 5 and 5.
    decimals = qBound(0, decimals, length);
}

// The digits of `digits` (exactly `length` of them) with the decimal
// separator before the last `decimals` and thousands separators in the
// integer part; a blank separator is not inserted.
QString insertSeparators(const QString& digits, int length, int decimals, QChar dec, QChar thou)
{
    const bool hasDec = dec != kBlank;
    const bool hasThou = thou != kBlank;
    QString out;
    int placed = 0;
    int integerPlaced = 0;
    // Built from the right, so the count of digits placed tells where a separator belongs.
    // "1234567" with 2 decimals, "." and "," gets the point after two digits and the comma after
    // three integer digits: "12,345.67".
    for (int i = length - 1; i >= 0; --i) {
        if (decimals > 0 && placed == decimals && hasDec)
            out.prepend(dec);
        if (placed >= decimals) {
            if (integerPlaced > 0 && integerPlaced % 3 == 0 && hasThou)
                out.prepend(thou);
            ++integerPlaced;
        }
        out.prepend(digits.at(i));
        ++placed;
    }
    // The loop writes the separator only when one more digit follows on its left. A field made of
    // decimals alone gets it here: "25" with 2 decimals becomes ".25".
    if (decimals > 0 && decimals == length && hasDec)
        out.prepend(dec);
    return out;
}

} // namespace

QString xfEditControlString(QChar code, QChar dec, QChar thou)
{
    // In each group of four codes the first two carry the thousands separator, and the first and
    // third show a zero value; the groups differ in the sign part. Code J with "." and "," gives
    // ".,YN -0".
    const QString sep2 = QString(dec) + thou;
    const QString sep1 = QString(dec) + kBlank;
    switch (code.unicode()) {
    case u'1': return sep2 + QStringLiteral("YN  0");
    case u'2': return sep2 + QStringLiteral("YN   ");
    case u'3': return sep1 + QStringLiteral("YN  0");
    case u'4': return sep1 + QStringLiteral("YN   ");
    case u'A': return sep2 + QStringLiteral("YNCR0");
    case u'B': return sep2 + QStringLiteral("YNCR ");
    case u'C': return sep1 + QStringLiteral("YNCR0");
    case u'D': return sep1 + QStringLiteral("YNCR ");
    case u'J': return sep2 + QStringLiteral("YN -0");
    case u'K': return sep2 + QStringLiteral("YN - ");
    case u'L': return sep1 + QStringLiteral("YN -0");
    case u'M': return sep1 + QStringLiteral("YN - ");
    case u'N': return sep2 + QStringLiteral("YN- 0");
    case u'O': return sep2 + QStringLiteral("YN-  ");
    case u'P': return sep1 + QStringLiteral("YN- 0");
    case u'Q': return sep1 + QStringLiteral("YN-  ");
    // X and Z drop both separators and the sign. X keeps leading zeros, while Z blanks them and
    // turns a zero value into an empty text.
    case u'X': return QStringLiteral("  NN  0");
    case u'Z': return QStringLiteral("  YN   ");
    default: return {};
    }
}

int xfApplyEditCode(QString& output, double value, int length, int decimals, QChar code)
{
    xfModelServices& env = xfGetModelServices();
    // Handled before the control string is built, because Y has none and an empty string counts as
    // an unknown code below.
    if (code == QLatin1Char('Y')) {
        // A date is edited as a whole number, so the decimals play no part: 250324 with length 6
        // and "/" becomes "25/03/24".
        const double v = std::isfinite(value) ? std::llround(value) : 0;
        return xfEditDateCode(output, static_cast<qint64>(v), length, env.DateSeparator());
    }
    const QString control = xfEditControlString(code, env.DecimalSeparator(), env.ThousandsSeparator());
    if (control.isEmpty())
        return int(output.size());
    return xfFormatEditedNumber(output, value, length, decimals, control);
}

int xfFormatEditedNumber(QString& output, double value, int length, int decimals,
                         const QString& controlIn)
{
    clampLengths(length, decimals);
    // A short control string is filled with blanks and a long one is cut, so the fixed positions
    // below can be read without a length check.
    const QString control = controlIn.leftJustified(7, kBlank, true);
    const QChar dec = control.at(0);
    const QChar thou = control.at(1);
    bool suppress = control.at(2) == QLatin1Char('Y');
    const QString sign = control.mid(4, 2);
    const bool zeroShown = control.at(6) == QLatin1Char('0');
    // Grouping forces zero suppression whatever position 3 says; otherwise 1234 in a seven-digit
    // field would read "0,001,234".
    if (thou != kBlank)
        suppress = true;

    // Needed before the digits are made, since the print would still give one digit for length 0.
    if (length == 0) {
        output.clear();
        return 0;
    }
    const QString digits = scaledDigits(value, length, decimals);
    // A value is zero when nothing of it survives the field's decimals, so
    // that -0.001 in a two-decimal field never shows a sign.
    bool zero = true;
    for (int i = 0; i < digits.size(); ++i) {
        if (digits.at(i) != QLatin1Char('0')) {
            zero = false;
            break;
        }
    }

    if (zero) {
        if (!zeroShown) {
            output.clear();
        } else if (!suppress) {
            // Among the edit codes only X comes here, as it alone shows zero without suppressing
            // leading zeros. The text is then one zero for each digit of the field.
            output = QString(length, QLatin1Char('0'));
        } else {
            // A single zero (with its decimals) right-aligned in the width
            // a non-zero value of the field takes.
            const int width = int(insertSeparators(digits, length, decimals, dec, thou).size());
            // Length 7 with 2 decimals, "." and "," takes nine characters ("00,000.00"), so a zero
            // value shows as "0.00" behind five blanks.
            QString z = QStringLiteral("0");
            if (decimals > 0) {
                if (dec != kBlank)
                    z += dec;
                z += QString(decimals, QLatin1Char('0'));
            }
            // The larger width counts because a field made of decimals alone is narrower than its
            // zero: with length 2 and 2 decimals ".00" has three characters and "0.00" has four.
            output = z.rightJustified(qMax(width, int(z.size())), kBlank);
        }
        return int(output.size());
    }

    const bool negative = value < 0;
    QString out = insertSeparators(digits, length, decimals, dec, thou);

    if (suppress) {
        // Blanks everything in front of the first digit that counts, thousands separators
        // included: "00,012.34" becomes "12.34" behind four blanks, and the width stays the same.
        for (qsizetype i = 0; i < out.size(); ++i) {
            const QChar c = out.at(i);
            if (isDigit(c) && c != QLatin1Char('0'))
                break;
            if (dec != kBlank && c == dec)
                break;
            // One zero is kept in front of the decimal separator, so "00,000.05" ends as "0.05"
            // behind five blanks and not as ".05".
            if (c == QLatin1Char('0') && dec != kBlank && i + 1 < out.size() && out.at(i + 1) == dec)
                break;
            out[i] = kBlank;
        }
    }

    if (negative) {
        // CR and the trailing minus are appended for negative values only, which makes those texts
        // two or one characters longer than a positive one. A blank sign part, as in codes 1 to 4,
        // X and Z, shows a negative value unsigned.
        if (sign == QLatin1String("CR")) {
            out += QLatin1String("CR");
        } else if (sign == QLatin1String(" -")) {
            out += QLatin1Char('-');
        } else if (sign == QLatin1String("- ")) {
            // Counts the leading blanks; the minus takes the place of the last one, so the text
            // keeps its width and the sign stands right before the number.
            qsizetype first = 0;
            while (first < out.size() && out.at(first) == kBlank)
                ++first;
            // A value that fills the whole field has no blank for the sign:
            // it goes in front, widening the text by one.
            if (first > 0)
                out[first - 1] = QLatin1Char('-');
            else
                out.prepend(QLatin1Char('-'));
        }
    }
    output = out;
    return int(output.size());
}

int xfEditDateCode(QString& output, qint64 value, int length, QChar sep)
{
    // Zero and negative numbers show as a zero date of the field's length. A length other than 4,
    // 6 or 8 gives an empty text, here as well as below.
    if (value <= 0) {
        switch (length) {
        case 4: output = QStringLiteral("00/00"); break;
        case 6: output = QStringLiteral("00/00/00"); break;
        case 8: output = QStringLiteral("00/00/0000"); break;
        default: output.clear(); break;
        }
        return int(output.size());
    }
    // The leading zeros restore a first part below ten: 50324 with length 6 becomes "050324" and,
    // with "/", "05/03/24". Lengths 4 and 6 are split as they stand, without a test of the date.
    const QString s = QString::number(value).rightJustified(qMax(length, 0), QLatin1Char('0'));
    switch (length) {
    case 4:
        output = s.left(2) + sep + s.mid(2, 2);
        break;
    case 6:
        output = s.left(2) + sep + s.mid(2, 2) + sep + s.mid(4, 2);
        break;
    // Eight digits are tried day first, then year first. 24122024 gives "24/12/2024"; 20241224
    // would have month 24 and so ends as "2024/12/24". A number that passes both tests is shown
    // day first, and one that passes neither gives an empty text.
    case 8: {
        int day = 0, month = 0, year = 0;
        xfSplitDayMonthYear4(s, day, month, year);
        if (xfIsValidDate(day, month, year)) {
            output = s.left(2) + sep + s.mid(2, 2) + sep + s.mid(4, 4);
            break;
        }
        day = month = year = 0;
        xfSplitYearMonthDay4(s, day, month, year);
        if (xfIsValidDate(day, month, year))
            output = s.left(4) + sep + s.mid(4, 2) + sep + s.mid(6, 2);
        else
            output.clear();
        break;
    }
    default:
        output.clear();
        break;
    }
    return int(output.size());
}

// Works in two passes. The word is first reduced to a picture with as many digit positions as the
// field needs, then the digits are laid into it from the left while `suppress` tells whether
// leading zeros are still blanked. 12.5 with length 5, 2 decimals and the word "   .  " has the
// digits "01250" and gives " 12.50".
int xfApplyEditWord(QString& output, double value, int length, int decimals,
                    const QString& word, QChar decSep, bool blankConstants)
{
    clampLengths(length, decimals);
    const QChar minus = QLatin1Char('-');
    const bool hasMinus = word.contains(minus);
    // A negative value shows a sign only if the word contains a minus.
    const bool withSign = value < 0 && hasMinus;
    // A word ending in "-" shows the sign there (the status position);
    // otherwise the sign floats in front of the first digit shown.
    const bool statusSign = word.endsWith(minus);
    const QString digits = scaledDigits(value, length, decimals);

    // The picture: digit positions (blank, "0", "*") and constants, up to
    // the last digit position the field needs.
    const bool leadZero = !word.isEmpty()
        && (word.at(0) == QLatin1Char('0') || word.at(0) == QLatin1Char('*'));
    bool suppress = false;
    QString picture;
    int positions = 0;
    // The walk ends at the last digit position needed, so a minus behind it stays out of the
    // picture; the end of the function adds the sign. A "$" is left out and takes no position.
    for (qsizetype i = leadZero ? 1 : 0; i < word.size() && positions < length; ++i) {
        const QChar c = word.at(i);
        if (c == kBlank) {
            picture += c;
            ++positions;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('*')) {
            picture += c;
            ++positions;
            suppress = true;
        } else if (c != QLatin1Char('$')) {
            picture += c;
        }
    }
    if (!word.contains(QLatin1Char('0')))
        suppress = true;
    // The first "0" or "*" was skipped above. If the word is now one position short, that
    // character stood for a digit and goes back as "0". With length 3, "0  " gets it back, while
    // "0   " has three blanks already, stays unsuppressed and shows 5 as "005".
    if (leadZero && positions == length - 1) {
        picture.prepend(QLatin1Char('0'));
        suppress = true;
    }

    QString out;
    // Reserves a place for the floating sign, for a number whose first digit already fills the
    // first position.
    if (withSign)
        out += kBlank;
    bool signPlaced = false;
    qsizetype next = 0;
    const auto takeDigit = [&]() -> QChar {
        return next < digits.size() ? digits.at(next++) : QLatin1Char('0');
    };
    // Writes a digit that is shown; the first one of a negative value gets
    // the floating sign in the nearest blank before it.
    const auto showDigit = [&](QChar digit) {
        // With three blanks written so far, the first digit 5 of a negative value makes "  -5".
        // Later digits find the sign placed and are just appended. A status sign is left to the
        // end of the function.
        if (withSign && !statusSign && !signPlaced) {
            const qsizetype at = out.lastIndexOf(kBlank);
            if (at >= 0)
                out[at] = minus;
            else
                out.prepend(minus);
            signPlaced = true;
        }
        out += digit;
        suppress = false;
    };

    // Each picture character adds exactly one character to the text, so the width depends on the
    // word and the length, not on the digits.
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        if (c == kBlank) {
            const QChar digit = takeDigit();
            if (suppress && digit == QLatin1Char('0'))
                out += kBlank;
            else
                showDigit(digit);
        } else if (c == QLatin1Char('&')) {
            // An ampersand stands for a blank and uses up no digit.
            out += kBlank;
        } else if (c == QLatin1Char('*')) {
            const QChar digit = takeDigit();
            if (suppress && digit == QLatin1Char('0')) {
                // The asterisk replaces a single leading zero and ends the suppression, so zeros
                // after it are shown: the word " *  " with length 4 and value 5 gives " *05".
                out += QLatin1Char('*');
                suppress = false;
            } else {
                showDigit(digit);
            }
        } else if (c == QLatin1Char('0')) {
            const QChar digit = takeDigit();
            if (!suppress || digit != QLatin1Char('0')) {
                showDigit(digit);
            } else if (withSign && i + 1 < picture.size() && picture.at(i + 1) == decSep) {
                showDigit(digit);
            } else {
                out += kBlank;
                // This position is still blank, but zeros after it are shown: the word "  0 " with
                // length 4 turns 0 into "   0".
                suppress = false;
            }
        } else {
            // Constants passed before the first digit shown can be blanked as well: 12 in the word
            // "  ,   " with length 5 gives "    12" with `blankConstants` and "  , 12" without.
            out += (blankConstants && suppress) ? kBlank : c;
        }
    }

    // Evens out the widths: a value without sign gets a blank where a negative one has its minus,
    // and the blank reserved at the start goes again if the sign did not float.
    if (hasMinus) {
        if (!withSign) {
            out += kBlank;
        } else if (!signPlaced) {
            out += minus;
            out.remove(0, 1);
        }
    }

    // A zero value in one of these two date words becomes an empty text, provided nothing but
    // blanks was written; with other words the blanks stay.
    if (out.trimmed().isEmpty() && value == 0
        && (word == QLatin1String("  /  /  ") || word == QLatin1String("  /  /    ")))
        out.clear();
    output = out;
    return int(output.size());
}

double xfParseEditedNumber(const QString& text, int length, int decimals, QChar decSep)
{
    QString collected;
    bool haveSeparator = false;
    // Thousands separators, blanks and other characters are skipped, and so is the decimal
    // separator if the field has no decimals. "1,234.50-" with 2 decimals and "." collects
    // "1234.50" and ends as -1234.5.
    for (const QChar c : text) {
        if (isDigit(c)) {
            collected += c;
        } else if (decimals > 0 && c == decSep && !haveSeparator) {
            collected += QLatin1Char('.');
            haveSeparator = true;
        }
    }
    const bool negative = text.contains(QLatin1Char('-')) || text.contains(QLatin1String("CR"));
    bool ok = false;
    double v = collected.toDouble(&ok);
    if (!ok)
        v = 0;
    if (negative)
        v = -v;

    // The largest number that fits is written as nines: length 5 with 2 decimals gives "999.99",
    // so 1000 reads as 0. With neither length nor decimals the limit is 0.
    const int integers = qMax(0, length - qMax(0, decimals));
    QString largest = QString(integers, QLatin1Char('9'));
    if (decimals > 0)
        largest += QLatin1Char('.') + QString(decimals, QLatin1Char('9'));
    const double max = largest.isEmpty() ? 0.0 : largest.toDouble();
    if (std::fabs(v) > max)
        return 0;
    return v;
}

void xfFormatLocaleNumber(const QString& number, QString& output)
{
    if (number.trimmed().isEmpty())
        return;
    bool ok = false;
    const double v = number.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return;
    // The user's locale as it stands, without personal overrides.
    const QLocale locale(QLocale::system().name());
    // In an English (United States) locale "-1234.5" becomes "-1,234.50".
    output = locale.toString(v, 'f', 2);
}
