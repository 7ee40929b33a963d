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

// Fetches `url` and its detached signature `url`.sig into temporary files
// beside `path`, checks the size (non-empty, within the limit, equal to what
// the download wrote), verifies the signature against `publicKeyPem`, and
// only then renames the file to `path` and writes the version marker
// `path`.ver (when `version` is not empty). A file that fails any check is
// deleted and `error` says why. True when `path` holds the verified file.
bool xfInstallVerifiedComponent(const QString& url, const QString& path, const QByteArray& publicKeyPem,
                                const xfComponentDownload& download, const QString& version, QString& error);

// --- the environment's component lookup (GetComponentPath, InstallComponent)

// Programmatic identifiers of the controls the lookup registers or tests.
inline constexpr const char* xfTextControlProgId = "TIS.TX.TextControl.16";
// The gateway library whose releases carry the digital signer (codes 26, 27).
inline constexpr const char* xfDigitalSignerLibrary = "QUOV4R0500";

// True when the control class `progId` is registered in the machine hive
// (the key Software\Classes\{progId} with its "CLSID" sub-key).
bool xfIsProgIdRegistered(const QString& progId);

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
