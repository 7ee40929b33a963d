/*
 * Keeps two process-wide hooks, for trace lines and the temporary folder, behind one mutex, and
 * narrows paths to the current user with lstat, an owner check and chmod. A hook is copied under
 * the lock and called after it is released.
 */
#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::platform {

namespace {
std::mutex g_mutex;
TraceSink g_trace;
TempFolderProvider g_temp;
} // namespace

void setTraceSink(TraceSink sink)
{
    std::lock_guard lock(g_mutex);
    g_trace = std::move(sink);
}

void trace(const QString& line)
{
    TraceSink sink;
    {
        // Running the sink on a copy leaves the mutex free: a sink that itself calls trace() would
        // otherwise block on a lock its own thread holds.
        std::lock_guard lock(g_mutex);
        sink = g_trace;
    }
    if (sink)
        sink(line);
}

void setTempFolderProvider(TempFolderProvider provider)
{
    std::lock_guard lock(g_mutex);
    g_temp = std::move(provider);
}

bool ensurePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat reports a link itself, not its target, so a link to a folder fails the S_ISDIR test
    // below.
    if (::lstat(native.constData(), &st) != 0) {
        if (!QDir().mkpath(path))
            return false;
        if (::lstat(native.constData(), &st) != 0)
            return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

bool narrowToPrivate(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISLNK(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    // The mask keeps the owner and special bits and clears the rest: 02750 becomes 02700.
    return ::chmod(native.constData(), st.st_mode & 07700) == 0;
}

void usePrivateFileModes()
{
    ::umask(077);
}

QString clientTempFolder()
{
    TempFolderProvider provider;
    {
        std::lock_guard lock(g_mutex);
        provider = g_temp;
    }
    QString folder;
    if (provider)
        folder = provider();
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/quovane400-%1").arg(::getuid());
    ensurePrivateFolder(folder);
    return folder;
}

} // namespace qv::platform
