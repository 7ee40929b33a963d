/*
 * Runs HTTP and HTTPS requests to a gateway over one libcurl easy handle and turns the answers
 * into a file or a memory buffer. Get and Post drive the work: perform sets the options of one
 * attempt, ReadResponseToFile streams the body into a temporary response file, and ProcessResponse
 * unpacks, copies or loads that file according to its content type. SetURL supplies the server and
 * path, and Connect must have succeeded before a request, since both Get and Post return 0 without
 * a connection. The status, body length, content type and last error are members that the next
 * request overwrites. Both request methods can repeat an attempt, after a 401 on a proven
 * connection or after a successful certificate step.
 */
#include "host/xfQuovane400Session.h"

#include "environment/xfProxyPolicy.h"
#include "foundation/xfHostInputLimits.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfInflate.h"
#include "foundation/xfProcessUtils.h"
#include "host/xfHostCaPin.h"
#include "host/xfXmlHelpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace {

// Usual size of the session's own buffer and also the size asked of libcurl for its receive
// buffer. reuseBuffer compares against it to tell a normal buffer from one that was resized.
constexpr qsizetype kReceiveBufferSize = 131072;
// Connect, send and receive timeouts of the connection.
constexpr long kTimeoutMs = 360000;

// These types are compared as whole strings in ProcessResponse, so an answer whose header adds a
// parameter after the type does not match and falls through to the plain handling at the end.
const char* const kContentOctetStream = "application/octet-stream";
const char* const kContentDeflatedXmlDoc = "application/qv-deflated-xml-doc";
const char* const kContentBinaryObject = "application/qv-binary-object";
const char* const kContentZippedObject = "application/qv-zipped-object";
const char* const kContentDeflatedObject = "application/qv-deflated-object";

xfHostCertificateInstaller& certificateInstaller()
{
    // A function-local static is built on first use, so an installer can be registered from
    // another file's static initialiser without depending on the order of initialisation. It
    // starts as an empty function.
    static xfHostCertificateInstaller installer;
    return installer;
}

void curlGlobalInit()
{
    // Sessions may be constructed on several threads, and libcurl's global setup should run once
    // before any handle is made.
    static std::once_flag once;
    std::call_once(once, []() { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Streams the body into the open response file.
struct BodySink
{
    QFile* file = nullptr;
    qint64 total = 0;
    qint64 limit = 0; // 0: none
    bool failed = false;
    std::function<void(qint64)> piece; // told the running total after each piece
    bool tooLarge = false;
};

// libcurl's write callback. Returning a count other than the one offered makes libcurl abort with
// a write error, so the two flags in the sink tell ReadResponseToFile which cause it was.
size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    const qint64 n = qint64(size * count);
    // The test runs before the write, and a body of exactly the limit passes. With a limit of 1000
    // and 900 bytes written, a piece of 100 is accepted, while one of 200 gives 1100 and stops the
    // transfer.
    if (sink->limit > 0 && sink->total + n > sink->limit) {
        sink->tooLarge = true;
        return 0; // stops the transfer before the file grows past the limit
    }
    if (sink->file->write(data, n) != n) {
        sink->failed = true;
        return 0; // ends the transfer with a write error
    }
    sink->total += n;
    if (sink->piece)
        sink->piece(sink->total);
    return size_t(n);
}

// Folds libcurl's many results into the few codes callers test. Size refusals and failed file
// writes do not reach it, because ReadResponseToFile handles those first.
long errorCodeOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return xfSessionErrorNone;
    // Kept apart from the other TLS failures because this code is what makes Get and Post ask for
    // the certificate step. A handshake or cipher failure would not be cured by trusting a CA.
    case CURLE_PEER_FAILED_VERIFICATION:
        return xfSessionErrorCertificateNotTrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return xfSessionErrorSecureChannel;
    case CURLE_OPERATION_TIMEDOUT:
        return xfSessionErrorTimeout;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
        return xfSessionErrorCannotConnect;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return xfSessionErrorConnectionAborted;
    default:
        return xfSessionErrorOther;
    }
}

bool isPrefix(const QString& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseSensitive);
}

} // namespace

// --- hooks and free helpers -------------------------------------------------

void xfSetHostCertificateInstaller(xfHostCertificateInstaller installer)
{
    certificateInstaller() = std::move(installer);
}

