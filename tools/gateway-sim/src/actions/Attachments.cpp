/*
 * Plays the demo's document-link, print-box and spool programs and a small SQL subset over text
 * files in the data folder's "attach/". Commands are parsed as CL calls and matched by program
 * name; a handler returns false before touching the answer when the call is not its own, and true
 * once it has answered, even with an error. readTable feeds nearly all of them, reading its file
 * anew each time, so edited data takes effect on the next request. Results go either to an IFS
 * file named in the CMDRES header or back to the caller as XML.
 */
#include "Attachments.h"

#include "ActionTable.h"
#include "ClCommand.h"
#include "DemoScreens.h"
#include "IfsTree.h"
#include "SimData.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>

namespace qvsim {

namespace {

using Row = QList<QPair<QString, QString>>;

QString attachFile(const ActionContext& c, const QString& name)
{
    return c.data->folder() + QStringLiteral("/attach/") + name;
}

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The first pair of that name wins. A missing name gives an empty string, which is how columns
// absent from a data line come out as empty values.
QString valueOf(const Row& row, const QString& name)
{
    for (const auto& p : row)
        if (p.first == name)
            return p.second;
    return QString();
}

// The lines of an "attach/" file, each split into NAME=value pairs; the
// text before the first "|" that holds no "=" is the line's key.
QList<QPair<QString, Row>> readTable(const ActionContext& c, const QString& name)
{
    // A file that cannot be opened counts as an empty table, so each data file is optional.
    QList<QPair<QString, Row>> out;
    QFile f(attachFile(c, name));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString key;
        Row row;
        // Each part is cut at its first "=", so a value may itself hold "=" but never "|". For
        // example "12|XXXTITOLO=A=B" gives the key "12" and the pair XXXTITOLO, "A=B". With
        // several parts lacking "=", the last one is the key.
        for (const QString& part : line.split(QLatin1Char('|'))) {
            const qsizetype eq = part.indexOf(QLatin1Char('='));
            if (eq < 0)
                key = part;
            else
                row.append({part.left(eq), part.mid(eq + 1)});
        }
        out.append({key, row});
    }
    return out;
}

// The suffix stays one character long: after 9 it goes on with letters. A count of 16 therefore
// gives XLICD1 to XLICD9 and then XLICDA (10) to XLICDG (16).
QStringList idColumns(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << (i <= 9 ? QStringLiteral("XLICD%1").arg(i) : QStringLiteral("XLICD") + QChar(u'A' + (i - 10)));
    return names;
}

// `columns` does two jobs: it is the output order of "SELECT *" and the list of names a query may
// ask for.
struct Table {
    const char* name;
    const char* file;
    QStringList columns;
};

// Built for each query, so adding or removing the templates8 marker changes the template table
// while the simulator runs.
QList<Table> tables(const ActionContext& c)
{
    QStringList classColumns{QStringLiteral("XCLSDO"), QStringLiteral("XCLSDS"), QStringLiteral("XP1LNK"),
                             QStringLiteral("XP2LNK"), QStringLiteral("XM1LNK"), QStringLiteral("XP3LNK"),
                             QStringLiteral("XBLPDF"), QStringLiteral("XBLZIP"), QStringLiteral("XSSFP7"),
                             QStringLiteral("XSSFPO")};
    // The class table counts its ids in decimal up to XLICD16, unlike the template table, whose
    // names come from idColumns. XLICD10 exists only here and XLICDA only there.
    for (int i = 1; i <= 16; ++i)
        classColumns << QStringLiteral("XLICD%1").arg(i);
    const bool eight = QFile::exists(attachFile(c, QStringLiteral("templates8")));
    const QStringList templateColumns =
        QStringList{QStringLiteral("XCLSDO"), QStringLiteral("XCLSMO"), QStringLiteral("XM1LNK")}
        + idColumns(eight ? 8 : 16);
    return {{"QVATTCLT", "classes.txt", classColumns},
            {"QVATTTMP", "templates.txt", templateColumns},
            {"QVATTDSF", "datasources.txt",
             {QStringLiteral("XLICDF"), QStringLiteral("XTIPBD"), QStringLiteral("XPAMBD"), QStringLiteral("XSUNBD")}}};
}

// Escapes the statement but inserts `body` as it stands, so callers must pass finished markup with
// its values already escaped.
QByteArray queryDocument(const QString& statement, const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOCUMENT><QUERY><TEXT>" + escaped(statement) + "</TEXT>"
           + body + "</QUERY></DOCUMENT>\n";
}

// `code` and `cpf` are written unescaped; the callers pass fixed literals.
QByteArray failure(const QString& statement, const char* code, const char* cpf)
{
    return queryDocument(statement, QByteArray("<DIAGNOSTICS><SQLCODE>") + code + "</SQLCODE><SQLCPF>" + cpf
                                        + "</SQLCPF><SQLMSG>Error</SQLMSG><SQLRECCNT>0</SQLRECCNT></DIAGNOSTICS>");
}

// Takes the document from classlist.xml byte for byte if that file opens, and otherwise builds one
// QVCLASS element for each line of classes.txt. Names from the table become element names without
// escaping, so they must be valid XML names.
void writeClassList(ActionContext& c, const QString& answerPath)
{
    QByteArray document;
    QFile raw(attachFile(c, QStringLiteral("classlist.xml")));
    if (raw.open(QIODevice::ReadOnly)) {
        document = raw.readAll();
    } else {
        document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD><QVRECORDS>";
        for (const auto& line : readTable(c, QStringLiteral("classes.txt"))) {
            document += "<QVCLASS>";
            for (const auto& p : line.second)
                document += "<" + p.first.toLatin1() + ">" + escaped(p.second) + "</" + p.first.toLatin1() + ">";
            document += "</QVCLASS>";
        }
        document += "</QVRECORDS></QVHEAD></QVDOC>\n";
    }
    // PROCEED and CMDRES are set only after the write has succeeded, so the client is not sent to
    // a file that was never made.
    if (!writeIfsFile(c, answerPath, document)) {
        c.answer.setProgramError(QStringLiteral("QVS0102"), QStringLiteral("The result could not be written."));
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("CMDRES"), answerPath);
}

// Looks up `linkPath` by exact, case-sensitive comparison. If several lines match, the last one
// counts; with no match the answer is still PROCEED, with an empty QVHEAD.
void writeRevision(ActionContext& c, const QString& answerPath, const QString& linkPath)
{
    QByteArray head;
    QFile f(attachFile(c, QStringLiteral("revisions.txt")));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QStringList parts = QString::fromUtf8(raw).trimmed().split(QLatin1Char('|'));
            if (parts.size() == 2 && parts.at(0) == linkPath)
                head = "<XLIVME>" + escaped(parts.at(1)) + "</XLIVME>";
        }
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD>" + head + "</QVHEAD></QVDOC>\n";
    if (!writeIfsFile(c, answerPath, document)) {
        c.answer.setProgramError(QStringLiteral("QVS0102"), QStringLiteral("The result could not be written."));
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("CMDRES"), answerPath);
}

