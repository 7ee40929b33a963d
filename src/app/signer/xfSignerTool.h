#pragma once

// The digital signer program's work, headless: CMS signatures with the
// user's certificate files, verification against a folder of trusted
// roots, RFC 3161 time stamps and the result file the client judges.
//
// Secrets (the PIN, the time-stamp password, the gateway password) never
// travel on a command line: the client writes them on standard input.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// Outcome codes written as ESITO: "000" done; "-30" signed but the time
// stamp could not be had (counts as signed); the others are failures.
namespace xfSignerCode {
inline constexpr const char* kDone = "000";
inline constexpr const char* kSignedNoStamp = "-30";
inline constexpr const char* kBadArguments = "-1";
inline constexpr const char* kNoInput = "-2";
inline constexpr const char* kKeyRefused = "-3";
inline constexpr const char* kSignFailed = "-4";
inline constexpr const char* kStampFailed = "-5";
inline constexpr const char* kNotVerified = "-6";
inline constexpr const char* kWriteFailed = "-7";
} // namespace xfSignerCode

// The key and certificates to sign with: a PKCS#12 file, or a PEM
// certificate (its further certificates are the chain) with a PEM key.
struct xfSignerKeys
{
    QString pkcs12;
    QString certificate;
    QString privateKey;
    QByteArray pin;
};

// The switches of one run ("/A" mode … "/G"), by letter.
using xfSignerSwitches = QHash<QChar, QString>;
xfSignerSwitches xfParseSignerSwitches(const QStringList& arguments);

// Signs `input` into `output` (CMS SignedData, DER, content inside, chain
// included). `signer` receives the certificate's subject; `error` a text;
// `keyRefused` whether the keys would not open (a wrong PIN).
bool xfSignFile(const QString& input, const QString& output, const xfSignerKeys& keys, QString& signer,
                QString& error, bool* keyRefused = nullptr);
// Verifies a CMS file against the certificates of `rootFolder` (PEM or DER
// files); the content goes to `contentOut` when not empty.
bool xfVerifySignedFile(const QString& input, const QString& rootFolder, const QString& contentOut, QString& signer,
                        QString& error);
// Asks the time-stamp authority at `url` for a stamp over the file's
// SHA-256 (the request holds the hash and a nonce, nothing else) and saves
// the answer, checked against the request, to `output`. `user` and
// `password` are the authority's HTTP credentials (none when empty);
// `policy` an OID or empty.
bool xfTimestampFile(const QString& input, const QString& output, const QString& url, const QString& policy,
                     const QString& user, const QByteArray& password, QString& error);

// Writes the result file: FILE_DI_LOTTO / IMPRONTA (ESITO, SIGNER) / FILE
// (VALORE, the hash of the document handed in).
bool xfWriteSignerResult(const QString& path, const QString& outcome, const QString& signer, const QString& hash);

// One run on the switches of the client's command line; `secrets` are the
// lines the client wrote on standard input (the PIN, then the time-stamp
// password). Returns the process's exit status (0 when the outcome is a
// success).
int xfRunSignerSwitches(const xfSignerSwitches& switches, const QList<QByteArray>& secrets);

// The "/I" mode, for the user: verifies the file of "/I" against the root
// certificates of the folder "/C" names; `text` receives what the user
// reads. With `verdictFile` the outcome also goes there as a result file
// (its code, the signer, the SHA-256 of the file verified), private to the
// user, for a caller that reads it instead of waiting for the user.
// Returns the exit status (0 when the signature verifies).
int xfVerifyForUser(const xfSignerSwitches& switches, const QString& verdictFile, QString& text);

// The "/F" mode: a command-line file with ACTION SIGNFILE signs INFILE as
// OPERATION ("S", "T" or "S+T") says with keys the user names in `ask`
// (false when the user gave up). The file must be a private file of the
// user; it is deleted once read. `report` shows the outcome.
struct xfSignerPrompt
{
    std::function<bool(xfSignerKeys&)> ask;
    std::function<void(bool ok, const QString& text)> report;
};
int xfRunSignerCommandFile(const QString& file, const xfSignerPrompt& prompt);

// Reads the lines the client wrote on standard input, up to its end.
QList<QByteArray> xfReadSignerSecrets();
