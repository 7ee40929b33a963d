/*
 * Turns XFMNODE elements into a tree of menu nodes. ReadNodeTree is the entry: it reads a node's
 * own properties, then recurses into child nodes and passes ATTRS lists to the help holder. Each
 * node owns its children through the list and its holder through a unique_ptr, so deleting a root
 * frees the whole branch. The XML is needed during reading only, since the node members hold no
 * pointer into it.
 */
#include "bars/core/xfMenuNode.h"

#include "host/xfXmlHelpers.h"
#include "model/xfBaseModel.h"
#include "model/xfDisplayFile.h"

namespace {

bool named(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Matches the line breaks and indentation between elements of a formatted document.
bool isBlankText(const xmlNode* node)
{
    return (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && xmlIsBlankNode(node);
}

const xmlNode* firstNonBlank(const xmlNode* node)
{
    for (const xmlNode* n = node ? node->children : nullptr; n; n = n->next)
        if (!isBlankText(n) && n->type != XML_COMMENT_NODE)
            return n;
    return nullptr;
}

QString attribute(const xmlNode* node, const char* name)
{
    // A missing attribute reads as an empty string that is not null.
    const QString v = xfXmlGetPropW(node, name);
    return v.isNull() ? QString(QLatin1String("")) : v;
}

} // namespace

// ---------------------------------------------------------------------------
// List

xfMenuNode* xfMenuNodeList::GetAt(int index) const
{
    return index >= 0 && index < GetSize() ? m_nodes[size_t(index)].get() : nullptr;
}

xfMenuNode* xfMenuNodeList::Add(std::unique_ptr<xfMenuNode> node)
{
    // The list holds pointers, so the returned node stays where it is when the vector grows.
    m_nodes.push_back(std::move(node));
    return m_nodes.back().get();
}

std::unique_ptr<xfMenuNode> xfMenuNodeList::RemoveHead()
{
    if (m_nodes.empty())
        return nullptr;
    std::unique_ptr<xfMenuNode> head = std::move(m_nodes.front());
    m_nodes.erase(m_nodes.begin());
    return head;
}

void xfMenuNodeList::RemoveAll()
{
    while (!m_nodes.empty())
        RemoveHead();
}

// ---------------------------------------------------------------------------
// Node

xfMenuNode::xfMenuNode() = default;

xfMenuNode::~xfMenuNode()
{
    // The holder goes before the children.
    m_helpHolder.reset();
    DeleteChildren();
}

void xfMenuNode::DeleteChildren()
{
    m_children.RemoveAll();
}

void xfMenuNode::ReadNodeProperties(const xmlNode* element)
{
    m_kind = attribute(element, "TYPE");
    m_label = attribute(element, "TEXT");
    m_key = attribute(element, "KEY");
    m_shortcut = attribute(element, "SRTCT");
    m_library = attribute(element, "LIB");
    // The command is the element's own text, written before any child
    // element; a node that begins with an element has none.
    const xmlNode* first = firstNonBlank(element);
    // In a node holding "CALL A" followed by a child node, the command is "CALL A"; text after the
    // child is ignored.
    if (first && (first->type == XML_TEXT_NODE || first->type == XML_CDATA_SECTION_NODE))
        m_command = xfXmlGetTextW(first).trimmed();
    if (!m_shortcut.isEmpty() && !m_helpHolder)
        m_helpHolder = std::make_unique<xfBaseModel>(xfBaseModel::PlainModel);
}

void xfMenuNode::ReadNodeTree(const xmlNode* element)
{
    // This must come first: it creates the holder without which ReadAttributes drops the list.
    ReadNodeProperties(element);
    for (const xmlNode* n = element->children; n; n = n->next) {
        if (named(n, "XFMNODE"))
            m_children.Add(std::make_unique<xfMenuNode>())->ReadNodeTree(n);
        else if (named(n, "ATTRS"))
            ReadAttributes(n);
    }
}

void xfMenuNode::ReadAttributes(const xmlNode* element)
{
    // Attributes belong to the help holder; a node without a shortcut has none.
    if (!m_helpHolder)
        return;
    const xmlNode* first = firstNonBlank(element);
    // The first real child decides whether the list is read. After it, each further element is
    // handed on without a test of its name.
    if (!named(first, "ATTR"))
        return;
    for (const xmlNode* n = first; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            ReadAttribute(n);
}

void xfMenuNode::ReadAttribute(const xmlNode* element)
{
    if (!m_helpHolder)
        return;
    // The attribute form of the display-file definition, read as there.
    xfDisplayFile reader;
    // The parser takes a non-const node, hence the cast.
    reader.ParseAttribute(const_cast<xmlNode*>(element), m_helpHolder.get());
}