bool xf400InstallHostCertificate(xfQuovane400Session& session)
{
    const auto& installer = certificateInstaller();
    // With no installer registered the answer is false, so the request is not repeated and keeps
    // its certificate error.
    return installer ? installer(session) : false;
}

// Splits before encoding, so the separators survive while reserved characters inside a value do
// not. "A=x y&B=1=2" becomes "A=x%20y&B=1%3D2". Text that is already encoded would be encoded
// again, "%20" turning into "%2520", which is why GetPairs sets m_queryEncoded.
QString xfEncodeQueryString(const QString& query)
{
    QStringList pairs;
    for (const QString& pair : query.split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // A piece without "=" is encoded whole and gets no "=" added, so a bare keyword stays a
        // bare keyword.
        if (eq < 0) {
            pairs << QString::fromLatin1(QUrl::toPercentEncoding(pair));
            continue;
        }
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(pair.left(eq))) + QLatin1Char('=')
                + QString::fromLatin1(QUrl::toPercentEncoding(pair.mid(eq + 1)));
    }
    return pairs.join(QLatin1Char('&'));
}

qint64 xfInflateFile(const QString& source, const QString& target)
{
    if (xfInflateFileToFile(source, target) != 0)
        return 0;
    return QFileInfo(target).size() & 0xFFFFFFFF;
}

qint64 xfUnzipFirstEntry(const QString& target, const QString& archive)
{
    // The target comes first here, the reverse of xfInflateFile, where the source comes first.
    // Both are strings, so the compiler does not notice a swap.
    return xfExtractFirstZipEntry(target, archive);
}

// --- construction -----------------------------------------------------------

xfQuovane400Session::xfQuovane400Session(const QString& agent, int accessType)
    : m_agent(agent)
    , m_accessType(accessType)
{
    curlGlobalInit();
    m_requestHeaders = QStringLiteral("Content-Type: application/octet-stream;\r\n"
                                      "Accept: text/*; application/qv-deflated; application/qv-zipped;\r\n"
                                      "User-Agent: %1\r\n")
                           .arg(agent);
    // 599 stands for "no HTTP status received". Get and Post put it back before each attempt, so
    // the status of an earlier answer cannot pass for that of a failed one.
    m_status = 599;
    m_bodyLength = 0;
    CreateResponseFileName();
    AllocateBuffer(kReceiveBufferSize);
    m_codePage.SelectCodePage(7);
    m_scheme = QStringLiteral("http");
    xf400EnvironmentControl* env = xfGetEnvironment();
    // SetSSL also sets the scheme and disconnects, which does nothing here as no handle exists
    // yet. The port is a separate member that SetSSL leaves alone, so it is set on its own.
    SetSSL(env->IsSSL());
    m_port = static_cast<unsigned short>(env->GetPort());
    m_statusCallback = 1;
    m_elapsed = 0;
    m_goodAnswer = 0;
}

xfQuovane400Session::~xfQuovane400Session()
{
    Disconnect();
    // The temporary file goes with the session. A caller that wants the response file for longer
    // has to copy it before the session is destroyed.
    DeleteResponseFile();
    FreeBuffer();
}

int xfQuovane400Session::SetURL(const QString& url)
{
    m_url = url;
    int service = 0;
    int port = 0;
    QString server;
    QString object;
    const int result = xfParseUrl(url, service, server, object, port);
    m_serviceType = service;
    // A text not recognised as a URL is taken whole as the object path, and the present server,
    // port and scheme stay in force.
    if (service == xfUrlUnknown) {
        m_objectPath = url;
        return result;
    }
    m_server = server;
    m_objectPath = object;
    // Without a port from the parser the present one stays, which at first is the environment's
    // port.
    if (port > 0)
        m_port = static_cast<unsigned short>(port);
    // This drops an open connection even when SSL was already on, so Connect has to be called
    // again after an https URL is set.
    if (service == xfUrlHttps)
        SetSSL(1);
    return result;
}

int xfQuovane400Session::SetSSL(int on)
{
    // The protocol allowed on a handle is fixed by configureHandle, so a handle made for the other
    // scheme must not live on. Connect makes a new one.
    Disconnect();
    m_ssl = on ? 1 : 0;
    m_scheme = m_ssl ? QStringLiteral("https") : QStringLiteral("http");
    return 0;
}

