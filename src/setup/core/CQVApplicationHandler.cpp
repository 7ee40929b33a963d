/*
 * Moves component files and catalogs between the workstation and the host through one transfer
 * agent. ConnectHost settles host, user and password and stores them in the environment, from
 * where setTransfer takes them for each upload, download or removal. LoadRemoteCatalog fetches,
 * checks and parses the host catalog; publishing and deleting then change it in memory and set a
 * changed flag, and SaveRemoteCatalog uploads it when that flag is set. The connection-failed flag
 * is shared by these calls and stops further connection attempts until ResetState.
 */
#include "setup/core/CQVApplicationHandler.h"

#include "environment/xf400EnvironmentControl.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfProductFolders.h"
#include "host/xfQuovane400TransferAgent.h"
#include "setup/core/CZQDConnectionProfile.h"
#include "setup/core/xfInstallHelpers.h"
#include "setup/core/xfSetupFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kApplication = QStringLiteral("QUOVANE400");

// Joins with exactly one added slash at most: "/a" and "/a/" with "b.dll" both give "/a/b.dll".
QString hostJoin(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A scratch file of the environment's temp folder; removed when it goes.
struct TempFile {
    // Stays empty when no temporary name was obtained; users of the struct test for that before
    // they write, and the destructor then removes nothing.
    QString path;
    TempFile() { xfGetTempFileName(path, QStringLiteral("@SM")); }
    ~TempFile()
    {
        if (!path.isEmpty()) {
            QFile::remove(path);
            // Numbered backups beside the file, ".1.bak" to ".4.bak", go with it, so that saving a
            // catalog to the scratch path leaves none of them behind.
            for (int i = 1; i <= 4; ++i)
                QFile::remove(path + QStringLiteral(".%1.bak").arg(i));
        }
    }
};

QString expanded(const QString& path)
{
    QString out;
    xfPlaceholderFolders().Expand(out, path);
    return out;
}

} // namespace

CQVApplicationHandler::CQVApplicationHandler()
    : m_agent(std::make_unique<xfQuovane400TransferAgent>())
{
    // A virtual call made in a constructor runs this class's version, even when the object being
    // built is of a derived class with its own root.
    InitRemoteRoot();
}

CQVApplicationHandler::~CQVApplicationHandler()
{
    // The save must come first, because the release clears the catalog that would be uploaded. The
    // agent is a member and still exists while this body runs.
    SaveRemoteCatalog();
    ReleaseRemoteCatalog();
}

void CQVApplicationHandler::ResetState()
{
    CApplicationHandler::ResetState();
    m_secure = 0;
    m_connectionFailed = 0;
}

void CQVApplicationHandler::InitRemoteRoot()
{
    m_remoteRoot = QStringLiteral("/Quovane400/zsetupmgr");
}

void CQVApplicationHandler::SetConnection(const QString& host, const QString& user, const QString& password)
{
    m_host = host;
    m_user = user;
    m_password = password;
}

int CQVApplicationHandler::ConnectHost()
{
    // A connection that failed once is not tried again, so a series of transfers does not repeat
    // the attempt for each file.
    if (m_connectionFailed)
        return m_connectionFailed;
    xf400EnvironmentControl& env = *xfGetEnvironment();
    // One empty value is enough to replace all three: a host and user set without a password give
    // way to the environment's own host and user. The user is asked only if the environment leaves
    // one of them empty too.
    if (m_host.isEmpty() || m_user.isEmpty() || m_password.isEmpty()) {
        m_host = env.GetHostAndPort();
        m_user = env.GetUser();
        m_password = env.GetPassword();
        m_secure = env.IsSSL();
        if (m_host.isEmpty() || m_user.isEmpty() || m_password.isEmpty()) {
            if (!xfAskConnectionProperties(m_host, m_user, m_password))
                return m_connectionFailed;
        }
    }
    // setTransfer reads these values back from the environment and not from the members, so values
    // given to SetConnection reach the transfers only after ConnectHost has passed this point.
    env.SetHost(m_host);
    env.SetUser(m_user);
    env.SetPassword(m_password);
    // The agent makes its application name the environment's: the current
    // one is kept, so that the environment's settings stay its own.
    m_agent->SetParameters(m_host, m_user, m_password, QString(), QString(), env.GetSettingsSection(), 0,
                           env.GetPort(), m_secure);
    // The status tested next belongs to this request, so nothing else may use the agent in
    // between.
    m_agent->PrepareConnection();
    if (m_agent->GetLastStatus() >= 400) {
        Log(QStringLiteral("Error connecting to AS400, status code %1").arg(m_agent->GetLastStatus()));
        m_connectionFailed = 1;
    }
    return m_connectionFailed;
}

