/*
 * Copies the settings and filters kept for a subfile together with their three keys. A filter list
 * holds its rows, fields and OR rules through owning pointers, so xfCopySflFilterList rebuilds
 * them one by one, and the copy shares none of these objects with its source.
 */
#include "queries/core/xfSflStackElements.h"

void xfSflSettingsStackElement::CopyFrom(const xfSflSettingsStackElement& other)
{
    m_key1 = other.m_key1;
    m_key2 = other.m_key2;
    m_key3 = other.m_key3;
    m_setting.CopyFrom(other.m_setting);
}

std::unique_ptr<xfSflFilterList> xfCopySflFilterList(const xfSflFilterList& source)
{
    auto copy = std::make_unique<xfSflFilterList>();
    copy->m_setting.CopyFrom(source.m_setting);
    copy->m_cleared = source.m_cleared;
    for (const auto& row : source.m_rows) {
        // A null row becomes an empty row, so row positions stay the same in the copy.
        auto newRow = std::make_unique<xfSflFilterRow>();
        if (row)
            for (const auto& field : row->m_fields) {
                // Null fields are left out, so the later ones move up: fields A, null, B become A,
                // B.
                if (!field)
                    continue;
                auto newField = std::make_unique<xfSflFilterField>();
                newField->m_name = field->m_name;
                newField->m_condition = field->m_condition;
                newField->m_advanced = field->m_advanced;
                for (const auto& rules : field->m_orRules) {
                    auto newRules = std::make_unique<xfSflFilterFieldOrRules>();
                    if (rules)
                        newRules->m_andRules = rules->m_andRules;
                    newField->m_orRules.push_back(std::move(newRules));
                }
                newRow->m_fields.push_back(std::move(newField));
            }
        copy->m_rows.push_back(std::move(newRow));
    }
    return copy;
}

void xfSflFilterStackElement::CopyFrom(const xfSflFilterStackElement& other)
{
    m_key1 = other.m_key1;
    m_key2 = other.m_key2;
    m_key3 = other.m_key3;
    m_list.reset();
    if (other.m_list)
        m_list = xfCopySflFilterList(*other.m_list);
}
