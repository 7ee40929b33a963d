/*
 * Finds the program or control file behind a component code and downloads it from the gateway when
 * it is missing. GetComponentPath drives the work: it looks the code up in the tables, picks a
 * path, calls InstallComponent when no file is there, then registers controls and caches the path.
 * InstallComponent fetches a signed package description first and takes the component only if its
 * size and SHA-256 match the entry. The last error text and the setup hooks are shared by the
 * whole process, while the marks for running lookups are kept per thread.
 */
#include "environment/xfComponentPaths.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfProcessUtils.h"
#include "host/xfSignOnServices.h"
#include "host/xfUserProfileRequest.h"
#include "platform/PrivateProfile.h"
#include "platform/ProductRoots.h"
#include "platform/RegistryHive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <utility>
#include <cstdio>
#include <memory>

namespace {

// Each row holds the code, the registration name, the local file, the gateway file and up to two
// companion codes, with 0 for none. A row without a gateway file is one of our own programs,
// looked for on disk and not downloaded. Code 14 brings in 10 and 11, and 24 and 25 name each
// other.
constexpr std::array<xfComponentInfo, 22> kComponents{{
    {1, "QSOBROKER", "qv-objbroker", nullptr, 0, 0},
    {2, "QSSQLBROKER", "qv-sqlrun", nullptr, 0, 0},
    {3, "QSMAILAGNT", "QSMAILAGNT.EXE", "QSMAILAGNT.EXE", 0, 0},
    {4, "QSDSPLDR", "QSDSPLDR.exe", "QSDSPLDR.EXE", 0, 0},
    {5, "QS400HELP", "qv-helpagent", nullptr, 0, 0},
    {6, "QSEOLEOB", "QSEOLEOB.EXE", "QSEOLEOB.EXE", 0, 0},
    {7, "QSACTDC", "QSACTDC.EXE", "QSACTDC.EXE", 0, 0},
    {8, "QSOVIEW", "QSOVIEW.EXE", "QSOVIEW.EXE", 0, 0},
    {9, "QSHTMLCNV", "qv-convert", nullptr, 0, 0},
    {10, "QSIMGCNV", "QSIMGCNV.EXE", "QSIMGCNV.EXE", 0, 0},
    {11, "QSIMGLIB", "QSIMGLIB.DLL", "QSIMGLIB.DLL", 0, 0},
    {12, "QSDIALER", "QSDIALER.OCX", "QSDIALER.OCX", 0, 0},
    {13, "ZQDICONS", "ZQDICONS.DLL", "ZQDICONS.DLL", 0, 0},
    {14, "QSSCANNER", "QSSCANNER.OCX", "QSSCANNER.OCX", 10, 11},
    {16, "ZXHTML", "ZXHTML.OCX", "ZXHTML.OCX", 0, 0},
    {23, "QVNOTIFYAGENT", "QVNOTIFYAGENT.EXE", "QVNOTIFYAGENT.EXE", 0, 0},
    {24, "ZSIGNER", "qv-signer", nullptr, 25, 0},
    {25, "QVSIGNER", "qv-signer", nullptr, 24, 0},
    {26, "ZDIGITALSIGNER", "ZDIGITALSIGNER.EXE", "ZDIGITALSIGNER.EXE", 27, 0},
    {27, "ZSigner", "ZSIGNER.DLL", "ZSIGNER.DLL", 0, 0},
    {28, "ZWCONTROL", "ZWCONTROL.OCX", "ZWCONTROL.OCX", 0, 0},
    {29, "TX16", "TX16RES.PKG", "TX16RES.PKG", 0, 0},
}};
constexpr std::array<xfComponentInfo, 2> kMore{{
    {30, "QVMVIEWER", "QVMVIEWER.EXE", "QVMVIEWER.EXE", 0, 0},
    // Our own program, built beside the client: never downloaded.
    {31, "QVFILEMAN", "qv-filemanager", nullptr, 0, 0},
}};
// Code 18 has no file at all; GetComponentPath answers 1 for it and leaves the caller's path as it
// was.
constexpr xfComponentInfo kPlainText{18, nullptr, nullptr, nullptr, 0, 0};

// These deleters let unique_ptr free the OpenSSL objects on each early return of the signature
// check.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct MdFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

} // namespace

