/*
 * Keeps one libxml2 tree together with a list of elements that may sit outside it, so both can be
 * released as a unit. Load and Create first drop the old tree; CreateNode and SetRootNode then add
 * to the list, and Free sorts out which entries are still unlinked. Save streams the tree through
 * a libxml2 output buffer into a QSaveFile, which replaces the target only on commit.
 */
#include "foundation/ZXMLDocument.h"

#include "foundation/xfXmlCharacters.h"

#include <QFile>
#include <QSaveFile>

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <algorithm>

namespace {

int writeToSaveFile(void* context, const char* buffer, int len)
{
    // A short write counts as a failure, so libxml2 records an error and Save cancels the file.
    auto* file = static_cast<QSaveFile*>(context);
    return file->write(buffer, len) == len ? len : -1;
}

int closeNothing(void*)
{
    // Closing the buffer must leave the QSaveFile open, because Save still has to commit or cancel
    // it.
    return 0;
}

} // namespace

ZXMLDocument::~ZXMLDocument()
{
    Free();
}

int ZXMLDocument::Load(const QString& path)
{
    Free();
    if (path.isEmpty())
        return -1;
    // No entity substitution and no network: a document cannot pull outside
    // files or URLs into the tree.
    m_handle = xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET);
    return m_handle ? 0 : -1;
}

bool ZXMLDocument::Create()
{
    Free();
    m_handle = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    return m_handle != nullptr;
}

void ZXMLDocument::Free()
{
    if (m_handle) {
        // Only the top of each detached subtree is freed: a detached node
        // linked below another one goes with it.
        std::vector<xmlNodePtr> loose;
        // All parents are read before anything is freed, since freeing one subtree could destroy
        // another listed node. If A is created, made root and then replaced by B, the list is A,
        // B, A: B has the document as parent and A is collected once.
        for (xmlNodePtr node : m_detached) {
            if (!node->parent && std::find(loose.begin(), loose.end(), node) == loose.end())
                loose.push_back(node);
        }
        m_detached.clear();
        for (xmlNodePtr node : loose)
            xmlFreeNode(node);
        // The document goes last because xmlFreeNode consults its dictionary to decide which
        // strings to free.
        xmlFreeDoc(m_handle);
        m_handle = nullptr;
    }
}

int ZXMLDocument::Save(const QString& path, const QString& encoding)
{
    if (path.isEmpty() || !m_handle)
        return -1;
    const QByteArray name = encoding.toLatin1();
    xmlCharEncodingHandlerPtr encoder = nullptr;
    if (!name.isEmpty()) {
        // Looked up before anything changes, so an unknown encoding leaves the document and the
        // file untouched.
        encoder = xmlFindCharEncodingHandler(name.constData());
        if (!encoder)
            return -1;
    }
    if (m_handle->encoding)
        xmlFree(const_cast<xmlChar*>(m_handle->encoding));
    m_handle->encoding = name.isEmpty() ? nullptr : xmlStrdup(reinterpret_cast<const xmlChar*>(name.constData()));

    // A tree built through the library directly may still hold characters
    // XML cannot carry; they leave as blanks so the file loads back.
    xfXmlCleanTree(m_handle);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        xmlCharEncCloseFunc(encoder);
        return -1;
    }
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(writeToSaveFile, closeNothing, &file, encoder);
    if (!out) {
        xmlCharEncCloseFunc(encoder);
        file.cancelWriting();
        return -1;
    }
    // Closes the buffer (and its encoder) whatever the result.
    const int written = xmlSaveFormatFileTo(out, m_handle, name.isEmpty() ? nullptr : name.constData(), 1);
    if (written < 0) {
        file.cancelWriting();
        return -1;
    }
    // The target is replaced only here; a failed commit also gives -1.
    return file.commit() ? written : -1;
}

ZXMLNode ZXMLDocument::CreateNode(const QString& name, const QString& content, xmlNsPtr ns)
{
    // The temporary UTF-8 bytes live until the call returns, which is long enough for the pointer.
    return CreateNode(name.toUtf8().constData(), content, ns);
}

ZXMLNode ZXMLDocument::CreateNode(const char* name, const QString& content, xmlNsPtr ns)
{
    if (!m_handle || !name || !*name)
        return ZXMLNode();
    const QByteArray utf8 = xfXmlUtf8(content);
    xmlNodePtr node = xmlNewDocNode(m_handle, ns, reinterpret_cast<const xmlChar*>(name),
                                    content.isNull() ? nullptr : reinterpret_cast<const xmlChar*>(utf8.constData()));
    // A later link into the tree needs no removal here, because Free checks the parent.
    if (node)
        m_detached.push_back(node);
    return ZXMLNode(node);
}

ZXMLNode ZXMLDocument::GetRootNode() const
{
    return ZXMLNode(m_handle ? xmlDocGetRootElement(m_handle) : nullptr);
}

void ZXMLDocument::SetRootNode(const ZXMLNode& node)
{
    if (!m_handle || node.IsNull())
        return;
    xmlNodePtr old = xmlDocSetRootElement(m_handle, node.GetHandle());
    // The replaced root has no owner in the tree any more, so it joins the list.
    if (old && old != node.GetHandle())
        m_detached.push_back(old);
}
