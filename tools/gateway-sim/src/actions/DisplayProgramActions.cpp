// Query-string and document actions of the display program.
#include "ActionTable.h"
#include "SimData.h"

namespace qvsim {

namespace {

// Copies the job keys of the request into the answer under the same names. Only a null value is
// left out, so a key that arrives empty but not null goes back empty. alive() and quit() call it
// after setting the action; idle() does not and answers without job keys.
void echoJobKeys(ActionContext& c)
{
    for (const char* name : {"JOBNAME", "K18", "KPGM18"}) {
        const QString key = QLatin1String(name);
        const QString v = c.param(key);
        if (!v.isNull())
            c.answer.setHeader(key, v);
    }
}

void idle(ActionContext& c)
{
    c.answer.setAction(QLatin1String(action::Proceed));
}

void alive(ActionContext& c)
{
    c.answer.setAction(QLatin1String(action::Proceed));
    echoJobKeys(c);
}

void quit(ActionContext& c)
{
    c.answer.setAction(QLatin1String(action::Quit));
    echoJobKeys(c);
}

// The gateway describes itself: its version, build and library from the data
// folder, then the CGI variables of this request as the HTTP server sets them.
void serverEnvironment(ActionContext& c)
{
    c.answer.setAction(QLatin1String(action::Proceed));
    for (const auto& p : c.data->serverEnvironment()) {
        if (p.first.startsWith(QLatin1String("SVR")))
            continue; // header values of every answer, not CGI variables
        c.answer.setHeader(p.first, p.second);
    }
    // SERVER_NAME carries the host without its port. A bracketed IPv6 host is cut at the closing
    // bracket first, because its address has colons of its own: [::1]:8080 gives ::1, while
    // myhost:8080 is cut at the first colon and gives myhost.
    QString serverName = c.hostHeader;
    if (serverName.startsWith(QLatin1Char('['))) {
        serverName = serverName.mid(1, serverName.indexOf(QLatin1Char(']')) - 1);
    } else if (serverName.contains(QLatin1Char(':'))) {
        serverName = serverName.left(serverName.indexOf(QLatin1Char(':')));
    }
    if (serverName.isEmpty())
        serverName = QStringLiteral("127.0.0.1");
    const QList<QPair<QString, QString>> cgi = {
        {QStringLiteral("REMOTE_USER"), c.user},
        {QStringLiteral("REMOTE_IDENT"), QString()},
        {QStringLiteral("REMOTE_ADDR"), c.remoteAddr},
        {QStringLiteral("HTTP_USER_AGENT"), c.userAgent},
        {QStringLiteral("AUTH_TYPE"), QStringLiteral("Basic")},
        {QStringLiteral("GATEWAY_INTERFACE"), QStringLiteral("CGI/1.1")},
        {QStringLiteral("SERVER_NAME"), serverName},
        {QStringLiteral("SERVER_PORT"), QString::number(c.localPort)},
        {QStringLiteral("SERVER_PROTOCOL"), QStringLiteral("HTTP/1.1")},
        {QStringLiteral("HTTP_ACCEPT"), c.accept},
        {QStringLiteral("PATH_INFO"), QString()},
        {QStringLiteral("PATH_TRANSLATED"), QString()},
        {QStringLiteral("SCRIPT_NAME"), QStringLiteral("/quovane400p/") + c.program},
    };
    // Headers already in the answer win, so a variable given by the data folder in the loop above
    // replaces the value computed here for this request.
    for (const auto& p : cgi)
        if (!c.answer.hasHeader(p.first))
            c.answer.setHeader(p.first, p.second);
}

// The fallback of the display program: the two error codes tell a request that names no action
// (QVS0002) from one whose action has no handler (QVS0001), and only the latter repeats the name
// in its text.
void unknownAction(ActionContext& c)
{
    if (c.action.isEmpty())
        c.answer.setProgramError(QStringLiteral("QVS0002"), QStringLiteral("The request names no action."));
    else
        c.answer.setProgramError(QStringLiteral("QVS0001"),
                                 QStringLiteral("Action %1 is not known to the gateway.").arg(c.action));
}

} // namespace

void registerDisplayProgramActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("IDLE"), idle);
    t.add(program::Display, QStringLiteral("ALIVE"), alive);
    t.add(program::Display, QStringLiteral("QUIT"), quit);
    t.add(program::Display, QStringLiteral("GETSRVENV"), serverEnvironment);
    t.setFallback(program::Display, unknownAction);
}

} // namespace qvsim
