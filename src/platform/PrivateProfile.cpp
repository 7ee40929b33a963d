#include "platform/PrivateProfile.h"

#include "platform/FileReadCache.h"
#include "platform/Roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace qv::platform {

namespace {

struct ProfileText
{
    QStringList lines;
    bool utf16 = false;   // kept as it was found
    bool utf8Bom = false; // kept as it was found
};

ProfileText decodeText(const QByteArray& raw)
{
    ProfileText t;
    QString text;
    // Exactly one byte-order mark is taken off (and put back on writing); a
    // further one is text of the first line, so that a write never turns
    // that line into something else.
    if (raw.startsWith("\xFF\xFE")) {
        t.utf16 = true;
        QStringDecoder dec(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInitialBom);
        text = dec(raw.mid(2));
    } else {
        t.utf8Bom = raw.startsWith("\xEF\xBB\xBF");
        QByteArray body = t.utf8Bom ? raw.mid(3) : raw;
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        text = dec(body);
        if (dec.hasError()) // an old 8-bit file: take it as Latin-1
            text = QString::fromLatin1(body);
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.lines = text.split(QLatin1Char('\n'));
    if (!t.lines.isEmpty() && t.lines.last().isEmpty())
        t.lines.removeLast();
    return t;
}

ProfileText loadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return decodeText(f.readAll());
}

bool saveText(const QString& path, const ProfileText& t)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text = t.lines.join(QLatin1Char('\n'));
    if (!t.lines.isEmpty())
        text += QLatin1Char('\n');
    QByteArray out;
    if (t.utf16) {
        out = QByteArray("\xFF\xFE", 2);
        out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    } else {
        out = t.utf8Bom ? QByteArray("\xEF\xBB\xBF") + text.toUtf8() : text.toUtf8();
    }
    if (f.write(out) != out.size())
        return false;
    return f.commit();
}

// "[name]" → name (trimmed); nullopt for other lines.
std::optional<QString> sectionOf(const QString& line)
{
    const QString s = line.trimmed();
    if (!s.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const int close = s.indexOf(QLatin1Char(']'));
    return (close < 0 ? s.mid(1) : s.mid(1, close - 1)).trimmed();
}

bool isComment(const QString& line)
{
    const QString s = line.trimmed();
    return s.isEmpty() || s.startsWith(QLatin1Char(';'));
}

// key=value → (key, raw value); nullopt when the line holds no "=".
std::optional<std::pair<QString, QString>> entryOf(const QString& line)
{
    if (isComment(line))
        return std::nullopt;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return std::make_pair(line.left(eq).trimmed(), line.mid(eq + 1));
}

QString unquote(const QString& raw)
{
    QString v = raw.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    return v;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [begin, end) of the body of the first section named `section`;
// begin is the header line's index, or -1 when the section is missing.
std::pair<int, int> sectionRange(const QStringList& lines, const QString& section)
{
    int begin = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const auto s = sectionOf(lines[i]);
        if (!s)
            continue;
        if (begin >= 0)
            return {begin, i};
        if (sameName(*s, section))
            begin = i;
    }
    return {begin, int(lines.size())};
}

// A file as the readers see it: the first section of each name (later ones
// of the same name are not read, as the system's calls do not read them),
// each with its keys in file order and the first value of each key.
struct ParsedProfile
{
    struct Section
    {
        QStringList keys;
        QHash<QString, QString> values; // by case-folded key
        QHash<QString, QString> lines;  // the line of each value, as it stands
    };
    QStringList sectionNames;       // every section header, in file order
    QHash<QString, Section> sections; // by case-folded name

    static ParsedProfile from(const QByteArray& raw)
    {
        ParsedProfile p;
        Section* current = nullptr;
        for (const QString& line : decodeText(raw).lines) {
            if (const auto name = sectionOf(line)) {
                p.sectionNames << *name;
                const QString folded = name->toCaseFolded();
                current = p.sections.contains(folded) ? nullptr : &p.sections[folded];
                continue;
            }
            if (!current)
                continue;
            if (const auto e = entryOf(line)) {
                current->keys << e->first;
                const QString folded = e->first.toCaseFolded();
                if (!current->values.contains(folded)) {
                    current->values.insert(folded, unquote(e->second));
                    current->lines.insert(folded, line);
                }
            }
        }
        return p;
    }
    const Section* section(const QString& name) const
    {
        const auto it = sections.constFind(name.toCaseFolded());
        return it == sections.constEnd() ? nullptr : &*it;
    }
};

// Settings files are looked up many times for each screen; they are parsed
// once for each change on disk.
TypedFileReadCache<ParsedProfile>& profileCache()
{
    static TypedFileReadCache<ParsedProfile> cache;
    return cache;
}

std::shared_ptr<const ParsedProfile> parsedProfile(const QString& path)
{
    const auto r = profileCache().read(path, &ParsedProfile::from);
    if (r.parsed)
        return r.parsed;
    static const auto empty = std::make_shared<const ParsedProfile>();
    return empty;
}

// Writes the file and drops what the readers kept of it.
bool saveProfile(const QString& path, const ProfileText& t)
{
    const bool saved = saveText(path, t);
    profileCache().drop(path);
    return saved;
}

} // namespace

