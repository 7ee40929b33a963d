// A stand-in for the setup service: offers its socket, records every request
// and answers each once. See README.md.
#include "setup/core/CZWindowsService.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Listens on a Unix socket, logs each message it receives as a JSON line and replies with the same
// short text whatever was asked. The command line fills the options, OnInit opens the log and the
// socket and may change the account, and Run then serves all clients from one poll loop on a
// single thread. The descriptor list is the shared state: entry 0 is the listening socket and the
// entries after it are clients. OnInit must have succeeded before Run, which relies on entry 0
// being there. The destructor closes the descriptors and removes the socket file.
struct Options {
    QString socket;
    QString log;
    QString user;
    QString group;
    bool closeAfterEach = false;
};

// A signal handler gets no object passed to it, so it reaches the service through Instance(); a
// null result makes the signal do nothing. Run ends when its loop next tests IsRunning().
void onSignal(int)
{
    if (CZWindowsService* service = CZWindowsService::Instance())
        service->RequestStop();
}

// Joins byte pairs, low byte first: 4F 00 becomes 0x004F, "O". The quint8 casts keep bytes from
// 0x80 up from being sign-extended into the other half. An odd last byte has no partner and is
// dropped.
QString decodeUtf16le(const QByteArray& bytes)
{
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
    return text;
}

// Writes the low byte of each unit first, with no byte order mark or terminator, so "OK;" becomes
// the six bytes 4F 00 4B 00 3B 00.
QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

class SetupServiceSim : public CZWindowsService
{
public:
    explicit SetupServiceSim(const Options& options)
        : CZWindowsService(QString::fromLatin1(xfSetupServiceName)), m_options(options)
    {
    }

    // Also works after an OnInit that stopped early: the list may be empty, the log descriptor
    // still -1, and a path that was never bound is not unlinked.
    ~SetupServiceSim() override
    {
        for (const pollfd& p : m_fds)
            ::close(p.fd);
        if (m_logFd >= 0)
            ::close(m_logFd);
        if (m_bound)
            ::unlink(QFile::encodeName(m_options.socket).constData());
    }

