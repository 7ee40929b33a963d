/*
 * Drives the installation of a packet's product and components by comparing two catalogs: the
 * local one records what is installed, the remote one what is offered. InstallProduct sets the
 * current component name, InstallComponent turns it into a pair of catalog entries, and a due file
 * passes through fetchVerified, placement and registration in that order. Entries found on the way
 * are kept as raw pointers into the catalogs, so they hold only until the name or the catalog
 * contents change. Failures are answered as 0, with m_error holding a code for some of them and
 * the install log the wording. The restart flag is process-wide, while the other state belongs to
 * one engine object.
 */
#include "setup/core/CApplicationHandler.h"

#include "environment/xfComponentPaths.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "foundation/CEZCompressionLibrary32Wrapper.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/CZQDLanguageSupport.h"
#include "foundation/xfFileVersionInfo.h"
#include "foundation/xfProcessUtils.h"
#include "foundation/xfProductFolders.h"
#include "platform/RegistryHive.h"
#include "platform/Seams.h"
#include "setup/core/CAHCompareVersions.h"
#include "setup/core/CXPGMFile.h"
#include "setup/core/CXPKTFile.h"
#include "setup/core/CZSetupServiceClient.h"
#include "setup/core/CZWindowsService.h"
#include "setup/core/xfInstallHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>

#include <atomic>

