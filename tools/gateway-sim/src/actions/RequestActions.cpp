// Document actions of the display program that the client's request
// builders send: the sign-on (USRAUTH), the library list of a job (GETLIBL,
// a generic request) and remote and batch commands (EXECR, EXECB), which
// take one command in CMD or a numbered list CMD1..CMDn with CMDCOUNT.
#include "ActionTable.h"
#include "ClCommand.h"
#include "DemoScreens.h"
#include "SimData.h"

#include <QDateTime>

namespace qvsim {

namespace {

QString simulatedJobName(const QString& user)
{
    return QStringLiteral("123456/%1/QVSIM").arg(user.left(10));
}

// The sign-on: user U with password P (or the client token QVINTID, which
// the simulator cannot check and refuses) at time TIMET.
void authorize(ActionContext& c)
{
    const QString name = c.param(QStringLiteral("U")).trimmed().toUpper();
    if (name.isEmpty() || name != c.user) {
        c.answer.setProgramError(QStringLiteral("CPF2204"), QStringLiteral("User profile %1 not found.").arg(name));
        return;
    }
    if (!c.document || !c.document->has(QStringLiteral("P"))) {
        c.answer.setProgramError(QStringLiteral("CPF22E2"), QStringLiteral("No password was sent for %1.").arg(name));
        return;
    }
    QByteArray password = c.param(QStringLiteral("P")).toUtf8();
    const UserStore::Check check = c.data->users().check(name, password);
    password.fill('\0');
    if (check == UserStore::Check::Disabled) {
        c.answer.setProgramError(QStringLiteral("CPF22E3"), QStringLiteral("User profile %1 is disabled.").arg(name));
        return;
    }
    if (check != UserStore::Check::Ok) {
        c.answer.setProgramError(QStringLiteral("CPF22E2"),
                                 QStringLiteral("Password not correct for user profile %1.").arg(name));
        return;
    }
    bool ok = false;
    const qlonglong time = c.param(QStringLiteral("TIMET")).toLongLong(&ok);
    if (!ok || time <= 0) {
        c.answer.setProgramError(QStringLiteral("QVS0004"), QStringLiteral("The sign-on carries no valid time."));
        return;
    }
    UserStore::User u;
    c.data->users().find(name, &u);
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("JOBNAME"), simulatedJobName(name));
    if (u.pwdExpDays >= 0)
        c.answer.setHeader(QStringLiteral("PWDEXPDAYS"), QString::number(u.pwdExpDays));
}

// The library list of a job: one LIBRARY element per library.
void libraryList(ActionContext& c)
{
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("JOBNAME"), c.param(QStringLiteral("JOBNAME")));
    const QString list = c.data->serverValue(QStringLiteral("LIBL"), QStringLiteral("QSYS QSYS2 QHLPSYS QUSRSYS QVDEMO QGPL QTEMP"));
    for (const QString& lib : list.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        c.answer.appendHeader(QStringLiteral("LIBRARY"), lib);
}

// QVPUTENV 'variable' 'value' sets a variable of the job's environment; the
// demo program reads QVSFLSIZ of its customer list ("QVSFLSIZ ", the
// display file in 10, the subfile record in 12) as its page size.
void applyEnvironmentVariable(const ClCall& call)
{
    if (call.program.section(QLatin1Char('/'), -1) != QLatin1String("QVPUTENV") || call.parameters.size() != 2)
        return;
    const QString variable = call.parameters.at(0);
    if (!variable.startsWith(QLatin1String("QVSFLSIZ ")))
        return;
    const QString file = variable.mid(9, 10).trimmed();
    const QString record = variable.mid(19, 12).trimmed();
    if (file != QLatin1String("CUSTLIST")
        || (record != QLatin1String("CUSTSFL") && record != QLatin1String("QVCUSTSFL")))
        return;
    bool ok = false;
    const int rows = call.parameters.at(1).trimmed().toInt(&ok);
    if (ok && rows >= 0 && rows <= 9999)
        setDemoListPageSize(rows);
}

// The commands of a request: CMD alone, or CMD1..CMDn as CMDCOUNT says.
bool commandsOf(const ActionContext& c, QStringList* out, QString* error)
{
    const QString countText = c.param(QStringLiteral("CMDCOUNT"));
    if (countText.isNull()) {
        const QString cmd = c.param(QStringLiteral("CMD"));
        if (cmd.trimmed().isEmpty()) {
            *error = QStringLiteral("The request names no command.");
            return false;
        }
        *out << cmd;
        return true;
    }
    bool ok = false;
    const int count = countText.toInt(&ok);
    if (!ok || count <= 0 || count > 999) {
        *error = QStringLiteral("CMDCOUNT %1 is not valid.").arg(countText);
        return false;
    }
    for (int n = 1; n <= count; ++n) {
        const QString cmd = c.param(QStringLiteral("CMD%1").arg(n));
        if (cmd.isNull() || cmd.trimmed().isEmpty()) {
            *error = QStringLiteral("Command CMD%1 of %2 is missing.").arg(n).arg(count);
            return false;
        }
        *out << cmd;
    }
    return true;
}

void runCommands(ActionContext& c, bool batch)
{
    QStringList commands;
    QString error;
    if (!commandsOf(c, &commands, &error)) {
        c.answer.setProgramError(QStringLiteral("CPD0020"), error);
        return;
    }
    if (batch && c.param(QStringLiteral("SRVK18")).isEmpty()) {
        c.answer.setProgramError(QStringLiteral("QVS0005"), QStringLiteral("A batch command needs the job key SRVK18."));
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    for (const char* key : {"JOBNAME", "SRVJOB", "SRVK18", "SRVP18"}) {
        const QString v = c.param(QLatin1String(key));
        if (!v.isNull())
            c.answer.setHeader(QLatin1String(key), v);
    }
    c.answer.setHeader(QStringLiteral("CMDCOUNT"), QString::number(commands.size()));
    QStringList notes;
    for (const QString& cmd : commands) {
        ClCall call;
        QString callError;
        if (parseClCall(cmd, &call, &callError) && isCustomisationProgram(call.program)) {
            notes << cmd.trimmed();
            applyEnvironmentVariable(call);
        }
        const QString verb = cmd.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        c.answer.addMessage(0, 0, batch ? QStringLiteral("Job %1 submitted.").arg(verb)
                                        : QStringLiteral("Command %1 ended normally.").arg(verb));
    }
    if (!notes.isEmpty())
        setLogNote(notes.join(QLatin1Char('\n')));
}

void remoteCommand(ActionContext& c)
{
    runCommands(c, false);
}

void batchCommand(ActionContext& c)
{
    runCommands(c, true);
}

} // namespace

void registerRequestActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("USRAUTH"), authorize);
    t.add(program::Display, QStringLiteral("GETLIBL"), libraryList);
    t.add(program::Display, QStringLiteral("EXECR"), remoteCommand);
    t.add(program::Display, QStringLiteral("EXECB"), batchCommand);
}

} // namespace qvsim
