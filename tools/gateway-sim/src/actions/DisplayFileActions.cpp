// Display-file definitions of the demo application: the time stamp of a
// definition (GETDSPD), the definition document itself (GETDSPF), the
// renewal of the stamp (UPDDSPD), and the attribute manager's writes and
// deletes of attribute rules (QVWRTATR, QVDELATR, QVWRTCATR, QVDELCATR).
//
// Definitions live in dspf/<LIBRARY>/<NAME>.xml of the data folder (else of
// the simulator's own data folder); their first stamps in dspf/stamps.conf.
// Stamps renewed by UPDDSPD and the rules written are kept in memory for
// the life of the process.
#include "ActionTable.h"
#include "SimData.h"
#include "SubfileSettings.h"
#include "DisplayFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>


namespace qvsim {

namespace {

struct DisplayFileState {
    QMutex mutex;
    QHash<QString, QDateTime> stamps;            // "LIB/NAME" -> stamp (renewed ones)
    QHash<QString, QString> rules;               // "TABLE/LIB/NAME/FMT/FLD/TYPE/SEQ" -> rule
};

DisplayFileState& state()
{
    static DisplayFileState s;
    return s;
}

QString dspfFolder(const ActionContext& c)
{
    const QString own = c.data->folder() + QStringLiteral("/dspf");
    if (QDir(own).exists())
        return own;
    return defaultDataFolder() + QStringLiteral("/dspf");
}

QString key(const QString& library, const QString& name)
{
    return library + QLatin1Char('/') + name;
}

QDateTime initialStamp(const ActionContext& c, const QString& k)
{
    QFile f(dspfFolder(c) + QStringLiteral("/stamps.conf"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QLatin1Char('#')) || !line.contains(QLatin1Char('=')))
                continue;
            if (line.section(QLatin1Char('='), 0, 0).trimmed() != k)
                continue;
            const QDateTime t = QDateTime::fromString(line.section(QLatin1Char('='), 1).trimmed(),
                                                      QStringLiteral("yyMMdd HHmmss"));
            if (t.isValid())
                return t.addYears(t.date().year() < 2000 ? 100 : 0);
        }
    }
    return QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0));
}

// The definition's file, or empty (with the program error set) when the
// library or the name is not an IBM i name or the file does not exist.
QString definitionPath(ActionContext& c, const QString& library, const QString& name)
{
    if (!SimData::isIbmiName(library) || !SimData::isIbmiName(name)) {
        c.answer.setProgramError(QStringLiteral("CPF9810"),
                                 QStringLiteral("Display file %1/%2 is not a valid name.").arg(library, name));
        return {};
    }
    const QString path = dspfFolder(c) + QLatin1Char('/') + library + QLatin1Char('/') + name + QStringLiteral(".xml");
    if (!QFile::exists(path)) {
        c.answer.setProgramError(QStringLiteral("CPF9812"),
                                 QStringLiteral("Display file %1 in library %2 not found.").arg(name, library));
        return {};
    }
    return path;
}

QDateTime stampOf(const ActionContext& c, const QString& k)
{
    DisplayFileState& s = state();
    QMutexLocker lock(&s.mutex);
    auto it = s.stamps.constFind(k);
    if (it != s.stamps.constEnd())
        return it.value();
    const QDateTime t = initialStamp(c, k);
    s.stamps.insert(k, t);
    return t;
}

void describe(ActionContext& c)
{
    const QString library = c.param(QStringLiteral("QVDSPFLIB")).trimmed();
    const QString name = c.param(QStringLiteral("DSPFNAME")).trimmed();
    if (definitionPath(c, library, name).isEmpty())
        return;
    const QDateTime t = stampOf(c, key(library, name));
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("DSPFNAME"), name);
    c.answer.setHeader(QStringLiteral("QVDSPFLIB"), library);
    c.answer.setHeader(QStringLiteral("DSPFDATE"), t.toString(QStringLiteral("yyMMdd")));
    c.answer.setHeader(QStringLiteral("DSPFTIME"), t.toString(QStringLiteral("HHmmss")));
}

// One written rule of a field, as the definition carries it. The client
// names a field without its format's name in front, as it reads it.
struct FieldRule {
    QString format; // without "QV"
    QString field;
    QString type;
    QString sequence;
    QString rule;
};

