#pragma once

#include <QDateTime>
#include <QString>

// Files, folders, standard folders and the system's temporary files.
//
// None of these functions shows a message or throws; failures show only in
// the results. Local paths use "/".
//
// The system's read-only attribute is kept: a regular file whose owner may
// not write it (no user write bit) is read-only, and the delete functions
// leave it in place (xfRemoveFile can make it writable first).

// True when a file or folder of that path exists (a dangling link does not).
bool xfFileExists(const QString& path);
// True when `path` is a regular file whose owner may not write it.
bool xfIsReadOnlyFile(const QString& path);

// Creates one folder level; true when it was created.
bool xfCreateDirectory(const QString& path);
// When the path does not exist, creates each of its folders from the top,
// ignoring failures; true when the path exists afterwards.
bool xfCreateDirectoryTree(const QString& path);
// Deletes one file (a link itself, never its target); false for a read-only
// file or on any failure.
bool xfDeleteFile(const QString& path);
// Removes one empty folder.
bool xfRemoveDirectory(const QString& path);
// Deletes the target, then copies the source to it; the copy's result.
bool xfReplaceFile(const QString& target, const QString& source);

// Deletes the files of `folder` (and of its sub-folders with `recurse`)
// whose time is at or before `cutOff`, compared in whole seconds. The time of
// a file is its last modification (the creation time cannot be set here and
// is not kept by every file system). Links are deleted like files and never
// followed. 0 when the walk ran, -1 when the folder is empty text or cannot
// be listed.
int xfDeleteOldFiles(const QString& folder, const QDateTime& cutOff, bool recurse);

// Deletes every file of `folder` (sub-folders too, depth first, with
// `recurse`), then removes the folder itself, which fails silently when
// something in it remains. Links are deleted, never followed.
void xfDeleteFolderTree(const QString& folder, bool recurse);

// The running program's file, and its folder.
QString xfGetModulePath();
// With `fullPath`, the same as xfGetModulePath; otherwise its folder with the
// trailing separator.
QString xfGetModuleFolder(bool fullPath = false);

// The folder of machine-wide settings files (the machine root), which stands
// in for the Windows folder.
QString xfGetWindowsFolder(QString& out);
inline QString xfGetWindowsFolder() { QString s; return xfGetWindowsFolder(s); }
// The folder of shared libraries that the product installs for every program
// (qv::platform::systemFolder()).
QString xfGetSystemFolder(QString& out);
inline QString xfGetSystemFolder() { QString s; return xfGetSystemFolder(s); }

// Linux has no short (8.3) names: both return the path unchanged.
QString xfGetShortPath(const QString& path);
QString xfGetLongPath(const QString& path);

// The system temporary folder ($TMPDIR, else /tmp), with and without its
// trailing separator. Files are not made here directly: the client's own
// files go to its private folder (qv::platform::clientTempFolder).
QString xfGetTempPath();
QString xfGetTempFolder(QString& out);
inline QString xfGetTempFolder() { QString s; return xfGetTempFolder(s); }

// Creates a new empty file "@TP<hex>.tmp" (owner only, exclusively) in the
// client's private temporary folder and sets `out` to its full path; `out`
// is empty when no file could be made.
QString xfCreateTempFileIn(QString& out);
// The same; true when the file was made.
bool xfCreateTempFileName(QString& out);

// Shell folder identifiers accepted by xfGetSpecialFolder. The values are
// those of the shell's folder identifiers, which callers pass on.
enum : int {
    CSIDL_DESKTOP = 0x0000,
    CSIDL_PROGRAMS = 0x0002,
    CSIDL_PERSONAL = 0x0005,
    CSIDL_STARTUP = 0x0007,
    CSIDL_STARTMENU = 0x000b,
    CSIDL_DESKTOPDIRECTORY = 0x0010,
    CSIDL_FONTS = 0x0014,
    CSIDL_COMMON_STARTMENU = 0x0016,
    CSIDL_COMMON_PROGRAMS = 0x0017,
    CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019,
    CSIDL_APPDATA = 0x001a,
    CSIDL_LOCAL_APPDATA = 0x001c,
    CSIDL_COMMON_APPDATA = 0x0023,
    CSIDL_WINDOWS = 0x0024,
    CSIDL_SYSTEM = 0x0025,
    CSIDL_PROGRAM_FILES = 0x0026,
    CSIDL_PROFILE = 0x0028,
};

// The folder that stands in for a shell special folder (XDG folders through
// QStandardPaths, the machine root, the install prefix); empty for an
// identifier without a counterpart here (the common desktop and start menu,
// which belong to the system's packages).
QString xfGetSpecialFolder(int folderId, QString& out);
inline QString xfGetSpecialFolder(int folderId) { QString s; return xfGetSpecialFolder(folderId, s); }
// `subpath` becomes <special folder>/<subpath>, created (one level) when missing.
void xfGetSpecialSubfolder(int folderId, QString& subpath);
// Where programs are installed (qv::platform::programFilesRoot()).
QString xfGetSystemProgramFilesFolder(QString& out);
// Machine-wide application data (the machine root).
QString xfGetSystemCommonAppDataFolder(QString& out);
// The user's application data (XDG data home).
QString xfGetUserAppDataFolder(QString& out);
