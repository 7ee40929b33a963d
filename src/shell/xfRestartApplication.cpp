/*
 * Starts a new instance of the running program with a filtered copy of its command line.
 */
#include "shell/xfRestartApplication.h"

#include <QCoreApplication>
#include <QProcess>

QStringList xfRestartArguments(const QStringList& arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--password-file") || a == QLatin1String("--system-password-file")) {
            // If the option is the last argument, the extra step just ends the loop.
            ++i; // and its file
            continue;
        }
        if (a.startsWith(QLatin1String("--password-file=")) || a.startsWith(QLatin1String("--system-password-file="))
            || a == QLatin1String("--password-stdin"))
            continue;
        // Only the first two characters count, in either case: "/Wabc" and "-w" both go, so an
        // option beginning that way does not survive a restart.
        if (a.size() >= 2 && (a[0] == QLatin1Char('/') || a[0] == QLatin1Char('-')) && a[1].toUpper() == QLatin1Char('W'))
            continue;
        kept << a;
    }
    return kept;
}

bool xfRestartApplication()
{
    // The program name is cut off because the file path already supplies it.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                   xfRestartArguments(QCoreApplication::arguments().mid(1)));
}
