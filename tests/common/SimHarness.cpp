/*
 * Runs the gateway simulator as a child process and gives tests the means to talk to it and check
 * what it did. A test typically makes a data folder, starts the process, which reports its port on
 * its first output line, and then sends requests through libcurl or connects a session to that
 * port. Control requests set faults and notifications, and further helpers take apart XML answers,
 * compressed bodies and the request log. The port must be known before any address is built, so a
 * successful start comes first.
 */
#include "common/SimHarness.h"
#include "host/xfQuovane400Session.h"

#include "common/TestSupport.h"

#include <QUrl>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QXmlStreamReader>

#include <curl/curl.h>
#include <zip.h>
#include <zlib.h>

namespace simtest {

namespace {

// libcurl may deliver a body in several pieces, so each is appended. Returning a count other than
// the one received would abort the transfer.
size_t collectBody(char* ptr, size_t size, size_t n, void* user)
{
    static_cast<QByteArray*>(user)->append(ptr, static_cast<qsizetype>(size * n));
    return size * n;
}

size_t collectHeader(char* ptr, size_t size, size_t n, void* user)
{
    auto* r = static_cast<HttpResult*>(user);
    const QByteArray line = QByteArray(ptr, static_cast<qsizetype>(size * n)).trimmed();
    // libcurl passes one header line per call. "www-authenticate:" has 17 characters, and if the
    // header comes more than once the last value stays.
    if (line.toLower().startsWith("www-authenticate:"))
        r->wwwAuthenticate = line.mid(17).trimmed();
    return size * n;
}

QByteArray hashHex(const char* password)
{
    return QCryptographicHash::hash(QByteArray(password), QCryptographicHash::Sha256).toHex();
}

} // namespace

// Does one blocking request with its own handle. A failed transfer shows in curlCode and an HTTP
// error in status, so a caller that needs to tell them apart must look at both.
HttpResult http(const HttpRequest& r)
{
    HttpResult out;
    CURL* c = curl_easy_init();
    if (!c)
        return out;
    const QByteArray url = r.url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L); // dot segments reach the server as written
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &out.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &out);
    const QByteArray user = r.user.toUtf8();
    const QByteArray password = r.password.toUtf8();
    // Without a user name no credentials are set at all, and a password given alone is ignored.
    if (!r.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray ca = r.caFile.toUtf8();
    if (!r.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_slist* headers = nullptr;
    for (const QByteArray& h : r.headers)
        headers = curl_slist_append(headers, h.constData());
    if (r.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl does not copy this data, so the request's body must stay unchanged until the
        // transfer is done. The size is given below, so zero bytes inside the body are sent and do
        // not end it.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.body.size()));
        // Without a type of its own the request would go out with libcurl's default for posts, the
        // form type. One supplied by the caller is kept.
        bool typed = false;
        for (const QByteArray& h : r.headers)
            typed = typed || h.toLower().startsWith("content-type:");
        if (!typed)
            headers = curl_slist_append(headers, "Content-Type: application/octet-stream;");
    } else if (r.method != "GET") {
        // Other methods change just the request word; the body in `r` is not sent for them.
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, r.method.constData());
    }
    if (headers)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    // The header list must live until this call is over, as libcurl keeps just the pointer to it;
    // it is freed further down.
    out.curlCode = static_cast<int>(curl_easy_perform(c));
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
    char* ct = nullptr;
    // The text belongs to the handle, so it is taken over before the clean-up.
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct)
        out.contentType = ct;
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return out;
}

// Reads the head fields, messages and user data of an answer. It returns early, before ok is set,
// when the root is not QVDOC or its first child is not QVHEAD; unknown elements after the head are
// skipped.
Answer parseAnswer(const QByteArray& xml)
{
    Answer a;
    QXmlStreamReader xr(xml);
    if (!xr.readNextStartElement() || xr.name() != QLatin1String("QVDOC"))
        return a;
    bool first = true;
    while (xr.readNextStartElement()) {
        if (first && xr.name() != QLatin1String("QVHEAD"))
            return a;
        if (xr.name() == QLatin1String("QVHEAD")) {
            while (xr.readNextStartElement())
                a.head.insert(xr.name().toString(), xr.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (xr.name() == QLatin1String("QVMSG")) {
            Answer::Msg m;
            m.type = xr.attributes().value(QLatin1String("msgtype")).toInt();
            m.sev = xr.attributes().value(QLatin1String("msgsev")).toInt();
            m.text = xr.readElementText();
            a.messages.append(m);
        } else if (xr.name() == QLatin1String("QVUSRDTA")) {
            const qint64 start = xr.characterOffset();
            xr.skipCurrentElement();
            a.userData = xml.mid(start, xr.characterOffset() - start);
        } else {
            xr.skipCurrentElement();
        }
        first = false;
    }
    // An empty QVDOC has no XML error, but `first` is still true then, so it does not count as a
    // good answer.
    a.ok = !xr.hasError() && !first;
    return a;
}

QByteArray inflateZlib(const QByteArray& bytes)
{
    // The result may be at most 1 MiB (1 << 20 = 1048576 bytes); anything longer fails and gives
    // an empty array. `size` goes in as the room available and comes back as the length written.
    QByteArray out(1 << 20, Qt::Uninitialized);
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uLong>(bytes.size())) != Z_OK)
        return QByteArray();
    out.resize(static_cast<qsizetype>(size));
    return out;
}