// Loads the agent with the paths and connection of the next operation. The agent keeps one set of
// parameters, so each operation calls this immediately before it starts.
void CQVApplicationHandler::setTransfer(const QString& localPath, const QString& hostPath)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    // The larger of the two flags is passed: SSL set in the environment counts even when m_secure
    // is still 0, as it is when SetConnection supplied all three values and ConnectHost had no
    // need to read the environment.
    m_agent->SetParameters(env.GetHostAndPort(), env.GetUser(), env.GetPassword(), localPath, hostPath, kApplication,
                           0, env.GetPort(), qMax(m_secure, env.IsSSL()));
}

int CQVApplicationHandler::RemoveRemoteObject(const QString& hostPath)
{
    // A removal has no local side, hence the empty local path.
    setTransfer(QString(), hostPath);
    return m_agent->RemoveRemoteObject() ? 1 : 0;
}

int CQVApplicationHandler::UploadFile(const QString& hostPath, const QString& localPath)
{
    setTransfer(localPath, hostPath);
    return m_agent->Upload();
}

int CQVApplicationHandler::DownloadFile(const QString& hostPath, const QString& localPath)
{
    setTransfer(localPath, hostPath);
    return m_agent->Download();
}

QString CQVApplicationHandler::HostCatalogPath() const
{
    if (!m_hostCatalogPath.isEmpty())
        return expanded(m_hostCatalogPath);
    return hostJoin(m_remoteRoot, QStringLiteral("catalog.xml"));
}

QString CQVApplicationHandler::LocalVersionPath() const
{
    // Cutting four characters takes off the extension, so "catalog.xml" becomes "catalog.ver". A
    // configured catalog path therefore needs a dot and three letters at its end;
    // LoadRemoteCatalog relies on the same rule for the host path.
    if (!m_localCatalogPath.isEmpty())
        return expanded(m_localCatalogPath).chopped(4) + QStringLiteral(".ver");
    QString folder;
    xfGetAppDataFolder(folder);
    return QDir(folder).filePath(QStringLiteral("catalog.ver"));
}

// Returns 1 when the catalog was downloaded and parsed, otherwise 0. The signature and the version
// file do not affect that answer: an unsigned catalog is still loaded, but marked as not trusted.
int CQVApplicationHandler::LoadRemoteCatalog(int quiet)
{
    const QString catalogPath = HostCatalogPath();
    const QString versionPath = catalogPath.chopped(4) + QStringLiteral(".ver");
    ConnectHost();
    TempFile temp;
    if (temp.path.isEmpty())
        return 0;
    int loaded = 0;
    if (DownloadFile(catalogPath, temp.path)) {
        // Components are fetched from this catalog only when the publisher
        // signed it ("catalog.xml.sig" beside it).
        const QString sig = temp.path + QStringLiteral(".sig");
        // Removed before the download, so that a leftover file of that name cannot be taken for
        // this catalog's signature.
        QFile::remove(sig);
        QByteArray signature;
        if (DownloadFile(catalogPath + QStringLiteral(".sig"), sig)) {
            QFile in(sig);
            // At most 64 KB are read. If the signature cannot be downloaded or opened, the array
            // stays empty and the check below still runs with it.
            if (in.open(QIODevice::ReadOnly))
                signature = in.read(64 * 1024);
        }
        QFile::remove(sig);
        // The check reads the downloaded file itself, so it has to run before the scratch file is
        // used again for the version file.
        m_remoteCatalogTrusted = xfVerifyHostCatalog(temp.path, signature);
        if (!m_remoteCatalogTrusted)
            Log(QStringLiteral(
                "NOTICE: the host catalog is not signed by the publisher: no component is fetched from it"));
        m_remoteCatalog.SetPath(temp.path);
        if (!quiet)
            progressText(QStringLiteral("Loading remote catalog"));
        loaded = m_remoteCatalog.Load() >= 0 ? 1 : 0;
        // The version file overwrites the catalog in the same scratch file. This must stay after
        // m_remoteCatalog.Load, which has by then read the catalog into memory.
        if (DownloadFile(versionPath, temp.path)) {
            m_versionCatalog.SetPath(temp.path);
            m_versionCatalog.Load();
            m_versionLoaded = 1;
        }
    }
    return loaded;
}

