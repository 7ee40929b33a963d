/*
 * Finds the version record embedded in a program file and turns it into string tables and packed
 * version numbers. readVersionRecord maps or reads the file, searches the record's ELF section
 * first and then the whole file, and hands each marker hit to parseVersionRecord, which accepts or
 * rejects it. A successful parse ends in versionNumbers, which fills the numeric fields. The
 * functions keep no state between calls; userDefaultLanguage yields an identifier of the kind
 * chooseVersionTable takes.
 */
#include "platform/VersionRecord.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <elf.h>

#include <cstring>

namespace qv::platform {

// Decoded anew on each call. The result has to equal the bytes that open the string literal in
// QV_VERSION_RECORD, so this table and the macro must change together.
QByteArray versionRecordMarker()
{
    // The marker, each byte XOR 0x5A.
    static const unsigned char hidden[] = {0x25, 0x0b, 0x0c, 0x0c, 0x1f, 0x08, 0x09, 0x13, 0x15,
                                           0x14, 0x08, 0x1f, 0x19, 0x15, 0x08, 0x1e, 0x5b};
    QByteArray m;
    m.reserve(sizeof hidden);
    for (unsigned char c : hidden)
        m.append(char(c ^ 0x5A));
    return m;
}

void versionNumbers(const QString& dotted, quint32& ms, quint32& ls)
{
    quint16 p[4] = {0, 0, 0, 0};
    const QStringList parts = dotted.trimmed().split(QRegularExpression(QStringLiteral("[.,]")));
    // toUInt gives 0 for a part that is not a plain number, such as "3b", and the cast keeps the
    // low 16 bits, so 65537 becomes 1.
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        p[i] = quint16(parts[i].trimmed().toUInt());
    // Widened before the shift: a quint16 would be promoted to a signed int, which a part of 32768
    // or more would overflow.
    ms = (quint32(p[0]) << 16) | p[1];
    ls = (quint32(p[2]) << 16) | p[3];
}

namespace {

// Undoes the escaping of one value. "\n" becomes a line feed, a backslash before another character
// yields that character, and a lone backslash at the end is kept.
QString unescape(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            ++i;
            out += s[i] == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : s[i];
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

// One malformed line rejects the whole text, which lets readVersionRecord step over a chance match
// of the marker and search on.
std::optional<VersionRecord> parseVersionRecord(QByteArrayView text)
{
    const QByteArray marker = versionRecordMarker();
    if (!text.startsWith(marker))
        return std::nullopt;
    QByteArrayView body = text.sliced(marker.size());
    // The NUL is required: without it the text may be cut off, and no partial record is returned.
    const qsizetype end = body.indexOf('\0');
    if (end < 0)
        return std::nullopt;
    body = body.first(end);

    VersionRecord r;
    QString fixedFile, fixedProduct;
    bool sawSomething = false;
    for (const QString& raw : QString::fromUtf8(body).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() == 10) {
            bool ok = false;
            // "[000004B0]" gives id 0x000004B0, hence language 0 and code page 0x04B0 (1200).
            const uint id = line.mid(1, 8).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            r.tables.append({quint16(id >> 16), quint16(id & 0xFFFF), {}});
            sawSomething = true;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return std::nullopt;
        const QString name = line.left(eq);
        // Unescaping comes after the split into lines, so an escaped line feed stays inside its
        // value.
        const QString value = unescape(line.mid(eq + 1));
        sawSomething = true;
        // The two fixed names are recognised wherever they stand and never enter a table. Other
        // names before the first table header are dropped; a name repeated within a table keeps
        // its last value.
        if (name == QLatin1String("FixedVersion"))
            fixedFile = value;
        else if (name == QLatin1String("FixedProductVersion"))
            fixedProduct = value;
        else if (!r.tables.isEmpty())
            r.tables.last().strings.insert(name, value);
    }
    if (!sawSomething)
        return std::nullopt;
    // A missing string leaves the text empty, which versionNumbers turns into 0.
    if (fixedFile.isEmpty() && !r.tables.isEmpty())
        fixedFile = r.tables.first().strings.value(QStringLiteral("FileVersion"));
    if (fixedProduct.isEmpty() && !r.tables.isEmpty())
        fixedProduct = r.tables.first().strings.value(QStringLiteral("ProductVersion"));
    versionNumbers(fixedFile, r.fileVersionMS, r.fileVersionLS);
    versionNumbers(fixedProduct, r.productVersionMS, r.productVersionLS);
    return r;
}

namespace {

// The bytes of the ELF section ".qv_version" (where the record macro puts
// it) of a mapped 64-bit ELF file, found through the section headers; empty
// when the file is not such a file or has no such section. A program's
// own record is then read without going through all of its bytes.
QByteArrayView elfVersionSection(QByteArrayView bytes)
{
    // Compares by subtraction because offset + length, both read from the file, could wrap around.
    const auto inside = [&](quint64 offset, quint64 length) {
        return offset <= quint64(bytes.size()) && length <= quint64(bytes.size()) - offset;
    };
    Elf64_Ehdr header;
    if (!inside(0, sizeof header))
        return {};
    // Copied out rather than cast, since the bytes of a view need not be aligned for the
    // structure.
    std::memcpy(&header, bytes.data(), sizeof header);
    // These checks put the whole section header table inside the file and the name table's index
    // below e_shnum, which section() relies on as it does no checking itself.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum
        || !inside(header.e_shoff, quint64(header.e_shnum) * sizeof(Elf64_Shdr)))
        return {};
    const auto section = [&](int index) {
        Elf64_Shdr s;
        std::memcpy(&s, bytes.data() + header.e_shoff + quint64(index) * sizeof s, sizeof s);
        return s;
    };
    const Elf64_Shdr names = section(header.e_shstrndx);
    if (!inside(names.sh_offset, names.sh_size))
        return {};
    static const char wanted[] = ".qv_version";
    for (int i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr s = section(i);
        // A NOBITS section occupies no bytes in the file. The test of sh_name comes before the
        // subtraction, which would otherwise wrap.
        if (s.sh_type == SHT_NOBITS || s.sh_name >= names.sh_size || names.sh_size - s.sh_name < sizeof wanted)
            continue;
        // sizeof counts the closing NUL, so 12 bytes are compared and a longer name with the same
        // beginning does not match.
        if (std::memcmp(bytes.data() + names.sh_offset + s.sh_name, wanted, sizeof wanted) != 0)
            continue;
        if (!inside(s.sh_offset, s.sh_size))
            return {};
        return bytes.sliced(qsizetype(s.sh_offset), qsizetype(s.sh_size));
    }
    return {};
}

} // namespace

std::optional<VersionRecord> readVersionRecord(const QString& filePath)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Declared outside the branch because bytes may point into it until the function returns. The
    // parsed record holds its own strings and outlives both buffer and mapping.
    QByteArray owned;
    QByteArrayView bytes;
    if (uchar* p = f.map(0, f.size()))
        bytes = QByteArrayView(reinterpret_cast<const char*>(p), f.size());
    else {
        owned = f.readAll(); // files that cannot be mapped (/proc, pipes)
        bytes = owned;
    }
    const QByteArray marker = versionRecordMarker();
    // The section of a program built with the record macro first; a file
    // without it (another format, a record placed elsewhere) is searched.
    const QByteArrayView section = elfVersionSection(bytes);
    for (qsizetype at = section.indexOf(marker); at >= 0; at = section.indexOf(marker, at + 1))
        if (auto r = parseVersionRecord(section.sliced(at)))
            return r;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = bytes.indexOf(marker, from);
        if (at < 0)
            return std::nullopt;
        // Records are small; look at most 64 KB past the marker.
        if (auto r = parseVersionRecord(bytes.sliced(at, qMin<qsizetype>(bytes.size() - at, 65536))))
            return r;
        // Advances a single byte past a rejected hit, so a real marker that follows closely is
        // still found.
        from = at + 1;
    }
}

