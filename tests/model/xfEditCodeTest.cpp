#include "model/xfEditCode.h"
#include "model/xfModelServices.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Job separators for one test; the defaults come back when it ends.
class ScopedSeparators : public xfModelServices
{
public:
    ScopedSeparators(QChar dec, QChar thou, QChar date = QLatin1Char('/'))
        : m_dec(dec), m_thou(thou), m_date(date)
    {
        xfSetModelServices(this);
    }
    ~ScopedSeparators() override { xfSetModelServices(nullptr); }
    QChar DecimalSeparator() const override { return m_dec; }
    QChar ThousandsSeparator() const override { return m_thou; }
    QChar DateSeparator() const override { return m_date; }

private:
    QChar m_dec, m_thou, m_date;
};

QString editCode(double value, int length, int decimals, char code)
{
    QString out = QStringLiteral("untouched");
    xfApplyEditCode(out, value, length, decimals, QLatin1Char(code));
    return out;
}

// "." and "," swapped: the same expectation under the other convention.
QString swapped(const char* us)
{
    QString s = QString::fromLatin1(us);
    for (QChar& c : s) {
        if (c == QLatin1Char('.'))
            c = QLatin1Char(',');
        else if (c == QLatin1Char(','))
            c = QLatin1Char('.');
    }
    return s;
}

struct CodeCase {
    char code;
    const char* positive; // 1234.5 in 7 digits, 2 decimals, "." decimal and "," thousands
    const char* negative; // -1234.5
    const char* zero;
};

const CodeCase kCodes[] = {
    {'1', " 1,234.50", " 1,234.50", "     0.00"},
    {'2', " 1,234.50", " 1,234.50", ""},
    {'3', " 1234.50", " 1234.50", "    0.00"},
    {'4', " 1234.50", " 1234.50", ""},
    {'A', " 1,234.50", " 1,234.50CR", "     0.00"},
    {'B', " 1,234.50", " 1,234.50CR", ""},
    {'C', " 1234.50", " 1234.50CR", "    0.00"},
    {'D', " 1234.50", " 1234.50CR", ""},
    {'J', " 1,234.50", " 1,234.50-", "     0.00"},
    {'K', " 1,234.50", " 1,234.50-", ""},
    {'L', " 1234.50", " 1234.50-", "    0.00"},
    {'M', " 1234.50", " 1234.50-", ""},
    {'N', " 1,234.50", "-1,234.50", "     0.00"},
    {'O', " 1,234.50", "-1,234.50", ""},
    {'P', " 1234.50", "-1234.50", "    0.00"},
    {'Q', " 1234.50", "-1234.50", ""},
    {'X', "0123450", "0123450", "0000000"},
    {'Z', " 123450", " 123450", ""},
};

bool showsSign(char code)
{
    return (code >= 'A' && code <= 'D') || (code >= 'J' && code <= 'Q');
}

} // namespace

TEST(EditCode, TableUnderBothSeparatorConventions)
{
    for (const bool european : {false, true}) {
        ScopedSeparators seps(european ? QLatin1Char(',') : QLatin1Char('.'),
                              european ? QLatin1Char('.') : QLatin1Char(','));
        const QChar dec = european ? QLatin1Char(',') : QLatin1Char('.');
        for (const CodeCase& c : kCodes) {
            SCOPED_TRACE(std::string(1, c.code) + (european ? " european" : " us"));
            const auto expect = [&](const char* us) {
                // X and Z carry no separators: nothing to swap.
                return european ? swapped(us) : QString::fromLatin1(us);
            };
            EXPECT_EQ(editCode(1234.5, 7, 2, c.code), expect(c.positive));
            EXPECT_EQ(editCode(-1234.5, 7, 2, c.code), expect(c.negative));
            EXPECT_EQ(editCode(0, 7, 2, c.code), expect(c.zero));

            // Reading the edited text back gives the number (the sign only
            // where the code shows one; X and Z have no decimal point).
            if (c.code != 'X' && c.code != 'Z') {
                EXPECT_DOUBLE_EQ(xfParseEditedNumber(editCode(1234.5, 7, 2, c.code), 7, 2, dec), 1234.5);
                if (showsSign(c.code)) {
                    EXPECT_DOUBLE_EQ(xfParseEditedNumber(editCode(-1234.5, 7, 2, c.code), 7, 2, dec),
                                     -1234.5);
                }
            } else {
                EXPECT_DOUBLE_EQ(xfParseEditedNumber(editCode(12345, 7, 0, c.code), 7, 0, dec), 12345);
            }
            EXPECT_DOUBLE_EQ(xfParseEditedNumber(editCode(0, 7, 2, c.code), 7, 2, dec), 0);
        }
    }
}