// Answers 1 when no change is left to upload, which includes the case where nothing had changed.
// After a failed write or upload the changed flag stays set, so a later call tries again.
int CQVApplicationHandler::SaveRemoteCatalog()
{
    if (m_remoteCatalogChanged) {
        progressText(QStringLiteral("Saving remote catalog"));
        TempFile temp;
        const QString kept = m_remoteCatalog.GetPath();
        // The catalog is pointed at the scratch file just for the write and gets its former path
        // back whether or not the write succeeded.
        m_remoteCatalog.SetPath(temp.path);
        const bool written = !temp.path.isEmpty() && m_remoteCatalog.Save() == 0;
        m_remoteCatalog.SetPath(kept);
        ConnectHost();
        if (written && UploadFile(HostCatalogPath(), temp.path))
            m_remoteCatalogChanged = 0;
        else
            Log(QStringLiteral("ERROR: Unable to save remote file."));
    }
    // The local version file follows the host's only once the host's was
    // read: an engine that never loaded it leaves the good one in place.
    if (m_versionLoaded) {
        const QString path = LocalVersionPath();
        Log(QStringLiteral("Writing %1 Version=%2").arg(path, m_versionCatalog.GetVersion()));
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QString kept = m_versionCatalog.GetPath();
        m_versionCatalog.SetPath(path);
        m_versionCatalog.Save();
        m_versionCatalog.SetPath(kept);
    }
    return m_remoteCatalogChanged ? 0 : 1;
}

// An entry without a remote path of its own lies in the remote root: "A.DLL" becomes
// "/Quovane400/zsetupmgr/A.DLL".
QString CQVApplicationHandler::hostPathOf(const CAHComponentInfo& entry) const
{
    return hostJoin(entry.m_remotePath.isEmpty() ? m_remoteRoot : entry.m_remotePath, entry.m_fileName);
}

int CQVApplicationHandler::PublishComponent()
{
    CAHComponentInfo* local = nullptr;
    if (!m_localCatalog.FindComponent(m_componentName, &local))
        return -1;
    m_remoteCatalogChanged = 1;
    // The root is filled into the local entry itself, so that the copy made for the host catalog
    // below carries the path the file was uploaded to.
    if (local->m_remotePath.isEmpty())
        local->m_remotePath = m_remoteRoot;
    ConnectHost();
    const QString hostPath = hostPathOf(*local);
    RemoveRemoteObject(hostPath);
    const QString localPath = QDir(local->m_filePath).filePath(local->m_fileName);
    if (!xfIsPlainFileName(local->m_fileName) || !UploadFile(hostPath, localPath)) {
        Log(QStringLiteral("ERROR: Unable to publish %1 (status %2)").arg(localPath).arg(m_agent->GetLastStatus()));
        return -1;
    }
    // Stamped before the copy, so that the local and the host entry show the same time.
    local->m_lastUpdate = xfSetupFormatTime(QDateTime::currentSecsSinceEpoch());
    CAHComponentInfo* remote = nullptr;
    // An entry of that name is overwritten in place and a new one is added only when none exists,
    // so publishing a component twice leaves one host entry.
    if (m_remoteCatalog.FindComponent(local->m_name, &remote))
        remote->CopyFrom(*local);
    else
        m_remoteCatalog.AddComponent(std::make_unique<CAHComponentInfo>(*local));
    return 0;
}

int CQVApplicationHandler::TransferComponent(const QString& localFolder)
{
    if (!SelectRemoteComponent(nullptr))
        return 0;
    // Works on a copy, so the root filled in below does not alter the entry in the host catalog.
    CAHComponentInfo entry(*m_remoteEntry);
    if (entry.m_remotePath.isEmpty())
        entry.m_remotePath = m_remoteRoot;
    ConnectHost();
    Log(QStringLiteral("Transferring %1").arg(hostPathOf(entry)));
    QDir().mkpath(localFolder);
    // Downloaded components are verified (signature, size) before use.
    return fetchVerified(entry, localFolder) ? 1 : 0;
}

