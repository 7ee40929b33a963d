// qv-sqlrun: runs one SQL statement on the gateway for the client and writes
// the query answer document to a file.
//
//   qv-sqlrun /F<parameter file>
//
// The parameter file (QVCMDLINE / QVARGS / QVARG N=name) names the gateway
// (CGIURL), the user and password (USER, PWD), the job (JOB, K18, KPGM18,
// APPNAME), the statement (QUERY) and the result file (OUTFILE). It carries
// the password, so it is read only when it is a regular file of the user,
// not a link, with no access for others, in a folder of the user that no one
// else may enter; it is deleted once read. The result is written through a
// temporary file and renamed into place: the client never reads half a
// document, and a failed run leaves no result file.
//
// Exit status: 0 the answer was written, 1 the run failed, 2 wrong usage or
// a parameter file that is refused (no request is made then).
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProxyPolicy.h"
#include "environment/xfXmlCmdLine.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The gateway writes the ready marker when the answer is whole; the
// program asks for it this many times.
constexpr int kReadyTries = 60;

// Runs the statement into a temporary file beside the result file and
// renames it into place; the failed run removes the result file.
bool runQuery(const QHash<QString, QString>& args)
{
    const QString outFile = args.value(QStringLiteral("OUTFILE"));
    const QString query = args.value(QStringLiteral("QUERY"));
    if (outFile.isEmpty() || query.trimmed().isEmpty())
        return false;
    QTemporaryFile part(outFile + QStringLiteral(".XXXXXX"));
    part.setAutoRemove(true);
    if (!part.open())
        return false;
    part.close();

    xfQuovane400Session session;
    session.SetURL(args.value(QStringLiteral("CGIURL")));
    session.m_user = args.value(QStringLiteral("USER"));
    session.m_password = args.value(QStringLiteral("PWD"));
    const bool answered = session.Connect(0) && session.RunSqlQuery(query, part.fileName(), kReadyTries) > 0
        && QFileInfo(part.fileName()).size() > 0;
    session.m_password.fill(QLatin1Char('\0'));
    if (!answered) {
        QFile::remove(outFile);
        return false;
    }
    if (::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(outFile).constData()) != 0) {
        QFile::remove(outFile);
        return false;
    }
    part.setAutoRemove(false);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    xmlInitParser();
    xfSetXmlUtf8Mode(1);
    QHash<QString, QString> args;
    if (!xfTakeCommandLineFile(app.arguments(), "qv-sqlrun", "parameter file", args))
        return 2;

    // The job the statement runs for, as the environment of this run.
    xf400EnvironmentControl env;
    xfSetEnvironment(&env);
    xfApplyProxySetting();
    env.SetUser(args.value(QStringLiteral("USER")));
    env.SetPassword(args.value(QStringLiteral("PWD")));
    env.SetJobName(args.value(QStringLiteral("JOB")));
    env.m_firstJobSessionKey = args.value(QStringLiteral("K18"));
    env.m_firstJobProgramKey = args.value(QStringLiteral("KPGM18"));
    env.SetCurrentApplication(args.value(QStringLiteral("APPNAME")));
    const bool ok = runQuery(args);
    args[QStringLiteral("PWD")].fill(QLatin1Char('\0'));
    env.SetPassword(QString());
    xfSetEnvironment(nullptr);
    return ok ? 0 : 1;
}
