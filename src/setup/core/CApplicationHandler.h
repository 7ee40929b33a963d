#pragma once

#include "foundation/xfObject.h"
#include "environment/xfComponentPaths.h"
#include "setup/core/CAHCatalog.h"

#include <QString>

class CXPKTFile;
class CXPKTFileCommand;
class CXPKTFileComponent;

// Receives the progress of an install (texts and steps). The client passes
// none.
class xfInstallProgressSink
{
public:
    virtual ~xfInstallProgressSink() = default;
    virtual void SetText(const QString& text) = 0;
    virtual void SetRange(int steps) = 0;
    virtual void Step() = 0;
};

// Registers one library or control. Component servers do not exist here:
// an existing ".OCX" or ".DLL" file is logged and answers 1; any other path
// answers 0.
int xfRegisterComponentServer(const QString& path);

// Set when an installed file will only be in place at the program's next
// start (not a reboot).
bool xfSetupRestartNeeded();
void xfSetSetupRestartNeeded(bool needed);

// Installs components of the component catalog and products of packets:
// decides what is due, fetches through DownloadFile (verified against the
// publisher key of the settings), places, records and registers each file,
// adds menu entries and runs the packet's commands, writing every step to
// its install log "ZSetupMgr.log". The base engine has no transport: its
// remote operations do nothing.
class CApplicationHandler : public xfObject
{
public:
    CApplicationHandler();
    ~CApplicationHandler() override;
    CApplicationHandler(const CApplicationHandler&) = delete;
    CApplicationHandler& operator=(const CApplicationHandler&) = delete;

    static QString LogName() { return QStringLiteral("ZSetupMgr.log"); }

    void SetProgressSink(xfInstallProgressSink* sink) { m_progress = sink; }

    // Installs the packet's product entry and then each of its components
    // into the default folder (or the packet's folder, or the product's),
    // saves the catalog, records the product in the registry and the
    // installed-products list and runs the packet's commands. 1 when every
    // component installed.
    virtual int InstallProduct(const CXPKTFile& packet, bool force, bool shortcuts);
    // Installs the current component (SetComponentName) into `destination`
    // through `downloadFolder`. 1 on success (also when nothing was due).
    virtual int InstallComponent(const QString& destination, const QString& downloadFolder, bool force,
                                 bool shortcuts, bool skipPresenceTest);
    virtual void ResetState();

    // The transport's operations; the base engine has none.
    virtual void InitRemoteRoot() {}
    virtual int ConnectHost() { return 0; }
    virtual int LoadRemoteCatalog() { return 0; }
    virtual int PublishComponent() { return 0; }
    virtual int TransferComponent() { return 0; }
    virtual int DeleteRemoteComponent() { return 0; }
    virtual int SelectRemoteComponent() { return 0; }
    virtual int CheckVersion() { return 0; }
    virtual int SaveRemoteCatalog() { return 0; }
    virtual int RemoveRemoteObject() { return 0; }
    virtual int UploadFile(const QString& hostPath, const QString& localPath);
    // Fetches `hostPath` to `localPath`; non-zero when the file was written.
    virtual int DownloadFile(const QString& hostPath, const QString& localPath);
    virtual void ReleaseRemoteCatalog() {}

    // The text of an error code; empty for a code outside the table.
    virtual QString ErrorText(int code) const;
    // Writes the text of the current error into the install log (nothing
    // for a code outside the table) and answers it.
    virtual QString GetErrorText();

    // 1 when the remote entry must be installed, 0 when equal, -1 when the
    // installed one is newer.
    int CompareComponentVersions(const CAHComponentInfo* remote, const CAHComponentInfo* local);
    // The folder a component goes to; empty when it would lie outside the
    // install roots.
    QString GetInstallFolder(const QString& name, const QString& defaultFolder);
    // Fills an entry from its installed file. 0, or -3 when it is missing.
    int ReadComponentFileInfo(CAHComponentInfo& entry, bool search);
    int RegisterComponent(const QString& name, const QString& path);
    int RegisterServerFile(const QString& path);
    int RecordProduct(const CXPKTFile& packet);
    int RegisterProduct(const CXPKTFile& packet);
    int RunPackageCommands(const CXPKTFile& packet);
    int RunPackageCommand(const CXPKTFileCommand& command, const CXPKTFile& packet);

    // One line of the install log (at most 4096 characters).
    void Log(const QString& text);

    void SetComponentName(const QString& name);
    const QString& GetComponentName() const { return m_componentName; }
    void SetDefaultFolder(const QString& folder) { m_defaultFolder = folder; }
    const QString& GetDefaultFolder() const { return m_defaultFolder; }
    CAHCatalog& GetLocalCatalog() { return m_localCatalog; }
    CAHCatalog& GetRemoteCatalog() { return m_remoteCatalog; }
    int GetError() const { return m_error; }
    void SetError(int error) { m_error = error; }
    const QString& GetLegalNotice() const { return m_legalNotice; }
    const QString& GetLanguage() const { return m_language; }
    // The install log; chosen (and the older logs rotated) at the first line.
    QString GetLogPath();

protected:
    // Fetches the remote entry's file to <download folder>/<file name> and
    // verifies it (signature, size). False, with nothing left, otherwise.
    bool fetchVerified(const CAHComponentInfo& remote, const QString& downloadFolder);
    void progressText(const QString& text);

    QString m_host;
    QString m_user;
    QString m_password;
    QString m_componentName;
    QString m_legalNotice;
    QString m_logPath;
    QString m_appDataFolder;
    QString m_defaultFolder;
    QString m_localCatalogPath;
    QString m_hostCatalogPath;
    CAHComponentInfo* m_localEntry = nullptr;
    CAHComponentInfo* m_remoteEntry = nullptr;
    CAHCatalog m_remoteCatalog;
    // Whether the remote catalog's sizes and hashes may be believed: a
    // catalog the caller supplies is; one the host-catalog engine fetches
    // counts only with the publisher's signature.
    bool m_remoteCatalogTrusted = true;
    CAHCatalog m_localCatalog;
    int m_error = 0;
    QString m_language;
    xfInstallProgressSink* m_progress = nullptr;
};

// What a verified host catalog's entry promises of its file: its name,
// version, size and SHA-256 (no size or hash: nothing is accepted).
xfSignedFile xfCatalogEntryExpectation(const CAHComponentInfo& entry);

// True when `catalog` is the publisher's: its detached signature
// `signature` verifies with the configured publisher key.
bool xfVerifyHostCatalog(const QString& catalog, const QByteArray& signature);
