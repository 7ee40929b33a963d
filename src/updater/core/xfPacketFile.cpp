/*
 * Reads the per-component sections of a downloaded package description, looking each key up by the
 * component's name and falling back to a default when it is absent. Each getter also overwrites
 * its "last" value, so those can belong to different components.
 */
#include "updater/core/xfPacketFile.h"

#include "foundation/xfProfileApi.h"

#include <stdexcept>

QString xfPacketFile::GetComponent(int index) const
{
    if (index < 0 || index >= GetComponentCount())
        throw std::invalid_argument("xfPacketFile::GetComponent: index outside the component list");
    return GetComponentName(index);
}

QString xfPacketFile::GetFileName(const QString& component)
{
    m_lastFileName = xfProfileGetString(GetPath(), component, QStringLiteral("NomeFile"), component);
    return m_lastFileName;
}

QString xfPacketFile::GetFileVersion(const QString& component)
{
    m_lastFileVersion = xfProfileGetString(GetPath(), component, QStringLiteral("FileVersion"), QStringLiteral("1.0.0.1"));
    return m_lastFileVersion;
}

QString xfPacketFile::GetCreationDate(const QString& component)
{
    // The default "0" sorts before any fourteen-digit stamp, so a component without a date never
    // counts as newer than an installed file.
    m_lastCreationDate = xfProfileGetString(GetPath(), component, QStringLiteral("CreationDate"), QStringLiteral("0"));
    return m_lastCreationDate;
}

qint64 xfPacketFile::GetFileSize(const QString& component)
{
    m_lastFileSize = xfProfileGetInt(GetPath(), component, QStringLiteral("DimensioneFile"), 0);
    return m_lastFileSize;
}
