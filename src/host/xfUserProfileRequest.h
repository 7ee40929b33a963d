#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class xfQuovane400Session;

// Requests made before sign-on under the gateway's system user (settings
// SystemUser and SystemPassword): the user profile, the password change and
// the host CA certificate.

// GETs "ACTION=1&U=user" from the user-profile program of `hostAndPort` into
// `profileFile`. 1 when the GET succeeded, else 0; `status` receives the
// HTTP status (left as set when no connection opened). The request is made
// over HTTPS when `ssl` is on or the environment's connection is.
int xf400GetUserProfile(const QString& hostAndPort, const QString& user, const QString& profileFile, long& status,
                        int ssl);
// Resolves host and port, fetches and loads the user's profile and applies
// it to the environment's connection data: 1, 7 (no such user) or 8
// (disabled user).
int xf400LoadUserProfile(const QString& hostText, const QString& user);
// Changes a user's password through the user-profile program; 1 on
// success. `errorText` gets the gateway's exception, `status` the HTTP status.
int xf400ChangeUserPassword(const QString& user, const QString& currentPassword, const QString& newPassword,
                            QString& errorText, long& status);
// Downloads `url` into `localPath` (replaced only by a whole answer with
// status 200): the bytes written, 0 on failure.
qint64 xfDownloadURLToFile(const QString& url, const QString& localPath, const QString& user,
                           const QString& password, int ssl);

// What the user is shown of a host CA before it is trusted.
struct xfHostCertificateInfo {
    QString host;
    int port = 0;
    QString subject;
    QString issuer;
    QDateTime notBefore;
    QDateTime notAfter;
    QString sha256Fingerprint; // "AB:CD:..." upper-case hexadecimal
};
// Asks the user whether the certificate the host presents may be trusted,
// with the host's CA for that host alone. Without
// one installed (no user interface) the answer is no.
using xfHostCertificateConfirmation = std::function<bool(const xfHostCertificateInfo& info)>;
void xfSetHostCertificateConfirmation(xfHostCertificateConfirmation confirmation);

// The IFS object that holds the host's CA certificate.
inline constexpr const char* xfHostCaObject = "/QIBM/UserData/ICSS/Cert/Download/CertAuth/CA.CACRT";

// The certificate step of a session whose HTTPS server is not trusted: shows
// the certificate the server presents in the TLS handshake (no request and
// no credentials go out before the user accepted its fingerprint), then
// fetches the host's CA under the system user from a server holding that
// certificate's key, and pins the CA for that host and port alone when it
// issued the accepted certificate. The accepted certificate itself is
// trusted for that host by the rest of this process whether or not a CA was
// pinned, so the user is asked once. True when the server is trusted now.
bool xfInstallHostCertificateFor(xfQuovane400Session& session);
// Installs xfInstallHostCertificateFor as the sessions' certificate step.
void xfInstallHostCertificateStep();
// The certificate information of a DER or PEM certificate; false when it
// cannot be decoded. `pem` receives its PEM form.
bool xfDescribeCertificate(const QByteArray& bytes, xfHostCertificateInfo& info, QByteArray* pem);
