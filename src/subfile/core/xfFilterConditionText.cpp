/*
 * Turns the operator and values of one filter cell into condition text for the host's query. Build
 * handles typed or picked values and returns the part that follows the field, such as = 'ABC'.
 * BuildDate takes a template from textExpression or numberExpression, puts the field name into it
 * and compares it with the chosen dates. Both return false and leave the result untouched when the
 * input gives no condition.
 */
#include "subfile/core/xfFilterConditionText.h"

#include "environment/xfGatewayNames.h"

#include <QRegularExpression>

namespace xfFilterCondition {

namespace {

// Indexed by the Operator values 0 to 4, so the order has to follow the enum.
const char* const kOperators[] = {"=", ">", ">=", "<", "<="};

// The host's date conversion of a day-month-year number into "Y/M/D" text.
const char* const kDateFunction = "QVCVTDATE";

// Doubling the apostrophes keeps the value one literal: O'Neil becomes 'O''Neil'.
QString quoted(QString value)
{
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Point and comma both serve as decimal sign: "-12,5", "7." and ".5" pass, "1.234,5" and "1E5" do
// not.
bool isNumber(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    return number.match(value).hasMatch();
}

QString leftTrimmed(const QString& value)
{
    qsizetype i = 0;
    while (i < value.size() && value.at(i).isSpace())
        ++i;
    return value.mid(i);
}

// Padding keeps the order of the digits the order of the dates: 5 March 2024 gives 20240305.
QString dateDigits(const QDate& d)
{
    return QStringLiteral("%1%2%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// The field's date as year-month-day text, or an empty string for a code
// that has none. `%1` stands for the field.
QString textExpression(int code)
{
    // Two-digit years of 70-99 are 19xx, 00-69 20xx.
    auto twoDigit = [](const char* yearAt, const char* y, const char* m, const char* d) {
        // The "%1" is put back for the field name. One arg() call with all values fills the places
        // in a single pass; chained calls would overwrite that "%1" with the next value.
        const QString parts = QStringLiteral("CONCAT ((SUBSTR ((%1), %2)),  CONCAT((SUBSTR ((%1), %3)), (SUBSTR ((%1), %4) )))")
                                  .arg(QStringLiteral("%1"), QLatin1String(y), QLatin1String(m), QLatin1String(d));
        return QStringLiteral(" CASE WHEN  SUBSTR(%1, %2) > '69' THEN CONCAT('19', %3) ELSE CONCAT('20', %3) END")
            .arg(QStringLiteral("%1"), QLatin1String(yearAt), parts);
    };
    switch (code) {
    // Positions count from 1 and step over the separators: "03/05/2024" under code 12 and
    // "05/03/2024" under code 13 both give 20240305.
    case 12: return QStringLiteral(" CONCAT ((SUBSTR ((%1), 7, 4)),  CONCAT((SUBSTR ((%1), 1, 2)), (SUBSTR ((%1), 4, 2)))) ");
    case 13: return QStringLiteral(" CONCAT ((SUBSTR ((%1), 7, 4)),  CONCAT((SUBSTR ((%1), 4, 2)), (SUBSTR ((%1), 1, 2)))) ");
    case 16: return twoDigit("1, 2", "1, 2", "4, 2", "7, 2");
    // "05/03/24" has the year at 7, the month at 4 and the day at 1; 24 is not above 69, so the
    // result is 20240305.
    case 17: return twoDigit("7, 2", "7, 2", "4, 2", "1, 2");
    case 18: return twoDigit("7, 2", "7, 2", "1, 2", "4, 2");
    default: return {};
    }
}

QString numberExpression(int code)
{
    // DIGITS keeps leading zeros, so the positions hold: in an eight-digit field 3052024 reads
    // 03052024, and code 12 makes 20240305 of it.
    const QString digits = QStringLiteral("(DIGITS (%1))");
    switch (code) {
    case 12:
        return QStringLiteral(" CONCAT ((SUBSTR (%1, 5, 4)),  CONCAT((SUBSTR (%1, 1, 2)), (SUBSTR (%1, 3, 2)))) ").arg(digits);
    case 13:
        return QStringLiteral(" CONCAT ((SUBSTR (%1, 5, 4)),  CONCAT((SUBSTR (%1, 3, 2)), (SUBSTR (%1, 1, 2)))) ").arg(digits);
    case 16:
        return QStringLiteral(" %1(DECIMAL (CONCAT (SUBSTR (%2, 5, 2)), CONCAT((SUBSTR (%2, 3, 2)), (SUBSTR (%2, 1, 2))))), 'EYMD')")
            .arg(QLatin1String(kDateFunction), digits);
    case 17: return QStringLiteral(" %1(%2, 'EYMD')").arg(QLatin1String(kDateFunction), QStringLiteral("%1"));
    case 18:
        return QStringLiteral(" %1(DECIMAL (CONCAT (SUBSTR (%2, 3, 2)), CONCAT((SUBSTR (%2, 1, 2)), (SUBSTR (%2, 5, 2))))), 'EYMD')")
            .arg(QLatin1String(kDateFunction), digits);
    default: return {};
    }
}

} // namespace

bool IsQuantifiedSubquery(const QString& value)
{
    static const QRegularExpression quantified(QStringLiteral("^(ANY|ALL|SOME)\\s*\\("),
                                               QRegularExpression::CaseInsensitiveOption);
    return quantified.match(leftTrimmed(value)).hasMatch();
}

bool Build(int op, int valueKind, const QString& first, const QString& second, bool firstPicked, QString& result)
{
    // Tested before the empty check, so an empty advanced text is accepted and gives an empty
    // condition.
    if (op == Advanced) {
        result = first;
        return true;
    }
    if (first.isEmpty())
        return false;
    if (op >= Equal && op <= LessEqual) {
        // Only these comparisons put the value in upper case; BETWEEN and LIKE keep it as typed.
        const QString value = leftTrimmed(first.toUpper());
        if (valueKind == 1 && !isNumber(value))
            return false;
        // A typed "ANY (SELECT ..." must stay outside apostrophes to work as a subquery, while the
        // same text picked from the list is data and is quoted.
        const bool bare = valueKind != 0 || (!firstPicked && IsQuantifiedSubquery(value));
        result = QStringLiteral("%1 %2").arg(QLatin1String(kOperators[op]), bare ? value : quoted(value));
        return true;
    }
    if (op == Between) {
        if (second.isEmpty())
            return false;
        if (valueKind == 0) {
            result = QStringLiteral("BETWEEN %1 AND %2").arg(quoted(first), quoted(second));
            return true;
        }
        // Every kind but text comes here, so the bounds of kind 2 have to read as numbers too.
        if (!isNumber(first) || !isNumber(second))
            return false;
        result = QStringLiteral("BETWEEN %1 AND %2").arg(first.trimmed(), second.trimmed());
        return true;
    }
    if (op >= StartWith && op <= Include && valueKind == 0) {
        QString value = first;
        value.replace(QLatin1Char('\''), QLatin1String("''"));
        // Only "%1" is a place for the value; the other percent signs remain as wildcards, so AB
        // with Include gives LIKE '%AB%'.
        if (op == StartWith)
            result = QStringLiteral("LIKE '%1%'").arg(value);
        else if (op == EndWith)
            result = QStringLiteral("LIKE '%%1'").arg(value);
        else
            result = QStringLiteral("LIKE '%%1%'").arg(value);
        return true;
    }
    return false;
}

bool BuildDate(int op, const QString& name, bool asText, int code, const QDate& first, const QDate& second,
               QString& result)
{
    // The range check also keeps kOperators[op] within its five entries, since Between is handled
    // apart.
    if (op < Equal || op > Between || !first.isValid() || (op == Between && !second.isValid()))
        return false;
    // The name goes into the host's query text: a plain host name only.
    if (!xfIsValidIbmiName(name))
        return false;
    const QString from = dateDigits(first);
    const QString to = op == Between ? dateDigits(second) : QString();
    // These two codes need no rearranging: the result has bare digits and no field name, as in
    // BETWEEN 20240101 AND 20241231.
    if (code == 11 || code == 14) {
        result = op == Between ? QStringLiteral("BETWEEN %1 AND %2").arg(from, to)
                               : QStringLiteral("%1 %2").arg(QLatin1String(kOperators[op]), from);
        return true;
    }
    QString expression = asText ? textExpression(code) : numberExpression(code);
    if (expression.isEmpty())
        return false;
    expression.replace(QLatin1String("%1"), name);
    // For numeric codes 16 to 18 the host function yields text with slashes, so the chosen date
    // has to look the same: 20240305 is written 2024/03/05.
    const bool slashed = !asText && code >= 16;
    auto written = [slashed](const QString& digits) {
        return slashed ? QStringLiteral("%1/%2/%3").arg(digits.left(4), digits.mid(4, 2), digits.mid(6, 2)) : digits;
    };
    // Some templates end without a blank, and the operator would then touch the expression.
    if (!expression.endsWith(QLatin1Char(' ')))
        expression += QLatin1Char(' ');
    auto compare = [&](const char* oper, const QString& digits) {
        return QStringLiteral("%1%2 '%3' ").arg(expression, QLatin1String(oper), written(digits));
    };
    // BETWEEN becomes two comparisons, each with the full expression, joined by AND.
    result = op == Between ? compare(">=", from) + QStringLiteral(" AND ") + compare("<=", to) : compare(kOperators[op], from);
    return true;
}

} // namespace xfFilterCondition
