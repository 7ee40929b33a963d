#include "foundation/ZXMLReaderNode.h"

ZXMLNodeProperty* ZXMLReaderNode::GetProperty(const QString& name, QString* value) const
{
    for (int i = 0; i < m_properties.GetSize(); ++i) {
        ZXMLNodeProperty* property = m_properties.GetAt(i);
        if (property->GetName() == name) {
            if (value)
                *value = property->GetValue();
            return property;
        }
    }
    return nullptr;
}

void ZXMLReaderNode::AppendCharacters(const char* bytes, int length)
{
    if (!bytes || length <= 0)
        return;
    if (m_characters.isEmpty() && length == 1 && (bytes[0] == '\n' || bytes[0] == '\r'))
        return;
    m_characters.append(bytes, length);
}

void ZXMLReaderNode::AppendCData(const char* bytes, int length)
{
    if (bytes && length > 0)
        m_cdata.append(bytes, length);
}

void ZXMLReaderNode::FillText()
{
    if (!m_characters.isEmpty())
        m_text = QString::fromUtf8(m_characters);
}
