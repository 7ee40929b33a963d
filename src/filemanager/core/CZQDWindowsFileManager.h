#pragma once

#include "filemanager/core/CZQDFileManager.h"

// The PC's file system behind the file browsers. It keeps its Windows name
// and serves Linux paths: a path is valid when it is absolute and lies in
// the root path (every absolute path without one); "/" is the root without
// a root path; the home path is the desktop folder. Links are listed as
// entries of their own and never followed. Transfers are the remote back
// end's business: GetFile and PutFile do nothing.
class CZQDWindowsFileManager : public CZQDFileManager
{
public:
    CZQDWindowsFileManager();
    ~CZQDWindowsFileManager() override;

    CxfQFileManagerList* ListDirectory(const QString& path) override;
    std::unique_ptr<CxfQFileManagerList> ListTree(const QString& path, const QString& basePath) override;
    int ChangeDirectory(const QString& path) override;
    int MakeDir(const QString& path, int flag = 0) override;
    int RemoveDir(const QString& path, int recursive) override;
    int cp(const QString& source, const QString& target) override;
    int mv(const QString& source, const QString& target) override;
    int RemoveFile(const QString& path) override;
    int GetFile(const QString& remotePath, const QString& localPath) override;
    int PutFile(const QString& localPath, const QString& remotePath) override;
    QString ResolvePath(const QString& path) override;
    int IsValidPath(const QString& path) override;
    int IsRootPath(const QString& path) override;
    QString GetParentPath(const QString& path) override;

    int IsEditorRunning(xfEditorHandle editor) override;
    // Opens the file with the desktop ("edit", then "open"); the started
    // process, which is not watched.
    xfEditorHandle OpenForEdit(const QString& path) override;
    void EndEdit(xfEditorHandle editor) override;
    int HasFilesInEdit() override;
    int HasActiveTransfers() override;

private:
    void AddTree(CxfQFileManagerList& list, const QString& path, const QString& basePath);

    CxfQFileManagerList m_listing{1, 1};
};