bool xfQuovane400Session::Connect(int)
{
    if (m_connected)
        return true;
    if (m_statusCallback)
        notify(20);
    if (m_server.isEmpty())
        return false;
    // This creates the handle without any network traffic. libcurl opens the socket during the
    // first transfer, so a true result does not show that the server can be reached.
    m_curl = curl_easy_init();
    if (!m_curl)
        return false;
    m_connected = true;
    // A new connection has proved nothing yet. This reset also ends the 401 repetition: a second
    // 401 finds the flag at 0 and is taken as the final answer.
    m_goodAnswer = 0;
    m_bodyLength = 0;
    if (m_statusCallback)
        notify(21);
    return true;
}

int xfQuovane400Session::Disconnect()
{
    if (!m_connected && !m_curl)
        return 0;
    // The handle is released before the header list because libcurl keeps a pointer to that list
    // and does not copy it.
    if (m_curl)
        curl_easy_cleanup(m_curl);
    m_curl = nullptr;
    // These describe options held by the handle, so they must fall with it. A stale "configured"
    // flag would leave the next handle without its protocol limit and timeouts.
    m_handleConfigured = m_handleHasCaFile = false;
    m_handleTrust.clear();
    if (m_headers)
        curl_slist_free_all(m_headers);
    m_headers = nullptr;
    m_connected = false;
    m_bodyLength = 0;
    return 1;
}

void xfQuovane400Session::Close()
{
    Disconnect();
}

int xfQuovane400Session::GoOnline(void*)
{
    return 1;
}

// --- buffer and response file -------------------------------------------------

void xfQuovane400Session::AllocateBuffer(qsizetype bytes)
{
    FreeBuffer();
    // Zero-filled, so the bytes after a body shorter than the buffer read as zero. A negative size
    // gives an empty buffer.
    m_buffer = QByteArray(qMax<qsizetype>(0, bytes), '\0');
    m_bufferUsed = 0;
}

void xfQuovane400Session::reuseBuffer()
{
    // A buffer grown for a large answer goes back to the usual size. One of
    // the usual size is kept: only what the last answer filled is cleared,
    // so the bytes behind the next body are zero as in a fresh buffer.
    if (m_buffer.size() != kReceiveBufferSize) {
        AllocateBuffer(kReceiveBufferSize);
        return;
    }
    // After an answer of 5000 bytes this clears 5000 bytes instead of all 131072. It depends on
    // m_bufferUsed covering everything written since the last clearing.
    if (m_bufferUsed > 0)
        std::memset(m_buffer.data(), 0, size_t(qMin(m_bufferUsed, m_buffer.size())));
    m_bufferUsed = 0;
}

void xfQuovane400Session::FreeBuffer()
{
    m_buffer.clear();
    m_buffer.squeeze();
}

qint64 xfQuovane400Session::LoadResponseFile(const QString& path)
{
    // m_bodyLength must hold the file's expected size before the call, since it decides whether
    // the buffer grows. A body of 200000 bytes replaces the usual buffer with one of 200000, while
    // one of 5000 uses the buffer as it is.
    if (m_buffer.size() < m_bodyLength)
        AllocateBuffer(m_bodyLength);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_bodyLength = 0;
        return 0;
    }
    const qint64 got = file.read(m_buffer.data(), m_buffer.size());
    m_bodyLength = int(qMax<qint64>(0, got));
    // Takes the maximum, because a shorter load after a longer one leaves old bytes behind it that
    // reuseBuffer still has to clear.
    m_bufferUsed = qMax(m_bufferUsed, qsizetype(m_bodyLength));
    return m_bodyLength;
}

void xfQuovane400Session::CreateResponseFileName()
{
    // An existing name is kept, so successive requests write to the same file and each overwrites
    // the answer before it.
    if (m_responseFile.isEmpty())
        xfGetTempFileName(m_responseFile, QStringLiteral("@QV"));
}

void xfQuovane400Session::DeleteResponseFile()
{
    if (m_responseFile.isEmpty())
        return;
    xfRemoveFile(m_responseFile, false);
    // The empty name marks that no file is held, and lets CreateResponseFileName pick a new one
    // for the next request.
    m_responseFile.clear();
}

// --- status texts ---------------------------------------------------------------

