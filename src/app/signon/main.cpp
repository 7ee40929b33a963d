// qv-signon: signs on to a gateway silently with the client's own switches
// (/H host:port, /U user, /A application, /S session or Y|N for HTTPS, /P Y
// for HTTPS) and reports what the environment loaded.
//
// The password never comes in the arguments: it is read from the first line
// of standard input (with a prompt and without echo on a terminal), or from
// a file named by --password-file that must be a regular 0600 file of the
// user; the file is deleted once read, and left as it was when refused.
//
// Every failure says why on standard error. Exit status: 0 signed on, 1 the
// live-update program was asked for, 2 the sign-on failed, 3 wrong usage or
// password source.
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfCommandLineTokens.h"
#include "environment/xfEnvironmentLoading.h"
#include "host/xfSignOn.h"
#include "host/xfSignOnServices.h"
#include "host/xfXmlHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The shell's switch parser for this program: U user, H host, P Y for SSL,
// A application and S session (or Y/N for SSL, as the live-update program's
// command line gives it), C start command. W (a password) is refused.
class SignOnProgramServices : public xfSignOnServices
{
public:
    explicit SignOnProgramServices(QString commandLine)
        : m_commandLine(std::move(commandLine))
    {
    }
    int ParseCommandLineSwitches(QString& application, QString& session) override
    {
        xf400EnvironmentControl& env = *xfGetEnvironment();
        xfCommandLineTokens tokens(m_commandLine);
        int count = 0;
        for (int i = 1; i <= tokens.GetCount(); ++i) {
            QString t = tokens.GetToken(i).trimmed();
            if (t.size() < 2 || (t[0] != QLatin1Char('/') && t[0] != QLatin1Char('-')))
                continue;
            const QChar key = t[1].toUpper();
            const QString value = t.mid(2).trimmed();
            ++count;
            switch (key.unicode()) {
            case 'U': env.SetUser(value); break;
            case 'H': env.SetHost(value); break;
            case 'P': if (value.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive)) env.SetSSL(1); break;
            case 'A': application = value; break;
            case 'S':
                if (value.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
                    env.SetSSL(1);
                else if (value.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
                    env.SetSSL(0);
                else
                    session = value;
                break;
            case 'C': env.m_startCommand = QString(value).remove(QLatin1Char('"')); break;
            case 'N': env.m_pendingNotificationFlag = 1; break;
            default: --count; break;
            }
        }
        // The password counts as the switch it replaces.
        if (!env.GetPassword().isEmpty())
            ++count;
        return count;
    }
    int MessageBox(const QString& text, int kind) override
    {
        std::cerr << "qv-signon: " << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString()
                  << std::endl;
        return xfSignOnServices::MessageBox(text, kind);
    }
    void StartUpdater(int flag) override
    {
        m_updaterFlag = flag;
    }
    // Without a complete command line the client would show its sign-on
    // dialog; this program has none and says what is missing.
    bool RunSignOnDialog(xfSignOnData&, bool) override
    {
        std::cerr << "qv-signon: a silent sign-on needs the host (/H), the user (/U) and a password" << std::endl;
        return false;
    }
    int m_updaterFlag = -1;

private:
    QString m_commandLine;
};

bool readPasswordFile(const QString& path, QString& password, QString& error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        error = QStringLiteral("the password file cannot be read");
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
    // Only a file that was accepted and read is consumed; one refused for
    // its kind, owner or mode stays as it was for the user to look at.
    if (ok)
        ::unlink(native.constData());
    if (!ok)
        error = QStringLiteral("the password file must be a regular 0600 file of the user");
    return ok;
}

// The first line of standard input; on a terminal with a prompt on
// standard error and without echo.
QString readPasswordLine()
{
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    struct termios saved {};
    bool echoOff = false;
    if (terminal) {
        // Echo goes off before the prompt shows, so nothing typed after the
        // prompt is ever shown or discarded.
        if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
            struct termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            echoOff = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        }
        std::cerr << "Password: " << std::flush;
    }
    std::string line;
    std::getline(std::cin, line);
    if (echoOff)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (terminal)
        std::cerr << std::endl;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString password = QString::fromUtf8(line.data(), qsizetype(line.size()));
    std::fill(line.begin(), line.end(), '\0');
    return password;
}

int usage()
{
    std::cerr << "usage: qv-signon [--password-file FILE] [--system-password-file FILE]\n"
                 "                 /Hhost:port /Uuser [/Aapplication] [/Ssession|/SY|/SN]\n"
                 "       the password is read from standard input unless --password-file names a 0600 file;\n"
                 "       --system-password-file stores the gateway system user's password (setting\n"
                 "       SystemPassword, kept in the secret store) from a 0600 file, which is deleted\n";
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qv-signon"));
    const QStringList args = app.arguments().mid(1);
    QString passwordFile;
    QString systemPasswordFile;
    QStringList switches;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return usage();
        if (a == QLatin1String("--password-file")) {
            if (i + 1 >= args.size())
                return usage();
            passwordFile = args[++i];
            continue;
        }
        if (a == QLatin1String("--system-password-file")) {
            if (i + 1 >= args.size())
                return usage();
            systemPasswordFile = args[++i];
            continue;
        }
        if (a.size() >= 2 && (a[0] == QLatin1Char('/') || a[0] == QLatin1Char('-'))
            && a[1].toUpper() == QLatin1Char('W')) {
            std::cerr << "qv-signon: a password is never taken from the arguments" << std::endl;
            return 3;
        }
        switches << (a.contains(QLatin1Char(' ')) ? QStringLiteral("\"%1\"").arg(a) : a);
    }

    QString password;
    if (!passwordFile.isEmpty()) {
        QString error;
        if (!readPasswordFile(passwordFile, password, error)) {
            std::cerr << "qv-signon: " << error.toStdString() << std::endl;
            return 3;
        }
    } else {
        password = readPasswordLine();
    }

    QString systemPassword;
    if (!systemPasswordFile.isEmpty()) {
        QString error;
        if (!readPasswordFile(systemPasswordFile, systemPassword, error)) {
            std::cerr << "qv-signon: " << error.toStdString() << std::endl;
            return 3;
        }
    }

    xf400EnvironmentControl env;
    xfSetEnvironment(&env);
    xfLoadEnvironmentSettings(QStringLiteral("QUOVANE400"));
    if (!systemPasswordFile.isEmpty()) {
        env.SetSystemPassword(systemPassword);
        systemPassword.fill(QLatin1Char('\0'));
    }
    env.SetPassword(password);
    password.fill(QLatin1Char('\0'));
    SignOnProgramServices services(switches.join(QLatin1Char(' ')));
    xfSetSignOnServices(&services);

    xfSignOnReport report;
    const int signedOn = xfSignOn(&report);
    QTextStream out(stdout);
    out << "signed-on: " << (signedOn ? "yes" : "no") << '\n';
    out << "host: " << env.GetHostAndPort() << '\n';
    out << "user: " << env.GetUser() << '\n';
    out << "ssl: " << (env.IsSSL() ? "Y" : "N") << '\n';
    out << "xml-mode: " << (xfGetXmlUtf8Mode() ? "UTF-8" : "ISO-8859-1") << '\n';
    for (const auto& line : report.lines)
        out << line.first << ": " << line.second << '\n';
    out.flush();
    xfSetSignOnServices(nullptr);
    int status = signedOn ? 0 : 2;
    if (services.m_updaterFlag >= 0)
        status = 1;
    env.SetPassword(QString());
    xfSetEnvironment(nullptr);
    return status;
}
