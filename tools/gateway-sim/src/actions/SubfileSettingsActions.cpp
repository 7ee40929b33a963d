// Subfile settings and filters stored on the host. The client uploads a
// save document (QVDOC/QVHEAD: USER, COMPANYID, QVGRPID, QVLANGID, ACTION,
// DEFAULT, ENCODEDXML in Base64) to the IFS and names it in
// "CALL QSSFLSTGS PARM('lib' 'dspf' 'fmt' 'name' 'path')" through the command
// program; the host program answers CMDRES "<sequence>;<name>". The stored
// document comes back through GETDFT (ENCODEDXML under QVHEAD), its rule is
// deleted with QVDELATR/QVDELCATR and the entry with QVDFTDEL.
//
// The command text is taken apart as data (ClCommand), never run. Entries
// live in <data>/settings/<LIB>/<DSPF>/<FMT>.json, one JSON file per record
// format, rewritten whole through QSaveFile. A setting for the user gets a
// sequence number from 5000 up (its rule carries the owner keys), one for the
// company a number below 5000 (a standard setting).
#include "ActionTable.h"
#include "ClCommand.h"
#include "FieldDefaults.h"
#include "HostCodePage.h"
#include "IfsTree.h"
#include "SimData.h"
#include "SubfileSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qvsim {

namespace {

// Sequence numbers are split by scope: 1 to 4999 for company entries, 5000 and up for user
// entries. They are counted within one format file, so two formats may both hold a 5000.
constexpr int kCompanyFirst = 1;
constexpr int kUserFirst = 5000;
// Counted in QString characters after trimming: a name of 256 passes, one of 257 is refused.
constexpr int kNameMax = 256;

// One lock for every store file. A save or delete holds it from reading the entries to writing
// them back, since the file is rewritten whole and a change made in between would be lost.
QMutex& storeMutex()
{
    static QMutex m;
    return m;
}

// The four values that, together with the name, identify an entry inside a format file.
struct Owner {
    QString user, company, group, language;
    // Exact and case-sensitive. A null QString equals an empty one, so a key left out of a request
    // matches a key stored empty.
    bool operator==(const Owner& o) const
    {
        return user == o.user && company == o.company && group == o.group && language == o.language;
    }
};

// One element of the "entries" array. At most one entry per name and owner exists in a file,
// because answerSettingsCommand replaces a match instead of adding a second.
struct Entry {
    int sequence = 0;
    // The value 3 also occurs: a recorded synchronisation, which withStoredSettings lists only
    // from the SYNC store file.
    int kind = 1;          // 1 settings, 2 filters
    // Decides the number range. It is fixed for the life of an entry, since a save with the other
    // scope is refused.
    bool forUser = true;
    bool isDefault = false;
    QString name;
    Owner owner;
    QByteArray document;   // the stored document, as the client sent it
    // UTC time of the last save in ISO form, renewed on each overwrite.
    QString saved;
};

// The store file of a checked library, display file and format; empty when
// it would not lie inside the store (nothing is then read or written).
QString storeFile(const ActionContext& c, const QString& library, const QString& dspf, const QString& format)
{
    // Both paths are cleaned first, so that ".." parts are resolved before the prefix is compared.
    const QString root = QDir::cleanPath(c.data->folder() + QStringLiteral("/settings"));
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + library + QLatin1Char('/') + dspf
                                         + QLatin1Char('/') + format + QStringLiteral(".json"));
    // The slash is part of the test: without it a sibling folder such as "settings2" would pass as
    // lying inside "settings".
    if (!path.startsWith(root + QLatin1Char('/')))
        return QString();
    // Walks up from the file's folder and stops at the root. For
    // <root>/QVDEMO/CUSTLIST/CUSTSFL.json it looks at CUSTLIST, then QVDEMO; the root itself may
    // be a link.
    for (QString folder = QFileInfo(path).absolutePath(); folder.size() > root.size();
         folder = QFileInfo(folder).absolutePath()) {
        if (QFileInfo(folder).isSymLink())
            return QString(); // a link in the store would lead out of it
    }
    return path;
}

