/*
 * Answers a small subset of SQL over an in-memory customer table and formats every result as XML.
 * A select is cut down to its statement, matched against one pattern and turned into rows or
 * column totals, while refusals travel as codes inside the same document shape. Updates never
 * touch the base customers: they are kept as an overlay under a mutex, which demoTable() lays over
 * a new copy of the rows on each call. The select functions work on the list they are given, so
 * they reflect updates only when that list came from demoTable().
 */
#include "SqlAnswer.h"

#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace qvsim {

namespace {

// Escapes angle brackets, ampersands and double quotes, so statements and cell values can stand
// inside elements without breaking the document.
QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Sets the order of the cells in a row and the columns that lookups by name accept. Cells carry no
// name of their own, so this order must stay the same as the FIELD order in columnsXml().
const DemoColumn kColumns[] = {DemoColumn::Code, DemoColumn::Name, DemoColumn::City, DemoColumn::Balance,
                               DemoColumn::Date};

// The table's column names: the field names without the format's prefix.
QString columnName(DemoColumn column)
{
    // Relies on a prefix of exactly nine characters; a field name no longer than that would give
    // an empty column name.
    return demoFieldName(column).mid(9);
}

QByteArray columnsXml()
{
    // The two hex escapes are the UTF-8 bytes of an accented a. A hex escape takes in all hex
    // digits that follow, so a letter from a to f right after it would need a split literal.
    return "<DDS><RECORD>"
           "<FIELD n=\"CODE\" t=\"d\" db=\"6\" dp=\"0\" h=\"Codice\"/>"
           "<FIELD n=\"NAME\" t=\"c\" db=\"30\" h=\"Ragione sociale\"/>"
           "<FIELD n=\"CITY\" t=\"c\" db=\"20\" h=\"Citt\xc3\xa0\"/>"
           "<FIELD n=\"BAL\" t=\"d\" db=\"11\" dp=\"2\" h=\"Saldo\"/>"
           "<FIELD n=\"DATE\" t=\"c\" db=\"8\" h=\"Ultimo ordine\"/>"
           "</RECORD></DDS>";
}

QByteArray diagnostics(const QString& code, const QString& message, int records)
{
    return "<DIAGNOSTICS><SQLCODE>" + escaped(code) + "</SQLCODE><SQLMSG>" + escaped(message)
        + "</SQLMSG><SQLRECCNT>" + QByteArray::number(records) + "</SQLRECCNT></DIAGNOSTICS>";
}

// The statement is escaped here but the body goes in as it is, so callers must pass finished XML.
QByteArray document(const QString& statement, const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOCUMENT><QUERY><TEXT>" + escaped(statement) + "</TEXT>"
        + body + "</QUERY></DOCUMENT>\n";
}

QByteArray rowsXml(const QList<DemoCustomer>& customers)
{
    QByteArray rows;
    // 120 bytes a row is only an estimate to save reallocations; longer rows still fit.
    rows.reserve(customers.size() * 120);
    for (const DemoCustomer& c : customers) {
        rows += "<RECORD>";
        for (DemoColumn column : kColumns)
            rows += "<V>" + escaped(demoCellText(c, column)) + "</V>";
        rows += "</RECORD>";
    }
    return rows;
}

// An empty selection is still a success: code 0 with a message, the column descriptions and an
// empty RECORDS element.
QByteArray answerRows(const QString& statement, const QList<DemoCustomer>& customers)
{
    const int count = int(customers.size());
    return document(statement, diagnostics(QStringLiteral("0"), count ? QString() : QStringLiteral("NO QUERY RESULTS"),
                                           count)
                                   + columnsXml() + "<RECORDS>" + rowsXml(customers) + "</RECORDS>");
}

// A drill-down answer: the figure of one column over the selected rows
// (the count, and for a numeric column its sum, average, minimum and
// maximum), with the record count and no rows.
QByteArray drillDownAnswer(const QString& statement, const QList<DemoCustomer>& selected, DemoColumn column)
{
    const int count = int(selected.size());
    QByteArray totals = "<DRILLDOWN><COUNT>" + QByteArray::number(count) + "</COUNT>";
    // The check on count also keeps the average from dividing by zero; with no rows only a COUNT
    // of 0 is sent.
    if (demoColumnIsNumeric(column) && count > 0) {
        double sum = 0;
        double minimum = 0;
        double maximum = 0;
        // The first row seeds minimum and maximum. Starting from 0 instead would report a minimum
        // of 0 for the values 5 and 8.
        for (qsizetype i = 0; i < selected.size(); ++i) {
            const double v = demoCellText(selected[i], column).toDouble();
            sum += v;
            minimum = i == 0 ? v : std::min(minimum, v);
            maximum = i == 0 ? v : std::max(maximum, v);
        }
        const auto number = [](double v) { return QByteArray::number(v, 'f', 4); };
        totals += "<SUM>" + number(sum) + "</SUM><AVG>" + number(sum / count) + "</AVG><MIN>" + number(minimum)
            + "</MIN><MAX>" + number(maximum) + "</MAX>";
    }
    totals += "</DRILLDOWN>";
    return document(statement,
                    diagnostics(QStringLiteral("0"), count ? QString() : QStringLiteral("NO QUERY RESULTS"), count)
                        + totals);
}

// The statement without the option blocks a client appends ("<?...?>",
// "[...]"): the program reads only the statement, and a drill-down's
// column block (681), which the answer is made from.
QString statementPart(const QString& text)
{
    // Each pass finds the next block, steps over it if it is a 681 block and cuts the text at any
    // other. "SELECT * FROM A/B[681=BAL][X=1]" becomes "SELECT * FROM A/B[681=BAL]".
    qsizetype from = 0;
    for (;;) {
        const qsizetype angle = text.indexOf(QLatin1String("<?"), from);
        const qsizetype square = text.indexOf(QLatin1Char('['), from);
        // Takes the nearer of the two block starts; a search that found nothing gives -1 and must
        // not win over a real position.
        const qsizetype at = angle < 0 ? square : square < 0 ? angle : std::min(angle, square);
        if (at <= 0)
            return text;
        const bool isAngle = at == angle;
        if (text.mid(at, isAngle ? 6 : 5) != (isAngle ? QLatin1String("<?681=") : QLatin1String("[681="))) {
            return text.left(at);
        }
        const qsizetype end = text.indexOf(isAngle ? QLatin1String("?>") : QLatin1String("]"), at);
        if (end < 0)
            return text;
        // For the two-character end mark this lands on its second character, which cannot begin a
        // block, so the next search is not misled.
        from = end + 1;
    }
}

// The changes QSSQLUPD made: customer code -> column -> new text.
struct TableChanges {
    // Guards values; every read or write of the map takes it first.
    QMutex mutex;
    QMap<int, QMap<DemoColumn, QString>> values;
};

TableChanges& changes()
{
    // Built on first use, which C++ makes thread-safe, and shared by all callers until the process
    // ends.
    static TableChanges c;
    return c;
}

// Ignores every column but these two. runSqlUpdate() refuses the others beforehand, so making
// another column updatable means changing both places.
void applyChange(DemoCustomer& customer, DemoColumn column, const QString& value)
{
    if (column == DemoColumn::Name)
        customer.name = value;
    else if (column == DemoColumn::City)
        customer.city = value;
}

// A column of the table by its name ("NAME"), None for another name.
DemoColumn tableColumn(const QString& name)
{
    for (DemoColumn c : kColumns)
        if (columnName(c).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return DemoColumn::None;
}

// Numeric columns match within 0.005, so "12.5" equals "12.50", and text that is not a number
// matches nothing. Other columns compare exactly, case included, apart from surrounding blanks.
bool sameValue(DemoColumn column, const QString& stored, const QString& sent)
{
    if (demoColumnIsNumeric(column)) {
        bool a = false;
        bool b = false;
        const double x = stored.trimmed().toDouble(&a);
        const double y = sent.trimmed().toDouble(&b);
        return a && b && qAbs(x - y) < 0.005;
    }
    return stored.trimmed() == sent.trimmed();
}

struct UpdateFile {
    QString name;
    QString library;
    QList<QPair<QString, QString>> sets;
};

// All conditions must hold together, and the rows they select serve every file of the element.
struct UpdateElement {
    QList<UpdateFile> files;
    QList<QPair<QString, QString>> where;
};

} // namespace

QList<DemoCustomer> demoTable()
{
    QList<DemoCustomer> table = demoCustomers();
    // Held until the return, so a reader gets all the changes of one update document or none of
    // them.
    QMutexLocker lock(&changes().mutex);
    if (changes().values.isEmpty())
        return table;
    for (DemoCustomer& customer : table) {
        const auto it = changes().values.constFind(customer.code);
        if (it == changes().values.constEnd())
            continue;
        for (auto v = it.value().constBegin(); v != it.value().constEnd(); ++v)
            applyChange(customer, v.key(), v.value());
    }
    return table;
}

void resetDemoTable()
{
    QMutexLocker lock(&changes().mutex);
    changes().values.clear();
}

// Works in stages: parse the whole document, match rows against a snapshot, gather the changes,
// then store them in one go. A refused part adds a message but does not hold back the valid parts.
QByteArray runSqlUpdate(const QByteArray& document)
{
    QList<UpdateElement> updates;
    QXmlStreamReader xr(document);
    bool readable = xr.readNextStartElement() && xr.name() == QLatin1String("SQLDOC");
    while (readable && xr.readNextStartElement()) {
        if (xr.name() != QLatin1String("UPDATE")) {
            xr.skipCurrentElement();
            continue;
        }
        UpdateElement update;
        while (xr.readNextStartElement()) {
            if (xr.name() == QLatin1String("FILE")) {
                UpdateFile file;
                file.name = xr.attributes().value(QLatin1String("NAME")).toString();
                file.library = xr.attributes().value(QLatin1String("LIB")).toString();
                while (xr.readNextStartElement()) {
                    // Attributes must be read before readElementText(), which moves the reader on
                    // to the end of the element.
                    const QString field = xr.attributes().value(QLatin1String("FIELD")).toString();
                    const bool set = xr.name() == QLatin1String("SET");
                    // Read for elements other than SET too, since this is what consumes them. A
                    // nested child element is an error here and makes the whole document
                    // unreadable.
                    const QString text = xr.readElementText();
                    if (set)
                        file.sets.append({field, text});
                }
                update.files.append(file);
            } else if (xr.name() == QLatin1String("WHERE")) {
                while (xr.readNextStartElement()) {
                    const QString field = xr.attributes().value(QLatin1String("NAME")).toString();
                    update.where.append({field, xr.readElementText()});
                }
            } else {
                xr.skipCurrentElement();
            }
        }
        updates.append(update);
    }
    // The loops end in the same way on a closing tag and on a parse error, so only this check
    // tells a truncated document from a complete one. An unreadable document changes nothing.
    readable = readable && !xr.hasError();

    QStringList errors;
    int changed = 0;
    if (!readable)
        errors << QStringLiteral("*Documento di aggiornamento non leggibile.");
    // Every UPDATE is matched against this one snapshot, so a later one does not see what an
    // earlier one in the same document set. The call locks the mutex itself and must stay outside
    // the lock taken below.
    const QList<DemoCustomer> table = demoTable();
    QMap<int, QMap<DemoColumn, QString>> made;
    for (const UpdateElement& update : std::as_const(updates)) {
        if (!readable)
            break;
        // The rows whose known columns hold the old values.
        QList<int> rows;
        // One unknown condition column disables the whole element, since dropping just that
        // condition would widen the selection.
        bool usable = true;
        for (const auto& w : update.where)
            if (tableColumn(w.first) == DemoColumn::None) {
                errors << QStringLiteral("*Colonna %1 sconosciuta.").arg(w.first);
                usable = false;
            }
        for (int i = 0; usable && i < table.size(); ++i) {
            // Starts false without conditions, so an UPDATE lacking a WHERE selects no row instead
            // of the whole table.
            bool match = !update.where.isEmpty();
            for (const auto& w : update.where) {
                const DemoColumn column = tableColumn(w.first);
                match = match && sameValue(column, demoCellText(table[i], column), w.second);
            }
            if (match)
                rows << i;
        }
        for (const UpdateFile& file : update.files) {
            const bool ourFile = file.name.compare(QLatin1String("CUSTOMERS"), Qt::CaseInsensitive) == 0
                && (file.library.compare(QLatin1String("QVDEMO"), Qt::CaseInsensitive) == 0
                    || file.library == QLatin1String("*LIBL"));
            if (!ourFile) {
                errors << QStringLiteral("*File %1/%2 non trovato.").arg(file.library, file.name);
                continue;
            }
            // No message here: an unusable WHERE has already been reported, and a file without SET
            // has nothing to change.
            if (!usable || file.sets.isEmpty())
                continue;
            if (rows.isEmpty()) {
                errors << QStringLiteral("*Nessun record corrisponde ai valori di partenza.");
                continue;
            }
            for (const auto& set : file.sets) {
                const DemoColumn column = tableColumn(set.first);
                if (column == DemoColumn::None) {
                    errors << QStringLiteral("*Colonna %1 sconosciuta.").arg(set.first);
                    continue;
                }
                if (column != DemoColumn::Name && column != DemoColumn::City) {
                    errors << QStringLiteral("*Colonna %1 non aggiornabile.").arg(set.first);
                    continue;
                }
                // Keyed by customer code and column, so when several SETs hit the same cell the
                // last one wins.
                for (int row : std::as_const(rows))
                    made[table[row].code].insert(column, set.second.trimmed());
            }
            changed += int(rows.size());
        }
    }
    {
        QMutexLocker lock(&changes().mutex);
        // Merges column by column, so a customer's earlier change to a different column survives.
        for (auto it = made.constBegin(); it != made.constEnd(); ++it)
            for (auto v = it.value().constBegin(); v != it.value().constEnd(); ++v)
                changes().values[it.key()].insert(v.key(), v.value());
    }
    QByteArray answer = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SQLUPDDOC><MSG>"
                        + escaped(QStringLiteral("Record aggiornati: %1").arg(changed)) + "</MSG>";
    for (const QString& e : std::as_const(errors))
        answer += "<MSG>" + escaped(e) + "</MSG>";
    return answer + "</SQLUPDDOC>\n";
}

// The statement is only echoed and never parsed; the caller has already chosen the rows.
QByteArray customerAnswerDocument(const QString& statement, const QList<DemoCustomer>& customers)
{
    return answerRows(statement, customers);
}

// Refusals carry a code and no rows: -104 when the text does not fit the pattern, -204 for another
// table, -206 for an unknown column.
QByteArray sqlAnswerDocument(const QString& text, const QList<DemoCustomer>& customers)
{
    const QString statement = statementPart(text);
    // Read as data: a table name, then at most one comparison of a column
    // with a quoted literal ('' for a quote) or a number.
    static const QRegularExpression select(
        QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+([A-Z0-9$#@_.]{1,10}/[A-Z0-9$#@_.]{1,10})"
                       "(?:\\s+WHERE\\s+([A-Z0-9_]{1,10})\\s*=\\s*(?:'((?:[^']|'')*)'|(-?[0-9]+(?:\\.[0-9]+)?)))?"
                       // A drill-down names its column after the statement,
                       // in either form of the gateway's releases.
                       "(?:<\\?681=([A-Z0-9_$#@]{1,20})\\?>|\\[681=([A-Z0-9_$#@]{1,20})\\])?"
                       "\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // Groups: 1 is the table, 2 the WHERE column, 3 a quoted literal, 4 a number, 5 and 6 the
    // drill-down column in its two forms.
    const QRegularExpressionMatch m = select.match(statement);
    if (!m.hasMatch())
        return document(statement, diagnostics(QStringLiteral("-104"), QString(), 0));
    if (m.captured(1).compare(QLatin1String(kDemoCustomerTable), Qt::CaseInsensitive) != 0)
        return document(statement, diagnostics(QStringLiteral("-204"), QString(), 0));
    // A group that took no part starts at -1. Without a drill-down both are empty, and the empty
    // name selects a plain row answer further on.
    const QString drill = m.capturedStart(5) >= 0 ? m.captured(5) : m.captured(6);
    const DemoColumn drillColumn = demoColumnOf(drill);
    if (!drill.isEmpty() && drillColumn == DemoColumn::None)
        return document(statement, diagnostics(QStringLiteral("-206"), QString(), 0));
    if (m.capturedStart(2) < 0)
        return drill.isEmpty() ? answerRows(statement, customers) : drillDownAnswer(statement, customers, drillColumn);
    const DemoColumn column = demoColumnOf(m.captured(2));
    bool known = false;
    // The name must also equal the table's own column name, so another spelling that
    // demoColumnOf() might accept is refused in a WHERE.
    for (DemoColumn c : kColumns)
        known = known || (c == column && columnName(c).compare(m.captured(2), Qt::CaseInsensitive) == 0);
    if (!known)
        return document(statement, diagnostics(QStringLiteral("-206"), QString(), 0));
    // Tests the group's position, not its text, because an empty quoted literal is valid and looks
    // for blank cells. 'D''ORO' becomes D'ORO.
    const QString literal = m.capturedStart(3) >= 0 ? m.captured(3).replace(QStringLiteral("''"), QStringLiteral("'"))
                                                    : m.captured(4);
    // Character columns compare as the host compares them: trailing blanks
    // do not count (a field's value comes padded to its length).
    const auto unpadded = [](QString text) {
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    };
    QList<DemoCustomer> selected;
    // Numbers are compared as text too, so a numeric literal has to be written just as the cell
    // shows it.
    for (const DemoCustomer& c : customers)
        if (unpadded(demoCellText(c, column)) == unpadded(literal))
            selected.append(c);
    return drill.isEmpty() ? answerRows(statement, selected) : drillDownAnswer(statement, selected, drillColumn);
}

} // namespace qvsim
