// Registry hive files: any file reads without fault. A file that does not
// parse is never overwritten (every write fails and its bytes stay); on a
// file that parses, a write keeps every value that was there before and
// reads back itself.
#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "platform/RegistryHive.h"

#include <QMap>

using qv::fuzz::check;
using qv::platform::RegistryHive;
using qv::platform::RegistryValue;
using qv::platform::RegistryValueType;

namespace {

QString describe(const RegistryValue& v)
{
    switch (v.type) {
    case RegistryValueType::String: return QStringLiteral("sz:") + v.text;
    case RegistryValueType::DWord: return QStringLiteral("dword:%1").arg(v.dword);
    case RegistryValueType::Binary: return QStringLiteral("hex:") + QString::fromLatin1(v.bytes.toHex());
    }
    return {};
}

// Every value of the hive, by key path and value name (both case-folded, as
// they compare), walking the keys from the root.
void collect(const RegistryHive& hive, const QString& key, QMap<QString, QString>& out, int& budget)
{
    if (--budget < 0)
        return;
    for (const QString& name : hive.valueNames(key))
        if (const auto v = hive.value(key, name))
            out.insert(key.toCaseFolded() + QStringLiteral(" / ") + name.toCaseFolded(), describe(*v));
    for (const QString& child : hive.subKeys(key))
        collect(hive, key.isEmpty() ? child : key + QLatin1Char('\\') + child, out, budget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qv::fuzz::bytes(data, size);
    const QString path = qv::fuzz::scratchFolder(QStringLiteral("hive")) + QStringLiteral("/user.reg");
    if (!qv::test::writeFile(path, input))
        return 0;
    RegistryHive hive(path);
    const QString error = hive.loadError();
    const QString key = QStringLiteral("Software\\QvFuzz\\Written");

    if (!error.isEmpty()) {
        check(!hive.createKey(key), "a hive that does not parse refuses a new key", error);
        check(!hive.setValue(QStringLiteral("Software"), QStringLiteral("x"), RegistryValue{}),
              "a hive that does not parse refuses a value", error);
        check(!hive.deleteKey(QStringLiteral("Software")), "a hive that does not parse refuses a delete", error);
        check(qv::test::readFile(path) == input, "a hive that does not parse is left as it was", error);
        return 0;
    }

    int budget = 400;
    QMap<QString, QString> before;
    collect(hive, QString(), before, budget);
    if (budget < 0)
        return 0; // too many keys to walk twice

    check(hive.createKey(key), "a hive that parses takes a new key");
    check(hive.writeString(key, QStringLiteral("Text"), QStringLiteral("a \"quoted\"\\ value\n\x01")),
          "a hive that parses takes a string");
    check(hive.writeBinary(key, QStringLiteral("Blob"), input.left(16)), "a hive that parses takes bytes");
    check(hive.loadError().isEmpty(), "a hive written by the client parses", hive.loadError());

    budget = 800;
    QMap<QString, QString> after;
    collect(hive, QString(), after, budget);
    const QString written = key.toCaseFolded() + QStringLiteral(" / ");
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.key() != written + QStringLiteral("text") && it.key() != written + QStringLiteral("blob"))
            check(after.value(it.key()) == it.value(), "a write keeps every earlier value",
                  it.key() + QStringLiteral(" was ") + it.value() + QStringLiteral(" now ") + after.value(it.key()));
    QString text;
    check(hive.readString(key, QStringLiteral("Text"), text) && text == QStringLiteral("a \"quoted\"\\ value\n\x01"),
          "a written string reads back", text);
    QByteArray blob;
    check(hive.readBinary(key, QStringLiteral("Blob"), blob) && blob == input.left(16), "written bytes read back");
    return 0;
}
