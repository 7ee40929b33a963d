#pragma once

#include "foundation/CZQDObjectArray.h"
#include "setup/core/CAHComponentInfo.h"
#include "setup/core/CAHMenuManager.h"

#include <QString>

#include <memory>

class ZXMLNode;

// The component catalog: the components the install engine can install or
// has installed, and the menu nodes that name their program groups. Kept in
// "catalog.xml" of the product's application-data folder (the local copy)
// or read from the host copy downloaded beside the install folder.
class CAHCatalog
{
public:
    // Takes the application-data folder; with a path, loads that file. The
    // catalog is then saved to "catalog.xml" in the application-data folder,
    // whichever file it was read from.
    explicit CAHCatalog(const QString& path = QString());
    virtual ~CAHCatalog();

    CAHCatalog(const CAHCatalog&) = delete;
    CAHCatalog& operator=(const CAHCatalog&) = delete;

    // Reads the file named by the path: the menu nodes and the components,
    // sorted by description. A missing or unreadable file loads as an empty
    // catalog. Returns the number of components.
    int Load();

    // Writes the catalog to its path, components sorted by name; an entry
    // with an empty name leaves the catalog. The new file is written aside
    // first; then the backups rotate (".1.bak" up to ".4.bak", the file
    // being replaced becoming ".1.bak") and the new file is renamed into
    // place. A file at the path that does not parse as XML is replaced too,
    // kept as the first backup. 0 when written, -1 when the previous file
    // stays as it was.
    int Save();

    // Empties the version and the path, deletes every component.
    void Clear();

    // The 1-based position of the first component of that name (exact), and
    // the component; 0 and null when there is none.
    int FindComponent(const QString& name, CAHComponentInfo** out = nullptr) const;
    // The catalog keeps the component. Returns the new count.
    int AddComponent(std::unique_ptr<CAHComponentInfo> component);
    // Deletes the first component of that name; its former 1-based position
    // or 0.
    int RemoveComponent(const QString& name);
    void SortByName();
    void SortByDescription();

    int GetCount() const { return m_components.GetSize(); }
    CAHComponentInfo* GetComponent(int index) const { return m_components.At<CAHComponentInfo>(index); }

    const QString& GetPath() const { return m_path; }
    void SetPath(const QString& path) { m_path = path; }
    const QString& GetFolder() const { return m_folder; }
    const QString& GetVersion() const { return m_version; }
    void SetVersion(const QString& version) { m_version = version; }
    bool IsModified() const { return m_modified != 0; }

    CAHMenuManager& GetMenuManager() { return m_menus; }
    const CAHMenuManager& GetMenuManager() const { return m_menus; }

    // "catalog.xml" in the application-data folder.
    static QString DefaultPath();

private:
    void walk(const ZXMLNode& first);
    void readMenuNode(const ZXMLNode& node);

    QString m_path;
    QString m_folder;
    QString m_version;
    int m_modified = 0;
    CAHMenuManager m_menus;
    CZQDObjectArray m_components;
};
