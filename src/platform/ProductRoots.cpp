#include "platform/ProductRoots.h"

#include "platform/Roots.h"

namespace qv::platform {

QString programFilesRoot()
{
    return rootFromEnvironment("QV_PROGRAM_FILES_ROOT", QStringLiteral(QV_INSTALL_PREFIX "/lib"));
}

QString systemDriveRoot()
{
    QString r = rootFromEnvironment("QV_SYSTEM_DRIVE_ROOT", QStringLiteral("/"));
    if (!r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    return r;
}

QString commonDataRoot()
{
    return rootFromEnvironment("QV_COMMON_DATA_ROOT", QStringLiteral("/var/lib"));
}

QString systemFolder()
{
    return rootFromEnvironment("QV_SYSTEM_FOLDER", QStringLiteral("/usr/lib"));
}

} // namespace qv::platform