// Returns an empty list for an empty path, a missing file and text that is not the expected JSON
// alike, so callers need no separate case for a format without settings. Callers hold storeMutex.
QList<Entry> readEntries(const QString& path)
{
    QList<Entry> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QJsonArray list = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("entries")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        Entry e;
        e.sequence = o.value(QStringLiteral("sequence")).toInt();
        // An entry without a "kind" value counts as a settings entry.
        e.kind = o.value(QStringLiteral("kind")).toInt(1);
        e.forUser = o.value(QStringLiteral("forUser")).toBool();
        e.isDefault = o.value(QStringLiteral("default")).toBool();
        e.name = o.value(QStringLiteral("name")).toString();
        e.owner.user = o.value(QStringLiteral("user")).toString();
        e.owner.company = o.value(QStringLiteral("company")).toString();
        e.owner.group = o.value(QStringLiteral("group")).toString();
        e.owner.language = o.value(QStringLiteral("language")).toString();
        // The document is kept as Base64 because a JSON string holds text, while these are raw
        // bytes in whatever encoding the client chose.
        e.document = QByteArray::fromBase64(o.value(QStringLiteral("document")).toString().toLatin1());
        e.saved = o.value(QStringLiteral("saved")).toString();
        out.append(e);
    }
    return out;
}

// Replaces the whole file, so the caller passes the full list and not just the changed entry. An
// empty list leaves a file with no entries, which withStoredSettings skips.
bool writeEntries(const QString& path, const QList<Entry>& entries)
{
    // storeFile returned an empty path: this is where a refused location turns into a failed save
    // or delete.
    if (path.isEmpty())
        return false;
    QJsonArray list;
    for (const Entry& e : entries) {
        list.append(QJsonObject{
            {QStringLiteral("sequence"), e.sequence},
            {QStringLiteral("kind"), e.kind},
            {QStringLiteral("forUser"), e.forUser},
            {QStringLiteral("default"), e.isDefault},
            {QStringLiteral("name"), e.name},
            {QStringLiteral("user"), e.owner.user},
            {QStringLiteral("company"), e.owner.company},
            {QStringLiteral("group"), e.owner.group},
            {QStringLiteral("language"), e.owner.language},
            {QStringLiteral("document"), QString::fromLatin1(e.document.toBase64())},
            {QStringLiteral("saved"), e.saved},
        });
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The result of write is not needed here: QSaveFile remembers a write error, and commit then
    // returns false and leaves the previous file in place.
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("entries"), list}}).toJson(QJsonDocument::Indented));
    return f.commit();
}

// Library, display file and format: IBM i names, upper case (they name
// folders of the store, so nothing else may pass).
bool objectNames(QString* library, QString* dspf, QString* format)
{
    *library = library->trimmed().toUpper();
    *dspf = dspf->trimmed().toUpper();
    *format = format->trimmed().toUpper();
    // Requests may name the format with or without the prefix; both must reach the same file.
    // "QVCUSTSFL" and "custsfl" both become "CUSTSFL".
    if (format->startsWith(QLatin1String("QV")))
        *format = format->mid(2);
    // Checked after trimming and stripping, so a format of just "QV" is tested as an empty name.
    // The arguments are already changed even when the result is false.
    return SimData::isIbmiName(*library) && SimData::isIbmiName(*dspf) && SimData::isIbmiName(*format);
}

// ERRORCODE is a number (the client also reads it as one); the message
// carries the message identifier.
void hostError(ActionContext& c, int code, const QString& id, const QString& text)
{
    // The action is Proceed for a failure too; what tells it from a success is the ERRORCODE
    // header and the message text, for instance "CPD0172 - QSSFLSTGS needs 5 parameters, 4 were
    // given."
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("ERRORCODE"), QString::number(code));
    c.answer.addMessage(0, 30, id + QStringLiteral(" - ") + text);
}

// The uploaded save document: its QVHEAD values and the decoded ENCODEDXML.
struct SaveRequest {
    QString action;
    Owner owner;
    bool isDefault = false;
    // The decoded bytes of ENCODEDXML; they are stored without being parsed.
    QByteArray document;
};