QString xfQuovane400Session::StatusText(unsigned long status)
{
    // The numbers and names follow the WinINet status callbacks. Connect reports 20 and 21, and
    // ReadResponseToFile reports 30 and 41. An unlisted number gives an empty text, which the
    // progress callback still receives.
    switch (status) {
    case 10: return QStringLiteral("INTERNET_STATUS_RESOLVING_NAME");
    case 11: return QStringLiteral("INTERNET_STATUS_NAME_RESOLVED");
    case 20: return QStringLiteral("INTERNET_STATUS_CONNECTING_TO_SERVER");
    case 21: return QStringLiteral("INTERNET_STATUS_CONNECTED_TO_SERVER");
    case 30: return QStringLiteral("   Internet status sending request ");
    case 31: return QStringLiteral("   Internet status request sent  ");
    case 40: return QStringLiteral("   Internet status receiving response");
    case 41: return QStringLiteral("   Internet status response received");
    case 42: return QStringLiteral("INTERNET_STATUS_CTL_RESPONSE_RECEIVED");
    case 43: return QStringLiteral("INTERNET_STATUS_PREFETCH");
    case 50: return QStringLiteral("   Internet status closing connection");
    case 51: return QStringLiteral("   Internet status connection closed");
    case 60: return QStringLiteral("   Internet status handle created");
    case 70: return QStringLiteral("   Internet status handle closing");
    case 100: return QStringLiteral("INTERNET_STATUS_REQUEST_COMPLETE");
    case 110: return QStringLiteral("INTERNET_STATUS_REDIRECT");
    case 120: return QStringLiteral("INTERNET_STATUS_INTERMEDIATE_RESPONSE");
    case 200: return QStringLiteral("INTERNET_STATUS_STATE_CHANGE");
    default: return QString();
    }
}

void xfQuovane400Session::OnStatusCallback(unsigned long, unsigned long status, const void*, unsigned long)
{
    if (m_progress)
        m_progress(StatusText(status), m_progressUserValue);
}

void xfQuovane400Session::notify(unsigned long status)
{
    // Goes through the virtual OnStatusCallback, so a derived session can intercept the steps.
    // Setting m_statusCallback to 0 silences them.
    if (m_statusCallback)
        OnStatusCallback(1, status, nullptr, 0);
}

// --- requests -------------------------------------------------------------------

QString xfQuovane400Session::GetTrustedCaFile() const
{
    return xfPinnedCaFile(m_server, m_port);
}

QString xfQuovane400Session::BuildRequestUrl(const QString& requestPath) const
{
    // A literal IPv6 address needs brackets, or its colons would run into the port: "::1" becomes
    // "[::1]". One that already has brackets is left as it is.
    QString host = m_server;
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // The path always starts at the server's root, so that no request path
    // can name another host (the credentials go to this server only).
    QString path = requestPath;
    QString query;
    // The first "?" divides path and query, since the two are encoded differently. "a b?X=1 2"
    // ends up as "/a%20b?X=1%202" behind the server and port.
    const qsizetype qmark = path.indexOf(QLatin1Char('?'));
    if (qmark >= 0) {
        query = path.mid(qmark + 1);
        path.truncate(qmark);
    }
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    QString url = QStringLiteral("%1://%2:%3").arg(m_scheme, host).arg(m_port);
    url += QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    if (qmark >= 0)
        url += QLatin1Char('?') + (m_queryEncoded ? query : xfEncodeQueryString(query));
    return url;
}

int xfQuovane400Session::GetPairs(const QueryPairs& pairs, const QString& target)
{
    QStringList encoded;
    for (const auto& [name, value] : pairs)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=')
                       + QString::fromLatin1(QUrl::toPercentEncoding(value));
    // The flag stays set throughout Get, including a repeated attempt, so BuildRequestUrl does not
    // encode the pairs a second time. A value "A&B" goes out as "A%26B"; encoded twice it would
    // arrive as the text "A%26B".
    m_queryEncoded = true;
    const int result = Get(encoded.join(QLatin1Char('&')), target);
    m_queryEncoded = false;
    return result;
}

