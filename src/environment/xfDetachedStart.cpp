#include "environment/xfDetachedStart.h"

#include "environment/xfTrace.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool readAll(int fd, void* buffer, size_t size)
{
    auto* at = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, at + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

int xfStartDetachedWithInput(const QString& program, const QStringList& arguments, const QByteArray& input,
                             qint64* pid)
{
    if (pid)
        *pid = 0;
    if (program.isEmpty())
        return 0;
    // Everything the children need is made before the fork: after it only
    // async-signal-safe calls run until the exec.
    std::vector<std::string> storage;
    storage.push_back(QFile::encodeName(program).toStdString());
    for (const QString& a : arguments)
        storage.push_back(a.toLocal8Bit().toStdString());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // A socket pair rather than a pipe: the client writes with MSG_NOSIGNAL,
    // so a program that exits without reading cannot end the client.
    int channel[2] = {-1, -1};
    int report[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return 0;
    if (::pipe2(report, O_CLOEXEC) != 0) {
        closeFd(channel[0]);
        closeFd(channel[1]);
        return 0;
    }

    const pid_t first = ::fork();
    if (first < 0) {
        closeFd(channel[0]);
        closeFd(channel[1]);
        closeFd(report[0]);
        closeFd(report[1]);
        return 0;
    }
    if (first == 0) {
        // The middle child: a new session, the program's parent for a
        // moment, then gone, so that nobody has to wait for the program.
        ::setsid();
        const pid_t second = ::fork();
        if (second < 0)
            ::_exit(1);
        if (second > 0) {
            const qint64 id = second;
            (void)!::write(report[1], &id, sizeof id);
            ::_exit(0);
        }
        if (::dup2(channel[1], STDIN_FILENO) < 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        const int error = errno;
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    closeFd(channel[1]);
    closeFd(report[1]);
    int status = 0;
    while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    qint64 id = 0;
    int execError = 0;
    const bool started = readAll(report[0], &id, sizeof id) && !readAll(report[0], &execError, sizeof execError);
    closeFd(report[0]);
    if (!started) {
        closeFd(channel[0]);
        xfTrace(QStringLiteral("xfStartDetachedWithInput: %1 could not be started").arg(program));
        return 0;
    }
    qsizetype sent = 0;
    while (sent < input.size()) {
        const ssize_t n = ::send(channel[0], input.constData() + sent, size_t(input.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += n;
    }
    ::shutdown(channel[0], SHUT_WR);
    closeFd(channel[0]);
    if (pid)
        *pid = id;
    return 1;
}
