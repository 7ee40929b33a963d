/*
 * Turns a host answer with sets of field defaults into objects that can be looked up. The fetch
 * callback fills a temporary file, the parser walks the QVDFT elements under the root, and each
 * becomes an entry that the list owns while the map points to it by identifier. The map's pointers
 * are good only as long as the list keeps its entries.
 */
#include "environment/xfQvDftMap.h"

#include "environment/xfHostListXml.h"
#include "foundation/xfFileHelpers.h"

using namespace xfHostListXml;

int xfQvDftMap::LoadFromHost(const xfHostListFetch& fetch)
{
    xfGetTempFileName(m_lastFile, QStringLiteral("@DF"));
    if (m_lastFile.isEmpty() || !fetch)
        return 0;
    // The temporary file is the list's only copy: the answer goes straight
    // into it, and the environment removes the temp folder at exit.
    fetch(m_lastFile);
    return LoadXmlFile(m_lastFile);
}

int xfQvDftMap::LoadXmlFile(const QString& path)
{
    DocPtr doc(xfXmlParseFile(path));
    if (!doc)
        return 0;
    const xmlNode* root = Root(doc);
    // A parsed document with another root counts as read and adds nothing, so a result of 1 does
    // not mean that entries exist.
    if (!IsElement(root, "QVDOC"))
        return 1;
    for (const xmlNode* c = root->children; c; c = c->next) {
        if (!IsElement(c, "QVDFT"))
            continue;
        auto d = std::make_unique<xfQvDft>();
        for (const xmlNode* e = c->children; e; e = e->next) {
            if (e->type != XML_ELEMENT_NODE)
                continue;
            const QString name = Name(e);
            const QString value = Content(e);
            if (name == QLatin1String("XDFTID"))
                d->m_id = value;
            else if (name == QLatin1String("XDFTDS"))
                d->m_description = value;
            else if (name == QLatin1String("XFUSER"))
                d->m_user = value;
            else if (name == QLatin1String("XFCOMP"))
                d->m_company = value;
            else if (name == QLatin1String("XFGRP"))
                d->m_group = value;
            else if (name == QLatin1String("XFLANG"))
                d->m_language = value;
            else if (name == QLatin1String("XDFTS"))
                d->m_standard = value.startsWith(QLatin1Char('N')) ? 0 : 1;
        }
        // The raw pointer is taken before the move empties d. It stays good when the vector grows,
        // since that moves the unique_ptr and not the set it owns.
        m_map.insert(d->m_id, d.get());
        m_list.push_back(std::move(d));
    }
    return 1;
}
