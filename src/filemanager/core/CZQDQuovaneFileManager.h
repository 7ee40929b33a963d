#pragma once

#include "filemanager/core/CFilesInEditArray.h"
#include "filemanager/core/CZQDFileManager.h"
#include "filemanager/core/CxfQFMTAgent.h"

// The IFS behind the remote file browsers, reached through the gateway with
// the file manager's transfer agent. It keeps its own connection data and
// tests it before every operation; every operation opens and closes its
// own gateway sessions. Files opened for editing are downloaded to private
// local copies, watched while their editor runs and saved back when it ends.
class CZQDQuovaneFileManager : public CZQDFileManager
{
public:
    // How deep and how large a recursive listing of the host may grow.
    static constexpr int kTreeMaxDepth = 64;
    static constexpr int kTreeMaxEntries = 200000;

    CZQDQuovaneFileManager();
    ~CZQDQuovaneFileManager() override;

    // Stores the connection and tests it (RefreshConnection).
    virtual int OpenConnection(const QString& host, const QString& user, const QString& password, int connectionFlag,
                       int port);
    void SetConnection(const QString& host, const QString& user, const QString& password, int connectionFlag,
                       int port);
    // Hands the stored connection to the agent and tests it; after a
    // successful test the host and port that the agent's preparation settled
    // on (a redirect of the user's profile) become the stored ones.
    int RefreshConnection();
    // 0 when host, user or password is empty; else the agent's connection
    // test (a new session sends the idle request).
    int IsConnected();

    const QString& GetHost() const { return m_host; }
    int GetPort() const { return m_port; }
    // Whether the tested connection runs over HTTPS (the flag the agent
    // settled on): every transfer of this connection keeps it.
    int IsSecure() const { return m_secure; }
    const QString& GetUser() const { return m_user; }
    const QString& GetPassword() const { return m_password; }
    int GetConnectionFlag() const { return m_connectionFlag; }
    void SetConnectionFlag(int flag) { m_connectionFlag = flag; }
    CxfQFMTAgent& Agent() { return m_agent; }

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

    // Where the copies of files in edit live: a private folder (0700) under
    // the user's data folder, which outlives the process, so that a copy
    // kept after a failed or refused save is still there after a restart.
    // Empty when it cannot be made private.
    static QString EditCopiesFolder();

    // While the editor runs: 1. An editor that ended at once (it handed the
    // file to an instance already running) or whose process is not known
    // keeps answering 1; the copy is watched instead and each new change is
    // offered for saving once.
    int IsEditorRunning(xfEditorHandle editor) override;
    xfEditorHandle OpenForEdit(const QString& path) override;
    void EndEdit(xfEditorHandle editor) override;
    int HasFilesInEdit() override;
    int HasActiveTransfers() override;
    void EndAllEdits() override;

protected:
    void SetSecure(int secure) { m_secure = secure; }

private:
    // The IFS listing of `path` into `out`, the system folders at "/" left
    // out; false when the listing failed.
    bool ListEntries(const QString& path, xfIFSEntryArray& out);
    // Adds the tree below `path`; false when the host's tree is deeper or
    // larger than a listing may grow (the caller gets no partial tree).
    bool AddTree(CxfQFileManagerList& list, const QString& path, const QString& basePath, int depth);
    // The copy's state now against the record: changed since the start.
    static bool CopyChanged(const CFileInEdit& record, xfFileStatus& now);

    QString m_host;
    int m_port = 0;
    QString m_user;
    QString m_password;
    int m_connectionFlag = 0;
    int m_secure = 0;
    CxfQFMTAgent m_agent;
    CxfQFileManagerList m_listing{1, 1};
    CFilesInEditArray m_filesInEdit;
};