quint16 userDefaultLanguage()
{
    struct Map {
        QLocale::Language language;
        QLocale::Territory territory; // AnyTerritory: any
        quint16 id;
    };
    // The first match wins, so a row for a territory must stand before its language's AnyTerritory
    // row: Swiss German gets 0x0807, German elsewhere than Switzerland and Austria 0x0407.
    static const Map table[] = {
        {QLocale::Italian, QLocale::Switzerland, 0x0810},  {QLocale::Italian, QLocale::AnyTerritory, 0x0410},
        {QLocale::German, QLocale::Switzerland, 0x0807},   {QLocale::German, QLocale::Austria, 0x0C07},
        {QLocale::German, QLocale::AnyTerritory, 0x0407},  {QLocale::English, QLocale::UnitedKingdom, 0x0809},
        {QLocale::English, QLocale::AnyTerritory, 0x0409}, {QLocale::French, QLocale::Switzerland, 0x100C},
        {QLocale::French, QLocale::AnyTerritory, 0x040C},  {QLocale::Spanish, QLocale::AnyTerritory, 0x0C0A},
        {QLocale::Portuguese, QLocale::Brazil, 0x0416},    {QLocale::Portuguese, QLocale::AnyTerritory, 0x0816},
        {QLocale::Dutch, QLocale::AnyTerritory, 0x0413},   {QLocale::Polish, QLocale::AnyTerritory, 0x0415},
    };
    const QLocale l = QLocale::system();
    for (const Map& m : table)
        if (m.language == l.language() && (m.territory == QLocale::AnyTerritory || m.territory == l.territory()))
            return m.id;
    return 0x0409;
}

int chooseVersionTable(const QList<VersionStringTable>& tables, quint16 language)
{
    if (tables.isEmpty())
        return -1;
    // Index of the earliest table whose language satisfies the test, or -1.
    auto first = [&](auto pred) {
        for (int i = 0; i < tables.size(); ++i)
            if (pred(tables[i].language))
                return i;
        return -1;
    };
    // The primary language is compared by the low byte: for 0x0810 with tables 0x0409 and 0x0410,
    // no exact match exists, but 0x10 matches the second, so the result is 1.
    const quint16 primary = language & 0xFF;
    int i = first([&](quint16 l) { return l == language; });
    if (i < 0)
        i = first([&](quint16 l) { return (l & 0xFF) == primary; });
    if (i < 0)
        i = first([](quint16 l) { return l == 0 || (l & 0xFF) == 0; });
    if (i < 0)
        i = first([](quint16 l) { return l == 9 || (l & 0xFF) == 9; });
    return i < 0 ? 0 : i;
}

} // namespace qv::platform
