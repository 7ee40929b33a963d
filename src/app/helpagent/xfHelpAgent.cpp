/*
 * Serves help requests: each connection to the local socket delivers one line, which leads to a
 * private command-line file, a fetch from the gateway and a document opened on the desktop.
 * Control runs from the connection handler through the request check to the fetch, all on the
 * event loop's thread, so a request in progress holds up the next one. Failures the user waits for
 * go to standard error and to an installable notice; malformed requests are only traced. During a
 * fetch the process-wide environment points at a local object, which is set and cleared within the
 * same method.
 */
#include "xfHelpAgent.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProxyPolicy.h"
#include "environment/xfXmlCmdLine.h"
#include "foundation/xfDesktopOpenPolicy.h"
#include "host/xfQuovane400Session.h"
#include "platform/Seams.h"
#include "queries/core/xfObjectURL.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>

// GIO names a member "signals", Qt's keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <cstdio>

namespace {

// A request line is short; anything longer is no request.
constexpr qint64 kMaxRequest = 4096;

// The static lives inside the function and is returned by reference, so the setter assigns through
// the same call that the readers use. Until something is installed it is an empty function, which
// tell() tests before calling.
std::function<void(const QString&)>& notice()
{
    static std::function<void(const QString&)> shown;
    return shown;
}

void report(const QString& text)
{
    std::fprintf(stderr, "qv-helpagent: %s\n", text.toLocal8Bit().constData());
}

// A failure the user waits on: written down and told.
void tell(const QString& trace, const QString& text)
{
    report(trace);
    if (notice())
        notice()(text);
}

} // namespace

void xfSetHelpAgentNotice(std::function<void(const QString& text)> shown)
{
    notice() = std::move(shown);
}

// Two launchers are tried in turn, Qt's first and GIO's only when Qt reports failure. The user is
// told once, after both have failed, or at once when the policy gives no local URL.
bool xfOpenWithDefaultApplication(const QString& file)
{
    // The document's name comes from the host: a program or a desktop
    // entry is never handed to the desktop.
    const QUrl url = xfDesktopOpenUrl(file);
    if (!url.isValid() || !url.isLocalFile()) {
        tell(QStringLiteral("%1 is not a document: it is not opened").arg(file),
             QStringLiteral("La pagina di help %1 non è un documento e non viene aperta.").arg(QFileInfo(file).fileName()));
        return false;
    }
    if (QDesktopServices::openUrl(url))
        return true;
    // GIO fills this in only on failure, and the caller then owns it. It must start as null and be
    // freed after its message has been copied into the trace.
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(url.toEncoded().constData(), nullptr, &error);
    if (!launched) {
        tell(QStringLiteral("no application opens %1: %2")
                 .arg(file, error ? QString::fromUtf8(error->message) : QString()),
             QStringLiteral("Nessun programma del desktop apre la pagina di help %1.")
                 .arg(QFileInfo(file).fileName()));
        if (error)
            g_error_free(error);
    }
    return launched;
}

xfHelpAgent::xfHelpAgent(QObject* parent) : QObject(parent) {}

xfHelpAgent::~xfHelpAgent() = default;

// Blocks for up to one second. The probe sends no bytes, so an agent at the other end sees a
// connection that closes without a request.
bool xfHelpAgent::IsRunning(const QString& socketPath)
{
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    const bool answered = probe.waitForConnected(1000);
    probe.abort();
    return answered;
}

// Call this only after IsRunning() said no: the socket file is removed without another look, and a
// live agent would lose its address.
bool xfHelpAgent::Listen(const QString& socketPath, QString* error)
{
    const QString folder = QFileInfo(socketPath).absolutePath();
    if (!qv::platform::ensurePrivateFolder(folder)) {
        if (error)
            *error = QStringLiteral("the folder %1 is not a private folder of the user").arg(folder);
        return false;
    }
    // No agent answered: a socket file left there is stale.
    QLocalServer::removeServer(socketPath);
    m_server = new QLocalServer(this);
    // The option takes effect when the socket is created, so it has to be set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    QFile::setPermissions(socketPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Connecting after listen() loses nothing: a client that arrives earlier waits in the queue
    // until the event loop runs.
    connect(m_server, &QLocalServer::newConnection, this, &xfHelpAgent::onConnection);
    return true;
}