// Walks the children of QVHEAD and stops at its end tag, so whatever follows QVHEAD is not looked
// at. Unknown elements are skipped, and of a repeated element the last one counts. On false, `out`
// may be partly filled.
bool readSaveRequest(const QByteArray& bytes, SaveRequest* out, QString* error)
{
    QXmlStreamReader xr(bytes);
    if (!xr.readNextStartElement() || xr.name() != QLatin1String("QVDOC")) {
        *error = QStringLiteral("the settings file is not a QVDOC document");
        return false;
    }
    if (!xr.readNextStartElement() || xr.name() != QLatin1String("QVHEAD")) {
        *error = QStringLiteral("the settings file has no QVHEAD");
        return false;
    }
    // A flag of its own, because an ENCODEDXML element that is present but empty is accepted and
    // gives an empty document.
    bool haveDocument = false;
    while (xr.readNextStartElement()) {
        const QString name = xr.name().toString();
        // Reads the element to its end tag, which keeps the loop on the level of QVHEAD's
        // children. IncludeChildElements takes the text of unexpected nested elements instead of
        // raising an error.
        const QString text = xr.readElementText(QXmlStreamReader::IncludeChildElements);
        if (name == QLatin1String("ACTION"))
            out->action = text.trimmed();
        else if (name == QLatin1String("USER"))
            out->owner.user = text.trimmed();
        else if (name == QLatin1String("COMPANYID"))
            out->owner.company = text.trimmed();
        else if (name == QLatin1String("QVGRPID"))
            out->owner.group = text.trimmed();
        else if (name == QLatin1String("QVLANGID"))
            out->owner.language = text.trimmed();
        else if (name == QLatin1String("DEFAULT"))
            out->isDefault = text.trimmed() == QLatin1String("1");
        else if (name == QLatin1String("ENCODEDXML")) {
            // The strict option matters: by default Qt skips characters outside the alphabet and
            // would store a damaged document without notice. It also rejects blanks, hence the
            // trim before it.
            const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                *error = QStringLiteral("ENCODEDXML is not valid Base64");
                return false;
            }
            out->document = decoded.decoded;
            haveDocument = true;
        }
    }
    // The loop ends in the same way at the end of QVHEAD and on broken XML. Without this test a
    // file cut off after ENCODEDXML would be taken as complete.
    if (xr.hasError()) {
        *error = QStringLiteral("the settings file cannot be read: %1").arg(xr.errorString());
        return false;
    }
    if (!haveDocument) {
        *error = QStringLiteral("the settings file has no ENCODEDXML");
        return false;
    }
    return true;
}

// The owner strings of a defaults request.
Owner requestOwner(const ActionContext& c)
{
    // The order must follow the members of Owner: user, company, group, language. The values are
    // trimmed as readSaveRequest trims them, otherwise a stored entry would not be found again.
    return Owner{c.param(QStringLiteral("QVUSR")).trimmed(), c.param(QStringLiteral("QVCOMP")).trimmed(),
                 c.param(QStringLiteral("QVGRPID")).trimmed(), c.param(QStringLiteral("QVLANGID")).trimmed()};
}

// The defaults key "%-10.10s%-10.10s%s": display file, format, entry name.
bool splitKey(const QString& key, QString* dspf, QString* format, QString* name)
{
    // The first 20 characters are two blank-padded fields. "CUSTLIST  QVCUSTSFL Wide list" splits
    // into "CUSTLIST  ", "QVCUSTSFL " and "Wide list"; objectNames later removes the padding and
    // the prefix. A key of 20 characters or fewer has no name.
    if (key.size() <= 20)
        return false;
    *dspf = key.left(10);
    *format = key.mid(10, 10);
    *name = key.mid(20).trimmed();
    return !name->isEmpty();
}

} // namespace

