#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Auxiliary components by code (1-31): registration name, local file and
// gateway file. Codes without a component answer null.
struct xfComponentInfo {
    int code;
    const char* registrationName; // product registry name; null when none
    const char* localFile;        // in the program folder; null when none
    const char* gatewayFile;      // in the gateway's applet folder; null when none
    int companion1;               // components fetched with it (0 none)
    int companion2;
};
const xfComponentInfo* xfFindComponent(int code);

// The setting (section "SezioneApplicazioni") that names the PEM file of the
// publisher's public key that downloaded components must be signed with.
inline constexpr const char* xfComponentPublisherKeySetting = "ComponentPublisherKey";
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
