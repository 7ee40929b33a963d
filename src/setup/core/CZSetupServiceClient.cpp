/*
 * Carries install requests to the setup service over a local socket. SendRequest checks the fields
 * and joins them into one text, Send writes it through the pipe object and reads one reply, and
 * the pipe object opens the socket on demand. A descriptor is kept only after the kernel has named
 * the peer's account as root or the configured one, so no request goes to a process of another
 * account. Connect sets the socket path and must come first, because with an empty name the pipe
 * neither opens nor writes.
 */
#include "setup/core/CZSetupServiceClient.h"

#include "environment/xfTrace.h"

#include "setup/core/CZWindowsService.h"
#include "setup/core/xfInstallHelpers.h"

#include <QFile>
#include <QSysInfo>
#include <QThread>

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kSocketWaitMs = 100;
constexpr int kBusyWaitMs = 50;
constexpr int kBusyLimitMs = 2000;
// A service that never answers does not hold the caller for ever.
constexpr int kReplyTimeoutSeconds = 10;

// The uid the configured service account has; false when none is
// configured or it is unknown.
bool serviceUid(uid_t& uid)
{
    const QByteArray name = xfSetupServiceUser().toLocal8Bit();
    if (name.isEmpty())
        return false;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // An unknown name gives 0 with a null `found`, so both must be tested. Only the uid is copied
    // out, as the strings in `pw` point into the local buffer.
    if (::getpwnam_r(name.constData(), &pw, buffer, sizeof buffer, &found) != 0 || !found)
        return false;
    uid = found->pw_uid;
    return true;
}

bool trustedPeer(int fd)
{
    // The kernel fills in these credentials, so the peer cannot state an account of its own
    // choosing. Root passes before the account lookup and therefore works with no account
    // configured.
    ucred peer {};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
        return false;
    if (peer.uid == 0)
        return true;
    uid_t service = 0;
    return serviceUid(service) && peer.uid == service;
}

QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // Splitting each unit by hand gives the same bytes on any host: U+20AC becomes AC 20.
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

// --- the socket -------------------------------------------------------------------------------

CClientPipeInstance::~CClientPipeInstance()
{
    Close();
}

CClientPipeInstance::Attempt CClientPipeInstance::connectOnce()
{
    const QByteArray native = QFile::encodeName(m_name);
    sockaddr_un address {};
    if (native.size() >= qsizetype(sizeof address.sun_path))
        return Attempt::Failed;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Attempt::Failed;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Saved at once, because close may change errno.
        const int error = errno;
        ::close(fd);
        // No file at the path, or a file with no listener behind it: both can pass when the
        // service is just starting.
        if (error == ENOENT || error == ECONNREFUSED)
            return Attempt::Absent;
        if (error == EAGAIN)
            return Attempt::Busy;
        return Attempt::Failed;
    }
    if (!trustedPeer(fd)) {
        ::close(fd);
        return Attempt::Refused;
    }
    // Bounds recv on this socket; when the time runs out, Read sees an error that is not a broken
    // connection and keeps the socket.
    timeval timeout {kReplyTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    m_fd = fd;
    return Attempt::Connected;
}

int CClientPipeInstance::Open()
{
    if (m_name.isEmpty())
        return 0;
    if (m_fd >= 0)
        return 1;
    Attempt attempt = connectOnce();
    if (attempt == Attempt::Absent) {
        // The socket may be on its way: wait for it once.
        ++m_waits;
        QThread::msleep(kSocketWaitMs);
        attempt = connectOnce();
    }
    // At most 2000 / 50 = 40 further attempts. Failed and Refused end the loop at once, since only
    // Busy is tried again.
    for (int waited = 0; attempt == Attempt::Busy && waited < kBusyLimitMs; waited += kBusyWaitMs) {
        QThread::msleep(kBusyWaitMs);
        attempt = connectOnce();
    }
    return attempt == Attempt::Connected ? 1 : 0;
}

int CClientPipeInstance::Write(const QString& text)
{
    if (m_name.isEmpty())
        return 0;
    if (m_fd >= 0) {
        // A peer that has hung up since the last reply is reconnected
        // before anything is sent.
        pollfd p {m_fd, POLLOUT, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)))
            Close();
    }
    if (m_fd < 0 && !Open())
        return 0;
    const QByteArray bytes = utf16le(text);
    // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a SIGPIPE that would end the
    // process.
    const ssize_t sent = ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    if (sent < 0) {
        if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN)
            Close();
        return 0;
    }
    return sent == bytes.size() ? 1 : 0;
}

int CClientPipeInstance::Read(QByteArray& out, int size)
{
    out.fill('\0', size);
    if (m_fd < 0 && !Open())
        return 0;
    const ssize_t got = ::recv(m_fd, out.data(), size_t(size), 0);
    // recv answers 0 when the peer has closed. A timeout falls through, empties `out` and answers
    // 1, so a caller can tell it only by the empty reply.
    if (got == 0 || (got < 0 && (errno == ECONNRESET || errno == EPIPE || errno == ENOTCONN))) {
        Close();
        return 0;
    }
    if (got > 0)
        out.truncate(got);
    else
        out.clear();
    return 1;
}

void CClientPipeInstance::Close()
{
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
    }
    m_fd = -1;
}

// --- the client -------------------------------------------------------------------------------

CZSetupServiceClient::CZSetupServiceClient()
{
    xfGetCurrentUserName(m_userName);
    m_computerName = QSysInfo::machineHostName().left(31);
}

CZSetupServiceClient::~CZSetupServiceClient() = default;

int CZSetupServiceClient::Connect(const QString& server)
{
    m_pipe.SetName(xfSetupServiceSocketPath());
    if (!server.isEmpty())
        m_server = server;
    m_connected = m_pipe.Open();
    return m_connected;
}

bool CZSetupServiceClient::FieldsAllowed(const QStringList& fields)
{
    // With ";" allowed, the one field "a;b" would arrive as two. The line and paragraph separators
    // are not in the control category and need their own tests.
    for (const QString& field : fields)
        for (QChar c : field)
            if (c == QLatin1Char(';') || c.category() == QChar::Other_Control || c == QChar::LineSeparator
                || c == QChar::ParagraphSeparator)
                return false;
    return true;
}

int CZSetupServiceClient::SendRequest(const QString& verb, const QStringList& fields)
{
    if (!FieldsAllowed(fields)) {
        xfTrace(QStringLiteral("Setup service: %1 refused: a field holds \";\" or a control character").arg(verb));
        return 0;
    }
    QString request = verb + QLatin1Char(';');
    for (const QString& field : fields)
        request += field + QLatin1Char(';');
    return Send(request);
}

int CZSetupServiceClient::Send(const QString& request)
{
    const QString text = request.left(kRequestChars);
    for (;;) {
        if (m_retries <= 0)
            return 0;
        if (m_pipe.Write(text))
            break;
        --m_retries;
        m_pipe.Close();
        m_pipe.Open();
    }
    // The result of Read is not passed on: 1 means that the request was written, and the reply may
    // be empty.
    m_pipe.Read(m_reply, kReplyBytes);
    m_retries = kRetries;
    return 1;
}