// The data-source program: one XML file per data source of the table,
// named after the job key and the source's id.
void writeDataSources(ActionContext& c, const QStringList& parameters)
{
    // value(0) is empty when the call has no parameters; the pattern below then refuses it for
    // each source and no file is written, though the answer is still PROCEED.
    const QString jobKey = parameters.value(0);
    // The job key and the source id become part of a file name, so "/" and "." are refused in
    // both. They are joined without a separator: key AB12 and id 7 give AB127.xml.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,18}$"));
    for (const auto& line : readTable(c, QStringLiteral("datasources.txt"))) {
        const QString id = valueOf(line.second, QStringLiteral("XLICDF"));
        if (!safe.match(jobKey).hasMatch() || !safe.match(id).hasMatch())
            continue;
        QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDATASOURCE ID=\"" + escaped(id) + "\">";
        for (const QString& p : parameters)
            document += "<PARM>" + escaped(p) + "</PARM>";
        document += "</QVDATASOURCE>\n";
        writeIfsFile(c, QStringLiteral("/quovane400/temp/%1%2.xml").arg(jobKey, id), document);
    }
    c.answer.setAction(QLatin1String(action::Proceed));
}

} // namespace

// Tells the programs apart by name and checks the parameters before any file is written. Note that
// QVATTCLS has its answer file as the second parameter and QVATTREV as the first.
bool answerAttachmentCommand(ActionContext& c, const QString& command)
{
    ClCall call;
    QString error;
    if (!parseClCall(command, &call, &error))
        return false;
    static const QStringList programs{QStringLiteral("QVATTCLS"), QStringLiteral("QVATTREV"),
                                      QStringLiteral("QVATTDSP"), QStringLiteral("QVATTAFT"),
                                      QStringLiteral("QVATTDEL"), QStringLiteral("QVATTDL2")};
    // Drops a library qualifier: "QVDEMO/QVATTCLS" and "QVATTCLS" both give QVATTCLS.
    const QString program = call.program.section(QLatin1Char('/'), -1);
    if (!programs.contains(program))
        return false;
    setLogNote(command);
    if (program == QLatin1String("QVATTCLS")) {
        if (call.parameters.size() != 2 || ifsLocalPath(c, call.parameters.at(1)).isEmpty())
            c.answer.setProgramError(QStringLiteral("QVS0301"), QStringLiteral("QVATTCLS takes a user and an answer file."));
        else
            writeClassList(c, call.parameters.at(1));
    } else if (program == QLatin1String("QVATTREV")) {
        if (call.parameters.size() != 2 || ifsLocalPath(c, call.parameters.at(0)).isEmpty())
            c.answer.setProgramError(QStringLiteral("QVS0302"), QStringLiteral("QVATTREV takes an answer file and a path."));
        else
            writeRevision(c, call.parameters.at(0), call.parameters.at(1));
    } else if (program == QLatin1String("QVATTDSP")) {
        writeDataSources(c, call.parameters);
    } else {
        // Reached by QVATTAFT, QVATTDEL and QVATTDL2: the path is only counted, and nothing is
        // deleted or changed.
        if (call.parameters.size() != 1)
            c.answer.setProgramError(QStringLiteral("QVS0303"), QStringLiteral("%1 takes one path.").arg(program));
        else
            c.answer.setAction(QLatin1String(action::Proceed));
    }
    return true;
}

