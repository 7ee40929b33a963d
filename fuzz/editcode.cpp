// Edit codes and edit words of numeric fields. Any value, length, control
// string and edit word edit without fault; for every edit code that shows a
// decimal separator (or a field without decimals), the edited text reads back
// as the value it shows (its sign too where the code shows one).
#include "FuzzSupport.h"

#include "model/xfEditCode.h"
#include "model/xfModelServices.h"

#include <QString>

#include <cmath>
#include <cstring>

using qv::fuzz::check;

namespace {

// Reads the input from its front, zeros once it is used up.
class Reader
{
public:
    explicit Reader(const QByteArray& b) : m_b(b) {}
    uchar byte() { return m_at < m_b.size() ? uchar(m_b[m_at++]) : 0; }
    double real()
    {
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | byte();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    QString rest() { return QString::fromUtf8(m_b.mid(m_at)); }

private:
    QByteArray m_b;
    qsizetype m_at = 0;
};

const char kCodes[] = "1234ABCDJKLMNOPQXYZ";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(qv::fuzz::bytes(data, size));
    const QChar code = QLatin1Char(kCodes[in.byte() % (sizeof kCodes - 1)]);
    // Field lengths of definitions: up to 63 digits and a little beyond.
    const int length = int(in.byte() % 72) - 2;
    const int decimals = int(in.byte() % 72) - 2;
    const double anyValue = in.real();

    // Shown value: up to 12 digits scaled by the field's decimals.
    const int fieldLength = 1 + qBound(0, length, 12) % 12;
    const int fieldDecimals = qBound(0, decimals, fieldLength) % (fieldLength + 1);
    qint64 digits = 0;
    for (int i = 0; i < fieldLength; ++i)
        digits = digits * 10 + in.byte() % 10;
    const bool negative = in.byte() & 1;
    const double value = (negative ? -1.0 : 1.0) * double(digits) / std::pow(10.0, fieldDecimals);

    const QString rest = in.rest();

    // Edit codes: any value, any length.
    QString out = QStringLiteral("left");
    xfApplyEditCode(out, anyValue, length, decimals, code);
    xfApplyEditCode(out, anyValue, length, decimals, rest.isEmpty() ? QChar() : rest.at(0));
    xfFormatEditedNumber(out, anyValue, length, decimals, rest.left(9));
    xfEditDateCode(out, qint64(data && size ? data[0] : 0) << (size % 40), length, QLatin1Char('/'));
    (void)xfParseEditedNumber(rest, length, decimals, QLatin1Char('.'));

    // Edit words: any word.
    xfApplyEditWord(out, anyValue, length, decimals, rest, QLatin1Char('.'), false);
    xfApplyEditWord(out, anyValue, length, decimals, rest, QLatin1Char(','), true);
    xfApplyEditWord(out, value, fieldLength, fieldDecimals, rest, QLatin1Char('.'), true);

    // What an edit code shows reads back.
    if (code != QLatin1Char('Y')) {
        const QString control = xfEditControlString(code, xfGetModelServices().DecimalSeparator(),
                                                    xfGetModelServices().ThousandsSeparator());
        const bool showsDecimals = control.at(0) != QLatin1Char(' ') || fieldDecimals == 0;
        const bool showsSign = control.mid(4, 2).trimmed().size() > 0;
        QString shown;
        xfApplyEditCode(shown, value, fieldLength, fieldDecimals, code);
        if (showsDecimals) {
            const double back = xfParseEditedNumber(shown, fieldLength, fieldDecimals,
                                                    xfGetModelServices().DecimalSeparator());
            const double expected = showsSign ? value : std::fabs(value);
            check(std::fabs(back - expected) < 0.5 / std::pow(10.0, fieldDecimals),
                  "edited number reads back",
                  QStringLiteral("code %1 length %2 decimals %3 value %4 shown '%5' read %6")
                      .arg(code).arg(fieldLength).arg(fieldDecimals).arg(value, 0, 'f', fieldDecimals)
                      .arg(shown).arg(back, 0, 'f', fieldDecimals));
        }
    }
    return 0;
}
