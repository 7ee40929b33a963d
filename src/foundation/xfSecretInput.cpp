#include "foundation/xfSecretInput.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

bool xfIsInClientPrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    const QString name = QFileInfo(folder).fileName();
    static const QRegularExpression numbered(QStringLiteral("^@QV[0-9]+$"));
    if (!numbered.match(name).hasMatch() && name != QStringLiteral("quovane400-%1").arg(::getuid()))
        return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0)
        return false;
    // The folder itself is no link (lstat above); its parent is the
    // system's temporary folder, whatever links lead there.
    const QString parent = QFileInfo(QFileInfo(folder).absolutePath()).canonicalFilePath();
    return !parent.isEmpty() && parent == QFileInfo(QDir::tempPath()).canonicalFilePath();
}

bool xfReadPasswordFile(const QString& path, QString& password, QString& error, xfPasswordFileOrigin origin)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::lstat(native.constData(), &st) != 0) {
        error = QStringLiteral("the password file cannot be read");
        return false;
    }
    const bool privateFolder = xfIsInClientPrivateFolder(path);
    if (!privateFolder && origin != xfPasswordFileOrigin::UserCommandLine) {
        // A client started by a program (a host's request included) takes
        // no file from elsewhere: it is neither read nor touched.
        error = QStringLiteral("the password file is not in the client's private temporary folder");
        return false;
    }
    bool ok = S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
    if (ok) {
        QFile f(path);
        ok = f.open(QIODevice::ReadOnly);
        if (ok) {
            QByteArray bytes = f.readAll();
            const qsizetype eol = bytes.indexOf('\n');
            password = QString::fromUtf8(eol >= 0 ? bytes.left(eol) : bytes);
            if (password.endsWith(QLatin1Char('\r')))
                password.chop(1);
            bytes.fill('\0');
        }
    }
    // Only a file of the private folder that was accepted and read is
    // consumed; the user's own files, and one refused for its kind, owner or
    // mode, stay as they were.
    if (ok && privateFolder)
        ::unlink(native.constData());
    else
        error = QStringLiteral("the password file must be a regular 0600 file of the user");
    return ok;
}

QString xfReadPasswordLine(int fd, const QString& prompt)
{
    const bool terminal = ::isatty(fd) == 1;
    struct termios saved {};
    bool echoOff = false;
    if (terminal) {
        // Echo goes off before the prompt shows, so nothing typed after the
        // prompt is ever shown or discarded.
        if (::tcgetattr(fd, &saved) == 0) {
            struct termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            echoOff = ::tcsetattr(fd, TCSANOW, &quiet) == 0;
        }
        const QByteArray p = prompt.toLocal8Bit();
        std::fwrite(p.constData(), 1, size_t(p.size()), stderr);
        std::fflush(stderr);
    }
    QByteArray line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line.append(c);
    if (echoOff)
        ::tcsetattr(fd, TCSANOW, &saved);
    if (terminal) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    QString password = QString::fromUtf8(line);
    line.fill('\0');
    return password;
}
