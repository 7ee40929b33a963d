#pragma once

#include "filemanager/CxfQBrowserDlg.h"

#include <QHash>

#include <functional>

class CZQDFileManager;
class CZQDFileTransferDlg;
class CZQDQuovaneFileManager;
class QTimer;

// The IFS browser: it connects with a host, user and password, remembers
// per connection name the folders visited and a home path in the
// application profile, downloads through the transfer dialog, opens remote
// files through local copies or for editing (saved back when the editor
// ends) and takes files and folders dropped from the desktop. It stays
// disabled until connected. This one works on the synchronous IFS manager
// (its uploads run one by one, without the transfer dialog); the browser
// over the threaded manager derives from it.
class CxfQRemoteBrowserDlg : public CxfQBrowserDlg
{
    Q_OBJECT
public:
    CxfQRemoteBrowserDlg(QWidget* parent, int chooserMode);
    ~CxfQRemoteBrowserDlg() override;

    // Only the manager's connection: no saved folders, no home path, the
    // browser stays as it is (the choosers' road).
    int ConnectManager(const QString& host, const QString& user, const QString& password, int connectionOption,
                       int port);
    // The manager's files in edit (0 or nothing without a manager).
    virtual xfEditorHandle OpenForEdit(const QString& path);
    virtual int IsEditorRunning(xfEditorHandle editor);
    virtual void EndEdit(xfEditorHandle editor);
    // The IFS manager, or null without one.
    CZQDQuovaneFileManager* RemoteManager() const;

    int Connect(QString host, QString user, QString password, int connectionOption, int port,
                const QString& connectionName) override;
    void Disconnect() override;
    // After the base's question, files still in edit end their edits.
    int CanClose() override;
    void Upload(std::unique_ptr<CxfQFileManagerList> list, const QString& destination) override;
    void Download(std::unique_ptr<CxfQFileManagerList> list, const QString& destination) override;
    void OnFileDropped(const QString& path) override;
    void OnCommand(int command) override;

    void OpenReadOnly(const QString& path) override;
    void OpenWith(const QString& path) override;
    void EditSelectedFile();
    void DownloadSelection();
    // The IFS file `remotePath` (size unknown) into the local folder
    // `folder` under its own name, through the transfer dialog; nothing for
    // a name that would leave the folder.
    void DownloadFile(const QString& remotePath, const QString& folder);
    void UploadFile();
    // Looks at the editor `editor` every 250 ms, on a timer of its own,
    // until it has ended.
    void WatchEditor(xfEditorHandle editor);
    // The watch of the editor `editor`: when it has ended, the file is
    // offered for saving back.
    void OnTimer(xfEditorHandle editor);

    const QString& GetConnectionName() const { return m_connectionName; }
    const QString& GetHost() const { return m_host; }
    // The profile section of a connection's history and home path;
    // empty for a name holding "\" or "/".
    static QString ConnectionSection(const QString& connectionName);
    // The editors watched now.
    QList<xfEditorHandle> WatchedEditors() const { return m_editorTimers.keys(); }

protected:
    // `threaded`: the managers made are threaded IFS managers.
    CxfQRemoteBrowserDlg(QWidget* parent, int chooserMode, int threaded);
    QList<MenuCommand> MenuCommands() const override;
    int AwaitManager() override;
    CxfQFileManagerList* ManagerResult(CxfQFileManagerList* answered) override;
    // A relative folder and a name, as a listing gave them, that stay below
    // the folder they are joined to: no "." or ".." parts, no empty name.
    static bool StaysBelow(const QString& relative, const QString& name);
    // `folder`, the relative folder (when not empty) and `name` joined.
    static QString Join(const QString& folder, const QString& relative, const QString& name);
    // Runs the transfer dialog made ready by `fill` when it holds items.
    void RunTransfer(int download, const std::function<void(CZQDFileTransferDlg&)>& fill);

private:
    void NewManagers();
    // Opens a local copy of the IFS file `path` with `open`; a copy that
    // cannot be opened is told.
    void OpenCopy(const QString& path, const std::function<bool(const QString&)>& open);
    int m_threaded = 0;
    QString m_connectionName;
    QString m_host;
    QString m_user;
    QString m_password;
    std::unique_ptr<CZQDFileManager> m_localManager;
    QHash<xfEditorHandle, QTimer*> m_editorTimers;
};
