#pragma once

#include "filemanager/CxfQBrowserDlgT.h"

#include <QHash>

#include <functional>

class CZQDFileManager;
class QTimer;

// The IFS browser over the threaded manager: it connects with a host, user
// and password, remembers per connection name the folders visited and a
// home path in the application profile, moves files between the IFS and
// the PC through the transfer dialog, opens remote files through local
// copies or for editing (saved back when the editor ends) and takes files
// and folders dropped from the desktop. It stays disabled until connected.
class CxfQRemoteBrowserDlgT : public CxfQBrowserDlgT
{
    Q_OBJECT
public:
    CxfQRemoteBrowserDlgT(QWidget* parent, int chooserMode);
    ~CxfQRemoteBrowserDlgT() override;

    int Connect(QString host, QString user, QString password, int connectionOption, int port,
                const QString& connectionName) override;
    void Disconnect() override;
    void Upload(std::unique_ptr<CxfQFileManagerList> list, const QString& destination) override;
    void Download(std::unique_ptr<CxfQFileManagerList> list, const QString& destination) override;
    void OnFileDropped(const QString& path) override;
    void OnCommand(int command) override;

    void OpenReadOnly(const QString& path) override;
    void OpenWith(const QString& path) override;
    void EditSelectedFile();
    void DownloadSelection();
    void UploadFile();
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
    QList<MenuCommand> MenuCommands() const override;

private:
    void NewManagers();
    // Opens a local copy of the IFS file `path` with `open`; a copy that
    // cannot be opened is told.
    void OpenCopy(const QString& path, const std::function<bool(const QString&)>& open);
    // Runs the transfer dialog made ready by `fill` when it holds items.
    void RunTransfer(int download, const std::function<void(class CZQDFileTransferDlg&)>& fill);

    QString m_connectionName;
    QString m_host;
    QString m_user;
    QString m_password;
    std::unique_ptr<CZQDFileManager> m_localManager;
    QHash<xfEditorHandle, QTimer*> m_editorTimers;
};