// The field rules written (QVATR) for a display file.
QList<FieldRule> fieldRulesOf(const QString& library, const QString& name)
{
    DisplayFileState& s = state();
    QMutexLocker lock(&s.mutex);
    QList<FieldRule> out;
    for (auto it = s.rules.constBegin(); it != s.rules.constEnd(); ++it) {
        const QStringList k = it.key().split(QLatin1Char('/'));
        if (k.size() != 7 || k[0] != QLatin1String("QVATR") || k[1] != library || k[2] != name || k[4].isEmpty()
            || k[4].contains(QLatin1Char('+')))
            continue;
        out.append({k[3], k[4], k[5], k[6], it.value()});
    }
    return out;
}

bool sameFormat(const QString& definitionName, const QString& ruleName)
{
    QString plain = definitionName;
    if (plain.startsWith(QLatin1String("QV")))
        plain.remove(0, 2);
    return plain == ruleName || definitionName == ruleName;
}

// The definition with the rules of its fields added to their ATTRS, as
// the host's definition program merges the rule table into the document.
QByteArray withRules(const QByteArray& xml, const QList<FieldRule>& rules)
{
    QXmlStreamReader in(xml);
    QByteArray out;
    QXmlStreamWriter w(&out);
    QStringList formats;
    QString field;       // the FIELD being copied, empty outside one
    bool fieldHasAttrs = false;
    int depthInField = 0;
    const auto writeRules = [&]() {
        for (const FieldRule& r : rules)
            if (!formats.isEmpty() && sameFormat(formats.last(), r.format)
                && (r.field == field || formats.last() + r.field == field)) {
                w.writeStartElement(QStringLiteral("ATTR"));
                w.writeAttribute(QStringLiteral("XFATYP"), r.type);
                w.writeAttribute(QStringLiteral("XFS"), r.sequence);
                w.writeCharacters(r.rule);
                w.writeEndElement();
            }
    };
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartDocument: w.writeStartDocument(); break;
        case QXmlStreamReader::EndDocument: w.writeEndDocument(); break;
        case QXmlStreamReader::StartElement:
            if (in.name() == QLatin1String("FORMAT"))
                formats << in.attributes().value(QLatin1String("XFFMTN")).toString();
            if (!field.isEmpty())
                ++depthInField;
            if (in.name() == QLatin1String("FIELD") && field.isEmpty()) {
                field = in.attributes().value(QLatin1String("XFFLDN")).toString();
                fieldHasAttrs = false;
                depthInField = 0;
            }
            if (!field.isEmpty() && depthInField == 1 && in.name() == QLatin1String("ATTRS"))
                fieldHasAttrs = true;
            w.writeStartElement(in.name().toString());
            w.writeAttributes(in.attributes());
            break;
        case QXmlStreamReader::EndElement:
            if (!field.isEmpty() && depthInField == 1 && in.name() == QLatin1String("ATTRS"))
                writeRules();
            if (!field.isEmpty() && depthInField == 0 && in.name() == QLatin1String("FIELD")) {
                if (!fieldHasAttrs) {
                    w.writeStartElement(QStringLiteral("ATTRS"));
                    writeRules();
                    w.writeEndElement();
                }
                field.clear();
            } else if (!field.isEmpty()) {
                --depthInField;
            }
            if (in.name() == QLatin1String("FORMAT") && !formats.isEmpty())
                formats.removeLast();
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (!in.isWhitespace())
                w.writeCharacters(in.text().toString());
            break;
        default: break;
        }
    }
    return in.hasError() ? xml : out;
}

void definition(ActionContext& c)
{
    const QString library = c.param(QStringLiteral("QVDSPFLIB")).trimmed();
    const QString name = c.param(QStringLiteral("DSPFNAME")).trimmed();
    const QString path = definitionPath(c, library, name);
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        c.answer.setProgramError(QStringLiteral("CPF9812"), QStringLiteral("Display file %1 cannot be read.").arg(name));
        return;
    }
    c.rawBody = true;
    c.body = f.readAll();
    const QList<FieldRule> rules = fieldRulesOf(library, name);
    if (!rules.isEmpty())
        c.body = withRules(c.body, rules);
    c.body = withStoredSettings(c, library, name, c.body);
    c.packing = Packing::XmlDoc;
    c.entryName = name + QStringLiteral(".xml");
}

