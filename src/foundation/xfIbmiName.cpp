/*
 * Rejects a name on its length and first character, then on the two directory names, then on each
 * character against an ASCII set, where lower-case letters fail.
 */
#include "foundation/xfIbmiName.h"

bool xfIsValidIbmiName(const QString& name)
{
    if (name.isEmpty() || name.size() > 10 || name.at(0).isDigit())
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '$' || u == '#' || u == '@'
            || u == '_' || u == '.';
        if (!ok)
            return false;
    }
    return true;
}
