/*
 * Finds, stores and creates the product's folders, and resolves files and "%...%" placeholders
 * against them. Five folder values are held in memory; xfLoadProductFolderValues fills them from
 * the registry, and xfRecomputeProductFolderValues also fills the gaps with defaults. The raw
 * getters run xfDetectProductRoot before they read memory, and the public getters fall back to a
 * default when a value is empty. Several getters also create the folder or store the default, so a
 * lookup can change the disk and the registry.
 */
#include "foundation/xfProductFolders.h"

#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfFileVersionInfo.h"
#include "platform/ProductRoots.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The five values: user-interface thread and start-up only.
QString g_programFiles;
// Empty means "not known". Apart from loading, recomputing and resetting, this value changes
// through xfStoreMainInstallFolder and xfSetMainInstallFolder.
QString g_mainInstall;
QString g_mainAppData;
QString g_mainProfile;
// When empty, readers fall back to the main profile folder.
QString g_appProfile;

// These names are the keys of stored data: a changed spelling would no longer find the values
// already in the registry.
const QString kProgramFilesValue = QStringLiteral("Program Files Directory");
const QString kMainInstallValue = QStringLiteral("Main Install Directory");
const QString kMainAppDataValue = QStringLiteral("Main Application Data Directory");
const QString kMainProfileValue = QStringLiteral("Main Profile Directory");
const QString kAppProfileValue = QStringLiteral("Application Profile Directory");

// An empty folder yields the bare name, a relative path, and not "/name" as xfMakePath would give.
QString join(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Makes the last level only. When the parent is missing nothing is created, and the failure is not
// reported.
void createOneLevel(const QString& folder)
{
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
        QDir().mkdir(folder);
}

// No separator is added, so the drive root has to end with one.
QString divaze()
{
    return qv::platform::systemDriveRoot() + QStringLiteral("DIVAZE");
}

// The order of the candidates is their priority. When none exists the last one is returned all the
// same, so callers put their preferred new location last; the list must not be empty.
QString firstExisting(const QStringList& candidates)
{
    for (const QString& c : candidates)
        if (QFileInfo::exists(c))
            return c;
    return candidates.last();
}

QString rootName()
{
    QString n = xfGetProductRootName();
    return n.isEmpty() ? QStringLiteral("Quovane") : n;
}

// With neither "ZQD Srl" nor "Quovane" present, the answer is the folder named after the product
// root, whether it exists or not.
QString programFilesDefault()
{
    const QString p = qv::platform::programFilesRoot();
    return firstExisting({join(p, QStringLiteral("ZQD Srl")), join(p, QStringLiteral("Quovane")), join(p, rootName())});
}

// A DIVAZE folder on the system drive wins over the program folders. "Quovane" is the answer when
// nothing is found on disk.
QString mainInstallDefault()
{
    const QString p = qv::platform::programFilesRoot();
    const QString found =
        firstExisting({divaze(), join(p, QStringLiteral("ZQD Srl")), join(p, QStringLiteral("Quovane"))});
    return QFileInfo::exists(found) ? found : join(p, QStringLiteral("Quovane"));
}

QString mainAppDataDefault()
{
    QString c;
    xfGetCommonDataFolder(c);
    return firstExisting({divaze(), join(c, QStringLiteral("ZQD Srl")), join(c, QStringLiteral("Quovane"))});
}

// A missing value and an empty one both come back as an empty string, which callers read as "use a
// default".
QString readRoot(const QString& name)
{
    CQuovaneRegistry reg;
    QString v;
    return reg.QueryValue(name, v) ? v : QString();
}

} // namespace

void xfLoadProductFolderValues()
{
    // The flag is raised before the first read and gets its real value only after all five reads.
    xfSetProductFolderValuesComplete(1);
    g_programFiles = readRoot(kProgramFilesValue);
    // Passing 0 also withdraws a pending detection request.
    xfStoreMainInstallFolder(readRoot(kMainInstallValue), 0);
    g_mainAppData = readRoot(kMainAppDataValue);
    g_mainProfile = readRoot(kMainProfileValue);
    g_appProfile = readRoot(kAppProfileValue);
    // The two profile folders do not count towards completeness, because they can be derived from
    // the application data folder.
    xfSetProductFolderValuesComplete(
        !g_programFiles.isEmpty() && !g_mainInstall.isEmpty() && !g_mainAppData.isEmpty() ? 1 : 0);
}

