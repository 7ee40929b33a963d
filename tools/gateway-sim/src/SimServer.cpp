/*
 * Runs the simulated gateway as an HTTP or HTTPS server on loopback. start() loads the data, opens
 * the log, sets the handlers and binds the port; only then may run() serve, until stop() is
 * called. Requests normally pass through handle(), which works out path, action and user, takes a
 * matching fault, checks the credentials and lets runProgram(), serveApplet() or a folder service
 * answer. Last it applies the rest of the fault and writes the log line. Worker threads share the
 * fault list, the data and the log.
 */
#include "SimServer.h"
#include "TimeStampAuthority.h"

#include "AnswerPacking.h"
#include "HostCodePage.h"
#include "ServerIcons.h"
#include "actions/IfsTree.h"
#include "UserStore.h"

#include <httplib.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace qvsim {

namespace {

// Each folder prefix ends in a slash, so cutting its length off a path leaves the name relative to
// the folder. handle() compares the program and icon folders without regard to case and the others
// exactly.
const QString kProgramFolder = QStringLiteral("/quovane400p/");
const QString kAppletFolder = QStringLiteral("/quovane400/applet/");
const QString kServerImageFolder = QStringLiteral("/QUOVANE400/IMAGES/");
const QString kServerDocumentFolder = QStringLiteral("/quovane400/doc/");
const QString kControl = QStringLiteral("/__sim/");
const char* kRealm = "Basic realm=\"Quovane400\"";

// Decodes one name or value of a query: "+" is a blank, "%XX" a byte, and a "%" without two hex
// digits after it stays as it is, so "100%" comes out unchanged.
QString decodeQueryPart(const QByteArray& raw)
{
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < raw.size() + 0 && isxdigit(static_cast<unsigned char>(raw[i + 1]))
                   && isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
            bytes += static_cast<char>(QByteArray::fromHex(raw.mid(i + 1, 2)).at(0));
            i += 2;
        } else {
            bytes += c;
        }
    }
    // The bytes are tried as UTF-8 first and taken as Latin-1 as a whole if that fails.
    // "%C3%84rger" and "%C4rger" both give "Ärger": in the second, 0xC4 followed by "r" is no
    // valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

bool isLoopback(const std::string& addr)
{
    return addr == "127.0.0.1" || addr == "::1" || addr == "::ffff:127.0.0.1";
}

// Closes the TCP connection of this request without an answer: the socket
// is found by its two ports and shut down, so the client sees the peer go.
void cutConnection(const httplib::Request& req)
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        const long fd = strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0' || fd < 0)
            continue;
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t ll = sizeof local;
        socklen_t pl = sizeof peer;
        // Files and pipes fail here, and a socket that is not IPv4 is passed over; the server
        // listens on an IPv4 address. The listening socket has no peer and drops out at the next
        // test.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &ll) != 0
            || local.sin_family != AF_INET)
            continue;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &pl) != 0)
            continue;
        if (ntohs(local.sin_port) == req.local_port && ntohs(peer.sin_port) == req.remote_port) {
            // The socket is shut down but not closed: the library still holds the descriptor and
            // closes it itself. Closed here, its number could be given to another connection and
            // then be closed under it.
            shutdown(static_cast<int>(fd), SHUT_RDWR);
            break;
        }
    }
    closedir(dir);
}

QByteArray appletContentType(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("ver") || suffix == QLatin1String("txt") || suffix == QLatin1String("ini")
        || suffix == QLatin1String("pkt"))
        return "text/plain";
    if (suffix == QLatin1String("xml"))
        return "text/xml";
    return "application/octet-stream";
}

// Workers and read time-out: a connection that sends half a request and
// waits holds one worker only until its read times out, and there are
// workers enough for many such connections while other clients are served.
constexpr size_t kWorkers = 128;
constexpr time_t kReadTimeoutSeconds = 3;

