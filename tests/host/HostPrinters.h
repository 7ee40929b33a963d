#pragma once

#include <QString>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    if (s.isNull())
        *os << "(null)";
    else
        *os << '"' << s.toStdString() << '"';
}
