#include "host/xfUserProfileRequest.h"

#include "environment/xfProxyPolicy.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "environment/xfUserProfile.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfHostInputLimits.h"
#include "host/xfHostCaPin.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "host/xfSystemCredentials.h"
#include "platform/Seams.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <QTimeZone>

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

const char* const kProfileProgram = "qvsupgm.pgm";

QString programUrl(const QString& hostAndPort, int ssl)
{
    return QStringLiteral("%1://%2/quovane400p/%3")
            .arg(QLatin1String(ssl ? "https" : "http"), hostAndPort, QLatin1String(kProfileProgram));
}

xfHostCertificateConfirmation& confirmation()
{
    static xfHostCertificateConfirmation hook;
    return hook;
}

// The leading decimal number of a text (0 when there is none).
long leadingNumber(const QString& text)
{
    return long(xfResponseDecimal(text));
}

} // namespace

int xf400GetUserProfile(const QString& hostAndPort, const QString& user, const QString& profileFile, long& status,
                        int ssl)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The system password never goes over plain HTTP to a gateway the
    // client talks to over HTTPS.
    const int secure = (ssl || env->IsSSL()) ? 1 : 0;
    xfTraceUserProfile(QStringLiteral("xf400GetUserProfile"));
    const QString url = programUrl(hostAndPort, secure);
    xfTraceUserProfile(QLatin1String(secure ? "xf400GetUserProfile SSL" : "xf400GetUserProfile NO SSL"));
    xfTraceUserProfile(url);
    const xfQuovane400Session::QueryPairs query{{QStringLiteral("ACTION"), QStringLiteral("1")},
                                                {QStringLiteral("U"), user}};

    int result = 0;
    auto session = std::make_unique<xfQuovane400Session>(QString::fromLatin1(xfDefaultSessionAgent));
    session->SetURL(url);
    session->SetSSL(secure);
    // Only the gateway the system password was stored for gets it; any
    // other asks without credentials (and is answered 401).
    xfUseSystemCredentials(*session);
    if (session->Connect(0)) {
        xfTraceUserProfile(QStringLiteral("xf400GetUserProfile Connect OK"));
        result = session->GetPairs(query, profileFile) > 0 ? 1 : 0;
        status = long(session->GetStatus());
        xfTraceUserProfile(QStringLiteral("xf400GetUserProfile Status Code:%1").arg(status));
        session->Close();
    }
    xfTraceUserProfile(QStringLiteral("xf400GetUserProfile END"));
    return result;
}

int xf400LoadUserProfile(const QString& hostText, const QString& user)
{
    xfTraceUserProfile(QStringLiteral("xf400LoadUserProfile"));
    xf400EnvironmentControl* env = xfGetEnvironment();
    QString host = hostText;
    QString hostName;
    long port = 4400;
    const qsizetype colon = host.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        hostName = host.left(colon);
        port = leadingNumber(host.mid(colon + 1));
    } else {
        hostName = host;
        host = QStringLiteral("%1:%2").arg(hostName).arg(4400);
    }
    env->SetHost(host);
    env->SetHttpPort(int(port));
    const QString hostAndPort = QStringLiteral("%1:%2").arg(hostName).arg(port);

    if (!env->m_userProfile)
        env->m_userProfile = std::make_shared<xfUserProfile>();
    xfUserProfile& profile = *env->m_userProfile;
    profile.FormatLocalPathName();
    long status = 599;
    xf400GetUserProfile(hostAndPort, user, profile.GetFilePath(), status, env->IsSSL());
    if (status < 200 || status > 299 || status == 599) {
        xfTraceUserProfile(QStringLiteral("xf400LoadUserProfile: KO"));
        return 1;
    }
    xfTraceUserProfile(QStringLiteral("xf400LoadUserProfile: ok"));
    profile.LoadXmlFile(0);
    env->m_passwordExpiryDays = profile.Answer().m_passwordExpiryDays;
    const int code = profile.Answer().m_actionCode;
    switch (code) {
    case xfActionProceed: {
        const bool wantsSsl = profile.XODSSL == QLatin1String("S");
        const long profilePort = leadingNumber(profile.XODHTP);
        if (env->IsSSL() && !wantsSsl) {
            // An answer may move a connection to HTTPS, never back to HTTP:
            // the connection stays as it is.
            xfTraceUserProfile(QStringLiteral("xf400LoadUserProfile: profile without SSL ignored"));
            return 1;
        }
        env->SetSSL(wantsSsl ? 1 : 0);
        // A profile without a usable port keeps the port resolved above.
        const long newPort = profilePort > 0 && profilePort <= 65535 ? profilePort : port;
        env->SetHost(QStringLiteral("%1:%2").arg(hostName).arg(newPort));
        env->SetPort(int(newPort));
        return 1;
    }
    case xfActionNoEntry:
        return 7;
    case xfActionDisabledUser:
        return 8;
    case xfActionNoRecord:
        env->SetHost(QStringLiteral("%1:%2").arg(hostName).arg(port));
        env->SetPort(int(port));
        return 1;
    default:
        return 1;
    }
}