    // Returns 1 on success and 0 on failure. Steps that may need root come before the account
    // change.
    int OnInit() override
    {
        CZWindowsService::OnInit();
        if (!m_options.log.isEmpty()) {
            // Opened before the account may change, so that the record
            // stays writable.
            m_logFd = ::open(QFile::encodeName(m_options.log).constData(),
                             O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
            if (m_logFd < 0)
                return fail("cannot open the log");
        }
        const QString folder = QFileInfo(m_options.socket).absolutePath();
        if (!QDir().mkpath(folder))
            return fail("cannot make the socket's folder");
        const QByteArray nativeFolder = QFile::encodeName(folder);
        // Only root can give the folder away, so for other accounts the owner stays as it is. Mode
        // 0755 lets everyone reach the socket but only the owner add or replace entries.
        if (::geteuid() == 0 && ::chown(nativeFolder.constData(), 0, 0) != 0)
            return fail("cannot give the folder to root");
        ::chmod(nativeFolder.constData(), 0755);

        const QByteArray path = QFile::encodeName(m_options.socket);
        sockaddr_un address {};
        // Using >= keeps one byte for the terminator, which the zeroed structure supplies: with
        // the 108 bytes Linux has here, a path may take 107.
        if (path.size() >= qsizetype(sizeof address.sun_path))
            return fail("socket path too long");
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ::unlink(path.constData());
        // SOCK_SEQPACKET keeps message borders, so one recv in serve() yields one request and no
        // reassembly is needed.
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return fail("cannot bind the socket");
        m_bound = true;
        // The listening socket must be the first entry; Run and acceptOne find it by index 0.
        m_fds.push_back({fd, POLLIN, 0});
        gid_t group = ::getegid();
        if (!m_options.group.isEmpty()) {
            const struct group* g = ::getgrnam(m_options.group.toLocal8Bit().constData());
            if (!g)
                return fail("unknown group");
            group = g->gr_gid;
        }
        // Connecting needs write permission on the socket file, so 0660 admits the owner and the
        // group and no other ordinary account.
        if (::chown(path.constData(), ::geteuid(), group) != 0 || ::chmod(path.constData(), 0660) != 0)
            return fail("cannot set the socket's owner and mode");
        // The peer credentials clients see are those of listen().
        if (!m_options.user.isEmpty()) {
            const struct passwd* pw = ::getpwnam(m_options.user.toLocal8Bit().constData());
            // The groups go first and the user id last, because after setuid the process no longer
            // has the right to change its groups.
            if (!pw || ::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0)
                return fail("cannot change the account");
        }
        if (::listen(fd, 8) != 0)
            return fail("cannot listen");
        SetState(4);
        return 1;
    }

    void Run() override
    {
        DebugMessage(QStringLiteral("Entering CZWindowsService::Run()"));
        std::printf("ready\n");
        std::fflush(stdout);
        while (IsRunning()) {
            // The 200 ms timeout bounds how long an idle loop takes to notice a stop request. A
            // timeout or an interrupted poll goes straight back to the loop test.
            if (::poll(m_fds.data(), m_fds.size(), 200) <= 0)
                continue;
            // Runs backwards because drop() shifts the later entries down: with clients at 1 and
            // 2, dropping 2 leaves 1 in place. The listener comes last, so a client it adds waits
            // for the next poll.
            for (size_t i = m_fds.size(); i-- > 0;) {
                if (!m_fds[i].revents)
                    continue;
                if (i == 0)
                    acceptOne();
                else if (!serve(m_fds[i].fd))
                    drop(i);
            }
        }
        SetState(1);
        DebugMessage(QStringLiteral("Leaving CZWindowsService::Run()"));
    }

private:
    int fail(const char* why)
    {
        std::fprintf(stderr, "qv-setup-service-sim: %s: %s\n", why, std::strerror(errno));
        return 0;
    }

    void acceptOne()
    {
        const int client = ::accept4(m_fds[0].fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            m_fds.push_back({client, POLLIN, 0});
    }

    // Must not be called with 0, the listener. Indexes above the given one become one smaller.
    void drop(size_t index)
    {
        ::close(m_fds[index].fd);
        m_fds.erase(m_fds.begin() + qsizetype(index));
    }

    // One request: recorded and answered. False when the connection ends.
    bool serve(int fd)
    {
        QByteArray message(8192, '\0');
        // A message longer than the 8192-byte buffer is cut to that size. Zero means the peer has
        // closed, and an error ends the connection in the same way.
        const ssize_t got = ::recv(fd, message.data(), size_t(message.size()), 0);
        if (got <= 0)
            return false;
        message.truncate(got);
        ucred peer {};
        socklen_t length = sizeof peer;
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length);
        // The log line is written before the reply goes out, so a client that has its answer can
        // already find the request in the log.
        record(message, peer.uid);
        // A connection about to close takes no further request: the
        // client's next write fails at once and it reconnects, instead of
        // losing a request sent between this answer and the close.
        if (m_options.closeAfterEach)
            ::shutdown(fd, SHUT_RD);
        const QByteArray reply = utf16le(QStringLiteral("OK;"));
        ::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
        // False makes Run drop the connection after this one answer.
        return !m_options.closeAfterEach;
    }

    void record(const QByteArray& message, uid_t peer)
    {
        DebugMessage(QStringLiteral("request of %1 bytes").arg(message.size()));
        if (m_logFd < 0)
            return;
        QJsonObject line;
        line.insert(QStringLiteral("bytes"), int(message.size()));
        // The hex form keeps every received byte, including an odd last one that the decoded text
        // leaves out.
        line.insert(QStringLiteral("hex"), QString::fromLatin1(message.toHex()));
        line.insert(QStringLiteral("text"), decodeUtf16le(message));
        line.insert(QStringLiteral("peer_uid"), qint64(peer));
        // Compact JSON holds no line breaks, so the added newline ends the record, and a single
        // write to the append-mode file puts it at the end.
        const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
        [[maybe_unused]] const ssize_t written = ::write(m_logFd, bytes.constData(), size_t(bytes.size()));
    }

    Options m_options;
    std::vector<pollfd> m_fds;
    int m_logFd = -1;
    bool m_bound = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option without its value matches none of the branches that need one and ends in the
        // usage text.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--socket") && hasValue)
            options.socket = args[++i];
        else if (a == QLatin1String("--log") && hasValue)
            options.log = args[++i];
        else if (a == QLatin1String("--user") && hasValue)
            options.user = args[++i];
        else if (a == QLatin1String("--group") && hasValue)
            options.group = args[++i];
        else if (a == QLatin1String("--close-after-each"))
            options.closeAfterEach = true;
        else {
            std::fprintf(stderr, "usage: qv-setup-service-sim --socket PATH [--log FILE] [--close-after-each] "
                                 "[--user NAME] [--group NAME]\n");
            return 2;
        }
    }
    if (options.socket.isEmpty()) {
        std::fprintf(stderr, "qv-setup-service-sim: --socket is required\n");
        return 2;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    SetupServiceSim service(options);
    // Exit code 1 means that startup failed, 2 that the command line was wrong.
    if (!service.OnInit())
        return 1;
    service.Run();
    service.OnStop();
    return 0;
}