QString profileFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return rootFromEnvironment("QV_PROFILE_ROOT", config + QStringLiteral("/Quovane400"));
}

QString resolveProfilePath(const QString& file)
{
    if (QFileInfo(file).isAbsolute())
        return file;
    return profileFolder() + QLatin1Char('/') + file;
}

std::optional<QString> readProfileValue(const QString& file, const QString& section, const QString& key)
{
    const auto profile = parsedProfile(resolveProfilePath(file));
    const ParsedProfile::Section* s = profile->section(section);
    if (!s)
        return std::nullopt;
    const auto it = s->values.constFind(key.toCaseFolded());
    if (it == s->values.constEnd())
        return std::nullopt;
    return *it;
}

QString getPrivateProfileString(const QString& section, const QString& key, const QString& def,
                                const QString& file, int capacity, int* copied)
{
    const auto v = readProfileValue(file, section, key);
    QString out = v ? *v : def.trimmed();
    if (capacity > 0 && out.size() > capacity - 1)
        out.truncate(capacity - 1);
    if (copied)
        *copied = v ? int(out.size()) : 0;
    return out;
}

QStringList profileSectionNames(const QString& file)
{
    return parsedProfile(resolveProfilePath(file))->sectionNames;
}

QStringList profileKeyNames(const QString& file, const QString& section)
{
    const auto profile = parsedProfile(resolveProfilePath(file));
    const ParsedProfile::Section* s = profile->section(section);
    return s ? s->keys : QStringList();
}

bool writePrivateProfileString(const QString& section, const std::optional<QString>& key,
                               const std::optional<QString>& value, const QString& file)
{
    const QString path = resolveProfilePath(file);
    // A value written as it already stands leaves the file alone: settings
    // read with their defaults are written back on each read.
    if (key && value) {
        const auto profile = parsedProfile(path);
        const ParsedProfile::Section* s = profile->section(section);
        if (s && s->lines.value(key->toCaseFolded()) == *key + QLatin1Char('=') + *value)
            return true;
    }
    ProfileText t = loadText(path);
    auto [begin, end] = sectionRange(t.lines, section);

    if (!key) { // delete the section
        if (begin < 0)
            return true;
        t.lines.erase(t.lines.begin() + begin, t.lines.begin() + end);
        return saveProfile(path, t);
    }

    int found = -1;
    for (int i = begin + 1; begin >= 0 && i < end; ++i) {
        const auto e = entryOf(t.lines[i]);
        if (e && sameName(e->first, *key)) {
            found = i;
            break;
        }
    }
    if (!value) { // delete the key
        if (found < 0)
            return true;
        t.lines.removeAt(found);
        return saveProfile(path, t);
    }

    const QString line = *key + QLatin1Char('=') + *value;
    if (found >= 0) {
        t.lines[found] = line;
    } else if (begin >= 0) {
        // after the section's last entry, before any blank lines that
        // separate it from the next section
        int at = end;
        while (at > begin + 1 && t.lines[at - 1].trimmed().isEmpty())
            --at;
        t.lines.insert(at, line);
    } else {
        t.lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
    }
    return saveProfile(path, t);
}

} // namespace qv::platform
