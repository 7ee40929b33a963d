#pragma once

#include "host/xfXmlHelpers.h"

#include <QString>

#include <memory>

// Holds one parsed answer document of the gateway.
class xfHostResponse
{
public:
    enum LoadState { NothingLoaded = 0, BufferAccepted = 1, BufferRefused = 2 };

    xfHostResponse() = default;
    virtual ~xfHostResponse() = default;
    xfHostResponse(const xfHostResponse&) = delete;
    xfHostResponse& operator=(const xfHostResponse&) = delete;

    // Frees the previous document and parses the file: 1 when a document was
    // parsed, else 0.
    virtual int LoadFile(const QString& path);
    // Frees the previous document. A buffer of at least five bytes that
    // begins with "<?xml" is cut after its last ">" (bytes behind the root's
    // end, such as a NUL or a line break, are dropped) and parsed; anything
    // else is refused (load state 2). 1 when a document was parsed, else 0.
    virtual int LoadBuffer(const char* bytes, qsizetype length);

    int LoadState() const { return m_loadState; }
    xmlDocPtr Document() const { return m_document.get(); }

protected:
    int m_loadState = NothingLoaded;
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> m_document;
};
