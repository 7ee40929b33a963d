/*
 * Keeps one text value of a registry hive together with a cached copy. Open splits the path into
 * key and value name, resets the cache and reads; GetValue and SetValue then rely on the cache
 * unless always-read is set, and Write passes the cached text to the hive.
 */
#include "environment/xfRegistryValue.h"

using qv::platform::Hive;
using qv::platform::RegistryHive;

namespace {

QString trimBackslashes(QString text, bool leading, bool trailing)
{
    if (leading)
        while (text.startsWith(QLatin1Char('\\')))
            text.remove(0, 1);
    if (trailing)
        while (text.endsWith(QLatin1Char('\\')))
            text.chop(1);
    return text;
}

} // namespace

void xfRegistryValue::Open(const QString& path, const QString& defaultValue, int alwaysRead, Hive root)
{
    m_root = root;
    m_alwaysRead = alwaysRead;
    m_default = defaultValue;
    m_value.clear();
    m_missing = 0;
    m_loaded = 0;

    // "\Software\App\Size" loses its first backslash and splits at the last one into the key
    // "Software\App" and the name "Size".
    const QString trimmed = trimBackslashes(path, true, false);
    const int last = trimmed.lastIndexOf(QLatin1Char('\\'));
    if (last < 0) {
        m_keyPath.clear();
        m_valueName = trimmed;
    } else {
        m_keyPath = trimBackslashes(trimmed.left(last), false, true);
        m_valueName = trimBackslashes(trimmed.mid(last + 1), true, true);
    }
    Read();
}

QString xfRegistryValue::Read()
{
    RegistryHive hive(m_root);
    QString text;
    // The default is returned but not cached, so after a miss in Open, GetValue asks the hive
    // again until a value has been read or written.
    if (!hive.readString(m_keyPath, m_valueName, text)) {
        m_missing = 1;
        return m_default;
    }
    // A value ends at its first NUL, as a terminated text would.
    const int nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    m_value = text;
    m_missing = 0;
    m_loaded = 1;
    return m_value;
}

QString xfRegistryValue::GetValue()
{
    if (m_loaded && !m_alwaysRead)
        return m_value;
    return Read();
}

void xfRegistryValue::SetValue(const QString& value)
{
    if (value == m_value && !m_alwaysRead)
        return;
    m_value = value;
    Write();
}

void xfRegistryValue::Write()
{
    RegistryHive hive(m_root);
    if (!hive.createKey(m_keyPath))
        return;
    if (hive.writeString(m_keyPath, m_valueName, m_value))
        m_loaded = 1;
}
