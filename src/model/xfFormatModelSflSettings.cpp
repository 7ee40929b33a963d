/*
 * Builds subfile setting records from their parts and hands them to one of two lists the model
 * owns, and removes them from there again.
 */
#include "model/xfFormatModel.h"

#include "model/xfSflSetting.h"

void xfFormatModel::StoreSflSetting(const QString& company, const QString& language, const QString& group,
                                    const QString& user, int sequence, const QString& name, const QString& value,
                                    int state, bool secondList)
{
    auto setting = std::make_unique<xfSflSetting>();
    setting->m_name = name;
    setting->m_value = value;
    setting->m_extended = state ? 1 : 0;
    xfAttribute& a = setting->m_attribute;
    // Gives 7000 or 7001 for the first list and 7100 or 7101 for the second; the odd number goes
    // with a nonzero state.
    a.m_identifier = (secondList ? 7100 : 7000) + (state ? 1 : 0);
    a.m_company = company;
    a.m_language = language;
    a.m_group = group;
    a.m_user = user;
    a.m_sequence = sequence;
    a.m_rule = QStringLiteral("%1::%2").arg(name, value);
    a.m_value = a.m_rule;
    // Each owner part present fills its own decimal digit: company and group give 101, and a user
    // (1000) outweighs the other three together (111).
    if (state)
        setting->m_ownerWeight = (company.isEmpty() ? 0 : 1) + (language.isEmpty() ? 0 : 10)
            + (group.isEmpty() ? 0 : 100) + (user.isEmpty() ? 0 : 1000);
    (secondList ? OwnedW().m_settingsB : OwnedW().m_settingsA).ReplaceOrInsert(std::move(setting));
}

void xfFormatModel::RemoveSflSetting(const xfSflSetting* setting, int mode)
{
    if (!setting)
        return;
    if (mode == 1)
        OwnedW().m_settingsA.Remove(setting);
    else
        OwnedW().m_settingsB.RemoveSameNameAndOwner(*setting);
}
