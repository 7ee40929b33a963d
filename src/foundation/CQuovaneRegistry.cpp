/*
 * Chooses one of two registry roots for the process and reads and writes product values below it.
 * xfGetProductRootPath runs xfDetectProductRoot, which settles g_rootPath and g_rootName once and
 * again on request, and the class methods take the root from there. Reads of root and application
 * values meet in readUnderRoot, which can fall back to the maker's root; writeUnderRoot makes a
 * missing root key before it writes. Both build the full path and pass it to ReadValue or
 * WriteValue, which connect, open, act and close within one call.
 */
#include "foundation/CQuovaneRegistry.h"

#include "foundation/xfProductFolders.h"

using qv::platform::Hive;

namespace {

// Process-wide root state: user-interface thread only, like its users.
QString g_rootPath;
QString g_rootName;
int g_folderValuesComplete = 0;
int g_redetect = 0;

const QString& productRoot()
{
    static const QString s = QString::fromLatin1(kProductRootPath);
    return s;
}

const QString& makerRoot()
{
    static const QString s = QString::fromLatin1(kMakerRootPath);
    return s;
}

// An empty application means the root key itself, without a trailing backslash, so root values and
// application values can share the methods below.
QString underRoot(const QString& root, const QString& application)
{
    return application.isEmpty() ? root : root + QLatin1Char('\\') + application;
}

} // namespace

int xfProductFolderValuesComplete() { return g_folderValuesComplete; }
void xfSetProductFolderValuesComplete(int complete) { g_folderValuesComplete = complete; }
void xfRequestProductRootDetection(int request) { g_redetect = request; }

QString xfGetProductRootPath()
{
    xfDetectProductRoot();
    return g_rootPath;
}

QString xfGetProductRootName()
{
    xfDetectProductRoot();
    return g_rootName;
}

// Path and name are set apart, so a caller that changes the root sets both. What is set before
// detection has run, or while a new one is requested, is replaced at the next getter call.
void xfSetProductRootPath(const QString& path) { g_rootPath = path; }
void xfSetProductRootName(const QString& name) { g_rootName = name; }

void xfDetectProductRoot()
{
    if (g_folderValuesComplete == 1 && !g_redetect)
        return;
    // Both flags are settled before the work, so a getter called while detection runs returns at
    // once instead of starting it again.
    g_folderValuesComplete = 1;
    g_redetect = 0;
    g_rootPath = productRoot();
    g_rootName = QStringLiteral("Quovane");
    CQuovaneRegistry reg;
    // The maker's root is taken only when the product key cannot be opened and the maker's can;
    // with neither present the product root stands.
    if (!reg.KeyExists(productRoot()) && reg.KeyExists(makerRoot())) {
        g_rootPath = makerRoot();
        g_rootName = QStringLiteral("ZQD Srl");
    }
    xfRecomputeProductFolderValues();
}

// With the product root current, "App\Setup" gives "Software\Quovane\App\Setup".
void xfFormatProductKeyPath(QString& out, const QString& relative)
{
    out = xfGetProductRootPath() + QLatin1Char('\\') + relative;
}

CQuovaneRegistry::CQuovaneRegistry() = default;
CQuovaneRegistry::~CQuovaneRegistry() = default;

int CQuovaneRegistry::Connect(Hive hive)
{
    // Only the machine hive holds product keys.
    return CZQDSecureableRegistry::Connect(hive);
}

int CQuovaneRegistry::CreateKey(const QString& subkey)
{
    Connect(Hive::Machine);
    return CZQDSecureableRegistry::CreateKey(subkey);
}

int CQuovaneRegistry::Open(const QString& subkey, quint32 access)
{
    // "Software\ZQD Srl\App" gives the product variant "Software\Quovane\App" and stays as it is
    // for the maker variant. A path that holds neither root gives two equal variants.
    m_productVariant = subkey;
    m_productVariant.replace(makerRoot(), productRoot(), Qt::CaseInsensitive);
    m_makerVariant = subkey;
    m_makerVariant.replace(productRoot(), makerRoot(), Qt::CaseInsensitive);
    m_access = access;
    if (access == kKeyRead) {
        if (CZQDSecureableRegistry::Open(m_productVariant, access))
            return 1;
        return CZQDSecureableRegistry::Open(m_makerVariant, access);
    }
    // The maker variant is opened just to learn whether it can be. The product variant has to come
    // last because it is the key left open for the caller.
    const int a = CZQDSecureableRegistry::Open(m_makerVariant, access);
    CZQDSecureableRegistry::Close();
    Connect(m_hiveId);
    const int b = CZQDSecureableRegistry::Open(m_productVariant, access);
    return a && b ? 1 : 0;
}

int CQuovaneRegistry::CreateSecuredKey(const QString& subkey)
{
    Connect(Hive::Machine);
    return CZQDSecureableRegistry::CreateSecuredKey(subkey);
}

// The calls must name the base class: this class's Open would turn to the other root when a key is
// missing, and its QueryValue would come back here through readUnderRoot without end.
int CQuovaneRegistry::ReadValue(const QString& subkey, const QString& name, QString& out)
{
    Connect(Hive::Machine);
    if (!CZQDSecureableRegistry::Open(subkey, kKeyRead))
        return 0;
    const int ok = CZQDSecureableRegistry::QueryValue(name, out);
    Close();
    return ok;
}

