#pragma once

#include "model/xfAttribute.h"

#include <QString>

#include <memory>
#include <vector>

// One stored subfile setting (attributes 7000, 7001, 7100, 7101): the rule's
// value part is "name::value".
class xfSflSetting
{
public:
    static std::unique_ptr<xfSflSetting> FromAttribute(const xfAttribute& attribute);

    void CopyFrom(const xfSflSetting& other);

    xfAttribute m_attribute;
    QString m_name;
    QString m_value;
    // 1 company, 10 language, 100 group, 1000 user key present (7001, 7101).
    int m_ownerWeight = 0;
    int m_extended = 0;
    int m_spare = 0;
};

// Settings kept ordered by name (exact code-unit comparison); equal names
// keep their arrival order.
class xfSflSettingList
{
public:
    void Insert(std::unique_ptr<xfSflSetting> setting);
    qsizetype GetSize() const { return qsizetype(m_items.size()); }
    xfSflSetting* GetAt(qsizetype i) const { return m_items.at(size_t(i)).get(); }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<xfSflSetting>> m_items;
};