int xf400ChangeUserPassword(const QString& user, const QString& currentPassword, const QString& newPassword,
                            QString& errorText, long& status)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    xfAddTraceSecret(currentPassword);
    xfAddTraceSecret(newPassword);
    int result = 0;
    auto session = std::make_unique<xfQuovane400Session>(QString::fromLatin1(xfDefaultSessionAgent));
    session->SetURL(programUrl(QStringLiteral("%1:%2").arg(env->GetHost().section(QLatin1Char(':'), 0, 0))
                                       .arg(env->GetPort()),
                               env->IsSSL()));
    session->SetSSL(env->IsSSL());
    xfUseSystemCredentials(*session);
    if (session->Connect(0)) {
        xfQuovane400Request request;
        QByteArray buffer;
        int length = 0;
        if (request.BuildParameterRequest(buffer, length, "2", user, currentPassword, newPassword) > 0 && length > 0) {
            const int posted = session->Post(buffer.data(), length);
            buffer.fill('\0');
            if (posted != 0) {
                xfQuovane400Response answer;
                answer.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength());
                if (answer.m_action != QLatin1String("PROCEED"))
                    errorText = QStringLiteral("%1 - %2").arg(answer.m_exceptionId, answer.m_exceptionMessage);
                else
                    result = 1;
            }
        }
        status = long(session->GetStatus());
        session->Close();
    }
    return result;
}

namespace {

// A plain file download: the file is kept as the server sent it, whatever
// its content type says (a program served as "application/octet-stream" is
// no ZIP answer of the gateway). The body goes straight into the download
// file beside the target, the only copy on disk; the session's own answer
// file stays empty, so its post-processing finds nothing to unpack.
class xfRawDownloadSession : public xfQuovane400Session
{
public:
    using xfQuovane400Session::xfQuovane400Session;
    QString m_copy;
    qint64 m_copied = -1;
    qint64 ReadResponseToFile(const QString& path) override
    {
        QFile::remove(path);
        const qint64 total = xfQuovane400Session::ReadResponseToFile(m_copy);
        m_copied = total > 0 ? total : -1;
        return total;
    }
};

} // namespace

qint64 xfDownloadURLToFile(const QString& url, const QString& localPath, const QString& user,
                           const QString& password, int ssl)
{
    // A component's limit, unless the road that asked for the file set its own.
    const xfHostDownloadLimitScope componentLimit(xfHostAnswerKind::Component, true);
    auto session = std::make_unique<xfRawDownloadSession>(QString::fromLatin1(xfDefaultSessionAgent));
    session->SetSSL(ssl);
    session->SetURL(url);
    if (session->m_server.isEmpty() || localPath.isEmpty())
        return 0;
    session->m_user = user;
    session->m_password = password;
    if (!session->Connect(0))
        return 0;
    const QFileInfo target(localPath);
    session->m_copy = target.absolutePath() + QStringLiteral("/@QV") + target.fileName() + QStringLiteral(".dl");
    session->Get(QString());
    // The local file is replaced only by a whole answer of status 200.
    qint64 written = 0;
    if (session->GetStatus() == 200 && session->m_copied > 0) {
        QFile::remove(localPath);
        if (QFile::rename(session->m_copy, localPath))
            written = QFileInfo(localPath).size();
    }
    QFile::remove(session->m_copy);
    session->Close();
    return written;
}

// --- the host's CA certificate -------------------------------------------------

void xfSetHostCertificateConfirmation(xfHostCertificateConfirmation hook)
{
    confirmation() = std::move(hook);
}