// Fills all five values, stored ones first, defaults otherwise, and writes nothing back to the
// registry. The order matters: the main profile default is built from the application data folder,
// and the application profile default from the main profile. With nothing stored and application
// data in "/x", both profiles become "/x/Profiles".
void xfRecomputeProductFolderValues()
{
    g_mainInstall = readRoot(kMainInstallValue);
    if (g_mainInstall.isEmpty())
        g_mainInstall = mainInstallDefault();
    g_mainAppData = readRoot(kMainAppDataValue);
    if (g_mainAppData.isEmpty())
        g_mainAppData = mainAppDataDefault();
    g_programFiles = readRoot(kProgramFilesValue);
    if (g_programFiles.isEmpty())
        g_programFiles = programFilesDefault();
    g_mainProfile = readRoot(kMainProfileValue);
    if (g_mainProfile.isEmpty())
        g_mainProfile = join(g_mainAppData, QStringLiteral("Profiles"));
    g_appProfile = readRoot(kAppProfileValue);
    if (g_appProfile.isEmpty())
        g_appProfile = g_mainProfile;
}

// Forgets the product root together with the folders derived from it, so that no value of the old
// root survives. Detection is not requested here.
void xfResetProductFolderValues()
{
    g_programFiles.clear();
    g_mainInstall.clear();
    g_mainAppData.clear();
    g_mainProfile.clear();
    g_appProfile.clear();
    xfSetProductRootPath(QString());
    xfSetProductRootName(QString());
    xfSetProductFolderValuesComplete(0);
    xfRequestProductRootDetection(0);
}

// Detection comes first because it can reload the values from the registry. The result may be
// empty; xfGetMainInstallFolder adds the default.
QString xfRawMainInstallFolder()
{
    xfDetectProductRoot();
    return g_mainInstall;
}

QString xfRawProgramFilesFolder()
{
    xfDetectProductRoot();
    return g_programFiles;
}

QString xfRawMainAppDataFolder()
{
    xfDetectProductRoot();
    return g_mainAppData;
}

// Changes memory only, not the registry. The request is set on each call, so 0 cancels one that an
// earlier call made.
void xfStoreMainInstallFolder(const QString& folder, int requestDetection)
{
    g_mainInstall = folder;
    xfRequestProductRootDetection(requestDetection ? 1 : 0);
}

int xfGetProgramFilesFolder(QString& out, int store)
{
    const QString raw = xfRawProgramFilesFolder();
    CQuovaneRegistry reg;
    // Asked before any store below, so the result tells whether the value was in the registry
    // beforehand. It does not tell whether `out` was filled.
    const int exists = reg.RootValueExists(kProgramFilesValue);
    if (!raw.isEmpty()) {
        out = raw;
        return exists;
    }
    out = programFilesDefault();
    // Storing also creates the folder and keeps it in memory, so a later call takes the early
    // return above.
    if (store == 1)
        xfSetProgramFilesFolder(out);
    return exists;
}

int xfSetProgramFilesFolder(const QString& folder)
{
    CQuovaneRegistry reg;
    const int ok = reg.SetRootValueInBothRoots(kProgramFilesValue, folder);
    // Assigned after the write, so a reload during the write cannot bring the old folder back.
    // Memory takes the new folder even when the registry refuses it; the result reports the
    // registry alone.
    g_programFiles = folder;
    createOneLevel(folder);
    return ok;
}

int xfGetMainInstallFolder(QString& out)
{
    const QString raw = xfRawMainInstallFolder();
    CQuovaneRegistry reg;
    const int exists = reg.RootValueExists(kMainInstallValue);
    // The default is handed out but not stored, unlike in the getters that have a `store`
    // parameter.
    out = raw.isEmpty() ? mainInstallDefault() : raw;
    return exists;
}

