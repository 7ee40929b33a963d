/*
 * Keeps the list of installed products in memory and in an XML file. Construction either loads
 * that file or first builds it from the old profile and then loads it back. Lookups go by product
 * code through FindProduct, on which adding, removing and replacing depend. Changes stay in memory
 * until the caller runs Save; the migration is the one place here that saves by itself.
 */
#include "setup/core/CXPGMFile.h"

#include "foundation/ZXMLDocument.h"
#include "foundation/xfProductFolders.h"
#include "foundation/xfProfileApi.h"
#include "platform/PrivateProfile.h"
#include "setup/core/xfSetupFiles.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>


CXPGMFile::CXPGMFile()
{
    QString folder;
    xfGetAppDataFolder(folder);
    m_path = folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + QStringLiteral("zqdpgm.xml");
    if (!QFile::exists(m_path)) {
        migrate();
        // A list that could not be written stays as migrated, and the old
        // profile with it, so that the next start migrates again.
        if (!QFile::exists(m_path))
            return;
    }
    Load();
}

CXPGMFile::~CXPGMFile() = default;

// Without an old profile the list is empty but is still saved, so the XML file exists afterwards
// and the next construction goes straight to Load.
void CXPGMFile::migrate()
{
    const QString profile = OldListName();
    const QString profilePath = qv::platform::resolveProfilePath(profile);
    const bool hadProfile = QFile::exists(profilePath);
    if (hadProfile) {
        const QString section = QStringLiteral("SezioneApplicazioni");
        const long count = xfProfileGetInt(profile, section, QStringLiteral("NumeroApplicazioni"), 0);
        // The keys "Applicazione%03d" below the count, in index order. Only
        // keys the section holds are visited (a missing key reads as an empty
        // code and adds nothing), however large the count.
        QMap<long, QString> keys;
        static const QRegularExpression pattern(QStringLiteral("^Applicazione(\\d+)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        for (const QString& key : qv::platform::profileKeyNames(profile, section)) {
            const QRegularExpressionMatch match = pattern.match(key);
            if (!match.hasMatch())
                continue;
            bool ok = false;
            const long index = match.captured(1).toLong(&ok);
            // The digits must be exactly what "%03ld" prints. With a count of 3, "Applicazione002"
            // is taken as index 2, "Applicazione2" is passed over because 2 prints as "002", and
            // "Applicazione003" lies beyond the count. Key names match in any case, so the first
            // spelling of an index wins.
            if (ok && index < count && QString::asprintf("%03ld", index) == match.captured(1) && !keys.contains(index))
                keys.insert(index, key);
        }
        QString mainFolder;
        xfGetMainInstallFolder(mainFolder);
        for (const QString& key : keys) {
            const QString code = xfProfileGetString(profile, section, key, QString());
            if (code.isEmpty())
                continue;
            // Each product has a section named after its code; without a folder there, the main
            // install folder is used.
            QString folder = xfProfileGetString(profile, code, QStringLiteral("DirectoryInstallazione"), QString());
            if (folder.isEmpty())
                folder = mainFolder;
            if (FindProduct(code))
                continue;
            auto packet = std::make_unique<CXPKTFile>();
            packet->SetProductCode(code);
            packet->SetInstallPath(folder);
            add(std::move(packet));
        }
    }
    // The old profile goes only once the list it held is safely written.
    if (Save() == 0 && hadProfile)
        QFile::remove(profilePath);
}

int CXPGMFile::Load()
{
    m_products.DeleteAll();
    // The packet it pointed to has just been deleted. The last product code is a string of its own
    // and is kept.
    m_current = nullptr;
    m_count = 0;
    ZXMLDocument document;
    if (QFile::exists(m_path) && document.Load(m_path) == 0)
        walk(document.GetRootNode(), &document);
    m_count = m_products.GetSize();
    return m_count;
}

// Goes through the node and its following siblings and descends into "PRODUCTS", so a "PRODUCT" is
// found inside that element or beside it. Packets are put in the array directly and not through
// add, so loading selects no current product.
void CXPGMFile::walk(const ZXMLNode& first, ZXMLDocument* document)
{
    for (ZXMLNode node = first; !node.IsNull(); node = node.NextSibling()) {
        const QString name = xfSetupElementName(node);
        if (name == QLatin1String("PRODUCTS")) {
            walk(node.FirstChild(), document);
        } else if (name == QLatin1String("PRODUCT")) {
            auto packet = std::make_unique<CXPKTFile>();
            packet->Attach(document, node);
            m_products.Add(std::move(packet));
        }
        // "RUN" and every other element: skipped.
    }
}

int CXPGMFile::Save()
{
    if (!xfSetupFileReplaceable(m_path))
        return -1;
    ZXMLDocument document;
    if (!document.Create())
        return -1;
    ZXMLNode root = document.CreateNode("PRODUCTS");
    document.SetRootNode(root);
    for (int i = 0; i < m_products.GetSize(); ++i) {
        ZXMLNode product = root.AppendChild("PRODUCT");
        m_products.At<CXPKTFile>(i)->WriteNodes(&document, product);
    }
    return xfSetupSaveDocument(document, m_path) ? 0 : -1;
}

// Positions start at 1 so that 0 can mean not found and the result can be used as a condition; the
// packet at index 0 answers 1.
int CXPGMFile::FindProduct(const QString& code, CXPKTFile** out) const
{
    for (int i = 0; i < m_products.GetSize(); ++i) {
        CXPKTFile* packet = m_products.At<CXPKTFile>(i);
        if (packet->GetProductCode() == code) {
            if (out)
                *out = packet;
            return i + 1;
        }
    }
    if (out)
        *out = nullptr;
    return 0;
}

// Takes ownership of the packet. If its code is already listed, the listed packet stays unchanged
// and the one passed in is destroyed on return; ReplaceProduct is the way to put new values in.
CXPKTFile* CXPGMFile::add(std::unique_ptr<CXPKTFile> packet)
{
    CXPKTFile* own = nullptr;
    if (FindProduct(packet->GetProductCode(), &own) == 0) {
        // The raw pointer is taken before the move, which leaves the unique_ptr empty.
        own = packet.get();
        m_products.Add(std::move(packet));
        ++m_count;
    }
    m_lastProductCode = own->GetProductCode();
    m_current = own;
    return own;
}

CXPKTFile* CXPGMFile::AddProduct(const CXPKTFile& packet)
{
    return add(std::make_unique<CXPKTFile>(packet));
}

void CXPGMFile::RemoveProduct(const QString& code)
{
    const int position = FindProduct(code);
    // FindProduct counts from 1 and the array from 0.
    if (position > 0)
        m_products.TakeAt(position - 1);
    m_current = nullptr;
    m_count = m_products.GetSize();
}

CXPKTFile* CXPGMFile::ReplaceProduct(const CXPKTFile& packet)
{
    // The old packet is deleted before the new one is copied, so the argument must not be a packet
    // that belongs to this list.
    RemoveProduct(packet.GetProductCode());
    return AddProduct(packet);
}
