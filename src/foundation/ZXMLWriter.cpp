/*
 * Sends XML through a libxml2 output buffer into a QSaveFile. Open() sets up the document, the
 * encoder, the file and the buffer, in that order, and Close() takes them down again. The write
 * methods build UTF-8 pieces and end in WriteRaw(), which does nothing unless the writer is open;
 * the buffer converts to the file's encoding on the way out. Write errors are not reported by the
 * single calls but by the result of Close().
 */
#include "foundation/ZXMLWriter.h"

#include "foundation/xfXmlCharacters.h"

#include <QSaveFile>

#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/xmlmemory.h>

namespace {

int writeToSaveFile(void* context, const char* buffer, int len)
{
    auto* file = static_cast<QSaveFile*>(context);
    // A short write counts as a failure; the negative answer marks the output buffer as failed,
    // which Close() then sees.
    return file->write(buffer, len) == len ? len : -1;
}

// The buffer must not close the file itself, because Close() still has to commit or cancel it
// afterwards.
int closeNothing(void*)
{
    return 0;
}

// Double quotes, or single quotes when the text holds a double quote.
QByteArray quoted(const QByteArray& text)
{
    const char q = text.contains('"') ? '\'' : '"';
    return q + text + q;
}

} // namespace

ZXMLWriter::ZXMLWriter() = default;

ZXMLWriter::~ZXMLWriter()
{
    // A writer destroyed while open is closed in full, commit included. The result is lost here,
    // so a caller who needs it calls Close() first.
    Close();
}

bool ZXMLWriter::Open(const QString& path, const char* encoding)
{
    Close();
    m_fileName = path;
    // Gets no nodes: it carries the version and encoding, and IsOpen() depends on it.
    m_document = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!m_document)
        return false;

    QByteArray name = encoding ? QByteArray(encoding) : QByteArray();
    xmlCharEncodingHandlerPtr encoder = nullptr;
    // The library works in UTF-8, so that encoding needs no encoder but keeps its name for the
    // declaration. Another known name, such as ISO-8859-1, gets a handler.
    if (!name.isEmpty() && xmlParseCharEncoding(name.constData()) != XML_CHAR_ENCODING_UTF8) {
        encoder = xmlFindCharEncodingHandler(name.constData());
        if (!encoder)
            name.clear();
    }
    if (!name.isEmpty())
        m_document->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>(name.constData()));

    // The encoder is not yet owned by an output buffer, so an early exit has to close it. The
    // document stays until the next Close().
    if (path.isEmpty()) {
        xmlCharEncCloseFunc(encoder);
        return false;
    }
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_file.reset();
        xmlCharEncCloseFunc(encoder);
        return false;
    }
    // From here the buffer owns the encoder, but it only borrows the file, which therefore has to
    // outlive it.
    m_output = xmlOutputBufferCreateIO(writeToSaveFile, closeNothing, m_file.get(), encoder);
    if (!m_output) {
        xmlCharEncCloseFunc(encoder);
        m_file->cancelWriting();
        m_file.reset();
        return false;
    }

    // With the encoding "UTF-8" this gives <?xml version="1.0" encoding="UTF-8"?> and a line feed.
    QByteArray declaration = "<?xml version=" + quoted(QByteArray(reinterpret_cast<const char*>(m_document->version)));
    if (!name.isEmpty())
        declaration += " encoding=" + quoted(name);
    declaration += "?>\n";
    WriteRaw(declaration);
    return true;
}

int ZXMLWriter::Close()
{
    int result = 0;
    // The buffer goes first, since closing it still writes its remaining bytes into the file.
    if (m_output) {
        // Flushes through the encoder, then frees the buffer and the encoder.
        if (xmlOutputBufferClose(m_output) < 0)
            result = -1;
        m_output = nullptr;
    }
    if (m_file) {
        if (result < 0)
            m_file->cancelWriting();
        // Also called after cancelWriting(): commit() then discards the temporary file and returns
        // false, so the result stays -1.
        if (!m_file->commit())
            result = -1;
        m_file.reset();
    }
    // Tested on its own because a failed Open() can leave a document without an output. All
    // members are null afterwards, so a second Close() returns 0.
    if (m_document) {
        xmlFreeDoc(m_document);
        m_document = nullptr;
    }
    return result;
}