int xfSetMainInstallFolder(const QString& folder)
{
    // Requests detection, which the registry write below then carries out.
    xfStoreMainInstallFolder(folder, 1);
    createOneLevel(folder);
    CQuovaneRegistry reg;
    // The write runs the requested detection, which reloads the values from
    // the registry before the new folder is there: keep the new folder in
    // memory afterwards (also when the write fails).
    const int ok = reg.SetRootValueInBothRoots(kMainInstallValue, folder);
    g_mainInstall = folder;
    return ok;
}

int xfGetMainAppDataFolder(QString& out, int store)
{
    const QString raw = xfRawMainAppDataFolder();
    CQuovaneRegistry reg;
    const int exists = reg.RootValueExists(kMainAppDataValue);
    // A folder that the registry names but the disk lacks is made again with all its levels; a
    // default folder is not created here.
    if (exists && !raw.isEmpty() && !QFileInfo::exists(raw))
        QDir().mkpath(raw);
    if (!raw.isEmpty()) {
        out = raw;
        return exists;
    }
    out = mainAppDataDefault();
    if (store == 1)
        xfSetMainAppDataFolder(out);
    return exists;
}

int xfGetAppDataFolder(QString& out)
{
    // With 0 a default stays unsaved, so asking for the folder does not fix it in the registry.
    return xfGetMainAppDataFolder(out, 0);
}

int xfSetMainAppDataFolder(const QString& folder)
{
    CQuovaneRegistry reg;
    const int ok = reg.SetRootValueInBothRoots(kMainAppDataValue, folder);
    g_mainAppData = folder;
    createOneLevel(folder);
    return ok;
}

// Falls back to "Profiles" below the application data folder and does not create it. The result
// speaks of the stored value, so 0 can come with a usable `out`.
int xfGetMainProfileFolder(QString& out)
{
    xfDetectProductRoot();
    if (!g_mainProfile.isEmpty()) {
        out = g_mainProfile;
    } else {
        QString appData;
        xfGetAppDataFolder(appData);
        out = join(appData, QStringLiteral("Profiles"));
    }
    CQuovaneRegistry reg;
    return reg.RootValueExists(kMainProfileValue);
}

// Three steps: the application's own folder, the main profile folder, then "Profiles" below the
// application data. The result concerns the application's own value, even when the folder came
// from a fallback.
int xfGetApplicationProfileFolder(QString& out)
{
    xfDetectProductRoot();
    if (!g_appProfile.isEmpty())
        out = g_appProfile;
    else
        xfGetMainProfileFolder(out);
    CQuovaneRegistry reg;
    return reg.RootValueExists(kAppProfileValue);
}

void xfGetSharedComponentsFolder(QString& out)
{
    QString pf;
    // The 1 stores a default program files folder when none is known and creates it, which gives
    // createOneLevel its parent.
    xfGetProgramFilesFolder(pf, 1);
    out = join(pf, QStringLiteral("Shared"));
    createOneLevel(out);
}

void xfGetSetupManagerFolder(QString& out)
{
    QString pf;
    xfGetProgramFilesFolder(pf, 1);
    out = join(pf, QStringLiteral("Setup Manager"));
    createOneLevel(out);
}

void xfGetLogFolder(QString& out)
{
    QString appData;
    xfGetAppDataFolder(appData);
    out = join(appData, QStringLiteral("LOG"));
    // Succeeds only when the application data folder exists, as the call above does not create a
    // default one.
    createOneLevel(out);
}

// The folder belongs to the user, unlike the common data folder below, and is not created here.
void xfGetUserDataRootFolder(QString& out)
{
    out = join(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), rootName());
}

void xfGetCommonDataFolder(QString& out)
{
    out = qv::platform::commonDataRoot();
}

// --- auxiliary products ------------------------------------------------

namespace {

// An empty value counts as missing. `out` is written on success alone, so callers can chain
// several names with "||".
bool installDirectoryOf(const char* application, QString& out)
{
    CQuovaneRegistry reg;
    QString v;
    if (reg.GetApplicationValue(QLatin1String(application), QStringLiteral("InstallDirectory"), v) && !v.isEmpty()) {
        out = v;
        return true;
    }
    return false;
}

} // namespace

