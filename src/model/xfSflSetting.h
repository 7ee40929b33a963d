#pragma once

#include "model/xfAttribute.h"

#include <QString>

#include <memory>
#include <vector>

class xfCustomKeys;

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

// The owner keys a save of `setting` goes with: the setting's own four,
// each one selected when it is not empty unless the setting is a company
// one (numbered below 5000); without a setting the signed-on user's keys,
// at user level. Answers 1 for the company level, else 0.
int xfSflSettingSaveKeys(const xfSflSetting* setting, xfCustomKeys& keys);

// Settings kept ordered by name (exact code-unit comparison); equal names
// keep their arrival order.
class xfSflSettingList
{
public:
    void Insert(std::unique_ptr<xfSflSetting> setting);
    qsizetype GetSize() const { return qsizetype(m_items.size()); }
    xfSflSetting* GetAt(qsizetype i) const { return m_items.at(size_t(i)).get(); }
    void RemoveAll() { m_items.clear(); }

    // Puts `setting` in place of the first entry with the same name, or
    // inserts it in name order when there is none.
    void ReplaceOrInsert(std::unique_ptr<xfSflSetting> setting);
    // Removes and deletes that very entry; false when the list does not hold it.
    bool Remove(const xfSflSetting* setting);
    // Removes and deletes the first entry with the same name and the same
    // four owner keys as `like`; false when there is none.
    bool RemoveSameNameAndOwner(const xfSflSetting& like);

private:
    std::vector<std::unique_ptr<xfSflSetting>> m_items;
};
