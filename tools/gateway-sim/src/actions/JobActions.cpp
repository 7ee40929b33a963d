// Requests a running job sends for itself: a command in a secondary job
// (STARTSEC, with an optional prologue and epilogue), a remote query (the
// action "QV" followed by the remote-query program's name), host service
// programs whose result is an IFS file (EXECSCMD) or nothing (EXECI), and
// the batch SQL export (SQLI), whose result and ready marker go to the IFS
// and are named in CMDRES and RDYPATH. Each answer echoes the job keys the
// request carried. A request caught by a "retry" fault is answered RETRY.
//
// Test knobs in the command text: "QVSIMNOREADY" makes SQLI answer without
// RDYPATH; "QVSIMNOMARKER" names a ready marker that never appears;
// "QVSIMFAIL" makes EXECSCMD and EXECI answer a program error.
//
// EXECI with "CALL PGM(QVSQLEXP) PARM('statement' 'save path')" plays the
// demo's export service: the statement's query answer document (the demo's
// tables, as the SQL program answers) goes to the IFS, and the answer asks
// the client to convert it to a workbook saved under the path
// (ACTION CONVERTSAVEDELETE, CMDRES, SAVEPATH).
//
// EXECSCMD with "CALL PGM(QSSQLUPD) PARM('document' 'answer')" plays the
// SQL update program over the demo table (SqlAnswer.h); STARTSEC with
// "CALL QVSQLCHART PARM('statement')" notes the parameter in the log.
//
// EXECSCMD with "CALL PGM(name) PARM('input' 'output')" whose input is a
// file on the simulated IFS plays a host service program (the command is
// taken apart by the CL scanner, never run): the input holds fixed 256-byte
// records in host code (the session's first tables, CCSID 280 from
// ISO-8859-1); the output gets one text line per record, "OK " and the
// record's text without its trailing zero bytes and blanks. An attachments
// check is answered with one line of marks instead (attachmentMarks).
#include "ActionTable.h"
#include "Attachments.h"
#include "ClCommand.h"
#include "DemoCustomers.h"
#include "DemoScreens.h"
#include "IfsTree.h"
#include "SimData.h"
#include "SqlAnswer.h"

#include "host/xfGatewayPrograms.h"
#include "host/xfHostCodePage.h"

#include <QFile>

#include <atomic>

