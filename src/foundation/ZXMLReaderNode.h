#pragma once

#include "foundation/ZXMLNodePropertyArray.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// One open element while the event reader runs: its name, its attributes and
// the characters and CDATA sections collected inside it. Its text is filled
// from the collected characters at the end tag.
//
// The reader reuses its nodes from one element to the next and keeps what the
// parser gives as bytes: the name, the attributes and the text become strings
// only when a handler asks for them, so that a handler that compares bytes
// (GetNameBytes, GetAttributeBytes) costs no conversion at all.
class ZXMLReaderNode
{
public:
    ZXMLReaderNode() = default;
    ZXMLReaderNode(const ZXMLReaderNode&) = delete;
    ZXMLReaderNode& operator=(const ZXMLReaderNode&) = delete;
    virtual ~ZXMLReaderNode() = default;

    const QString& GetName() const;
    const QString& GetText() const;
    // The text moved out of the node, for a handler that keeps it (a later
    // GetText converts the characters again).
    QString TakeText();
    // The element's characters as UTF-8 bytes (null until some arrived).
    const QByteArray& GetCharacters() const;
    // The bytes of its CDATA sections, in order; never converted to text.
    const QByteArray& GetCData() const { return m_cdata; }
    const ZXMLNodePropertyArray& GetProperties() const;

    // The first attribute with exactly this (case-sensitive) name, or null.
    // On a match its value is copied into `value` when one is given.
    ZXMLNodeProperty* GetProperty(const QString& name, QString* value = nullptr) const;

    // The same without conversion: the element name and an attribute's value
    // as the parser's UTF-8 bytes, valid until the node ends. False when no
    // attribute has exactly this name (`value` is then unchanged).
    QByteArrayView GetNameBytes() const { return m_nameView; }
    bool GetAttributeBytes(QByteArrayView name, QByteArrayView* value = nullptr) const;
    // The attributes by position, in document order, as bytes.
    int GetAttributeCount() const
    {
        if (!m_lent)
            return int(m_attributes.size());
        int count = 0;
        for (const char* const* a = m_lent; a[0]; a += 2)
            ++count;
        return count;
    }
    QByteArrayView GetAttributeNameBytes(int index) const
    {
        if (m_lent)
            return lentBytes(m_lent[2 * index]);
        const Attribute& a = m_attributes[size_t(index)];
        return bytesAt(a.name, a.nameLength);
    }
    QByteArrayView GetAttributeValueBytes(int index) const
    {
        if (m_lent)
            return lentBytes(m_lent[2 * index + 1]);
        const Attribute& a = m_attributes[size_t(index)];
        return bytesAt(a.value, a.valueLength);
    }

    // While the start handler runs, the attributes are the parser's own
    // bytes, lent for that event only; the reader calls KeepAttributes after
    // it, which copies them into the node for the rest of the element. A
    // start handler that has read all it will need of them calls
    // DropAttributes instead: nothing is copied, and for the rest of the
    // element it has none but the properties already made (most elements
    // of a long answer are read so).
    void KeepAttributes();
    void DropAttributes() noexcept { m_lent = nullptr; }
    // The collected characters as bytes (empty while none arrived).
    QByteArrayView GetCharacterBytes() const { return QByteArrayView(m_chars.data(), qsizetype(m_chars.size())); }

    void SetName(const QString& name);
    void AddProperty(const QString& name, const QString& value);
    // Appends a chunk of characters. A lone line feed or carriage return
    // arriving first is dropped: it is the line break after the start tag.
    void AppendCharacters(const char* bytes, int length)
    {
        if (!bytes || length <= 0)
            return;
        if (m_chars.empty() && length == 1 && (bytes[0] == '\n' || bytes[0] == '\r'))
            return;
        m_chars.append(bytes, size_t(length));
        m_hasChars = true;
        if (m_charactersMade)
            forgetCharacters();
    }
    void AppendCData(const char* bytes, int length);
    // Converts the collected characters into the text.
    void FillText() { m_textFilled = true; }

