/*
 * Lists, returns, deletes and saves named sets of field values, each found by a key and an id. The
 * sets come from lists/fielddefaults.xml of the data folder, which is parsed again for each
 * request and is not written here. Deletions and the names of saved sets are kept in memory for
 * the life of the process, under one mutex. The list, read and delete functions return false, with
 * no answer made, when the file does not know the key, and true once they have answered.
 */
#include "FieldDefaults.h"

#include "ActionTable.h"
#include "SimData.h"

#include <QFile>
#include <QMutex>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qvsim {

namespace {

struct FieldSet {
    QString key, id, description, user;
    bool shared = true;
    bool locked = false;
    // Stays empty when the SET element has no QVDOC child.
    QByteArray values; // the QVDOC document
};

// Guards savedSets() as well as deletedSets(). The mutex is not recursive and readSets() takes it,
// so a caller must lock it only after readSets() has returned, or it would wait for itself.
QMutex& deletedMutex()
{
    static QMutex m;
    return m;
}

QSet<QString>& deletedSets()
{
    static QSet<QString> s;
    return s;
}

QString setName(const QString& key, const QString& id)
{
    return key.trimmed() + QLatin1Char('|') + id.trimmed();
}

// The element at the reader (its start) written out whole.
QByteArray copyElement(QXmlStreamReader& xml)
{
    // The depth counts open elements: for a QVDOC holding one field it goes 1, 2, 1, 0, and the
    // copy stops at 0 without reading on. The reader is then left on the element's own end tag,
    // which readSets() needs to go on with the next child of the SET. Text made only of white
    // space is dropped.
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    int depth = 0;
    do {
        if (xml.isStartElement()) {
            w.writeStartElement(xml.name().toString());
            w.writeAttributes(xml.attributes());
            ++depth;
        } else if (xml.isEndElement()) {
            w.writeEndElement();
            --depth;
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            w.writeCharacters(xml.text().toString());
        }
        if (depth == 0)
            break;
        xml.readNext();
    } while (!xml.atEnd());
    w.writeEndDocument();
    return out;
}

QList<FieldSet> readSets(const ActionContext& c)
{
    QList<FieldSet> sets;
    QFile f(c.data->folder() + QStringLiteral("/lists/fielddefaults.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return sets;
    QXmlStreamReader xml(&f);
    if (!xml.readNextStartElement())
        return sets;
    QMutexLocker lock(&deletedMutex());
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("SET")) {
            xml.skipCurrentElement();
            continue;
        }
        FieldSet s;
        s.key = xml.attributes().value(QLatin1String("KEY")).toString();
        s.id = xml.attributes().value(QLatin1String("ID")).toString();
        s.description = xml.attributes().value(QLatin1String("DESC")).toString();
        s.user = xml.attributes().value(QLatin1String("USER")).toString();
        // The two flags have opposite defaults: a set is shared unless SHARED is N, and unlocked
        // unless LOCKED is Y.
        s.shared = xml.attributes().value(QLatin1String("SHARED")) != QLatin1String("N");
        s.locked = xml.attributes().value(QLatin1String("LOCKED")) == QLatin1String("Y");
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("QVDOC"))
                s.values = copyElement(xml);
            else
                xml.skipCurrentElement();
        }
        // Sets deleted in this run are left out here, so listing, reading, deleting and the
        // duplicate check of a save all treat them as gone.
        if (!deletedSets().contains(setName(s.key, s.id)))
            sets.append(s);
    }
    return sets;
}

// Compares two keys without their trailing blanks: "ORD  " equals "ORD", but " ORD" does not, as
// leading blanks count. An empty or all-blank key matches nothing, not even another empty one.
bool sameKey(const QString& a, const QString& b)
{
    // Trailing blanks of the padding do not count.
    QString x = a, y = b;
    while (x.endsWith(QLatin1Char(' ')))
        x.chop(1);
    while (y.endsWith(QLatin1Char(' ')))
        y.chop(1);
    return !x.isEmpty() && x == y;
}

// Looks at the file alone and ignores deletions. A key whose sets have all been deleted therefore
// stays known, and answerFieldDefaultsList() answers it with an empty list instead of returning
// false.
bool knownKey(const ActionContext& c, const QString& key)
{
    QFile f(c.data->folder() + QStringLiteral("/lists/fielddefaults.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("SET")
            && sameKey(xml.attributes().value(QLatin1String("KEY")).toString(), key))
            return true;
    }
    return false;
}

} // namespace

