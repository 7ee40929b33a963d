#pragma once

#include <QDateTime>
#include <QString>

#include <utility>

// Copying, renaming, stamping and removing files and folders, and the
// client's temporary names.
//
// Temporary files and folders are made in the client's private temporary
// folder (qv::platform::clientTempFolder(), owner only), each created
// exclusively so that a name is never handed out twice, and keep their
// prefixes ("@TP", "@QV", ...). They are removed with xfRemoveFile, or with
// the folder when the environment deletes it.

// The client's private temporary folder, made when missing; empty when it
// cannot be made private (it is then not used, and no shared folder is used
// in its place).
QString xfGetPrivateTempFolder();

// Creates a new empty file (mode 0600, exclusively) named <first three
// characters of prefix><hexadecimal number>.tmp in `folder`; its full path,
// or empty when none could be made.
QString xfCreateUniqueTempFile(const QString& folder, const QString& prefix);

// `out` becomes the full path of a new empty file with the prefix in the
// client's temporary folder; empty when none could be made.
void xfGetTempFileName(QString& out, const QString& prefix);
// `out` becomes <temporary folder>/@QV<number>/, a new empty folder made
// for the caller; empty when none could be made.
void xfGetUniqueTempFolder(QString& out);
// When `out` is empty, it becomes <temporary folder>/<prefix><number>, a new
// empty folder made for the caller (left empty when none could be made); a
// name already in `out` is kept and nothing is made.
void xfGetUniqueTempName(QString& out, const QString& prefix);

// Copies a file, replacing the target (which is written whole or not at
// all). False when the source is not a file, no target is given, the
// target is read-only, or the copy fails.
bool xfCopyFile(const QString& source, const QString& target);

// Linux files have no hidden attribute (hiding is a leading dot in the name,
// which would change the caller's path): nothing is changed. True when the
// file exists.
bool xfSetHiddenAttribute(const QString& path);

// Renames or moves a file; an existing target is not replaced. Failures are
// not reported to the user; the result tells whether it was moved.
bool xfRenameFile(const QString& oldPath, const QString& newPath);

// Attribute bits of xfFileStatus.
enum : int {
    xfFileAttributeNormal = 0x00,
    xfFileAttributeReadOnly = 0x01,
    xfFileAttributeHidden = 0x02, // the name starts with a dot
    xfFileAttributeDirectory = 0x10,
};

struct xfFileStatus
{
    QDateTime m_ctime;  // creation (birth) time when the file system keeps it, else last modification
    QDateTime m_mtime;  // last modification
    QDateTime m_atime;  // last access
    qint64 m_size = 0;
    int m_attribute = xfFileAttributeNormal;
    QString m_szFullName; // absolute path
};

// Fills `status`; false when the file cannot be read.
bool xfGetFileStatus(const QString& path, xfFileStatus& status);

// Sets the last-access and last-modification times of a file to `time`
// (seconds since 1970; Linux cannot set a creation time). Errors are
// ignored; always true.
bool xfSetFileTime(const QString& path, qint64 time);

// Deletes a file. When that fails because access is denied (the file is
// read-only, or the system refuses) and `makeWritable` is set, makes the
// file writable for its owner, lets pending events run and tries once more.
// Nothing is reported.
void xfRemoveFile(const QString& path, bool makeWritable);

// Copies every file and sub-folder of `source` into `target` (created, one
// level). Existing target files are replaced only with `overwrite`. With
// `move`, each source file is deleted once the target holds it, emptied
// sub-folders are removed, and at the end the source folder itself. Links in
// the source are neither followed nor copied. Errors are not reported.
void xfCopyFolder(const QString& source, const QString& target, bool overwrite, bool move);

// Removes a local temporary file when its owner's scope ends, whichever way.
class xfTempFileGuard
{
public:
    explicit xfTempFileGuard(QString path) : m_path(std::move(path)) {}
    ~xfTempFileGuard();
    xfTempFileGuard(const xfTempFileGuard&) = delete;
    xfTempFileGuard& operator=(const xfTempFileGuard&) = delete;

private:
    QString m_path;
};
