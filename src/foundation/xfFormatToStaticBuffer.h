#pragma once

#include <QString>

// printf-style formatting of short texts such as numeric attribute values.
// The result is cut to 2047 characters, the room the callers have always had.
QString xfFormatToStaticBuffer(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
