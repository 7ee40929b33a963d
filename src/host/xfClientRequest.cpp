/*
 * Starts a request's libxml2 document and writes it to a file or a byte buffer.
 */
#include "host/xfClientRequest.h"

int xfClientRequest::SaveToFile(const QString& path)
{
    if (!m_document)
        return 0;
    return xfXmlSaveFile(path, m_document.get());
}

int xfClientRequest::GetBuffer(QByteArray& buffer, int& length)
{
    if (!m_document)
        return -1;
    QByteArray bytes;
    const qsizetype size = xfXmlDocumentToBuffer(m_document.get(), bytes);
    if (size <= 0)
        return 0;
    buffer = bytes;
    length = int(size);
    return length;
}

xmlDocPtr xfClientRequest::NewDocument(const char* version)
{
    // The old document goes first, so pointers taken from Document() before this call no longer
    // hold.
    m_document.reset();
    m_document.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>(version ? version : "1.0")));
    return m_document.get();
}