QByteArray firstZipEntry(const QByteArray& bytes)
{
    zip_error_t err;
    zip_error_init(&err);
    // The 0 leaves the buffer with the caller, so `bytes` must outlive the archive, as it does
    // here.
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &err);
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
    QByteArray out;
    if (za) {
        zip_stat_t st;
        if (zip_get_num_entries(za, 0) > 0 && zip_stat_index(za, 0, 0, &st) == 0) {
            if (zip_file_t* f = zip_fopen_index(za, 0, 0)) {
                out.resize(static_cast<qsizetype>(st.size));
                // A short or failed read gives an empty result and not a partly filled one.
                if (zip_fread(f, out.data(), st.size) != static_cast<zip_int64_t>(st.size))
                    out.clear();
                zip_fclose(f);
            }
        }
        zip_close(za);
    } else if (src) {
        // An opened archive owns its source and frees it on closing, so the source is freed by
        // hand just when opening failed.
        zip_source_free(src);
    }
    zip_error_fini(&err);
    return out;
}

QString makeDataFolder()
{
    const QString d = qv::test::freshFolder(QStringLiteral("simdata"));
    QDir().mkpath(d + QStringLiteral("/profiles"));
    QDir().mkpath(d + QStringLiteral("/applet/QUOV4R0450"));
    // One user per line: the name, the SHA-256 of the password in hex and, for some, a further
    // field such as "disabled" or "pwdexp=3".
    const QByteArray users = "# test users\n"
        "TESTER:" + hashHex("Pa55-w0rd!") + "\n"
        "VGOJORDI:" + hashHex("system") + "\n"
        "QVOFF:" + hashHex("off") + ":disabled\n"
        "QVEXPIRE:" + hashHex("expire") + ":pwdexp=3\n";
    qv::test::writeFile(d + QStringLiteral("/users"), users);
    qv::test::writeFile(d + QStringLiteral("/serverenv.conf"),
                        "QUOVANE_VERSION=5.0.0.7\nQUOVANE_LIBRARY=QUOVANE400\nQUOVANE_CGI_BUILD=5.0.0.7\n"
                        "CGI_EBCDIC_CCSID=280\nSVRSYSNAME=TESTSYS\n");
    // The ${...} marks are written to the file as they stand; nothing is filled in here.
    qv::test::writeFile(d + QStringLiteral("/profiles/DEFAULT.xml"),
                        "<AODUSE><XODUSR>${USER}</XODUSR><QVMODE>T</QVMODE></AODUSE>"
                        "<AODAZI><XODHTP>${PORT}</XODHTP><XODSSL>${SSL}</XODSSL></AODAZI>");
    qv::test::writeFile(d + QStringLiteral("/applet/RV.VER"), "[CHECK_VERSION]\nVersione=1\n");
    qv::test::writeFile(d + QStringLiteral("/applet/QUOV4R0450/RV.VER"), "[CHECK_VERSION]\nVersione=2\n");
    qv::test::writeFile(d + QStringLiteral("/applet/quovane400.ver"), "[CHECK_VERSION]\nQUOVANE400=0\n");
    qv::test::writeFile(d + QStringLiteral("/outside.txt"), "not in the applet folder\n");
    return d;
}

// The log holds one JSON object per line. Splitting at line ends leaves an empty piece after the
// last one, which is passed over. A line that is not valid JSON stays in the list as an empty
// object.
QList<QJsonObject> readRequestLog(const QString& path)
{
    QList<QJsonObject> lines;
    for (const QByteArray& l : qv::test::readFile(path).split('\n'))
        if (!l.isEmpty())
            lines << QJsonDocument::fromJson(l).object();
    return lines;
}

