// The help classes come back from the SQL program as a query answer:
// DOCUMENT holding QUERY (or FILE), whose DDS names the columns in order and
// whose RECORDS hold one RECORD per row with the values in column order.
#include "host/xfQVHCLList.h"

#include "host/xfXmlHelpers.h"

#include <QStringList>

#include <libxml/tree.h>

#include <memory>

namespace {

struct DocFree {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};

const xmlNode* firstElement(const xmlNode* node)
{
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

const xmlNode* nextElement(const xmlNode* node)
{
    return node ? firstElement(node->next) : nullptr;
}

QStringList columnNames(const xmlNode* dds)
{
    QStringList names;
    const xmlNode* format = firstElement(dds->children);
    if (!format || (xfXmlStrCmp(format->name, "RECORD") != 0 && xfXmlStrCmp(format->name, "FORMAT") != 0))
        return names;
    for (const xmlNode* f = firstElement(format->children); f; f = nextElement(f)) {
        xmlChar* n = xmlGetProp(f, reinterpret_cast<const xmlChar*>("n"));
        names << (n ? QString::fromUtf8(reinterpret_cast<const char*>(n)) : QString());
        xmlFree(n);
    }
    return names;
}

} // namespace

int xfQVHCLList::LoadFromFile(const QString& path)
{
    m_classes.clear();
    std::unique_ptr<xmlDoc, DocFree> doc(xfXmlParseFile(path));
    if (!doc)
        return 0;
    const xmlNode* document = firstElement(xmlDocGetRootElement(doc.get()));
    while (document && xfXmlStrCmp(document->name, "DOCUMENT") != 0)
        document = nextElement(document);
    if (!document)
        return 0;
    const xmlNode* form = firstElement(document->children);
    if (!form)
        return 0;

    const xmlNode* dds = nullptr;
    const xmlNode* records = nullptr;
    if (xfXmlStrCmp(form->name, "QUERY") == 0) {
        for (const xmlNode* e = firstElement(form->children); e; e = nextElement(e)) {
            if (xfXmlStrCmp(e->name, "DDS") == 0)
                dds = e;
            else if (xfXmlStrCmp(e->name, "RECORDS") == 0)
                records = e;
        }
    } else if (xfXmlStrCmp(form->name, "FILE") == 0) {
        const xmlNode* first = firstElement(form->children);
        if (first && xfXmlStrCmp(first->name, "DDS") == 0) {
            dds = first;
            const xmlNode* second = nextElement(first);
            if (second && xfXmlStrCmp(second->name, "RECORDS") == 0)
                records = second;
        }
    } else {
        return 0;
    }
    if (!dds || !records)
        return 0;

    const QStringList names = columnNames(dds);
    for (const xmlNode* row = firstElement(records->children); row; row = nextElement(row)) {
        if (xfXmlStrCmp(row->name, "RECORD") != 0)
            continue;
        xfQVHCL entry;
        int column = 0;
        for (const xmlNode* v = firstElement(row->children); v && column < names.size(); v = nextElement(v), ++column) {
            const QString& name = names.at(column);
            const QString value = xfXmlNodeGetContentW(v);
            if (name == QLatin1String("XHLPCL"))
                entry.m_helpClass = value.trimmed().toInt();
            else if (name == QLatin1String("XHLPCD"))
                entry.m_code = value;
            else if (name == QLatin1String("XPATHA"))
                entry.m_path = value;
            else if (name == QLatin1String("XHLPLN"))
                entry.m_language = value;
        }
        m_classes.push_back(entry);
    }
    return GetCount();
}