// Returns a pointer into static tables, so the caller must not free it. Codes that are not listed,
// such as 15 or 17, give null.
const xfComponentInfo* xfFindComponent(int code)
{
    if (code == 18)
        return &kPlainText;
    for (const auto& c : kComponents)
        if (c.code == code)
            return &c;
    for (const auto& c : kMore)
        if (c.code == code)
            return &c;
    return nullptr;
}

// The first candidate that is an executable file wins. When none is, the program folder's path is
// returned even though nothing usable is there, so callers must still test the file.
QString xfOwnComponentFile(const QString& installFolder, const QString& programFolder, const QString& name)
{
    const QString inProgramFolder = programFolder.isEmpty() ? name
        : programFolder.endsWith(QLatin1Char('/'))          ? programFolder + name
                                                            : programFolder + QLatin1Char('/') + name;
    // Beside the install folder first, then the program folder (a build
    // tree's own programs win over an older install at the prefix), then
    // the prefix.
    QStringList candidates;
    for (const QString& folder :
         qv::platform::installedFolders(installFolder, QString::fromLatin1(qv::platform::kPrivateProgramsFolder)))
        candidates << folder + QLatin1Char('/') + name;
    // With install folders A and B the order becomes A, program folder, B. Position 1 relies on
    // installedFolders giving at least one folder for a non-empty install folder.
    candidates.insert(installFolder.isEmpty() ? 0 : 1, inProgramFolder);
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    return inProgramFolder;
}

QString xfLocalProgramName(const QString& gatewayFile)
{
    // The gateway still serves the live-update program and the client under
    // their old file names; here they are our own programs.
    if (gatewayFile.compare(QLatin1String("RENUVO.EXE"), Qt::CaseInsensitive) == 0
        || gatewayFile.compare(QLatin1String("QV400UP.EXE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("qv400up");
    if (gatewayFile.compare(QLatin1String("QUOVANE400.EXE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Quovane400");
    return gatewayFile;
}

bool xfInstallFolderUpdatable(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isWritable())
        return false;
    // The system's program trees belong to the package manager, also for
    // root, who may write there.
    const QString real = info.canonicalFilePath();
    for (const char* system : {"/usr/", "/opt/"})
        if (real.startsWith(QLatin1String(system)))
            return false;
    // For a folder the user owns, the owner's write bit decides. This matters for root, for whom
    // isWritable holds even when that bit is off.
    if (info.ownerId() == uint(getuid()))
        return info.permissions().testFlag(QFileDevice::WriteOwner);
    return true;
}

// Picks the first private programs folder when it exists on disk and falls back to the install
// folder itself. xfFetchedComponentFile uses it to choose where downloads go.
QString xfInstallDataFolder(const QString& installFolder)
{
    if (installFolder.isEmpty())
        return installFolder;
    const QString library = qv::platform::installedFolders(
        installFolder, QString::fromLatin1(qv::platform::kPrivateProgramsFolder)).value(0);
    return !library.isEmpty() && QFileInfo(library).isDir() ? library : installFolder;
}

// Returns true only for a signature that matches the whole file. An empty signature or key, a key
// that is not readable PEM and a file that cannot be opened all give false, with no word on which
// it was.
bool xfVerifyDetachedSignature(const QString& file, const QByteArray& signature, const QByteArray& publicKeyPem)
{
    if (signature.isEmpty() || publicKeyPem.isEmpty())
        return false;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return false;
    // RSA and EC keys sign the SHA-256 digest; Ed25519 and Ed448 hash the
    // data themselves and take no digest.
    const int type = EVP_PKEY_get_base_id(key.get());
    const EVP_MD* digest = (type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448) ? nullptr : EVP_sha256();
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, digest, nullptr, key.get()) != 1)
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // One-shot verification covers every key type (Ed25519 included).
    const QByteArray data = in.readAll();
    // EVP_DigestVerify gives 1 for a match, 0 for a mismatch and may give a negative value on
    // errors, so the result must be compared with 1 and not used as a truth value.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                            size_t(data.size()))
        == 1;
}

// An unreadable file gives an empty array, which can never equal a 32-byte digest. Callers must
// therefore check that the expected digest has its full length before comparing.
QByteArray xfFileSha256(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&in))
        return {};
    return hash.result();
}