// The listening socket may reuse a port left in TIME_WAIT, but never share
// a port another server listens on (the library's default also sets
// SO_REUSEPORT, and two simulators would then split the requests).
void exclusivePortOptions(int sock)
{
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// The fault setting of a control request: its body, its query, or both.
QString controlSetting(const httplib::Request& req)
{
    // The two parts are joined with "&" as if they were one query, the body first. An empty body
    // or a bare "?" adds nothing, so the setting may come out empty. The query is taken as sent,
    // without decoding.
    QStringList parts;
    const QString body = QString::fromStdString(req.body).trimmed();
    if (!body.isEmpty())
        parts << body;
    const size_t q = req.target.find('?');
    if (q != std::string::npos && q + 1 < req.target.size())
        parts << QString::fromStdString(req.target.substr(q + 1));
    return parts.join(QLatin1Char('&'));
}

void setHtml(httplib::Response& res, int status, const QString& title, const QString& text)
{
    res.status = status;
    // 1xx, 204 and 304 answers carry no body: a client reads none, so bytes
    // sent after them would be taken as the start of the next answer on the
    // same connection.
    if ((status >= 100 && status < 200) || status == 204 || status == 304)
        return;
    const QByteArray page = htmlPage(status, title, text);
    res.set_content(page.constData(), static_cast<size_t>(page.size()), "text/html");
}

// The HTTP Basic pair of the request (the user in upper case); false
// without one.
bool basicCredentials(const httplib::Request& req, QString* user, QByteArray* password)
{
    // The scheme is matched in any case. The pair is split at its first colon, so a password may
    // hold colons and a user name cannot: "demo:a:b" gives DEMO and "a:b". An empty user is
    // refused, an empty password is not.
    const std::string auth = req.get_header_value("Authorization");
    if (auth.size() <= 6 || QByteArray::fromStdString(auth.substr(0, 6)).toLower() != "basic ")
        return false;
    const QByteArray pair = QByteArray::fromBase64(QByteArray::fromStdString(auth.substr(6)).trimmed());
    const qsizetype colon = pair.indexOf(':');
    if (colon <= 0)
        return false;
    *user = QString::fromUtf8(pair.left(colon)).toUpper();
    *password = pair.mid(colon + 1);
    return true;
}

// Sleeps as long as `bytes` take at `rate` bytes per second.
void pace(size_t bytes, int rate)
{
    // The product is formed in 64 bits, and qMax keeps a rate of zero from dividing by zero. 500
    // bytes at 5000 per second sleep 100,000 microseconds.
    std::this_thread::sleep_for(std::chrono::microseconds(qint64(bytes) * 1000000 / qMax(1, rate)));
}

// Sends the answer's body at `rate` bytes per second, in pieces of a tenth
// of a second; a client that goes away ends it.
void sendAtRate(httplib::Response& res, int rate)
{
    if (res.body.empty())
        return;
    // The body moves into shared memory because the provider runs after this function and handle()
    // have returned; the pointer held by the lambda then keeps it alive.
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    // A rate of 5000 gives pieces of 500 bytes with a pause of 100 ms after each. Below 10 the
    // piece is held at one byte and the pause grows; above 655,360 it is held at 65,536 bytes and
    // the pauses shrink.
    const size_t piece = std::clamp<size_t>(size_t(rate) / 10, 1, 65536);
    res.set_content_provider(body->size(), type,
                             [body, rate, piece](size_t offset, size_t length, httplib::DataSink& sink) {
                                 const size_t n = std::min(piece, length);
                                 if (!sink.write(body->data() + offset, n))
                                     return false;
                                 pace(n, rate);
                                 return true;
                             });
}

// Sends the answer's body followed by blanks up to `size` bytes, with its
// length or in chunks; a client that goes away ends it.
void sendPadded(httplib::Response& res, qint64 size, bool chunked)
{
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    // A size below the body's own length adds nothing and cuts nothing off; the body then goes out
    // as it is.
    const size_t total = size_t(std::max<qint64>(size, qint64(body->size())));
    auto blanks = std::make_shared<std::string>(65536, ' ');
    // The bytes from `offset` on, at most a piece: where they are and how many.
    auto bytesAt = [body, blanks, total](size_t offset, size_t length) -> std::pair<const char*, size_t> {
        // A piece never mixes body and blanks. With a body of 300 bytes and a size of 1000, offset
        // 0 gives the 300 bytes of the body and offset 300 gives 700 blanks.
        length = std::min({length, total - offset, blanks->size()});
        if (offset < body->size())
            return {body->data() + offset, std::min(length, body->size() - offset)};
        return {blanks->data(), length};
    };
    if (!chunked) {
        res.set_content_provider(total, type, [bytesAt, total](size_t offset, size_t length, httplib::DataSink& sink) {
            if (offset >= total)
                return false;
            const auto [data, n] = bytesAt(offset, length);
            return sink.write(data, n);
        });
        return;
    }
    // A chunked answer has no total for the library to count against, so the bytes sent are
    // counted here and done() ends the body. The count sits behind a pointer because what a lambda
    // captures by value is const inside it.
    auto sent = std::make_shared<size_t>(0);
    res.set_chunked_content_provider(type, [bytesAt, total, sent](size_t, httplib::DataSink& sink) {
        if (*sent >= total) {
            sink.done();
            return true;
        }
        const auto [data, n] = bytesAt(*sent, total - *sent);
        if (!sink.write(data, n))
            return false;
        *sent += n;
        return true;
    });
}

} // namespace