void ZXMLWriter::WriteRaw(const char* text)
{
    if (IsOpen() && text)
        xmlOutputBufferWriteString(m_output, text);
}

void ZXMLWriter::WriteRaw(const QByteArray& text)
{
    if (IsOpen() && !text.isEmpty())
        xmlOutputBufferWrite(m_output, static_cast<int>(text.size()), text.constData());
}

void ZXMLWriter::WriteRawText(const QString& text)
{
    // Markup passes unchanged; only characters XML cannot carry become blanks.
    WriteRaw(xfXmlUtf8(text));
}

QByteArray ZXMLWriter::Escape(const QByteArray& utf8) const
{
    if (utf8.isEmpty())
        return QByteArray();
    // Characters XML cannot carry leave as blanks, so the file stays well-formed.
    const QByteArray safe = xfXmlSafeUtf8(utf8);
    // The library returns a newly allocated string, which is copied and then released with
    // xmlFree. For example, a<b & c becomes a&lt;b &amp; c.
    xmlChar* escaped = xmlEncodeSpecialChars(m_document, reinterpret_cast<const xmlChar*>(safe.constData()));
    if (!escaped)
        return QByteArray();
    QByteArray result(reinterpret_cast<const char*>(escaped));
    xmlFree(escaped);
    return result;
}

void ZXMLWriter::WriteAttribute(const QString& name, const QByteArray& utf8Value)
{
    if (!IsOpen() || name.isEmpty())
        return;
    // Line feeds and tabs are written as references too: a parser turns them
    // into blanks in an attribute value, so the value would not read back.
    QByteArray escaped = Escape(utf8Value);
    // Must come after Escape(), which would otherwise turn the & of &#10; into &amp;.
    escaped.replace('\n', "&#10;").replace('\t', "&#9;");
    WriteRaw(" " + name.toUtf8() + "=\"" + escaped + "\"");
}

void ZXMLWriter::WriteProperty(const ZXMLNodeProperty* property)
{
    if (property)
        WriteAttribute(property->GetName(), xfXmlUtf8(property->GetValue()));
}

void ZXMLWriter::WriteProperties(const ZXMLNodePropertyArray* properties)
{
    if (!properties)
        return;
    for (int i = 0; i < properties->GetSize(); ++i)
        WriteProperty(properties->GetAt(i));
}

void ZXMLWriter::WriteStartElement(const QString& name, const ZXMLNodePropertyArray* properties, bool empty)
{
    if (!IsOpen())
        return;
    // With name "row" and a property id of 7 this writes <row id="7">, or <row id="7"/> when
    // empty, which needs no WriteEndElement().
    WriteRaw("<" + name.toUtf8());
    WriteProperties(properties);
    WriteRaw(empty ? "/>\n" : ">\n");
}

void ZXMLWriter::WriteEndElement(const QString& name)
{
    // Open elements are not tracked: the caller has to end them in the right order and with the
    // right names.
    if (IsOpen())
        WriteRaw("</" + name.toUtf8() + ">\n");
}

void ZXMLWriter::WriteElement(const QString& name, const QString& text, const ZXMLNodePropertyArray* properties, bool close)
{
    // An empty text also leaves out the start tag when `close` is false, so a caller who writes
    // the end tag itself must check the text first.
    if (!IsOpen() || text.isEmpty())
        return;
    WriteRaw("<" + name.toUtf8());
    WriteProperties(properties);
    // No line feed follows the start tag here, unlike in WriteStartElement(), because it would
    // become part of the text.
    WriteRaw(">" + Escape(xfXmlUtf8(text)));
    if (close)
        WriteEndElement(name);
}

void ZXMLWriter::WriteElementString(const QString& name, const QString& text, const ZXMLNodePropertyArray* properties, bool close)
{
    WriteElement(name, text, properties, close);
}
