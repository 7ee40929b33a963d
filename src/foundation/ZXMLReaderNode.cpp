/*
 * Keeps one element's name, attributes and characters as bytes and turns them into strings when a
 * getter first asks. The Start functions set the name and go through start(), which empties the
 * node for the new element. Attributes are read either from the parser's lent list or, after
 * KeepAttributes(), from the node's own buffer; the getters pick the source by m_lent. Each string
 * has a "made" flag that says whether its cached form is valid, and start() resets them. The text
 * stays empty until FillText() has been called.
 */
#include "foundation/ZXMLReaderNode.h"

#include <cstring>
#include <new>

const QString& ZXMLReaderNode::GetName() const
{
    if (!m_nameMade) {
        m_name = QString::fromUtf8(m_nameView);
        m_nameMade = true;
    }
    return m_name;
}

namespace {

// The text of the collected bytes. A field's text is short and nearly
// always ASCII: that is found eight bytes at a time and widened by the
// library's Latin-1 reader, without the general decoder's set-up; anything
// else goes through it.
QString textOfBytes(const char* bytes, qsizetype size)
{
    // The word is copied out because the bytes need not be aligned for a 64-bit read. The mask
    // tests the top bit of all eight bytes at once: "é" is C3 A9 in UTF-8, so either byte stops
    // the loop.
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ull)
            return QString::fromUtf8(bytes, size);
    }
    // The last 0 to 7 bytes: a text of 11 bytes takes one word and then three single bytes.
    for (; i < size; ++i)
        if (uchar(bytes[i]) >= 0x80)
            return QString::fromUtf8(bytes, size);
    return QString::fromLatin1(bytes, size);
}

} // namespace

const QString& ZXMLReaderNode::GetText() const
{
    // Before FillText(), or when no characters were collected, nothing is converted and the empty
    // m_text is returned.
    if (m_textFilled && !m_textMade && !m_chars.empty()) {
        m_text = textOfBytes(m_chars.data(), qsizetype(m_chars.size()));
        m_textMade = true;
    }
    return m_text;
}

QString ZXMLReaderNode::TakeText()
{
    // Makes the text if that has not happened yet. The flag is then cleared because m_text is
    // empty after the move, and a later GetText() must not take it for the finished text.
    GetText();
    m_textMade = false;
    return std::move(m_text);
}

const QByteArray& ZXMLReaderNode::GetCharacters() const
{
    if (!m_charactersMade && m_hasChars) {
        m_characters = QByteArray(m_chars.data(), qsizetype(m_chars.size()));
        m_charactersMade = true;
    }
    return m_characters;
}

const ZXMLNodePropertyArray& ZXMLReaderNode::GetProperties() const
{
    // Made from whichever source holds the attributes now, so properties requested in the start
    // handler survive DropAttributes(). If the first request comes after the drop, the list is
    // empty.
    if (!m_propertiesMade) {
        for (int i = 0, n = GetAttributeCount(); i < n; ++i) {
            const QByteArrayView value = GetAttributeValueBytes(i);
            // An empty value stays an empty (not a null) string.
            m_properties.Add(QString::fromUtf8(GetAttributeNameBytes(i)),
                             value.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(value));
        }
        m_propertiesMade = true;
    }
    return m_properties;
}

ZXMLNodeProperty* ZXMLReaderNode::GetProperty(const QString& name, QString* value) const
{
    const ZXMLNodePropertyArray& properties = GetProperties();
    for (int i = 0; i < properties.GetSize(); ++i) {
        ZXMLNodeProperty* property = properties.GetAt(i);
        if (property->GetName() == name) {
            if (value)
                *value = property->GetValue();
            // The property belongs to the node's list, which start() empties, so the pointer must
            // not be kept beyond the element.
            return property;
        }
    }
    return nullptr;
}

bool ZXMLReaderNode::GetAttributeBytes(QByteArrayView name, QByteArrayView* value) const
{
    for (int i = 0, n = GetAttributeCount(); i < n; ++i) {
        if (GetAttributeNameBytes(i) == name) {
            if (value)
                *value = GetAttributeValueBytes(i);
            return true;
        }
    }
    return false;
}

void ZXMLReaderNode::SetName(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    // The view is set again after the assignment, since the string may have moved its bytes.
    m_nameBytes.assign(bytes.constData(), size_t(bytes.size()));
    m_nameView = QByteArrayView(m_nameBytes.data(), qsizetype(m_nameBytes.size()));
    m_nameShared = false;
    m_name = name;
    m_nameMade = true;
}

void ZXMLReaderNode::AddProperty(const QString& name, const QString& value)
{
    // Lent attributes must be copied first: while m_lent is set the getters read that list alone
    // and would not see the new one. It also keeps the new attribute behind the parser's.
    KeepAttributes();
    addAttributeBytes(name.toUtf8(), value.toUtf8());
    // A list already made would miss the addition; one not yet made picks it up from the bytes.
    if (m_propertiesMade)
        m_properties.Add(name, value);
}

