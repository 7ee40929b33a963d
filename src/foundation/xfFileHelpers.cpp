/*
 * Creates temporary files and folders, and copies, moves, stamps and removes files. A temporary
 * name is claimed by the system call that creates it, so there is no gap between testing a name
 * and taking it. Those functions start from xfGetPrivateTempFolder and give up with an empty
 * result when it gives none. xfCopyFolder works through xfCopyFile and xfRemoveFile, and
 * xfRemoveFile relies on the errno that xfDeleteFile leaves behind.
 */
#include "foundation/xfFileHelpers.h"

#include "foundation/xfFileUtils.h"
#include "foundation/xfPathUtils.h"
#include "platform/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The returned array is a temporary that lives until the end of the calling expression, so its
// constData() may be passed straight to a system call but not stored.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Draws folder names <base><number> until one is created anew (an existing
// one is never taken). Empty when the folder cannot be made for any other
// reason than that the name is taken.
QString makeNewNumberedFolder(const QString& base)
{
    for (int attempt = 0; attempt < 100000; ++attempt) {
        // Draws 0 to 32767. A number can come up twice, so the limit counts draws and not
        // different names.
        const QString path = base + QString::number(QRandomGenerator::global()->bounded(0, 0x8000));
        // mkdir fails with EEXIST for anything already at the path, even a link, so success proves
        // that the folder is new. Mode 0700 keeps it to its owner.
        if (::mkdir(native(path).constData(), 0700) == 0)
            return path;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace

QString xfGetPrivateTempFolder()
{
    const QString folder = qv::platform::clientTempFolder();
    if (!qv::platform::ensurePrivateFolder(folder)) {
        qv::platform::trace(QStringLiteral("xfGetPrivateTempFolder: cannot use %1").arg(folder));
        return {};
    }
    return folder;
}

QString xfCreateUniqueTempFile(const QString& folder, const QString& prefix)
{
    if (folder.isEmpty())
        return {};
    // At most three characters of the prefix survive: "@TPX" gives "@TP".
    const QString start = xfMakePath(folder, prefix.left(3));
    // Numbers 1 to FFFF, from a random start, each tried once.
    const quint32 first = QRandomGenerator::global()->bounded(1u, 0x10000u);
    for (quint32 i = 0; i < 0xFFFF; ++i) {
        // Wraps from FFFF to 1 and never yields 0. With first = FFFF, i = 0 gives 65534 % 65535 +
        // 1 = 65535, and i = 1 gives 65535 % 65535 + 1 = 1.
        const quint32 n = (first - 1 + i) % 0xFFFF + 1;
        const QString path = start + QString::number(n, 16).toUpper() + QStringLiteral(".tmp");
        // O_CREAT with O_EXCL creates the file or fails, even where the name is a dangling link,
        // so no existing file is opened.
        const int fd = ::open(native(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Any other error, such as a missing folder, would come back for every number, so the
        // search ends.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void xfGetTempFileName(QString& out, const QString& prefix)
{
    out = xfCreateUniqueTempFile(xfGetPrivateTempFolder(), prefix);
}

void xfGetUniqueTempFolder(QString& out)
{
    out.clear();
    const QString folder = xfGetPrivateTempFolder();
    if (folder.isEmpty())
        return;
    const QString made = makeNewNumberedFolder(xfMakePath(folder, QStringLiteral("@QV")));
    if (!made.isEmpty())
        out = made + QLatin1Char('/');
}

void xfGetUniqueTempName(QString& out, const QString& prefix)
{
    if (!out.isEmpty())
        return;
    const QString folder = xfGetPrivateTempFolder();
    if (folder.isEmpty())
        return;
    // Given without a trailing slash, unlike the path from xfGetUniqueTempFolder.
    out = makeNewNumberedFolder(xfMakePath(folder, prefix));
}

bool xfCopyFile(const QString& source, const QString& target)
{
    if (target.isEmpty() || !QFileInfo(source).isFile())
        return false;
    // This looks at the owner's write bit, so the target is refused even if the system would let
    // this user write it. A missing target is not read-only and passes.
    if (xfIsReadOnlyFile(target))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file and puts it in the target's place at commit, so the
    // returns before that leave an old target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0) {
            out.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
        if (out.write(buffer, got) != got) {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit())
        return false;
    // Done after the commit, and a failure here does not fail the copy. The copy of a read-only
    // file becomes read-only itself, and a later copy onto it is refused.
    QFile::setPermissions(target, in.permissions());
    return true;
}

bool xfSetHiddenAttribute(const QString& path)
{
    return xfFileExists(path);
}

bool xfRenameFile(const QString& oldPath, const QString& newPath)
{
    if (oldPath.isEmpty() || newPath.isEmpty())
        return false;
    return QFile::rename(oldPath, newPath);
}

bool xfGetFileStatus(const QString& path, xfFileStatus& status)
{
    if (path.isEmpty())
        return false;
    struct stat st {};
    // stat follows links, so a link reports the size and kind of what it points to, and a dangling
    // one fails with `status` unchanged.
    if (::stat(native(path).constData(), &st) != 0)
        return false;
    const QFileInfo fi(path);
    status.m_mtime = fi.lastModified();
    status.m_atime = fi.lastRead();
    status.m_ctime = fi.birthTime().isValid() ? fi.birthTime() : status.m_mtime;
    status.m_size = static_cast<qint64>(st.st_size);
    // The bits add up: a file ".a" of mode 0400 gives 0x01 | 0x02 = 0x03, and a folder ".d" gives
    // 0x12. A folder is never marked read-only.
    int attributes = xfFileAttributeNormal;
    if (S_ISDIR(st.st_mode))
        attributes |= xfFileAttributeDirectory;
    else if ((st.st_mode & S_IWUSR) == 0)
        attributes |= xfFileAttributeReadOnly;
    if (fi.fileName().startsWith(QLatin1Char('.')))
        attributes |= xfFileAttributeHidden;
    status.m_attribute = attributes;
    status.m_szFullName = fi.absoluteFilePath();
    return true;
}

bool xfSetFileTime(const QString& path, qint64 time)
{
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(time);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    if (!path.isEmpty())
        (void)::utimensat(AT_FDCWD, native(path).constData(), times, 0);
    return true;
}

void xfRemoveFile(const QString& path, bool makeWritable)
{
    if (xfDeleteFile(path))
        return;
    // Reads the errno of xfDeleteFile, which sets EACCES itself for a file without the owner's
    // write bit. No other call may come between the two.
    if (!makeWritable || (errno != EACCES && errno != EPERM))
        return;
    struct stat st {};
    // chmod follows links, so only a regular file goes on; otherwise the permissions of a link's
    // target would change.
    if (::lstat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // The mask drops the file-type bits and keeps the permissions, so 0444 becomes 0644.
    if (::chmod(native(path).constData(), (st.st_mode & 07777) | S_IWUSR) != 0)
        return;
    // Give whoever still holds the file a chance to let it go.
    if (QCoreApplication* app = QCoreApplication::instance();
        app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
    // Passing false ends the recursion after this one retry. The events handled just before may
    // have run other code of the program, so callers must expect that.
    xfRemoveFile(path, false);
}

void xfCopyFolder(const QString& source, const QString& target, bool overwrite, bool move)
{
    // The result is ignored because an existing target is normal. It also runs before the source
    // is checked, so the target folder is made even when there is nothing to copy.
    xfCreateDirectory(target);
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isDir() || sourceInfo.isSymLink())
        return;
    const QDir dir(source);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A skipped link stays in the source, so after a move its folder is not empty and remains.
        if (entry.isSymLink())
            continue;
        const QString from = xfMakePath(source, entry.fileName());
        const QString to = xfMakePath(target, entry.fileName());
        if (entry.isDir()) {
            xfCopyFolder(from, to, overwrite, move);
            if (move)
                xfRemoveDirectory(from);
        } else {
            const bool targetExists = xfFileExists(to);
            // Without overwrite, an existing target file counts as holding the entry: nothing is
            // copied, and a move still deletes the source file.
            bool held = targetExists && !overwrite;
            if (overwrite || !targetExists)
                held = xfCopyFile(from, to);
            // A file whose copy failed stays where it is.
            if (move && held)
                xfRemoveFile(from, false);
        }
    }
    // Removes only an empty folder, so a file whose copy failed keeps its folder in place.
    if (move)
        xfRemoveDirectory(source);
}

xfTempFileGuard::~xfTempFileGuard()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}
