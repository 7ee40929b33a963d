#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Auxiliary components by code (1-31): registration name, local file and
// gateway file. Codes without a component answer null.
struct xfComponentInfo {
    int code;
    const char* registrationName; // product registry name; null when none
    const char* localFile;        // in the program folder (ours: lib/quovane400); null when none
    const char* gatewayFile;      // in the gateway's applet folder; null when none
    int companion1;               // components fetched with it (0 none)
    int companion2;
};
const xfComponentInfo* xfFindComponent(int code);

// Where our own component program `name` (a component with a local file and
// no gateway file: the object broker, the query program, the help agent,
// the converter, the signer, the file manager) is: the first executable of
// the installed private programs folder beside the client's install folder
// (<install folder>/../lib/quovane400), the program folder (where a build
// tree keeps them, beside the client) and the install prefix's private
// programs folder; when none holds it, the file in `programFolder`.
QString xfOwnComponentFile(const QString& installFolder, const QString& programFolder, const QString& name);

// The local program a gateway file name stands for: "RENUVO.EXE" and
// "QV400UP.EXE" are the live-update program `qv400up`, "QUOVANE400.EXE" is
// the client `Quovane400` (case ignored); any other name is kept as given.
QString xfLocalProgramName(const QString& gatewayFile);

// True when the user may replace what the install folder holds: it is
// writable and, when it is the user's own, not marked read-only (which even
// an administrator's account respects here), and it is not in the system's
// program trees (/usr, /opt), which the package manager keeps even where
// root may write. The live update serves such an install only.
bool xfInstallFolderUpdatable(const QString& folder);

// Where an install keeps its data files beside its programs folder: the
// library folder of an installed tree (<install folder>/../lib/quovane400,
// with the component programs), else the install folder itself (a build
// tree). A programs folder such as /usr/bin holds programs only.
QString xfInstallDataFolder(const QString& installFolder);

// Where a component fetched from the gateway (`localFile`, a component with
// a gateway file) is kept for the current environment: in the release
// folder when the gateway requires one, else in the install's data folder
// (above), beside the component programs. A copy an older install left in
// the programs folder is still found there.
QString xfFetchedComponentFile(const QString& localFile);

// The setting (section "SezioneApplicazioni") that names the PEM file of the
// publisher's public key that downloaded components must be signed with.
inline constexpr const char* xfComponentPublisherKeySetting = "ComponentPublisherKey";
// The publisher key the setting names (a regular file of at most 64 KB);
// empty when none is configured or it cannot be read.
QByteArray xfComponentPublisherKey();
// The largest component file accepted from the gateway.
inline constexpr qint64 xfComponentMaxBytes = 256LL * 1024 * 1024;

// True when `signature` is a valid detached signature (SHA-256) of the
// contents of `file` by the public key in `publicKeyPem`.
bool xfVerifyDetachedSignature(const QString& file, const QByteArray& signature, const QByteArray& publicKeyPem);

// Downloads a URL into a local file; the bytes written, 0 on failure.
using xfComponentDownload = std::function<qint64(const QString& url, const QString& localPath)>;

// The package description ("<application>.pkt" in the applet folder) is the
// publisher's signed list of what the applet folder holds: a detached
// signature "<application>.pkt.sig" covers the whole file, and the file
// binds every name to its bytes and numbers. Beside the packet keys
// ("SezioneSetup" and one section per component with "NomeFile",
// "FileVersion", "CreationDate", "DimensioneFile") it carries:
//   - "SHA256" in every file's section: the SHA-256 of the file, 64 hex
//     digits; a file is accepted only when its size is "DimensioneFile" and
//     its hash is this one;
//   - sections for files outside the component list in the same form (the
//     live-update program "RENUVO", the viewers and agents the client
//     fetches by their registration names);
//   - "[CHECK_VERSION]": the numbers the version files announce, "Versione"
//     of "RV.VER" (the live-update program) and one key per application of
//     "quovane400.ver" (the client). The unsigned version files stay on the
//     gateway for older readers; this client reads the numbers only here.
inline constexpr const char* xfVersionSection = "CHECK_VERSION";

// What the signed description says of one file.
struct xfSignedFile {
    QString section;  // the section (component name)
    QString fileName; // "NomeFile"
    QString version;  // "FileVersion" (empty when not given)
    qint64 size = -1; // "DimensioneFile"
    QByteArray sha256; // "SHA256", 32 bytes
};

