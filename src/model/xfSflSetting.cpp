/*
 * Turns stored attributes into subfile settings, keeps them in a list ordered by name, and works
 * out the owner keys for saving one. FromAttribute splits the rule's value into name and value;
 * the list then orders and matches by that name, while the attribute copied alongside supplies the
 * owner keys and the sequence number. The list owns its settings, so replacing or removing one
 * destroys it and invalidates pointers obtained from GetAt.
 */
#include "model/xfSflSetting.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfCustomKeys.h"
#include "environment/xfSessionConfig.h"

std::unique_ptr<xfSflSetting> xfSflSetting::FromAttribute(const xfAttribute& attribute)
{
    auto setting = std::make_unique<xfSflSetting>();
    setting->m_attribute.Copy(attribute);
    QString condition, value, event;
    attribute.SplitRule(condition, value, event);
    // Only the first "::" splits: "A::B::C" gives the name "A" and the value "B::C". Without a
    // separator both stay empty.
    const qsizetype sep = value.indexOf(QStringLiteral("::"));
    if (sep >= 0) {
        setting->m_name = value.left(sep);
        setting->m_value = value.mid(sep + 2);
    }
    if (attribute.m_identifier == 7001 || attribute.m_identifier == 7101) {
        // Each key has its own decimal digit, so the sum tells which are present: company and user
        // alone give 1 + 1000 = 1001. Other identifiers keep weight 0.
        setting->m_ownerWeight = (attribute.m_company.isEmpty() ? 0 : 1) + (attribute.m_language.isEmpty() ? 0 : 10)
            + (attribute.m_group.isEmpty() ? 0 : 100) + (attribute.m_user.isEmpty() ? 0 : 1000);
        setting->m_extended = 1;
    }
    return setting;
}

void xfSflSetting::CopyFrom(const xfSflSetting& other)
{
    m_attribute.Copy(other.m_attribute);
    m_name = other.m_name;
    m_value = other.m_value;
    m_ownerWeight = other.m_ownerWeight;
    m_extended = other.m_extended;
    m_spare = other.m_spare;
}

void xfSflSettingList::Insert(std::unique_ptr<xfSflSetting> setting)
{
    if (!setting)
        return;
    // Walks past equal names to the first greater one, so inserting B into A, B, C puts it between
    // the old B and C.
    auto it = m_items.begin();
    // QString's operator< compares UTF-16 code units exactly.
    while (it != m_items.end() && !(setting->m_name < (*it)->m_name))
        ++it;
    m_items.insert(it, std::move(setting));
}

void xfSflSettingList::ReplaceOrInsert(std::unique_ptr<xfSflSetting> setting)
{
    if (!setting)
        return;
    for (auto& item : m_items) {
        if (item->m_name == setting->m_name) {
            item = std::move(setting); // same name: the order stays as it is
            return;
        }
    }
    Insert(std::move(setting));
}

bool xfSflSettingList::Remove(const xfSflSetting* setting)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        // Compares addresses, not contents, so an equal copy of a setting removes nothing.
        if (it->get() == setting) {
            m_items.erase(it);
            return true;
        }
    }
    return false;
}

bool xfSflSettingList::RemoveSameNameAndOwner(const xfSflSetting& like)
{
    const xfAttribute& a = like.m_attribute;
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        const xfAttribute& b = (*it)->m_attribute;
        // Name and all four keys must match exactly; an empty key matches only another empty key.
        if ((*it)->m_name == like.m_name && b.m_company == a.m_company && b.m_language == a.m_language
            && b.m_group == a.m_group && b.m_user == a.m_user) {
            m_items.erase(it);
            return true;
        }
    }
    return false;
}

int xfSflSettingSaveKeys(const xfSflSetting* setting, xfCustomKeys& keys)
{
    // Company settings are numbered below 5000, the users' from 5000 up.
    constexpr int kCompanyLevelLast = 4999;
    int systemLevel = 0;
    if (setting) {
        // Sequence 4999 still gives 1, the company level; 5000 gives 0.
        systemLevel = setting->m_attribute.m_sequence <= kCompanyLevelLast ? 1 : 0;
        keys.m_informationSystem = setting->m_attribute.m_company;
        keys.m_language = setting->m_attribute.m_language;
        keys.m_group = setting->m_attribute.m_group;
        keys.m_user = setting->m_attribute.m_user;
    } else {
        // The environment keeps no customisation level: user level.
        xf400EnvironmentControl* env = xfGetEnvironment();
        // Without an environment the key stays empty and is therefore left unselected below.
        keys.m_informationSystem = env ? env->GetInformationSystem() : QString();
        keys.m_language = xfCurrentSessionConfig().QVLANGID;
        keys.m_group = xfCurrentSessionConfig().QVGRPID;
        keys.m_user = env ? env->GetUser() : QString();
    }
    // At company level all four flags become 0, although the key texts above are still filled in.
    // At user level a company and a user with empty language and group give the flags 1, 0, 0, 1.
    const bool selected = !systemLevel;
    keys.m_informationSystemSelected = selected && !keys.m_informationSystem.isEmpty() ? 1 : 0;
    keys.m_languageSelected = selected && !keys.m_language.isEmpty() ? 1 : 0;
    keys.m_groupSelected = selected && !keys.m_group.isEmpty() ? 1 : 0;
    keys.m_userSelected = selected && !keys.m_user.isEmpty() ? 1 : 0;
    return systemLevel;
}