namespace qvsim {

namespace {

std::atomic<int> g_counter{0};

void echoServerJob(ActionContext& c)
{
    for (const char* key : {"SRVJOB", "SRVK18", "SRVP18", "BATCH", "PROLOGUE", "EPILOGUE", "CMD", "CMDCOUNT"}) {
        const QString v = c.param(QLatin1String(key));
        if (!v.isNull())
            c.answer.setHeader(QLatin1String(key), v);
    }
}

// The chart program QVSQLCHART: its parameter (the statement and its
// filter) goes to the log's note; it shows no screen. False for another
// command.
bool answerChart(ActionContext& c)
{
    ClCall call;
    QString error;
    if (!parseClCall(c.param(QStringLiteral("CMD")), &call, &error) || call.program != QLatin1String("QVSQLCHART"))
        return false;
    setLogNote(call.parameters.value(0));
    c.answer.setAction(QLatin1String(action::Quit));
    c.answer.addMessage(0, 0, QStringLiteral("Grafico inviato."));
    return true;
}

// The update program QSSQLUPD: PARM('uploaded SQLDOC' 'answer path'); the
// answer document goes to the second path, named in CMDRES. False for
// another command.
bool answerSqlUpdate(ActionContext& c)
{
    ClCall call;
    QString error;
    if (!parseClCall(c.param(QStringLiteral("CMD")), &call, &error) || call.program != QLatin1String("QSSQLUPD"))
        return false;
    if (call.parameters.size() != 2) {
        c.answer.setProgramError(QStringLiteral("CPD0172"), QStringLiteral("QSSQLUPD needs two parameters."));
        return true;
    }
    const QString input = ifsLocalPath(c, call.parameters.at(0));
    QFile file(input);
    if (input.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        c.answer.setProgramError(QStringLiteral("CPF9801"), QStringLiteral("The update document is missing."));
        return true;
    }
    const QByteArray answer = runSqlUpdate(file.readAll());
    setLogNote(QString::fromUtf8(answer).section(QLatin1String("<MSG>"), 1).remove(QLatin1String("</MSG>")).remove(QLatin1String("</SQLUPDDOC>")).trimmed());
    if (!ifsLocalPath(c, call.parameters.at(1)).isEmpty() && writeIfsFile(c, call.parameters.at(1), answer)) {
        c.answer.setAction(QLatin1String(action::Proceed));
        c.answer.setHeader(QStringLiteral("CMDRES"), call.parameters.at(1));
    } else {
        c.answer.setProgramError(QStringLiteral("QVS0102"), QStringLiteral("The result could not be written."));
    }
    return true;
}

// STARTSEC: batch ("Y") submits the commands and shows nothing; an
// interactive start begins a demo job on its menu (the chart program shows
// nothing).
void startSecondary(ActionContext& c)
{
    if (c.param(QStringLiteral("SRVK18")).trimmed().isEmpty()) {
        c.answer.setProgramError(QStringLiteral("QVS0005"), QStringLiteral("A secondary job needs the job key SRVK18."));
        return;
    }
    echoServerJob(c);
    // The command a secondary job runs is what a test looks for; a batch
    // (dropped rows, a bar button's drop) is noted as its prologue, its
    // numbered commands and its epilogue, one after the other.
    QString note = c.param(QStringLiteral("CMD"));
    const int count = c.param(QStringLiteral("CMDCOUNT")).trimmed().toInt();
    if (note.isEmpty() && count > 0) {
        QStringList parts;
        if (const QString pre = c.param(QStringLiteral("PROLOGUE")); !pre.isEmpty())
            parts << pre;
        for (int n = 1; n <= count; ++n)
            parts << c.param(QStringLiteral("CMD%1").arg(n));
        if (const QString post = c.param(QStringLiteral("EPILOGUE")); !post.isEmpty())
            parts << post;
        note = parts.join(QLatin1String(" | "));
    }
    setLogNote(note);
    if (c.param(QStringLiteral("BATCH")) == QLatin1String("Y")) {
        c.answer.setAction(QLatin1String(action::Proceed));
        c.answer.addMessage(0, 0, QStringLiteral("Secondary job submitted."));
        return;
    }
    if (answerChart(c))
        return;
    // The host's customisation programs are noted, never run: their job
    // ends at once.
    ClCall call;
    QString error;
    if (parseClCall(c.param(QStringLiteral("CMD")), &call, &error) && isCustomisationProgram(call.program)) {
        c.answer.setAction(QLatin1String(action::Quit));
        return;
    }
    startDemoJob(c);
}

void remoteQuery(ActionContext& c)
{
    echoServerJob(c);
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.addMessage(0, 0, QStringLiteral("Remote query submitted."));
}

bool failing(const ActionContext& c)
{
    return c.param(QStringLiteral("CMD")).contains(QLatin1String("QVSIMFAIL"));
}

// The attachments check of a list: every record is "INVALID" or begins
// with the literals of a command's parameters, the first a customer's code.
// The answer is one line, a letter per record: "S" for a customer that has
// documents (the first, third, fifth … of the demo's customers), "N" for
// any other and for "INVALID", in host code. Empty when the records are not
// such a check.
QByteArray attachmentMarks(const QList<QByteArray>& records)
{
    if (records.isEmpty())
        return {};
    QByteArray line;
    for (const QByteArray& record : records) {
        if (record == "INVALID") {
            line += 'N';
            continue;
        }
        if (!record.startsWith('\''))
            return {};
        const qsizetype close = record.indexOf('\'', 1);
        bool number = false;
        const int code = record.mid(1, close < 0 ? -1 : close - 1).trimmed().toInt(&number);
        int index = -1;
        const QList<DemoCustomer>& customers = demoCustomers();
        for (int i = 0; number && i < customers.size(); ++i)
            if (customers.at(i).code == code)
                index = i;
        line += index >= 0 && index % 2 == 0 ? 'S' : 'N';
    }
    return line + "\n";
}

// The service program over an uploaded input file; false (untouched) when
// the command is not such a call.
bool runServiceProgram(ActionContext& c)
{
    ClCall call;
    QString error;
    if (!parseClCall(c.param(QStringLiteral("CMD")), &call, &error) || call.parameters.size() != 2)
        return false;
    const QString input = ifsLocalPath(c, call.parameters.at(0));
    QFile file(input);
    if (input.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    const xfTranslationTable& fromHost = xfHostCodePage::FromHostTableFor(7);
    QList<QByteArray> records;
    for (qsizetype at = 0; at + 256 <= bytes.size(); at += 256) {
        QByteArray record = bytes.mid(at, 256);
        for (char& b : record)
            b = char(fromHost[static_cast<unsigned char>(b)]);
        qsizetype end = record.size();
        while (end > 0 && (record.at(end - 1) == '\0' || record.at(end - 1) == ' '))
            --end;
        records << record.left(end);
    }
    QByteArray out = attachmentMarks(records);
    if (out.isEmpty()) {
        for (const QByteArray& record : records)
            out += "OK " + record + "\n";
    } else {
        // The marks line is read as the host writes it: in host code.
        const xfTranslationTable& toHost = xfHostCodePage::ToHostTableFor(7);
        for (qsizetype i = 0; i + 1 < out.size(); ++i)
            out[i] = char(toHost[static_cast<unsigned char>(out.at(i))]);
    }
    if (!writeIfsFile(c, call.parameters.at(1), out))
        c.answer.setProgramError(QStringLiteral("QVS0102"), QStringLiteral("The result could not be written."));
    else
        c.answer.setAction(QLatin1String(action::Proceed));
    return true;
}

// EXECSCMD: the service program leaves its result in an IFS file.
void serviceCommand(ActionContext& c)
{
    echoServerJob(c);
    if (failing(c)) {
        c.answer.setProgramError(QStringLiteral("CPF9999"), QStringLiteral("The service program failed."));
        return;
    }
    if (answerAttachmentCommand(c, c.param(QStringLiteral("CMD"))) || answerPrintBoxCommand(c, c.param(QStringLiteral("CMD")))
        || answerSqlUpdate(c) || runServiceProgram(c))
        return;
    const QString result = QStringLiteral("/QVTMP/CMD%1.xml").arg(++g_counter);
    const QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVCMDRES><CMD>"
                                + AnswerDocument::escape(c.param(QStringLiteral("CMD"))) + "</CMD></QVCMDRES>\n";
    if (!writeIfsFile(c, result, document)) {
        c.answer.setProgramError(QStringLiteral("QVS0102"), QStringLiteral("The result could not be written."));
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("CMDRES"), result);
}

// The demo's export service of EXECI; false when the command is another.
bool answerWorkbookExport(ActionContext& c)
{
    ClCall call;
    QString error;
    if (!parseClCall(c.param(QStringLiteral("CMD")), &call, &error) || call.program != QLatin1String("QVSQLEXP")
        || call.parameters.size() != 2)
        return false;
    const QString result = QStringLiteral("/QVTMP/EXP%1.xml").arg(++g_counter);
    if (!writeIfsFile(c, result, sqlAnswerDocument(call.parameters.at(0), demoTable()))) {
        c.answer.setProgramError(QStringLiteral("QVS0102"), QStringLiteral("The result could not be written."));
        return true;
    }
    c.answer.setAction(QStringLiteral("CONVERTSAVEDELETE"));
    c.answer.setHeader(QStringLiteral("CMDRES"), result);
    c.answer.setHeader(QStringLiteral("SAVEPATH"), call.parameters.at(1));
    return true;
}

void interactiveService(ActionContext& c)
{
    echoServerJob(c);
    if (failing(c)) {
        c.answer.setProgramError(QStringLiteral("CPF9999"), QStringLiteral("The service program failed."));
        return;
    }
    if (answerSpoolFileCommand(c, c.param(QStringLiteral("CMD"))) || answerWorkbookExport(c))
        return;
    c.answer.setAction(QLatin1String(action::Proceed));
}

void sqlExport(ActionContext& c)
{
    echoServerJob(c);
    const QString command = c.param(QStringLiteral("CMD"));
    const int n = ++g_counter;
    const QString result = QStringLiteral("/QVTMP/SQLI%1.xml").arg(n);
    QString ready = QStringLiteral("/QVTMP/SQLI%1.rdy").arg(n);
    QByteArray document;
    if (!attachmentQueryAnswer(c, command, &document))
        document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVSQLRES><QUERY>" + AnswerDocument::escape(command)
                   + "</QUERY><ROWS/></QVSQLRES>\n";
    if (!writeIfsFile(c, result, document)) {
        c.answer.setProgramError(QStringLiteral("QVS0102"), QStringLiteral("The result could not be written."));
        return;
    }
    if (command.contains(QLatin1String("QVSIMNOREADY")))
        ready.clear();
    else if (!command.contains(QLatin1String("QVSIMNOMARKER")) && !writeIfsFile(c, ready, "READY\n"))
        ready.clear();
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("CMDRES"), result);
    c.answer.setHeader(QStringLiteral("RDYPATH"), ready);
}

// The answer of a request that a "retry" fault caught: the program is still
// busy; the job keys go back so that the client can ask again.
void retryAnswer(ActionContext& c)
{
    c.answer.setAction(QLatin1String(action::Retry));
    for (const char* key : {"JOBNAME", "K18", "KPGM18"}) {
        const QString v = c.param(QLatin1String(key));
        if (!v.isNull())
            c.answer.setHeader(QLatin1String(key), v);
    }
}

} // namespace

void registerJobActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("STARTSEC"), startSecondary);
    t.add(program::Display, QStringLiteral("QV") + QString::fromLatin1(xfRemoteQueryProgramDefault), remoteQuery);
    t.add(program::Display, QStringLiteral("EXECSCMD"), serviceCommand);
    t.add(program::Display, QStringLiteral("EXECI"), interactiveService);
    t.add(program::Display, QStringLiteral("SQLI"), sqlExport);
    t.add(program::Display, kRetryFaultAction, retryAnswer);
}

} // namespace qvsim
