/*
 * Manages the local copies of the host lists: it forms their paths, tells whether a copy is from
 * today and replaces one through a temporary file. A loader such as xfImgTextMap asks for the
 * path, fetches when it needs a new copy and then reads the file that stands there. A refused
 * library name gives an empty path, for which the fetch answers 0. The test clock is shared by the
 * process and guarded by a mutex.
 */
#include "environment/xfHostListCache.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileUtils.h"
#include "environment/xfGatewayNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <mutex>

namespace {

std::mutex& clockMutex()
{
    static std::mutex m;
    return m;
}

std::function<QDateTime()>& clockSlot()
{
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

void xfSetCacheClock(std::function<QDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(clockMutex());
    clockSlot() = std::move(clock);
}

QDateTime xfCacheNow()
{
    std::function<QDateTime()> clock;
    {
        // Only the copy is made under the lock; the clock runs after its release, so a clock that
        // calls xfSetCacheClock does not block on this mutex.
        std::lock_guard<std::mutex> lock(clockMutex());
        clock = clockSlot();
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

bool xfIsCacheFileCurrent(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return false;
    // Calendar days count, not hours: a file written at 23:59 is stale at 00:01.
    const QDate written = info.lastModified().toLocalTime().date();
    const QDate today = xfCacheNow().toLocalTime().date();
    return written.isValid() && written == today;
}

QString xfFormatHostListFolder(const QString& library)
{
    QString folder = xfGetEnvironment()->GetUserXmlDirectory();
    QDir().mkpath(folder);
    const QString name = library.trimmed();
    if (name.isEmpty())
        return folder;
    if (!xfIsValidIbmiName(name)) {
        xfTrace(QStringLiteral("host list library refused as a folder name: %1").arg(name));
        return QString();
    }
    folder += QLatin1Char('/') + name;
    xfCreateDirectory(folder);
    return folder;
}

QString xfFormatHostListPath(const QString& fileName, const QString& library)
{
    const QString folder = xfFormatHostListFolder(library);
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + fileName;
}

int xfFetchHostList(const QString& cachePath, const xfHostListFetch& fetch,
                    const std::function<bool(const QString& path)>& isWhole)
{
    if (cachePath.isEmpty() || !fetch)
        return 0;
    // Being in the cache file's own folder keeps the rename within one file system; the random
    // part keeps two fetches of one list apart.
    const QString temp = cachePath + QStringLiteral(".@QV")
                         + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const int result = fetch(temp);
    const QFileInfo info(temp);
    if (result > 0 && info.isFile() && info.size() > 0 && (!isWhole || isWhole(temp))
        && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(cachePath).constData()) == 0)
        return result;
    // Reached also when the rename fails, so no temporary file is left behind by a failed fetch.
    QFile::remove(temp);
    return 0;
}
