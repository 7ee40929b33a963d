#pragma once

// Icon files for the shell's tests, made as the simulator makes its own:
// one solid, opaque 32-bit image per size.

#include "ServerIcons.h"

#include <QByteArray>
#include <QList>
#include <QRgb>

namespace qv::test {

inline QByteArray iconFile(const QList<int>& sizes, QRgb colour)
{
    return qvsim::makeIconFile(sizes, qRed(colour), qGreen(colour), qBlue(colour));
}

} // namespace qv::test
