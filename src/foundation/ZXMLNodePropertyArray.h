#pragma once

#include "foundation/ZXMLNodeProperty.h"

#include <memory>
#include <vector>

// An ordered list of attributes that owns its properties: removing a
// property or destroying the array deletes it.
class ZXMLNodePropertyArray
{
public:
    ZXMLNodePropertyArray() = default;
    ZXMLNodePropertyArray(const ZXMLNodePropertyArray&) = delete;
    ZXMLNodePropertyArray& operator=(const ZXMLNodePropertyArray&) = delete;
    virtual ~ZXMLNodePropertyArray();

    // Takes the property; returns it, or null for a null property.
    ZXMLNodeProperty* Add(std::unique_ptr<ZXMLNodeProperty> property);
    ZXMLNodeProperty* Add(const QString& name, const QString& value);

    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // Null for an index out of range.
    ZXMLNodeProperty* GetAt(int index) const;

    // Deletes every property, first to last.
    void DeleteAll();

private:
    std::vector<std::unique_ptr<ZXMLNodeProperty>> m_items;
};