    // Makes the node that of a new element: name and attribute pairs (a
    // null-terminated list of name and value, values may be null) as the
    // parser's UTF-8 bytes; everything of the element before is forgotten.
    void Start(const char* name, const char* const* attributes);
    // The same with a name whose bytes outlive the element (the parser's
    // own copy): the node only points at them until KeepName().
    void StartWithSharedName(const char* name, const char* const* attributes);
    void StartWithSharedName(const char* name, qsizetype length, const char* const* attributes)
    {
        m_nameView = QByteArrayView(name, length);
        m_nameShared = true;
        start(attributes);
    }
    // Copies a shared name into the node, for a node that outlives the parse.
    void KeepName();
    // True when the node's name is the shared name at exactly this address.
    bool HasSharedName(const char* name) const { return m_nameShared && m_nameView.data() == name; }
    // Starts a new element with the shared name the node has.
    void StartAgain(const char* const* attributes) { start(attributes); }
    // Drops a shared name whose bytes are about to go (the node is not used
    // before it starts again).
    void ForgetSharedName();

private:
    // Bytes collected for an element: the buffer keeps its room from one
    // element to the next. Names, values and field texts are short: the
    // shortest (an attribute's one-letter name) are copied byte by byte, the
    // others by the library's copy, which moves them a word at a time.
    class CharBuffer
    {
    public:
        CharBuffer() = default;
        CharBuffer(const CharBuffer&) = delete;
        CharBuffer& operator=(const CharBuffer&) = delete;
        ~CharBuffer() { std::free(m_data); }
        const char* data() const { return m_data ? m_data : ""; }
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        void clear() { m_size = 0; }
        void append(const char* bytes, size_t length)
        {
            if (m_size + length > m_capacity)
                grow(m_size + length);
            char* to = m_data + m_size;
            if (length < 8) {
                for (size_t i = 0; i < length; ++i)
                    to[i] = bytes[i];
            } else {
                std::memcpy(to, bytes, length);
            }
            m_size += length;
        }
        // Appends a zero-terminated text; answers its length.
        size_t appendText(const char* text)
        {
            size_t length = 0;
            if (text)
                while (text[length])
                    ++length;
            append(text, length);
            return length;
        }

    private:
        void grow(size_t needed);
        char* m_data = nullptr;
        size_t m_size = 0;
        size_t m_capacity = 0;
    };
    struct Attribute
    {
        quint32 name = 0, nameLength = 0, value = 0, valueLength = 0;
    };
    void addAttributeBytes(QByteArrayView name, QByteArrayView value);
    QByteArrayView bytesAt(quint32 offset, quint32 length) const
    {
        return QByteArrayView(m_attributeBytes.data() + offset, qsizetype(length));
    }
    static QByteArrayView lentBytes(const char* text)
    {
        return text ? QByteArrayView(text, qsizetype(std::strlen(text))) : QByteArrayView("", 0);
    }

    void start(const char* const* attributes);
    void forgetCharacters();

    std::string m_nameBytes;
    QByteArrayView m_nameView; // m_nameBytes, or the shared name
    bool m_nameShared = false;
    CharBuffer m_attributeBytes;
    std::vector<Attribute> m_attributes;
    // The parser's attribute list while it is lent (see KeepAttributes).
    const char* const* m_lent = nullptr;
    CharBuffer m_chars;
    bool m_hasChars = false;
    bool m_textFilled = false;
    QByteArray m_cdata;

    // The strings, made on first request.
    mutable QString m_name;
    mutable bool m_nameMade = false;
    mutable QString m_text;
    mutable bool m_textMade = false;
    mutable QByteArray m_characters;
    mutable bool m_charactersMade = false;
    mutable ZXMLNodePropertyArray m_properties;
    mutable bool m_propertiesMade = false;
};

// The stack of open elements, outermost first; it owns its nodes.
using ZXMLReaderNodeArray = std::vector<std::unique_ptr<ZXMLReaderNode>>;