// A null name stands for the handler's current component. On success m_remoteEntry holds the entry
// for TransferComponent and CheckVersion; on failure the error becomes -52, whose text is in
// ErrorText.
int CQVApplicationHandler::SelectRemoteComponent(const QString* name)
{
    const QString wanted = name ? *name : m_componentName;
    m_remoteEntry = nullptr;
    if (m_remoteCatalog.FindComponent(wanted, &m_remoteEntry))
        return 1;
    m_error = -52;
    return 0;
}

int CQVApplicationHandler::DeleteRemoteComponent(const QString& name)
{
    CAHComponentInfo* remote = nullptr;
    int result = -1;
    if (m_remoteCatalog.FindComponent(name, &remote)) {
        const QString hostPath = hostPathOf(*remote);
        ConnectHost();
        progressText(QStringLiteral("Deleting remote file %1").arg(hostPath));
        // The catalog entry goes only after the host has removed the file, so a failed removal
        // leaves the entry in place and the result at -1.
        if (RemoveRemoteObject(hostPath)) {
            result = m_remoteCatalog.RemoveComponent(name);
            m_remoteCatalogChanged = 1;
        }
    }
    // The selected entry may be the one just removed, so the pointer is dropped and a component
    // has to be selected again.
    m_remoteEntry = nullptr;
    return result;
}

// Answers -1 when the host catalog lacks the component, 1 when the local file's information cannot
// be read, 0 for the three runtime libraries named below, and otherwise the result of the version
// comparison.
int CQVApplicationHandler::CheckVersion()
{
    m_error = 0;
    Log(QStringLiteral("Checking version"));
    if (!SelectRemoteComponent(nullptr))
        return -1;
    Log(QStringLiteral("%1 remote ver. %2").arg(m_remoteEntry->m_name, m_remoteEntry->m_fileVersion));
    // A component not installed yet is read into a scratch entry: a check
    // records nothing in the local catalog.
    CAHComponentInfo* local = nullptr;
    std::unique_ptr<CAHComponentInfo> scratch;
    if (!m_localCatalog.FindComponent(m_componentName, &local)) {
        scratch = std::make_unique<CAHComponentInfo>(*m_remoteEntry);
        // The copy still holds the host's version; left there, it could pass for the version of
        // the local file.
        scratch->m_fileVersion.clear();
        local = scratch.get();
    }
    if (ReadComponentFileInfo(*local, true) != 0)
        return 1;
    Log(QStringLiteral("%1 local ver. %2").arg(local->m_name, local->m_fileVersion));
    // These files are never compared by version. The match ignores case, so "msvcrt40.dll" also
    // ends here with 0.
    for (const char* kept : {"MSVCRT40.DLL", "MSVCRT20.DLL", "MFC.DLL"})
        if (local->m_fileName.compare(QLatin1String(kept), Qt::CaseInsensitive) == 0)
            return 0;
    return CompareComponentVersions(m_remoteEntry, local);
}

void CQVApplicationHandler::ReleaseRemoteCatalog()
{
    // The pointer leads into the catalog and must not outlive the entries cleared next.
    m_remoteEntry = nullptr;
    m_remoteCatalog.Clear();
}

QString CQVApplicationHandler::ErrorText(int code) const
{
    switch (code) {
    case 0: return QStringLiteral("No errors");
    case -1: return QStringLiteral("Generic file error");
    case -2: return QStringLiteral("Checking version error");
    case -3: return QStringLiteral("File don't exists");
    case -4: return QStringLiteral("Error allocating memory");
    case -5: return QStringLiteral("File opening error");
    case -6: return QStringLiteral("Error writing to file");
    case -7: return QStringLiteral("Error reading from file");
    case -8: return QStringLiteral("Error closing file");
    case -51: return QStringLiteral("Communication error");
    case -52: return QStringLiteral("Requested component doesn't exist");
    case -99: return QStringLiteral("Undefined error");
    // A code without a text gives an empty string, unlike -99, which has one.
    default: return QString();
    }
}