TEST(EditCode, EdgeCases)
{
    {
        ScopedSeparators eu(QLatin1Char(','), QLatin1Char('.'));
        EXPECT_EQ(editCode(1234.5, 7, 2, '1'), QStringLiteral(" 1.234,50"));
        // Zero in 5 digits with 2 decimals: 0,00 right-aligned in 6 positions.
        EXPECT_EQ(editCode(0, 5, 2, '3'), QStringLiteral("  0,00"));
        // The zero before the decimal separator stays.
        EXPECT_EQ(editCode(0.5, 5, 2, '3'), QStringLiteral("  0,50"));
    }
    ScopedSeparators us(QLatin1Char('.'), QLatin1Char(','));
    EXPECT_EQ(editCode(-12, 5, 0, '3'), QStringLiteral("   12"));
    EXPECT_EQ(editCode(-12, 5, 0, 'J'), QStringLiteral("    12-"));
    EXPECT_EQ(editCode(-12, 5, 0, 'L'), QStringLiteral("   12-"));
    EXPECT_EQ(editCode(-12, 5, 0, 'A'), QStringLiteral("    12CR"));
    EXPECT_EQ(editCode(-12, 5, 0, 'N'), QStringLiteral("   -12"));
    EXPECT_EQ(editCode(0, 5, 0, '2'), QString());
    EXPECT_EQ(editCode(0, 5, 0, '4'), QString());
    // A zero lines up with the non-zero values of the same field.
    EXPECT_EQ(editCode(0, 6, 0, '1'), QStringLiteral("      0"));
    EXPECT_EQ(editCode(123456, 6, 0, '1'), QStringLiteral("123,456"));
    // More digits than the field: the leftmost ones are walked.
    EXPECT_EQ(editCode(123456, 4, 0, '3'), QStringLiteral("1234"));
    // A floating minus on a full field goes in front.
    EXPECT_EQ(editCode(-123, 3, 0, 'P'), QStringLiteral("-123"));
    // Nothing left after the decimals is a zero: no sign.
    EXPECT_EQ(editCode(-0.001, 5, 2, 'N'), QStringLiteral("  0.00"));
    EXPECT_EQ(editCode(-0.001, 5, 2, 'O'), QString());
    // Decimals only.
    EXPECT_EQ(editCode(0.25, 2, 2, '3'), QStringLiteral(".25"));
    // Rounding to the field's decimals.
    EXPECT_EQ(editCode(2.346, 4, 2, '3'), QStringLiteral(" 2.35"));
    // An unknown code leaves the output alone.
    EXPECT_EQ(editCode(12, 5, 0, 'E'), QStringLiteral("untouched"));
    // Out-of-range definitions from the host stay bounded.
    EXPECT_EQ(editCode(12, -3, 5, '3'), QString());
    EXPECT_EQ(editCode(1, 4, 9, '3'), QStringLiteral(".1000"));
}

