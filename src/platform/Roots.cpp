/*
 * Looks up root folders in the environment on each call, so a changed variable takes effect at the
 * next lookup.
 */
#include "platform/Roots.h"

#include <QtGlobal>

namespace qv::platform {

QString rootFromEnvironment(const char* variable, const QString& fallback)
{
    const QByteArray v = qgetenv(variable);
    return v.isEmpty() ? fallback : QString::fromLocal8Bit(v);
}

QString machineRoot()
{
    return rootFromEnvironment("QV_MACHINE_ROOT", QStringLiteral("/etc/quovane400"));
}

} // namespace qv::platform
