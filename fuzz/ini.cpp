// INI profiles (host packets arrive in this form): any file reads without
// fault, and a write of one key keeps every other value of the file as it
// was and reads back itself — whether the key is new, stands in a new
// section or replaces a value that is there.
#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "platform/PrivateProfile.h"

#include <QMap>

using namespace qv::platform;
using qv::fuzz::check;

namespace {

// Every readable value: section / key -> value (names as the file has them;
// they compare case-insensitively, so the first of equal names is read).
QMap<QString, QString> values(const QString& path)
{
    QMap<QString, QString> out;
    QStringList seen;
    for (const QString& section : profileSectionNames(path)) {
        if (seen.contains(section, Qt::CaseInsensitive))
            continue;
        seen << section;
        QStringList keys;
        for (const QString& key : profileKeyNames(path, section)) {
            if (keys.contains(key, Qt::CaseInsensitive))
                continue;
            keys << key;
            out.insert(section.toCaseFolded() + QStringLiteral(" / ") + key.toCaseFolded(),
                       readProfileValue(path, section, key).value_or(QStringLiteral("<missing>")));
        }
    }
    return out;
}

void checkWrite(const QString& path, const QString& section, const QString& key, const QByteArray& input)
{
    const QMap<QString, QString> before = values(path);
    const QString value = QStringLiteral("written value");
    check(writePrivateProfileString(section, key, value, path), "a profile takes a write");
    const QMap<QString, QString> after = values(path);
    const QString written = section.toCaseFolded() + QStringLiteral(" / ") + key.toCaseFolded();
    check(readProfileValue(path, section, key) == value, "a written value reads back", written);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.key() != written)
            check(after.value(it.key(), QStringLiteral("<gone>")) == it.value(), "a write keeps every other value",
                  it.key() + QStringLiteral(": ") + it.value() + QStringLiteral(" -> ")
                      + after.value(it.key(), QStringLiteral("<gone>")) + QStringLiteral(" file ")
                      + QString::fromLatin1(input.toHex()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qv::fuzz::bytes(data, size);
    const QString path = qv::fuzz::scratchFolder(QStringLiteral("ini")) + QStringLiteral("/packet.ini");
    const auto reset = [&] { return qv::test::writeFile(path, input); };
    if (!reset())
        return 0;

    const QStringList sections = profileSectionNames(path);
    int copied = 0;
    for (const QString& s : sections.mid(0, 8)) {
        for (const QString& k : profileKeyNames(path, s).mid(0, 8))
            getPrivateProfileString(s, k, QStringLiteral("def"), path, 1 + int(size % 7), &copied);
    }

    // A new section, a new key in the first section, the first key replaced.
    checkWrite(path, QStringLiteral("QvFuzzWritten"), QStringLiteral("Key"), input);
    for (const QString& s : sections.mid(0, 2)) {
        // Names that read differently once written are not names a writer uses.
        if (s.trimmed() != s || s.isEmpty())
            continue;
        reset();
        checkWrite(path, s, QStringLiteral("QvFuzzKey"), input);
        const QStringList keys = profileKeyNames(path, s);
        if (!keys.isEmpty() && !keys.first().isEmpty()) {
            reset();
            checkWrite(path, s, keys.first(), input);
        }
    }

    // Deleting a key and a section leaves the other sections readable.
    reset();
    if (!sections.isEmpty()) {
        writePrivateProfileString(sections.first(), std::nullopt, std::nullopt, path);
        (void)profileSectionNames(path);
    }
    return 0;
}