// Matches by prefix and keeps whatever follows it, so details added after a known reason survive
// the translation. A text with no known prefix comes back unchanged.
QString xfComponentRefusalText(const QString& why)
{
    const std::pair<const char*, const char*> words[] = {
        {xfComponentRefusal::kDowngrade, "versione più vecchia di quella installata"},
        {xfComponentRefusal::kContent, "non è il file firmato dall'editore con questo nome"},
        {xfComponentRefusal::kNotDescribed, "non è nella descrizione firmata del pacchetto"},
        {xfComponentRefusal::kUnsignedDescription, "descrizione del pacchetto non firmata dall'editore"},
        {xfComponentRefusal::kNoKey, "nessuna chiave dell'editore configurata"},
        {xfComponentRefusal::kDownloadFailed, "trasferimento non riuscito"},
    };
    for (const auto& [text, italian] : words)
        if (why.startsWith(QLatin1String(text)))
            return QString::fromUtf8(italian) + why.mid(qsizetype(qstrlen(text)));
    return why;
}

bool xfSignedDescription::Adopt(const QString& path, const QByteArray& signature, const QByteArray& publicKeyPem,
                                QString& error)
{
    // The flag drops before any check, so a failed call on an object that was valid before leaves
    // it invalid. Entry, EntryForFile and Number read the file only while m_valid is set.
    m_path = path;
    m_valid = false;
    if (publicKeyPem.isEmpty()) {
        error = QString::fromLatin1(xfComponentRefusal::kNoKey);
        return false;
    }
    if (!xfVerifyDetachedSignature(path, signature, publicKeyPem)) {
        error = QString::fromLatin1(xfComponentRefusal::kUnsignedDescription);
        return false;
    }
    m_valid = true;
    error.clear();
    return true;
}

bool xfSignedDescription::Fetch(const QString& url, const QString& path, const QByteArray& publicKeyPem,
                                const xfComponentDownload& download, QString& error)
{
    m_path = path;
    m_valid = false;
    if (publicKeyPem.isEmpty()) {
        error = QString::fromLatin1(xfComponentRefusal::kNoKey);
        return false;
    }
    const QString sigPath = path + QStringLiteral(".sig");
    // Copies left by an earlier run go first, so that a failed transfer cannot leave an old
    // description or signature to be read as the new one.
    QFile::remove(path);
    QFile::remove(sigPath);
    if (download(url, path) <= 0) {
        QFile::remove(path);
        error = QString::fromLatin1(xfComponentRefusal::kDownloadFailed);
        return false;
    }
    // A signature that cannot be fetched stays empty, and Adopt then refuses the description. At
    // most 64 KiB of it is read.
    QByteArray signature;
    if (download(url + QStringLiteral(".sig"), sigPath) > 0) {
        QFile sig(sigPath);
        if (sig.open(QIODevice::ReadOnly))
            signature = sig.read(64 * 1024);
    }
    QFile::remove(sigPath);
    if (!Adopt(path, signature, publicKeyPem, error)) {
        // A refused description is deleted at once, so after a failed Fetch no file remains at
        // this path for a later reader.
        QFile::remove(path);
        xfTrace(QStringLiteral("Package description %1 refused: %2").arg(url, error));
        return false;
    }
    return true;
}

