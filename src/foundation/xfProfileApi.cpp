/*
 * Reads and writes INI settings as text, with numbers kept in decimal. Both getters ask with an
 * empty default and use the copied length to tell a stored value from an absent one. In the absent
 * case they call xfProfileWriteString, so even a read can change the file.
 */
#include "foundation/xfProfileApi.h"

#include "platform/PrivateProfile.h"

#include <cstdlib>

namespace {

// Paths are limited as the stored files have always been (259 characters).
QString limited(const QString& path)
{
    return path.left(259);
}

} // namespace

long xfProfileGetInt(const QString& path, const QString& section, const QString& key, long def)
{
    int copied = 0;
    const QString text =
        qv::platform::getPrivateProfileString(section, key, QString(), limited(path), 4096, &copied);
    // Text that is no number gives 0, not def, and parsing stops at the first stray character:
    // "12ab" reads as 12.
    if (copied > 0)
        return std::strtol(text.toLatin1().constData(), nullptr, 10);
    xfProfileWriteString(path, section, key, QString::number(def));
    return def;
}

QString xfProfileGetString(const QString& path, const QString& section, const QString& key, const QString& def)
{
    int copied = 0;
    const QString text =
        qv::platform::getPrivateProfileString(section, key, QString(), limited(path), 4096, &copied);
    if (copied > 0)
        return text;
    // The cut value is both stored and returned, so caller and file agree.
    const QString value = def.left(4095);
    xfProfileWriteString(path, section, key, value);
    return value;
}

void xfProfileWriteInt(const QString& path, const QString& section, const QString& key, long value)
{
    xfProfileWriteString(path, section, key, QString::number(value));
}

void xfProfileWriteString(const QString& path, const QString& section, const QString& key, const QString& value)
{
    qv::platform::writePrivateProfileString(section, key, value, limited(path));
}