void xfHelpAgent::onConnection()
{
    // One signal may stand for several waiting clients, so the queue is drained.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // A line may arrive in pieces over several readyRead signals. The shared buffer keeps them
        // together and lives as long as the lambda that holds it.
        auto buffer = std::make_shared<QByteArray>();
        auto take = [this, socket, buffer]() {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf('\n');
            // Without a newline the bytes are kept for the next signal, up to the limit: 4096
            // bytes still wait, 4097 are refused.
            if (end < 0 && buffer->size() <= kMaxRequest)
                return;
            if (end >= 0)
                HandleRequest(buffer->left(end));
            else
                report(QStringLiteral("a request without its end was refused"));
            buffer->clear();
            // No reply is written; the client only sees the connection close, whether the document
            // was shown or not.
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, take);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came in before the connect above raise no new signal, so they are taken here.
        if (socket->bytesAvailable() > 0)
            take();
    }
}

bool xfHelpAgent::HandleRequest(const QByteArray& line)
{
    // Trimming also drops a carriage return before the newline. "/F/run/a.xml" then gives the file
    // "/run/a.xml".
    const QString text = QString::fromUtf8(line).trimmed();
    if (!text.startsWith(QLatin1String("/F"))) {
        report(QStringLiteral("a request without /F was refused"));
        return false;
    }
    const QString file = text.mid(2);
    // The file carries the password: only a private file of the user is read,
    // and it goes once read. Someone else's file is left alone.
    if (!xfIsPrivateCommandFile(file)) {
        report(QStringLiteral("%1 is no private command-line file of the user").arg(file));
        return false;
    }
    QHash<QString, QString> args;
    const bool read = xfReadCommandLineFile(file, args);
    // Removed before the result of the read is looked at, so a file that could not be parsed does
    // not stay behind either.
    QFile::remove(file);
    if (!read) {
        report(QStringLiteral("%1 cannot be read").arg(file));
        return false;
    }
    const bool shown = fetchAndOpen(args);
    args[QStringLiteral("PWD")].fill(QLatin1Char('\0'));
    return shown;
}

bool xfHelpAgent::fetchAndOpen(const QHash<QString, QString>& args)
{
    const QString path = args.value(QStringLiteral("PATH"));
    const QString host = args.value(QStringLiteral("HOST"));
    if (path.isEmpty() || host.isEmpty()) {
        report(QStringLiteral("the request names no document or no host"));
        return false;
    }
    xf400EnvironmentControl env;
    // The global pointer now refers to a local object. Every path from here must reach the reset
    // below before returning.
    xfSetEnvironment(&env);
    xfApplyProxySetting();
    // "gw:8080" gives host "gw" and port 8080. Without a colon the whole text is the host and the
    // port is not set here.
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    env.SetHost(colon > 0 ? host.left(colon) : host);
    if (colon > 0)
        env.SetPort(host.mid(colon + 1).toInt());
    env.SetUser(args.value(QStringLiteral("USR")));
    env.SetPassword(args.value(QStringLiteral("PWD")));
    env.SetSSL(args.value(QStringLiteral("SSL")).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0 ? 1 : 0);

    // The copy takes the document's base name in the private objects cache.
    xfObjectURL link;
    link.m_cacheFolder = env.GetObjectsCacheDirectory();
    QString copy;
    bool fetched = false;
    if (link.GetCachePath(path, copy) && !copy.isEmpty()) {
        xfQuovane400Session session;
        session.SetURL(env.GetBaseUrl());
        session.SetSSL(env.IsSSL());
        session.m_user = env.GetUser();
        session.m_password = env.GetPassword();
        // The object is requested only after a successful connect, and only the answer 1 counts as
        // fetched.
        fetched = session.Connect() && session.GetIFSObject(path, copy, 1, 0, 0) == 1;
        session.m_password.fill(QLatin1Char('\0'));
        session.Close();
    }
    env.SetPassword(QString());
    xfSetEnvironment(nullptr);
    if (!fetched) {
        tell(QStringLiteral("%1 could not be fetched").arg(path),
             QStringLiteral("La pagina di help %1 non è disponibile.").arg(path));
        return false;
    }
    // Set once the fetch has succeeded, so it names the copy even when no application opens it.
    m_lastCopy = copy;
    return xfOpenWithDefaultApplication(copy);
}
