/*
 * Accepts connections on a loopback port and passes their traffic to another local port. One
 * thread accepts, and each connection gets its own thread, which reads the request head, records
 * the target, checks for proxy authorisation and then either pipes raw bytes for CONNECT or
 * rewrites and forwards a single request. The stop flag ends the accept loop and the pipes, and
 * the recorded targets are shared under a mutex. A second small class changes an environment
 * variable for a scope.
 */
#include "common/LoopbackProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

namespace simtest {

namespace {

// send may take just a part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// makes a closed peer an error result; without it SIGPIPE could end the test program.
bool sendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool sendAll(int fd, const QByteArray& bytes)
{
    return sendAll(fd, bytes.constData(), size_t(bytes.size()));
}

// The caller owns the returned descriptor and must close it; -1 means that no connection was made.
int connectLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies bytes both ways until either side closes or the proxy stops.
void pipeBoth(int a, int b, const std::atomic<bool>& stop)
{
    char buffer[16384];
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    while (!stop.load()) {
        // The wait is limited to 100 ms so that the stop flag is seen soon, even when neither side
        // sends.
        const int ready = ::poll(fds, 2, 100);
        if (ready < 0)
            return;
        if (ready == 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // Hang-ups and errors also lead to recv, which hands over data still waiting and then
            // returns 0 or less, ending the pipe.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            // 1 - i is the other side: 0 gives 1 and 1 gives 0. Both descriptors stay open for the
            // caller to close.
            if (n <= 0 || !sendAll(fds[1 - i].fd, buffer, size_t(n)))
                return;
        }
    }
}

// The port of a target "http://host:port/..." or "host:port".
int targetPort(QByteArray target)
{
    const int scheme = target.indexOf("://");
    if (scheme >= 0)
        target = target.mid(scheme + 3);
    const int slash = target.indexOf('/');
    if (slash >= 0)
        target = target.left(slash);
    const int colon = target.lastIndexOf(':');
    return colon >= 0 ? target.mid(colon + 1).toInt() : 80;
}

} // namespace

LoopbackProxy::LoopbackProxy(bool requireAuth)
    : m_requireAuth(requireAuth)
{
}

LoopbackProxy::~LoopbackProxy()
{
    // The order matters: the accept thread is joined first, so m_connections can no longer grow
    // while its threads are joined. The listening socket is closed last, so its number cannot be
    // reused while a thread still polls it.
    m_stop.store(true);
    if (m_listen >= 0)
        ::shutdown(m_listen, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread& t : m_connections)
        t.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

bool LoopbackProxy::start()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        return false;
    const int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays 0, which lets the system pick a free one; getsockname then reads back which
    // it was. After a failure here the destructor closes the socket.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        return false;
    m_port = ntohs(addr.sin_port);
    // Started last, when the socket listens and m_port is set, so the port does not change while
    // threads run.
    m_thread = std::thread([this] { run(); });
    return true;
}

QByteArray LoopbackProxy::url() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port);
}

QList<QByteArray> LoopbackProxy::targets() const
{
    // Connection threads may be adding targets at this moment, so the list is copied under the
    // lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_targets;
}

void LoopbackProxy::run()
{
    while (!m_stop.load()) {
        pollfd p{m_listen, POLLIN, 0};
        // Both a timeout and an error lead back to the test of the stop flag.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        // A client that sends nothing does not hold the proxy's end.
        const timeval wait{5, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // Each connection on its own thread: a tunnel stays open while its
        // client keeps the connection.
        m_connections.emplace_back([this, client] {
            // serve has many early returns and does not close the client itself; it is closed here
            // after whichever one was taken.
            serve(client);
            ::close(client);
        });
    }
}

void LoopbackProxy::serve(int client)
{
    QByteArray head;
    char buffer[8192];
    int end = -1;
    // The blank line may be split over two reads, so the search covers everything received so far.
    while ((end = head.indexOf("\r\n\r\n")) < 0) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, n);
    }
    // One read can bring bytes from behind the head; they are kept as the start of the body.
    QByteArray rest = head.mid(end + 4);
    head.truncate(end + 2);
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();
    const QList<QByteArray> first = lines.value(0).split(' ');
    if (first.size() < 3)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before the authorisation check, so requests answered with 407 are in the list
        // too.
        m_targets.append(first[0] + ' ' + first[1]);
    }
    bool authorised = false;
    qint64 bodyLength = 0;
    // Header names are compared in lower case. "content-length:" has 15 characters, so the number
    // starts after them.
    for (const QByteArray& line : lines) {
        const QByteArray lower = line.toLower();
        if (lower.startsWith("proxy-authorization:"))
            authorised = true;
        else if (lower.startsWith("content-length:"))
            bodyLength = line.mid(15).trimmed().toLongLong();
    }
    if (m_requireAuth && !authorised) {
        sendAll(client, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                        "realm=\"proxy\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    const int upstream = connectLoopback(targetPort(first[1]));
    if (upstream < 0) {
        sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    if (first[0] == "CONNECT") {
        if (sendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n"))
            pipeBoth(client, upstream, m_stop);
        ::close(upstream);
        return;
    }
    // The request goes on in origin form, alone on its connection.
    QByteArray target = first[1];
    const int scheme = target.indexOf("://");
    if (scheme >= 0) {
        const int path = target.indexOf('/', scheme + 3);
        target = path >= 0 ? target.mid(path) : QByteArray("/");
    }
    QByteArray forward = first[0] + ' ' + target + ' ' + first[2] + "\r\n";
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray lower = lines[i].toLower();
        // Headers meant for the proxy stop here. The client's Connection header is replaced by
        // "close", so the target's server closes after its answer and the pipe ends.
        if (lines[i].isEmpty() || lower.startsWith("proxy-") || lower.startsWith("connection:"))
            continue;
        forward += lines[i] + "\r\n";
    }
    forward += "Connection: close\r\n\r\n";
    // Only the part of the body that did not come with the head is still read.
    while (rest.size() < bodyLength) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        rest.append(buffer, n);
    }
    if (sendAll(upstream, forward + rest))
        pipeBoth(upstream, client, m_stop);
    ::close(upstream);
}

// A null value removes the variable, while an empty one sets it to empty. The old state is read
// before the change. The name is kept as a pointer, so it must outlive the object.
ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : m_name(name)
    , m_had(qEnvironmentVariableIsSet(name))
    , m_old(qgetenv(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    // m_had tells a variable that was empty from one that was not set, which m_old alone could
    // not.
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

} // namespace simtest
