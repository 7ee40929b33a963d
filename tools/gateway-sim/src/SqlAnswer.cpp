#include "SqlAnswer.h"

#include <QRegularExpression>

#include <algorithm>

namespace qvsim {

namespace {

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

const DemoColumn kColumns[] = {DemoColumn::Code, DemoColumn::Name, DemoColumn::City, DemoColumn::Balance,
                               DemoColumn::Date};

// The table's column names: the field names without the format's prefix.
QString columnName(DemoColumn column)
{
    return demoFieldName(column).mid(9);
}

QByteArray columnsXml()
{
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

QByteArray document(const QString& statement, const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOCUMENT><QUERY><TEXT>" + escaped(statement) + "</TEXT>"
        + body + "</QUERY></DOCUMENT>\n";
}

QByteArray rowsXml(const QList<DemoCustomer>& customers)
{
    QByteArray rows;
    rows.reserve(customers.size() * 120);
    for (const DemoCustomer& c : customers) {
        rows += "<RECORD>";
        for (DemoColumn column : kColumns)
            rows += "<V>" + escaped(demoCellText(c, column)) + "</V>";
        rows += "</RECORD>";
    }
    return rows;
}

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
    if (demoColumnIsNumeric(column) && count > 0) {
        double sum = 0;
        double minimum = 0;
        double maximum = 0;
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

} // namespace

QByteArray customerAnswerDocument(const QString& statement, const QList<DemoCustomer>& customers)
{
    return answerRows(statement, customers);
}

QByteArray sqlAnswerDocument(const QString& statement, const QList<DemoCustomer>& customers)
{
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
    const QRegularExpressionMatch m = select.match(statement);
    if (!m.hasMatch())
        return document(statement, diagnostics(QStringLiteral("-104"), QString(), 0));
    if (m.captured(1).compare(QLatin1String(kDemoCustomerTable), Qt::CaseInsensitive) != 0)
        return document(statement, diagnostics(QStringLiteral("-204"), QString(), 0));
    const QString drill = m.capturedStart(5) >= 0 ? m.captured(5) : m.captured(6);
    const DemoColumn drillColumn = demoColumnOf(drill);
    if (!drill.isEmpty() && drillColumn == DemoColumn::None)
        return document(statement, diagnostics(QStringLiteral("-206"), QString(), 0));
    if (m.capturedStart(2) < 0)
        return drill.isEmpty() ? answerRows(statement, customers) : drillDownAnswer(statement, customers, drillColumn);
    const DemoColumn column = demoColumnOf(m.captured(2));
    bool known = false;
    for (DemoColumn c : kColumns)
        known = known || (c == column && columnName(c).compare(m.captured(2), Qt::CaseInsensitive) == 0);
    if (!known)
        return document(statement, diagnostics(QStringLiteral("-206"), QString(), 0));
    const QString literal = m.capturedStart(3) >= 0 ? m.captured(3).replace(QStringLiteral("''"), QStringLiteral("'"))
                                                    : m.captured(4);
    QList<DemoCustomer> selected;
    for (const DemoCustomer& c : customers)
        if (demoCellText(c, column) == literal)
            selected.append(c);
    return drill.isEmpty() ? answerRows(statement, selected) : drillDownAnswer(statement, selected, drillColumn);
}

} // namespace qvsim
