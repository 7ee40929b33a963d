/*
 * Copies one gateway file to a local path with libcurl on a worker thread, so that the waiting
 * thread can go on running its events. Start resets the result and the done flag before the thread
 * begins; the transfer's result is stored before the flag is raised, so whoever sees the flag set
 * can read the result. State, result and flags are atomics and the status text has a mutex, but
 * the connection fields are plain: fill them in before Start and leave them alone until the
 * transfer has ended.
 */
#include "updater/CRenuvoDownloader.h"

#include "environment/xfProxyPolicy.h"
#include "foundation/xfHostInputLimits.h"
#include "host/xfHostCaPin.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <curl/curl.h>

namespace {

constexpr int kPollMs = 10;
constexpr long kBlock = 4096;

struct Sink {
    CURL* curl = nullptr;
    QFile* file = nullptr;
    const QString* localPath = nullptr;
    bool refused = false;   // not a 200 answer, or the local file did not open
    bool openFailed = false;
    qint64 written = 0;
    qint64 limit = 0; // a component's size limit (0: none)
};

// The local file is opened only at the first block and only after a 200 status, so an error page
// never overwrites an existing file. Returning 0 for a block that holds data makes curl abort the
// transfer with a write error; that is how a refusal ends it.
size_t writeBlock(char* data, size_t size, size_t count, void* user)
{
    Sink& sink = *static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink.refused)
        return 0;
    if (!sink.file->isOpen()) {
        long status = 0;
        curl_easy_getinfo(sink.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {
            sink.refused = true;
            return 0;
        }
        if (!sink.file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            sink.refused = sink.openFailed = true;
            return 0;
        }
    }
    if (sink.limit > 0 && sink.written + qint64(bytes) > sink.limit)
        return 0; // past the limit: the transfer stops and the file is removed
    if (sink.file->write(data, qint64(bytes)) != qint64(bytes))
        return 0;
    sink.written += qint64(bytes);
    return bytes;
}

} // namespace

CRenuvoDownloader::~CRenuvoDownloader()
{
    // A std::thread destroyed while still joinable terminates the program, so a running transfer
    // is waited for; m_stop is not set here.
    Join();
}

QString CRenuvoDownloader::Status() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

void CRenuvoDownloader::SetStatus(const QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = text;
}

void CRenuvoDownloader::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CRenuvoDownloader::WaitForThread()
{
    if (!m_thread.joinable())
        return;
    if (!m_done.load()) {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kPollMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (m_progress)
                m_progress();
            if (m_done.load())
                loop.quit();
        });
        poll.start();
        // A transfer that is already over skips the loop; one that ends after this check is
        // noticed at the next tick.
        if (!m_done.load())
            loop.exec();
    }
    Join();
}

int CRenuvoDownloader::Start(bool wait, bool force)
{
    if (!m_enabled && !force)
        return 0;
    // Assigning over a joinable std::thread would terminate the program, so an earlier transfer is
    // waited for first, without running events.
    Join();
    SetStatus(QStringLiteral("Creazione Thread"));
    m_state = ThreadCreated;
    m_result = 0;
    m_done = false;
    m_thread = std::thread([this] {
        m_result = Transfer();
        m_done = true;
    });
    if (!wait)
        return 0;
    // The file being copied is finished even after Stop: a half-written
    // file is never left behind.
    WaitForThread();
    return 1;
}

int CRenuvoDownloader::Transfer()
{
    // The split serves only the CA lookup: "gw:8443" gives host "gw" and port 8443, while the URL
    // keeps m_host whole.
    const QString hostName = m_host.section(QLatin1Char(':'), 0, 0);
    int port = m_https ? 443 : 80;
    if (m_host.contains(QLatin1Char(':')))
        port = m_host.section(QLatin1Char(':'), 1).toInt();
    const QString url = QStringLiteral("%1://%2%3").arg(m_https ? QStringLiteral("https") : QStringLiteral("http"),
                                                         m_host, m_remotePath);
    // The stop flag is read here and once more just before the transfer, not during it. Start does
    // not clear it, so the caller must before a new run.
    if (m_stop.load())
        return -1;
    SetStatus(QStringLiteral("Creazione Sessione Internet"));
    m_state = SessionCreated;
    CURL* curl = curl_easy_init();
    if (!curl)
        return -1;
    SetStatus(QStringLiteral("Parsing URL: %1 OK").arg(url));
    const QByteArray urlBytes = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, m_https ? "https" : "http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, xfNoProxyHosts().constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "QUOVANE400");
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kBlock);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    if (m_connectTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeoutMs));
    // Less than 1 byte a second for 60 seconds ends the transfer. There is no limit on the total
    // time, so a slow but living download may finish.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    QByteArray caFile;
    if (m_https) {
        const QString pinned = xfPinnedCaFile(hostName, port);
        if (!pinned.isEmpty()) {
            caFile = QFile::encodeName(pinned);
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        }
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    }
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    if (!m_user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    // Curl keeps a pointer to this list rather than a copy, so it is freed only after the
    // transfer.
    curl_slist* headers = curl_slist_append(nullptr, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    SetStatus(QStringLiteral("Open URL: %1").arg(url));

    QFile file(m_localPath);
    Sink sink;
    sink.curl = curl;
    sink.file = &file;
    sink.localPath = &m_localPath;
    sink.limit = xfHostAnswerLimit(xfHostAnswerKind::Component);
    // This turns down an answer whose announced length is over the limit; writeBlock counts the
    // bytes for answers that announce none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.limit));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBlock);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    int result = -1;
    if (!m_stop.load()) {
        const CURLcode rc = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (sink.openFailed) {
            m_state = LocalNotOpened;
            SetStatus(QStringLiteral("Errore Aperture file locale: %1").arg(m_localPath));
        } else if (rc == CURLE_OK && status == 200 && sink.written > 0) {
            file.close();
            SetStatus(QStringLiteral("Copia di %1 in %2 terminata").arg(url, m_localPath));
            m_state = Copied;
            result = 1;
        }
    }
    // Still open here means the transfer failed after the first block. Opening truncated the file,
    // so whatever stood at m_localPath before is lost as well.
    if (file.isOpen()) {
        file.close();
        // A broken transfer leaves no partial file behind.
        if (result != 1)
            file.remove();
    }
    // This text replaces the success or error text set above, so the outcome has to be read from
    // State() and Result().
    SetStatus(QStringLiteral("Chiusura Sessione Internet e Files"));
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}
