/*
 * Wraps libxml2 node calls behind a bare pointer, converting between QString and UTF-8 on the way.
 * Navigation goes through skipBlank, so indentation between elements does not show up as children
 * or siblings. Strings that libxml2 allocates are copied into a QString and freed at once. An
 * empty handle is accepted by the member functions and gives an empty result or leaves the output
 * alone.
 */
#include "foundation/ZXMLNode.h"

#include "foundation/xfXmlCharacters.h"

#include <libxml/xmlmemory.h>

namespace {

QString fromXml(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

const xmlChar* asXml(const QByteArray& bytes)
{
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

xmlNodePtr skipBlank(xmlNodePtr node)
{
    // IsBlankText is false for null, so the walk also ends at the end of the list.
    while (node && ZXMLNode::IsBlankText(node))
        node = node->next;
    return node;
}

} // namespace

bool ZXMLNode::IsBlankText(xmlNodePtr node)
{
    if (!node || (node->type != XML_TEXT_NODE && node->type != XML_CDATA_SECTION_NODE))
        return false;
    // Empty or missing content counts as blank. Bytes of multi-byte UTF-8 characters never match,
    // so a no-break space is text.
    for (const xmlChar* c = node->content; c && *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
            return false;
    }
    return true;
}

ZXMLNode ZXMLNode::AppendChild(const QString& name, const QString& content, xmlNsPtr ns)
{
    return AppendChild(name.toUtf8().constData(), content, ns);
}

ZXMLNode ZXMLNode::AppendChild(const char* name, const QString& content, xmlNsPtr ns)
{
    if (!m_handle || !name || !*name)
        return ZXMLNode();
    const QByteArray utf8 = xfXmlUtf8(content);
    return ZXMLNode(xmlNewChild(m_handle, ns, reinterpret_cast<const xmlChar*>(name),
                                content.isNull() ? nullptr : asXml(utf8)));
}

ZXMLAttribute ZXMLNode::SetAttribute(const QString& name, const QString& value)
{
    // Null and empty values differ: an empty one still writes the attribute.
    if (!m_handle || value.isNull() || name.isEmpty())
        return ZXMLAttribute();
    return ZXMLAttribute(xmlSetProp(m_handle, asXml(name.toUtf8()), asXml(xfXmlUtf8(value))));
}

bool ZXMLNode::GetText(QString& text) const
{
    if (m_handle) {
        if (xmlChar* content = xmlNodeGetContent(m_handle)) {
            text = fromXml(content);
            xmlFree(content);
        }
    }
    return text.isEmpty();
}

bool ZXMLNode::GetAttribute(const QString& name, QString& value) const
{
    // With "x" pre-loaded, a missing attribute leaves "x" and returns false, while an attribute
    // written as empty gives "" and returns true.
    const QString found = GetAttributeValue(name);
    if (!found.isNull())
        value = found;
    return value.isEmpty();
}

QString ZXMLNode::GetAttributeValue(const QString& name) const
{
    // Only element nodes have a properties list; other node types must be turned away before it is
    // read.
    if (!m_handle || m_handle->type != XML_ELEMENT_NODE)
        return QString();
    const QByteArray wanted = name.toUtf8();
    for (xmlAttrPtr attr = m_handle->properties; attr; attr = attr->next) {
        if (!attr->name || wanted != reinterpret_cast<const char*>(attr->name))
            continue;
        // The whole value, also when an entity reference splits it into
        // several children.
        QString value(QLatin1String(""));
        // The library returns null for an attribute without children, so the value starts as
        // empty, not null. The last argument replaces entity references by their text.
        if (xmlChar* text = xmlNodeListGetString(m_handle->doc, attr->children, 1)) {
            value = fromXml(text);
            xmlFree(text);
        }
        return value;
    }
    return QString();
}

xmlNodePtr ZXMLNode::GetFirstChild(ZXMLNode& node) const
{
    // The old handle is read before the assignment, so this node itself may be passed as the
    // output.
    node.m_handle = m_handle ? skipBlank(m_handle->children) : nullptr;
    return node.m_handle;
}

xmlNodePtr ZXMLNode::GetNextSibling(ZXMLNode& node) const
{
    node.m_handle = m_handle ? skipBlank(m_handle->next) : nullptr;
    return node.m_handle;
}

ZXMLNode ZXMLNode::FirstChild() const
{
    ZXMLNode child;
    GetFirstChild(child);
    return child;
}

ZXMLNode ZXMLNode::NextSibling() const
{
    ZXMLNode sibling;
    GetNextSibling(sibling);
    return sibling;
}

void ZXMLNode::GetName(QString& name) const
{
    if (m_handle && m_handle->name)
        name = fromXml(m_handle->name);
}