namespace {

QDateTime asnTime(const ASN1_TIME* t)
{
    struct tm parts{};
    if (!t || ASN1_TIME_to_tm(t, &parts) != 1)
        return {};
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

QString nameText(const X509_NAME* name)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || !name)
        return {};
    X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return QString::fromUtf8(data, n);
}

// The certificate a TLS server presents, taken from the handshake alone: the
// connection carries no request, so no credential leaves the client before
// the user has accepted what it shows.
std::unique_ptr<X509, decltype(&X509_free)> presentedCertificate(const QString& host, int port)
{
    std::unique_ptr<X509, decltype(&X509_free)> none(nullptr, X509_free);
    CURL* c = curl_easy_init();
    if (!c)
        return none;
    const QString name = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    const QByteArray url = QStringLiteral("https://%1:%2/").arg(name).arg(port).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(c, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(c, CURLOPT_NOPROXY, xfNoProxyHosts().constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 60L);
    std::unique_ptr<X509, decltype(&X509_free)> cert(nullptr, X509_free);
    if (curl_easy_perform(c) == CURLE_OK) {
        struct curl_certinfo* info = nullptr;
        if (curl_easy_getinfo(c, CURLINFO_CERTINFO, &info) == CURLE_OK && info && info->num_of_certs > 0) {
            for (curl_slist* field = info->certinfo[0]; field && !cert; field = field->next) {
                if (qstrncmp(field->data, "Cert:", 5) != 0)
                    continue;
                const char* pem = field->data + 5;
                std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem, -1), BIO_free);
                if (in)
                    cert.reset(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
            }
        }
    }
    curl_easy_cleanup(c);
    return cert;
}

QByteArray derOf(X509* cert)
{
    unsigned char* out = nullptr;
    const int n = i2d_X509(cert, &out);
    if (n <= 0)
        return {};
    QByteArray der(reinterpret_cast<const char*>(out), n);
    OPENSSL_free(out);
    return der;
}

// The public-key pin of a certificate in libcurl's form ("sha256//<base64>").
QByteArray publicKeyPin(X509* cert)
{
    unsigned char* out = nullptr;
    const int n = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), &out);
    if (n <= 0)
        return {};
    const QByteArray spki(reinterpret_cast<const char*>(out), n);
    OPENSSL_free(out);
    return "sha256//" + QCryptographicHash::hash(spki, QCryptographicHash::Sha256).toBase64();
}

// The CA download: the chain is not verified (its CA is what is being
// fetched), but the server must hold the very key of the certificate the
// user accepted, or libcurl ends the connection before anything is sent.
class xfPinnedKeyDownloadSession : public xfQuovane400Session
{
public:
    using xfQuovane400Session::xfQuovane400Session;
    QByteArray m_pin;
    qint64 ReadResponseToFile(const QString& path) override
    {
        if (!Handle() || m_pin.isEmpty())
            return -1;
        curl_easy_setopt(Handle(), CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(Handle(), CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(Handle(), CURLOPT_PINNEDPUBLICKEY, m_pin.constData());
        return xfQuovane400Session::ReadResponseToFile(path);
    }
};

// True when `ca` signed `server` and names itself as the server's issuer:
// only then does pinning the CA make the accepted server trusted.
bool issued(X509* ca, X509* server)
{
    EVP_PKEY* key = X509_get0_pubkey(ca);
    return key && X509_check_issued(ca, server) == X509_V_OK && X509_verify(server, key) == 1;
}

bool writePrivateFile(const QString& path, const QByteArray& bytes)
{
    qv::platform::ensurePrivateFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace

bool xfDescribeCertificate(const QByteArray& bytes, xfHostCertificateInfo& info, QByteArray* pem)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, long(bytes.size())), X509_free);
    if (!cert) {
        std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(bytes.constData(), int(bytes.size())), BIO_free);
        if (in)
            cert.reset(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
    }
    if (!cert)
        return false;
    info.subject = nameText(X509_get_subject_name(cert.get()));
    info.issuer = nameText(X509_get_issuer_name(cert.get()));
    info.notBefore = asnTime(X509_get0_notBefore(cert.get()));
    info.notAfter = asnTime(X509_get0_notAfter(cert.get()));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (X509_digest(cert.get(), EVP_sha256(), digest, &digestLength) != 1)
        return false;
    QStringList hex;
    for (unsigned int i = 0; i < digestLength; ++i)
        hex << QStringLiteral("%1").arg(digest[i], 2, 16, QLatin1Char('0')).toUpper();
    info.sha256Fingerprint = hex.join(QLatin1Char(':'));
    if (pem) {
        std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
        if (!out || PEM_write_bio_X509(out.get(), cert.get()) != 1)
            return false;
        char* data = nullptr;
        const long n = BIO_get_mem_data(out.get(), &data);
        *pem = QByteArray(data, int(n));
    }
    return true;
}