bool answerFieldDefaultsList(ActionContext& c)
{
    const QString key = c.param(QStringLiteral("DFTKEY"));
    if (!knownKey(c, key))
        return false;
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("QVDOC"));
    for (const FieldSet& s : readSets(c)) {
        if (!sameKey(s.key, key))
            continue;
        w.writeStartElement(QStringLiteral("QVDFT"));
        w.writeTextElement(QStringLiteral("XDFTID"), s.id);
        w.writeTextElement(QStringLiteral("XDFTDS"), s.description);
        if (!s.user.isEmpty())
            w.writeTextElement(QStringLiteral("XFUSER"), s.user);
        w.writeTextElement(QStringLiteral("XDFTS"), s.shared ? QStringLiteral("Y") : QStringLiteral("N"));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    c.rawBody = true;
    c.body = out;
    return true;
}

bool answerFieldDefaults(ActionContext& c)
{
    const QString key = c.param(QStringLiteral("DFTKEY"));
    const QString id = c.param(QStringLiteral("DFTID")).trimmed();
    if (id.isEmpty() || !knownKey(c, key))
        return false;
    for (const FieldSet& s : readSets(c))
        if (sameKey(s.key, key) && s.id == id) {
            setLogNote(QStringLiteral("set %1").arg(id));
            c.rawBody = true;
            c.body = s.values;
            return true;
        }
    // The key is known but the id is not, or its set was deleted: this is a complete answer, so
    // the result is still true.
    c.answer.setAction(QLatin1String(action::NoRecord));
    c.answer.addMessage(0, 10, QStringLiteral("QSS0011 - No stored set %1.").arg(id));
    return true;
}

bool deleteFieldDefaults(ActionContext& c)
{
    const QString key = c.param(QStringLiteral("DFTKEY"));
    const QString id = c.param(QStringLiteral("DFTID")).trimmed();
    if (id.isEmpty() || !knownKey(c, key))
        return false;
    for (const FieldSet& s : readSets(c)) {
        if (!sameKey(s.key, key) || s.id != id)
            continue;
        setLogNote(QStringLiteral("set %1").arg(id));
        if (s.locked) {
            c.answer.setAction(QLatin1String(action::NoRecord));
            c.answer.addMessage(0, 30, QStringLiteral("QSS0012 - The set %1 cannot be deleted.").arg(id));
            return true;
        }
        // The loop runs over the list readSets() returned, whose lock is already released, so
        // locking here cannot block on it.
        QMutexLocker lock(&deletedMutex());
        deletedSets().insert(setName(s.key, s.id));
        c.answer.setAction(QLatin1String(action::Proceed));
        return true;
    }
    c.answer.setAction(QLatin1String(action::NoRecord));
    c.answer.addMessage(0, 10, QStringLiteral("QSS0011 - No stored set %1.").arg(id));
    return true;
}

namespace {

// Names of the sets saved in this run, in the form of setName(). Only the name is kept, to refuse
// a second save; the values are not. Use it only with deletedMutex() held.
QSet<QString>& savedSets()
{
    static QSet<QString> s;
    return s;
}

} // namespace

void saveFieldDefaults(ActionContext& c)
{
    const QString key = c.param(QStringLiteral("DFTKEY"));
    const QString id = c.param(QStringLiteral("DFTID")).trimmed();
    const QString standard = c.param(QStringLiteral("STDDFT")).trimmed();
    setLogNote(QStringLiteral("key [%1] id %2 std %3 lang [%4] comp [%5] grp [%6] usr [%7] file %8")
                   .arg(key, id, standard, c.param(QStringLiteral("QVLANGID")), c.param(QStringLiteral("QVCOMP")),
                        c.param(QStringLiteral("QVGRPID")), c.param(QStringLiteral("QVUSR")),
                        c.param(QStringLiteral("DFTFLN"))));
    if (id.isEmpty() || c.param(QStringLiteral("DFTFLN")).trimmed().isEmpty()) {
        c.answer.setProgramError(QStringLiteral("QVS0101"), QStringLiteral("The defaults request is not complete."));
        return;
    }
    bool stored = false;
    for (const FieldSet& s : readSets(c))
        stored = stored || (sameKey(s.key, key) && s.id == id);
    // Held from the look-up to the insert, so that of two simultaneous saves of the same name only
    // one gets Proceed and the other the duplicate error.
    QMutexLocker lock(&deletedMutex());
    const QString name = setName(key, id);
    if (stored || savedSets().contains(name)) {
        c.answer.setAction(QStringLiteral("ERROR"));
        c.answer.setHeader(QStringLiteral("ERRORCODE"), QStringLiteral("DFTADDEERR"));
        return;
    }
    savedSets().insert(name);
    c.answer.setAction(QLatin1String(action::Proceed));
}

} // namespace qvsim
