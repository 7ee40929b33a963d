/*
 * Tests, creates and deletes files and folders through system calls, and tells where the standard
 * folders are. Both clean-up functions walk a folder with forEachEntry and delete through
 * xfDeleteFile, which turns down folders and files without the owner's write bit and gives the
 * reason in errno. xfGetSpecialFolder maps folder numbers to the single lookups, and those with an
 * `out` parameter store the answer there and return it as well.
 */
#include "foundation/xfFileUtils.h"

#include "foundation/xfFileHelpers.h"
#include "foundation/xfPathUtils.h"
#include "platform/ProductRoots.h"
#include "platform/Roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Calls `visit` for every entry of `folder` except "." and "..", with its
// full path and its own status (links are not followed). False when the
// folder cannot be listed.
template <class Visit>
bool forEachEntry(const QString& folder, Visit visit)
{
    // The smart pointer closes the listing on every way out. A failed opendir leaves it null, and
    // closedir is then not called.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(native(folder).constData()), ::closedir);
    if (!dir)
        return false;
    // The names are gathered before any visit because visitors delete entries, and changing a
    // folder while readdir walks it can make the listing unreliable.
    QStringList names;
    while (dirent* e = ::readdir(dir.get())) {
        const QString name = QFile::decodeName(e->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        names << name;
    }
    // Closed before the visits, so a visitor that recurses does not keep one open handle for each
    // level.
    dir.reset();
    for (const QString& name : std::as_const(names)) {
        const QString full = xfMakePath(folder, name);
        struct stat st {};
        // An entry that disappeared since the listing is passed over and does not make the result
        // false.
        if (::lstat(native(full).constData(), &st) != 0)
            continue;
        visit(full, st);
    }
    return true;
}

} // namespace

bool xfFileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st {};
    // Follows links: a dangling link counts as missing, and a folder counts as existing.
    return ::stat(native(path).constData(), &st) == 0;
}

bool xfIsReadOnlyFile(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::lstat(native(path).constData(), &st) != 0)
        return false;
    // Because lstat looks at the link itself, a link is never read-only here, nor is a folder.
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

bool xfCreateDirectory(const QString& path)
{
    // The process's umask takes bits off 0777. A path that already exists gives false, so callers
    // that accept this ignore the result.
    return !path.isEmpty() && ::mkdir(native(path).constData(), 0777) == 0;
}

bool xfCreateDirectoryTree(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (xfFileExists(path))
        return true;
    qsizetype from = 0;
    for (;;) {
        const qsizetype sep = path.indexOf(QLatin1Char('/'), from);
        if (sep < 0)
            break;
        // For "/a/b/c" the separator at 0 is skipped, those at 2 and 4 make "/a" and "/a/b", and
        // the call after the loop makes the whole path. Parents that exist fail harmlessly; the
        // check at the end decides.
        if (sep > 0)
            xfCreateDirectory(path.left(sep));
        from = sep + 1;
    }
    xfCreateDirectory(path);
    QFileInfo fi(path);
    return fi.exists() && fi.isDir();
}

bool xfDeleteFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st {};
    // lstat makes a link count as itself, so the link is removed and its target stays.
    if (::lstat(native(path).constData(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        // No system call has failed at this point, so errno is set by hand for callers such as
        // xfRemoveFile that read it.
        errno = EISDIR;
        return false;
    }
    // unlink needs write access to the folder, not to the file, so without this test a read-only
    // file would be deleted.
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        errno = EACCES; // the read-only attribute protects the file
        return false;
    }
    return ::unlink(native(path).constData()) == 0;
}

bool xfRemoveDirectory(const QString& path)
{
    return !path.isEmpty() && ::rmdir(native(path).constData()) == 0;
}

bool xfReplaceFile(const QString& target, const QString& source)
{
    // The result is ignored: a missing target is fine, and a read-only one survives and makes
    // xfCopyFile return false.
    xfDeleteFile(target);
    return xfCopyFile(source, target);
}

int xfDeleteOldFiles(const QString& folder, const QDateTime& cutOff, bool recurse)
{
    if (folder.isEmpty())
        return -1;
    // Compared in whole seconds, with the limit included: for a limit of 1000, a file stamped 1000
    // is deleted and one stamped 1001 stays.
    const qint64 limit = cutOff.toSecsSinceEpoch();
    const bool ran = forEachEntry(folder, [&](const QString& full, const struct stat& st) {
        if (S_ISDIR(st.st_mode)) {
            // Sub-folders are only searched and stay even when emptied. Their result is dropped,
            // so -1 speaks for the top folder alone.
            if (recurse)
                xfDeleteOldFiles(full, cutOff, recurse);
        } else if (static_cast<qint64>(st.st_mtime) <= limit) {
            xfDeleteFile(full);
        }
    });
    return ran ? 0 : -1;
}

