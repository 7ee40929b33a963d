#pragma once

#include "host/xfXmlHelpers.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Owns the document of one request while it is built and serialises it in
// the process-wide XML mode ("UTF-8", or "ISO-8859-1" whose bodies the
// session translates to EBCDIC when it POSTs them).
class xfClientRequest
{
public:
    xfClientRequest() = default;
    virtual ~xfClientRequest() = default;
    xfClientRequest(const xfClientRequest&) = delete;
    xfClientRequest& operator=(const xfClientRequest&) = delete;

    // Saves the document; the library's result, 0 without a document.
    virtual int SaveToFile(const QString& path);
    // Serialises the document (declared encoding from the XML mode) into
    // `buffer`, which keeps a NUL behind the data. The length, or -1
    // without a document; buffer and length stay unchanged when the
    // serialised document is empty.
    virtual int GetBuffer(QByteArray& buffer, int& length);

    // Frees the current document and starts an empty one of `version`.
    xmlDocPtr NewDocument(const char* version = "1.0");
    void FreeDocument() { m_document.reset(); }
    xmlDocPtr Document() const { return m_document.get(); }

protected:
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> m_document;
};