QList<QPair<QString, QString>> parseCgiQuery(const QByteArray& raw)
{
    QList<QPair<QString, QString>> out;
    // The fields are split before they are decoded, so "%26" or "%3D" in a value stays part of it.
    // "A=1&&B&A=x=y" gives A with "1", B with an empty value and A with "x=y"; order and repeated
    // names are kept.
    for (const QByteArray& field : raw.split('&')) {
        if (field.isEmpty())
            continue;
        const qsizetype eq = field.indexOf('=');
        const QByteArray key = eq < 0 ? field : field.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : field.mid(eq + 1);
        out.append({decodeQueryPart(key), decodeQueryPart(value)});
    }
    return out;
}

SimServer::SimServer(SimOptions options)
    : m_options(std::move(options))
{
    registerAllActions(m_actions);
    for (const Fault& f : m_options.faults)
        m_faults.add(f);
}

SimServer::~SimServer() = default;

bool SimServer::start(QString* error)
{
    if (!m_data.load(m_options.dataFolder, m_options.usersFile, error))
        return false;
    if (!m_options.logFile.isEmpty() && !m_log.open(m_options.logFile, error))
        return false;
    if (!m_options.tlsCert.isEmpty() || !m_options.tlsKey.isEmpty()) {
        if (m_options.tlsCert.isEmpty() || m_options.tlsKey.isEmpty()) {
            *error = QStringLiteral("HTTPS needs both --tls-cert and --tls-key");
            return false;
        }
        const QByteArray cert = QFile::encodeName(m_options.tlsCert);
        const QByteArray key = QFile::encodeName(m_options.tlsKey);
        m_server = std::make_unique<httplib::SSLServer>(cert.constData(), key.constData());
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    if (!m_server->is_valid()) {
        *error = QStringLiteral("the HTTPS server cannot use the certificate or key");
        return false;
    }
    m_server->set_payload_max_length(64u * 1024u * 1024u);
    m_server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    m_server->set_read_timeout(kReadTimeoutSeconds, 0);
    // This and set_tcp_nodelay() act when the listening socket is made, so both must come before
    // the bind below.
    m_server->set_socket_options(exclusivePortOptions);
    // A control POST without a body and without Content-Length would have
    // the library wait for a body until the read times out, then answer
    // 400; such a request carries its setting in the query and is served
    // before any body is read.
    m_server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (!QString::fromStdString(req.path).startsWith(kControl) || req.has_header("Content-Length")
            || req.has_header("Transfer-Encoding"))
            return httplib::Server::HandlerResponse::Unhandled;
        handleControl(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    // An answer goes out as two writes (head, then body); with Nagle's
    // algorithm the body waits for the peer's delayed acknowledgement of
    // the head. Accepted sockets take the option from the listening one.
    m_server->set_tcp_nodelay(true);
    auto h = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    m_server->Get(".*", h);
    // POST is registered with a content reader so that handlePost() can read the body at its own
    // pace; for PUT and DELETE the library reads the body before handle() runs.
    m_server->Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& reader) { handlePost(req, res, reader); });
    m_server->Put(".*", h);
    m_server->Delete(".*", h);

    // Port 0 lets the system choose a free port; m_port then holds the real one, which the health
    // answer and the program contexts report.
    if (m_options.port == 0) {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0) {
            *error = QStringLiteral("cannot bind 127.0.0.1");
            return false;
        }
    } else {
        if (!m_server->bind_to_port("127.0.0.1", m_options.port)) {
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1: the port is in use or not allowed").arg(m_options.port);
            return false;
        }
        m_port = m_options.port;
    }
    return true;
}

void SimServer::run()
{
    // Blocks until stop() is called from elsewhere, and needs a start() that returned true: before
    // that there may be no server object.
    m_server->listen_after_bind();
}

void SimServer::stop()
{
    if (m_server)
        m_server->stop();
}