// Checks the call, loads the uploaded file, then merges its entry into the format's store file
// under the lock. Each refusal has its own ERRORCODE, 9001 to 9010, and still returns true,
// because the command has then been answered.
bool answerSettingsCommand(ActionContext& c, const QString& command)
{
    ClCall call;
    QString error;
    if (!parseClCall(command, &call, &error) || call.program != QLatin1String("QSSFLSTGS")) {
        // A malformed CALL of this program still belongs here.
        if (!command.toUpper().contains(QLatin1String("QSSFLSTGS")))
            return false;
        // Returning false here could let the command program go on to its general "ended normally"
        // reply, and a save that never took place would look done.
        hostError(c, 9001, QStringLiteral("CPD0001"), QStringLiteral("The command cannot be read: %1").arg(error));
        return true;
    }
    if (call.parameters.size() != 5) {
        hostError(c, 9002, QStringLiteral("CPD0172"),
                  QStringLiteral("QSSFLSTGS needs 5 parameters, %1 were given.").arg(call.parameters.size()));
        return true;
    }
    // Copies, since objectNames normalises its arguments in place.
    QString library = call.parameters[0], dspf = call.parameters[1], format = call.parameters[2];
    // A synchronisation belongs to the display file as a whole.
    if (format.trimmed().isEmpty())
        format = QStringLiteral("SYNC");
    // Only trimmed, not put in upper case: "Wide" and "WIDE" are two different settings.
    const QString name = call.parameters[3].trimmed();
    const QString hostPath = call.parameters[4];
    if (!objectNames(&library, &dspf, &format)) {
        hostError(c, 9003, QStringLiteral("QSS0001"), QStringLiteral("Library, display file or format is not a valid name."));
        return true;
    }
    if (name.isEmpty() || name.size() > kNameMax) {
        hostError(c, 9004, QStringLiteral("QSS0002"), QStringLiteral("The setting name is empty or too long."));
        return true;
    }
    // The path in the command is a host path. An empty local path means it could not be mapped,
    // and the isFile test turns away folders.
    const QString local = ifsLocalPath(c, hostPath);
    QFile file(local);
    if (local.isEmpty() || !QFileInfo(local).isFile() || !file.open(QIODevice::ReadOnly)) {
        hostError(c, 9005, QStringLiteral("CPFA0A9"), QStringLiteral("The settings file %1 is not found.").arg(hostPath));
        return true;
    }
    QByteArray bytes = file.readAll();
    // The upload may have arrived in the host's code page. It has to be translated before the XML
    // reader sees it; other content stays as it is.
    if (looksHostCoded(bytes))
        bytes = translatePostBodyFromHost(bytes);
    SaveRequest save;
    if (!readSaveRequest(bytes, &save, &error)) {
        hostError(c, 9006, QStringLiteral("QSS0003"), error);
        return true;
    }
    // The action name sets both the kind and the scope. For settings and filters the form with the
    // extra C is the company's, so forUser keeps its false there.
    int kind = 0;
    bool forUser = false;
    if (save.action == QLatin1String("QVWRTSFLSATR")) {
        kind = 1;
        forUser = true;
    } else if (save.action == QLatin1String("QVWRTCSFLSATR")) {
        kind = 1;
    } else if (save.action == QLatin1String("QVWRTSFLSFLT")) {
        kind = 2;
        forUser = true;
    } else if (save.action == QLatin1String("QVWRTCSFLSFLT")) {
        kind = 2;
    } else if (save.action == QLatin1String("QVWRTSYNC") || save.action == QLatin1String("QVWRTCSYNC")) {
        // A recorded synchronisation: the standard one, or one of its keys.
        kind = 3;
        // The C works the other way round here than for settings and filters: QVWRTCSYNC is
        // numbered from 5000, QVWRTSYNC below 5000.
        forUser = save.action == QLatin1String("QVWRTCSYNC");
    } else {
        hostError(c, 9007, QStringLiteral("QSS0004"), QStringLiteral("Save action %1 is not known.").arg(save.action));
        return true;
    }

    // May be empty. readEntries then finds nothing and writeEntries refuses, so the request ends
    // with 9010.
    const QString path = storeFile(c, library, dspf, format);
    int sequence = 0;
    {
        // Held until the file is written: two saves at once could otherwise both pick the same
        // next number, or one could overwrite the other's entry.
        QMutexLocker lock(&storeMutex());
        QList<Entry> entries = readEntries(path);
        // Points into `entries`. It stays valid because the list only grows further down when no
        // match was found.
        Entry* same = nullptr;
        // Becomes one more than the highest number of the same scope. User entries 5000 and 5003
        // give 5004, so gaps are not refilled; with no entry yet the result is 5000, or 1 for the
        // company.
        int next = forUser ? kUserFirst : kCompanyFirst;
        for (Entry& e : entries) {
            if (e.forUser == forUser && e.sequence >= next)
                next = e.sequence + 1;
            if (e.name == name && e.owner == save.owner)
                same = &e;
        }
        // The scope must agree as well: an overwrite keeps its number, and a company entry turned
        // into a user entry would keep one below 5000.
        if (same && (same->kind != kind || same->forUser != forUser)) {
            // One name per owner: a settings entry never silently replaces a
            // filter of the same name, nor the other way round.
            hostError(c, 9008, QStringLiteral("QSS0005"),
                      QStringLiteral("A %1 named %2 exists already.")
                          .arg(same->kind == 1 ? QStringLiteral("setting") : QStringLiteral("filter"), name));
            return true;
        }
        // 4999 is the last company number. Once it is taken, next is 5000, which already belongs
        // to the user range.
        if (!forUser && next >= kUserFirst) {
            hostError(c, 9009, QStringLiteral("QSS0006"), QStringLiteral("No more company settings can be stored."));
            return true;
        }
        // An overwrite starts from the old entry to keep its sequence number, so rules a client
        // has already read still refer to it. Everything else is replaced by the new save.
        Entry e;
        if (same)
            e = *same;
        else
            e.sequence = next;
        e.kind = kind;
        e.forUser = forUser;
        e.isDefault = save.isDefault;
        e.name = name;
        e.owner = save.owner;
        e.document = save.document;
        e.saved = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        if (same)
            *same = e;
        else
            entries.append(e);
        // Up to here only the list in memory has changed; if the write fails, the file still holds
        // the former entries.
        if (!writeEntries(path, entries)) {
            hostError(c, 9010, QStringLiteral("QSS0007"), QStringLiteral("The setting cannot be stored."));
            return true;
        }
        sequence = e.sequence;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    // For example "5000;Wide list". The number contains no semicolon, so the first one ends it
    // even if the name has others.
    c.answer.setHeader(QStringLiteral("CMDRES"), QString::number(sequence) + QLatin1Char(';') + name);
    c.answer.addMessage(0, 0, QStringLiteral("Setting %1 saved.").arg(name));
    return true;
}

// Only looks the number up and writes nothing; the entry stays in the file until deleteDefaults
// removes it. The names are copied because objectNames changes them. Invalid names count as not
// found.
bool deleteSettingRule(const ActionContext& c, const QString& library, const QString& displayFile,
                       const QString& format, int sequence)
{
    QString lib = library, dspf = displayFile, fmt = format;
    if (!objectNames(&lib, &dspf, &fmt))
        return false;
    QMutexLocker lock(&storeMutex());
    for (const Entry& e : readEntries(storeFile(c, lib, dspf, fmt)))
        if (e.sequence == sequence)
            return true;
    return false;
}

namespace {

// The library and defaults key of a GETDFT or QVDFTDEL request, split and
// checked as object names; a bad key is answered here.
bool requestKey(ActionContext& c, QString* library, QString* dspf, QString* format, QString* name)
{
    *library = c.param(QStringLiteral("QVADLIB"));
    // The order matters: splitKey fills the display file and format that objectNames then trims,
    // strips and checks.
    if (splitKey(c.param(QStringLiteral("DFTKEY")), dspf, format, name) && objectNames(library, dspf, format))
        return true;
    c.answer.setAction(QLatin1String(action::NoRecord));
    c.answer.addMessage(0, 30, QStringLiteral("QSS0010 - The defaults key is not valid."));
    return false;
}

// GETDFT: the stored document of the key and owner, Base64 in ENCODEDXML.
void getDefaults(ActionContext& c)
{
    // Field defaults share this action and are tried first; true means the answer is already
    // complete.
    if (answerFieldDefaults(c))
        return;
    QString library, dspf, format, name;
    if (!requestKey(c, &library, &dspf, &format, &name))
        return;
    const Owner owner = requestOwner(c);
    QMutexLocker lock(&storeMutex());
    for (const Entry& e : readEntries(storeFile(c, library, dspf, format))) {
        // Name and all four owner values must agree, so a company's entry is not returned as a
        // substitute for a user's missing one.
        if (e.name == name && e.owner == owner) {
            c.answer.setAction(QLatin1String(action::Proceed));
            // Encoded anew from the stored bytes, so the client gets back the document it
            // uploaded.
            c.answer.setHeader(QStringLiteral("ENCODEDXML"), QString::fromLatin1(e.document.toBase64()));
            return;
        }
    }
    c.answer.setAction(QLatin1String(action::NoRecord));
    c.answer.addMessage(0, 10, QStringLiteral("QSS0011 - No stored setting %1.").arg(name));
}

// QVDFTDEL: removes the stored entry of the key and owner.
void deleteDefaults(ActionContext& c)
{
    // As in getDefaults, the field defaults get the request first.
    if (deleteFieldDefaults(c))
        return;
    QString library, dspf, format, name;
    if (!requestKey(c, &library, &dspf, &format, &name))
        return;
    const Owner owner = requestOwner(c);
    const QString path = storeFile(c, library, dspf, format);
    QMutexLocker lock(&storeMutex());
    QList<Entry> entries = readEntries(path);
    // Stops after the first match, which is enough because name and owner are unique in a file.
    // Returning at once also means the index is not used after the removal.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name && entries[i].owner == owner) {
            entries.removeAt(i);
            // On failure the file still holds the entry. The action is Proceed here as well, and
            // only the message tells the client that nothing was deleted.
            if (!writeEntries(path, entries)) {
                c.answer.setAction(QLatin1String(action::Proceed));
                c.answer.addMessage(0, 30, QStringLiteral("QSS0007 - The setting cannot be stored."));
                return;
            }
            c.answer.setAction(QLatin1String(action::Proceed));
            return;
        }
    }
    c.answer.setAction(QLatin1String(action::NoRecord));
    c.answer.addMessage(0, 10, QStringLiteral("QSS0011 - No stored setting %1.").arg(name));
}

} // namespace

