#pragma once

#include "model/xfSflFilterList.h"
#include "model/xfSflSetting.h"

#include <QString>

#include <memory>

// What the job model keeps of a subfile grid between answers, keyed by the
// display-file name, the name of the format the grid's viewport shows and
// the subfile's own format name. Keys compare exactly (case-sensitive).
class xfSflStackKey
{
public:
    xfSflStackKey() = default;
    xfSflStackKey(const QString& k1, const QString& k2, const QString& k3) : m_key1(k1), m_key2(k2), m_key3(k3) {}
    virtual ~xfSflStackKey() = default;

    bool Matches(const QString& k1, const QString& k2, const QString& k3) const
    {
        return m_key1 == k1 && m_key2 == k2 && m_key3 == k3;
    }

    QString m_key1;
    QString m_key2;
    QString m_key3;
};

// The settings of a subfile (totals, sort, grouping, column layout).
class xfSflSettingsStackElement : public xfSflStackKey
{
public:
    using xfSflStackKey::xfSflStackKey;
    void CopyFrom(const xfSflSettingsStackElement& other);

    xfSflSetting m_setting;
};

// The filter of a subfile; the element owns its list (null when empty).
class xfSflFilterStackElement : public xfSflStackKey
{
public:
    using xfSflStackKey::xfSflStackKey;
    // Copies the keys and replaces the list with a deep copy of the other's.
    void CopyFrom(const xfSflFilterStackElement& other);

    std::unique_ptr<xfSflFilterList> m_list;
};

// The height of a subfile's filter pane.
class xfSflFiltersHeightStackElement : public xfSflStackKey
{
public:
    using xfSflStackKey::xfSflStackKey;

    int m_height = 0;
};

// A deep copy of a filter list: its setting part, its flag, and every row
// with every field and every field's OR and AND parts.
std::unique_ptr<xfSflFilterList> xfCopySflFilterList(const xfSflFilterList& source);
