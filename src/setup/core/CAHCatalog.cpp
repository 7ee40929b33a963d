/*
 * Loads the component catalog from XML into two owned lists, menu nodes and components, and writes
 * it back with rotating backups. Load walks the element tree recursively and sorts by description;
 * Save sorts by name, so positions and indexes taken earlier do not survive either call. Save
 * builds the new document in a side file and changes the catalog's own path only in the last
 * rename. Lookups count from 1, while the array below them counts from 0.
 */
#include "setup/core/CAHCatalog.h"

#include "environment/xfTrace.h"
#include "foundation/ZXMLDocument.h"
#include "foundation/xfProductFolders.h"
#include "setup/core/xfSetupFiles.h"

#include <QFile>

#include <libxml/tree.h>

#include <cstdio>

namespace {

int compareBy(const QString& a, const QString& b)
{
    // Compares code units without regard to locale, so "Z" sorts before "a".
    return QString::compare(a, b, Qt::CaseSensitive);
}

// Moves `from` to `to`, replacing it; a missing `from` changes nothing.
void moveOver(const QString& from, const QString& to)
{
    if (!QFile::exists(from))
        return;
    // POSIX rename replaces an existing target, which QFile::rename refuses to do.
    std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

// An attribute name the document can carry: a language other than the
// node's own "NAME" attribute.
bool writableLanguage(const QString& language)
{
    if (language.isEmpty() || language == QLatin1String("NAME"))
        return false;
    const QByteArray name = language.toUtf8();
    // The 0 forbids surrounding blanks. A name such as "MY LANG" fails, since it would make the
    // saved XML unparseable.
    return xmlValidateName(reinterpret_cast<const xmlChar*>(name.constData()), 0) == 0;
}

} // namespace

QString CAHCatalog::DefaultPath()
{
    QString folder;
    xfGetAppDataFolder(folder);
    return xfLocalCatalogPath(folder, QString());
}

CAHCatalog::CAHCatalog(const QString& path)
{
    xfGetAppDataFolder(m_folder);
    if (!path.isEmpty()) {
        m_path = path;
        // Load reads m_path, so the given path has to be in place first; it is replaced below to
        // send later saves to the local copy.
        Load();
    }
    m_path = xfLocalCatalogPath(m_folder, QString());
}

CAHCatalog::~CAHCatalog() = default;

// Leaves the menu nodes and the folder alone. Save returns -1 afterwards until SetPath gives a
// path.
void CAHCatalog::Clear()
{
    m_version.clear();
    m_path.clear();
    m_components.DeleteAll();
    m_modified = 0;
}

int CAHCatalog::Load()
{
    // Emptied before the file is looked at, so a failed load cannot leave old entries behind.
    // Component pointers handed out earlier become invalid.
    m_menus.RemoveAll();
    m_components.DeleteAll();
    m_version.clear();
    m_modified = 0;

    ZXMLDocument document;
    if (QFile::exists(m_path) && document.Load(m_path) == 0)
        walk(document.GetRootNode());
    SortByDescription();
    return GetCount();
}

// Follows the siblings from `first` until a null node and descends only into CATALOG and MENU;
// unknown elements are skipped with their children.
void CAHCatalog::walk(const ZXMLNode& first)
{
    for (ZXMLNode node = first; !node.IsNull(); node = node.NextSibling()) {
        const QString name = xfSetupElementName(node);
        if (name == QLatin1String("CATALOG")) {
            node.GetAttribute(QStringLiteral("Version"), m_version);
            walk(node.FirstChild());
        } else if (name == QLatin1String("MENU")) {
            walk(node.FirstChild());
        } else if (name == QLatin1String("NODE")) {
            readMenuNode(node);
        } else if (name == QLatin1String("COMPONENT")) {
            auto component = std::make_unique<CAHComponentInfo>();
            component->ReadFrom(node);
            m_components.Add(std::move(component));
        }
    }
}

void CAHCatalog::readMenuNode(const ZXMLNode& node)
{
    auto menu = std::make_unique<CAHMenuNode>();
    QString value;
    node.GetAttribute(QStringLiteral("NAME"), value);
    menu->SetName(value);
    for (const char* language : {"ENGLISH", "ITALIANO"}) {
        const QString text = node.GetAttributeValue(QLatin1String(language));
        if (!text.isNull())
            menu->SetText(QLatin1String(language), text);
    }
    m_menus.AddNode(std::move(menu));
}

int CAHCatalog::Save()
{
    ZXMLDocument document;
    if (!document.Create())
        return -1;
    ZXMLNode root = document.CreateNode("CATALOG");
    document.SetRootNode(root);
    xfSetupPutAttribute(root, QStringLiteral("Version"), m_version);

    ZXMLNode menu = root.AppendChild("MENU");
    for (int i = 0; i < m_menus.GetCount(); ++i) {
        const CAHMenuNode* node = m_menus.GetNode(i);
        ZXMLNode element = menu.AppendChild("NODE");
        xfSetupPutAttribute(element, QStringLiteral("NAME"), node->GetName());
        const auto& texts = node->GetTexts();
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            if (writableLanguage(it.key()))
                xfSetupPutAttribute(element, it.key(), it.value());
    }

    SortByName();
    // Advances only past entries that stay, because TakeAt shifts the next one into slot i. With
    // the names "", "" and "A", slot 0 is emptied twice and "A" is then written from it.
    for (int i = 0; i < m_components.GetSize();) {
        CAHComponentInfo* component = m_components.At<CAHComponentInfo>(i);
        if (component->m_name.isEmpty()) {
            m_components.TakeAt(i); // deleted here: the entry leaves the catalog
            continue;
        }
        ZXMLNode element = root.AppendChild("COMPONENT");
        component->WriteTo(element);
        ++i;
    }

    if (m_path.isEmpty())
        return -1;
    // A file at the path that does not parse (damaged, or a version file in
    // its INI form) does not block every later save: it is kept as the
    // first backup, as any replaced file is, and the trace says so.
    const bool unreadable = !xfSetupFileReplaceable(m_path);
    const QString fresh = m_path + QStringLiteral(".new");
    if (!xfSetupSaveDocument(document, fresh)) {
        QFile::remove(fresh);
        return -1;
    }

    const auto backup = [this](int n) { return m_path + QStringLiteral(".%1.bak").arg(n); };
    QFile::remove(backup(4));
    // Runs from the oldest down: .3 to .4, .2 to .3, .1 to .2. Counting up would overwrite .2
    // before it had moved.
    for (int n = 3; n >= 1; --n)
        moveOver(backup(n), backup(n + 1));
    // The file being replaced is kept as the first backup; it stays in place
    // until the new one is renamed over it, so the path always holds a whole
    // catalog.
    if (QFile::exists(m_path)) {
        // QFile::copy does not overwrite, so a first backup that failed to move has to go. A
        // failed copy stops the save only when the old file is unreadable; a parseable one is
        // replaced even without a backup.
        QFile::remove(backup(1));
        if (!QFile::copy(m_path, backup(1)) && unreadable) {
            QFile::remove(fresh);
            return -1;
        }
        xfSetupMakePrivate(backup(1));
        if (unreadable)
            xfTrace(QStringLiteral("CAHCatalog: %1 did not parse; it is kept as %2").arg(m_path, backup(1)));
    }
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(m_path).constData()) != 0) {
        QFile::remove(fresh);
        return -1;
    }
    return 0;
}