// A package description that arrived with a valid signature of the
// publisher key. Its file is the verified copy; nothing else is read.
class xfSignedDescription
{
public:
    // Downloads `url` into `path` and `url`.sig beside it, verifies the
    // signature with `publicKeyPem` and keeps `path` only when it verifies
    // (the signature file always goes). False with `error` set otherwise.
    bool Fetch(const QString& url, const QString& path, const QByteArray& publicKeyPem,
               const xfComponentDownload& download, QString& error);
    // Takes a local file and its signature bytes (tests, and descriptions
    // already at hand).
    bool Adopt(const QString& path, const QByteArray& signature, const QByteArray& publicKeyPem, QString& error);
    bool IsValid() const { return m_valid; }
    const QString& Path() const { return m_path; }
    // The entry of `section` for the file `fileName` (case ignored). False,
    // with `error`, when the description was not verified, has no such
    // section, names another file there, or gives no size or hash.
    bool Entry(const QString& section, const QString& fileName, xfSignedFile& entry, QString& error) const;
    // The first section whose "NomeFile" is `fileName` (case ignored).
    bool EntryForFile(const QString& fileName, xfSignedFile& entry, QString& error) const;
    // A number of "[CHECK_VERSION]"; -1 when the key is missing or the
    // description not verified.
    qint64 Number(const QString& key) const;

private:
    QString m_path;
    bool m_valid = false;
};

// Why a component was refused (the `error` texts of the install below).
namespace xfComponentRefusal {
inline constexpr const char* kDownloadFailed = "download failed";
inline constexpr const char* kNotDescribed = "not in the signed package description";
inline constexpr const char* kContent = "the file is not the one the publisher signed under this name";
inline constexpr const char* kDowngrade = "older than the installed version";
inline constexpr const char* kNoKey = "no publisher key is configured";
inline constexpr const char* kUnsignedDescription = "the package description is not signed by the publisher";
} // namespace xfComponentRefusal
// The user's words (Italian) for a refusal text above; a text that begins
// with one keeps what follows it; other texts are kept as they are.
QString xfComponentRefusalText(const QString& why);

// Fetches `url` into a temporary file beside `path`, checks it against
// `expected` (the size and SHA-256 of its name in the signed description;
// within the component limit, equal to what the download wrote), and only
// then renames it to `path` and writes the version marker `path`.ver (when
// `version` is not empty). A file that fails any check is deleted, `path`
// and its marker stay as they were, and `error` says why (the texts of
// xfComponentRefusal or another reason). True when `path` holds the file.
bool xfInstallVerifiedComponent(const QString& url, const QString& path, const xfSignedFile& expected,
                                const xfComponentDownload& download, const QString& version, QString& error);

// The SHA-256 of a file's contents; empty when it cannot be read.
QByteArray xfFileSha256(const QString& path);

// --- the environment's component lookup (GetComponentPath, InstallComponent)

// Programmatic identifiers of the controls the lookup registers or tests.
inline constexpr const char* xfTextControlProgId = "TIS.TX.TextControl.16";
// The gateway library whose releases carry the digital signer (codes 26, 27).
inline constexpr const char* xfDigitalSignerLibrary = "QUOV4R0500";

// True when the control class `progId` is registered in the machine hive
// (the key Software\Classes\{progId} with its "CLSID" sub-key).
bool xfIsProgIdRegistered(const QString& progId);
// True when the server file of the control class `progId` exists: the
// class id is the default value of Software\Classes\{progId}\CLSID, the
// file the default value of Software\Classes\CLSID\{class id}\InprocServer32
// (machine hive); false at the first missing key or value.
bool xfIsComServerInstalled(const QString& progId);
// xfIsComServerInstalled for the text-processing control.
bool xfIsTextControlInstalled();

// Registers an OCX or DLL component. Component servers do not exist on this
// platform: the call goes to the registration handler the setup installs
// (xfSetRegisterServerHandler); 1 when it reported success, else 0.
int RegisterActiveXFile(const QString& path);

// What the lookup needs of the component setup, which is built above the
// environment: running the setup manager for a registration name (and
// waiting for it), and installing the text control's resource package.
// With none installed nothing is run and both answer 0.
struct xfComponentSetupHooks {
    std::function<int(const QString& registrationName)> runSetupManager;
    std::function<int(const QString& packageFolder, const QString& controlFile, const QString& package)>
        installTextControl;
};
void xfSetComponentSetupHooks(xfComponentSetupHooks hooks);

// The applet folder URL of the current environment ("http://host:port/
// quovane400/applet", followed by the gateway library when a release
// folder is required). Empty when the gateway library is not an IBM i name.
QString xfComponentAppletFolder();

// Why the last component download of this process was refused (empty when
// the last one was accepted or none was tried).
QString xfLastComponentError();