namespace {

// Shared by every engine in the process and atomic, so it can be read and set from different
// threads without a lock.
std::atomic<bool> g_restartNeeded{false};

// Milliseconds per pause. A component that is really installed pauses three times, 600 ms in all,
// and InstallProduct adds one more pause at its end.
constexpr int kStepWaitMs = 200;

// Joins with exactly one slash between the parts: "a" and "a/" with "b" both give "a/b". An empty
// folder gives the bare name, not "/b", which would point at the root.
QString join(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool endsWithAny(const QString& name, std::initializer_list<const char*> suffixes)
{
    for (const char* s : suffixes)
        if (name.endsWith(QLatin1String(s), Qt::CaseInsensitive))
            return true;
    return false;
}

// Decides by extension alone, ignoring case, so "x.dll" counts whether or not it exists.
// RegisterProduct relies on this for names taken from a packet.
bool isServerFile(const QString& name)
{
    return endsWithAny(name, {".OCX", ".DLL"});
}

// A catalog entry whose texts may shape local paths: a plain file name and,
// when set, an absolute install folder inside the install roots and a
// relative destination sub-folder.
bool entryShapesSafePaths(const CAHComponentInfo& entry)
{
    // The sub-folder is tested even when an install folder is given, because GetInstallFolder may
    // still append it. An empty m_filePath passes, since the folder is then chosen elsewhere.
    if (!xfIsPlainFileName(entry.m_fileName) || !xfIsSafeSubfolder(entry.m_destinationSubdir))
        return false;
    return entry.m_filePath.isEmpty() || xfIsUnderInstallRoot(entry.m_filePath);
}

// A name used as a registry key: no separators.
bool isKeyName(const QString& name)
{
    return xfIsPlainFileName(name);
}

// The install folder and file of an application key of the product root,
// written over what an earlier install recorded there.
void recordInstall(const QString& key, const QString& folder, const QString& file)
{
    CQuovaneRegistry registry;
    registry.CreateApplicationKey(key); // 0 when it exists already
    // The same folder goes under two value names, so both must change together or their readers
    // would disagree.
    registry.SetApplicationValue(key, QStringLiteral("DirectoryInstallazione"), folder);
    registry.SetApplicationValue(key, QStringLiteral("InstallDirectory"), folder);
    registry.SetApplicationValue(key, QStringLiteral("FileName"), file);
}

void writeVersionMarker(const QString& path, const QString& version)
{
    // With no version no marker is written, and a marker left by an earlier install stays as it
    // is.
    if (version.isEmpty())
        return;
    // The marker sits beside the file with ".ver" added to the full name, as in "ABC.DLL.ver".
    // QSaveFile replaces the old marker only at commit, so an interrupted write leaves the
    // previous one whole.
    QSaveFile marker(path + QStringLiteral(".ver"));
    if (marker.open(QIODevice::WriteOnly)) {
        marker.write(version.toUtf8());
        marker.commit();
    }
}

} // namespace

bool xfSetupRestartNeeded()
{
    return g_restartNeeded.load();
}

void xfSetSetupRestartNeeded(bool needed)
{
    g_restartNeeded.store(needed);
}

int xfRegisterComponentServer(const QString& path)
{
    if (!isServerFile(path) || !QFileInfo(path).isFile())
        return 0;
    // Nothing is registered here: the file in place is all a component
    // server needs.
    qv::platform::trace(QStringLiteral("Component server %1 is in place (no registration needed)").arg(path));
    return 1;
}

// --- the engine ------------------------------------------------------------------------------

CApplicationHandler::CApplicationHandler()
{
    xfInstallSetupHooks();
}

CApplicationHandler::~CApplicationHandler()
{
    m_localCatalog.Clear();
}

void CApplicationHandler::SetComponentName(const QString& name)
{
    m_componentName = name;
    // The cached entries belong to the previous name. Dropping them keeps a later step from
    // working on the wrong component; InstallComponent looks them up again.
    m_localEntry = nullptr;
    m_remoteEntry = nullptr;
}

int CApplicationHandler::UploadFile(const QString&, const QString&)
{
    return 0;
}

int CApplicationHandler::DownloadFile(const QString&, const QString&)
{
    // 0 means nothing was written. The callback in fetchVerified turns it into a size of 0, so a
    // transport has to override this before anything can be fetched.
    return 0;
}

QString CApplicationHandler::GetLogPath()
{
    // Once chosen, the path is kept, so the rotation below runs once per engine object and not
    // once per line.
    if (!m_logPath.isEmpty())
        return m_logPath;
    QString folder;
    xfGetLogFolder(folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = qv::platform::clientTempFolder();
    QDir().mkpath(folder);
    const QString one = join(folder, QStringLiteral("ZSetupMgr.1.log"));
    const QString two = join(folder, QStringLiteral("ZSetupMgr.2.log"));
    m_logPath = join(folder, LogName());
    // The oldest log goes first because QFile::rename does not overwrite an existing file. Then .1
    // becomes .2 and the last log becomes .1; in any other order a rename would find its target
    // taken and fail.
    QFile::remove(two);
    QFile::rename(one, two);
    QFile::rename(m_logPath, one);
    return m_logPath;
}

void CApplicationHandler::Log(const QString& text)
{
    xfTraceToFileW(GetLogPath(), text.left(4096));
}

void CApplicationHandler::progressText(const QString& text)
{
    if (m_progress)
        m_progress->SetText(text);
}

QString CApplicationHandler::ErrorText(int code) const
{
    switch (code) {
    case 0: return QStringLiteral("Nessun Errore");
    case -1: return QStringLiteral("Generico errore file");
    case -2: return QStringLiteral("Errore controllo versione");
    case -3: return QStringLiteral("File non esiste");
    case -4: return QStringLiteral("Errore allocazione memoria");
    case -5: return QStringLiteral("Errore apertura file");
    case -6: return QStringLiteral("Errore scrittura file");
    case -7: return QStringLiteral("Errore lettura file");
    case -8: return QStringLiteral("Errore chiusura file");
    case -51: return QStringLiteral("Errore comunicazione");
    case -52: return QStringLiteral("Il componente richiesto non esiste");
    case -99: return QStringLiteral("Errore indefinito");
    default: return QString();
    }
}

QString CApplicationHandler::GetErrorText()
{
    const QString text = ErrorText(m_error);
    // A code outside the table gives an empty text, and skipping it avoids a blank line in the
    // log.
    if (!text.isEmpty())
        Log(text);
    return text;
}

void CApplicationHandler::ResetState()
{
    // Virtual, so a transport can set up its remote location here before the rest of the state is
    // cleared.
    InitRemoteRoot();
    m_error = 0;
    m_localEntry = nullptr;
    m_remoteEntry = nullptr;
    m_legalNotice.clear();
    xfGetAppDataFolder(m_appDataFolder);
    quint16 language = xfGetUserDefaultUILanguage();
    // A zero language id means the user has none set, and the system's is tried next. If that is
    // zero too, the name stays empty and the menu managers fall back to "ENGLISH".
    if (!language)
        language = xfGetSystemDefaultUILanguage();
    // Upper case is required because menu nodes compare languages exactly: "Italiano" would not
    // find a text stored under "ITALIANO".
    m_language = language ? xfGetLanguageName(language).toUpper() : QString();
    m_localCatalog.GetMenuManager().SetLanguage(m_language);
    m_remoteCatalog.GetMenuManager().SetLanguage(m_language);
}

// Versions decide first and file times only break a tie. With equal versions, a remote time of 200
// against a local 100 answers 1, and 100 against 200 answers -1. InstallComponent installs on
// exactly 1, so changing the meaning of that value changes what gets installed.
int CApplicationHandler::CompareComponentVersions(const CAHComponentInfo* remote, const CAHComponentInfo* local)
{
    m_error = 0;
    if (!remote || !local)
        return 1;
    // The file on disk counts for more than the record: when it is gone the component is due, even
    // if the catalog lists an equal or newer version.
    if (!QFileInfo(join(local->m_filePath, local->m_fileName)).isFile())
        return 1;
    Log(QStringLiteral("Checking versions"));
    if (local->m_fileVersion.isEmpty())
        return 1;
    // Any difference ends the comparison here, so a newer file time cannot outweigh an older
    // version.
    const int byVersion = CAHCompareVersions(remote->m_fileVersion, local->m_fileVersion);
    if (byVersion != 0)
        return byVersion;
    if (remote->m_mtime > local->m_mtime)
        return 1;
    return remote->m_mtime == local->m_mtime ? 0 : -1;
}

// Takes the first source that applies: the folder recorded in the local catalog, then the remote
// entry's flags in the order shared, system, custom path, main folder, and otherwise the caller's
// default. A local entry without a folder does not stop the search; the remote entry is still
// consulted.
QString CApplicationHandler::GetInstallFolder(const QString& name, const QString& defaultFolder)
{
    QString folder = defaultFolder;
    CAHComponentInfo* local = nullptr;
    CAHComponentInfo* remote = nullptr;
    xfPlaceholderFolders placeholders;
    if (m_localCatalog.FindComponent(name, &local) && !local->m_filePath.isEmpty()) {
        folder = local->m_filePath;
    } else if (m_remoteCatalog.FindComponent(name, &remote)) {
        QString subdir = remote->m_destinationSubdir;
        // Refused before the text is joined to any folder. The empty answer tells callers that
        // there is no usable folder.
        if (!xfIsSafeSubfolder(subdir)) {
            Log(QStringLiteral("ERROR: destination sub-folder \"%1\" of %2 refused").arg(subdir, name));
            return QString();
        }
        subdir.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (remote->m_shared) {
            placeholders.Expand(folder, QStringLiteral("%SHAREDCOMPONENTSFOLDER%"));
        } else if (remote->m_system) {
            // The product's own system folder stands for the machine's.
            folder = xfProductSystemFolder();
        } else if (remote->m_allowCustomPath) {
            // The sub-folder is put in upper case only on this branch: default "/x" with "tools"
            // gives "/x/TOOLS", while the main-folder branch keeps the catalog's spelling.
            placeholders.Expand(folder, join(defaultFolder, subdir.toUpper()));
        } else {
            placeholders.Expand(folder, QStringLiteral("%MAININSTALLFOLDER%"));
            Log(QStringLiteral("NOTICE: custom installation path not enabled for %1").arg(name));
            if (!subdir.isEmpty())
                folder = join(folder, subdir);
        }
    }
    // Comes after the choices above so that the setup manager's own folder replaces whatever they
    // picked, including a folder recorded in the local catalog.
    if (name.compare(QLatin1String("ZSETUPMGR"), Qt::CaseInsensitive) == 0)
        xfGetSetupManagerFolder(folder);
    // Tested last, so it covers every source of the folder, the caller's default and the expanded
    // placeholders included.
    if (!folder.isEmpty() && !xfIsUnderInstallRoot(folder)) {
        Log(QStringLiteral("ERROR: install folder %1 of %2 lies outside the install folders").arg(folder, name));
        return QString();
    }
    Log(QStringLiteral("Installing %1 in %2").arg(name, folder));
    return folder.isEmpty() ? folder : QDir::cleanPath(folder);
}

xfSignedFile xfCatalogEntryExpectation(const CAHComponentInfo& entry)
{
    xfSignedFile expected;
    expected.section = entry.m_name;
    expected.fileName = entry.m_fileName;
    expected.version = entry.m_fileVersion;
    // A size of 0 or less becomes -1, so an unset size is not taken as a promise of an empty file.
    expected.size = entry.m_size > 0 ? entry.m_size : -1;
    const QByteArray hex = entry.m_sha256.trimmed().toLatin1();
    // A SHA-256 is 32 bytes, or 64 hexadecimal digits. A text of another length leaves the hash
    // unset instead of handing on a shortened one.
    if (hex.size() == 64)
        expected.sha256 = QByteArray::fromHex(hex);
    return expected;
}

bool xfVerifyHostCatalog(const QString& catalog, const QByteArray& signature)
{
    return xfVerifyDetachedSignature(catalog, signature, xfComponentPublisherKey());
}

// Binds the download to what the catalog promises of it. A refusal and a transfer failure both end
// in m_error -51, and the log line with the reason tells them apart.
bool CApplicationHandler::fetchVerified(const CAHComponentInfo& remote, const QString& downloadFolder)
{
    const QString url = remote.m_remotePath.isEmpty() ? remote.m_fileName
                                                      : join(remote.m_remotePath, remote.m_fileName);
    const QString local = join(downloadFolder, remote.m_fileName);
    Log(QStringLiteral("Downloading %1").arg(url));
    progressText(QStringLiteral("Downloading %1").arg(url));
    // Reports the size found on disk after the transfer and 0 when the transport reports failure,
    // so a partial file does not count as fetched.
    const auto download = [this](const QString& from, const QString& to) -> qint64 {
        return DownloadFile(from, to) ? QFileInfo(to).size() : 0;
    };
    // The catalog the entry comes from was verified with the publisher key
    // when it arrived: its size and hash bind the file to this name.
    QString why;
    bool ok = false;
    // Without a trusted catalog the size and hash prove nothing, so the download is not even
    // started.
    if (!m_remoteCatalogTrusted)
        why = QString::fromLatin1(xfComponentRefusal::kUnsignedDescription);
    else
        ok = xfInstallVerifiedComponent(url, local, xfCatalogEntryExpectation(remote), download, QString(), why);
    if (!ok) {
        Log(QStringLiteral("ERROR TRANSFERING %1").arg(url));
        Log(QStringLiteral("%1: %2").arg(url, why));
        m_error = -51;
    }
    return ok;
}

// Runs in a fixed order: look up, check paths, decide whether the file is due, fetch, place,
// record, register, add shortcuts. The checks come before the first folder is created. An answer
// of 1 can also mean that nothing was done, so it does not prove that a file was written.
int CApplicationHandler::InstallComponent(const QString& destination, const QString& downloadFolder, bool force,
                                          bool shortcuts, bool skipPresenceTest)
{
    const QString name = m_componentName;
    Log(QStringLiteral("Installing %1").arg(name));
    // Cleared before the lookups, so a name missing from a catalog cannot leave the entry of an
    // earlier call in use.
    m_localEntry = nullptr;
    m_remoteEntry = nullptr;
    m_localCatalog.FindComponent(name, &m_localEntry);
    m_remoteCatalog.FindComponent(name, &m_remoteEntry);

    // Catalog texts never shape a local path raw.
    if (m_remoteEntry && !entryShapesSafePaths(*m_remoteEntry)) {
        Log(QStringLiteral("ERROR INSTALLING %1 (unsafe file name or folder in the catalog)").arg(name));
        return 0;
    }
    // Tested here because the folder is created further down; an empty destination is refused as
    // well.
    if (destination.isEmpty() || !xfIsUnderInstallRoot(destination)) {
        Log(QStringLiteral("ERROR INSTALLING %1 (folder %2 lies outside the install folders)").arg(name, destination));
        return 0;
    }

    // An entry with this flag only updates what is already there. If the file is not found in its
    // current folder, the component is skipped and counts as a success.
    if (!skipPresenceTest && m_remoteEntry && m_remoteEntry->m_updateIfExist) {
        QString current, target;
        xfFindTargetFolder(m_remoteEntry->m_fileName, destination, current, target);
        if (!QFileInfo(join(current, m_remoteEntry->m_fileName)).isFile())
            return 1;
    }

    bool isNew = false;
    if (m_remoteEntry && !m_localEntry) {
        auto copy = std::make_unique<CAHComponentInfo>(*m_remoteEntry);
        // The address is taken before ownership moves to the catalog, because the unique_ptr is
        // empty after the move.
        m_localEntry = copy.get();
        m_localCatalog.AddComponent(std::move(copy));
        isNew = true;
    }
    if (!m_remoteEntry || !m_localEntry) {
        Log(QStringLiteral("Unable to find %1 in the catalog").arg(name));
        m_error = -52;
        return 0;
    }
    // A new entry is a copy of the remote one, so comparing the two could answer "equal" and skip
    // a first install. Hence isNew bypasses the comparison, as force does.
    if (!isNew && !force && CompareComponentVersions(m_remoteEntry, m_localEntry) != 1) {
        Log(QStringLiteral("An updated version of \"%1\" is already installed. Doing nothing").arg(name));
        return 1;
    }

    if (!QDir().mkpath(downloadFolder) || !fetchVerified(*m_remoteEntry, downloadFolder))
        return 0;

    Log(QStringLiteral("Installing %1").arg(name));
    progressText(QStringLiteral("Installing %1").arg(name));
    xfWaitPumpingMessages(kStepWaitMs);
    QDir().mkpath(destination);
    QString placedIn;
    const QString fileName = m_remoteEntry->m_fileName;
    const int placed = xfInstallComponentFile(fileName, downloadFolder, destination, placedIn,
                                              m_remoteEntry->m_system, m_remoteEntry->m_shared);
    // Three outcomes are told apart: negative is a failure, 0 means the file is in place, and 1
    // means it takes effect only after a restart.
    if (placed < 0) {
        Log(QStringLiteral("ERROR INSTALLING %1 (unable to read/write file)").arg(name));
        m_error = -6;
        return 0;
    }

    m_localEntry->CopyFrom(*m_remoteEntry);
    // Set after CopyFrom so that the record names the folder the file really went to.
    // RunPackageCommand later compares this value with the registered folder.
    m_localEntry->m_filePath = placedIn;
    const QString installed = join(placedIn, fileName);
    // Skipped when the new file is still waiting for a restart, as the marker would then describe
    // a file that is not yet in place.
    if (placed == 0) {
        writeVersionMarker(installed, m_remoteEntry->m_fileVersion);
        xfPrepareFolderAccess(placedIn);
    }
    Log(QStringLiteral("Registering %1").arg(name));
    xfWaitPumpingMessages(kStepWaitMs);
    // The answer is not used: a component that is placed but not registered still counts as
    // installed.
    RegisterComponent(m_localEntry->m_name, installed);
    if (placed == 1) {
        xfSetSetupRestartNeeded(true);
        Log(QStringLiteral("NOTICE: Updated version of %1 will be available after the next reboot").arg(name));
    }

    if (shortcuts && fileName.endsWith(QLatin1String(".EXE"), Qt::CaseInsensitive)) {
        xfCreateProgramShortcuts(QString(), placedIn, fileName, m_localEntry->m_description,
                                 m_localEntry->m_addToMenu ? 1 : 0,
                                 m_remoteCatalog.GetMenuManager().GetMenuText(m_remoteEntry->m_menuName),
                                 m_localEntry->m_addToDesktop ? 1 : 0, m_localEntry->m_addToQuickLaunch ? 1 : 0);
    }
    xfWaitPumpingMessages(kStepWaitMs);
    return 1;
}

int CApplicationHandler::RegisterComponent(const QString& name, const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.path().isEmpty())
        return 0;
    RegisterServerFile(path);
    // An administrator writes the registry directly. Any other user sends the same name and path
    // to the setup service and gets 0 when it cannot be reached or declines.
    if (xfIsUserAdmin()) {
        if (isKeyName(name))
            recordInstall(name, info.absolutePath(), info.fileName());
        return 1;
    }
    CZSetupServiceClient service;
    service.Connect();
    if (!service.IsConnected())
        return 0;
    return service.SendRequest(QStringLiteral("RegisterComponent"), {name, path}) ? 1 : 0;
}

int CApplicationHandler::RegisterServerFile(const QString& path)
{
    Log(QStringLiteral("Registering DLL/OCX %1").arg(path));
    progressText(QStringLiteral("Registering DLL/OCX %1").arg(path));
    return xfRegisterComponentServer(path);
}

// The order of the closing steps matters: the catalog is saved before RecordProduct loads it
// again, and the product is registered before its commands run, since these look up the install
// folder of their component.
int CApplicationHandler::InstallProduct(const CXPKTFile& packet, bool force, bool shortcuts)
{
    const QString code = packet.GetProductCode();
    Log(QStringLiteral("PRODUCT INSTALLATION: %1").arg(code));
    // The download folder is private to the user: nobody else can put a
    // file there between the download and its placement.
    const QString downloadFolder = join(qv::platform::clientTempFolder(), QStringLiteral("ZQDINST"));
    qv::platform::ensurePrivateFolder(downloadFolder);
    SetComponentName(code);

    if (m_progress)
        m_progress->SetRange(packet.GetComponentCount() + 3);
    progressText(QStringLiteral("Preparing environment (may take some minutes)"));
    if (!m_defaultFolder.isEmpty())
        xfPrepareFolderAccess(m_defaultFolder);
    progressText(QStringLiteral("Updating %1").arg(packet.GetDescription()));

    // A folder set by the caller wins, then the packet's, then the one GetInstallFolder works out.
    // The choice is stored in m_defaultFolder, so it also holds for the next product installed by
    // this engine.
    if (m_defaultFolder.isEmpty())
        m_defaultFolder = packet.GetInstallPath();
    if (m_defaultFolder.isEmpty())
        m_defaultFolder = GetInstallFolder(code, m_defaultFolder);

    // Installs the entry named after the product code. Its answer does not enter the result, which
    // reflects the packet's components alone.
    InstallComponent(m_defaultFolder, downloadFolder, force, shortcuts, false);

    int result = 1;
    for (int i = 0; i < packet.GetComponentCount(); ++i) {
        xfPumpPendingMessages();
        if (m_progress)
            m_progress->Step();
        const CXPKTFileComponent* component = packet.GetComponent(i);
        SetComponentName(component->m_name);
        // A failure is noted and the loop goes on, so one bad component lowers the result to 0
        // without holding back the others.
        if (!InstallComponent(m_defaultFolder, downloadFolder, force, shortcuts, false)) {
            Log(QStringLiteral("%1 installation FAILED!").arg(component->m_name));
            result = 0;
        }
    }

    m_localCatalog.Save();
    RegisterProduct(packet);
    RunPackageCommands(packet);
    progressText(QStringLiteral("Done"));
    xfWaitPumpingMessages(kStepWaitMs);
    RecordProduct(packet);
    return result;
}

int CApplicationHandler::RegisterProduct(const CXPKTFile& packet)
{
    const QString code = packet.GetProductCode();
    if (!isKeyName(code))
        return 0;
    QString folder = GetInstallFolder(code, m_defaultFolder);
    // The packet's own path is used only when no folder was found, and only when it lies under an
    // install root.
    if (folder.isEmpty() && xfIsUnderInstallRoot(packet.GetInstallPath()))
        folder = packet.GetInstallPath();
    if (folder.isEmpty())
        return 0;
    const auto record = [](const QString& key, const QString& where, const QString& version, const QString& file) {
        recordInstall(key, where, file);
        CQuovaneRegistry().SetApplicationValue(key, QStringLiteral("CurrentVersion"), version);
    };
    record(code, folder, packet.GetProductVersion(), packet.GetFileName());
    for (int i = 0; i < packet.GetComponentCount(); ++i) {
        const CXPKTFileComponent* component = packet.GetComponent(i);
        // Libraries and controls get no version record here, nor do components without a file name
        // or with a name unfit for a registry key.
        if (component->m_fileName.isEmpty() || isServerFile(component->m_fileName) || !isKeyName(component->m_name))
            continue;
        CAHComponentInfo* entry = nullptr;
        // The entry is read only after FindComponent succeeds. A component recorded elsewhere,
        // such as in a shared folder, keeps that folder and not the product's.
        const QString where = m_localCatalog.FindComponent(component->m_name, &entry) && !entry->m_filePath.isEmpty()
            ? entry->m_filePath
            : folder;
        record(component->m_name, where, component->m_fileVersion, component->m_fileName);
    }

    // The uninstall entry; a machine hive that cannot be written keeps none.
    qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
    const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%1").arg(code);
    if (machine.isWritable() && machine.createKey(key)) {
        QString setupFolder;
        xfGetSetupManagerFolder(setupFolder);
        machine.writeString(key, QStringLiteral("DisplayName"), packet.GetDescription());
        // For product code "ABC" the value ends in "ZSetupmgr.exe /U /A:ABC".
        machine.writeString(key, QStringLiteral("UninstallString"),
                            QStringLiteral("%1 /U /A:%2").arg(join(setupFolder, QStringLiteral("ZSetupmgr.exe")), code));
        machine.writeString(key, QStringLiteral("InstallLocation"), packet.GetInstallPath());
        machine.writeString(key, QStringLiteral("DisplayIcon"), join(setupFolder, QStringLiteral("ZSetupmgr.exe")));
        machine.writeString(key, QStringLiteral("Publisher"), QStringLiteral("Quovane Italia"));
    }
    return 1;
}

// Runs every command even after one has failed; a single failure makes the answer 0.
int CApplicationHandler::RunPackageCommands(const CXPKTFile& packet)
{
    int result = 1;
    for (int i = 0; i < packet.GetPostInstallCount(); ++i)
        if (!RunPackageCommand(*packet.GetPostInstallCommand(i), packet))
            result = 0;
    return result;
}

int CApplicationHandler::RunPackageCommand(const CXPKTFileCommand& command, const CXPKTFile& packet)
{
    const CXPKTFileComponent* component = nullptr;
    // Stops at the first component whose name matches exactly, case included.
    for (int i = 0; i < packet.GetComponentCount() && !component; ++i)
        if (packet.GetComponent(i)->m_name == command.m_componentName)
            component = packet.GetComponent(i);
    if (!component || !xfIsPlainFileName(component->m_fileName) || !isKeyName(component->m_name))
        return 0;
    QString folder;
    xfGetApplicationInstallDirectory(component->m_name, folder);
    // Only a file this engine installed (and so verified) is run or
    // unpacked: the catalog's record of it must name the same place.
    CAHComponentInfo* entry = nullptr;
    const QString file = join(folder, component->m_fileName);
    const QFileInfo info(file);
    // The lookup has to stay ahead of the entry comparisons, which read through the pointer it
    // fills. Both folders are cleaned first, so "/x/a/" and "/x/a" count as the same place. A
    // symbolic link is refused because its target may lie elsewhere.
    if (folder.isEmpty() || !xfIsUnderInstallRoot(folder) || !m_localCatalog.FindComponent(component->m_name, &entry)
        || QDir::cleanPath(entry->m_filePath) != QDir::cleanPath(folder) || entry->m_fileName != component->m_fileName
        || !info.isFile() || info.isSymLink()) {
        Log(QStringLiteral("ERROR: %1 was not installed by this setup: command not run").arg(file));
        return 0;
    }

    const QString action = command.m_action.trimmed().toLower();
    // Splits on spaces but keeps quoted parts together: /S "a b" gives two arguments, "/S" and "a
    // b". No shell interprets the text.
    const QStringList arguments = QProcess::splitCommand(command.m_args);
    if (action.isEmpty()) {
        Log(QStringLiteral("Starting %1 %2").arg(file, command.m_args));
        // Does not wait, so 1 says that the program started, not that it succeeded.
        return QProcess::startDetached(file, arguments, folder) ? 1 : 0;
    }
    if (action == QLatin1String("runbatch")) {
        Log(QStringLiteral("Running %1 %2").arg(file, command.m_args));
        const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
        // Starts empty, and once set on the process it replaces the inherited environment. The
        // batch therefore sees PATH, HOME and LANG at most, and a script needing another variable
        // has to set it itself.
        QProcessEnvironment environment;
        for (const char* name : {"PATH", "HOME", "LANG"})
            if (outer.contains(QLatin1String(name)))
                environment.insert(QLatin1String(name), outer.value(QLatin1String(name)));
        QProcess batch;
        batch.setProcessEnvironment(environment);
        batch.setWorkingDirectory(folder);
        batch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        batch.setStandardOutputFile(QProcess::nullDevice());
        // The file is passed to the shell as its first argument, so it does not need execute
        // permission.
        batch.start(QStringLiteral("/bin/sh"), QStringList{file} + arguments);
        // -1 means no time limit: the install stays blocked here until the batch ends.
        if (!batch.waitForStarted() || !batch.waitForFinished(-1))
            return 0;
        // The exit code means something only after a normal exit, so a crash is tested for as
        // well.
        return batch.exitStatus() == QProcess::NormalExit && batch.exitCode() == 0 ? 1 : 0;
    }
    if (action == QLatin1String("unzip")) {
        Log(QStringLiteral("Unpacking %1").arg(file));
        return xfExtractArchiveChecked(file, folder, [this](const QString& line) { Log(line); });
    }
    Log(QStringLiteral("Unknown action \"%1\" for %2").arg(command.m_action, file));
    return 0;
}

int CApplicationHandler::RecordProduct(const CXPKTFile& packet)
{
    CXPGMFile products;
    products.Load();
    products.ReplaceProduct(packet);
    const int saved = products.Save();
    // Loading again makes the file on disk the starting point, so entries added in memory must
    // have been saved before this call.
    m_localCatalog.Load();
    for (int i = 0; i < packet.GetComponentCount(); ++i) {
        const CXPKTFileComponent* component = packet.GetComponent(i);
        // Components already in the catalog keep their full record; only absent ones get the bare
        // entry below, with a name and a type but no folder or version.
        if (component->m_name.isEmpty() || m_localCatalog.FindComponent(component->m_name))
            continue;
        auto entry = std::make_unique<CAHComponentInfo>();
        entry->m_name = component->m_name;
        entry->m_type = 2;
        m_localCatalog.AddComponent(std::move(entry));
    }
    m_localCatalog.Save();
    // Reports on the installed-products list alone, whose Save answers 0 on success; the result is
    // turned round to this class's 1 for success.
    return saved == 0 ? 1 : 0;
}

int CApplicationHandler::ReadComponentFileInfo(CAHComponentInfo& entry, bool search)
{
    m_error = 0;
    QString path = join(entry.m_filePath, entry.m_fileName);
    // A name that is not a plain file name ends up as an empty path and is then handled like a
    // missing file, so nothing outside the folder is read.
    if (!xfIsPlainFileName(entry.m_fileName))
        path.clear();
    else if (search && !QFileInfo(path).isFile()) {
        // Looks in the folder xfFindTargetFolder reports only when the recorded place has no such
        // file. The entry's m_filePath is not updated with the folder found.
        QString current, target;
        xfFindTargetFolder(entry.m_fileName, entry.m_filePath, current, target);
        path = join(current, entry.m_fileName);
    }
    const QFileInfo info(path);
    const bool program = endsWithAny(entry.m_fileName, {".EXE", ".DLL", ".OCX", ".VBX", ".SYS"});
    if (path.isEmpty() || !info.isFile()) {
        m_error = -3;
        if (program) {
            Log(QStringLiteral("%1 doesn't exists").arg(entry.m_fileName));
            // Only program files get this version when missing. Other entries keep the version
            // they had, and the size and time stay untouched in both cases.
            entry.m_fileVersion = QStringLiteral("1.0.0.1");
        }
        return m_error;
    }
    entry.m_size = info.size();
    // Whole seconds since 1970, the value CompareComponentVersions uses to settle equal versions.
    entry.m_mtime = info.lastModified().toSecsSinceEpoch();
    Log(QStringLiteral("Found %1").arg(path));
    xfFileVersionInfo record;
    if (record.Load(path)) {
        // A name already set is kept, because the catalog finds its entries by it; the file's
        // internal name only fills a gap.
        if (entry.m_name.isEmpty())
            entry.m_name = record.GetInternalName();
        entry.m_productVersion = CAHComponentInfo::NormalizeVersion(record.GetProductVersion());
        entry.m_fileVersion = CAHComponentInfo::NormalizeVersion(record.GetFileVersion());
        entry.m_productName = record.GetProductName();
        m_legalNotice = record.GetLegalNotice();
    } else {
        // For files without version information the recorded version is used. If there is none
        // either, the entry keeps its old version and the answer is still 0.
        const QString version = xfRecordedFileVersion(path);
        if (!version.isEmpty())
            entry.m_fileVersion = CAHComponentInfo::NormalizeVersion(version);
    }
    return 0;
}
