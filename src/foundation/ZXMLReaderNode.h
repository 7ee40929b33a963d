#pragma once

#include "foundation/ZXMLNodePropertyArray.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// One open element while the event reader runs: its name, its attributes and
// the characters and CDATA sections collected inside it. Its text is filled
// from the collected characters at the end tag.
class ZXMLReaderNode
{
public:
    ZXMLReaderNode() = default;
    ZXMLReaderNode(const ZXMLReaderNode&) = delete;
    ZXMLReaderNode& operator=(const ZXMLReaderNode&) = delete;
    virtual ~ZXMLReaderNode() = default;

    const QString& GetName() const { return m_name; }
    const QString& GetText() const { return m_text; }
    // The element's characters as UTF-8 bytes (null until some arrived).
    const QByteArray& GetCharacters() const { return m_characters; }
    // The bytes of its CDATA sections, in order; never converted to text.
    const QByteArray& GetCData() const { return m_cdata; }
    const ZXMLNodePropertyArray& GetProperties() const { return m_properties; }

    // The first attribute with exactly this (case-sensitive) name, or null.
    // On a match its value is copied into `value` when one is given.
    ZXMLNodeProperty* GetProperty(const QString& name, QString* value = nullptr) const;

    void SetName(const QString& name) { m_name = name; }
    void AddProperty(const QString& name, const QString& value) { m_properties.Add(name, value); }
    // Appends a chunk of characters. A lone line feed or carriage return
    // arriving first is dropped: it is the line break after the start tag.
    void AppendCharacters(const char* bytes, int length);
    void AppendCData(const char* bytes, int length);
    // Converts the collected characters into the text.
    void FillText();

private:
    QString m_name;
    QString m_text;
    QByteArray m_characters;
    QByteArray m_cdata;
    ZXMLNodePropertyArray m_properties;
};

// The stack of open elements, outermost first; it owns its nodes.
using ZXMLReaderNodeArray = std::vector<std::unique_ptr<ZXMLReaderNode>>;
