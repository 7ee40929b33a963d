// Quovane400: the desktop client. It signs on to the gateway (silently with
// a complete command line, else through its sign-on dialog), opens its main
// window and runs the first host program.
//
// A password never comes in the arguments: --password-stdin reads it from
// the first line of standard input (with a prompt and without echo on a
// terminal), --password-file reads it from a 0600 file of the user (one in
// a client's private temporary folder, where a starting client writes it,
// is deleted once read; the user's own file stays). A client started by a
// client takes a password file only from such a folder. Either counts as
// the password switch of the command line; a "/W" or "-W" item ends the
// client before it signs on.
//
// Exit status: 0 the client ran and closed, 1 the start-up ended it (sign-on
// failed or cancelled), 2 wrong usage or a password it does not take.
#include "foundation/xfFileVersionInfo.h"
#include "foundation/xfSecretInput.h"
#include "host/xfSystemCredentials.h"
#include "help/core/xfHelpDocument.h"
#include "platform/MemoryStatus.h"
#include "platform/VersionRecord.h"
#include "setup/CZQDConnectionPropertiesDialog.h"
#include "setup/core/xfInstallHelpers.h"
#include "setup/core/xfSetupManagerEx.h"
#include "shell/CQuovane400App.h"
#include "shell/xfScreenTextDump.h"
#include "shell/xfStartupMark.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStringList>

#include <cstdio>
#include <iostream>

QV_VERSION_RECORD("QUOVANE400", "Quovane400 Client", "Quovane400");

namespace {

const char* const kUsage =
    "usage: Quovane400 [--password-stdin | --password-file FILE] [--system-password-file FILE]\n"
    "                  [/Hhost[:port]] [/Uuser] [/Aapplication] [/Ssession] [/PY] [/Nsource]\n"
    "                  [/Ccommand | /C:command] [/E] [/M]\n"
    "  /H /U /A and a password sign on silently; without them the sign-on dialog asks.\n"
    "  /PY talks HTTPS to the gateway; /C opens a host command as the first session.\n"
    "  --password-stdin        the password is the first line of standard input\n"
    "  --password-file FILE    the password is the first line of FILE (a 0600 file\n"
    "                          of the user, left in place)\n"
    "  --system-password-file FILE\n"
    "                          stores the gateway system user's password (setting\n"
    "                          SystemPassword, kept in the secret store) from a 0600\n"
    "                          file of the user, left in place\n"
    "  --help, --version\n";

void fail(const QString& text)
{
    std::cerr << "Quovane400: " << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString()
              << std::endl;
}

QString versionText()
{
    xfFileVersionInfo info;
    if (!info.LoadFromModule(nullptr))
        return QStringLiteral("Quovane400 %1").arg(QStringLiteral(QV_VERSION_STRING));
    return QStringLiteral("%1 %2").arg(info.GetProductName(), info.GetProductVersion());
}

} // namespace