qint64 xfQuovane400Session::ReadResponseToFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_lastError = xfSessionErrorOther;
        return -1;
    }
    // The sink lives on this stack frame while the handle outlives the call, so the callback and
    // its data have to be set before every transfer.
    BodySink sink;
    sink.file = &file;
    sink.piece = [this](qint64 total) { OnResponsePiece(total); };
    sink.limit = xfHostDownloadLimitScope::CurrentLimit();
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &sink);
    // An answer that announces its length is refused before its body; one
    // sent in chunks is counted by the write callback as it arrives.
    curl_easy_setopt(m_curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.limit));
    notify(30);
    const CURLcode code = curl_easy_perform(m_curl);
    notify(41);
    // Closing flushes the remaining bytes, so that later steps read the whole body from disk. It
    // also comes before the removal of a refused file.
    file.close();
    if (code == CURLE_FILESIZE_EXCEEDED)
        sink.tooLarge = true;
    if (sink.tooLarge) {
        // Nothing of a refused body stays on disk.
        file.remove();
        xfHostDownloadLimitScope::NoteExceeded();
        m_lastError = xfSessionErrorOther;
        m_lastErrorText = QStringLiteral("The answer is larger than %1 bytes.").arg(sink.limit);
        return -1;
    }
    // A failed file write also reaches libcurl as an error, so sink.failed is looked at first to
    // report the disk problem and not a general transfer error.
    if (code != CURLE_OK || sink.failed) {
        m_lastError = sink.failed ? xfSessionErrorOther : errorCodeOf(code);
        m_lastErrorText = sink.failed ? QStringLiteral("The answer cannot be written to %1.").arg(path)
                                      : QString::fromLocal8Bit(curl_easy_strerror(code));
        return -1;
    }
    // An empty body gives 0, which is a success. Failures give -1, and perform tells them apart by
    // the sign.
    return sink.total;
}

void xfQuovane400Session::configureHandle()
{
    if (m_handleConfigured)
        return;
    // Set once per handle; the handle is made again when the scheme changes.
    CURL* c = m_curl;
    // Limits the handle to the session's own scheme, so an https session cannot send a request in
    // clear text.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, m_ssl ? "https" : "http");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
    // No byte for the receive or send timeout ends the transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts this in seconds, hence 360000 / 1000 = 360. No limit is set on the total
    // time, so a slow transfer may run longer as long as bytes keep coming.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kTimeoutMs / 1000);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, long(kReceiveBufferSize));
    // The library keeps its own copy of the text.
    const QByteArray agent = m_agent.toUtf8();
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    m_handleConfigured = true;
}

