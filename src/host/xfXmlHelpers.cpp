/*
 * Creates, edits, reads, parses and saves libxml2 trees, converting between QString and the
 * library's UTF-8 at each call. The builders that take a QString name convert it into a local byte
 * array and forward to the library or to their 8-bit counterparts; libxml2 copies what it is
 * given, so the arrays may die on return. New children belong to the parent's tree, while new or
 * parsed documents belong to the caller. Both ways of saving go through serialise, which reads the
 * process-wide mode and modifies the document, so the mode must be set before saving.
 */
#include "host/xfXmlHelpers.h"

#include "foundation/xfXmlCharacters.h"

#include <QFile>
#include <QSaveFile>

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <atomic>
#include <cstring>
#include <limits>

namespace {

// Atomic because it is process-wide: one thread may set it while another serialises.
std::atomic<int> g_utf8Mode{0};

const xmlChar* xc(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

// Element and attribute names are plain ASCII; on this platform 8-bit text
// is UTF-8, so names keep any other character whole.
QByteArray nameBytes(const QString& name)
{
    return name.toUtf8();
}

// UTF-8 bytes of a content string; an empty array marks "no content" when
// the string is null.
struct Utf8
{
    // Nullness is recorded separately because constData() of an empty array is never a null
    // pointer. The pointer from get() lives only as long as this object, so callers keep it in a
    // named local across the library call.
    explicit Utf8(const QString& text) : bytes(xfXmlUtf8(text)), null(text.isNull()) {}
    const xmlChar* get() const { return null ? nullptr : xc(bytes.constData()); }
    QByteArray bytes;
    bool null;
};

QString fromXml(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// Empty but not null, so callers can tell "present without text" from "absent".
QString emptyText()
{
    return QStringLiteral("");
}

// Answers and caches come from outside: no network, and parse errors are
// reported by the null result rather than on stderr.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The document as saving it would write it: the declared encoding follows
// the XML mode, formatting on.
QByteArray serialise(xmlDocPtr doc)
{
    if (!doc)
        return {};
    const char* encoding = xfXmlModeEncoding();
    // The document owns its encoding string and frees it with the library's allocator, so the old
    // one is released here and the new one must be a duplicate, never the literal itself.
    if (doc->encoding)
        xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = xmlStrdup(xc(encoding));
    // Characters XML cannot carry go out as blanks: the gateway and our own
    // readers reject a document that holds one.
    xfXmlCleanTree(doc);
    xmlChar* mem = nullptr;
    int size = 0;
    // With ISO-8859-1, text characters outside that set are written as numeric references: the
    // euro sign U+20AC becomes "&#8364;".
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, encoding, 1);
    QByteArray bytes;
    // The result is copied so the library's buffer can be freed; a failed dump leaves the array
    // empty, which the callers take as failure.
    if (mem && size > 0)
        bytes = QByteArray(reinterpret_cast<const char*>(mem), size);
    if (mem)
        xmlFree(mem);
    return bytes;
}

} // namespace

void xfSetXmlUtf8Mode(int flag)
{
    g_utf8Mode.store(flag);
}

int xfGetXmlUtf8Mode()
{
    return g_utf8Mode.load();
}

int xfGetXmlTextMode()
{
    return 1;
}

const char* xfXmlModeEncoding()
{
    return xfGetXmlUtf8Mode() ? "UTF-8" : "ISO-8859-1";
}

xmlDocPtr xfXmlNewDocument()
{
    return xmlNewDoc(xc("1.0"));
}

xmlNodePtr xfXmlNewDocNode(xmlDocPtr doc, xmlNsPtr ns, const char* name, const char* content)
{
    if (!name)
        return nullptr;
    // The node is tied to the document but not yet placed in it; the caller must link it in or
    // free it.
    return xmlNewDocNode(doc, ns, xc(name), content ? xc(content) : nullptr);
}

xmlNodePtr xfXmlNewChildW(xmlNodePtr parent, xmlNsPtr ns, const QString& name,
                          const QString& content)
{
    const QByteArray n = nameBytes(name);
    return xfXmlNewChild(parent, ns, n.constData(), content);
}

xmlNodePtr xfXmlNewChild(xmlNodePtr parent, xmlNsPtr ns, const char* name,
                         const QString& content)
{
    // A null parent gives null, so a failed creation passes harmlessly down a chain of calls.
    if (!parent || !name)
        return nullptr;
    const Utf8 c(content);
    return xmlNewChild(parent, ns, xc(name), c.get());
}

xmlNodePtr xfXmlNewChildWA(xmlNodePtr parent, xmlNsPtr ns, const QString& name,
                           const char* content)
{
    if (!parent)
        return nullptr;
    const QByteArray n = nameBytes(name);
    // The content goes to the library unconverted, so it must already be UTF-8.
    return xmlNewChild(parent, ns, xc(n.constData()), content ? xc(content) : nullptr);
}

xmlNodePtr xfXmlNewTextChildW(xmlNodePtr parent, xmlNsPtr ns, const QString& name,
                              const QString& text)
{
    const QByteArray n = nameBytes(name);
    return xfXmlNewTextChild(parent, ns, n.constData(), text);
}

xmlNodePtr xfXmlNewTextChild(xmlNodePtr parent, xmlNsPtr ns, const char* name,
                             const QString& text)
{
    if (!parent || !name)
        return nullptr;
    const Utf8 t(text);
    // "R&D" stays literal here and is saved as "R&amp;D"; xfXmlNewChild would read the "&" as the
    // start of an entity reference.
    return xmlNewTextChild(parent, ns, xc(name), t.get());
}

xmlNodePtr xfXmlNewTextChildWA(xmlNodePtr parent, xmlNsPtr ns, const QString& name,
                               const char* text)
{
    const QByteArray n = nameBytes(name);
    return xfXmlNewTextChildA(parent, ns, n.constData(), text);
}

xmlNodePtr xfXmlNewTextChildA(xmlNodePtr parent, xmlNsPtr ns, const char* name,
                              const char* text)
{
    if (!parent || !name)
        return nullptr;
    return xmlNewTextChild(parent, ns, xc(name), text ? xc(text) : nullptr);
}

void xfXmlSetContentW(xmlNodePtr node, const QString& text)
{
    if (!node)
        return;
    // Added as plain text, so "&" and "<" are kept rather than read as markup.
    xmlNodeSetContent(node, nullptr);
    if (!text.isEmpty()) {
        // The length counts bytes, not characters: "é" is one QChar but two bytes.
        const QByteArray t = xfXmlUtf8(text);
        xmlNodeAddContentLen(node, xc(t.constData()), static_cast<int>(t.size()));
    }
}

xmlAttrPtr xfXmlSetProp(xmlNodePtr node, const char* name, const char* value)
{
    if (!node || !name)
        return nullptr;
    // Setting an existing attribute replaces its value. A null value leaves the attribute present
    // without text, which xfXmlGetPropW reads back as empty, not null.
    return xmlSetProp(node, xc(name), value ? xc(value) : nullptr);
}

xmlAttrPtr xfXmlSetPropW(xmlNodePtr node, const char* name, const QString& value)
{
    if (!node || !name)
        return nullptr;
    const Utf8 v(value);
    return xmlSetProp(node, xc(name), v.get());
}

xmlAttrPtr xfXmlSetPropWA(xmlNodePtr node, const QString& name, const char* value)
{
    const QByteArray n = nameBytes(name);
    return xfXmlSetProp(node, n.constData(), value);
}

int xfXmlStrCmp(const xmlChar* a, const xmlChar* b)
{
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    const int r = std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
    // strcmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int xfXmlStrCmp(const xmlChar* a, const char* b)
{
    return xfXmlStrCmp(a, xc(b));
}

int xfXmlStrCmpW(const xmlChar* a, const QString& b)
{
    // Null and empty differ: a null `a` equals a null `b` (0) but sorts before an empty one (-1).
    // The cast picks the xmlChar overload, since a bare nullptr would be ambiguous.
    if (b.isNull())
        return xfXmlStrCmp(a, static_cast<const xmlChar*>(nullptr));
    const QByteArray n = nameBytes(b);
    return xfXmlStrCmp(a, xc(n.constData()));
}

void xfXmlFree(void* pointer)
{
    if (pointer)
        xmlFree(pointer);
}

bool xfXmlIsTextNode(const xmlNode* node)
{
    return node && node->content
        && (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE);
}

QString xfXmlGetTextW(const xmlNode* node)
{
    if (!xfXmlIsTextNode(node))
        return emptyText();
    const QString text = fromXml(node->content);
    return text.isNull() ? emptyText() : text;
}

QString xfXmlNodeGetContentW(const xmlNode* node)
{
    if (!node)
        return {};
    xmlChar* content = xmlNodeGetContent(node);
    if (!content)
        return {};
    QString text = fromXml(content);
    xmlFree(content);
    return text.isNull() ? emptyText() : text;
}

QString xfXmlGetPropW(const xmlNode* node, const char* name)
{
    // Only element nodes have a properties list; other node types must not be read through that
    // field.
    if (!node || !name || node->type != XML_ELEMENT_NODE)
        return {};
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
        // The library stores attribute names without their prefix, so "id" also matches "x:id".
        if (!attr->name || std::strcmp(reinterpret_cast<const char*>(attr->name), name) != 0)
            continue;
        xmlChar* value = xmlNodeListGetString(node->doc, attr->children, 1);
        if (!value)
            return emptyText();
        QString text = fromXml(value);
        xmlFree(value);
        return text.isNull() ? emptyText() : text;
    }
    return {};
}

xmlDocPtr xfXmlParseFile(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    const QByteArray local = QFile::encodeName(path);
    return xmlReadFile(local.constData(), nullptr, kParseOptions);
}

xmlDocPtr xfXmlParseMemory(const char* bytes, qsizetype length)
{
    // The library takes an int length, so anything above 2147483647 is refused rather than wrapped
    // by the cast.
    if (!bytes || length <= 0 || length > std::numeric_limits<int>::max())
        return nullptr;
    return xmlReadMemory(bytes, static_cast<int>(length), nullptr, nullptr, kParseOptions);
}

xmlDocPtr xfXmlParseReadOnlyMemory(const char* bytes, qsizetype length)
{
    if (!bytes || length <= 0 || length > std::numeric_limits<int>::max())
        return nullptr;
    // Saving counts as a change too: serialise resets the encoding and runs xfXmlCleanTree over
    // the tree.
    return xmlReadMemory(bytes, static_cast<int>(length), nullptr, nullptr, kParseOptions | XML_PARSE_COMPACT);
}

int xfXmlSaveFile(const QString& path, xmlDocPtr doc)
{
    if (!doc || path.isEmpty())
        return -1;
    const QByteArray bytes = serialise(doc);
    if (bytes.isEmpty())
        return -1;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    // Commit runs only after a complete write; on any earlier return the temporary file is
    // discarded and an existing target stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return -1;
    return static_cast<int>(bytes.size());
}

qsizetype xfXmlDocumentToBuffer(xmlDocPtr doc, QByteArray& buffer)
{
    // A failure also empties the caller's buffer, so no earlier content survives.
    buffer = serialise(doc);
    return buffer.size();
}
