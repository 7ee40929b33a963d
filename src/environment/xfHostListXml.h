#pragma once

#include "host/xfXmlHelpers.h"

#include <QString>

#include <memory>

#include <libxml/tree.h>

// Small readers shared by the host-list loaders. Element names are compared
// exactly; blank text nodes (white space only) are skipped.
namespace xfHostListXml {

using DocPtr = std::unique_ptr<xmlDoc, xfXmlDocDeleter>;

inline bool IsBlankText(const xmlNode* node)
{
    return node && node->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode*>(node));
}

inline bool IsElement(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xfXmlStrCmp(node->name, name) == 0;
}

inline QString Name(const xmlNode* node)
{
    return node && node->name ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)) : QString();
}

inline const xmlNode* FirstNonBlankChild(const xmlNode* node)
{
    for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next)
        if (!IsBlankText(c))
            return c;
    return nullptr;
}

// The text of the first child that is not blank text; null when that child
// is missing or not text.
inline QString FirstText(const xmlNode* node)
{
    const xmlNode* c = FirstNonBlankChild(node);
    return xfXmlIsTextNode(c) ? xfXmlGetTextW(c) : QString();
}

// The element's whole text content (empty, not null, when it has none).
inline QString Content(const xmlNode* node)
{
    const QString s = xfXmlNodeGetContentW(node);
    return s.isNull() ? QString(QLatin1String("")) : s;
}

// The document element, or null.
inline const xmlNode* Root(const DocPtr& doc)
{
    return doc ? xmlDocGetRootElement(doc.get()) : nullptr;
}

} // namespace xfHostListXml
