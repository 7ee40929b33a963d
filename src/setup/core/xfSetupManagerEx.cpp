/*
 * Keeps a local copy of the host component catalog and uses it to update the live-update program
 * and to install single auxiliary components; it also compares the client's version number with
 * the host's. Downloads land under temporary names, and the catalog and client version file take
 * their final place by rename after a detached signature was checked. The catalog methods set
 * m_catalogCopyPath before anything is fetched, then hand that copy to a CQVApplicationHandler,
 * which works with it and the local catalog. The local catalog.ver is replaced only after the
 * catalog copy, so a failed fetch stays due.
 */
#include "setup/core/xfSetupManagerEx.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfComponentPaths.h"
#include "environment/xfSetupComponentInstaller.h"
#include "environment/xfTrace.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Session.h"
#include "host/xfSignOnServices.h"
#include "setup/core/CAHCatalog.h"
#include "setup/core/CAHCatalogVerReader.h"
#include "setup/core/CAHCompareVersions.h"
#include "setup/core/CQVApplicationHandler.h"
#include "setup/core/CZQDRenuvo.h"
#include "setup/core/CZWindowsService.h"
#include "setup/core/xfInstallHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

const QString kVersionKey = QStringLiteral("CATALOG");

QString inFolder(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

// Callers take 0 as "no usable number": a local 0 makes an update due, a remote 0 never counts as
// newer.
qint64 versionNumber(const QString& path, const QString& key)
{
    return CAHCatalogVerReader(path, key).m_version;
}

// Replaces `target` by a copy of `source` through a temporary file, so a
// failed copy leaves the old file whole.
bool replaceWithCopy(const QString& source, const QString& target)
{
    // The temporary file lies beside the target because rename works only within one file system.
    const QString part = target + QStringLiteral(".part");
    // QFile::copy refuses to overwrite, so a ".part" left by an interrupted run would make each
    // later copy fail.
    QFile::remove(part);
    if (!QFile::copy(source, part))
        return false;
    // QFile::copy takes over the source's permissions; the result is set to owner read and write
    // whatever the downloaded file had.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The C rename replaces an existing target in one step, whereas QFile::rename fails when the
    // target exists.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    return true;
}

// The engine with the environment's connection, its local catalog and the
// host catalog as last downloaded.
// Where the components fetched from the host catalog live, with the
// catalog copy and the version files that describe them: the install's
// library folder (an installed tree keeps its programs folder for its two
// programs), the install folder itself in a build tree.
QString componentsFolder(const QString& install)
{
    return xfInstallDataFolder(install);
}

// Both catalogs are loaded here, so the catalog copy must be refreshed before this call. The
// remote path has to be set before its Load.
void prepareEngine(CQVApplicationHandler& engine, const QString& catalogCopy)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    engine.ResetState();
    engine.SetConnection(env.GetHostAndPort(), env.GetUser(), env.GetPassword());
    engine.GetLocalCatalog().Load();
    engine.GetRemoteCatalog().SetPath(catalogCopy);
    engine.GetRemoteCatalog().Load();
}

// Ties the wait message to a scope: the destructor hides it on each way out, early return or
// exception included.
class WaitBox
{
public:
    WaitBox()
    {
        QString text = xfLoadResourceString(57427);
        if (text.isEmpty())
            text = QStringLiteral("Updating Application Catalog ...");
        xfGetSignOnServices().ShowWait(text, xfGetEnvironment()->m_MainFrameVersion == 7);
    }
    ~WaitBox() { xfGetSignOnServices().HideWait(); }
};

// Adapter from the environment's installer interface to the setup manager. Each call builds a new
// manager, so no catalog path or refusal carries over from one install to the next.
class SetupComponentInstaller : public xfSetupComponentInstaller
{
public:
    int InstallComponent(int code, QString& path) override { return xfSetupManagerEx().InstallComponent(code, path); }
};

} // namespace

// These kinds also have names in xfGetClientComponentName, so a successful name lookup does not
// keep them out of a host install. InstallComponent therefore asks this first.
bool xfIsOwnClientComponent(int kind)
{
    switch (kind) {
    case 1: case 2: case 5: case 9: case 24: case 25: return true;
    default: return false;
    }
}

