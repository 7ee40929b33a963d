#include "host/xfQVHDC.h"

#include "host/xfXmlHelpers.h"
#include "model/xfFieldModel.h"

#include <QtGlobal>

#include <climits>

#include <libxml/tree.h>

#include <memory>

namespace {
struct DocFree {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
} // namespace

int xfHelpClassNumber(const QString& text)
{
    // The leading decimal digits, as the host's programs read them: "12a"
    // is class 12, text without digits class 0.
    return int(qBound(qint64(INT_MIN), xfWideToInt(text), qint64(INT_MAX)));
}

void xfQVHDC::CopyFrom(const xfQVHDC& source)
{
    if (&source == this)
        return;
    m_key = source.m_key;
    m_documentPath = source.m_documentPath;
    m_helpClass = source.m_helpClass;
    m_title = source.m_title;
    m_number1 = source.m_number1;
    m_number2 = source.m_number2;
    m_customisationKey = source.m_customisationKey;
    m_link.Copy(source.m_link);
}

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
    // The first child after blank text only: a comment or any other node
    // before QVHEAD makes it no help answer.
    const xmlNode* head = root->children;
    while (head && head->type == XML_TEXT_NODE && xmlIsBlankNode(head))
        head = head->next;
    if (!head || head->type != XML_ELEMENT_NODE || xfXmlStrCmp(head->name, "QVHEAD") != 0)
        return false;
    bool any = false;
    for (const xmlNode* e = head->children; e; e = e->next) {
        // Only elements with text content count.
        if (e->type != XML_ELEMENT_NODE || xfXmlNodeGetContentW(e).isEmpty())
            continue;
        if (xfXmlStrCmp(e->name, "XKEYUN") == 0) {
            m_key = xfXmlNodeGetContentW(e);
            any = true;
        } else if (xfXmlStrCmp(e->name, "XPATHD") == 0) {
            m_documentPath = xfXmlNodeGetContentW(e);
            any = true;
        } else if (xfXmlStrCmp(e->name, "XHLPCL") == 0) {
            m_helpClass = xfHelpClassNumber(xfXmlNodeGetContentW(e));
            any = true;
        } else if (xfXmlStrCmp(e->name, "XTITLE") == 0) {
            m_title = xfXmlNodeGetContentW(e);
            any = true;
        }
    }
    return any;
}
