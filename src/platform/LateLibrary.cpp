/*
 * Loads a shared library on demand and looks up its symbols through QLibrary. A failure leaves a
 * trace line that begins with the caller's name, and the caller itself sees only false or null.
 */
#include "platform/LateLibrary.h"

#include "platform/Seams.h"

namespace qv::platform {

bool loadLateLibrary(QLibrary& library, const char* fileName, const char* user)
{
    library.setFileName(QString::fromLatin1(fileName));
    if (library.load())
        return true;
    trace(QStringLiteral("%1: %2").arg(QLatin1String(user), library.errorString()));
    return false;
}

QFunctionPointer resolveLate(QLibrary& library, const char* symbol, const char* user)
{
    const QFunctionPointer to = library.resolve(symbol);
    if (!to)
        trace(QStringLiteral("%1: %2 has no %3").arg(QLatin1String(user), library.fileName(), QLatin1String(symbol)));
    return to;
}

} // namespace qv::platform
