/*
 * Keeps a tree of keys and typed values in a text file, one file for each hive. Readers go through
 * load(), which shares a parsed and indexed snapshot from a process-wide cache. Writers go through
 * modify(), which parses the file afresh under a lock file, lets a callback alter that copy and
 * replaces the whole file if something changed. Keys are a flat list of full paths, so children
 * are found by prefix, and names compare without case. A hive that cannot be read or parsed
 * refuses changes, so a damaged file is not overwritten.
 */
#include "platform/RegistryHive.h"

#include "platform/FileReadCache.h"
#include "platform/Roots.h"
#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cctype>
#include <unistd.h>

namespace qv::platform {

struct RegistryHive::Data {
    struct Key {
        QString path;
        QList<QPair<QString, RegistryValue>> values;
    };
    QList<Key> keys;
    QString error;
    // Keys by case-folded path, in the copies the readers keep (a hive
    // being changed is searched in order).
    QHash<QString, int> index;

    // Position in keys, or -1. Adding or removing keys after buildIndex() would leave the indexed
    // positions stale, which is why the copy that modify() changes has no index and is searched in
    // order.
    int find(const QString& key) const
    {
        if (!index.isEmpty())
            return index.value(key.toCaseFolded(), -1);
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].path.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    void buildIndex()
    {
        index.clear();
        // Runs backwards because insert() replaces an earlier entry: of two keys with the same
        // folded path the first in the list wins, as in the ordered search.
        for (int i = int(keys.size()) - 1; i >= 0; --i)
            index.insert(keys[i].path.toCaseFolded(), i);
    }
};

namespace {

// Writes the text so that unquote() gives it back and it stays on one line, since parse() splits
// the file at line feeds. A control character without a short form gets two hex digits: code 1
// becomes \x01.
QString quote(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text starting at `pos` (on the opening quote); moves `pos`
// past the closing quote. False when the quote is not closed.
bool unquote(const QString& line, qsizetype& pos, QString& out)
{
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == QLatin1Char('"'))
            return true;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return false;
        const QChar e = line[pos++];
        switch (e.unicode()) {
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'x': {
            bool ok = false;
            const uint v = line.mid(pos, 2).toUInt(&ok, 16);
            if (!ok)
                return false;
            out += QChar(v);
            pos += 2;
            break;
        }
        // Covers the escaped backslash and quote: any other escaped character stands for itself.
        default: out += e;
        }
    }
    return false;
}

// Builds the whole file from the keys and values in list order, so comments and spacing of the old
// file are not carried over. parse() skips the heading line because of its semicolon.
QString serialise(const RegistryHive::Data& d)
{
    QString out = QStringLiteral("; Quovane400 registry hive. Keys in [brackets], values as \"name\"=type:data.\n");
    for (const auto& k : d.keys) {
        out += QStringLiteral("\n[") + k.path + QStringLiteral("]\n");
        for (const auto& [name, v] : k.values) {
            out += quote(name) + QLatin1Char('=');
            switch (v.type) {
            case RegistryValueType::String: out += QStringLiteral("sz:") + quote(v.text); break;
            case RegistryValueType::DWord: out += QStringLiteral("dword:") + QString::number(v.dword); break;
            case RegistryValueType::Binary: out += QStringLiteral("hex:") + QString::fromLatin1(v.bytes.toHex()); break;
            }
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// Fills d line by line; current is the position of the key that the next value lines belong to.
// The first bad line ends the work with its number and reason in d.error, and the keys read before
// it stay in d.
bool parse(const QString& text, RegistryHive::Data& d)
{
    d.keys.clear();
    int current = -1;
    int lineNo = 0;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        auto fail = [&](const char* why) {
            d.error = QStringLiteral("line %1: %2").arg(lineNo).arg(QLatin1String(why));
            return false;
        };
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return fail("key without closing bracket");
            const QString path = RegistryHive::normaliseKey(line.mid(1, line.size() - 2));
            if (path.isEmpty())
                return fail("empty key");
            // A header that comes again, in whatever case, goes on filling the first key of that
            // path.
            current = d.find(path);
            if (current < 0) {
                d.keys.append({path, {}});
                current = int(d.keys.size()) - 1;
            }
            continue;
        }
        if (current < 0)
            return fail("value outside a key");
        qsizetype pos = 0;
        QString name;
        if (!unquote(line, pos, name))
            return fail("bad value name");
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        if (pos >= line.size() || line[pos] != QLatin1Char('='))
            return fail("missing '='");
        ++pos;
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        // The first colon after the equals sign ends the type, so colons in the name or in quoted
        // data do no harm: "Port"=DWORD:0x1F splits into dword and 0x1F, which is stored as 31.
        const qsizetype colon = line.indexOf(QLatin1Char(':'), pos);
        if (colon < 0)
            return fail("missing type");
        const QString type = line.mid(pos, colon - pos).trimmed().toLower();
        const QString data = line.mid(colon + 1).trimmed();
        RegistryValue v;
        if (type == QLatin1String("sz")) {
            // The type is not set here: this branch relies on a new RegistryValue being a string.
            // Text after the closing quote is an error.
            qsizetype p = 0;
            if (!unquote(data, p, v.text) || p != data.size())
                return fail("bad string");
        } else if (type == QLatin1String("dword")) {
            bool ok = false;
            v.type = RegistryValueType::DWord;
            v.dword = data.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? data.mid(2).toUInt(&ok, 16)
                                                                                 : data.toUInt(&ok, 10);
            // The conversion also fails beyond 32 bits: 4294967295 is accepted, 4294967296 is not.
            if (!ok)
                return fail("bad dword");
        } else if (type == QLatin1String("hex")) {
            v.type = RegistryValueType::Binary;
            const QByteArray hex = data.toLatin1();
            if (hex.size() % 2 != 0)
                return fail("bad binary");
            // fromHex() would skip characters that are not hex digits without a word, so they are
            // refused first. The cast is needed because isxdigit() is undefined for a negative
            // char.
            for (char c : hex)
                if (!std::isxdigit(static_cast<unsigned char>(c)))
                    return fail("bad binary");
            v.bytes = QByteArray::fromHex(hex);
        } else {
            return fail("unknown type");
        }
        auto& values = d.keys[current].values;
        bool replaced = false;
        // A name given twice keeps its first place and takes the last value.
        for (auto& nv : values)
            if (nv.first.compare(name, Qt::CaseInsensitive) == 0) {
                nv.second = v;
                replaced = true;
            }
        if (!replaced)
            values.append({name, v});
    }
    return true;
}

// The user's hive left open to others by an older run is narrowed the first
// time it is read.
void narrowUserHive(const QString& path)
{
    if (path == RegistryHive::hiveFilePath(Hive::User)) {
        narrowToPrivate(QFileInfo(path).path());
        narrowToPrivate(path);
    }
}

RegistryHive::Data parseBytes(const QString& path, const QByteArray& bytes)
{
    RegistryHive::Data d;
    if (!parse(QString::fromUtf8(bytes), d))
        trace(QStringLiteral("Registry hive %1 does not parse (%2); left untouched").arg(path, d.error));
    return d;
}

// The hive as it is on disk now, read afresh: the base of a change.
RegistryHive::Data loadForChange(const QString& path)
{
    RegistryHive::Data d;
    QFile f(path);
    // A missing file is an empty hive without an error, which lets modify() create it. One that
    // exists but cannot be opened sets the error, so it is not taken for an empty hive and
    // overwritten.
    if (!f.exists())
        return d;
    narrowUserHive(path);
    if (!f.open(QIODevice::ReadOnly)) {
        d.error = QStringLiteral("cannot read: %1").arg(f.errorString());
        return d;
    }
    return parseBytes(path, f.readAll());
}

// Settings are looked up in the hives many times for each screen; a hive is
// parsed once for each change on disk.
TypedFileReadCache<RegistryHive::Data>& hiveCache()
{
    static TypedFileReadCache<RegistryHive::Data> cache;
    return cache;
}

// The hive as it is on disk now, for reading.
std::shared_ptr<const RegistryHive::Data> load(const QString& path)
{
    const auto r = hiveCache().read(path, [&](const QByteArray& bytes) {
        narrowUserHive(path);
        RegistryHive::Data d = parseBytes(path, bytes);
        d.buildIndex();
        return d;
    });
    // Without parsed data the caller still gets a hive and not null: an empty one, with the error
    // set only if the file could not be read.
    if (r.parsed)
        return r.parsed;
    auto d = std::make_shared<RegistryHive::Data>();
    if (r.state == FileReadCache::State::Unreadable) {
        narrowUserHive(path);
        d->error = QStringLiteral("cannot read: %1").arg(r.error);
    }
    return d;
}

// Climbs to the nearest level that exists and asks whether that can be written, as missing folders
// would be made from there. With only /a present, /a/b/c is judged by /a. The root is its own
// parent, so the climb gives up there instead of looping.
bool writableFolder(const QString& folder)
{
    QString probe = folder;
    while (!probe.isEmpty() && !QFileInfo::exists(probe))
        probe = QFileInfo(probe).path() == probe ? QString() : QFileInfo(probe).path();
    return !probe.isEmpty() && ::access(QFile::encodeName(probe).constData(), W_OK) == 0;
}

} // namespace

RegistryHive::RegistryHive(Hive hive)
    : m_path(hiveFilePath(hive))
{
}

RegistryHive::RegistryHive(const QString& filePath)
    : m_path(filePath)
{
}

QString RegistryHive::hiveFilePath(Hive hive)
{
    if (hive == Hive::Machine)
        return machineRoot() + QStringLiteral("/registry/machine.reg");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/quovane400/user.reg");
}

// The folder must be writable even when the file is, because modify() puts its lock file there and
// QSaveFile writes a temporary file beside the target before renaming it.
bool RegistryHive::isWritable() const
{
    const QFileInfo fi(m_path);
    if (fi.exists() && ::access(QFile::encodeName(m_path).constData(), W_OK) != 0)
        return false;
    return writableFolder(fi.path());
}

QString RegistryHive::loadError() const
{
    return load(m_path)->error;
}

// Turns slashes into backslashes and drops empty parts: /A//B/ becomes A\B, and separators alone
// become an empty key. Case is kept. Paths from the file and keys from callers both pass through
// here, so find() and the prefix tests can compare them directly.
QString RegistryHive::normaliseKey(const QString& key)
{
    QString k = key;
    k.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return k.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

namespace {

// Equal as the file holds them: a value keeps only the field of its type.
bool sameValue(const RegistryValue& a, const RegistryValue& b)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case RegistryValueType::String:
        return a.text == b.text;
    case RegistryValueType::DWord:
        return a.dword == b.dword;
    case RegistryValueType::Binary:
        return a.bytes == b.bytes;
    }
    return false;
}

// Read, change and write back the hive under its lock file. `change` returns
// false to abandon the write (and the operation).
template <typename F>
bool modify(const QString& path, F change)
{
    const QFileInfo fi(path);
    if (!writableFolder(fi.path()) || (fi.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0))
        return false;
    const bool userHive = path == RegistryHive::hiveFilePath(Hive::User);
    // The user's hive lives in a folder of its own (0700); the machine
    // hive's folder must stay open to the users who read it.
    QStringList madeLevels;
    // Missing levels are noted before they are made, as afterwards nothing tells them from folders
    // that were there already. Only the new ones get their permissions set below, whatever the
    // umask.
    for (QString level = fi.path(); !level.isEmpty() && !QFileInfo::exists(level);
         level = QFileInfo(level).path())
        madeLevels << level;
    if (userHive ? !ensurePrivateFolder(fi.path()) : !QDir().mkpath(fi.path()))
        return false;
    if (!userHive)
        for (const QString& level : std::as_const(madeLevels))
            QFile::setPermissions(level, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                             | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // The lock file lies beside the hive, so the folder has to exist by now. The wait ends after 5
    // seconds, and a lock older than 10 seconds counts as stale.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return false;
    // Read only once the lock is held: a copy read earlier could lack what another process has
    // just written, and saving it would undo that change.
    RegistryHive::Data d = loadForChange(path);
    if (!d.error.isEmpty())
        return false;
    bool changed = false;
    if (!change(d, changed))
        return false;
    if (!changed)
        return true;
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a failed write; commit() then returns false and the old file stays in
    // place.
    out.write(serialise(d).toUtf8());
    const bool committed = out.commit();
    hiveCache().drop(path);
    if (!committed)
        return false;
    // The user's own hive is nobody else's business; the machine hive keeps
    // the permissions its installer gave it (others must read it).
    if (userHive)
        narrowToPrivate(path);
    else if (isNew)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace

bool RegistryHive::keyExists(const QString& key) const
{
    const QString k = normaliseKey(key);
    return !k.isEmpty() && load(m_path)->find(k) >= 0;
}

bool RegistryHive::createKey(const QString& key, bool* created)
{
    if (created)
        *created = false;
    const QString k = normaliseKey(key);
    if (k.isEmpty())
        return false;
    // Adds the missing levels, parents first. If a is stored and A\B is asked for, the walk finds
    // a, takes over its spelling and appends a\B. A key that exists already is a success without a
    // rewrite.
    return modify(m_path, [&](Data& d, bool& changed) {
        const QStringList parts = k.split(QLatin1Char('\\'));
        QString path;
        for (const QString& p : parts) {
            path = path.isEmpty() ? p : path + QLatin1Char('\\') + p;
            if (d.find(path) < 0) {
                // Keep the case of an existing parent.
                d.keys.append({path, {}});
                changed = true;
                // Only the last level is as long as the whole key, so created speaks of the key
                // itself and not of its parents.
                if (path.size() == k.size() && created)
                    *created = true;
            } else {
                path = d.keys[d.find(path)].path;
            }
        }
        return true;
    });
}

bool RegistryHive::deleteKey(const QString& key)
{
    const QString k = normaliseKey(key);
    if (k.isEmpty())
        return false;
    return modify(m_path, [&](Data& d, bool& changed) {
        if (d.find(k) < 0)
            return false;
        // The backslash keeps siblings apart: deleting A\B takes A\B\C with it but leaves A\BC.
        const QString prefix = k + QLatin1Char('\\');
        d.keys.removeIf([&](const Data::Key& e) {
            return e.path.compare(k, Qt::CaseInsensitive) == 0 || e.path.startsWith(prefix, Qt::CaseInsensitive);
        });
        changed = true;
        return true;
    });
}

// Takes the part that follows the prefix from each deeper path, once for each name: for A, the
// paths A\B and A\B\C both give B. An empty key lists the top level; a missing key gives an empty
// list, as does one without children.
QStringList RegistryHive::subKeys(const QString& key) const
{
    const QString k = normaliseKey(key);
    // Holding the pointer keeps the snapshot alive while d refers to it, even if a write drops it
    // from the cache meanwhile.
    const auto held = load(m_path);
    const Data& d = *held;
    QStringList out;
    const QString prefix = k.isEmpty() ? QString() : k + QLatin1Char('\\');
    for (const auto& e : d.keys) {
        if (!e.path.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString rest = e.path.mid(prefix.size());
        const QString child = rest.section(QLatin1Char('\\'), 0, 0);
        if (!child.isEmpty() && !out.contains(child, Qt::CaseInsensitive))
            out.append(child);
    }
    return out;
}

QStringList RegistryHive::valueNames(const QString& key) const
{
    const auto held = load(m_path);
    const Data& d = *held;
    const int i = d.find(normaliseKey(key));
    QStringList out;
    if (i >= 0)
        for (const auto& nv : d.keys[i].values)
            out.append(nv.first);
    return out;
}

std::optional<RegistryValue> RegistryHive::value(const QString& key, const QString& name) const
{
    const auto held = load(m_path);
    const Data& d = *held;
    const int i = d.find(normaliseKey(key));
    if (i < 0)
        return std::nullopt;
    for (const auto& nv : d.keys[i].values)
        if (nv.first.compare(name, Qt::CaseInsensitive) == 0)
            return nv.second;
    return std::nullopt;
}

// The key must exist already, so createKey() comes first for a new one. A new name is appended; a
// known one keeps its place and spelling, and another type counts as a change.
bool RegistryHive::setValue(const QString& key, const QString& name, const RegistryValue& value)
{
    const QString k = normaliseKey(key);
    return modify(m_path, [&](Data& d, bool& changed) {
        const int i = d.find(k);
        if (i < 0)
            return false;
        for (auto& nv : d.keys[i].values)
            if (nv.first.compare(name, Qt::CaseInsensitive) == 0) {
                // The same value again (a start notes its version every
                // time) leaves the file as it is: no rewrite, no sync.
                if (!sameValue(nv.second, value)) {
                    nv.second = value;
                    changed = true;
                }
                return true;
            }
        d.keys[i].values.append({name, value});
        changed = true;
        return true;
    });
}

bool RegistryHive::deleteValue(const QString& key, const QString& name)
{
    const QString k = normaliseKey(key);
    return modify(m_path, [&](Data& d, bool& changed) {
        const int i = d.find(k);
        if (i < 0)
            return false;
        const auto n = d.keys[i].values.removeIf(
            [&](const auto& nv) { return nv.first.compare(name, Qt::CaseInsensitive) == 0; });
        changed = n > 0;
        // Deleting a name that is not there is a failure, unlike setting a value that is already
        // equal.
        return changed;
    });
}

// Types are not converted: a value of another type gives false, just as a missing one does, and
// out keeps what it held. readDWord() and readBinary() follow the same rule.
bool RegistryHive::readString(const QString& key, const QString& name, QString& out) const
{
    const auto v = value(key, name);
    if (!v || v->type != RegistryValueType::String)
        return false;
    out = v->text;
    return true;
}

bool RegistryHive::writeString(const QString& key, const QString& name, const QString& text)
{
    RegistryValue v;
    v.text = text;
    return setValue(key, name, v);
}

bool RegistryHive::readDWord(const QString& key, const QString& name, quint32& out) const
{
    const auto v = value(key, name);
    if (!v || v->type != RegistryValueType::DWord)
        return false;
    out = v->dword;
    return true;
}

bool RegistryHive::writeDWord(const QString& key, const QString& name, quint32 d)
{
    RegistryValue v;
    // The type has to be set along with the data, because sameValue() and serialise() look only at
    // the field it names.
    v.type = RegistryValueType::DWord;
    v.dword = d;
    return setValue(key, name, v);
}

bool RegistryHive::readBinary(const QString& key, const QString& name, QByteArray& out) const
{
    const auto v = value(key, name);
    if (!v || v->type != RegistryValueType::Binary)
        return false;
    out = v->bytes;
    return true;
}

bool RegistryHive::writeBinary(const QString& key, const QString& name, const QByteArray& bytes)
{
    RegistryValue v;
    v.type = RegistryValueType::Binary;
    v.bytes = bytes;
    // An empty array can be stored too: it is written as hex: with no digits, and parse() reads
    // that back as empty bytes.
    return setValue(key, name, v);
}

} // namespace qv::platform
