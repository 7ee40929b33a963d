// On-line help of the display program: the help document of a screen key
// (QVHDCGET), and the help-class table QVHCL that the SQL program answers
// from the data file "help/QVHCL.txt" (lines "class|code|path|language").
#include "ActionTable.h"
#include "SimData.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace qvsim {

namespace {

// A demo record: the document path is made from the library and the key.
void helpDocument(ActionContext& c)
{
    const QString key = c.param(QStringLiteral("XKEYUN"));
    const QString library = c.param(QStringLiteral("DSPFLIB"));
    if (key.trimmed().isEmpty()) {
        c.answer.setProgramError(QStringLiteral("QVS0201"), QStringLiteral("The request carries no help key."));
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("XKEYUN"), key);
    c.answer.setHeader(QStringLiteral("XPATHD"), QStringLiteral("/QVHELP/%1/%2.htm").arg(library, key));
    c.answer.setHeader(QStringLiteral("XHLPCL"), QStringLiteral("1"));
    c.answer.setHeader(QStringLiteral("XTITLE"), QStringLiteral("Help for %1").arg(key));
}

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

// The SQL program's answer to "SELECT * FROM <lib>/QVHCL [WHERE XHLPLN =
// '<language>']" as a query answer document; false for any other statement.
// The language is compared as data, never run.
bool answerHelpClassQuery(const ActionContext& c, const QString& query, QByteArray* document)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*SELECT \\* FROM ([A-Z0-9$#@_.]{1,10})/QVHCL(?: WHERE XHLPLN = '((?:[^']|'')*)')?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(query);
    if (!m.hasMatch())
        return false;
    const bool filtered = m.capturedStart(2) >= 0;
    const QString language = m.captured(2).replace(QStringLiteral("''"), QStringLiteral("'"));

    QByteArray rows;
    QFile table(c.data->folder() + QStringLiteral("/help/QVHCL.txt"));
    if (table.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : table.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList f = line.split(QLatin1Char('|'));
            if (f.size() != 4 || (filtered && f.at(3) != language))
                continue;
            rows += "<RECORD>";
            for (const QString& v : f)
                rows += "<V>" + escaped(v) + "</V>";
            rows += "</RECORD>";
        }
    }
    *document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOCUMENT><QUERY><TEXT>" + escaped(query)
            + "</TEXT><DDS><RECORD><FIELD n=\"XHLPCL\" t=\"d\" db=\"5\"/><FIELD n=\"XHLPCD\" db=\"30\"/>"
              "<FIELD n=\"XPATHA\" db=\"128\"/><FIELD n=\"XHLPLN\" db=\"3\"/></RECORD></DDS><RECORDS>"
            + rows + "</RECORDS></QUERY></DOCUMENT>\n";
    return true;
}

void registerHelpActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("QVHDCGET"), helpDocument);
}

} // namespace qvsim
