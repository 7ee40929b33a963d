#include "foundation/xfIbmiName.h"

bool xfIsValidIbmiName(const QString& name)
{
    if (name.isEmpty() || name.size() > 10)
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool special = c == QLatin1Char('$') || c == QLatin1Char('#') || c == QLatin1Char('@')
                             || c == QLatin1Char('_') || c == QLatin1Char('.');
        if (!(letter || special || (digit && i > 0)))
            return false;
    }
    return true;
}

QString xfQuoteLiteralText(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('\''), QLatin1String("''"));
    return result;
}
