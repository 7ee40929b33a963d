/*
 * Takes the version from an XML root element, or from the INI form when the XML gave none. The
 * parser calls OnStartElement, which stops it after the root.
 */
#include "setup/core/CAHCatalogVerReader.h"

#include "setup/core/xfSetupFiles.h"
#include "setup/core/xfSetupManager.h"

#include <QFileInfo>

CAHCatalogVerReader::CAHCatalogVerReader(const QString& path, const QString& key)
{
    m_characterEvents = false;
    m_endTagEvents = false;
    if (!path.isEmpty())
        Read(path, key);
}

int CAHCatalogVerReader::Read(const QString& path, const QString& key)
{
    // An empty key keeps the one from an earlier call.
    if (!key.isEmpty())
        m_key = key;
    m_elements = 0;
    if (QFileInfo(path).isFile())
        ParseFile(path);
    if (!m_found)
        m_version = xfSetupManager::ReadVersionNumber(path, m_key);
    return m_found;
}

void CAHCatalogVerReader::OnStartElement()
{
    // Only the root element counts; once it was read the rest is skipped.
    if (m_elements++ != 0 || m_found)
        return;
    ZXMLReaderNode* node = GetCurrentNode();
    if (!node || node->GetName() != QLatin1String("CATALOG")) {
        StopParser();
        return;
    }
    // An empty Version attribute counts as found and leaves the number at 1.
    m_version = 1;
    QString text;
    if (node->GetProperty(QStringLiteral("Version"), &text)) {
        m_found = 1;
        m_versionText = text;
        if (!text.isEmpty())
            m_version = qMax<qint64>(0, xfSetupLeadingNumber(text));
    }
    StopParser();
}
