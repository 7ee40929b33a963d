#pragma once

#include "foundation/ZXMLNode.h"
#include "foundation/xfObject.h"

#include <QString>

// One component of the component catalog: its file, versions, folders,
// install and shortcut options. Read from and written to the attributes of
// a "COMPONENT" element.
class CAHComponentInfo : public xfObject
{
public:
    CAHComponentInfo() = default;
    CAHComponentInfo(const CAHComponentInfo&) = default;
    CAHComponentInfo& operator=(const CAHComponentInfo&) = default;
    ~CAHComponentInfo() override = default;

    void CopyFrom(const CAHComponentInfo& other) { *this = other; }
    // Every field back to its default.
    void Reset() { *this = CAHComponentInfo(); }

    // Takes the attributes of a "COMPONENT" element; a missing attribute
    // leaves its field as it is.
    void ReadFrom(const ZXMLNode& node);
    // Writes every attribute, in the catalog's order, onto the element.
    void WriteTo(ZXMLNode& node);

    // Blanks removed and "," turned into ".": "1, 2, 3, 4" is "1.2.3.4".
    static QString NormalizeVersion(const QString& version);

    bool operator==(const CAHComponentInfo& other) const;

    qint16 m_type = 0;
    QString m_name;                 // the key; compared exactly
    QString m_fileName;
    QString m_fileVersion;
    QString m_productName;
    QString m_productVersion;
    QString m_description;
    QString m_lastUpdate;           // free text
    qint64 m_size = 0;              // bytes
    qint64 m_mtime = 0;             // seconds since the epoch
    bool m_system = false;
    bool m_shared = false;
    bool m_autoVersion = false;
    bool m_updateIfExist = false;
    bool m_addToMenu = false;
    QString m_menuName = QStringLiteral("QUOVANE");
    bool m_addToQuickLaunch = false;
    bool m_addToDesktop = false;
    QString m_filePath;             // local folder of the installed file
    QString m_remotePath;           // host folder of the file
    bool m_allowCustomPath = false;
    QString m_suggestedInstallPath;
    QString m_destinationSubdir;
    QString m_catalogName;
    QString m_autoRunComponent;
    QString m_autoRunParams;
    // "SHA256": the file's SHA-256 as 64 hex digits, given by the host
    // catalog the publisher signs; a downloaded file is taken only when its
    // size and hash are the entry's. Written only when set.
    QString m_sha256;
};