// Collects the stored entries first, then copies the document from reader to writer token by
// token, adding rules where an ATTRS element ends or creating that element where it is absent. The
// input comes back unchanged when a name is invalid, nothing is stored or the XML is broken.
QByteArray withStoredSettings(const ActionContext& c, const QString& library, const QString& displayFile,
                              const QByteArray& xml)
{
    QString lib = library;
    QString dspf = displayFile;
    QString anyFormat = QStringLiteral("X");
    if (!objectNames(&lib, &dspf, &anyFormat))
        return xml;
    // The entries of every format of the display file, by format name.
    QHash<QString, QList<Entry>> byFormat;
    {
        // Needed only while the files are read. The copying below works on the lists in memory.
        QMutexLocker lock(&storeMutex());
        const QString folder = QFileInfo(storeFile(c, lib, dspf, QStringLiteral("X"))).absolutePath();
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            const QList<Entry> entries = readEntries(dir.filePath(file));
            // A file whose last entry was deleted remains on disk with an empty list. Leaving it
            // out lets the test below return the document untouched.
            if (!entries.isEmpty())
                byFormat.insert(QFileInfo(file).completeBaseName(), entries);
        }
    }
    if (byFormat.isEmpty())
        return xml;
    QXmlStreamReader in(xml);
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The names of the open elements, outermost first. ATTRS can occur at several levels, and its
    // parent here decides whether rules belong in it.
    QStringList stack;
    // These two lists grow and shrink together, one item for each open FORMAT: its name, and
    // whether an ATTRS was seen directly inside it.
    QStringList formats;
    QList<bool> formatHasAttrs;
    bool fileHasAttrs = false;
    // A rule names the owner keys of its entry.
    const auto writeOwner = [&](const Owner& owner) {
        // Empty keys are left out. This must run straight after writeStartElement, since
        // attributes can no longer be added once the element has text.
        const std::pair<const char*, QString> keys[] = {
            {"XFC", owner.company}, {"XFL", owner.language}, {"XFG", owner.group}, {"XFU", owner.user}};
        for (const auto& [name, value] : keys)
            if (!value.isEmpty())
                w.writeAttribute(QLatin1String(name), value);
    };
    // The display file's recorded synchronisations, one 7200 rule each on
    // the file itself: "R(SYNC::<name>)", the first value being the store's
    // format of synchronisations.
    const auto writeSyncRules = [&]() {
        for (const Entry& e : byFormat.value(QStringLiteral("SYNC"))) {
            if (e.kind != 3)
                continue;
            w.writeStartElement(QStringLiteral("ATTR"));
            w.writeAttribute(QStringLiteral("XFATYP"), QStringLiteral("7200"));
            w.writeAttribute(QStringLiteral("XFS"), QString::number(e.sequence));
            writeOwner(e.owner);
            w.writeCharacters(QStringLiteral("R(SYNC::%1)").arg(e.name));
            w.writeEndElement();
        }
    };
    const auto writeRules = [&](const QString& format) {
        // The document names formats with the prefix, the store without it: "QVCUSTSFL" looks up
        // "CUSTSFL". A format with nothing stored yields an empty list.
        QString plain = format;
        if (plain.startsWith(QLatin1String("QV")))
            plain.remove(0, 2);
        for (const Entry& e : byFormat.value(plain)) {
            // Only settings and filters are the format's rules.
            if (e.kind != 1 && e.kind != 2)
                continue;
            w.writeStartElement(QStringLiteral("ATTR"));
            // The kind gives the base and the default flag adds one, so a default filter is 7100 +
            // 1 = 7101.
            w.writeAttribute(QStringLiteral("XFATYP"),
                             QString::number((e.kind == 2 ? 7100 : 7000) + (e.isDefault ? 1 : 0)));
            w.writeAttribute(QStringLiteral("XFS"), QString::number(e.sequence));
            writeOwner(e.owner);
            w.writeCharacters(QStringLiteral("R(%1::%1)").arg(e.name));
            w.writeEndElement();
        }
    };
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartDocument: w.writeStartDocument(); break;
        case QXmlStreamReader::EndDocument: w.writeEndDocument(); break;
        case QXmlStreamReader::StartElement:
            if (in.name() == QLatin1String("FORMAT")) {
                formats << in.attributes().value(QLatin1String("XFFMTN")).toString();
                formatHasAttrs << false;
            }
            // Tested before the element is pushed, so the last name on the stack is still its
            // parent. An ATTRS deeper down, such as one inside a field, does not count.
            if (in.name() == QLatin1String("ATTRS") && !stack.isEmpty() && stack.last() == QLatin1String("FORMAT"))
                formatHasAttrs.last() = true;
            // A stack of one name means that DSPFILE is the root and this ATTRS belongs to the
            // file itself.
            if (in.name() == QLatin1String("ATTRS") && stack.size() == 1 && stack.last() == QLatin1String("DSPFILE"))
                fileHasAttrs = true;
            stack << in.name().toString();
            w.writeStartElement(in.name().toString());
            w.writeAttributes(in.attributes());
            break;
        case QXmlStreamReader::EndElement:
            // Popped first, so that the tests below see the parent, as they do for a start tag.
            stack.removeLast();
            // The closing tag is not written yet, so the stored rules land behind those the
            // document already has.
            if (in.name() == QLatin1String("ATTRS") && !stack.isEmpty() && stack.last() == QLatin1String("FORMAT"))
                writeRules(formats.last());
            if (in.name() == QLatin1String("ATTRS") && stack.size() == 1 && stack.last() == QLatin1String("DSPFILE"))
                writeSyncRules();
            // Handles a root without an ATTRS of its own. The new element is added as its last
            // child, just before the closing tag.
            if (in.name() == QLatin1String("DSPFILE") && stack.isEmpty() && !fileHasAttrs
                && !byFormat.value(QStringLiteral("SYNC")).isEmpty()) {
                w.writeStartElement(QStringLiteral("ATTRS"));
                writeSyncRules();
                w.writeEndElement();
            }
            if (in.name() == QLatin1String("FORMAT")) {
                // The format had no ATTRS, so one is created to hold the rules. It is written even
                // if nothing is stored for this format, and is then empty.
                if (!formatHasAttrs.last()) {
                    w.writeStartElement(QStringLiteral("ATTRS"));
                    writeRules(formats.last());
                    w.writeEndElement();
                }
                formats.removeLast();
                formatHasAttrs.removeLast();
            }
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // Text made up only of white space is dropped, so the layout between elements is lost
            // once rules are added.
            if (!in.isWhitespace())
                w.writeCharacters(in.text().toString());
            break;
        case QXmlStreamReader::Comment: w.writeComment(in.text().toString()); break;
        case QXmlStreamReader::ProcessingInstruction:
            w.writeProcessingInstruction(in.processingInstructionTarget().toString(),
                                         in.processingInstructionData().toString());
            break;
        default: break;
        }
    }
    // The loop also ends on a parse error, with the output cut off at that point. The document as
    // received is returned then.
    return in.hasError() ? xml : out;
}

// Saving a subfile setting has no action of its own here: it arrives as a QSSFLSTGS command and
// ends in answerSettingsCommand. QVDFTSAVE goes directly to the field defaults.
void registerSubfileSettingsActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("GETDFT"), getDefaults);
    t.add(program::Display, QStringLiteral("QVDFTDEL"), deleteDefaults);
    t.add(program::Display, QStringLiteral("QVDFTSAVE"), saveFieldDefaults);
}

} // namespace qvsim
