// qv400up: brings the client's program files up to date from the gateway's
// applet folder and starts the client again. The client starts it with its
// switches as arguments and the password on standard input (never in the
// arguments; a "/P" value is still read).
#include "foundation/xfSecretInput.h"
#include "platform/VersionRecord.h"
#include "setup/core/xfInstallHelpers.h"
#include "updater/CRenuvoApp.h"
#include "updater/core/xfUpdateSwitches.h"

#include <QApplication>

#include <unistd.h>

QV_VERSION_RECORD("QV400UP", "Renuvo", "Quovane400");

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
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
