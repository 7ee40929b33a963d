/*
 * Gives each root folder as rootFromEnvironment() answers for a variable and its default, and
 * builds candidate folders from the program folder and the install prefix. The candidates are put
 * together as text, without a look at the disk.
 */
#include "platform/ProductRoots.h"

#include "platform/Roots.h"

#include <QDir>
#include <QFileInfo>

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

QStringList installedFolders(const QString& programFolder, const QString& sub)
{
    QStringList folders;
    // From /usr/bin and lib/quovane400 this makes /usr/lib/quovane400. The cleaned form is needed
    // for the duplicate test below.
    if (!programFolder.isEmpty())
        folders << QDir::cleanPath(programFolder + QStringLiteral("/../") + sub);
    const QString prefix = rootFromEnvironment("QV_INSTALL_PREFIX", QStringLiteral(QV_INSTALL_PREFIX));
    if (!prefix.isEmpty()) {
        const QString atPrefix = QDir::cleanPath(prefix + QLatin1Char('/') + sub);
        if (!folders.contains(atPrefix))
            folders << atPrefix;
    }
    return folders;
}

} // namespace qv::platform
