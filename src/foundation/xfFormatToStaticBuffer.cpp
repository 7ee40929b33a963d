/*
 * Builds a new QString on each call, so results never overwrite each other; a null format gives a
 * null string.
 */
#include "foundation/xfFormatToStaticBuffer.h"

#include <cstdarg>

QString xfFormatToStaticBuffer(const char* format, ...)
{
    if (!format)
        return QString();
    va_list ap;
    va_start(ap, format);
    QString text = QString::vasprintf(format, ap);
    va_end(ap);
    constexpr qsizetype room = 2048 - 1; // one place was the terminator
    if (text.size() > room)
        text.truncate(room);
    return text;
}
