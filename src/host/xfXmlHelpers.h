#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

// A thin layer over libxml2's tree interface for request builders and the
// readers of host answers and host-list caches. Names arrive as 8-bit
// (UTF-8) or UTF-16 text; element texts and attribute values are UTF-16 in
// memory and UTF-8 in the library. A null QString stands for "no text".
//
// The process-wide XML mode: 1 saves and serialises documents as "UTF-8";
// 0 (the value at process start) as "ISO-8859-1", and the session then
// translates every POST body to EBCDIC with the fixed table.

void xfSetXmlUtf8Mode(int flag);
int xfGetXmlUtf8Mode();
// Content strings always reach the library converted to UTF-8.
int xfGetXmlTextMode();

// The encoding name the XML mode saves with.
const char* xfXmlModeEncoding();

xmlDocPtr xfXmlNewDocument();
// A new element of the document; the content is taken as given.
xmlNodePtr xfXmlNewDocNode(xmlDocPtr doc, xmlNsPtr ns, const char* name, const char* content);

// New child elements whose content is element content: entity references in
// it are interpreted and nothing is escaped. A null content gives an empty
// element.
xmlNodePtr xfXmlNewChildW(xmlNodePtr parent, xmlNsPtr ns, const QString& name,
                          const QString& content);
xmlNodePtr xfXmlNewChild(xmlNodePtr parent, xmlNsPtr ns, const char* name,
                         const QString& content);
xmlNodePtr xfXmlNewChildWA(xmlNodePtr parent, xmlNsPtr ns, const QString& name,
                           const char* content);

// New child elements whose text is escaped ("<", ">", "&"): the text reads
// back exactly as given. A null text gives an empty element.
xmlNodePtr xfXmlNewTextChildW(xmlNodePtr parent, xmlNsPtr ns, const QString& name,
                              const QString& text);
xmlNodePtr xfXmlNewTextChild(xmlNodePtr parent, xmlNsPtr ns, const char* name,
                             const QString& text);
xmlNodePtr xfXmlNewTextChildWA(xmlNodePtr parent, xmlNsPtr ns, const QString& name,
                               const char* text);
xmlNodePtr xfXmlNewTextChildA(xmlNodePtr parent, xmlNsPtr ns, const char* name,
                              const char* text);

// Sets the node's content (escaped); a null text empties it.
void xfXmlSetContentW(xmlNodePtr node, const QString& text);

xmlAttrPtr xfXmlSetProp(xmlNodePtr node, const char* name, const char* value);
xmlAttrPtr xfXmlSetPropW(xmlNodePtr node, const char* name, const QString& value);
xmlAttrPtr xfXmlSetPropWA(xmlNodePtr node, const QString& name, const char* value);

// -1, 0 or 1 by unsigned byte comparison; a null string sorts first.
int xfXmlStrCmp(const xmlChar* a, const char* b);
int xfXmlStrCmp(const xmlChar* a, const xmlChar* b);
int xfXmlStrCmpW(const xmlChar* a, const QString& b);

// Frees memory that libxml2 returned.
void xfXmlFree(void* pointer);

// True when the node exists, has content and is a text or CDATA node.
bool xfXmlIsTextNode(const xmlNode* node);
// The content of a text node; an empty (not null) string otherwise.
QString xfXmlGetTextW(const xmlNode* node);
// The node's content (all descendants' text for an element), or null.
QString xfXmlNodeGetContentW(const xmlNode* node);
// The first attribute of that name: its text, empty (not null) when it has
// none; null when the node has no such attribute.
QString xfXmlGetPropW(const xmlNode* node, const char* name);

// Parse a file or bytes. External entities and network access are refused.
xmlDocPtr xfXmlParseFile(const QString& path);
xmlDocPtr xfXmlParseMemory(const char* bytes, qsizetype length);
// Parses bytes into a document that is only read, never changed: short
// texts are kept inside their nodes, which saves an allocation for most of
// an answer's values. Changing such a tree is not allowed.
xmlDocPtr xfXmlParseReadOnlyMemory(const char* bytes, qsizetype length);

// Sets the document's declared encoding from the XML mode and saves it,
// formatted, through a temporary file renamed into place. The bytes
// written, or -1.
int xfXmlSaveFile(const QString& path, xmlDocPtr doc);

// What xfXmlSaveFile would write, as bytes (the QByteArray keeps a NUL
// behind the data). The length, 0 when the document could not be
// serialised.
qsizetype xfXmlDocumentToBuffer(xmlDocPtr doc, QByteArray& buffer);

// Owning handle for a parsed or built document.
struct xfXmlDocDeleter
{
    void operator()(xmlDocPtr doc) const { if (doc) xmlFreeDoc(doc); }
};