bool xfInstallHostCertificateFor(xfQuovane400Session& failed)
{
    const QString host = failed.m_server;
    const int port = failed.m_port;
    if (host.isEmpty())
        return false;
    // 1. What the server presents, with no request and no credentials.
    auto server = presentedCertificate(host, port);
    if (!server)
        return false;
    xfHostCertificateInfo info;
    info.host = host;
    info.port = port;
    if (!xfDescribeCertificate(derOf(server.get()), info, nullptr))
        return false;
    xfTrace(QStringLiteral("Host certificate of %1:%2 SHA-256 %3").arg(host).arg(port).arg(info.sha256Fingerprint));
    // 2. The user decides before any credential is sent; a certificate the
    // user declined is not asked about again by this process.
    static QSet<QString> declined;
    const QString key = QStringLiteral("%1:%2 %3").arg(host).arg(port).arg(info.sha256Fingerprint);
    if (declined.contains(key))
        return false;
    const auto& ask = confirmation();
    if (!ask)
        return false;
    if (!ask(info)) {
        declined.insert(key);
        return false;
    }
    // The user accepted this very certificate: the sessions of this process
    // trust it for this host from now on, so the question is not asked again
    // however many requests the sign-on still makes, and also when the host
    // keeps no CA to pin.
    xfHostCertificateInfo acceptedInfo;
    QByteArray acceptedPem;
    if (xfDescribeCertificate(derOf(server.get()), acceptedInfo, &acceptedPem))
        xfAcceptCertificateForProcess(host, port, acceptedPem);

    // 3. The host's CA, fetched under the system user from the server the
    // user accepted, and pinned only when it did issue that server's
    // certificate.
    xf400EnvironmentControl* env = xfGetEnvironment();
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@CA"));
    if (temp.isEmpty())
        return !xfAcceptedCertificate(host, port).isEmpty();
    bool pinned = false;
    {
        xfPinnedKeyDownloadSession session(QString::fromLatin1(xfDefaultSessionAgent));
        session.m_pin = publicKeyPin(server.get());
        // The display program holds the IFS requests, whichever program
        // the failed request went to (the user-profile one has none).
        const QString program = QUrl(env->GetBaseUrl()).path();
        session.SetURL(QStringLiteral("https://%1:%2%3")
                           .arg(host)
                           .arg(port)
                           .arg(program.isEmpty() ? failed.m_objectPath : program));
        session.SetSSL(1);
        // The system password helps to fetch the first CA of its gateway;
        // once a CA is bound to it, a server that needs another CA never
        // gets it, whatever the user accepted.
        if (xfGetSystemPasswordGateway().caSha256.isEmpty())
            xfUseSystemCredentials(session);
        if (session.Connect(0) && session.GetIFSObject(QString::fromLatin1(xfHostCaObject), temp, 0, 0, 0)) {
            QFile file(temp);
            QByteArray bytes;
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
            xfHostCertificateInfo caInfo;
            QByteArray pem;
            if (!bytes.isEmpty() && xfDescribeCertificate(bytes, caInfo, &pem)) {
                std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.constData(), int(pem.size())),
                                                              BIO_free);
                std::unique_ptr<X509, decltype(&X509_free)> ca(
                    in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr, X509_free);
                if (ca && issued(ca.get(), server.get()))
                    pinned = writePrivateFile(xfPinnedCaPath(host, port), pem);
                else
                    xfTrace(QStringLiteral("Host CA of %1:%2 did not issue the accepted certificate").arg(host).arg(port));
            }
        }
        session.Close();
    }
    xfRemoveFile(temp, false);
    return pinned || !xfAcceptedCertificate(host, port).isEmpty();
}

void xfInstallHostCertificateStep()
{
    xfSetHostCertificateInstaller([](xfQuovane400Session& session) { return xfInstallHostCertificateFor(session); });
}