// Returns false for a statement that does not parse or names no table of this set. Once the table
// name is known it returns true, and a wrong library or column is reported inside the document as
// an SQL error.
bool attachmentQueryAnswer(const ActionContext& c, const QString& statement, QByteArray* document)
{
    // Captures the select list, library, table and optional condition text. The library is
    // required, in the "LIBRARY/TABLE" form. An ORDER BY straight after the table name makes the
    // match fail, so the statement is left to the caller.
    static const QRegularExpression select(
        QStringLiteral("^\\s*SELECT\\s+(.+?)\\s+FROM\\s+([A-Z0-9$#@_.]{1,10})/([A-Z0-9$#@_.]{1,10})"
                       "(?:\\s+WHERE\\s+(.*?))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = select.match(statement);
    if (!m.hasMatch())
        return false;
    const QString tableName = m.captured(3).toUpper();
    // `table` points into this list, so the list has to live until the function returns.
    const QList<Table> all = tables(c);
    const Table* table = nullptr;
    for (const Table& t : all)
        if (tableName == QLatin1String(t.name))
            table = &t;
    if (!table)
        return false;
    setLogNote(statement);
    if (m.captured(2).compare(kDemoLibrary, Qt::CaseInsensitive) != 0) {
        *document = failure(statement, "-204", "SQL0204");
        return true;
    }
    QStringList columns;
    const QString list = m.captured(1).trimmed();
    if (list == QLatin1String("*"))
        columns = table->columns;
    else
        for (const QString& col : list.split(QLatin1Char(',')))
            columns << col.trimmed().toUpper();
    // Each requested column is checked before the data is read, so one unknown name, such as
    // XLICD9 while templates8 exists, fails the whole query.
    for (const QString& col : columns)
        if (!table->columns.contains(col)) {
            *document = failure(statement, "-206", "SQL0206");
            return true;
        }
    // The conditions: "COLUMN = 'literal'" joined by OR (compared as data).
    QList<QPair<QString, QString>> conditions;
    // A doubled quote inside the literal stands for one: 'L''AQUILA' is compared as L'AQUILA. Only
    // the column and literal pairs are picked out; the words between them are not read.
    static const QRegularExpression condition(QStringLiteral("([A-Z0-9_]{1,10})\\s*=\\s*'((?:[^']|'')*)'"),
                                              QRegularExpression::CaseInsensitiveOption);
    auto it = condition.globalMatch(m.captured(4));
    while (it.hasNext()) {
        const QRegularExpressionMatch cm = it.next();
        conditions.append({cm.captured(1).toUpper(), cm.captured(2).replace(QStringLiteral("''"), QStringLiteral("'"))});
    }
    QByteArray rows;
    int count = 0;
    for (const auto& line : readTable(c, QLatin1String(table->file))) {
        // Without conditions each line is selected; otherwise one equal pair is enough. The
        // comparison is exact, including case.
        bool selected = conditions.isEmpty();
        for (const auto& cond : conditions)
            selected = selected || valueOf(line.second, cond.first) == cond.second;
        if (!selected)
            continue;
        ++count;
        rows += "<RECORD>";
        // The V elements carry no names, so they must follow the same column order as the FIELD
        // list built below.
        for (const QString& col : columns)
            rows += "<V>" + escaped(valueOf(line.second, col)) + "</V>";
        rows += "</RECORD>";
    }
    QByteArray dds = "<DDS><RECORD>";
    for (const QString& col : columns)
        dds += "<FIELD n=\"" + col.toLatin1() + "\" t=\"c\" db=\"128\"/>";
    dds += "</RECORD></DDS>";
    *document = queryDocument(statement, "<DIAGNOSTICS><SQLCODE>0</SQLCODE><SQLMSG></SQLMSG><SQLRECCNT>"
                                             + QByteArray::number(count) + "</SQLRECCNT></DIAGNOSTICS>" + dds
                                             + "<RECORDS>" + rows + "</RECORDS>");
    return true;
}

// Builds the record in three steps: default values, then the pairs that records.txt gives for this
// customer, then output in the fixed order of `names`. Each listed field is sent, empty if it has
// no value; a pair whose name is not listed is never sent.
QByteArray attachmentRecordXml(const ActionContext& c, int record)
{
    static const char* const names[] = {
        "XXXDSFLD", "XXXOPTVI", "XXXCLASSE", "XXXPATH",  "XXXTITOLO", "XXXDESCR",   "XXXKEY1",   "XXXKEY2",
        "XXXKEY3",  "XXXORDIN", "XXXPRIV",   "XXXREVCOR", "XXXALLIN", "XXXREVIS",   "DERDATEI",  "DERORAI",
        "DERDATEU", "DERORAU",  "DERUTEI",   "DERUTEU",  "XXXMODELLO", "XXXDOCPRE", "P0XFLNAM",  "P0XFLK01",
        "P0XFLK02", "P0XFLK03", "P0XFLK04",  "P0XFLK05", "P0XFLK06",  "P0XFLK07",  "P0XFLK08",  "P0XFLK09",
        "P0XFLK10"};
    // Without a line in records.txt these defaults are the whole record. The customer number goes
    // out as the first key value, P0XFLK01.
    Row row{{QStringLiteral("XXXDSFLD"), QStringLiteral("AGGIUNTA")},
            {QStringLiteral("XXXPRIV"), QStringLiteral("N")},
            {QStringLiteral("XXXREVCOR"), QStringLiteral("0")},
            {QStringLiteral("XXXALLIN"), QStringLiteral("N")},
            {QStringLiteral("DERUTEI"), c.user},
            {QStringLiteral("P0XFLNAM"), QStringLiteral("CUSTOMERS")},
            {QStringLiteral("P0XFLK01"), QString::number(record)}};
    for (const auto& line : readTable(c, QStringLiteral("records.txt")))
        if (line.first.trimmed() == QString::number(record))
            for (const auto& p : line.second) {
                // Replacing in place matters because valueOf returns the first match: a pair
                // merely appended after a default would be ignored. Several lines for one customer
                // are applied in file order, so the later value wins.
                bool replaced = false;
                for (auto& r : row)
                    if (r.first == p.first) {
                        r.second = p.second;
                        replaced = true;
                    }
                if (!replaced)
                    row.append(p);
            }
    QByteArray x;
    for (const char* n : names)
        x += formatFieldElement(QStringLiteral("QVT2"), QLatin1String(n), valueOf(row, QLatin1String(n)));
    return x;
}

namespace {

// A one-page PDF showing `line` (offsets counted, so readers accept it).
QByteArray demoPdf(const QString& line)
{
    QByteArray text = line.toLatin1();
    // The backslash must be doubled first; done last, it would also double the ones put before the
    // parentheses. "a(b)" becomes "a\(b\)".
    text.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    const QByteArray stream = "BT /F1 18 Tf 72 720 Td (" + text + ") Tj ET";
    // An object's number is its position plus one, and the "n 0 R" references rely on that: 4 is
    // the content stream and 5 the font. Reordering the list means renumbering the references.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended. The header line is 9 bytes long, so
        // the first object is listed at 0000000009.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table counts six entries for five objects, because entry 0 is the free-list head. Each
    // entry must be exactly 20 bytes, which is why the offset is padded to ten digits and a blank
    // stands before the newline.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Numbers the spool files within one process; after a restart the names begin again at SPL1.
std::atomic<int> g_spoolCounter{0};

} // namespace

// Checks the call, decides whether the requester may see the owner's list, then writes the
// matching entries. A refusal is not an error: it gives PROCEED and a document without PRINT
// elements, just like an empty print box.
bool answerPrintBoxCommand(ActionContext& c, const QString& command)
{
    ClCall call;
    QString error;
    if (!parseClCall(command, &call, &error) || call.program.section(QLatin1Char('/'), -1) != QLatin1String("QVGPRTR"))
        return false;
    setLogNote(command);
    // The pattern excludes "/" but admits dots for extensions, so names holding ".." need the
    // separate test below.
    static const QRegularExpression fileName(QStringLiteral("^[A-Za-z0-9_$#@.]{1,64}$"));
    if (call.parameters.size() != 3 || !fileName.match(call.parameters.at(2)).hasMatch()
        || call.parameters.at(2).contains(QLatin1String(".."))) {
        c.answer.setProgramError(QStringLiteral("QVS0310"), QStringLiteral("QVGPRTR takes *LOCAL, a user and a file name."));
        return true;
    }
    const QString owner = call.parameters.at(1).trimmed().toUpper();
    const QString requester = c.user.trimmed().toUpper();
    const QList<QPair<QString, Row>> table = readTable(c, QStringLiteral("printbox.txt"));
    // Users may always read their own list. For another owner a line such as
    // "*ALLOW|USER1=USER2,USER3" is needed, which lets USER1 read both; blanks around the commas
    // are not trimmed and would prevent a match.
    bool allowed = owner == requester;
    for (const auto& line : table)
        if (line.first == QLatin1String("*ALLOW"))
            for (const auto& p : line.second)
                if (p.first.toUpper() == requester
                    && p.second.toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts).contains(owner))
                    allowed = true;
    QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC>\n";
    if (allowed)
        for (const auto& line : table) {
            // Only the table's key is folded here, since `owner` is already in upper case.
            if (line.first.toUpper() != owner)
                continue;
            document += "  <PRINT>";
            for (const auto& p : line.second)
                document += "<" + p.first.toLatin1() + ">" + escaped(p.second) + "</" + p.first.toLatin1() + ">";
            document += "</PRINT>\n";
        }
    document += "</QVDOC>\n";
    if (!writeIfsFile(c, QStringLiteral("/quovane400/temp/") + call.parameters.at(2), document)) {
        c.answer.setProgramError(QStringLiteral("QVS0102"), QStringLiteral("The result could not be written."));
        return true;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    return true;
}

// Makes a stand-alone demo document whose only content is a title built from the parameters; no
// spool data is looked up.
bool answerSpoolFileCommand(ActionContext& c, const QString& command)
{
    ClCall call;
    QString error;
    if (!parseClCall(command, &call, &error) || call.program.section(QLatin1Char('/'), -1) != QLatin1String("QVGSPLF"))
        return false;
    setLogNote(command);
    if (call.parameters.size() != 4) {
        c.answer.setProgramError(QStringLiteral("QVS0311"), QStringLiteral("QVGSPLF takes a job, its number, a spool number and a form."));
        return true;
    }
    // Any form other than *PDF, in either case, is answered as text.
    const bool pdf = call.parameters.at(3).toUpper() == QLatin1String("*PDF");
    const QString title = QStringLiteral("Spool %1 of job %2/%3").arg(call.parameters.at(2), call.parameters.at(1), call.parameters.at(0));
    // The atomic increment gives simultaneous calls different files. The first *PDF call of a
    // process writes /QVTMP/SPL1.pdf; a failed write still uses up its number.
    const QString path = QStringLiteral("/QVTMP/SPL%1.%2").arg(++g_spoolCounter).arg(pdf ? QStringLiteral("pdf") : QStringLiteral("txt"));
    if (!writeIfsFile(c, path, pdf ? demoPdf(title) : (title + QLatin1Char('\n')).toLatin1())) {
        c.answer.setProgramError(QStringLiteral("QVS0102"), QStringLiteral("The result could not be written."));
        return true;
    }
    c.answer.setAction(QStringLiteral("OPENDELETE"));
    c.answer.setHeader(QStringLiteral("CMDRES"), path);
    return true;
}

} // namespace qvsim