// The newer key is tried before the older one. The result is 1 only when one of them names a
// folder; with 0, `out` is the main install folder, which may be empty.
int xfGetRuntimeInstallFolder(QString& out)
{
    if (installDirectoryOf(kRuntimeKeyNew, out) || installDirectoryOf(kRuntimeKeyOld, out))
        return 1;
    out = xfRawMainInstallFolder();
    return 0;
}

int xfGetJvqInstallFolder(QString& out)
{
    if (installDirectoryOf("JVQSTD", out) || installDirectoryOf("ZQDJVQSVR", out))
        return 1;
    out = xfRawMainInstallFolder();
    return 0;
}

void xfGetJvqFolder(QString& out)
{
    if (installDirectoryOf("JVQRES", out))
        return;
    xfGetRuntimeInstallFolder(out);
    // The runtime lookup already falls back to the main install folder, so this step is reached
    // only when that is empty as well.
    if (out.isEmpty())
        xfGetJvqInstallFolder(out);
    if (out.isEmpty())
        out = xfRawMainInstallFolder();
}

void xfGetTxResourcePackageFolder(QString& out)
{
    if (installDirectoryOf("TXRES", out))
        return;
    xfGetRuntimeInstallFolder(out);
    if (out.isEmpty())
        out = xfRawMainInstallFolder();
}

void xfGetJvqResourceFolder(QString& out)
{
    // A stored folder is taken as it is, without a look at the disk.
    out = readRoot(QStringLiteral("JVQ Resource Folder"));
    if (!out.isEmpty())
        return;
    QString base;
    xfGetJvqFolder(base);
    // `out` is still empty here, which tells the caller that no folder was found.
    if (base.isEmpty())
        return;
    // Two calls, because createOneLevel makes a single level: "JVQ" must exist before "JVQ/Res".
    createOneLevel(join(base, QStringLiteral("JVQ")));
    out = join(base, QStringLiteral("JVQ/Res"));
    createOneLevel(out);
    // From now on the early return above answers; a later change of the JVQ folder has no effect
    // while this value is stored.
    xfSetJvqResourceFolder(out);
}

void xfGetTx16ResourceFolder(QString& out)
{
    out = readRoot(QStringLiteral("TX16 Resource Folder"));
    if (!out.isEmpty())
        return;
    QString base;
    xfGetTxResourcePackageFolder(base);
    if (base.isEmpty())
        return;
    // Works like the JVQ resource folder, but with one level below the resource package folder.
    out = join(base, QStringLiteral("TX16"));
    createOneLevel(out);
    xfSetTx16ResourceFolder(out);
}

void xfGetJvqWorkingFolder(QString& out)
{
    out = readRoot(QStringLiteral("JVQ Working Folder"));
    if (!out.isEmpty())
        return;
    QString jvq;
    xfGetJvqFolder(jvq);
    // A report editor in an old "DIVAZE" installation (on whatever volume)
    // works in the DIVAZE folder of the system drive.
    if (jvq.contains(QStringLiteral("/DIVAZE"), Qt::CaseInsensitive)) {
        // This result is not stored, so it is worked out again on each call, whereas the folder
        // below the application data is written to the registry.
        createOneLevel(divaze());
        out = join(divaze(), QStringLiteral("JVQ"));
        createOneLevel(out);
        return;
    }
    QString appData;
    xfGetAppDataFolder(appData);
    if (appData.isEmpty())
        return;
    out = join(appData, QStringLiteral("JVQ"));
    createOneLevel(out);
    CQuovaneRegistry reg;
    reg.SetRootValue(QStringLiteral("JVQ Working Folder"), out);
}

// Writes the registry value alone; the folder is neither created nor checked.
int xfSetJvqResourceFolder(const QString& folder)
{
    CQuovaneRegistry reg;
    return reg.SetRootValue(QStringLiteral("JVQ Resource Folder"), folder);
}

int xfSetTx16ResourceFolder(const QString& folder)
{
    CQuovaneRegistry reg;
    return reg.SetRootValue(QStringLiteral("TX16 Resource Folder"), folder);
}