// `name` is both input and output. For a kind without a row, such as 20, a caller's "ABC" is kept
// and the answer is true, while an empty name gives false.
bool xfGetClientComponentName(int kind, QString& name)
{
    switch (kind) {
    case 1: name = QStringLiteral("QSOBROKER"); return true;
    case 2: name = QStringLiteral("QSSQLBROKER"); return true;
    case 3: name = QStringLiteral("QSMAILAGNT"); return true;
    case 4: name = QStringLiteral("QSDSPLDR"); return true;
    case 5: name = QStringLiteral("QS400HELP"); return true;
    case 6: name = QStringLiteral("QSEOLEOB"); return true;
    case 7: name = QStringLiteral("QSACTDC"); return true;
    case 8: name = QStringLiteral("QSOVIEW"); return true;
    case 13: name = QStringLiteral("ZQDICONS"); return true;
    case 16: name = QStringLiteral("ZXHTML"); return true;
    // Answers true without touching `name`, so a caller that needs a name must still test for an
    // empty one, as InstallComponent does.
    case 18: return true;
    case 23: name = QStringLiteral("QVNOTIFYAGENT"); return true;
    case 24: name = QStringLiteral("ZSIGNER"); return true;
    case 25: name = QStringLiteral("QVSIGNER"); return true;
    // The converter, imaging, dialer, scanner and signature components go
    // by the registration names of the environment's component table.
    case 9: case 10: case 11: case 12: case 14: case 26:
        if (const xfComponentInfo* info = xfFindComponent(kind); info && info->registrationName) {
            name = QString::fromLatin1(info->registrationName);
            return true;
        }
        return !name.isEmpty();
    default:
        return !name.isEmpty();
    }
}

// The administrator test comes first, so the service is not queried for such a user. A service
// that cannot be opened gives the same 2 as one that does not run.
int xfSetupManagerEx::EnsureSetupService()
{
    if (xfIsUserAdmin())
        return 1;
    CZWindowsServiceControl control;
    if (!control.OpenService(QString::fromLatin1(xfSetupServiceName)))
        return 2;
    // Only state 4 counts as running; any other state gives 2.
    return control.QueryStatus() == 4 ? 1 : 2;
}

// Opens a session of its own for each file from the environment's connection data; the session
// given to SetSession is not used here. An empty file counts as a failure, which is why callers
// test for a result above 0.
qint64 xfSetupManagerEx::DownloadFile(const QString& hostPath, const QString& localPath)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    xfQuovane400Session session(QString::fromLatin1(xfDefaultSessionAgent), 0);
    session.SetURL(env.GetBaseUrl());
    session.m_user = env.GetUser();
    session.m_password = env.GetPassword();
    session.SetSSL(env.IsSSL());
    if (!session.Connect(0))
        return 0;
    if (session.GetIFSObject(hostPath, localPath, 0, 0, 0) != 1)
        return 0;
    const qint64 size = QFileInfo(localPath).size();
    return size > 0 ? size : 0;
}

// Needs m_catalogCopyPath to be set already. With a copy present, local 12 and remote 13 fetch the
// catalog, while 12 and 12 answer 0. A version file that cannot be fetched answers -1 even when
// `due` is true.
int xfSetupManagerEx::refreshCatalogCopy(QString& downloaded, bool& due)
{
    const QString localVersion = inFolder(componentsFolder(InstallFolder()), QStringLiteral("catalog.ver"));
    downloaded = inFolder(xfGetEnvironment()->GetTempDirectory(), QStringLiteral("catalog.ver"));
    const qint64 local = versionNumber(localVersion, kVersionKey);
    QFile::remove(downloaded);
    const bool fetched = DownloadFile(QStringLiteral("/Quovane400/zsetupmgr/catalog.ver"), downloaded) > 0;
    const qint64 remote = fetched ? versionNumber(downloaded, kVersionKey) : 0;
    // A missing copy or a missing local number makes the catalog due whatever the host's number
    // is. Otherwise only a higher host number does, so a lower one leaves the copy alone.
    due = !QFileInfo(m_catalogCopyPath).isFile() || local == 0 || remote > local;
    if (!fetched)
        return -1;
    if (!due)
        return 0;
    return fetchSignedCatalog() ? 1 : 2;
}

