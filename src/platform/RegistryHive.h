#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv::platform {

// The two hives the client keeps: machine-wide facts of the installation and
// the current user's own values.
enum class Hive { Machine, User };

enum class RegistryValueType { String, DWord, Binary };

struct RegistryValue {
    RegistryValueType type = RegistryValueType::String;
    QString text;        // String
    quint32 dword = 0;   // DWord
    QByteArray bytes;    // Binary
};

// One hive kept as a human-readable text file:
//
//   [Software\Quovane\QUOVANE400]
//   "InstallDirectory"=sz:"/opt/quovane400"
//   "Count"=dword:16
//   "Blob"=hex:0a0bff
//
// Key paths use "\" between components; keys and value names compare without
// regard to case and keep the case they were created with. Every operation
// works on the file as it is on disk now (read fresh; changes are read,
// modified and written back atomically under a lock file), so short-lived
// objects in several processes see each other's writes. A hive whose folder
// or file is not writable is read-only; a file that does not parse is never
// overwritten (writes fail and the file is left for the user to mend).
class RegistryHive {
public:
    explicit RegistryHive(Hive hive);
    explicit RegistryHive(const QString& filePath);

    // Machine hive: <machineRoot()>/registry/machine.reg (QV_MACHINE_ROOT);
    // user hive: <XDG config>/quovane400/user.reg (XDG_CONFIG_HOME).
    static QString hiveFilePath(Hive hive);

    QString filePath() const { return m_path; }
    bool isWritable() const;
    // Empty when the file parsed (or does not exist yet).
    QString loadError() const;

    bool keyExists(const QString& key) const;
    // Creates the key and its missing parents. `created` tells whether the
    // key itself was new.
    bool createKey(const QString& key, bool* created = nullptr);
    // Deletes the key with all its subkeys and values.
    bool deleteKey(const QString& key);
    QStringList subKeys(const QString& key) const;
    QStringList valueNames(const QString& key) const;

    std::optional<RegistryValue> value(const QString& key, const QString& name) const;
    // Fails when the key is missing (write values only into existing keys).
    bool setValue(const QString& key, const QString& name, const RegistryValue& value);
    bool deleteValue(const QString& key, const QString& name);

    // Conveniences over value()/setValue().
    bool readString(const QString& key, const QString& name, QString& out) const;
    bool writeString(const QString& key, const QString& name, const QString& text);
    bool readDWord(const QString& key, const QString& name, quint32& out) const;
    bool writeDWord(const QString& key, const QString& name, quint32 v);
    bool readBinary(const QString& key, const QString& name, QByteArray& out) const;
    bool writeBinary(const QString& key, const QString& name, const QByteArray& bytes);

    // Splits a key path into its components (either separator, empty
    // components dropped) and joins it back with "\".
    static QString normaliseKey(const QString& key);

    struct Data;

private:
    QString m_path;
};

} // namespace qv::platform
