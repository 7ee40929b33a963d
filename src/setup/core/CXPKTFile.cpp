/*
 * Holds one product's packet: its attributes, its components and the commands for after install
 * and before uninstall. Read loads it from its own file and turns an INI packet into XML on the
 * way, while Attach fills it from a node of a larger document. Both end in readElement, whose
 * counterpart is WriteNodes, used by Save here and by the product list for its own file. Element
 * and attribute names must therefore stay the same in those two methods.
 */
#include "setup/core/CXPKTFile.h"

#include "foundation/ZXMLDocument.h"
#include "setup/core/CPacketFile.h"
#include "setup/core/xfSetupFiles.h"

#include <QDateTime>
#include <QFile>


namespace {

// Makes a new object for each element, so the two packets share none. The target is emptied first,
// which means that source and target must be different arrays.
template <class T>
void copyArray(CZQDObjectArray& to, const CZQDObjectArray& from)
{
    to.DeleteAll();
    for (int i = 0; i < from.GetSize(); ++i)
        to.Add(std::make_unique<T>(*from.At<T>(i)));
}

// Fills `list` from the `childName` children of `node`, emptied first.
template <class T>
void readList(CZQDObjectArray& list, const ZXMLNode& node, const char* childName)
{
    list.DeleteAll();
    for (ZXMLNode child = node.FirstChild(); !child.IsNull(); child = child.NextSibling()) {
        const QString name = xfSetupElementName(child);
        if (name != QLatin1String(childName))
            continue;
        auto item = std::make_unique<T>();
        item->ReadFrom(child);
        list.Add(std::move(item));
    }
}

// The list element is written even when the list is empty; reading it back then empties the list.
template <class T>
void writeList(const CZQDObjectArray& list, ZXMLNode& parent, const char* listName, const char* childName)
{
    ZXMLNode element = parent.AppendChild(listName);
    for (int i = 0; i < list.GetSize(); ++i) {
        ZXMLNode child = element.AppendChild(childName);
        list.At<T>(i)->WriteTo(child);
    }
}

// Compares position by position: the same items in another order count as different.
template <class T>
bool sameArray(const CZQDObjectArray& a, const CZQDObjectArray& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (!(*a.At<T>(i) == *b.At<T>(i)))
            return false;
    return true;
}

// The first line of the file begins with an XML declaration.
bool startsAsXml(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The declaration must be the very first bytes. A file with a byte order mark or a blank line
    // before it answers false, and convertIni then leaves it alone unless it holds the INI
    // section.
    return file.readLine(32).startsWith("<?xml");
}

} // namespace

// A new packet carries the current time, which remains in place if the XML read later has no
// usable "LastUpdate".
CXPKTFile::CXPKTFile()
    : m_lastUpdate(QDateTime::currentSecsSinceEpoch())
{
}

CXPKTFile::CXPKTFile(const QString& path)
    : CXPKTFile()
{
    m_path = path;
    if (!path.isEmpty())
        Read();
}

CXPKTFile::CXPKTFile(const CXPKTFile& other)
    : xfObject(other)
{
    copyFrom(other);
}

CXPKTFile& CXPKTFile::operator=(const CXPKTFile& other)
{
    // Without this test, assigning a packet to itself would empty its lists before they were
    // copied.
    if (this != &other)
        copyFrom(other);
    return *this;
}

CXPKTFile::~CXPKTFile() = default;

void CXPKTFile::copyFrom(const CXPKTFile& other)
{
    m_path = other.m_path;
    m_productCode = other.m_productCode;
    m_description = other.m_description;
    m_fileName = other.m_fileName;
    m_productVersion = other.m_productVersion;
    m_installPath = other.m_installPath;
    m_lastUpdate = other.m_lastUpdate;
    copyArray<CXPKTFileComponent>(m_components, other.m_components);
    copyArray<CXPKTFileCommand>(m_postInstall, other.m_postInstall);
    copyArray<CXPKTFileCommand>(m_preUninstall, other.m_preUninstall);
}

// The path is left out, so packets read from different files can be equal. The update time does
// count: two packets alike but for that time are different.
bool CXPKTFile::operator==(const CXPKTFile& other) const
{
    return m_productCode == other.m_productCode && m_description == other.m_description
        && m_fileName == other.m_fileName && m_productVersion == other.m_productVersion
        && m_installPath == other.m_installPath && m_lastUpdate == other.m_lastUpdate
        && sameArray<CXPKTFileComponent>(m_components, other.m_components)
        && sameArray<CXPKTFileCommand>(m_postInstall, other.m_postInstall)
        && sameArray<CXPKTFileCommand>(m_preUninstall, other.m_preUninstall);
}

int CXPKTFile::Read()
{
    if (m_path.isEmpty() || !QFile::exists(m_path))
        return 0;
    // The conversion rewrites the file at the same path as XML, so the load below reads the
    // converted packet.
    if (!startsAsXml(m_path))
        convertIni();

    ZXMLDocument document;
    // If the conversion could not be saved, the file is still INI and does not load; the values
    // convertIni took from it then remain in the packet.
    if (document.Load(m_path) != 0)
        return 0;
    for (ZXMLNode node = document.GetRootNode(); !node.IsNull(); node = node.NextSibling())
        readElement(node);
    return 0;
}

