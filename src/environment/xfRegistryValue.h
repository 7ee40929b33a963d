#pragma once

#include "platform/RegistryHive.h"

#include <QString>

// One string value of a registry hive, read and written by its full path
// ("key\subkey\value name"). Every operation opens the hive file afresh, so
// nothing stays open between calls.
class xfRegistryValue
{
public:
    xfRegistryValue() = default;

    // Sets up the value and reads it at once. Leading backslashes of `path`
    // are ignored; a path without a backslash names a value of the root key.
    void Open(const QString& path, const QString& defaultValue, int alwaysRead,
              qv::platform::Hive root = qv::platform::Hive::User);
    // Reads the hive: the value, or the default when the key or the value is
    // missing (the missing flag is then set).
    QString Read();
    // The cached value when loaded and not always-read, else Read().
    QString GetValue();
    // Stores and writes `value` unless it equals the cached value (and
    // always-read is off).
    void SetValue(const QString& value);
    // Creates the key when needed and writes the value as a string.
    void Write();

    bool IsMissing() const { return m_missing != 0; }
    bool IsLoaded() const { return m_loaded != 0; }
    const QString& GetKeyPath() const { return m_keyPath; }
    const QString& GetValueName() const { return m_valueName; }
    qv::platform::Hive GetRoot() const { return m_root; }

private:
    qv::platform::Hive m_root = qv::platform::Hive::User;
    QString m_valueName;
    QString m_keyPath;
    int m_missing = 0;
    QString m_value;
    QString m_default;
    int m_loaded = 0;
    int m_alwaysRead = 0;
};