int CQuovaneRegistry::WriteValue(const QString& subkey, const QString& name, const QString& value)
{
    Connect(Hive::Machine);
    if (!CZQDSecureableRegistry::Open(subkey, kKeyWrite))
        return 0;
    const int ok = CZQDSecureableRegistry::SetValue(name, value);
    Close();
    return ok;
}

// With the product root current, a value that exists only under the maker's root is still
// returned, but the current root does not change; a hit there chooses the root only while none is
// set. With the maker's root current, the product root is not tried.
int CQuovaneRegistry::readUnderRoot(const QString& application, const QString& name, QString& out)
{
    const QString root = xfGetProductRootPath();
    bool read = false;
    if (root.isEmpty() || root == productRoot()) {
        if (ReadValue(underRoot(productRoot(), application), name, out)) {
            read = true;
            g_rootPath = productRoot();
            g_rootName = QStringLiteral("Quovane");
        }
    }
    // Not tried (the maker's root is current) or not found under the product root.
    if (!read) {
        if (ReadValue(underRoot(makerRoot(), application), name, out)) {
            read = true;
            if (root.isEmpty()) {
                g_rootPath = makerRoot();
                g_rootName = QStringLiteral("ZQD Srl");
            }
        }
    }
    return read ? 1 : 0;
}

int CQuovaneRegistry::QueryValue(const QString& name, QString& out)
{
    return readUnderRoot(QString(), name, out);
}

int CQuovaneRegistry::GetApplicationValue(const QString& application, const QString& name, QString& out)
{
    return readUnderRoot(application, name, out);
}

int CQuovaneRegistry::KeyExists(const QString& subkey)
{
    Connect(Hive::Machine);
    const int ok = CZQDSecureableRegistry::Open(subkey, kKeyRead);
    Close();
    return ok;
}

int CQuovaneRegistry::RootValueExists(const QString& name)
{
    QString discard;
    return QueryValue(name, discard);
}

int CQuovaneRegistry::ApplicationValueExists(const QString& application, const QString& name)
{
    QString discard;
    return GetApplicationValue(application, name, discard);
}

// Makes only the root key when it is missing, never the application key; CreateApplicationKey does
// that.
int CQuovaneRegistry::writeUnderRoot(const QString& rootPath, const QString& application, const QString& name,
                                     const QString& value)
{
    if (!KeyExists(rootPath))
        CreateSecuredKey(rootPath);
    return WriteValue(underRoot(rootPath, application), name, value);
}

int CQuovaneRegistry::CreateApplicationKey(const QString& application)
{
    return CreateSecuredKey(underRoot(xfGetProductRootPath(), application));
}

int CQuovaneRegistry::SetRootValue(const QString& name, const QString& value)
{
    const QString root = xfGetProductRootPath();
    // A current root that is neither empty nor the product root counts as the maker's.
    return writeUnderRoot(root.isEmpty() || root == productRoot() ? productRoot() : makerRoot(), QString(), name,
                          value);
}

int CQuovaneRegistry::SetApplicationValue(const QString& application, const QString& name, const QString& value)
{
    const QString root = xfGetProductRootPath();
    return writeUnderRoot(root.isEmpty() || root == productRoot() ? productRoot() : makerRoot(), application, name,
                          value);
}

int CQuovaneRegistry::SetRootValueInBothRoots(const QString& name, const QString& value)
{
    int result = 1;
    const QString root = xfGetProductRootPath();
    if (root.isEmpty() || root == productRoot())
        result = writeUnderRoot(productRoot(), QString(), name, value);
    // The maker's key is updated only if it already exists. WriteValue stands first in the
    // condition so that it runs even after a failed product write; one failure makes the result 0.
    if (KeyExists(makerRoot()))
        result = WriteValue(makerRoot(), name, value) && result ? 1 : 0;
    return result;
}

int xfSetApplicationInstallInfo(const QString& application, const QString& installFolder, const QString& fileName)
{
    CQuovaneRegistry reg;
    if (!reg.KeyExists(xfGetProductRootPath()) || !reg.CreateApplicationKey(application))
        return 0;
    int ok = reg.SetApplicationValue(application, QStringLiteral("DirectoryInstallazione"), installFolder);
    // The same folder is stored under two names, and the functions below read this one. With &=
    // the later values are still tried after a failure, and one 0 makes the result 0.
    ok &= reg.SetApplicationValue(application, QStringLiteral("InstallDirectory"), installFolder);
    ok &= reg.SetApplicationValue(application, QStringLiteral("Filename"), fileName);
    return ok;
}

int xfGetApplicationInstallDirectory(const QString& application, QString& out)
{
    CQuovaneRegistry reg;
    return reg.GetApplicationValue(application, QStringLiteral("InstallDirectory"), out);
}

// "/opt/app" and "/opt/app/" with the file "run" both give "/opt/app/run". When either value is
// missing, `out` is left alone.
int xfGetApplicationExecutablePath(const QString& application, QString& out)
{
    CQuovaneRegistry reg;
    QString folder, file;
    if (!reg.GetApplicationValue(application, QStringLiteral("InstallDirectory"), folder)
        || !reg.GetApplicationValue(application, QStringLiteral("Filename"), file))
        return 0;
    out = folder.endsWith(QLatin1Char('/')) ? folder + file : folder + QLatin1Char('/') + file;
    return 1;
}

int xfDisableRegistryVirtualization(const QString&)
{
    return 0;
}

// Asking for the root path can start a detection.
int xfDisableRootVirtualization()
{
    return xfDisableRegistryVirtualization(xfGetProductRootPath());
}
