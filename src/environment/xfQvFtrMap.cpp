/*
 * Reads the saved filters of one library from an XML file that is fetched again at each load. The
 * library settles the cache path, the fetch refreshes the file there, and the parser appends one
 * owned object per QVFTR element, in document order and without an index by identifier.
 */
#include "environment/xfQvFtrMap.h"

#include "environment/xfHostListXml.h"

using namespace xfHostListXml;

void xfQvFtrMap::FormatLocalPathName(QString& path, const QString& library)
{
    path = xfFormatHostListPath(QStringLiteral("qvftr.xml"), library);
}

int xfQvFtrMap::LoadFromHost(const xfHostListFetch& fetch, const QString& library)
{
    // The name is set even when the path then comes out empty and the load gives up.
    m_name = library;
    FormatLocalPathName(m_cachePath, library);
    if (m_cachePath.isEmpty())
        return 0;
    xfFetchHostList(m_cachePath, fetch); // no freshness test: every load
    // The parse alone decides the result, so a file left by an earlier load can still be read when
    // the fetch brings nothing new.
    return LoadXmlFile(m_cachePath);
}

int xfQvFtrMap::LoadXmlFile(const QString& path)
{
    DocPtr doc(xfXmlParseFile(path));
    if (!doc)
        return 0;
    const xmlNode* root = Root(doc);
    if (!IsElement(root, "QVFTRDOC"))
        return 1;
    for (const xmlNode* c = root->children; c; c = c->next) {
        if (!IsElement(c, "QVFTR"))
            continue;
        auto f = std::make_unique<xfQvFtr>();
        for (const xmlNode* e = c->children; e; e = e->next) {
            if (e->type != XML_ELEMENT_NODE)
                continue;
            const QString name = Name(e);
            const QString value = Content(e);
            if (name == QLatin1String("XFTRID"))
                f->m_id = value;
            else if (name == QLatin1String("XFTRDS"))
                f->m_description = value;
            else if (name == QLatin1String("XFUSER"))
                f->m_user = value;
            else if (name == QLatin1String("XFCOMP"))
                f->m_company = value;
            else if (name == QLatin1String("XFGRP"))
                f->m_group = value;
            else if (name == QLatin1String("XFLANG"))
                f->m_language = value;
            else if (name == QLatin1String("STDRD"))
                f->m_standard = value.startsWith(QLatin1Char('N')) ? 0 : 1;
        }
        m_list.push_back(std::move(f));
    }
    return 1;
}