int main(int argc, char** argv)
{
    xfNoteStartupStep(xfStartupStep::Main);
    qv::platform::KeepFreedMemory();
    // A client that a client (or a program it started) started: its
    // password file must come from a client's private folder. The mark is
    // not handed on to what this client starts by the desktop.
    const bool startedByClient = qEnvironmentVariableIsSet(kStartedByClientVariable);
    qunsetenv(kStartedByClientVariable);
    const xfPasswordFileOrigin fileOrigin =
        startedByClient ? xfPasswordFileOrigin::ClientStart : xfPasswordFileOrigin::UserCommandLine;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // A client that a host message started never sends the gateway's
    // system password; the mark is not handed on to what this one starts.
    if (qEnvironmentVariableIsSet(xfStartedByHostVariable)) {
        xfSetStartedByHost(true);
        qunsetenv(xfStartedByHostVariable);
    }
    bool passwordStdin = false;
    QString passwordFile;
    QString systemPasswordFile;
    QStringList switches;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::cout << kUsage;
            return 0;
        }
        if (a == QLatin1String("--version")) {
            std::cout << versionText().toStdString() << std::endl;
            return 0;
        }
        if (a == QLatin1String("--password-stdin")) {
            passwordStdin = true;
            continue;
        }
        if (a == QLatin1String("--password-file") || a == QLatin1String("--system-password-file")) {
            if (i + 1 >= args.size()) {
                std::cerr << kUsage;
                return 2;
            }
            (a == QLatin1String("--password-file") ? passwordFile : systemPasswordFile) = args[++i];
            continue;
        }
        if (a.startsWith(QLatin1String("--"))) {
            std::cerr << kUsage;
            return 2;
        }
        // The switches become the command line as typed: an argument with
        // blanks (a start command) stays one item, as no blank in it is
        // followed by "/" or "-".
        switches << a;
    }
    const QString commandLine = switches.join(QLatin1Char(' '));
    // Before anything is read or shown: a password in the arguments is
    // refused (it is already in the process list; it is not used).
    if (xfCommandLineHasPassword(commandLine)) {
        fail(xfPasswordSwitchRefusedText());
        return 2;
    }
    if (passwordStdin && !passwordFile.isEmpty()) {
        std::cerr << kUsage;
        return 2;
    }

    // A password file named but refused ends the client with the reason.
    const auto readFile = [fileOrigin](const QString& path, QString& secret) {
        QString error;
        if (path.isEmpty() || xfReadPasswordFile(path, secret, error, fileOrigin))
            return true;
        fail(error);
        return false;
    };
    QString password;
    QString systemPassword;
    if (!readFile(passwordFile, password) || !readFile(systemPasswordFile, systemPassword))
        return 2;
    if (passwordStdin)
        password = xfReadPasswordLine();

    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quovane400"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION_STRING));
    // Scroll bars show their thumb darker than the track: with the style's
    // own colours the light thumb reads as the empty part of the bar, and
    // a bar seems to run backwards.
    QPalette scrollBars = QApplication::palette();
    scrollBars.setColor(QPalette::Button, QColor(0xA8, 0xA8, 0xA8));
    scrollBars.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF2));
    QApplication::setPalette(scrollBars, "QScrollBar");
    // The walks read the screen's texts through a dump on request.
    xfInstallScreenTextDump();
    // The start-up benchmark's moments, when it asks for them.
    xfWatchFirstScreenPaint();
    // Replacements of our own files left for the next start go in now,
    // before any of them is loaded; install steps log to the setup log.
    xfInstallSetupHooks();
    // Auxiliary components come from the host catalog first; the setup
    // components ask for their connection with the properties dialog.
    xfInstallSetupManagerHooks();
    xfInstallConnectionPropertiesDialog();
    // Help links of the screens become help documents.
    xfInstallHelpDocuments();

    CQuovane400App app;
    app.SetCommandLine(commandLine);
    app.SetPasswordSupplied(!passwordFile.isEmpty() || passwordStdin);
    if (!passwordFile.isEmpty() || passwordStdin)
        app.SetPendingPassword(password);
    if (!systemPasswordFile.isEmpty())
        app.SetPendingSystemPassword(systemPassword);
    password.fill(QLatin1Char('\0'));
    systemPassword.fill(QLatin1Char('\0'));

    if (!app.InitInstance()) {
        if (app.HandedToUpdater()) {
            // Not a failure: the client ends so that its files can be
            // replaced, and the live-update program starts it again.
            std::fprintf(stderr, "Quovane400: %s\n", qPrintable(app.StartUpFailure()));
            app.ExitInstance();
            return 0;
        }
        fail(app.StartUpFailure().isEmpty() ? QStringLiteral("the start-up ended the client")
                                            : QStringLiteral("the start-up ended the client: ")
                                                  + app.StartUpFailure());
        app.ExitInstance();
        return 1;
    }
    const int code = qapp.exec();
    const int exitCode = app.ExitInstance();
    return code != 0 ? code : exitCode;
}
