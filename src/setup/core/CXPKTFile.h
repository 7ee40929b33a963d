#pragma once

#include "foundation/CZQDObjectArray.h"
#include "foundation/xfObject.h"
#include "setup/core/CXPKTFileCommand.h"
#include "setup/core/CXPKTFileComponent.h"

#include <QString>

class ZXMLDocument;
class ZXMLNode;

// A product's packet in its XML form: a "PRODUCT" element with its
// components, the commands run after install and those run before
// uninstall. A packet file still in the older INI form is rewritten in this
// form, at the same path, the first time it is read.
class CXPKTFile : public xfObject
{
public:
    // The last update is the time of construction; with a path the packet
    // is read from it.
    CXPKTFile();
    explicit CXPKTFile(const QString& path);
    // A packet copies whole: its components and commands are its own.
    CXPKTFile(const CXPKTFile& other);
    CXPKTFile& operator=(const CXPKTFile& other);
    ~CXPKTFile() override;

    // Reads the file at the path. A file that is not XML and holds an INI
    // packet is converted first: its product code, file name, description
    // and component names are written as XML over it. A file that is neither
    // is left as it is; a missing or unreadable file gives an empty packet.
    // Returns 0.
    int Read();

    // Writes the XML form to the path in UTF-8, through a temporary file. A
    // file at the path that is neither XML nor an INI packet is never
    // replaced. 0 when written, -1 when not.
    int Save();

    // Reads the packet from one "PRODUCT" element of a document that
    // someone else holds (the installed-products list); nothing of the
    // document is kept.
    void Attach(ZXMLDocument* document, const ZXMLNode& node);

    // Writes the attributes onto `node` and the "COMPONENTS",
    // "RUN_POST_INSTALL" and "RUN_PRE_UNINSTALL" children below it.
    void WriteNodes(ZXMLDocument* document, ZXMLNode& node) const;

    // Same product, components and commands, wherever each is kept.
    bool operator==(const CXPKTFile& other) const;

    const QString& GetPath() const { return m_path; }
    void SetPath(const QString& path) { m_path = path; }
    const QString& GetProductCode() const { return m_productCode; }
    void SetProductCode(const QString& code) { m_productCode = code; }
    const QString& GetDescription() const { return m_description; }
    void SetDescription(const QString& text) { m_description = text; }
    const QString& GetFileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    const QString& GetProductVersion() const { return m_productVersion; }
    void SetProductVersion(const QString& version) { m_productVersion = version; }
    const QString& GetInstallPath() const { return m_installPath; }
    void SetInstallPath(const QString& path) { m_installPath = path; }
    qint64 GetLastUpdate() const { return m_lastUpdate; }
    void SetLastUpdate(qint64 seconds) { m_lastUpdate = seconds; }

    int GetComponentCount() const { return m_components.GetSize(); }
    CXPKTFileComponent* GetComponent(int index) const { return m_components.At<CXPKTFileComponent>(index); }
    // The packet keeps the component. Returns its index.
    int AddComponent(std::unique_ptr<CXPKTFileComponent> component);

    int GetPostInstallCount() const { return m_postInstall.GetSize(); }
    CXPKTFileCommand* GetPostInstallCommand(int index) const { return m_postInstall.At<CXPKTFileCommand>(index); }
    int AddPostInstallCommand(std::unique_ptr<CXPKTFileCommand> command);

    int GetPreUninstallCount() const { return m_preUninstall.GetSize(); }
    CXPKTFileCommand* GetPreUninstallCommand(int index) const { return m_preUninstall.At<CXPKTFileCommand>(index); }
    int AddPreUninstallCommand(std::unique_ptr<CXPKTFileCommand> command);

private:
    void convertIni();
    void readElement(const ZXMLNode& node);
    void copyFrom(const CXPKTFile& other);

    QString m_path;
    QString m_productCode;
    QString m_description;
    QString m_fileName;
    QString m_productVersion;
    QString m_installPath;
    qint64 m_lastUpdate = 0;
    CZQDObjectArray m_components;
    CZQDObjectArray m_postInstall;
    CZQDObjectArray m_preUninstall;
};
