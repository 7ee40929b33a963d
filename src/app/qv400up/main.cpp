// qv400up: brings the client's program files up to date from the gateway's
// applet folder and starts the client again. The client starts it with its
// switches as arguments and the password on standard input (never in the
// arguments; a "/P" value is still read).
#include "foundation/xfFileVersionInfo.h"
#include "foundation/xfSecretInput.h"
#include "platform/VersionRecord.h"
#include "setup/core/xfInstallHelpers.h"
#include "updater/CRenuvoApp.h"
#include "updater/core/xfUpdateSwitches.h"

#include <QApplication>

#include <iostream>

#include <unistd.h>

QV_VERSION_RECORD("QV400UP", "Renuvo", "Quovane400");

namespace {

const char* const kUsage =
    "usage: qv400up /Hhost[:port] /Uuser /P /S{Y|N} /Aapplication /Llibrary /C[arguments] /E < password\n"
    "  The client starts it to bring an install of one user up to date from the\n"
    "  gateway's applet folder; the password is the first line of standard input.\n"
    "  --help       this text\n"
    "  --version    the program's version\n";

QString versionText()
{
    xfFileVersionInfo info;
    if (!info.LoadFromModule(nullptr))
        return QStringLiteral("qv400up %1").arg(QStringLiteral(QV_VERSION_STRING));
    return QStringLiteral("qv400up %1").arg(info.GetProductVersion());
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Asked by hand, it answers and ends before any window or setting.
    for (const QString& a : args) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::cout << kUsage;
            return 0;
        }
        if (a == QLatin1String("--version")) {
            std::cout << versionText().toStdString() << std::endl;
            return 0;
        }
    }
    const QString commandLine = args.join(QLatin1Char(' '));
    if (commandLine.size() < 2)
        return 0;
    xfUpdateSwitches switches;
    switches.Parse(commandLine);
    QString password;
    if (switches.password.isEmpty() && !isatty(STDIN_FILENO))
        password = xfReadPasswordLine();

    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qv400up"));
    xfInstallSetupHooks();
    CRenuvoApp app;
    app.InitInstance(commandLine, password);
    return 0;
}