void ZXMLReaderNode::addAttributeBytes(QByteArrayView name, QByteArrayView value)
{
    // Positions are stored as offsets, not pointers, because the buffer may move when it grows. In
    // an empty buffer, "id" with value "42" gives name 0, length 2 and value 2, length 2; the next
    // name starts at 4.
    Attribute a;
    a.name = quint32(m_attributeBytes.size());
    a.nameLength = quint32(name.size());
    m_attributeBytes.append(name.data(), size_t(name.size()));
    a.value = quint32(m_attributeBytes.size());
    a.valueLength = quint32(value.size());
    m_attributeBytes.append(value.data(), size_t(value.size()));
    m_attributes.push_back(a);
}

void ZXMLReaderNode::Start(const char* name, const char* const* attributes)
{
    m_nameBytes.assign(name ? name : "");
    m_nameView = QByteArrayView(m_nameBytes.data(), qsizetype(m_nameBytes.size()));
    m_nameShared = false;
    start(attributes);
}

void ZXMLReaderNode::StartWithSharedName(const char* name, const char* const* attributes)
{
    // A null name becomes an empty name that is not marked as shared, so KeepName() has nothing to
    // copy.
    m_nameView = name ? QByteArrayView(name, qsizetype(std::strlen(name))) : QByteArrayView("", 0);
    m_nameShared = name != nullptr;
    start(attributes);
}

void ZXMLReaderNode::KeepName()
{
    if (!m_nameShared)
        return;
    m_nameBytes.assign(m_nameView.data(), size_t(m_nameView.size()));
    m_nameView = QByteArrayView(m_nameBytes.data(), qsizetype(m_nameBytes.size()));
    m_nameShared = false;
}

void ZXMLReaderNode::ForgetSharedName()
{
    if (!m_nameShared)
        return;
    // The view must not go on pointing at the parser's bytes. Clearing the shared flag also keeps
    // HasSharedName() from matching when a later name lands at the same address.
    m_nameBytes.clear();
    m_nameView = QByteArrayView(m_nameBytes.data(), 0);
    m_nameShared = false;
    m_name.clear();
    m_nameMade = false;
}

// Leaves m_nameView alone, which is what lets StartAgain() reuse the name.
void ZXMLReaderNode::start(const char* const* attributes)
{
    // Cleared, not freed: the buffers keep their room for the next element.
    m_attributeBytes.clear();
    m_attributes.clear();
    // A list without entries is stored as null, so a set m_lent has at least one attribute.
    m_lent = attributes && attributes[0] ? attributes : nullptr;
    m_chars.clear();
    m_hasChars = false;
    m_textFilled = false;
    if (!m_cdata.isNull())
        m_cdata = QByteArray();
    if (m_nameMade) {
        m_name.clear();
        m_nameMade = false;
    }
    if (m_textMade) {
        m_text.clear();
        m_textMade = false;
    }
    if (m_charactersMade) {
        m_characters = QByteArray();
        m_charactersMade = false;
    }
    if (m_propertiesMade) {
        m_properties.DeleteAll();
        m_propertiesMade = false;
    }
}

void ZXMLReaderNode::KeepAttributes()
{
    // m_lent is cleared so that the getters switch to the copies and a second call does nothing.
    // For the list "id", "7", "x", null, null the loop stores "id" at 0, "7" at 2, "x" at 3 and a
    // value of length 0 at 4, then stops at the null name.
    const char* const* lent = m_lent;
    m_lent = nullptr;
    for (const char* const* a = lent; a && a[0]; a += 2) {
        Attribute attribute;
        attribute.name = quint32(m_attributeBytes.size());
        attribute.nameLength = quint32(m_attributeBytes.appendText(a[0]));
        attribute.value = quint32(m_attributeBytes.size());
        attribute.valueLength = quint32(m_attributeBytes.appendText(a[1]));
        m_attributes.push_back(attribute);
    }
}

void ZXMLReaderNode::CharBuffer::grow(size_t needed)
{
    // Doubles from at least 64: with a capacity of 64 and 150 bytes needed it goes to 128, then
    // 256.
    size_t capacity = m_capacity < 64 ? 64 : m_capacity;
    while (capacity < needed)
        capacity *= 2;
    // On failure realloc leaves the old block in place, so m_data is replaced only after the
    // check. On success the block may have moved, and views into it no longer hold.
    char* data = static_cast<char*>(std::realloc(m_data, capacity));
    if (!data)
        throw std::bad_alloc();
    m_data = data;
    m_capacity = capacity;
}

void ZXMLReaderNode::forgetCharacters()
{
    // Called when another chunk arrives after GetCharacters() made its copy; the next request
    // builds it anew.
    m_characters = QByteArray();
    m_charactersMade = false;
}

void ZXMLReaderNode::AppendCData(const char* bytes, int length)
{
    // Kept apart from m_chars, so CDATA does not show up in GetText() or GetCharacters().
    if (bytes && length > 0)
        m_cdata.append(bytes, length);
}
