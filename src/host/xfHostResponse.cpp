/*
 * Turns a gateway answer, from a file or from memory, into the one document the object owns. The
 * old document is freed first, so a failed load leaves none.
 */
#include "host/xfHostResponse.h"

#include <cstring>

int xfHostResponse::LoadFile(const QString& path)
{
    m_document.reset();
    m_document.reset(xfXmlParseFile(path));
    return m_document ? 1 : 0;
}

int xfHostResponse::LoadBuffer(const char* bytes, qsizetype length)
{
    m_document.reset();
    if (!bytes || length < 5 || std::memcmp(bytes, "<?xml", 5) != 0) {
        m_loadState = BufferRefused;
        return 0;
    }
    qsizetype end = length;
    while (end > 0 && bytes[end - 1] != '>')
        --end;
    if (end == 0) {
        m_loadState = BufferRefused;
        return 0;
    }
    // Set before parsing: a return of 0 in this state means the text was accepted but did not
    // parse.
    m_loadState = BufferAccepted;
    m_document.reset(xfXmlParseReadOnlyMemory(bytes, end));
    return m_document ? 1 : 0;
}