bool xfSetupManagerEx::fetchSignedCatalog()
{
    const QString part = m_catalogCopyPath + QStringLiteral(".part");
    const QString sig = part + QStringLiteral(".sig");
    QFile::remove(part);
    QFile::remove(sig);
    // The signature is requested only when the catalog itself arrived; both must be there before
    // anything is verified.
    bool ok = DownloadFile(QStringLiteral("/quovane400/zsetupmgr/catalog.xml"), part) > 0
        && DownloadFile(QStringLiteral("/quovane400/zsetupmgr/catalog.xml.sig"), sig) > 0;
    if (ok) {
        QFile in(sig);
        // Reads at most 65536 bytes of the signature file, which bounds the memory used whatever
        // the host sends.
        ok = in.open(QIODevice::ReadOnly) && xfVerifyHostCatalog(part, in.read(64 * 1024));
        if (!ok)
            xfTrace(QStringLiteral("xfSetupManagerEx: the host catalog is not signed by the publisher: not taken"));
    }
    // The file renamed is the very one that was verified. Renaming earlier would put an unchecked
    // catalog where the engine reads it.
    ok = ok && ::rename(QFile::encodeName(part).constData(), QFile::encodeName(m_catalogCopyPath).constData()) == 0;
    // After a successful rename the ".part" no longer exists and this does nothing; after a
    // failure it clears the leftover.
    QFile::remove(part);
    QFile::remove(sig);
    return ok;
}

// Fetches the catalog when it is due, then updates the live-update program from it, then checks
// the setup service. The order matters: UpdateUpdater reads the copy fetched just before.
int xfSetupManagerEx::UpdateCatalog()
{
    const QString install = InstallFolder();
    if (install.isEmpty())
        return 0;
    const QString components = componentsFolder(install);
    // Set before the release test, so GetCatalogCopyPath has a value even when a release folder
    // ends the method here.
    m_catalogCopyPath = inFolder(components, QStringLiteral("rcatalog.xml"));
    if (!ReleaseName().isEmpty())
        return 0;
    const QString localVersion = inFolder(components, QStringLiteral("catalog.ver"));
    const QString local = localVersion;
    QString downloaded;
    bool due = false;
    int result = 0;
    {
        // The box shows only while the catalog is fetched.
        std::unique_ptr<WaitBox> box;
        const qint64 localNumber = versionNumber(localVersion, kVersionKey);
        const QString temp = inFolder(xfGetEnvironment()->GetTempDirectory(), QStringLiteral("catalog.ver"));
        // The download's result is not tested below, so a file from an earlier run would be read
        // as the host's present number.
        QFile::remove(temp);
        DownloadFile(QStringLiteral("/Quovane400/zsetupmgr/catalog.ver"), temp);
        downloaded = temp;
        const qint64 remoteNumber = versionNumber(temp, kVersionKey);
        // The same three conditions as in refreshCatalogCopy; a change to one belongs in both.
        due = !QFileInfo(m_catalogCopyPath).isFile() || localNumber == 0 || remoteNumber > localNumber;
        if (due) {
            // Created only when a fetch is due, so an up-to-date catalog shows no box. It lives to
            // the end of the block, through UpdateUpdater and the service check.
            box = std::make_unique<WaitBox>();
            if (fetchSignedCatalog()) {
                CAHCatalog copy;
                copy.SetPath(m_catalogCopyPath);
                copy.Load();
                if (copy.FindComponent(QStringLiteral("QV400UP"))) {
                    UpdateUpdater();
                    result = EnsureSetupService();
                    // The new number is recorded last and only for result 1. With local 12, remote
                    // 13 and result 2, the local file stays at 12 and the next call fetches again.
                    if (result == 1 && QFileInfo(temp).isFile())
                        replaceWithCopy(temp, local);
                } else {
                    result = 2;
                }
            }
        }
    }
    QFile::remove(downloaded);
    return result;
}

