/*
 * Builds the socket path and the request line of the help agent's channel; connecting, sending and
 * creating the folder are left to the callers.
 */
#include "environment/xfHelpAgentChannel.h"

#include <QDir>

QString xfHelpAgentSocketPath()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/quovane400/helpagent.sock");
}

QByteArray xfHelpAgentRequest(const QString& text)
{
    const QString line = text.startsWith(QLatin1String("/F")) ? text : QStringLiteral("/F") + text;
    return line.toUtf8() + '\n';
}