// --- preparation and registration -----------------------------------------

void xfPrepareProductRoot()
{
    CQuovaneRegistry reg;
    // Without the machine hive nothing is touched.
    if (!reg.Connect(qv::platform::Hive::Machine))
        return;
    // Detection must come before the key is created, because the key's path is taken from its
    // outcome.
    xfDetectProductRoot();
    reg.CreateSecuredKey(xfGetProductRootPath());
    xfDisableRootVirtualization();

    QString folder;
    xfGetMainInstallFolder(folder);
    // Writing back what was just read puts a default folder into the registry as well. The call
    // after it withdraws the detection request that the setter made.
    xfSetMainInstallFolder(folder);
    xfStoreMainInstallFolder(folder, 0);

    xfGetProgramFilesFolder(folder, 1);
    xfSetProgramFilesFolder(folder);

    // The getter stores a default by itself; the setter then also writes a folder that was already
    // known, so that both registry roots hold it.
    xfGetMainAppDataFolder(folder, 1);
    xfSetMainAppDataFolder(folder);
}

void xfRegisterRunningApplication(const QString& programPath)
{
    const QString path = programPath.isEmpty() ? xfModuleFilePath(nullptr) : programPath;
    const QFileInfo fi(path);
    QString folder = fi.absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    ZFileVersionInfo info;
    info.Load(path);
    const QString application = info.GetInternalName();
    // The internal name is the application's key, so without one nothing is registered, and the
    // product root is not prepared either.
    if (application.isEmpty())
        return;
    // The product root has to be ready before an application key can go below it.
    xfPrepareProductRoot();
    CQuovaneRegistry reg;
    if (!reg.CreateApplicationKey(application))
        return;
    reg.SetApplicationValue(application, QStringLiteral("DirectoryInstallazione"), folder);
    // installDirectoryOf reads this value; the folder is stored with a trailing "/".
    reg.SetApplicationValue(application, QStringLiteral("InstallDirectory"), folder);
    reg.SetApplicationValue(application, QStringLiteral("CurrentVersion"), info.GetProductVersion());
    reg.SetApplicationValue(application, QStringLiteral("BuidVersion"), info.GetFileVersion());
    reg.SetApplicationValue(application, QStringLiteral("Filename"), fi.fileName());
}

// --- searches ------------------------------------------------------------------

namespace {

// Accepts versioned names too: "libx.so" and "libx.so.1.2" both match, in any case.
bool isLibraryName(const QString& name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".so")) || lower.contains(QLatin1String(".so."));
}

} // namespace

int xfFindProductFile(const QString& file, QString& out)
{
    // Any folder in `file` is dropped; the search goes by the plain name.
    const QString name = QFileInfo(file).fileName().trimmed();
    if (name.isEmpty())
        return 0;
    const bool library = isLibraryName(name);
    const QString p = qv::platform::programFilesRoot();
    QStringList candidates = {xfRawMainInstallFolder(), xfRawProgramFilesFolder(),
                              join(p, QStringLiteral("Quovane")), join(p, QStringLiteral("ZQD Srl")), divaze()};
    // An empty folder must go, because join would turn it into a bare name and the search would
    // look in the current folder.
    candidates.removeAll(QString());
    candidates.removeDuplicates();
    if (library) {
        // The loop appends to `candidates`, so it walks a copy. The "Shared" folders come after
        // all the main ones, and the system folder is the last resort.
        const QStringList base = candidates;
        for (const QString& c : base)
            candidates.append(join(c, QStringLiteral("Shared")));
        candidates.append(qv::platform::systemFolder());
    }
    for (const QString& c : candidates) {
        const QString full = join(c, name);
        if (QFileInfo::exists(full)) {
            out = full;
            return 1;
        }
    }
    return 0;
}

// The caller's folder is tried last here, after the current, shared and system folders. `out`
// keeps its old content when nothing is found.
int xfFindFileInSearchFolders(const QString& name, const QString& folder, QString& out)
{
    QString shared;
    xfGetSharedComponentsFolder(shared);
    const QStringList folders = {QDir::currentPath(), shared, qv::platform::systemFolder(), folder};
    for (const QString& f : folders) {
        if (f.isEmpty())
            continue;
        const QString full = join(f, name);
        if (QFileInfo::exists(full)) {
            out = full;
            return 1;
        }
    }
    return 0;
}

