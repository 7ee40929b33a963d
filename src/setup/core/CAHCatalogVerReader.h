#pragma once

#include "foundation/ZXMLReader.h"

#include <QString>

// Reads the version number of a version file in either form: XML, whose
// root "CATALOG" carries the "Version" attribute, or INI, [CHECK_VERSION]
// <key>. Reads at construction; the number and the found flag are then in
// the fields.
class CAHCatalogVerReader : public ZXMLReader
{
public:
    CAHCatalogVerReader(const QString& path = QString(), const QString& key = QString());

    // Keeps the key when one is given and reads the file; the found flag
    // (1 when the XML form gave the version).
    virtual int Read(const QString& path, const QString& key);

    QString m_versionText;
    QString m_key;
    int m_found = 0;
    qint64 m_version = 1;

protected:
    void OnStartElement() override;

private:
    int m_elements = 0;
};
