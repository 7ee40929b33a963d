// qv-objbroker: fetches one object of the gateway's IFS into the objects
// cache for the client, then creates the ready marker beside it.
//
//   qv-objbroker /F<command-line file>
//
// The command-line file (QVCMDLINE / QVARGS / QVARG N=name) names the link
// (OBJ), the gateway (HOST, CGI, SSL "Y" or "N"), the user and password
// (USR, PWD), the display-file library (LIBRARY) and the cache folder
// (CACHE). It carries the password, so it is read only when it is a regular
// file of the user, not a link, with no access for others, in a folder of
// the user that no one else may enter; it is deleted once read.
//
// The cache folder must be a folder of the user's own that no one else may
// enter, and the object is written only under the base name the client
// gives it (the same rule as the client's): through a temporary file in the
// cache, renamed into place, and only then is the ready marker made.
//
// Exit status: 0 the object and the marker were written, 1 the fetch
// failed, 2 wrong usage or a refused command-line file or cache folder.
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProxyPolicy.h"
#include "environment/xfXmlCmdLine.h"
#include "foundation/xfProcessUtils.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "queries/core/xfObjectURL.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fetches the link's object into its cache file and creates the ready
// marker; 0, 1 or 2 as the exit status says.
int fetch(const QHash<QString, QString>& args)
{
    xfObjectURL link;
    link.m_link = args.value(QStringLiteral("OBJ"));
    link.m_hostAndPort = args.value(QStringLiteral("HOST"));
    link.m_user = args.value(QStringLiteral("USR"));
    link.m_password = args.value(QStringLiteral("PWD"));
    link.m_library = args.value(QStringLiteral("LIBRARY"));
    link.m_program = args.value(QStringLiteral("CGI"));
    link.m_cacheFolder = args.value(QStringLiteral("CACHE"));
    link.m_ssl = args.value(QStringLiteral("SSL")).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    // The client's TIF flag: the cache file and its ready marker are named
    // as the client that waits for them names them.
    link.m_tifFlag = args.value(QStringLiteral("TIF")).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    if (link.m_link.isEmpty() || link.m_hostAndPort.isEmpty() || link.m_program.isEmpty()
        || !xfIsPrivateFolder(link.m_cacheFolder))
        return 2;
    QString cachePath;
    if (!link.GetCachePath(link.m_link, cachePath))
        return 2;
    int service = 0;
    int port = 0;
    QString server;
    QString object;
    xfParseUrl(link.m_link, service, server, object, port);
    if (object.isEmpty())
        object = link.m_link;

    xfQuovane400Session session;
    session.SetURL(QStringLiteral("%1://%2/quovane400p/%3")
                       .arg(link.m_ssl ? QStringLiteral("https") : QStringLiteral("http"), link.m_hostAndPort,
                            link.m_program));
    session.SetSSL(link.m_ssl);
    session.m_user = link.m_user;
    session.m_password = link.m_password;
    const bool fetched = session.Connect(0) && link.FetchIFSObject(session, object, cachePath);
    session.m_password.fill(QLatin1Char('\0'));
    session.Close();
    if (!fetched)
        return 1;
    // The object is whole: now the client may take it.
    QString ready;
    link.BuildMarkerFileName(cachePath, QStringLiteral(".rdy"), ready);
    const int fd = ::open(QFile::encodeName(ready).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return 1;
    ::close(fd);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    xmlInitParser();
    QHash<QString, QString> args;
    if (!xfTakeCommandLineFile(app.arguments(), "qv-objbroker", "command-line file", args))
        return 2;

    // The gateway's sessions take their settings from an environment.
    xf400EnvironmentControl env;
    xfSetEnvironment(&env);
    xfApplyProxySetting();
    env.SetUser(args.value(QStringLiteral("USR")));
    env.SetPassword(args.value(QStringLiteral("PWD")));
    const int result = fetch(args);
    args[QStringLiteral("PWD")].fill(QLatin1Char('\0'));
    env.SetPassword(QString());
    xfSetEnvironment(nullptr);
    return result;
}