// The reverse preference: the caller's folder comes first and the current folder last, if at all.
// The answer is the folder, without the file name.
int xfFindFileInSystemFolders(const QString& name, const QString& folder, QString& outFolder, int skipCurrent)
{
    QString shared;
    xfGetSharedComponentsFolder(shared);
    QStringList folders = {folder, shared, qv::platform::systemFolder()};
    if (!skipCurrent)
        folders.append(QDir::currentPath());
    for (const QString& f : folders) {
        if (!f.isEmpty() && QFileInfo::exists(join(f, name))) {
            outFolder = f;
            return 1;
        }
    }
    return 0;
}

QString xfLocalCatalogPath(const QString& defaultFolder, const QString& configuredPath)
{
    if (configuredPath.isEmpty())
        return join(defaultFolder, QStringLiteral("catalog.xml"));
    // A fresh object has no folders remembered, so the current ones are used. A relative
    // configured path is not placed below `defaultFolder`.
    xfPlaceholderFolders placeholders;
    QString out;
    placeholders.Expand(out, configuredPath);
    return out;
}

// --- placeholders ------------------------------------------------------------

const char* const xfPlaceholderFolders::kPlaceholders[kCount] = {
    "%MAININSTALLFOLDER%",   "%PROGRAMFILESFOLDER%",     "%COMMONAPPDATAFOLDER%", "%COMMONLOGSFOLDER%",
    "%TEMPFOLDER%",          "%DESKTOPFOLDER%",          "%COMMONDESKTOPFOLDER%", "%JVQWORKINGFOLDER%",
    "%JVQRESOURCEFOLDER%",   "%SHAREDCOMPONENTSFOLDER%", "%SYSTEMFOLDER%",        "%WINPROGRAMFILESFOLDER%",
};

// Folders are looked up when their placeholder occurs and are then remembered in m_folders.
// Replacement runs in table order over the growing result, so a folder text that holds a later
// placeholder is expanded in turn.
void xfPlaceholderFolders::Expand(QString& out, const QString& text)
{
    out = text.trimmed();
    for (int i = 0; i < kCount; ++i) {
        const QString placeholder = QLatin1String(kPlaceholders[i]);
        // Skipping absent placeholders also avoids side effects, since some of the lookups below
        // create folders or write to the registry.
        if (!out.contains(placeholder, Qt::CaseSensitive))
            continue;
        QString& folder = m_folders[i];
        // A lookup that gave nothing is tried again next time, because empty means "not yet
        // known".
        if (folder.isEmpty() || m_alwaysRefresh) {
            // The case numbers are positions in kPlaceholders, so 3 is "%COMMONLOGSFOLDER%". Table
            // and switch must change together.
            switch (i) {
            case 0: xfGetMainInstallFolder(folder); break;
            case 1: xfGetProgramFilesFolder(folder, 0); break;
            case 2: xfGetAppDataFolder(folder); break;
            case 3: xfGetLogFolder(folder); break;
            case 4: folder = QDir::tempPath(); break;
            case 5:
            case 6: // freedesktop has no machine-wide desktop: the user's own
                folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
                break;
            case 7: xfGetJvqWorkingFolder(folder); break;
            case 8: xfGetJvqResourceFolder(folder); break;
            case 9: xfGetSharedComponentsFolder(folder); break;
            case 10: folder = qv::platform::systemFolder(); break;
            case 11: folder = qv::platform::programFilesRoot(); break;
            }
            // The text brings its own separator: with "/tmp/" cut to "/tmp", "%TEMPFOLDER%/a"
            // becomes "/tmp/a". The root "/" is kept.
            while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
                folder.chop(1);
        }
        // With no folder known the placeholder stays visible in the result.
        if (!folder.isEmpty())
            out.replace(placeholder, folder, Qt::CaseSensitive);
    }
}
