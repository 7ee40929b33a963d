/*
 * Takes the values of an INI packet out of its setup section: the constructor reads the single
 * values, then has ReadComponents fill the component list for disk 1. A later ReadComponents call
 * for another disk replaces that list and leaves the rest alone.
 */
#include "setup/core/CPacketFile.h"

#include "foundation/xfProfileApi.h"
#include "platform/PrivateProfile.h"

CPacketFile::CPacketFile(const QString& path)
    : m_path(path)
{
    if (path.isEmpty())
        return;
    const QString section = Section();
    m_productCode = xfProfileGetString(path, section, QStringLiteral("CodiceProdotto"), QString());
    m_fileName = xfProfileGetString(path, section, QStringLiteral("NomeFile"), QString());
    // The product code is the default here, so it must be read before the description.
    m_description = xfProfileGetString(path, section, QStringLiteral("DescrizioneProdotto"), m_productCode);
    m_disks = int(xfProfileGetInt(path, section, QStringLiteral("NumeroDischi"), 1));
    m_command = xfProfileGetString(path, section, QStringLiteral("EseguiComando"), QString());
    ReadComponents(1);
}

void CPacketFile::ReadComponents(int disk)
{
    m_components.clear();
    if (m_path.isEmpty())
        return;
    // Disk 0 or below reads the same key as disk 1; disk 3 reads "Componenti3".
    const QString key = disk <= 1 ? QStringLiteral("Componenti") : QStringLiteral("Componenti%1").arg(disk);
    // The list is read whole, however long: a cut list would drop components
    // without a word.
    int copied = 0;
    const QString value =
        qv::platform::getPrivateProfileString(Section(), key, QString(), m_path.left(259), 1 << 20, &copied);
    for (const QString& piece : value.split(QLatin1Char(';')))
        if (!piece.isEmpty())
            m_components << piece;
}

bool CPacketFile::IsPacket(const QString& path)
{
    const QStringList sections = qv::platform::profileSectionNames(path);
    return sections.contains(Section(), Qt::CaseInsensitive);
}