bool xfQuovane400Session::perform(Verb verb, const QString& requestPath, const char* body, int length,
                                  const StreamedBody* stream)
{
    m_lastError = 0;
    m_lastErrorText.clear();
    CURL* c = m_curl;
    // Looked up again at each attempt, so a CA that the certificate step has just stored is used
    // by the repeated request.
    const QString pinned = m_ssl ? GetTrustedCaFile() : QString();
    // Without a pinned CA, a certificate the user accepted in this process
    // is trusted for its host alone (it is the anchor of its own chain).
    const QByteArray accepted = m_ssl && pinned.isEmpty() ? xfAcceptedCertificate(m_server, m_port) : QByteArray();
    // A key for the trust in use, compared with the one the handle was last given. The prefixes
    // keep a file path and certificate bytes from being mistaken for each other.
    const QByteArray trust = !pinned.isEmpty() ? QByteArray("file:") + QFile::encodeName(pinned)
                             : !accepted.isEmpty() ? QByteArray("accepted:") + accepted
                                                   : QByteArray();
    // A CA file or blob cannot be unset but by a reset of the handle.
    if (m_handleHasCaFile && trust != m_handleTrust) {
        curl_easy_reset(c);
        // The reset wipes all options, so the flag has to fall before configureHandle is called,
        // or that call would return at once and leave libcurl's defaults.
        m_handleConfigured = m_handleHasCaFile = false;
        m_handleTrust.clear();
    }
    configureHandle();
    // Read at each request: the desktop's bypass list and the switch can
    // change while a session lives.
    curl_easy_setopt(c, CURLOPT_NOPROXY, xfNoProxyHosts().constData());
    const QByteArray url = BuildRequestUrl(requestPath).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    const QByteArray user = m_user.toUtf8();
    QByteArray password = m_password.toUtf8();
    if (!m_user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    } else {
        // The handle is reused, so a user set for an earlier request has to be removed explicitly
        // when the session no longer has one.
        curl_easy_setopt(c, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(c, CURLOPT_PASSWORD, nullptr);
    }
    if (m_headers)
        curl_slist_free_all(m_headers);
    // libcurl refers to this list during the transfer, so it is kept in a member until the next
    // request or Disconnect frees it.
    m_headers = nullptr;
    const QByteArray contentType = QByteArray("Content-Type: ")
                                   + (stream ? stream->contentType : "application/octet-stream") + ';';
    m_headers = curl_slist_append(m_headers, contentType.constData());
    m_headers = curl_slist_append(m_headers, "Accept: text/*; application/qv-deflated; application/qv-zipped;");
    // A header name with nothing after the colon tells libcurl to leave that header out. Without
    // it a larger POST could wait for a "100 Continue" before the body is sent.
    m_headers = curl_slist_append(m_headers, "Expect:");
    if (m_ssl) {
        m_headers = curl_slist_append(m_headers, "Pragma: no-cache");
        m_headers = curl_slist_append(m_headers, "Cache-Control: no-cache");
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, m_headers);
    QByteArray caFile;
    if (m_ssl) {
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!pinned.isEmpty()) {
            // The pinned CA is the only one trusted for this host.
            caFile = QFile::encodeName(pinned);
            curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
            curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
            m_handleHasCaFile = true;
            m_handleTrust = trust;
        } else if (!accepted.isEmpty()) {
            struct curl_blob blob;
            blob.data = const_cast<char*>(accepted.constData());
            blob.len = size_t(accepted.size());
            // The certificate bytes are local to this call but the handle is used again later, so
            // libcurl has to take its own copy.
            blob.flags = CURL_BLOB_COPY;
            curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
            // Clears the default CA file and directory, so that the accepted certificate is the
            // one anchor left for this host.
            curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
            m_handleHasCaFile = true;
            m_handleTrust = trust;
        }
    }
    if (verb == Verb::Post && stream) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, nullptr); // else the last call's body would go
        curl_easy_setopt(c, CURLOPT_READFUNCTION, stream->read);
        curl_easy_setopt(c, CURLOPT_READDATA, stream->user);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(stream->length));
    } else if (verb == Verb::Post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl does not copy the body, so the caller's buffer must stay valid until the
        // transfer ends. A null pointer would make libcurl ask the read callback for data, hence
        // the empty string.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body ? body : "");
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(qMax(0, length)));
    } else {
        // Also turns a handle that last sent a POST back to GET.
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    CreateResponseFileName();
    const qint64 total = ReadResponseToFile(m_responseFile);
    // The local copy is overwritten and the handle's copy replaced as soon as the transfer ends,
    // on success and failure alike. m_password itself stays, because a repeated attempt needs it.
    password.fill('\0');
    curl_easy_setopt(c, CURLOPT_PASSWORD, "");
    if (total < 0) {
        m_bodyLength = 0;
        // The tunnel status counts from 400 upwards. A 200 there means that the proxy opened the
        // tunnel and something failed later, which must not look like a good answer from the
        // gateway.
        long status = 0;
        // A transfer cut after the status line still tells the status; a
        // proxy that refused the tunnel tells its own (407: its sign-on).
        if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0)
            m_status = static_cast<unsigned long>(status);
        else if (curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &status) == CURLE_OK && status >= 400)
            m_status = static_cast<unsigned long>(status);
        return false;
    }
    // The length is held in an int, so a body of 3 GiB is recorded as 2147483647 and not as a
    // negative number.
    m_bodyLength = int(qMin<qint64>(total, INT_MAX));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    m_status = static_cast<unsigned long>(status > 0 ? status : 599);
    char* type = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
    // The text belongs to the handle and changes with the next transfer, so it is copied.
    // Parameters such as a charset stay in it.
    m_contentType = type ? QString::fromLatin1(type) : QString();
    curl_off_t contentLength = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
    // Empty means that the server announced no length, as with a chunked answer. An announced
    // length of zero gives "0".
    m_contentLength = contentLength >= 0 ? QString::number(contentLength) : QString();
    return true;
}

