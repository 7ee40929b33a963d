/*
 * Holds attributes in insertion order through unique pointers, so the raw pointers handed out stay
 * valid while the vector grows, until DeleteAll or destruction.
 */
#include "foundation/ZXMLNodePropertyArray.h"

ZXMLNodePropertyArray::~ZXMLNodePropertyArray()
{
    DeleteAll();
}

ZXMLNodeProperty* ZXMLNodePropertyArray::Add(std::unique_ptr<ZXMLNodeProperty> property)
{
    if (!property)
        return nullptr;
    m_items.push_back(std::move(property));
    return m_items.back().get();
}

ZXMLNodeProperty* ZXMLNodePropertyArray::Add(const QString& name, const QString& value)
{
    return Add(std::make_unique<ZXMLNodeProperty>(name, value));
}

ZXMLNodeProperty* ZXMLNodePropertyArray::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

void ZXMLNodePropertyArray::DeleteAll()
{
    while (!m_items.empty()) {
        // The slot is erased before the property is deleted, so the array never holds a dying or
        // null entry.
        std::unique_ptr<ZXMLNodeProperty> first = std::move(m_items.front());
        m_items.erase(m_items.begin());
        first.reset();
    }
}