int xfSetupManagerEx::UpdateUpdater()
{
    ClearRefusal();
    const QString install = InstallFolder();
    if (install.isEmpty())
        return 0;
    // Lets this method be called without UpdateCatalog before it; it then works from whatever copy
    // is on disk.
    if (m_catalogCopyPath.isEmpty())
        m_catalogCopyPath = inFolder(componentsFolder(install), QStringLiteral("rcatalog.xml"));
    CQVApplicationHandler engine;
    prepareEngine(engine, m_catalogCopyPath);
    const QString name = QStringLiteral("QV400UP");
    CAHComponentInfo* remote = nullptr;
    CAHComponentInfo* local = nullptr;
    // Without a catalog entry the base class takes over and uses the applet folder's package
    // description.
    if (!engine.GetRemoteCatalog().FindComponent(name, &remote))
        return xfSetupManager::UpdateUpdater();
    engine.GetLocalCatalog().FindComponent(name, &local);
    if (local) {
        const int compared = engine.CompareComponentVersions(remote, local);
        // Both comparisons must find the host's program older before it is reported as a
        // downgrade. If only the first does, the next test ends the method without a message.
        if (compared < 0 && CAHCompareVersions(remote->m_fileVersion, local->m_fileVersion) < 0) {
            // The catalog offers an older program than the one installed.
            const QString why = QStringLiteral("%1 (%2 < %3)")
                                    .arg(QLatin1String(xfComponentRefusal::kDowngrade), remote->m_fileVersion,
                                         local->m_fileVersion);
            Refuse(QStringLiteral("QV400UP.EXE"), why);
            xfGetSignOnServices().MessageBox(xfUpdateRefusedText(QStringLiteral("QV400UP.EXE"), why),
                                             xfSignOnServices::Error);
            return 0;
        }
        // Only 1 leads to a download. Without a local entry no comparison is made and the program
        // is installed.
        if (compared != 1)
            return 0;
    }

    // The live-update program is placed only after its signature was
    // verified; the catalog records it after that.
    const QString folder = remote->m_remotePath.isEmpty() ? engine.GetRemoteRoot() : remote->m_remotePath;
    const QString program = inFolder(install, xfLocalProgramName(QStringLiteral("QV400UP.EXE")));
    // Goes through the virtual DownloadFile, so a subclass that overrides it also supplies this
    // download.
    const xfComponentDownload download = [this](const QString& hostPath, const QString& path) -> qint64 {
        return DownloadFile(hostPath, path);
    };
    QString error;
    if (!xfInstallVerifiedComponent(QStringLiteral("%1/QV400UP.EXE").arg(folder), program,
                                    xfCatalogEntryExpectation(*remote), download, QString(), error)) {
        // A failed download is neither recorded nor shown, because nothing was refused; the local
        // catalog is unchanged, so a later call tries again. Other errors are recorded and shown.
        if (error != QLatin1String(xfComponentRefusal::kDownloadFailed)) {
            Refuse(QStringLiteral("QV400UP.EXE"), error);
            xfGetSignOnServices().MessageBox(xfUpdateRefusedText(QStringLiteral("QV400UP.EXE"), error),
                                             xfSignOnServices::Error);
        }
        return 0;
    }
    // Adds the owner's execute right, without which the program could not be started on a
    // Unix-like system.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Recorded under the name the program has here: the catalog's file name
    // is the gateway's, which never exists in this folder.
    auto entry = std::make_unique<CAHComponentInfo>(*remote);
    entry->m_filePath = install;
    entry->m_fileName = QFileInfo(program).fileName();
    // The old entry goes first so that the new one replaces it instead of standing beside it.
    // Without the Save, the next run would load the old entry and compare against the old version.
    engine.GetLocalCatalog().RemoveComponent(name);
    engine.GetLocalCatalog().AddComponent(std::move(entry));
    engine.GetLocalCatalog().Save();
    return 0;
}

