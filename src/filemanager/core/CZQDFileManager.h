#pragma once

#include "filemanager/core/CxfQFileManagerList.h"

#include <QString>
#include <QStringList>

#include <memory>

// What the file manager knows of an editor it started for a file: a handle
// that is never 0 for a started editor (0 is "none").
using xfEditorHandle = qint64;

// The back end under every file browser and chooser: one implementation per
// file system (the PC's folders, the IFS through the gateway). The dialogs
// reach a file system only through this interface. Results written 1/0 are
// success and failure; failures are reported to the user by the operation.
class CZQDFileManager
{
public:
    CZQDFileManager() = default;
    virtual ~CZQDFileManager() = default;
    CZQDFileManager(const CZQDFileManager&) = delete;
    CZQDFileManager& operator=(const CZQDFileManager&) = delete;

    // The back end's own listing of `path` (empty: the current path),
    // emptied and refilled; empty on failure. Valid until the next listing.
    virtual CxfQFileManagerList* ListDirectory(const QString& path) = 0;
    // Everything below `path`, recursively, each entry's relative folder
    // taken against `basePath`; null when the path is refused.
    virtual std::unique_ptr<CxfQFileManagerList> ListTree(const QString& path, const QString& basePath) = 0;
    virtual int ChangeDirectory(const QString& path) = 0;
    virtual QString GetCurrentPath() const { return m_currentPath; }
    virtual int MakeDir(const QString& path, int flag = 0) = 0;
    virtual int RemoveDir(const QString& path, int recursive) = 0;
    virtual int cp(const QString& source, const QString& target) = 0;
    virtual int mv(const QString& source, const QString& target) = 0;
    virtual int RemoveFile(const QString& path) = 0;
    virtual int GetFile(const QString& remotePath, const QString& localPath) = 0;
    virtual int PutFile(const QString& localPath, const QString& remotePath) = 0;
    virtual QString ResolvePath(const QString& path) = 0;
    virtual int IsValidPath(const QString& path) = 0;
    virtual int IsRootPath(const QString& path) = 0;
    virtual QString GetParentPath(const QString& path) = 0;

    // Virtual: a manager that hands its work to another one (the threaded
    // IFS manager) keeps these settings where the listings are made.
    virtual void SetRootPath(const QString& path) { m_rootPath = path; }
    virtual QString GetRootPath() const { return m_rootPath; }
    virtual void SetHomePath(const QString& path) { m_homePath = path; }
    virtual QString GetHomePath() const { return m_homePath; }
    virtual void SetShowDirectories(int show) { m_showDirectories = show; }
    virtual int GetShowDirectories() const { return m_showDirectories; }
    virtual void SetShowFiles(int show) { m_showFiles = show; }
    virtual int GetShowFiles() const { return m_showFiles; }

    virtual int IsEditorRunning(xfEditorHandle editor) = 0;
    virtual xfEditorHandle OpenForEdit(const QString& path) = 0;
    virtual void EndEdit(xfEditorHandle editor) = 0;
    virtual int HasFilesInEdit() = 0;
    virtual int HasActiveTransfers() = 0;
    // Finishes every edit still open (the browser is closing); nothing where
    // no edits are kept.
    virtual void EndAllEdits() {}

    // Path helpers shared with the browsers.
    // "." and ".." parts resolved, repeated and trailing separators dropped;
    // a path that does not begin with "/" keeps its leading "..".
    static QString CanonicalPath(const QString& path);
    // True when the canonical `path` is `root` or lies below it (at a
    // separator boundary: "/home/ab" is not below "/home/a"). An empty root
    // or "/" holds every absolute path.
    static bool IsInsideRoot(const QString& path, const QString& root, Qt::CaseSensitivity cs);
    // `folder` joined with `name` by one "/".
    static QString JoinPath(const QString& folder, const QString& name);

protected:
    // The parent of a canonical path: the text before its last "/", "/" when
    // that is the first character, empty without one.
    static QString ParentOf(const QString& path);
    // Removes everything below the folder `resolved` (listed with ListTree
    // against `basePath`) by RemoveFile and RemoveDir, files first, then the
    // deepest folders, then the folder itself; 1 only when every removal
    // succeeded.
    int RemoveTree(const QString& resolved, const QString& basePath);
    // Shows the "not implemented yet" box of `operation` of `className`; 0.
    static int NotImplemented(const char* className, const char* operation);
    // The message text `id` filled with `arguments`, shown in a box of `kind`.
    static int ShowMessage(int id, int kind, const QStringList& arguments = {});

    QString m_currentPath;
    QString m_rootPath;
    QString m_homePath;
    int m_showFiles = 1;
    int m_showDirectories = 1;
};

// Message numbers of the file manager.
enum : int {
    kMsgFmNotConnected = 61222,
    kMsgFmFilesInEdit = 61223,
    kMsgFmActiveTransfers = 61224,
    kMsgFmAlreadyInEdit = 61229,
    kMsgFmCannotEdit = 61230,
    kMsgFmSaveChanges = 61231,
    kMsgFmTransferFailedCopyKept = 61232,
    kMsgFmTransferError = 61233,
    kMsgFmInvalidPath = 61234,
    kMsgFmCannotRemove = 61235,
    kMsgFmCannotTransfer = 61236,
    kMsgFmTreeTooLarge = 61239,
    kMsgFmNotImplemented = 61299,
};
