#pragma once

#include "setup/core/CApplicationHandler.h"

#include <QString>

#include <memory>

class xfQuovane400TransferAgent;

// The install engine with its transport: the setup manager's folder on the
// IBM i ("/Quovane400/zsetupmgr") through the gateway's transfer agent. It
// loads and saves the host catalog, downloads (verified, as every install
// does), uploads and deletes component files and publishes local
// components. A host status of 400 or more marks the connection failed
// until the next ResetState. Destroyed, it uploads a changed host catalog
// and writes the local "catalog.ver" (only when the host's was loaded, so
// an empty version never replaces a good one).
class CQVApplicationHandler : public CApplicationHandler
{
public:
    CQVApplicationHandler();
    ~CQVApplicationHandler() override;

    using CApplicationHandler::DeleteRemoteComponent;
    using CApplicationHandler::LoadRemoteCatalog;
    using CApplicationHandler::RemoveRemoteObject;
    using CApplicationHandler::SelectRemoteComponent;
    using CApplicationHandler::TransferComponent;

    void ResetState() override;
    void InitRemoteRoot() override;
    // Answers the connection-failed flag.
    int ConnectHost() override;
    int LoadRemoteCatalog() override { return LoadRemoteCatalog(0); }
    int LoadRemoteCatalog(int quiet);
    // 0 on success, -1 otherwise.
    int PublishComponent() override;
    int TransferComponent() override { return TransferComponent(m_defaultFolder); }
    int TransferComponent(const QString& localFolder);
    int DeleteRemoteComponent() override { return DeleteRemoteComponent(m_componentName); }
    int DeleteRemoteComponent(const QString& name);
    int SelectRemoteComponent() override { return SelectRemoteComponent(nullptr); }
    int SelectRemoteComponent(const QString* name);
    int CheckVersion() override;
    int SaveRemoteCatalog() override;
    int RemoveRemoteObject() override { return 0; }
    int RemoveRemoteObject(const QString& hostPath);
    int UploadFile(const QString& hostPath, const QString& localPath) override;
    int DownloadFile(const QString& hostPath, const QString& localPath) override;
    void ReleaseRemoteCatalog() override;
    QString ErrorText(int code) const override;

    // The connection the transfers carry; empty values are taken from the
    // environment (or asked for) at the next connection.
    void SetConnection(const QString& host, const QString& user, const QString& password);
    void SetHostCatalogPath(const QString& path) { m_hostCatalogPath = path; }
    void SetLocalCatalogPath(const QString& path) { m_localCatalogPath = path; }

    const QString& GetRemoteRoot() const { return m_remoteRoot; }
    bool IsConnectionFailed() const { return m_connectionFailed != 0; }
    bool IsRemoteCatalogChanged() const { return m_remoteCatalogChanged != 0; }
    CAHCatalog& GetVersionCatalog() { return m_versionCatalog; }
    xfQuovane400TransferAgent& GetAgent() { return *m_agent; }
    // The host catalog's path (configured, else "catalog.xml" of the root).
    QString HostCatalogPath() const;
    // Where the local "catalog.ver" is written.
    QString LocalVersionPath() const;

private:
    void setTransfer(const QString& localPath, const QString& hostPath);
    QString hostPathOf(const CAHComponentInfo& entry) const;

    std::unique_ptr<xfQuovane400TransferAgent> m_agent;
    QString m_remoteRoot;
    int m_secure = 0;
    int m_connectionFailed = 0;
    int m_remoteCatalogChanged = 0;
    int m_versionLoaded = 0;
    CAHCatalog m_versionCatalog;
};
