#pragma once

#include "foundation/ZXMLNodePropertyArray.h"

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <memory>

class QSaveFile;

// Writes an XML file front to back without building a tree: a declaration,
// then start tags, element texts and end tags in the order asked for. Every
// tag ends with a line feed; nothing is indented. Attribute values and
// element texts are escaped; names are written as given.
//
// The file is written aside and renamed into place by Close, so a failed or
// abandoned write leaves an older file whole. Every write does nothing while
// the writer is not open.
class ZXMLWriter
{
public:
    ZXMLWriter();
    ZXMLWriter(const ZXMLWriter&) = delete;
    ZXMLWriter& operator=(const ZXMLWriter&) = delete;
    virtual ~ZXMLWriter();

    // Opens the file (created or replaced at Close) and writes the XML
    // declaration. An encoding the library does not know is dropped: the
    // file is then UTF-8 and its declaration names no encoding. Opening an
    // open writer closes it first.
    virtual bool Open(const QString& path, const char* encoding);

    // Flushes and closes the output and puts the file in place. Returns 0, or
    // -1 when the file could not be written whole (nothing is then replaced).
    int Close();

    bool IsOpen() const { return m_document && m_output; }
    const QString& GetFileName() const { return m_fileName; }

    void WriteRaw(const char* text);
    void WriteRaw(const QByteArray& text);
    // UTF-16 text written as UTF-8, without escaping.
    void WriteRawText(const QString& text);

    // "<name attrs>" or, with `empty`, "<name attrs/>", then a line feed.
    void WriteStartElement(const QString& name, const ZXMLNodePropertyArray* properties = nullptr, bool empty = false);
    // "</name>" and a line feed.
    void WriteEndElement(const QString& name);

    // Nothing at all when `text` is empty. Otherwise "<name attrs>", the
    // escaped text and, with `close`, the end tag; without it the element
    // stays open for the caller to fill and end.
    void WriteElement(const QString& name, const QString& text, const ZXMLNodePropertyArray* properties = nullptr, bool close = true);
    void WriteElementString(const QString& name, const QString& text, const ZXMLNodePropertyArray* properties = nullptr, bool close = true);

    void WriteProperties(const ZXMLNodePropertyArray* properties);
    void WriteProperty(const ZXMLNodeProperty* property);
    // ` name="escaped value"`; skipped when the name is empty. Besides what
    // Escape does, line feeds and tabs become references so that the value
    // reads back whole.
    void WriteAttribute(const QString& name, const QByteArray& utf8Value);

    // Escapes &, <, >, " and carriage return as the writer does for texts
    // and attribute values.
    QByteArray Escape(const QByteArray& utf8) const;

private:
    QString m_fileName;
    xmlDocPtr m_document = nullptr;
    xmlOutputBufferPtr m_output = nullptr;
    std::unique_ptr<QSaveFile> m_file;
};
