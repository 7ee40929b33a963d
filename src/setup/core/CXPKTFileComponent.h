#pragma once

#include "foundation/ZXMLNode.h"
#include "foundation/xfObject.h"

#include <QString>

// One component of a product's packet: a "COMPONENT" element below
// "COMPONENTS".
class CXPKTFileComponent : public xfObject
{
public:
    // The last update is the time of construction.
    CXPKTFileComponent();

    // Takes the attributes of the element; "Size" is not read back. A missing
    // attribute, or a "LastUpdate" that is empty or no time, leaves its field.
    void ReadFrom(const ZXMLNode& node);
    void WriteTo(ZXMLNode& node) const;

    bool operator==(const CXPKTFileComponent& other) const;

    QString m_name;
    QString m_fileName;
    QString m_fileVersion;
    QString m_productVersion;
    QString m_description;
    bool m_shortcutMenu = false; // "Y" or "N"
    qint64 m_size = 0;           // bytes
    qint64 m_lastUpdate = 0;     // seconds since the epoch
};
