#pragma once

#include "setup/core/xfSetupManager.h"

#include <QString>

// The setup manager that works through the setup manager's folder on the
// IBM i ("/quovane400/zsetupmgr", fetched with the gateway's get-object
// action) instead of the applet folder. It keeps a local copy of the host
// component catalog ("rcatalog.xml" in the install folder) and installs
// single auxiliary components from it through the host-catalog engine.
class xfSetupManagerEx : public xfSetupManager
{
public:
    xfSetupManagerEx() = default;

    int UpdateUpdater() override;
    int CheckVersion(int mainApplication) override;
    int StartUpdater(int mainApplication) override { return xfSetupManager::StartUpdater(mainApplication); }

    // 1 when the setup may proceed (the user is an administrator, or the
    // setup service runs), else 2. Never installs or starts the service.
    virtual int EnsureSetupService();
    // 0 nothing done, 1 refreshed with a usable setup service, 2 refreshed
    // but without the live-update entry or a usable setup service.
    virtual int UpdateCatalog();
    // Fetches the host object into `localPath`: its size, 0 on failure.
    virtual qint64 DownloadFile(const QString& hostPath, const QString& localPath);
    // 0 installed (`path` set), 2 not handled.
    virtual int InstallComponent(int kind, QString& path);

    const QString& GetCatalogCopyPath() const { return m_catalogCopyPath; }

private:
    // Downloads the host "catalog.ver" into the temp folder (`downloaded`)
    // and refreshes "rcatalog.xml" when it is due. -1 when the version file
    // could not be fetched, 0 nothing due, 1 refreshed, 2 due but the
    // catalog could not be fetched.
    int refreshCatalogCopy(QString& downloaded, bool& due);
    // Fetches the host catalog and its detached signature "catalog.xml.sig"
    // and makes it the catalog copy only when the signature verifies with
    // the publisher key: the copy's sizes and hashes are what installs
    // trust. False (the old copy kept) otherwise.
    bool fetchSignedCatalog();

    QString m_catalogCopyPath;
};

// The catalog name of a client component kind; true when the kind has one
// (kind 18 has none and answers true). Other kinds answer whether `name` is
// already non-empty.
bool xfGetClientComponentName(int kind, QString& name);

// True for the kinds that are this client's own programs: the host catalog
// never installs them.
bool xfIsOwnClientComponent(int kind);

// Runs the setup manager for an application that is not installed (with
// the environment's connection) and waits for it.
int xfRunSetupManagerForComponent(const QString& registrationName);

// Installs the setup manager's seams: the environment's component install
// (the setup hooks run the setup manager for the component-path lookup).
void xfInstallSetupManagerHooks();