bool xfSignedDescription::Entry(const QString& section, const QString& fileName, xfSignedFile& entry,
                                QString& error) const
{
    // The caller's entry is emptied first and filled only after all checks pass, so a failure
    // never leaves half an entry behind.
    entry = xfSignedFile{};
    const QString notDescribed = QString::fromLatin1(xfComponentRefusal::kNotDescribed);
    if (!m_valid || section.isEmpty()) {
        error = QString::fromLatin1(xfComponentRefusal::kUnsignedDescription);
        return false;
    }
    const auto name = qv::platform::readProfileValue(m_path, section, QStringLiteral("NomeFile"));
    // A section without "NomeFile" names its file by itself, as the packet
    // reader does.
    const QString described = name ? name->trimmed() : section;
    // The section list must be checked as well: without "NomeFile" the section's name stands in
    // for the file name, so a section that does not exist could pass the name comparison.
    if (!qv::platform::profileSectionNames(m_path).contains(section, Qt::CaseInsensitive)
        || described.compare(fileName, Qt::CaseInsensitive) != 0) {
        error = notDescribed;
        return false;
    }
    const auto size = qv::platform::readProfileValue(m_path, section, QStringLiteral("DimensioneFile"));
    const auto hash = qv::platform::readProfileValue(m_path, section, QStringLiteral("SHA256"));
    bool sizeOk = false;
    const qint64 bytes = size ? size->trimmed().toLongLong(&sizeOk) : -1;
    const QByteArray digest = hash ? QByteArray::fromHex(hash->trimmed().toLatin1()) : QByteArray();
    // QByteArray::fromHex skips characters that are not hex digits, so the text length is tested
    // beside the decoded length: 64 digits written with blanks between them decode to 32 bytes but
    // are refused. A missing hash gives an empty digest, which ends the test before hash is
    // dereferenced.
    if (!sizeOk || bytes < 0 || digest.size() != 32 || hash->trimmed().size() != 64) {
        error = notDescribed;
        return false;
    }
    entry.section = section;
    entry.fileName = described;
    entry.version = qv::platform::readProfileValue(m_path, section, QStringLiteral("FileVersion")).value_or(QString());
    entry.size = bytes;
    entry.sha256 = digest;
    error.clear();
    return true;
}

// Searches by "NomeFile" alone, so sections without that key are passed over here. The first
// section naming the file decides: if its size or hash is unusable, Entry fails and no later
// section is tried.
bool xfSignedDescription::EntryForFile(const QString& fileName, xfSignedFile& entry, QString& error) const
{
    if (m_valid) {
        for (const QString& section : qv::platform::profileSectionNames(m_path)) {
            const auto name = qv::platform::readProfileValue(m_path, section, QStringLiteral("NomeFile"));
            if (name && name->trimmed().compare(fileName, Qt::CaseInsensitive) == 0)
                return Entry(section, fileName, entry, error);
        }
        error = QString::fromLatin1(xfComponentRefusal::kNotDescribed);
        return false;
    }
    error = QString::fromLatin1(xfComponentRefusal::kUnsignedDescription);
    return false;
}