void renew(ActionContext& c)
{
    const QString library = c.param(QStringLiteral("QVDSPFLIB")).trimmed();
    const QString name = c.param(QStringLiteral("DSPFNAME")).trimmed();
    if (definitionPath(c, library, name).isEmpty())
        return;
    const QString k = key(library, name);
    const QDateTime old = stampOf(c, k);
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    if (now <= old)
        now = old.addSecs(1);
    {
        DisplayFileState& s = state();
        QMutexLocker lock(&s.mutex);
        s.stamps.insert(k, now);
    }
    c.answer.setAction(QLatin1String(action::Proceed));
}

// A field name of a rule: an IBM i name, a menu function ("+NAME") or a
// generic field ("ABC*", "*ABC").
bool ruleFieldName(QString field)
{
    if (field.startsWith(QLatin1Char('+')))
        field.remove(0, 1);
    while (field.startsWith(QLatin1Char('*')))
        field.remove(0, 1);
    while (field.endsWith(QLatin1Char('*')))
        field.chop(1);
    return SimData::isIbmiName(field);
}

// The attribute manager's rule requests and the help editor's links. A
// written rule whose sequence is 0 gets the next free one; every write
// answers its sequence in CMDRES. Rules with owner keys (QVATRC) and
// without (QVATR) are kept apart, as the two tables are.
void attributeRule(ActionContext& c, bool write, bool ownerKeys)
{
    setLogNote(requestChildNames(c));
    const QString library = c.param(QStringLiteral("DSPFLIB")).trimmed();
    const QString name = c.param(QStringLiteral("XDSPFN")).trimmed();
    const QString format = c.param(QStringLiteral("XFFMTN")).trimmed();
    const QString type = c.param(QStringLiteral("XFATYP")).trimmed();
    QString sequence = c.param(QStringLiteral("XFSEQA")).trimmed();
    // A help link names a field and a menu function with two XFFLDN.
    QStringList fields;
    if (c.document)
        for (const auto& p : c.document->head)
            if (p.first == QLatin1String("XFFLDN"))
                fields << p.second.trimmed();
    if (!c.document && !c.param(QStringLiteral("XFFLDN")).isNull())
        fields << c.param(QStringLiteral("XFFLDN")).trimmed();
    // A rule of a record format (no field) is noted with its values: the
    // format, the type, the sequence and the rule.
    if (fields.isEmpty())
        setLogNote(requestChildNames(c)
                   + QStringLiteral(" %1 %2 %3 [%4]").arg(format, type, sequence, c.param(QStringLiteral("XFRULE"))));
    // A rule of the whole library (a generic field's help) names no display
    // file; any other names one that exists.
    if (!name.isEmpty() && definitionPath(c, library, name).isEmpty())
        return;
    if (name.isEmpty() && !SimData::isIbmiName(library)) {
        c.answer.setProgramError(QStringLiteral("QVS0101"), QStringLiteral("The attribute request is not complete."));
        return;
    }
    bool numeric = false;
    type.toInt(&numeric);
    bool fieldsOk = true;
    for (const QString& f : fields)
        fieldsOk = fieldsOk && (f.isEmpty() || ruleFieldName(f));
    if (!numeric || (name.isEmpty() && format.isEmpty() && fields.isEmpty())
        || (!format.isEmpty() && !SimData::isIbmiName(format)) || !fieldsOk) {
        c.answer.setProgramError(QStringLiteral("QVS0101"), QStringLiteral("The attribute request is not complete."));
        return;
    }
    // A rule with owner keys names at least one owner; the client leaves out
    // the keys whose values are empty.
    if (ownerKeys) {
        bool any = false;
        for (const char* owner : {"XFCOMP", "XFLANG", "XFUSER", "XFGRP"})
            any = any || !c.param(QLatin1String(owner)).trimmed().isEmpty();
        if (!any) {
            c.answer.setProgramError(QStringLiteral("QVS0102"), QStringLiteral("The rule names no owner."));
            return;
        }
    }
    // Help links (6000-6199) are written only by users with help rights.
    const int typeNumber = type.toInt();
    if (typeNumber >= 6000 && typeNumber <= 6199 && !allowHelpWrite(c, !ownerKeys))
        return;
    const QString table = ownerKeys ? QStringLiteral("QVATRC") : QStringLiteral("QVATR");
    const QString prefix = QStringList{table, library, name, format, fields.join(QLatin1Char('+')), type}
                               .join(QLatin1Char('/'));
    {
        DisplayFileState& s = state();
        QMutexLocker lock(&s.mutex);
        if (write) {
            if (sequence.isEmpty() || sequence == QLatin1String("0")) {
                // The owners' table numbers its rules from 5000, as the
                // subfile settings number a user's entries: a number below
                // is a standard rule's.
                int next = ownerKeys ? 5000 : 1;
                for (auto it = s.rules.constBegin(); it != s.rules.constEnd(); ++it)
                    if (it.key().startsWith(prefix + QLatin1Char('/')))
                        next = std::max(next, it.key().section(QLatin1Char('/'), -1).toInt() + 1);
                sequence = QString::number(next);
            }
            s.rules.insert(prefix + QLatin1Char('/') + sequence, c.param(QStringLiteral("XFRULE")));
        } else if (!s.rules.remove(prefix + QLatin1Char('/') + sequence)
                   && !deleteSettingRule(c, library, name, format, sequence.toInt())) {
            // Neither a rule written in this run nor the rule of a stored
            // subfile setting.
            c.answer.setAction(QLatin1String(action::NoRecord));
            return;
        }
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    if (write)
        c.answer.setHeader(QStringLiteral("CMDRES"), sequence);
}

} // namespace

