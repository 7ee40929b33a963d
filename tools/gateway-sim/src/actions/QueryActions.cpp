// Small services of the display program: a job's retry, job log and spool
// files, the user's messages, and the gateway's SQL query and command
// programs. The SQL program writes its result and a ready marker into the
// IFS tree (data folder "ifs") and names them in CMDRES and RDYPATH; the
// client fetches both with GETIFSOBJ.
#include <QCoreApplication>

#include "ActionTable.h"
#include "DisplayFiles.h"
#include "IfsTree.h"
#include "SimData.h"
#include "SqlAnswer.h"
#include "SubfileSettings.h"

#include "host/xfGatewayPrograms.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QSaveFile>

#include <atomic>

namespace qvsim {

bool writeIfsFile(const ActionContext& c, const QString& ifsPath, const QByteArray& bytes)
{
    const QString local = ifsRootFolder(c) + ifsPath;
    QDir().mkpath(QFileInfo(local).absolutePath());
    QSaveFile f(local);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

// HelpActions.cpp: the help-class table's answer, false for other queries.
bool answerHelpClassQuery(const ActionContext& c, const QString& query, QByteArray* document);
bool answerHelpTableQuery(const ActionContext& c, const QString& query, QByteArray* document);

namespace {

// "SELECT DISTINCT <column> FROM QVDEMO/<CUSTLIST or CUSTOMERS> ORDER BY
// <column>": the distinct values of one column of the demo customers (the
// filter condition dialog's value list), ascending, as a query answer
// document. Names are matched as data, never run; false for any other
// statement.
bool answerDistinctValuesQuery(const QString& query, QByteArray* document)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*SELECT DISTINCT ([A-Z0-9$#@_]{1,30}) FROM ([A-Z0-9$#@_]{1,10})/([A-Z0-9$#@_]{1,10}) "
                       "ORDER BY ([A-Z0-9$#@_]{1,30})\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(query);
    if (!m.hasMatch() || m.captured(1).compare(m.captured(4), Qt::CaseInsensitive) != 0
        || m.captured(2).compare(QLatin1String("QVDEMO"), Qt::CaseInsensitive) != 0)
        return false;
    const QString file = m.captured(3).toUpper();
    if (file != QLatin1String("CUSTLIST") && file != QLatin1String("CUSTOMERS"))
        return false;
    QString column = m.captured(1).toUpper();
    if (column.startsWith(QLatin1String("QVCUSTSFL")))
        column = column.mid(9);
    QStringList values;
    for (const DemoCustomer& customer : demoTable()) {
        if (column == QLatin1String("CITY"))
            values << customer.city;
        else if (column == QLatin1String("NAME"))
            values << customer.name;
        else if (column == QLatin1String("CODE"))
            values << QString::number(customer.code);
        else
            return false;
    }
    values.removeDuplicates();
    values.sort();
    QByteArray rows;
    for (const QString& v : values)
        rows += "<RECORD><V>" + v.toHtmlEscaped().toUtf8() + "</V></RECORD>";
    *document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOCUMENT><QUERY><TEXT>" + query.toHtmlEscaped().toUtf8()
                + "</TEXT><DDS><RECORD><FIELD n=\"" + m.captured(1).toUpper().toUtf8()
                + "\" db=\"30\"/></RECORD></DDS><RECORDS>" + rows + "</RECORDS></QUERY></DOCUMENT>\n";
    return true;
}

// The names of the parameters the request carried, in order (a client may
// leave one out, and the gateway tells the forms apart by that).
QString parameterNames(const ActionContext& c)
{
    QStringList names;
    for (const auto& p : c.query)
        names << p.first;
    return names.join(QLatin1Char(','));
}

void retry(ActionContext& c)
{
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("K18"), c.param(QStringLiteral("K18")));
    c.answer.setHeader(QStringLiteral("JOBNAME"), c.param(QStringLiteral("JOBNAME")));
    c.answer.setHeader(QStringLiteral("QVSIMPARMS"), parameterNames(c));
}

void jobLog(ActionContext& c)
{
    const QString job = c.param(QStringLiteral("JOBNAME"));
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("JOBNAME"), job);
    c.answer.addMessage(0, 0, QStringLiteral("Job %1 started on the simulated gateway.").arg(job));
    c.answer.addMessage(0, 0, QStringLiteral("Job %1 is running.").arg(job));
}

void spoolFile(ActionContext& c)
{
    c.rawBody = true;
    c.packing = Packing::BinaryObject;
    c.body = QStringLiteral("SPOOL FILE\n%1\nEND OF LISTING\n").arg(c.param(QStringLiteral("CMD"))).toUtf8();
    c.entryName = QStringLiteral("spool.txt");
}

// The user's message poll: the oldest notification queued for the
// requesting user (through the control path) as the command to start.
void userMessages(ActionContext& c)
{
    c.answer.setAction(QLatin1String(action::Proceed));
    const QString command = c.data ? c.data->takeNotification(c.user) : QString();
    if (!command.isEmpty()) {
        c.answer.setHeader(QStringLiteral("CMDRES"), command);
        return;
    }
    c.answer.addMessage(1, 0, QStringLiteral("No new messages for %1.").arg(c.param(QStringLiteral("USER"))));
}

// The SQL program: runs nothing, but answers as the gateway does: the
// result file (a query answer document of the demo's tables, the statement
// matched as data) and the ready marker.
void sqlQuery(ActionContext& c)
{
    static std::atomic<int> counter{0};
    const QString query = c.param(QStringLiteral("QUERY"));
    // The statement as it arrived, for tests that follow what a client sent.
    setLogNote(query);
    if (query.trimmed().isEmpty()) {
        c.answer.setProgramError(QStringLiteral("QVS0101"), QStringLiteral("The request carries no query."));
        return;
    }
    // Simulators started side by side share the IFS tree of their data
    // folder: the process id keeps their result files apart.
    const QString n = QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    const QString result = QStringLiteral("/QVTMP/SQL%1.xml").arg(n);
    const QString ready = QStringLiteral("/QVTMP/SQL%1.rdy").arg(n);
    QByteArray document;
    if (!answerHelpClassQuery(c, query, &document) && !answerHelpTableQuery(c, query, &document)
        && !answerFormatTableQuery(c, query, &document) && !answerDistinctValuesQuery(query, &document))
        document = sqlAnswerDocument(query, demoTable());
    if (!writeIfsFile(c, result, document) || !writeIfsFile(c, ready, "READY\n")) {
        c.answer.setProgramError(QStringLiteral("QVS0102"), QStringLiteral("The result could not be written."));
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("CMDRES"), result);
    c.answer.setHeader(QStringLiteral("RDYPATH"), ready);
}

// The command program runs one CL command; the ones with an effect here are
// the IFS listing "CALL QVGDIRLST PARM('<path>')" and the subfile settings
// program QSSFLSTGS.
void commandProgram(ActionContext& c)
{
    const QString command = c.param(QStringLiteral("COMMAND"));
    if (answerDirectoryListing(c, command) || answerSettingsCommand(c, command)
        || answerDocumentLinkDetails(c, command))
        return;
    if (command.trimmed().isEmpty()) {
        c.answer.setProgramError(QStringLiteral("QVS0103"), QStringLiteral("The request carries no command."));
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.addMessage(0, 0, QStringLiteral("Command %1 ended normally.").arg(command.section(QLatin1Char(' '), 0, 0)));
}

} // namespace

void registerQueryActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("RETRY"), retry);
    t.add(program::Display, QStringLiteral("DSPJOBLOG"), jobLog);
    t.add(program::Display, QStringLiteral("GETSPLF"), spoolFile);
    t.add(program::Display, QStringLiteral("QVRTVMSG"), userMessages);
    t.add(program::Display, QString::fromLatin1(xfSqlQueryProgramDefault), sqlQuery);
    t.add(program::Display, QString::fromLatin1(xfCommandProgramDefault), commandProgram);
}

} // namespace qvsim
