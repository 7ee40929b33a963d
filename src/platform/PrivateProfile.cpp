#include "platform/PrivateProfile.h"

#include "platform/Roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

ProfileText loadText(const QString& path)
{
    ProfileText t;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return t;
    const QByteArray raw = f.readAll();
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
    const ProfileText t = loadText(resolveProfilePath(file));
    const auto [begin, end] = sectionRange(t.lines, section);
    if (begin < 0)
        return std::nullopt;
    for (int i = begin + 1; i < end; ++i) {
        const auto e = entryOf(t.lines[i]);
        if (e && sameName(e->first, key))
            return unquote(e->second);
    }
    return std::nullopt;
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
    QStringList names;
    for (const QString& line : loadText(resolveProfilePath(file)).lines)
        if (const auto s = sectionOf(line))
            names << *s;
    return names;
}

QStringList profileKeyNames(const QString& file, const QString& section)
{
    const ProfileText t = loadText(resolveProfilePath(file));
    const auto [begin, end] = sectionRange(t.lines, section);
    QStringList keys;
    for (int i = begin + 1; begin >= 0 && i < end; ++i)
        if (const auto e = entryOf(t.lines[i]))
            keys << e->first;
    return keys;
}

bool writePrivateProfileString(const QString& section, const std::optional<QString>& key,
                               const std::optional<QString>& value, const QString& file)
{
    const QString path = resolveProfilePath(file);
    ProfileText t = loadText(path);
    auto [begin, end] = sectionRange(t.lines, section);

    if (!key) { // delete the section
        if (begin < 0)
            return true;
        t.lines.erase(t.lines.begin() + begin, t.lines.begin() + end);
        return saveText(path, t);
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
        return saveText(path, t);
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
    return saveText(path, t);
}

} // namespace qv::platform