int xfQuovane400Session::Get(const QString& query, const QString& target, int pathFlag)
{
    if (!m_connected)
        return 0;
    // A request no wider road encloses gets a screen answer's limit, for
    // the body as it arrives and for what is unpacked from it.
    const xfHostDownloadLimitScope answerLimit(xfHostAnswerKind::Screen, true);
    QElapsedTimer clock;
    clock.start();
    reuseBuffer();
    if (pathFlag)
        m_requestPath = query;
    else if (!query.isEmpty())
        m_requestPath = m_objectPath + QLatin1Char('?') + query;
    else
        m_requestPath = m_objectPath;
    // Applies when pathFlag is set with an empty query: the request then goes to the object path.
    if (m_requestPath.isEmpty())
        m_requestPath = m_objectPath;

    bool retry = false;
    bool certificateAsked = false;
    do {
        retry = false;
        m_status = 599;
        m_contentType.clear();
        if (!perform(Verb::Get, m_requestPath, nullptr, 0)) {
            xfTraceFormat("xfQuovane400Session::Get error :%ld", m_lastError);
            xfTrace(m_lastErrorText);
            m_bodyLength = 0;
            // As for a POST: a gateway whose CA is not trusted yet gets the
            // certificate step once per call (the silent sign-on's first
            // request of the user is a GET).
            if (m_ssl && m_lastError == xfSessionErrorCertificateNotTrusted && !certificateAsked) {
                certificateAsked = true;
                retry = xf400InstallHostCertificate(*this);
            }
            // In a do-while loop this jumps to the condition, so the loop runs again if the
            // certificate step set retry and ends otherwise.
            continue;
        }
        // A 401 is worth repeating once the credentials have worked on this connection. On a first
        // request it falls to the last branch, so a wrong password is sent once. After a
        // reconnection the flag is 0, so a second 401 ends the loop.
        if (m_goodAnswer && m_status == 401) {
            m_goodAnswer = 0;
            Disconnect();
            if (Connect(0))
                retry = true;
        } else if (m_status >= 200 && m_status <= 299) {
            ProcessResponse(target);
            m_goodAnswer = 1;
        } else {
            m_bodyLength = 0;
        }
    } while (retry);

    m_elapsed = double(clock.elapsed()) / 1000.0;
    xfTraceTime("xfQuovane400Session::Get(%6.3lf)", m_elapsed);
    return (m_status >= 200 && m_status <= 298) ? m_bodyLength : 0;
}

int xfQuovane400Session::Post(QByteArray& body, const QString& target)
{
    // data() gives the array bytes of its own when they were shared, so the translation in place
    // does not alter other copies of the body.
    return Post(body.data(), int(body.size()), target);
}

int xfQuovane400Session::Post(char* body, int length, const QString& target)
{
    if (!m_connected)
        return 0;
    const xfHostDownloadLimitScope answerLimit(xfHostAnswerKind::Screen, true);
    QElapsedTimer clock;
    clock.start();
    reuseBuffer();
    // Done once, ahead of the loop, so a repeated attempt sends the bytes already translated. The
    // caller's buffer stays in EBCDIC afterwards, and posting the same buffer again would
    // translate it twice.
    if (xfGetXmlUtf8Mode() == 0 && body && length > 0)
        xfAsciiToEbcdic(length, reinterpret_cast<const unsigned char*>(body), reinterpret_cast<unsigned char*>(body));

    bool retry = false;
    bool certificateAsked = false;
    do {
        retry = false;
        m_status = 599;
        if (!perform(Verb::Post, m_objectPath, body, length)) {
            xfTraceFormat("Post on %s:%d catch error: %ld\n%s", m_server.toLocal8Bit().constData(), int(m_port),
                          m_lastError, m_lastErrorText.toLocal8Bit().constData());
            // The gateway's CA is asked for once per call: a step that
            // reports success while the error persists ends the call.
            if (m_ssl && m_lastError == xfSessionErrorCertificateNotTrusted && !certificateAsked) {
                certificateAsked = true;
                if (xf400InstallHostCertificate(*this))
                    retry = true;
            }
            m_bodyLength = 0;
            continue;
        }
        if (m_goodAnswer && m_status == 401) {
            // The flag is not cleared here as Get does it; Connect sets it to 0, and so a second
            // 401 is not repeated.
            Disconnect();
            if (Connect(0))
                retry = true;
        } else if (m_status >= 200 && m_status <= 298) {
            ProcessResponse(target);
            m_goodAnswer = 1;
        } else {
            m_bodyLength = 0;
        }
    } while (retry);

    m_elapsed = double(clock.elapsed()) / 1000.0;
    xfTraceTime("xfQuovane400Session::Post(%6.3lf)", m_elapsed);
    return m_bodyLength;
}

// --- answer post-processing ---------------------------------------------------

// A decoded answer replaces the caller's target only when it is whole: the
// target is written through a temporary file and renamed, so a failed
// inflation or an archive that yields nothing leaves an existing target
// file as it was.
bool xfQuovane400Session::replaceTarget(const QString& decoded, const QString& target)
{
    return xfCopyFile(decoded, target);
}