// Reads a number from the version section. -1 stands for an invalid description, a missing key,
// text that is not a number and a negative number alike, so 0 is a real value.
qint64 xfSignedDescription::Number(const QString& key) const
{
    if (!m_valid)
        return -1;
    const auto value = qv::platform::readProfileValue(m_path, QString::fromLatin1(xfVersionSection), key);
    if (!value)
        return -1;
    bool ok = false;
    const qint64 n = value->trimmed().toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

// Downloads to a temporary file, checks it against the signed entry and only then renames it over
// the target. Up to the rename a failure leaves the installed file untouched, removes the
// temporary one and puts the reason in error.
bool xfInstallVerifiedComponent(const QString& url, const QString& path, const xfSignedFile& expected,
                                const xfComponentDownload& download, const QString& version, QString& error)
{
    error.clear();
    if (expected.sha256.size() != 32 || expected.size < 0) {
        error = QString::fromLatin1(xfComponentRefusal::kNotDescribed);
        xfTrace(QStringLiteral("Component %1 refused: %2").arg(url, error));
        return false;
    }
    const QFileInfo target(path);
    QDir().mkpath(target.absolutePath());
    // The temporary file sits in the target's own folder because rename cannot cross file systems.
    // QSACTDC.EXE is fetched as @QVQSACTDC.EXE.part.
    const QString temp = target.absolutePath() + QStringLiteral("/@QV") + target.fileName() + QStringLiteral(".part");
    QFile::remove(temp);
    auto fail = [&](const QString& why) {
        QFile::remove(temp);
        error = why;
        xfTrace(QStringLiteral("Component %1 refused: %2").arg(url, why));
        return false;
    };
    const qint64 written = download(url, temp);
    // The size on disk is compared with the count the download reported, so a file cut short after
    // the transfer is caught before any hashing.
    const qint64 size = QFileInfo(temp).size();
    if (written <= 0 || size <= 0)
        return fail(QString::fromLatin1(xfComponentRefusal::kDownloadFailed));
    if (size != written || size > xfComponentMaxBytes)
        return fail(QStringLiteral("size check failed"));
    // The name, the size and the bytes must be the ones the publisher
    // signed together: another signed file under this name is refused.
    if (size != expected.size || xfFileSha256(temp) != expected.sha256)
        return fail(QString::fromLatin1(xfComponentRefusal::kContent));
    // One step: the old file stays whole until the new one takes its name.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QStringLiteral("the file cannot be put in place"));
    // The mode is replaced, not extended: the owner may read, write and run the file, and group
    // and others get nothing. Other file types keep the mode they were downloaded with.
    if (path.endsWith(QLatin1String(".EXE"), Qt::CaseInsensitive))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The marker is written after the file is in place, so it does not announce a version that was
    // not installed. Failing to write it does not fail the installation, and an empty version
    // writes none.
    if (!version.isEmpty()) {
        QSaveFile marker(path + QStringLiteral(".ver"));
        if (marker.open(QIODevice::WriteOnly)) {
            marker.write(version.toUtf8());
            marker.commit();
        }
    }
    return true;
}

// --- the environment's component lookup -----------------------------------------

namespace {

xfComponentSetupHooks& setupHooks()
{
    static xfComponentSetupHooks hooks;
    return hooks;
}

// Written by InstallComponent, cleared at the start of a lookup and shown by reportComponentError.
// Nested lookups use the same text, so a caller that needs its own error must save it around them.
QString& lastComponentError()
{
    static QString text;
    return text;
}

// Codes whose lookup is under way on this thread: companions name each other
// (24 and 25), and a failed download must not start the pair over and over.
std::array<bool, 256>& lookupsUnderWay()
{
    // Indexed by component code after a check against the size of m_componentPaths only, so this
    // array must not be the smaller of the two.
    thread_local std::array<bool, 256> busy{};
    return busy;
}

QString joinFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool fileExists(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

// Only the digital signer's release carries codes 26 and 27 as local files.
bool localFileAllowed(int code, const xf400EnvironmentControl& env)
{
    if (code != 26 && code != 27)
        return true;
    return env.GetGatewayLibrary() == QLatin1String(xfDigitalSignerLibrary);
}

// Names the control class that must be registered once the file is found. Null means no such step;
// code 29 is registered separately in GetComponentPath.
const char* progIdOf(int code)
{
    switch (code) {
    case 16:
        return "ZXHTML.ZXhtmlCtrl.1";
    case 28:
        return "ZWCONTROL.ZWControlCtrl.1";
    default:
        return nullptr;
    }
}

void reportComponentError(int code)
{
    QString text = QStringLiteral("Error access component code %1").arg(code);
    if (!lastComponentError().isEmpty())
        text += QLatin1Char('\n') + lastComponentError();
    xfGetSignOnServices().MessageBox(text, xfSignOnServices::Error);
}

} // namespace

// The key is a file named in the settings and is read anew on each call. No setting, a missing or
// unreadable file or one over 64 KiB gives an empty key, with which Fetch refuses before
// downloading anything.
QByteArray xfComponentPublisherKey()
{
    const QString file = xfGetProfileString(QString::fromLatin1(xfSettings::kSectionApplications),
                                            QString::fromLatin1(xfComponentPublisherKeySetting), QString());
    if (file.isEmpty())
        return {};
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > 64 * 1024)
        return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

// Looks only at the class entry and its CLSID key. It does not tell whether the server's file
// exists; xfIsComServerInstalled does.
bool xfIsProgIdRegistered(const QString& progId)
{
    if (progId.isEmpty())
        return false;
    const qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
    const QString key = QStringLiteral("Software\\Classes\\%1").arg(progId);
    return machine.keyExists(key) && machine.keyExists(key + QStringLiteral("\\CLSID"));
}

// Follows the registry from the program ID to its class ID, from there to the InprocServer32 path,
// and ends at the file itself. A blank value or missing key at any step gives false.
bool xfIsComServerInstalled(const QString& progId)
{
    if (progId.isEmpty())
        return false;
    const qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
    QString classId;
    if (!machine.readString(QStringLiteral("Software\\Classes\\%1\\CLSID").arg(progId), QString(), classId)
        || classId.trimmed().isEmpty())
        return false;
    QString server;
    if (!machine.readString(QStringLiteral("Software\\Classes\\CLSID\\%1\\InprocServer32").arg(classId.trimmed()),
                            QString(), server)
        || server.trimmed().isEmpty())
        return false;
    return QFileInfo(server.trimmed()).isFile();
}

bool xfIsTextControlInstalled()
{
    return xfIsComServerInstalled(QStringLiteral("TIS.TX.TextControl.16"));
}

// Turns the registration result into 1 for success and 0 for failure or an empty path.
int RegisterActiveXFile(const QString& path)
{
    if (path.isEmpty())
        return 0;
    return xfRegisterServer(path) > 0 ? 1 : 0;
}

void xfSetComponentSetupHooks(xfComponentSetupHooks hooks)
{
    setupHooks() = std::move(hooks);
}

QString xfLastComponentError()
{
    return lastComponentError();
}

// Gives the gateway folder that components are fetched from, or an empty string when there is no
// host or the library name is not valid; InstallComponent then stops. When a release version is
// required the library becomes a subfolder, so QVLIB gives applet/QVLIB.
QString xfComponentAppletFolder()
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    const QString host = env.GetHostAndPort();
    if (host.isEmpty())
        return {};
    if (!env.IsReleaseVersionRequired())
        return QStringLiteral("http://%1/quovane400/applet").arg(host);
    // The library comes from the gateway: it names a folder only when it is
    // a plain IBM i name.
    const QString library = env.GetGatewayLibrary();
    if (!xfIsValidIbmiName(library))
        return {};
    return QStringLiteral("http://%1/quovane400/applet/%2").arg(host, library);
}

// Returns where the file is or should be put, so the path need not exist yet. The program folder
// is used when a release version is required, when the file is already there or when the install
// folder is not absolute; otherwise the install data folder is.
QString xfFetchedComponentFile(const QString& localFile)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    const QString programs = joinFolder(env.GetProgramDirectory(), localFile);
    if (env.IsReleaseVersionRequired() || QFileInfo(programs).isFile())
        return programs;
    const QString install = env.GetInstallDirectory();
    return QFileInfo(install).isAbsolute() ? joinFolder(xfInstallDataFolder(install), localFile) : programs;
}