// The file is read again on each call, so the count covers what has been logged up to now.
int countRequests(const QString& path, const QString& action)
{
    int n = 0;
    for (const QJsonObject& line : readRequestLog(path))
        if (line.value(QStringLiteral("action")).toString() == action)
            ++n;
    return n;
}

bool SimProcess::setFault(const QByteArray& setting) const
{
    HttpRequest r;
    r.url = base() + QStringLiteral("/__sim/fault");
    r.method = "POST";
    r.body = setting;
    // Any other status gives false, and so does a simulator that cannot be reached.
    return http(r).status == 200;
}

bool SimProcess::clearFault() const
{
    HttpRequest r;
    r.url = base() + QStringLiteral("/__sim/fault/clear");
    r.method = "POST";
    return http(r).status == 200;
}

bool SimProcess::notify(const QString& user, const QString& command) const
{
    HttpRequest r;
    // The name is percent-encoded so that it stays one query value: "A&B" is sent as "A%26B".
    r.url = base() + QStringLiteral("/__sim/notify?user=") + QString::fromLatin1(QUrl::toPercentEncoding(user));
    r.method = "POST";
    r.body = command.toUtf8();
    return http(r).status == 200;
}

QString simulatorPath()
{
    return qEnvironmentVariable("QV_GATEWAY_SIM");
}

SimProcess::~SimProcess()
{
    stop();
}

// Returns true once the port is known. On failure the reason is written through `error`, which
// must therefore not be null.
bool SimProcess::start(const QStringList& args, QString* error)
{
    const QString program = simulatorPath();
    if (program.isEmpty()) {
        *error = QStringLiteral("QV_GATEWAY_SIM is not set");
        return false;
    }
    m_proc = std::make_unique<QProcess>();
    m_proc->setProgram(program);
    // Port 0 asks for a free port, so several simulators can run side by side; the caller's
    // arguments follow it.
    m_proc->setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args);
    m_proc->start();
    if (!m_proc->waitForStarted(10000)) {
        *error = QStringLiteral("the simulator did not start");
        return false;
    }
    const QDeadlineTimer deadline(15000);
    // Waits for a complete line, not just for some output. 300 rounds of 50 ms make up the same 15
    // seconds as the deadline, and a process that has ended stops the wait at once.
    for (int round = 0; round < 300 && !m_proc->canReadLine() && !deadline.hasExpired(); ++round) {
        if (m_proc->state() != QProcess::Running)
            break;
        m_proc->waitForReadyRead(50);
    }
    if (!m_proc->canReadLine()) {
        *error = QStringLiteral("no port line: ") + QString::fromLocal8Bit(m_proc->readAllStandardError());
        return false;
    }
    bool ok = false;
    // The line end is trimmed, so "40123\n" gives 40123; text that is not a number clears `ok`.
    m_port = m_proc->readLine().trimmed().toInt(&ok);
    if (!ok || m_port <= 0) {
        *error = QStringLiteral("the first line is not a port");
        return false;
    }
    return true;
}

QString SimProcess::base(bool https) const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(https ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port);
}

// The query is passed without its question mark: "a=1" gives an address ending in
// "qsxhtml09.pgm?a=1".
QString SimProcess::displayUrl(const QString& query, bool https) const
{
    QString u = base(https) + QStringLiteral("/quovane400p/qsxhtml09.pgm");
    if (!query.isEmpty())
        u += QLatin1Char('?') + query;
    return u;
}

void SimProcess::stop()
{
    // A second call, or one before start, does nothing, so a test may stop the simulator itself
    // and leave the destructor no work.
    if (!m_proc || m_proc->state() == QProcess::NotRunning)
        return;
    m_proc->terminate();
    // The process has 5 seconds to end by itself before it is killed; the second wait lets the
    // killed process be collected.
    if (!m_proc->waitForFinished(5000)) {
        m_proc->kill();
        m_proc->waitForFinished(5000);
    }
}

// Address, user and password are set before Connect. When that returns 0 the session is destroyed
// and the caller gets null, so the result must be checked before use.
std::unique_ptr<xfQuovane400Session> connectSession(const SimProcess& sim, const QString& user,
                                                    const QString& password, bool https)
{
    auto session = std::make_unique<xfQuovane400Session>();
    session->SetURL(sim.displayUrl(QString(), https));
    session->m_user = user;
    session->m_password = password;
    if (!session->Connect(0))
        return nullptr;
    return session;
}

} // namespace simtest
