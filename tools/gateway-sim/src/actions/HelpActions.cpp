// On-line help of the display program: the help document of a screen key
// (QVHDCGET), the help-document rows (QVHDCSAVE, QVHDCDEL), and the tables
// the SQL program answers: the help classes QVHCL from the data file
// "help/QVHCL.txt" (lines "class|code|path|language"), the help documents
// QVHDC (standard) and QVHDCC (customised) from "help/QVHDC.txt" (lines
// "library|standard Y/N|key|class|title|path|entry user|change user") and
// the rows saved in this run, and the links still naming a document in the
// attribute tables QVATR and QVATRC.
#include "ActionTable.h"
#include "DisplayFiles.h"
#include "IfsTree.h"
#include "SimData.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

namespace qvsim {

bool allowHelpWrite(ActionContext& c, bool standard)
{
    const QString user = c.user.trimmed().toUpper();
    const QString folder = c.data->folder() + QStringLiteral("/lists/srvcfg/");
    QFile file(folder + user + QStringLiteral(".xml"));
    if (!SimData::isIbmiName(user) || !file.exists())
        file.setFileName(folder + QStringLiteral("DEFAULT.xml"));
    QByteArray xml;
    if (file.open(QIODevice::ReadOnly))
        xml = file.readAll();
    // The first session configuration's switches, as the client reads them.
    const auto switchOff = [&xml](const char* name) {
        const QRegularExpression value(QStringLiteral("<%1>\\s*N\\s*</%1>").arg(QLatin1String(name)));
        return value.match(QString::fromUtf8(xml)).hasMatch();
    };
    if (switchOff("QVADDHLP") || (standard && switchOff("QVADDHLS"))) {
        c.answer.setProgramError(QStringLiteral("QVS0203"),
                                 QStringLiteral("User %1 may not change the help.").arg(user));
        return false;
    }
    return true;
}

namespace {

struct HelpRow {
    QString library;
    bool standard = false;
    QString key;
    int helpClass = 0;
    QString title;
    QString path;
    QString entryUser;
    QString changeUser;
};

struct HelpState {
    QMutex mutex;
    bool loaded = false;
    QList<HelpRow> rows;
    int lastKey = 0;
};

HelpState& helpState()
{
    static HelpState s;
    return s;
}

// The rows, read from the data folder the first time; the caller holds the
// mutex.
QList<HelpRow>& helpRows(const ActionContext& c)
{
    HelpState& s = helpState();
    if (s.loaded)
        return s.rows;
    s.loaded = true;
    QFile table(c.data->folder() + QStringLiteral("/help/QVHDC.txt"));
    if (!table.open(QIODevice::ReadOnly))
        return s.rows;
    for (const QByteArray& raw : table.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() != 8)
            continue;
        s.rows.append({f.at(0), f.at(1) == QLatin1String("Y"), f.at(2), f.at(3).toInt(), f.at(4), f.at(5), f.at(6),
                       f.at(7)});
        s.lastKey = std::max(s.lastKey, f.at(2).mid(3).toInt());
    }
    return s.rows;
}

// QVHDCSAVE: a row without a key is new and gets one (answered in CMDRES);
// a row with a key replaces the row of that key.
void saveHelpRow(ActionContext& c)
{
    setLogNote(requestChildNames(c));
    const QString library = c.param(QStringLiteral("DSPFLIB")).trimmed();
    const QString key = c.param(QStringLiteral("XKEYUN")).trimmed();
    const QString path = c.param(QStringLiteral("XPATHD")).trimmed();
    bool numeric = false;
    const int helpClass = c.param(QStringLiteral("XHLPCL")).trimmed().toInt(&numeric);
    const QString standard = c.param(QStringLiteral("STDHLP")).trimmed();
    if (!SimData::isIbmiName(library) || !numeric || path.isEmpty()
        || (standard != QLatin1String("Y") && standard != QLatin1String("N"))) {
        c.answer.setProgramError(QStringLiteral("QVS0202"), QStringLiteral("The help row is not complete."));
        return;
    }
    if (!allowHelpWrite(c, standard == QLatin1String("Y")))
        return;
    HelpState& s = helpState();
    QMutexLocker lock(&s.mutex);
    QList<HelpRow>& rows = helpRows(c);
    HelpRow row{library, standard == QLatin1String("Y"), key, helpClass, c.param(QStringLiteral("XTITLE")), path,
                c.user, c.user};
    bool replaced = false;
    if (!key.isEmpty())
        for (HelpRow& r : rows)
            if (r.key == key && r.library == library) {
                row.entryUser = r.entryUser;
                r = row;
                replaced = true;
            }
    if (!replaced) {
        if (row.key.isEmpty())
            row.key = QStringLiteral("HLP%1").arg(++s.lastKey, 7, 10, QLatin1Char('0'));
        rows.append(row);
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("CMDRES"), row.key);
}

// QVHDCDEL: the row of the key goes.
void deleteHelpRow(ActionContext& c)
{
    setLogNote(requestChildNames(c));
    const QString library = c.param(QStringLiteral("DSPFLIB")).trimmed();
    const QString key = c.param(QStringLiteral("XKEYUN")).trimmed();
    HelpState& s = helpState();
    QMutexLocker lock(&s.mutex);
    QList<HelpRow>& rows = helpRows(c);
    bool standard = false;
    for (const HelpRow& r : rows)
        standard = standard || (r.key == key && r.library == library && r.standard);
    if (!allowHelpWrite(c, standard))
        return;
    const qsizetype before = rows.size();
    rows.removeIf([&](const HelpRow& r) { return r.key == key && r.library == library; });
    c.answer.setAction(QLatin1String(rows.size() < before ? action::Proceed : action::NoRecord));
}

// The document row of a key, or a demo record whose path is made from the
// library and the key.
void helpDocument(ActionContext& c)
{
    const QString key = c.param(QStringLiteral("XKEYUN"));
    const QString library = c.param(QStringLiteral("DSPFLIB"));
    if (key.trimmed().isEmpty()) {
        c.answer.setProgramError(QStringLiteral("QVS0201"), QStringLiteral("The request carries no help key."));
        return;
    }
    {
        HelpState& s = helpState();
        QMutexLocker lock(&s.mutex);
        for (const HelpRow& r : helpRows(c))
            if (r.key == key.trimmed() && r.library == library.trimmed()) {
                c.answer.setAction(QLatin1String(action::Proceed));
                c.answer.setHeader(QStringLiteral("XKEYUN"), r.key);
                c.answer.setHeader(QStringLiteral("XPATHD"), r.path);
                c.answer.setHeader(QStringLiteral("XHLPCL"), QString::number(r.helpClass));
                c.answer.setHeader(QStringLiteral("XTITLE"), r.title);
                return;
            }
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

namespace {

QString literal(QString text)
{
    return text.replace(QStringLiteral("''"), QStringLiteral("'"));
}

QByteArray queryDocument(const QString& query, const QByteArray& dds, const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOCUMENT><QUERY><TEXT>" + escaped(query) + "</TEXT>" + dds
           + "<RECORDS>" + rows + "</RECORDS></QUERY></DOCUMENT>\n";
}

} // namespace

// "SELECT XFSEQA FROM <lib>/QVATR[C] WHERE XFRULE = '<key>::<title>'": the
// links still naming a document. "SELECT XKEYUN, XTITLE, XPATHD, XHLPCL
// FROM <lib>/QVHDC[C] WHERE ...": the help search, whose conditions are
// "UPPER(XTITLE) LIKE '%word%'" (any of them), "XUSERI LIKE '%user%'",
// "XUSERU LIKE '%user%'" (each with or without ESCAPE '\') and
// "XHLPCL = n" (all of them). Literals are
// compared as data, never run.
bool answerHelpTableQuery(const ActionContext& c, const QString& query, QByteArray* document)
{
    static const QRegularExpression links(
        QStringLiteral("^\\s*SELECT XFSEQA FROM ([A-Z0-9$#@_.]{1,10})/(QVATRC?) WHERE XFRULE = '((?:[^']|'')*)'\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = links.match(query);
    if (m.hasMatch()) {
        setLogNote(query);
        QByteArray rows;
        for (int sequence : ruleSequences(m.captured(2).toUpper(), m.captured(1), literal(m.captured(3))))
            rows += "<RECORD><V>" + QByteArray::number(sequence) + "</V></RECORD>";
        *document = queryDocument(query, "<DDS><RECORD><FIELD n=\"XFSEQA\" t=\"d\" db=\"5\"/></RECORD></DDS>", rows);
        return true;
    }
    static const QRegularExpression search(
        QStringLiteral("^\\s*SELECT XKEYUN, XTITLE, XPATHD, XHLPCL FROM ([A-Z0-9$#@_.]{1,10})/(QVHDCC?)"
                       "(?: WHERE (.*))?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    m = search.match(query);
    if (!m.hasMatch())
        return false;
    setLogNote(query);
    const QString library = m.captured(1);
    const bool standard = m.captured(2).compare(QLatin1String("QVHDC"), Qt::CaseInsensitive) == 0;
    static const QRegularExpression condition(QStringLiteral(
        "(UPPER\\(XTITLE\\)|XUSERI|XUSERU) LIKE '%((?:[^']|'')*)%'( ESCAPE '\\\\')?|XHLPCL = (\\d+)"));
    // A pattern with ESCAPE '\' holds "\%", "\_" and "\\" for the
    // characters themselves.
    const auto pattern = [](const QRegularExpressionMatch& cm) {
        const QString text = literal(cm.captured(2));
        if (cm.capturedStart(3) < 0)
            return text;
        QString plain;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size())
                ++i;
            plain += text.at(i);
        }
        return plain;
    };
    QStringList words;
    QString entryUser;
    QString changeUser;
    int helpClass = -1;
    auto it = condition.globalMatch(m.captured(3));
    while (it.hasNext()) {
        const QRegularExpressionMatch cm = it.next();
        if (cm.capturedStart(4) >= 0)
            helpClass = cm.captured(4).toInt();
        else if (cm.captured(1) == QLatin1String("XUSERI"))
            entryUser = pattern(cm);
        else if (cm.captured(1) == QLatin1String("XUSERU"))
            changeUser = pattern(cm);
        else
            words << pattern(cm);
    }
    QByteArray rows;
    {
        HelpState& s = helpState();
        QMutexLocker lock(&s.mutex);
        for (const HelpRow& r : helpRows(c)) {
            if (r.library != library || r.standard != standard)
                continue;
            bool anyWord = words.isEmpty();
            for (const QString& w : words)
                anyWord = anyWord || r.title.toUpper().contains(w);
            if (!anyWord || (!entryUser.isEmpty() && !r.entryUser.contains(entryUser))
                || (!changeUser.isEmpty() && !r.changeUser.contains(changeUser))
                || (helpClass >= 0 && r.helpClass != helpClass))
                continue;
            rows += "<RECORD><V>" + escaped(r.key) + "</V><V>" + escaped(r.title) + "</V><V>" + escaped(r.path)
                    + "</V><V>" + QByteArray::number(r.helpClass) + "</V></RECORD>";
        }
    }
    *document = queryDocument(query,
                              "<DDS><RECORD><FIELD n=\"XKEYUN\" db=\"10\"/><FIELD n=\"XTITLE\" db=\"40\"/>"
                              "<FIELD n=\"XPATHD\" db=\"256\"/><FIELD n=\"XHLPCL\" t=\"d\" db=\"5\"/></RECORD></DDS>",
                              rows);
    return true;
}

// The help folders' directory files: a template folder ("…/Templates") and
// a page's companion folder ("…_file") list their files.
bool answerHelpFolderListing(ActionContext& c, const QString& hostPath, const QString& path)
{
    QString folder = hostPath;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString last = folder.section(QLatin1Char('/'), -1);
    if (last.compare(QLatin1String("Templates"), Qt::CaseInsensitive) != 0 && !last.endsWith(QLatin1String("_file")))
        return false;
    return answerFileListing(c, folder, path);
}

void registerHelpActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("QVHDCGET"), helpDocument);
    t.add(program::Display, QStringLiteral("QVHDCSAVE"), saveHelpRow);
    t.add(program::Display, QStringLiteral("QVHDCDEL"), deleteHelpRow);
}

} // namespace qvsim
