/*
 * Starts a program in its own session and hands it a short input through a pipe on its standard
 * input. The pipe is made first, the child is spawned with the read end, and only then is the
 * input written and the write end closed, which gives the child its end of file.
 */
#include "updater/core/xfStartWithInput.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <vector>

extern char** environ;

qint64 xfStartDetachedWithInput(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child apart from the copy made on its standard
    // input. A child holding the write end itself would never see the end of its input.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> storage;
    storage.reserve(size_t(arguments.size()) + 1);
    storage.push_back(path);
    for (const QString& a : arguments)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the client lives on when this program ends.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        return -1;
    }
    // A line fits the pipe's buffer: the write never waits for the reader.
    const sighandler_t old = signal(SIGPIPE, SIG_IGN);
    qsizetype done = 0;
    while (done < input.size()) {
        const ssize_t n = write(fds[1], input.constData() + done, size_t(input.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // SIGPIPE was ignored during the write so that a child that exits early makes write() fail
    // instead of killing this process.
    signal(SIGPIPE, old);
    close(fds[1]);
    return pid;
}
