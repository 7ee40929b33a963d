#include "setup/core/CAHComponentInfo.h"

#include "setup/core/xfSetupFiles.h"

namespace {

// True when the value's first character is an upper-case "Y".
bool readFlag(const ZXMLNode& node, const char* name, bool& flag)
{
    // Null means the attribute is missing, and the flag keeps its value. Otherwise "Yes" and "Y"
    // give true, while "yes", "No", "1" and an empty text give false.
    const QString value = node.GetAttributeValue(QLatin1String(name));
    if (value.isNull())
        return false;
    flag = value.startsWith(QLatin1Char('Y'));
    return true;
}

void readText(const ZXMLNode& node, const char* name, QString& text)
{
    node.GetAttribute(QLatin1String(name), text);
}

QString flagText(bool flag)
{
    // The first letter is what readFlag tests, so the capital Y has to stay.
    return flag ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

QString CAHComponentInfo::NormalizeVersion(const QString& version)
{
    QString out = version;
    // Removes only the space character; a tab would stay in the text.
    out.remove(QLatin1Char(' '));
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    return out;
}

void CAHComponentInfo::ReadFrom(const ZXMLNode& node)
{
    QString value = node.GetAttributeValue(QStringLiteral("Type"));
    // The cast keeps the low 16 bits: 70000 becomes 4464.
    if (!value.isNull())
        m_type = qint16(xfSetupLeadingNumber(value)); // a 16-bit number, as written
    readText(node, "Name", m_name);
    readText(node, "Filename", m_fileName);
    readText(node, "FileVersion", m_fileVersion);
    // Runs even when the attribute was missing, so a version already in the field is normalised
    // too.
    m_fileVersion = NormalizeVersion(m_fileVersion);
    readFlag(node, "AutoVersion", m_autoVersion);
    readText(node, "FilePath", m_filePath);
    readText(node, "RemotePath", m_remotePath);
    readFlag(node, "AllowCustomPath", m_allowCustomPath);
    readText(node, "SuggestedInstallPath", m_suggestedInstallPath);
    readText(node, "DestinationSubdir", m_destinationSubdir);
    readText(node, "ProductName", m_productName);
    // Not normalised, unlike the file version, so commas and blanks stay in the field.
    readText(node, "ProductVersion", m_productVersion);
    readText(node, "Description", m_description);
    readFlag(node, "System", m_system);
    readFlag(node, "Shared", m_shared);
    readFlag(node, "UpdateIfExist", m_updateIfExist);
    readFlag(node, "AddToMenu", m_addToMenu);
    readFlag(node, "AddToQuicklaunch", m_addToQuickLaunch);
    readFlag(node, "AddToDesktop", m_addToDesktop);
    readText(node, "MenuName", m_menuName);
    readText(node, "CatalogName", m_catalogName);
    readText(node, "LastUpdate", m_lastUpdate);
    value = node.GetAttributeValue(QStringLiteral("Size"));
    if (!value.isNull())
        m_size = xfSetupLeadingNumber(value);
    value = node.GetAttributeValue(QStringLiteral("MTime"));
    if (!value.isNull())
        xfSetupParseTime(value, m_mtime);
    readText(node, "AutoRunComponent", m_autoRunComponent);
    readText(node, "AutoRunParams", m_autoRunParams);
    readText(node, "SHA256", m_sha256);
}

void CAHComponentInfo::WriteTo(ZXMLNode& node)
{
    // Changes the object itself, which is one reason the method is not const. An object whose
    // version held commas can compare differently to an earlier copy after saving.
    m_fileVersion = NormalizeVersion(m_fileVersion);
    const auto put = [&node](const char* name, const QString& value) {
        xfSetupPutAttribute(node, QLatin1String(name), value);
    };
    put("Name", m_name);
    put("Type", QString::number(m_type));
    put("Filename", m_fileName);
    put("FileVersion", m_fileVersion);
    put("AutoVersion", flagText(m_autoVersion));
    put("FilePath", m_filePath);
    put("RemotePath", m_remotePath);
    put("AllowCustomPath", flagText(m_allowCustomPath));
    put("SuggestedInstallPath", m_suggestedInstallPath);
    put("DestinationSubdir", m_destinationSubdir);
    put("ProductName", m_productName);
    put("ProductVersion", m_productVersion);
    put("Description", m_description);
    put("System", flagText(m_system));
    put("Shared", flagText(m_shared));
    put("UpdateIfExist", flagText(m_updateIfExist));
    put("AddToMenu", flagText(m_addToMenu));
    put("AddToQuicklaunch", flagText(m_addToQuickLaunch));
    put("AddToDesktop", flagText(m_addToDesktop));
    put("MenuName", m_menuName);
    put("CatalogName", m_catalogName);
    put("LastUpdate", m_lastUpdate);
    put("Size", QString::number(m_size));
    put("MTime", xfSetupFormatTime(m_mtime));
    put("AutoRunComponent", m_autoRunComponent);
    put("AutoRunParams", m_autoRunParams);
    // Left out when empty, so an entry without a hash carries no blank SHA256 attribute.
    if (!m_sha256.isEmpty())
        put("SHA256", m_sha256);
}

bool CAHComponentInfo::operator==(const CAHComponentInfo& other) const
{
    // Covers every field of the class, with texts compared exactly and by case. The chain stops at
    // the first difference, so the type and the name decide before the longer texts are looked at.
    return m_type == other.m_type &&
        m_name == other.m_name &&
        m_fileName == other.m_fileName &&
        m_fileVersion == other.m_fileVersion &&
        m_productName == other.m_productName &&
        m_productVersion == other.m_productVersion &&
        m_description == other.m_description &&
        m_lastUpdate == other.m_lastUpdate &&
        m_size == other.m_size &&
        m_mtime == other.m_mtime &&
        m_system == other.m_system &&
        m_shared == other.m_shared &&
        m_autoVersion == other.m_autoVersion &&
        m_updateIfExist == other.m_updateIfExist &&
        m_addToMenu == other.m_addToMenu &&
        m_menuName == other.m_menuName &&
        m_addToQuickLaunch == other.m_addToQuickLaunch &&
        m_addToDesktop == other.m_addToDesktop &&
        m_filePath == other.m_filePath &&
        m_remotePath == other.m_remotePath &&
        m_allowCustomPath == other.m_allowCustomPath &&
        m_suggestedInstallPath == other.m_suggestedInstallPath &&
        m_destinationSubdir == other.m_destinationSubdir &&
        m_catalogName == other.m_catalogName &&
        m_autoRunComponent == other.m_autoRunComponent &&
        m_autoRunParams == other.m_autoRunParams &&
        m_sha256 == other.m_sha256;
}