// Returns 1 when the component is available and 0 otherwise. Only successes are cached, so a
// failed lookup tries again, download included, on the next call. A message appears only when
// reportError is set.
int xf400EnvironmentControl::GetComponentPath(int code, QString& path, int reportError)
{
    if (code < 0 || code >= int(m_componentPaths.size())) {
        if (reportError)
            reportComponentError(code);
        return 0;
    }
    const size_t slot = size_t(code);
    // A cached path is returned without looking at the disk again.
    if (m_componentFound[slot]) {
        path = m_componentPaths[slot];
        return 1;
    }
    const xfComponentInfo* info = xfFindComponent(code);
    if (!info) {
        if (reportError)
            reportComponentError(code);
        return 0;
    }
    if (code == 18)
        return 1;
    const QString textControl = QString::fromLatin1(xfTextControlProgId);
    // As the control is already registered no file is needed, and path keeps the caller's value
    // although the answer is 1.
    if (code == 29 && xfIsProgIdRegistered(textControl))
        return 1;
    auto& busy = lookupsUnderWay();
    // Reached when a companion leads back here: 24 looks up 25, which looks up 24 again and gets 0
    // at once instead of starting another download.
    if (busy[slot])
        return 0;
    busy[slot] = true;
    // Clears the mark on every way out of the function. Without it an early return would block
    // this code on the thread for good.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{busy[slot]};

    // Code 28 needs the text control, so 29 is looked up first. This happens before the error text
    // is cleared, so when 29 fails its reason stays readable through xfLastComponentError.
    if (code == 28 && !xfIsProgIdRegistered(textControl)) {
        QString scratch;
        if (!GetComponentPath(29, scratch, 0))
            return 0;
    }

    lastComponentError().clear();
    path.clear();
    const QString registration = info->registrationName ? QString::fromLatin1(info->registrationName) : QString();
    QString registered;
    // A registered path wins over the tables. Next come our own programs, then files from the
    // gateway. Codes 26 and 27 leave path empty unless the gateway library is the digital
    // signer's.
    if (!registration.isEmpty() && xfGetApplicationExecutablePath(registration, registered) && !registered.isEmpty())
        path = registered;
    else if (info->localFile && !info->gatewayFile)
        path = xfOwnComponentFile(GetInstallDirectory(), GetProgramDirectory(), QString::fromLatin1(info->localFile));
    else if (info->localFile && localFileAllowed(code, *this))
        path = xfFetchedComponentFile(QString::fromLatin1(info->localFile));

    // With no path at all the setup manager gets a chance to register one, and the registration is
    // read again afterwards. With a path that names no file, the component is downloaded to that
    // very place.
    if (path.isEmpty() && !registration.isEmpty() && code != 29) {
        if (setupHooks().runSetupManager)
            setupHooks().runSetupManager(registration);
        if (xfGetApplicationExecutablePath(registration, registered) && !registered.isEmpty())
            path = registered;
    } else if (!path.isEmpty() && !fileExists(path)) {
        InstallComponent(code, path);
        // Each companion lookup clears the shared error text, so this component's own reason is
        // kept aside and put back. The results of the companions do not affect this lookup.
        const QString installError = lastComponentError();
        QString scratch;
        if (info->companion1)
            GetComponentPath(info->companion1, scratch, 0);
        if (info->companion2)
            GetComponentPath(info->companion2, scratch, 0);
        lastComponentError() = installError;
    }

    // The disk decides, not the result of InstallComponent: from here on a file that was already
    // present and one just downloaded are treated alike.
    if (fileExists(path)) {
        if (const char* id = progIdOf(code)) {
            if (!xfIsProgIdRegistered(QString::fromLatin1(id)))
                RegisterActiveXFile(path);
        } else if (code == 29) {
            // The control is expected in a TX16 folder beside the package. The hook runs first,
            // and the control file is registered here only if the class is still missing
            // afterwards.
            const QString packageFolder = joinFolder(QFileInfo(path).absolutePath(), QStringLiteral("TX16"));
            if (setupHooks().installTextControl)
                setupHooks().installTextControl(packageFolder, joinFolder(packageFolder, QStringLiteral("TX4OLE16.OCX")),
                                                joinFolder(GetProgramDirectory(), QStringLiteral("TX16RES.PKG")));
            if (!xfIsProgIdRegistered(textControl))
                RegisterActiveXFile(joinFolder(packageFolder, QStringLiteral("TX4OLE16.OCX")));
        }
        // Finding the file is enough for success; whether the registration above worked does not
        // change the answer.
        m_componentFound[slot] = 1;
        m_componentPaths[slot] = path;
    } else if (reportError) {
        reportComponentError(code);
    }
    return m_componentFound[slot];
}