void CXPKTFile::convertIni()
{
    // Only a real INI packet is converted: whatever else the file holds stays
    // as it is (and is then tried as XML).
    if (!CPacketFile::IsPacket(m_path))
        return;
    // The code, file name, description and the component names of disk 1 are taken over.
    // Components receive just a name, and the command lists are not touched.
    const CPacketFile ini(m_path);
    m_productCode = ini.GetProductCode();
    m_fileName = ini.GetFileName();
    m_description = ini.GetDescription();
    m_components.DeleteAll();
    for (int i = 0; i < ini.GetComponentCount(); ++i) {
        auto component = std::make_unique<CXPKTFileComponent>();
        component->m_name = ini.GetComponentName(i);
        m_components.Add(std::move(component));
    }
    Save();
}

// Neither the document nor the node is stored by this class; the values are read out at once.
// CXPGMFile::Load depends on this, since its document ends with that call while the packets stay
// in the list.
void CXPKTFile::Attach(ZXMLDocument* document, const ZXMLNode& node)
{
    if (!document || node.IsNull())
        return;
    readElement(node);
}

// Handles one element and, for "PRODUCT", calls itself for the children, where the three lists are
// found. A list whose element is present is replaced as a whole, one whose element is absent keeps
// its content, and unknown elements are skipped.
void CXPKTFile::readElement(const ZXMLNode& node)
{
    const QString name = xfSetupElementName(node);
    if (name == QLatin1String("PRODUCT")) {
        node.GetAttribute(QStringLiteral("Name"), m_productCode);
        node.GetAttribute(QStringLiteral("Filename"), m_fileName);
        node.GetAttribute(QStringLiteral("ProductVersion"), m_productVersion);
        node.GetAttribute(QStringLiteral("Description"), m_description);
        node.GetAttribute(QStringLiteral("InstallPath"), m_installPath);
        // Empty, or no time: the packet keeps the time it has.
        xfSetupParseTime(node.GetAttributeValue(QStringLiteral("LastUpdate")), m_lastUpdate);
        for (ZXMLNode child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
            readElement(child);
    } else if (name == QLatin1String("COMPONENTS")) {
        readList<CXPKTFileComponent>(m_components, node, "COMPONENT");
    } else if (name == QLatin1String("RUN_POST_INSTALL")) {
        readList<CXPKTFileCommand>(m_postInstall, node, "COMMAND");
    } else if (name == QLatin1String("RUN_PRE_UNINSTALL")) {
        readList<CXPKTFileCommand>(m_preUninstall, node, "COMMAND");
    }
}

int CXPKTFile::Save()
{
    if (m_path.isEmpty())
        return -1;
    // An INI packet is not XML, so the first test alone would refuse it; the second lets
    // convertIni overwrite it. Any other file that is refused stays as it is and the answer is -1.
    if (!xfSetupFileReplaceable(m_path) && !CPacketFile::IsPacket(m_path))
        return -1;
    ZXMLDocument document;
    if (!document.Create())
        return -1;
    ZXMLNode root = document.CreateNode("PRODUCT");
    document.SetRootNode(root);
    WriteNodes(&document, root);
    return xfSetupSaveDocument(document, m_path) ? 0 : -1;
}

// Writes into a node the caller has already created: the root of the packet's own file in Save, or
// one "PRODUCT" among several in CXPGMFile::Save. The packet's path is not written.
void CXPKTFile::WriteNodes(ZXMLDocument* /*document*/, ZXMLNode& node) const
{
    xfSetupPutAttribute(node, QStringLiteral("Name"), m_productCode);
    xfSetupPutAttribute(node, QStringLiteral("Filename"), m_fileName);
    xfSetupPutAttribute(node, QStringLiteral("ProductVersion"), m_productVersion);
    xfSetupPutAttribute(node, QStringLiteral("Description"), m_description);
    // The time is kept as a number and written as text; readElement turns it back with
    // xfSetupParseTime.
    xfSetupPutAttribute(node, QStringLiteral("LastUpdate"), xfSetupFormatTime(m_lastUpdate));
    xfSetupPutAttribute(node, QStringLiteral("InstallPath"), m_installPath);
    writeList<CXPKTFileComponent>(m_components, node, "COMPONENTS", "COMPONENT");
    writeList<CXPKTFileCommand>(m_postInstall, node, "RUN_POST_INSTALL", "COMMAND");
    writeList<CXPKTFileCommand>(m_preUninstall, node, "RUN_PRE_UNINSTALL", "COMMAND");
}

// Takes ownership of the component. A null pointer is refused with -1 and leaves the list
// unchanged; the two command methods below follow the same rule.
int CXPKTFile::AddComponent(std::unique_ptr<CXPKTFileComponent> component)
{
    return component ? m_components.Add(std::move(component)) : -1;
}

int CXPKTFile::AddPostInstallCommand(std::unique_ptr<CXPKTFileCommand> command)
{
    return command ? m_postInstall.Add(std::move(command)) : -1;
}

int CXPKTFile::AddPreUninstallCommand(std::unique_ptr<CXPKTFileCommand> command)
{
    return command ? m_preUninstall.Add(std::move(command)) : -1;
}