int CAHCatalog::FindComponent(const QString& name, CAHComponentInfo** out) const
{
    for (int i = 0; i < m_components.GetSize(); ++i) {
        CAHComponentInfo* component = m_components.At<CAHComponentInfo>(i);
        if (component->m_name == name) {
            if (out)
                *out = component;
            return i + 1;
        }
    }
    if (out)
        *out = nullptr;
    return 0;
}

int CAHCatalog::AddComponent(std::unique_ptr<CAHComponentInfo> component)
{
    if (component) {
        m_components.Add(std::move(component));
        m_modified = 1;
    }
    return GetCount();
}

int CAHCatalog::RemoveComponent(const QString& name)
{
    const int position = FindComponent(name);
    if (position > 0) {
        m_components.TakeAt(position - 1);
        m_modified = 1;
    }
    return position;
}

void CAHCatalog::SortByName()
{
    // The cast holds because Load and AddComponent put nothing but CAHComponentInfo objects into
    // this array.
    m_components.Sort([](const xfObject* a, const xfObject* b, void*) {
        return compareBy(static_cast<const CAHComponentInfo*>(a)->m_name,
                         static_cast<const CAHComponentInfo*>(b)->m_name);
    });
}

void CAHCatalog::SortByDescription()
{
    m_components.Sort([](const xfObject* a, const xfObject* b, void*) {
        return compareBy(static_cast<const CAHComponentInfo*>(a)->m_description,
                         static_cast<const CAHComponentInfo*>(b)->m_description);
    });
}