// Returns 0 when the file is in place and 1 otherwise, the reverse of GetComponentPath. One of our
// own programs has no gateway file and gives 1 without touching the error text.
int xf400EnvironmentControl::InstallComponent(int code, QString& path)
{
    const xfComponentInfo* info = xfFindComponent(code);
    if (!info || !info->gatewayFile || path.isEmpty())
        return 1;
    const QString folder = xfComponentAppletFolder();
    if (folder.isEmpty()) {
        lastComponentError() = QStringLiteral("no applet folder for this gateway");
        return 1;
    }
    const QString gatewayFile = QString::fromLatin1(info->gatewayFile);
    const QString url = folder + QLatin1Char('/') + gatewayFile;
    const QString user = GetUser();
    const QString password = GetPassword();
    const int ssl = IsSSL();
    // The download keeps to the connection's scheme: with SSL on it runs over
    // HTTPS although the applet URL says "http".
    const xfComponentDownload download = [&](const QString& from, const QString& local) -> qint64 {
        return xfDownloadURLToFile(from, local, user, password, ssl);
    };
    // The file is taken only as the publisher's signed package description
    // of this application describes it under its name.
    QString application = GetSettingsSection();
    // The name becomes part of the download address, where a slash or a leading dot could change
    // the folder, so such names and an empty one are replaced by the default.
    if (application.isEmpty() || application.contains(QLatin1Char('/')) || application.startsWith(QLatin1Char('.')))
        application = QStringLiteral("QUOVANE400");
    QString scratch;
    xfGetTempFileName(scratch, QStringLiteral("@CP"));
    QString error;
    xfSignedDescription description;
    xfSignedFile entry;
    // The steps stop at the first failure, whose reason stays in error. The order matters: the
    // component itself is not requested until the description's signature holds and an entry for
    // the file is found. The empty version means no marker file is written.
    const bool ok = !scratch.isEmpty()
        && description.Fetch(QStringLiteral("%1/%2.pkt").arg(folder, application), scratch + QStringLiteral(".pkt"),
                             xfComponentPublisherKey(), download, error)
        && description.EntryForFile(gatewayFile, entry, error)
        && xfInstallVerifiedComponent(url, path, entry, download, QString(), error);
    // Both the reserved temporary name and the description beside it are removed, whether or not
    // the installation worked.
    if (!scratch.isEmpty()) {
        QFile::remove(scratch + QStringLiteral(".pkt"));
        QFile::remove(scratch);
    }
    if (scratch.isEmpty() && error.isEmpty())
        error = QStringLiteral("no temporary file");
    if (!ok) {
        lastComponentError() = QStringLiteral("%1: %2").arg(gatewayFile, error);
        return 1;
    }
    lastComponentError().clear();
    // Controls and libraries are registered straight after installation. A failed registration
    // does not change the result, which depends on the file alone.
    const QString suffix = path.right(4).toUpper();
    if (suffix == QLatin1String(".OCX") || suffix == QLatin1String(".DLL"))
        RegisterActiveXFile(path);
    return fileExists(path) ? 0 : 1;
}