void SimServer::handlePost(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader)
{
    const QString path = QString::fromStdString(req.path);
    // handle() repeats this test, and the two must agree. The type is compared by its beginning,
    // so parameters after it do no harm.
    const bool isUpload = path.startsWith(kProgramFolder, Qt::CaseInsensitive)
        && QByteArray::fromStdString(req.get_header_value("Content-Type")).startsWith("application/qv-file-encoded");
    // The fault is only looked at here: handle() takes it once the body is complete, and the
    // broken-off path below takes it itself.
    int rate = 0;
    if (isUpload)
        if (const std::optional<Fault> f = m_faults.peek(path, kUploadAction))
            rate = f->rate;
    httplib::Request whole = req;
    if (rate <= 0) {
        // At full speed the body is collected in a copy of the request, since the original is
        // const and has no body yet. If reading fails, nothing is handled or logged.
        if (reader([&whole](const char* data, size_t length) {
                whole.body.append(data, length);
                return true;
            }))
            handle(whole, res);
        return;
    }

    // A slow upload: read at the fault's pace and written to its object as
    // it arrives, as the gateway's program does. One broken off half way
    // leaves the part that arrived; the client never sees an answer.
    QString user;
    QByteArray password;
    // The credentials are checked before the body is read, because bytes reach the object before
    // handle() makes its own check. A refused upload is still read at the same pace but writes
    // nothing.
    const bool allowed = basicCredentials(req, &user, &password)
                         && m_data.users().check(user, password) == UserStore::Check::Ok;
    password.fill('\0');
    QFile object;
    QString hostPath;
    const bool complete = reader([&](const char* data, size_t length) {
        whole.body.append(data, length);
        // The first 1024 bytes are the path block; the object can be opened only once they are all
        // there. With pieces of 700 bytes the first is just collected, the second brings the total
        // to 1400 and writes the 376 past the block, and the third is written directly by the
        // branch below.
        if (allowed && hostPath.isEmpty() && whole.body.size() >= 1024) {
            QByteArray block = translatePostBodyFromHost(QByteArray::fromStdString(whole.body.substr(0, 1024)));
            while (block.endsWith(' '))
                block.chop(1);
            hostPath = QString::fromLatin1(block);
            ActionContext c;
            c.data = &m_data;
            const QString local = ifsLocalPath(c, hostPath);
            // Nothing is written if the path has no local place, names a folder, or lies in a
            // folder that does not exist. The upload is read on regardless, and handle() gives the
            // answer once it is complete.
            if (!local.isEmpty() && !QFileInfo(local).isDir() && QFileInfo(QFileInfo(local).absolutePath()).isDir()) {
                object.setFileName(local);
                if (object.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    object.write(whole.body.data() + 1024, qint64(whole.body.size() - 1024));
            }
        } else if (object.isOpen()) {
            object.write(data, qint64(length));
        }
        pace(length, rate);
        return true;
    });
    object.close();
    if (complete) {
        handle(whole, res);
        return;
    }
    // handle() does not run for a broken upload, so the fault is taken and the log line written
    // here. The status stays 0, as for an answer that was cut.
    m_faults.take(path, kUploadAction);
    LogEntry log;
    log.method = QString::fromStdString(req.method);
    log.path = path;
    log.action = kUploadAction;
    log.user = user;
    log.object = hostPath;
    log.faulted = true;
    log.cut = true;
    m_log.write(log);
}

void SimServer::handle(const httplib::Request& req, httplib::Response& res)
{
    const QString path = QString::fromStdString(req.path);
    // Control requests return before the log and the faults, so they neither leave a line nor use
    // up a fault.
    if (path.startsWith(kControl)) {
        handleControl(req, res);
        return;
    }
    if (path == QLatin1String("/tsa")) {
        // The authority needs no credentials: the query holds only a hash.
        LogEntry log;
        log.method = QString::fromStdString(req.method);
        log.path = path;
        QString error;
        // Another method, no configured certificate or a query that yields no answer all end as
        // 400. No fault applies here, since none has been taken yet.
        const QByteArray answer = req.method == "POST" && !m_options.tsaCert.isEmpty()
            ? timestampAnswer(QByteArray::fromStdString(req.body), m_options.tsaCert, m_options.tsaKey, &error)
            : QByteArray();
        res.status = answer.isEmpty() ? 400 : 200;
        log.status = res.status;
        if (!answer.isEmpty())
            res.set_content(answer.toStdString(), "application/timestamp-reply");
        m_log.write(log);
        return;
    }

    LogEntry log;
    QElapsedTimer handling;
    // The time runs from here to the log line, so a fault's delay counts. The transfer does not:
    // bodies, slowed or padded ones too, go out after this method returns. A note still waiting
    // from before is dropped next, so that it is not logged with this request.
    handling.start();
    (void)takeLogNote();
    log.method = QString::fromStdString(req.method);
    log.path = path;

    const qsizetype qmark = static_cast<qsizetype>(req.target.find('?'));
    const QByteArray rawQuery = qmark < 0 ? QByteArray() : QByteArray::fromStdString(req.target.substr(static_cast<size_t>(qmark) + 1));
    const QList<QPair<QString, QString>> query = parseCgiQuery(rawQuery);

    QString programName;
    bool isProgram = false;
    if (path.startsWith(kProgramFolder, Qt::CaseInsensitive)) {
        // The name is put in lower case, so "/QUOVANE400P/ABC" asks for the program "abc".
        programName = path.mid(kProgramFolder.size()).toLower();
        isProgram = true;
    }
    const bool isApplet = path.startsWith(kAppletFolder);
    const bool isServerIcon = path.startsWith(kServerIconFolder, Qt::CaseInsensitive);
    const bool isServerImage = path.startsWith(kServerImageFolder);
    const bool isServerDocument = path.startsWith(kServerDocumentFolder);

    RequestDocument doc;
    QString action;
    const bool isUpload = isProgram && req.method == "POST"
        && QByteArray::fromStdString(req.get_header_value("Content-Type")).startsWith("application/qv-file-encoded");
    if (isUpload) {
        action = kUploadAction;
        // The host path of the upload's path block (EBCDIC, blank padded).
        QByteArray block = translatePostBodyFromHost(QByteArray::fromStdString(req.body.substr(0, 1024)));
        while (block.endsWith(' '))
            block.chop(1);
        log.object = QString::fromLatin1(block);
    } else if (isProgram && req.method == "POST") {
        // A POSTed program request names its action in the document; an ACTION in its query is not
        // looked at. Other requests, uploads aside, use the first ACTION of the query.
        doc = parseRequestDocument(QByteArray::fromStdString(req.body));
        log.bodyCoding = doc.hostCoded ? QStringLiteral("ebcdic") : QStringLiteral("utf-8");
        action = doc.value(QStringLiteral("ACTION"));
    } else {
        for (const auto& p : query) {
            if (p.first == QLatin1String("ACTION")) {
                action = p.second;
                break;
            }
        }
    }
    log.action = action;
    // The command a command program or a remote command runs, so that tests
    // can read a sequence of host commands in order.
    if (action == QLatin1String("QVCMDEXC") || action == QLatin1String("EXECR")) {
        const QString key = action == QLatin1String("EXECR") ? QStringLiteral("CMD") : QStringLiteral("COMMAND");
        QString value = doc.value(key);
        for (const auto& p : query)
            if (value.isEmpty() && p.first == key)
                value = p.second;
        log.object = value;
    }
    // The IFS object an IFS action names, so that tests can follow which
    // objects were asked for and in what order.
    for (const char* name : {"IFSOBJNAME", "PATH", "IFSPATH"}) {
        const QString key = QString::fromLatin1(name);
        QString value = doc.value(key);
        for (const auto& p : query)
            if (value.isEmpty() && p.first == key)
                value = p.second;
        // An object already set, by an upload's path block or a command, is kept. Otherwise the
        // first of the three names with a value wins, in the order of the list.
        if (!value.isEmpty() && log.object.isEmpty()) {
            log.object = value;
            break;
        }
    }

    // Credentials: the user is logged, the password never.
    QString user;
    QByteArray password;
    const bool haveCredentials = basicCredentials(req, &user, &password);
    log.user = user;

    // Taken once per request and only now, because a fault is matched by path and action. It comes
    // before the credential check, so a cut or a status fault also meets a request with a wrong
    // password.
    const std::optional<Fault> fault = m_faults.take(path, action);
    if (fault) {
        log.faulted = true;
        if (fault->delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        if (fault->cut) {
            // Logged first: the client may send its next request as soon as
            // it sees the connection go.
            log.cut = true;
            log.status = 0;
            m_log.write(log);
            cutConnection(req);
            res.status = 500;
            return;
        }
        // A status fault answers in place of the program or file: no action runs, and the fault's
        // packing, padding and rate settings play no part.
        if (fault->status) {
            setHtml(res, fault->status, QStringLiteral("Simulated failure"),
                    QStringLiteral("The gateway simulator was told to answer %1.").arg(fault->status));
            if (fault->status == 401)
                res.set_header("WWW-Authenticate", kRealm);
            if (!fault->contentType.isEmpty())
                res.set_header("Content-Type", fault->contentType.toStdString());
            if (!fault->location.isEmpty())
                res.set_header("Location", fault->location.toStdString());
            log.status = res.status;
            log.contentType = QString::fromStdString(res.get_header_value("Content-Type"));
            m_log.write(log);
            return;
        }
    }

    // Programs always need a valid user, the applet folder only if the option says so. The other
    // folders are open, but a user sent with the request is still logged.
    const bool needAuth = isProgram || (isApplet && m_options.appletAuth);
    UserStore::Check check = UserStore::Check::Unknown;
    if (haveCredentials)
        check = m_data.users().check(user, password);
    password.fill('\0');
    // Checked before the program name, so an unknown program gives 401 without valid credentials
    // and 404 with them.
    if (needAuth && check != UserStore::Check::Ok) {
        setHtml(res, 401, QStringLiteral("Unauthorized"),
                QStringLiteral("The user name or password is not valid."));
        res.set_header("WWW-Authenticate", kRealm);
    } else if (isProgram && m_actions.hasProgram(programName)) {
        // An upload passes no document, since its body is a path block followed by data. A retry
        // fault replaces the action, so runProgram() looks up the handler of kRetryFaultAction
        // instead. An unknown program does not get here; it falls to the last branch, which serves
        // no file for a program path.
        if (req.method != "GET" && req.method != "POST")
            setHtml(res, 405, QStringLiteral("Method Not Allowed"), QStringLiteral("Use GET or POST."));
        else
            runProgram(fault ? &*fault : nullptr, programName, req, req.method == "POST" && !isUpload ? &doc : nullptr, query,
                       fault && fault->retry ? kRetryFaultAction : action, user,
                       fault ? fault->packing : std::nullopt, res);
    } else if (isApplet) {
        if (req.method != "GET")
            setHtml(res, 405, QStringLiteral("Method Not Allowed"), QStringLiteral("Use GET."));
        else
            serveApplet(path.mid(kAppletFolder.size()), res);
    } else if (isServerIcon) {
        const ServerIconAnswer icon = serveServerIcon(path.mid(kServerIconFolder.size()));
        if (req.method != "GET")
            setHtml(res, 405, QStringLiteral("Method Not Allowed"), QStringLiteral("Use GET."));
        else if (icon.status != 200)
            setHtml(res, icon.status, QStringLiteral("Not Found"), QStringLiteral("No such resource."));
        else {
            res.status = 200;
            res.set_content(icon.body.constData(), static_cast<size_t>(icon.body.size()), "application/octet-stream");
        }
    } else if (isServerImage) {
        // Public pictures: no credentials needed (the log shows any that came).
        QByteArray body;
        QByteArray location;
        if (req.method != "GET") {
            setHtml(res, 405, QStringLiteral("Method Not Allowed"), QStringLiteral("Use GET."));
        } else if (!serveServerImage(m_data, path, &body, &location)) {
            setHtml(res, 404, QStringLiteral("Not Found"), QStringLiteral("No such picture."));
        } else if (!location.isEmpty()) {
            setHtml(res, 302, QStringLiteral("Found"), QStringLiteral("The picture has moved."));
            res.set_header("Location", location.toStdString());
        } else {
            res.status = 200;
            res.set_content(body.constData(), static_cast<size_t>(body.size()), "image/gif");
        }
    } else if (isServerDocument) {
        // Public pages of the gateway's documents folder, as its HTTP server
        // shows them (the log shows the user when credentials came).
        QByteArray body;
        QByteArray contentType;
        if (req.method != "GET")
            setHtml(res, 405, QStringLiteral("Method Not Allowed"), QStringLiteral("Use GET."));
        else if (!serveServerDocument(m_data, path, &body, &contentType))
            setHtml(res, 404, QStringLiteral("Not Found"), QStringLiteral("No such document."));
        else {
            res.status = 200;
            res.set_content(body.constData(), static_cast<size_t>(body.size()), contentType.constData());
        }
    } else {
        // The other files the gateway's HTTP server publishes.
        QByteArray body;
        QByteArray contentType;
        if (req.method == "GET" && !isProgram && serveHttpRootFile(m_data, path, &body, &contentType)) {
            res.status = 200;
            res.set_content(body.constData(), static_cast<size_t>(body.size()), contentType.constData());
        } else {
            setHtml(res, 404, QStringLiteral("Not Found"), QStringLiteral("No such object."));
        }
    }

    // The rest of the fault works on the finished answer, and its order counts: the checksum is
    // altered while the packed body is whole, then the body is halved, then what is left is padded
    // or slowed. Padding wins over a rate if both are set.
    if (fault) {
        if (!fault->contentType.isEmpty())
            res.set_header("Content-Type", fault->contentType.toStdString());
        if (fault->badCrc) {
            QByteArray body = QByteArray::fromStdString(res.body);
            if (alterFirstZipChecksum(&body))
                res.body = body.toStdString();
        }
        // Halved before the library works out the length, so the client sees a well-formed answer
        // with a short body: 1001 bytes become 500.
        if (fault->truncate)
            res.body.resize(res.body.size() / 2);
        if (fault->pad > 0)
            sendPadded(res, fault->pad, fault->chunked);
        else if (fault->rate > 0)
            sendAtRate(res, fault->rate);
    }
    // Logged before the library sends the answer, so the line is in the file by the time the
    // client can act on it.
    log.status = res.status;
    log.contentType = QString::fromStdString(res.get_header_value("Content-Type"));
    log.note = takeLogNote();
    log.micros = handling.nsecsElapsed() / 1000;
    m_log.write(log);
}

void SimServer::runProgram(const Fault* fault, const QString& programName, const httplib::Request& req, const RequestDocument* doc,
                           const QList<QPair<QString, QString>>& query, const QString& action,
                           const QString& user, std::optional<Packing> forcedPacking, httplib::Response& res)
{
    QElapsedTimer timer;
    timer.start();
    ActionContext c;
    c.program = programName;
    c.method = QString::fromStdString(req.method);
    c.action = action;
    c.query = query;
    c.document = doc;
    if (req.method == "POST") {
        c.requestBody = QByteArray::fromStdString(req.body);
        c.requestContentType = QByteArray::fromStdString(req.get_header_value("Content-Type"));
    }
    c.user = user;
    c.remoteAddr = QString::fromStdString(req.remote_addr);
    c.userAgent = QString::fromStdString(req.get_header_value("User-Agent"));
    c.accept = QString::fromStdString(req.get_header_value("Accept"));
    c.hostHeader = QString::fromStdString(req.get_header_value("Host"));
    c.localPort = m_port;
    c.tls = !m_options.tlsCert.isEmpty();
    c.data = &m_data;

    // A document that cannot be read yields a program error and no handler runs. Without a
    // document the handler is looked up at once; if there is none, the answer carries just what
    // the fault and the standard headers put in.
    if (doc && !doc->ok) {
        c.answer.setProgramError(QStringLiteral("QVS0003"),
                                 QStringLiteral("The request document cannot be read: %1").arg(doc->error));
    } else if (const ActionHandler* handler = m_actions.find(programName, action)) {
        (*handler)(c);
    }

    // The fault is laid over the answer after the handler, so it overrides what the handler set,
    // and before the defaults below, which fill only headers still missing.
    if (fault) {
        if (!fault->answer.isEmpty())
            c.answer.setAction(fault->answer);
        if (!fault->errorCode.isEmpty())
            c.answer.setHeader(QStringLiteral("ERRORCODE"), fault->errorCode);
        if (!fault->message.isEmpty())
            c.answer.setHeader(QStringLiteral("MESSAGE"), fault->message);
    }
    if (fault)
        for (const QString& entry : fault->stack)
            c.answer.addStackEntry(entry);
    if (fault && fault->hostMessageType)
        c.answer.addMessage(fault->hostMessageType, 99, fault->hostMessageText);

    // Header values the gateway puts in every answer.
    const QDateTime now = QDateTime::currentDateTime();
    if (!c.answer.hasHeader(QStringLiteral("ACTION")))
        c.answer.setAction(QString());
    if (!c.answer.hasHeader(QStringLiteral("SVRDATE")))
        c.answer.setHeader(QStringLiteral("SVRDATE"), now.toString(QStringLiteral("yyyyMMdd")));
    if (!c.answer.hasHeader(QStringLiteral("SVRTIME")))
        c.answer.setHeader(QStringLiteral("SVRTIME"), now.toString(QStringLiteral("HHmmss")));
    if (!c.answer.hasHeader(QStringLiteral("SVRSYSNAME")))
        c.answer.setHeader(QStringLiteral("SVRSYSNAME"), m_data.serverValue(QStringLiteral("SVRSYSNAME"), QStringLiteral("QVSIM")));
    if (!c.answer.hasHeader(QStringLiteral("SVRUSER")))
        c.answer.setHeader(QStringLiteral("SVRUSER"), user);
    // In seconds: 2,500,000 ns become 0.0025. Packing and sending come later and are not counted.
    c.answer.setHostTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);

    // The query switch QVSIMPACK chooses the packing of a GET answer.
    for (const auto& p : query) {
        // An unknown name changes nothing, and the handler's packing stays. Of several known names
        // the last wins, and the fault's packing after the loop beats them all.
        if (p.first == QLatin1String("QVSIMPACK")) {
            Packing chosen;
            if (packingFromName(p.second, &chosen))
                c.packing = chosen;
        }
    }
    if (forcedPacking)
        c.packing = *forcedPacking;
    // A raw body goes out instead of the answer document, so the headers and fault texts set above
    // are not seen then.
    const QByteArray bytes = c.rawBody ? c.body : c.answer.toXml();
    const PackedBody packed = packBody(bytes, c.packing, c.entryName);
    if (!packed.ok) {
        setHtml(res, 500, QStringLiteral("Internal Server Error"), QStringLiteral("The answer cannot be packed."));
        return;
    }
    res.status = c.status;
    res.set_content(packed.body.constData(), static_cast<size_t>(packed.body.size()), packed.contentType.constData());
}

void SimServer::serveApplet(const QString& relative, httplib::Response& res)
{
    // A file of the folder, or of one release subfolder named as an IBM i library.
    const QStringList parts = relative.split(QLatin1Char('/'));
    // A file directly in the folder gives one part, a file of a release two. An empty relative
    // path splits into one empty part, which the loop refuses; its test for a leading dot covers
    // hidden files as well as "." and "..".
    bool valid = !parts.isEmpty() && parts.size() <= 2;
    for (const QString& p : parts) {
        if (p.isEmpty() || p.startsWith(QLatin1Char('.')) || p.contains(QLatin1Char('\\'))
            || p.contains(QChar(0)) || p.contains(QLatin1String("..")))
            valid = false;
    }
    // The name is raised to upper case for the test only: "v7r1/app.jar" passes, "7r1/app.jar"
    // fails on its leading digit, and the file is still looked up as written.
    if (valid && parts.size() == 2 && !SimData::isIbmiName(parts[0].toUpper()))
        valid = false;
    const QString root = QFileInfo(m_data.appletFolder()).canonicalFilePath();
    const QString file = m_data.appletFolder() + QLatin1Char('/') + relative;
    const QFileInfo fi(file);
    // isSymLink() sees only the last part of the path; the canonical path also shows a linked
    // subfolder that leads out of the root. The slash added to the root keeps a neighbour such as
    // "applet2" from matching "applet".
    if (valid && (root.isEmpty() || fi.isSymLink() || !fi.isFile()
                  || !fi.canonicalFilePath().startsWith(root + QLatin1Char('/'))))
        valid = false;
    QFile f(file);
    if (!valid || !f.open(QIODevice::ReadOnly)) {
        setHtml(res, 404, QStringLiteral("Not Found"), QStringLiteral("No such file in the applet folder."));
        return;
    }
    const QByteArray bytes = f.readAll();
    res.status = 200;
    res.set_content(bytes.constData(), static_cast<size_t>(bytes.size()), appletContentType(fi.fileName()).constData());
}

void SimServer::handleControl(const httplib::Request& req, httplib::Response& res)
{
    // Both the pre-routing handler and handle() lead here, so the check on the peer stands where
    // both pass.
    if (!isLoopback(req.remote_addr)) {
        setHtml(res, 403, QStringLiteral("Forbidden"), QStringLiteral("The control path answers only on loopback."));
        return;
    }
    const QString path = QString::fromStdString(req.path);
    auto json = [&res](const QJsonObject& o) {
        const QByteArray b = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
        res.status = 200;
        res.set_content(b.constData(), static_cast<size_t>(b.size()), "application/json");
    };
    if (path == QLatin1String("/__sim/health") && req.method == "GET") {
        json(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}, {QStringLiteral("port"), m_port}});
        return;
    }
    // GET lists, DELETE clears and POST adds; all three answer with the list as it is afterwards.
    // Another method falls through to the 404 at the end.
    if (path == QLatin1String("/__sim/fault")) {
        if (req.method == "GET") {
            json(QJsonObject{{QStringLiteral("faults"), m_faults.pending()}});
            return;
        }
        if (req.method == "DELETE") {
            m_faults.clear();
            json(QJsonObject{{QStringLiteral("faults"), m_faults.pending()}});
            return;
        }
        if (req.method == "POST") {
            const QString setting = controlSetting(req);
            Fault f;
            QString error;
            // A setting that cannot be parsed leaves the list untouched; the parser's message goes
            // back as plain text.
            if (!parseFault(setting, &f, &error)) {
                res.status = 400;
                const QByteArray b = error.toUtf8() + '\n';
                res.set_content(b.constData(), static_cast<size_t>(b.size()), "text/plain");
                return;
            }
            m_faults.add(f);
            json(QJsonObject{{QStringLiteral("faults"), m_faults.pending()}});
            return;
        }
    }
    if (path == QLatin1String("/__sim/notify") && req.method == "POST") {
        // The user comes from the query and the command from the body. A request with neither
        // Content-Length nor Transfer-Encoding is served before a body is read, so its command is
        // empty and it gets 400.
        const QString user = QString::fromStdString(req.get_param_value("user"));
        const QString command = QString::fromStdString(req.body).trimmed();
        if (user.isEmpty() || command.isEmpty()) {
            setHtml(res, 400, QStringLiteral("Bad Request"), QStringLiteral("A user and a command are needed."));
            return;
        }
        m_data.queueNotification(user, command);
        json(QJsonObject{{QStringLiteral("queued"), command}});
        return;
    }
    // Has the same effect and answer as DELETE on the fault path.
    if (path == QLatin1String("/__sim/fault/clear") && req.method == "POST") {
        m_faults.clear();
        json(QJsonObject{{QStringLiteral("faults"), m_faults.pending()}});
        return;
    }
    setHtml(res, 404, QStringLiteral("Not Found"), QStringLiteral("No such control."));
}

} // namespace qvsim
