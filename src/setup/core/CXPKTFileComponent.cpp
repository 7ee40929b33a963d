/*
 * Moves one component between its fields and the attributes of a "COMPONENT" element. A new
 * component is stamped with the current time first, so ReadFrom replaces that stamp when the
 * element has a usable "LastUpdate".
 */
#include "setup/core/CXPKTFileComponent.h"

#include "setup/core/xfSetupFiles.h"

#include <QDateTime>

CXPKTFileComponent::CXPKTFileComponent()
    : m_lastUpdate(QDateTime::currentSecsSinceEpoch())
{
}

void CXPKTFileComponent::ReadFrom(const ZXMLNode& node)
{
    node.GetAttribute(QStringLiteral("Name"), m_name);
    node.GetAttribute(QStringLiteral("Filename"), m_fileName);
    node.GetAttribute(QStringLiteral("FileVersion"), m_fileVersion);
    node.GetAttribute(QStringLiteral("ProductVersion"), m_productVersion);
    node.GetAttribute(QStringLiteral("Description"), m_description);
    // A null value means the attribute is missing and keeps the flag as it was; one that is
    // present but empty clears it. The test is for a capital first letter: "Yes" sets the flag,
    // "y" clears it.
    const QString shortcut = node.GetAttributeValue(QStringLiteral("ShortcutMenu"));
    if (!shortcut.isNull())
        m_shortcutMenu = shortcut.startsWith(QLatin1Char('Y'));
    xfSetupParseTime(node.GetAttributeValue(QStringLiteral("LastUpdate")), m_lastUpdate);
}

void CXPKTFileComponent::WriteTo(ZXMLNode& node) const
{
    xfSetupPutAttribute(node, QStringLiteral("Name"), m_name);
    xfSetupPutAttribute(node, QStringLiteral("Filename"), m_fileName);
    xfSetupPutAttribute(node, QStringLiteral("FileVersion"), m_fileVersion);
    xfSetupPutAttribute(node, QStringLiteral("ProductVersion"), m_productVersion);
    xfSetupPutAttribute(node, QStringLiteral("Description"), m_description);
    node.SetAttribute(QStringLiteral("ShortcutMenu"), m_shortcutMenu ? QStringLiteral("Y") : QStringLiteral("N"));
    node.SetAttribute(QStringLiteral("Size"), QString::number(m_size));
    node.SetAttribute(QStringLiteral("LastUpdate"), xfSetupFormatTime(m_lastUpdate));
}

// Size and time count as well as the texts, so two components built in different seconds differ
// even when their texts are the same.
bool CXPKTFileComponent::operator==(const CXPKTFileComponent& other) const
{
    return m_name == other.m_name &&
        m_fileName == other.m_fileName &&
        m_fileVersion == other.m_fileVersion &&
        m_productVersion == other.m_productVersion &&
        m_description == other.m_description &&
        m_shortcutMenu == other.m_shortcutMenu &&
        m_size == other.m_size &&
        m_lastUpdate == other.m_lastUpdate;
}