int xfSetupManagerEx::CheckVersion(int mainApplication)
{
    ClearRefusal();
    const QString install = InstallFolder();
    if (install.isEmpty())
        return 0;
    xf400EnvironmentControl& env = *xfGetEnvironment();
    const QString release = ReleaseName();
    QString hostFile, localFile;
    // The release's file is used only for `mainApplication` 0. A release named REL7 gives
    // "/quovane400/zsetupmgr/REL7.ver" and a local "REL7.ver"; all other cases use the common
    // file.
    if (!release.isEmpty() && mainApplication == 0) {
        hostFile = QStringLiteral("/quovane400/zsetupmgr/%1.ver").arg(release);
        localFile = inFolder(install, release + QStringLiteral(".ver"));
    } else {
        hostFile = QStringLiteral("/quovane400/zsetupmgr/quovane400.ver");
        localFile = inFolder(install, QStringLiteral("quovane400.ver"));
    }
    QString key = env.GetSettingsSection();
    if (key.isEmpty())
        key = QStringLiteral("QUOVANE400");
    const qint64 local = versionNumber(localFile, QStringLiteral("QUOVANE400"));
    const QString temp = inFolder(env.GetTempDirectory(), QStringLiteral("Quovane400.ver"));
    QFile::remove(temp);
    int answer = 0;
    // The version file counts only with the publisher's detached signature
    // beside it ("<file>.sig"), as the host catalog.
    const QString tempSig = temp + QStringLiteral(".sig");
    // A signature left from an earlier run must not be paired with a newly fetched version file.
    QFile::remove(tempSig);
    // If either file does not arrive, the answer stays 0 and no refusal is recorded.
    if (DownloadFile(hostFile, temp) > 0 && DownloadFile(hostFile + QStringLiteral(".sig"), tempSig) > 0) {
        QFile sig(tempSig);
        const bool signedByPublisher = sig.open(QIODevice::ReadOnly) && xfVerifyHostCatalog(temp, sig.read(64 * 1024));
        const qint64 remote = signedByPublisher ? versionNumber(temp, key) : 0;
        // Remote 7 against local 9 is refused, 9 against 9 changes nothing, and 10 against 9 or 5
        // against 0 stores the file. The answer becomes 1 only when that store succeeded, so a
        // failed write offers the update again at the next check.
        if (!signedByPublisher)
            Refuse(hostFile, QLatin1String(xfComponentRefusal::kUnsignedDescription));
        else if (remote > 0 && local > 0 && remote < local)
            Refuse(hostFile, QStringLiteral("%1 (%2 < %3)")
                                 .arg(QLatin1String(xfComponentRefusal::kDowngrade)).arg(remote).arg(local));
        else if (remote > 0 && (remote > local || local == 0) && replaceWithCopy(temp, localFile))
            answer = 1;
    }
    QFile::remove(temp);
    QFile::remove(tempSig);
    return answer;
}

// `path` is set only on success. Each early exit and each failed step answers 2.
int xfSetupManagerEx::InstallComponent(int kind, QString& path)
{
    // The client's own programs come with the client, never from the host
    // catalog.
    if (xfIsOwnClientComponent(kind))
        return 2;
    QString name;
    if (EnsureSetupService() != 1 || !xfGetClientComponentName(kind, name) || !ReleaseName().isEmpty())
        return 2;
    const QString install = componentsFolder(InstallFolder());
    // Catches kind 18, whose lookup succeeds without giving a name.
    if (install.isEmpty() || name.isEmpty())
        return 2;
    m_catalogCopyPath = inFolder(install, QStringLiteral("rcatalog.xml"));

    QString downloaded;
    bool due = false;
    const int refreshed = refreshCatalogCopy(downloaded, due);
    int answer = 2;
    // Only a missing host version file (-1) stops here. With 0 or 2 the install goes on from the
    // catalog copy already on disk.
    if (refreshed >= 0) {
        // The number is stored only with a newly fetched catalog. Storing it after result 2 would
        // mark the old copy as current and suppress the next fetch.
        if (refreshed == 1)
            replaceWithCopy(downloaded, inFolder(install, QStringLiteral("catalog.ver")));
        CQVApplicationHandler engine;
        prepareEngine(engine, m_catalogCopyPath);
        engine.SetDefaultFolder(install);
        engine.SetComponentName(name);
        // The engine must have selected the component in the host catalog before it installs; if
        // the selection fails, the install is not attempted.
        if (engine.SelectRemoteComponent(nullptr)
            && engine.InstallComponent(install, xfGetEnvironment()->GetTempDirectory(), false, false, true)) {
            CAHComponentInfo* local = nullptr;
            // The path comes from the local catalog's entry, which says where the component lies
            // on this machine, not from the host's entry.
            if (engine.GetLocalCatalog().FindComponent(name, &local)) {
                path = inFolder(local->m_filePath, local->m_fileName);
                engine.GetLocalCatalog().Save();
                engine.RegisterComponent(name, path);
                answer = 0;
            }
        }
    }
    QFile::remove(downloaded);
    return answer;
}

// Hands the environment's host, credentials and SSL setting to the runner and passes its result on
// unchanged.
int xfRunSetupManagerForComponent(const QString& registrationName)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    CZQDRenuvo renuvo(registrationName, QString());
    renuvo.m_host = env.GetHostAndPort();
    renuvo.m_user = env.GetUser();
    renuvo.m_password = env.GetPassword();
    renuvo.m_secure = env.IsSSL();
    renuvo.m_connected = 1;
    return renuvo.RunSetupManager(1);
}

void xfInstallSetupManagerHooks()
{
    // Static because its address is handed to the environment and must stay valid after this
    // function returns.
    static SetupComponentInstaller installer;
    xfInstallSetupHooks();
    xfSetSetupComponentInstaller(&installer);
}
