/*
 * Loads the image texts of a library from its cached XML file, fetching that file first when it is
 * not from today, and indexes them by normalised name.
 */
#include "environment/xfImgTextMap.h"

#include "environment/xfHostListXml.h"

using namespace xfHostListXml;

// "%a%b" becomes "#A#B", but "a%b" becomes "A%B", as only a leading mark starts the replacement.
QString xfImgTextMap::NormaliseName(const QString& name)
{
    QString n = name;
    if (n.startsWith(QLatin1Char('%')))
        n.replace(QLatin1Char('%'), QLatin1Char('#'));
    if (n.startsWith(QChar(0x00A3)))
        n.replace(QChar(0x00A3), QLatin1Char('#'));
    return n.toUpper();
}

void xfImgTextMap::FormatLocalPathName(QString& path, const QString& library)
{
    path = xfFormatHostListPath(QStringLiteral("imgtext.xml"), library);
}

int xfImgTextMap::Load(const xfHostListFetch& fetch, const QString& library)
{
    m_name = library;
    FormatLocalPathName(m_path, library);
    if (m_path.isEmpty())
        return 0;
    // The fetch's answer is not looked at: after a failure the earlier copy, if there is one, is
    // read.
    if (!xfIsCacheFileCurrent(m_path))
        xfFetchHostList(m_path, fetch);
    return LoadXmlFile(m_path);
}

int xfImgTextMap::LoadXmlFile(const QString& path)
{
    DocPtr doc(xfXmlParseFile(path));
    if (!doc)
        return 0;
    const xmlNode* root = Root(doc);
    if (!IsElement(root, "XFIMGDOC"))
        return 1;
    for (const xmlNode* c = root->children; c; c = c->next) {
        if (!IsElement(c, "XFIMG"))
            continue;
        auto entry = std::make_unique<xfImgText>();
        entry->m_name = NormaliseName(xfXmlGetPropW(c, "NAME"));
        entry->m_extension = xfXmlGetPropW(c, "EXT").toUpper();
        entry->m_text = FirstText(c);
        // The map borrows the pointer and m_list owns the entry. The entry's address stays the
        // same when the vector grows.
        m_map.insert(entry->m_name, entry.get());
        m_list.push_back(std::move(entry));
    }
    return 1;
}
