#include "host/xfQVHDC.h"

#include "host/xfXmlHelpers.h"

#include <libxml/tree.h>

#include <memory>

namespace {
struct DocFree {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
} // namespace

bool xfQVHDC::LoadFromBuffer(const char* buffer, int length)
{
    if (!buffer || length <= 0)
        return false;
    std::unique_ptr<xmlDoc, DocFree> doc(xfXmlParseMemory(buffer, length));
    if (!doc)
        return false;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || xfXmlStrCmp(root->name, "QVDOC") != 0)
        return false;
    const xmlNode* head = root->children;
    while (head && head->type != XML_ELEMENT_NODE)
        head = head->next;
    if (!head || xfXmlStrCmp(head->name, "QVHEAD") != 0)
        return false;
    bool any = false;
    for (const xmlNode* e = head->children; e; e = e->next) {
        if (e->type != XML_ELEMENT_NODE)
            continue;
        if (xfXmlStrCmp(e->name, "XKEYUN") == 0) {
            m_key = xfXmlNodeGetContentW(e);
            any = true;
        } else if (xfXmlStrCmp(e->name, "XPATHD") == 0) {
            m_documentPath = xfXmlNodeGetContentW(e);
            any = true;
        } else if (xfXmlStrCmp(e->name, "XHLPCL") == 0) {
            m_helpClass = xfXmlNodeGetContentW(e).trimmed().toInt();
            any = true;
        } else if (xfXmlStrCmp(e->name, "XTITLE") == 0) {
            m_title = xfXmlNodeGetContentW(e);
            any = true;
        }
    }
    return any;
}