TEST(EditCode, DateCode)
{
    {
        ScopedSeparators seps(QLatin1Char('.'), QLatin1Char(','), QLatin1Char('/'));
        EXPECT_EQ(editCode(311299, 6, 0, 'Y'), QStringLiteral("31/12/99"));
        EXPECT_EQ(editCode(10199, 6, 0, 'Y'), QStringLiteral("01/01/99"));
        EXPECT_EQ(editCode(1299, 4, 0, 'Y'), QStringLiteral("12/99"));
        EXPECT_EQ(editCode(25122011, 8, 0, 'Y'), QStringLiteral("25/12/2011"));
        EXPECT_EQ(editCode(20111225, 8, 0, 'Y'), QStringLiteral("2011/12/25"));
        EXPECT_EQ(editCode(13131313, 8, 0, 'Y'), QString());
        EXPECT_EQ(editCode(99999999, 8, 0, 'Y'), QStringLiteral("99/99/9999"));
        EXPECT_EQ(editCode(12345, 5, 0, 'Y'), QString());
    }
    ScopedSeparators dots(QLatin1Char(','), QLatin1Char('.'), QLatin1Char('.'));
    EXPECT_EQ(editCode(311299, 6, 0, 'Y'), QStringLiteral("31.12.99"));
    // Zero and below always use "/".
    EXPECT_EQ(editCode(0, 4, 0, 'Y'), QStringLiteral("00/00"));
    EXPECT_EQ(editCode(0, 6, 0, 'Y'), QStringLiteral("00/00/00"));
    EXPECT_EQ(editCode(-5, 8, 0, 'Y'), QStringLiteral("00/00/0000"));
    EXPECT_EQ(editCode(0, 7, 0, 'Y'), QString());
}

namespace {

QString editWord(double value, int length, int decimals, const char* word, bool blankConstants = false,
                 QChar dec = QLatin1Char('.'))
{
    QString out;
    xfApplyEditWord(out, value, length, decimals, QString::fromLatin1(word), dec, blankConstants);
    return out;
}

} // namespace