QString displayFileFolder(const ActionContext& c)
{
    return dspfFolder(c);
}

QDateTime displayFileStamp(const ActionContext& c, const QString& library, const QString& name)
{
    return stampOf(c, key(library, name));
}

QList<int> ruleSequences(const QString& table, const QString& library, const QString& rule)
{
    DisplayFileState& s = state();
    QMutexLocker lock(&s.mutex);
    QList<int> out;
    const QString head = table + QLatin1Char('/') + library + QLatin1Char('/');
    for (auto it = s.rules.constBegin(); it != s.rules.constEnd(); ++it)
        if (it.key().startsWith(head) && it.value() == rule)
            out << it.key().section(QLatin1Char('/'), -1).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

// "SELECT XFFMTN FROM <lib>/QVFMT WHERE XFFMTN = '<name>'": the record
// formats of the library's definitions (their FORMAT elements) that carry
// the name, as a query answer document. The name is compared as data,
// never run; false for any other statement.
bool answerFormatTableQuery(const ActionContext& c, const QString& query, QByteArray* document)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*SELECT XFFMTN FROM ([A-Z0-9$#@_.]{1,10})/QVFMT WHERE XFFMTN = '((?:[^']|'')*)'\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(query);
    if (!m.hasMatch())
        return false;
    setLogNote(query);
    const QString library = m.captured(1).toUpper();
    QString name = m.captured(2);
    name.replace(QStringLiteral("''"), QStringLiteral("'"));
    // The table's column is fixed width: trailing blanks do not count.
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    QByteArray rows;
    const QDir folder(dspfFolder(c) + QLatin1Char('/') + library);
    if (SimData::isIbmiName(library) && !name.isEmpty()) {
        for (const QString& file : folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
            QFile f(folder.filePath(file));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            QXmlStreamReader xr(&f);
            while (!xr.atEnd()) {
                if (xr.readNext() == QXmlStreamReader::StartElement && xr.name() == QLatin1String("FORMAT")
                    && xr.attributes().value(QLatin1String("XFFMTN")) == name)
                    rows += "<RECORD><V>" + name.toHtmlEscaped().toUtf8() + "</V></RECORD>";
            }
        }
    }
    *document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOCUMENT><QUERY><TEXT>"
                + query.toHtmlEscaped().toUtf8()
                + "</TEXT><DDS><RECORD><FIELD n=\"XFFMTN\" db=\"10\"/></RECORD></DDS><RECORDS>" + rows
                + "</RECORDS></QUERY></DOCUMENT>\n";
    return true;
}

void registerDisplayFileActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("GETDSPD"), describe);
    t.add(program::Display, QStringLiteral("GETDSPF"), definition);
    t.add(program::Display, QStringLiteral("UPDDSPD"), renew);
    t.add(program::Display, QStringLiteral("QVWRTATR"), [](ActionContext& c) { attributeRule(c, true, false); });
    t.add(program::Display, QStringLiteral("QVDELATR"), [](ActionContext& c) { attributeRule(c, false, false); });
    t.add(program::Display, QStringLiteral("QVWRTCATR"), [](ActionContext& c) { attributeRule(c, true, true); });
    t.add(program::Display, QStringLiteral("QVDELCATR"), [](ActionContext& c) { attributeRule(c, false, true); });
}

} // namespace qvsim