qint64 xfQuovane400Session::InflateResponse(const QString& responseFile)
{
    QString inflated;
    xfGetTempFileName(inflated, QStringLiteral("@QV"));
    if (inflated.isEmpty())
        return 0;
    // ProcessResponse passes m_responseFile itself by reference, so responseFile becomes empty
    // once DeleteResponseFile runs. The source therefore has to be read before that call. The
    // inflated file then takes over as the response file, even when the size is 0.
    const qint64 size = xfInflateFile(responseFile, inflated);
    DeleteResponseFile();
    m_responseFile = inflated;
    return size;
}

qint64 xfQuovane400Session::UnzipResponse(const QString& responseFile)
{
    QString extracted;
    xfGetTempFileName(extracted, QStringLiteral("@QV"));
    if (extracted.isEmpty())
        return 0;
    // The same order as in InflateResponse: the archive is read first, then deleted, because the
    // parameter may refer to m_responseFile.
    const qint64 size = xfUnzipFirstEntry(extracted, responseFile);
    DeleteResponseFile();
    m_responseFile = extracted;
    return size;
}

// Sets m_bodyLength to the length of the decoded result, which is what Get and Post hand back.
// With a target the result goes to that file and the buffer is not loaded. Without one it is
// loaded into the buffer or, for the object types, left in the response file.
qint64 xfQuovane400Session::ProcessResponse(const QString& target)
{
    const QString& type = m_contentType;
    const bool hasTarget = !target.isEmpty();

    // This type is treated as a ZIP archive whose first entry is the answer.
    if (type == QLatin1String(kContentOctetStream)) {
        QString extracted;
        xfGetTempFileName(extracted, QStringLiteral("@QV"));
        const qint64 size = extracted.isEmpty() ? 0 : xfUnzipFirstEntry(extracted, m_responseFile);
        // Has to come before LoadResponseFile, which sizes the buffer from m_bodyLength. The
        // length of the archive would be too small for an entry that unpacks to more.
        m_bodyLength = int(size);
        if (hasTarget) {
            if (size > 0 && !replaceTarget(extracted, target))
                m_bodyLength = 0;
            // With a target the extracted copy is temporary, and the response file remains the
            // archive as received. Without a target the extracted file takes the archive's place.
            xfRemoveFile(extracted, false);
            return m_bodyLength;
        }
        if (size > 0)
            LoadResponseFile(extracted);
        DeleteResponseFile();
        m_responseFile = extracted;
        return m_bodyLength;
    }
    // Both types are inflated the same way, but without a target a document is inflated and loaded
    // into the buffer, while an object stays compressed and m_bodyLength remains its compressed
    // length.
    if (type == QLatin1String(kContentDeflatedXmlDoc) || type == QLatin1String(kContentDeflatedObject)) {
        const bool document = type == QLatin1String(kContentDeflatedXmlDoc);
        if (!document && !hasTarget)
            return m_bodyLength; // the object stays in the response file for the caller
        const qint64 size = InflateResponse(m_responseFile);
        m_bodyLength = int(qMin<qint64>(size, INT_MAX));
        if (size <= 0) {
            m_bodyLength = 0; // nothing whole to hand on: no target written, no buffer loaded
            return 0;
        }
        if (hasTarget) {
            if (!replaceTarget(m_responseFile, target))
                m_bodyLength = 0;
            return m_bodyLength;
        }
        return LoadResponseFile(m_responseFile);
    }
    // Sent without packing, so the response file already is the object. Without a target it stays
    // there and the buffer is not filled.
    if (type == QLatin1String(kContentBinaryObject)) {
        if (hasTarget && !replaceTarget(m_responseFile, target))
            m_bodyLength = 0;
        return m_bodyLength;
    }
    if (type == QLatin1String(kContentZippedObject)) {
        if (!hasTarget)
            return m_bodyLength;
        const qint64 size = UnzipResponse(m_responseFile);
        m_bodyLength = int(size);
        if (size > 0 && !replaceTarget(m_responseFile, target))
            m_bodyLength = 0;
        return m_bodyLength;
    }
    // An HTML page counts as no answer even with a 2xx status, so the caller sees a length of 0
    // beside a good status. A prefix is compared because the header often goes on with a charset.
    if (isPrefix(type, "text/html")) {
        m_bodyLength = 0;
        return 0;
    }
    if (hasTarget) {
        if (!replaceTarget(m_responseFile, target))
            m_bodyLength = 0;
        return m_bodyLength;
    }
    // Other types, such as plain text or XML, arrive here unpacked, with m_bodyLength still set by
    // perform to the size received.
    return LoadResponseFile(m_responseFile);
}