TEST(EditWord, ZeroSuppressionAndConstants)
{
    struct Case {
        double value;
        int length, decimals;
        const char* word;
        bool blankConstants;
        const char* expected;
    } cases[] = {
        // No "0" in the word: every leading zero suppressed.
        {1234, 6, 0, "   ,   ", false, "  1,234"},
        {0, 6, 0, "      ", false, "      "},
        // Constants inside the suppressed part: kept, or blank when asked.
        {12, 6, 0, "   ,   ", false, "   , 12"},
        {12, 6, 0, "   ,   ", true, "     12"},
        // A word that begins with "0" keeps every leading zero.
        {1234, 6, 0, "0   ,   ", false, "001,234"},
        {12, 6, 0, "0   ,   ", false, "000,012"},
        // A "0" stops suppression after its own position.
        {0.05, 6, 2, "   0.  ", false, "    .05"},
        {123.45, 6, 2, "   0.  ", false, " 123.45"},
        {123.45, 6, 2, "$   0.  ", false, " 123.45"},
        // A status minus: blank for positive, "-" for negative values.
        {123.45, 6, 2, "   0.  -", false, " 123.45 "},
        {-123.45, 6, 2, "   0.  -", false, " 123.45-"},
        // A negative value keeps the zero before the decimal separator.
        {-0.05, 6, 2, "   0.  -", false, "   0.05-"},
        // Without "-" in the word a negative value shows as positive.
        {-123.45, 6, 2, "   0.  ", false, " 123.45"},
        // "&" is a blank that takes no digit.
        {1234, 4, 0, "  &  ", false, "12 34"},
        // Asterisk protection; a significant digit under "*" is kept.
        {12, 5, 0, " ****", false, " *012"},
        {12345, 5, 0, " ****", false, "12345"},
        // Date words.
        {311299, 6, 0, "  /  /  ", false, "31/12/99"},
        {10199, 6, 0, "  /  /  ", false, " 1/01/99"},
        {0, 6, 0, "  /  /  ", true, ""},
        {0, 8, 0, "  /  /    ", true, ""},
        {0, 6, 0, "  /  /  ", false, "  /  /  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + std::to_string(c.value));
        EXPECT_EQ(editWord(c.value, c.length, c.decimals, c.word, c.blankConstants),
                  QString::fromLatin1(c.expected));
    }
}

// IBM's documented edit-word results (the edit-word examples of the IBM i
// references), with constants blanked as the field model asks: a comma or
// point left of the first digit shown is a blank, one right of the
// end-zero-suppression character always shows.
TEST(EditWord, IbmDocumentedResults)
{
    struct Case {
        const char* word;
        const char* source; // the field's digits
        int decimals;
        const char* shown;
    } cases[] = {
        {"   0      ", "0000000004", 0, "    000004"},
        {"   0      ", "0000012345", 0, "    012345"},
        {"   0      ", "0012345678", 0, "  12345678"},
        {"0   ", "0156", 0, " 156"},
        {"      0.  ", "000000001", 2, "       .01"},
        {"      0.  ", "000000000", 2, "       .00"},
        {"   , 0 .  ", "00000012", 2, "      0.12"},
        {"   , 0 .  ", "00000123", 2, "      1.23"},
        {" 0 ,   .  ", "00000123", 2, "  0,001.23"},
        {"  /  /  ", "010388", 0, " 1/03/88"},
        // Commas left of the first significant digit are blanks; to its
        // right they show.
        {"   ,   ", "000012", 0, "     12"},
        {"   ,   ", "001234", 0, "  1,234"},
        {"   ,   ,   ", "000000007", 0, "          7"},
        {"   ,   ,   ", "000012345", 0, "     12,345"},
        {"   ,   ,  0.  ", "00000000005", 2, "           .05"},
        {"   ,   ,  0.  ", "00001234567", 2, "     12,345.67"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.source);
        const int length = int(std::strlen(c.source));
        const double value = std::atof(c.source) / std::pow(10.0, c.decimals);
        EXPECT_EQ(editWord(value, length, c.decimals, c.word, true), QString::fromLatin1(c.shown));
    }
}

TEST(EditWord, FloatingMinusAndReadBack)
{
    // A "-" that is not the last character: the sign floats in front of the
    // first digit shown, in the blank kept for it.
    const QString neg = editWord(-1234, 6, 0, "   ,   -   ");
    EXPECT_EQ(neg, QStringLiteral("  -1,234"));
    EXPECT_EQ(editWord(1234, 6, 0, "   ,   -   "), QStringLiteral("  1,234 "));
    EXPECT_DOUBLE_EQ(xfParseEditedNumber(neg, 6, 0, QLatin1Char('.')), -1234);
    EXPECT_DOUBLE_EQ(xfParseEditedNumber(editWord(-123.45, 6, 2, "   0.  -"), 6, 2, QLatin1Char('.')),
                     -123.45);
    EXPECT_DOUBLE_EQ(xfParseEditedNumber(editWord(-123.45, 6, 2, "   0,  -", false, QLatin1Char(',')), 6, 2,
                                         QLatin1Char(',')),
                     -123.45);
}

TEST(EditedNumber, ParseBack)
{
    const QChar comma = QLatin1Char(',');
    const QChar point = QLatin1Char('.');
    EXPECT_DOUBLE_EQ(xfParseEditedNumber(QStringLiteral("1.234,50-"), 6, 2, comma), -1234.5);
    EXPECT_DOUBLE_EQ(xfParseEditedNumber(QStringLiteral("1.234,50-"), 5, 2, comma), 0);
    EXPECT_DOUBLE_EQ(xfParseEditedNumber(QStringLiteral("1,234.50CR"), 7, 2, point), -1234.5);
    EXPECT_DOUBLE_EQ(xfParseEditedNumber(QStringLiteral(" -12"), 3, 0, point), -12);
    EXPECT_DOUBLE_EQ(xfParseEditedNumber(QStringLiteral("999.99"), 5, 2, point), 999.99);
    EXPECT_DOUBLE_EQ(xfParseEditedNumber(QStringLiteral("1000.00"), 5, 2, point), 0);
    EXPECT_DOUBLE_EQ(xfParseEditedNumber(QString(), 5, 2, point), 0);
    EXPECT_DOUBLE_EQ(xfParseEditedNumber(QStringLiteral("abc"), 5, 2, point), 0);
    // A second separator is not a decimal point.
    EXPECT_DOUBLE_EQ(xfParseEditedNumber(QStringLiteral("1.2.3"), 5, 2, point), 1.23);
}

TEST(EditedNumber, LocaleFormattingLeavesBadInputAlone)
{
    QString out = QStringLiteral("keep");
    xfFormatLocaleNumber(QString(), out);
    EXPECT_EQ(out, QStringLiteral("keep"));
    xfFormatLocaleNumber(QStringLiteral("12x"), out);
    EXPECT_EQ(out, QStringLiteral("keep"));
    xfFormatLocaleNumber(QStringLiteral("-1234.5"), out);
    EXPECT_TRUE(out.contains(QLatin1String("234"))) << qPrintable(out);
    EXPECT_TRUE(out.startsWith(QLatin1Char('-'))) << qPrintable(out);
}