void xfDeleteFolderTree(const QString& folder, bool recurse)
{
    if (folder.isEmpty())
        return;
    forEachEntry(folder, [&](const QString& full, const struct stat& st) {
        // The status is the entry's own, so a link to a folder is no directory here: the link is
        // deleted and the folder behind it is not entered.
        if (S_ISDIR(st.st_mode)) {
            if (recurse)
                xfDeleteFolderTree(full, recurse);
        } else {
            xfDeleteFile(full);
        }
    });
    // Succeeds only on an empty folder. A sub-folder left without `recurse`, or a read-only file,
    // therefore keeps `folder` in place.
    xfRemoveDirectory(folder);
}

QString xfGetModulePath()
{
    // On Linux this link points to the executable of the running process, whatever the current
    // directory is.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString xfGetModuleFolder(bool fullPath)
{
    const QString path = xfGetModulePath();
    return fullPath ? path : xfGetFileFolder(path);
}

QString xfGetWindowsFolder(QString& out)
{
    out = qv::platform::machineRoot();
    return out;
}

QString xfGetSystemFolder(QString& out)
{
    out = qv::platform::systemFolder();
    return out;
}

QString xfGetShortPath(const QString& path)
{
    return path;
}

QString xfGetLongPath(const QString& path)
{
    return path;
}

QString xfGetTempPath()
{
    // This is the system's temporary folder, not the private one in which xfCreateTempFileIn makes
    // its files.
    QString p = QDir::tempPath();
    xfAddTrailingSlash(p);
    return p;
}

QString xfGetTempFolder(QString& out)
{
    out = xfGetTempPath();
    xfRemoveTrailingBackslash(out);
    return out;
}

QString xfCreateTempFileIn(QString& out)
{
    // The file already exists on return and belongs to the caller, who has to remove it. An empty
    // text means that none was made.
    out = xfCreateUniqueTempFile(xfGetPrivateTempFolder(), QStringLiteral("@TP"));
    return out;
}

bool xfCreateTempFileName(QString& out)
{
    return !xfCreateTempFileIn(out).isEmpty();
}

QString xfGetSpecialFolder(int folderId, QString& out)
{
    const auto location = [](QStandardPaths::StandardLocation l) {
        return QStandardPaths::writableLocation(l);
    };
    switch (folderId) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        out = location(QStandardPaths::DesktopLocation);
        break;
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU:
        out = location(QStandardPaths::ApplicationsLocation);
        break;
    case CSIDL_PERSONAL:
        out = location(QStandardPaths::DocumentsLocation);
        break;
    case CSIDL_STARTUP:
        out = location(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
        break;
    case CSIDL_FONTS:
        out = location(QStandardPaths::GenericDataLocation) + QStringLiteral("/fonts");
        break;
    // Both numbers share one folder, the same one that xfGetUserAppDataFolder gives.
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        out = location(QStandardPaths::GenericDataLocation);
        break;
    // Ends at the machine root, as the Windows folder below does.
    case CSIDL_COMMON_APPDATA:
        xfGetSystemCommonAppDataFolder(out);
        break;
    case CSIDL_WINDOWS:
        xfGetWindowsFolder(out);
        break;
    case CSIDL_SYSTEM:
        xfGetSystemFolder(out);
        break;
    case CSIDL_PROGRAM_FILES:
        xfGetSystemProgramFilesFolder(out);
        break;
    case CSIDL_PROFILE:
        out = location(QStandardPaths::HomeLocation);
        break;
    default:
        // An unknown number gives an empty text, which xfGetSpecialSubfolder takes as its sign to
        // stop.
        out.clear();
        break;
    }
    return out;
}

void xfGetSpecialSubfolder(int folderId, QString& subpath)
{
    QString base;
    // An identifier without a folder here leaves the text alone rather
    // than creating the sub-folder at the file system's root.
    if (xfGetSpecialFolder(folderId, base).isEmpty())
        return;
    // `subpath` goes in as a relative name and comes out as a full path. Only its last level is
    // created: for "a/b" with "a" missing, mkdir fails and the path is still returned.
    subpath = xfMakePath(base, subpath);
    if (!xfFileExists(subpath))
        xfCreateDirectory(subpath);
}

QString xfGetSystemProgramFilesFolder(QString& out)
{
    out = qv::platform::programFilesRoot();
    return out;
}

QString xfGetSystemCommonAppDataFolder(QString& out)
{
    out = qv::platform::machineRoot();
    return out;
}

QString xfGetUserAppDataFolder(QString& out)
{
    out = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return out;
}
