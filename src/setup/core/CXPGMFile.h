#pragma once

#include "foundation/CZQDObjectArray.h"
#include "setup/core/CXPKTFile.h"

#include <QString>

#include <memory>

class ZXMLDocument;
class ZXMLNode;

// The list of products the install engine has installed on the
// workstation, one packet per product, kept in "zqdpgm.xml" of the
// application-data folder. Older installations kept it in the profile
// "ZQDPGM.INI"; the first construction without "zqdpgm.xml" builds the list
// from that profile, writes the XML file and only then deletes the profile.
//
// Every packet in the list is the list's own: a packet handed to
// AddProduct or ReplaceProduct is copied, and the caller's stays the
// caller's.
class CXPGMFile
{
public:
    CXPGMFile();
    virtual ~CXPGMFile();

    CXPGMFile(const CXPGMFile&) = delete;
    CXPGMFile& operator=(const CXPGMFile&) = delete;

    // Empties the list and reads the file; a missing or unreadable file
    // leaves the list empty. Returns the count.
    int Load();

    // Writes the list in UTF-8 through a temporary file. A file at the path
    // that does not parse as XML is never replaced. 0 when written, -1 when
    // the previous file stays as it was.
    int Save();

    // The 1-based position of the packet of that product code (exact) and
    // the packet; 0 and null when there is none.
    int FindProduct(const QString& code, CXPKTFile** out = nullptr) const;

    // Adds a copy of the packet unless a packet of its product code is there
    // already; in both cases the list's packet of that code becomes the
    // current product. Returns it.
    CXPKTFile* AddProduct(const CXPKTFile& packet);
    // Deletes the packet of that code when there is one; no current product
    // afterwards.
    void RemoveProduct(const QString& code);
    // RemoveProduct of its code, then AddProduct: one packet per code, at
    // the end of the list.
    CXPKTFile* ReplaceProduct(const CXPKTFile& packet);

    int GetCount() const { return m_count; }
    CXPKTFile* GetProduct(int index) const { return m_products.At<CXPKTFile>(index); }
    CXPKTFile* GetCurrentProduct() const { return m_current; }
    const QString& GetLastProductCode() const { return m_lastProductCode; }
    const QString& GetPath() const { return m_path; }

    // The profile the list was kept in before ("ZQDPGM.INI", a bare name
    // of the profile folder).
    static QString OldListName() { return QStringLiteral("ZQDPGM.INI"); }

private:
    void migrate();
    CXPKTFile* add(std::unique_ptr<CXPKTFile> packet);
    void walk(const ZXMLNode& first, ZXMLDocument* document);

    CZQDObjectArray m_products;
    int m_count = 0;
    QString m_path;
    QString m_lastProductCode;
    CXPKTFile* m_current = nullptr;
};
