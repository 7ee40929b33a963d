#pragma once

#include "model/xfSflSetting.h"
#include "subfile/core/xfSflFilterFieldOrRules.h"

#include <QString>

#include <memory>
#include <vector>

// A subfile filter as the job model keeps it between answers: alternatives
// (filter rows), each a list of field conditions, with a copy of the
// format's subfile setting the filter came from. A list stored to forget an
// earlier filter is marked as cleared. A field keeps its condition text as
// typed and, once parsed, its OR parts, each a list of AND parts.
class xfSflFilterField
{
public:
    virtual ~xfSflFilterField() = default;

    QString m_name;
    QString m_condition;
    int m_advanced = 0;
    std::vector<std::unique_ptr<xfSflFilterFieldOrRules>> m_orRules;
};

class xfSflFilterRow
{
public:
    virtual ~xfSflFilterRow() = default;

    std::vector<std::unique_ptr<xfSflFilterField>> m_fields;
};

class xfSflFilterList
{
public:
    virtual ~xfSflFilterList() = default;

    xfSflSetting m_setting;
    std::vector<std::unique_ptr<xfSflFilterRow>> m_rows;
    int m_cleared = 0;
};

// Where the job model keeps the subfile filters of its session, keyed by
// display-file name, owner format name and subfile name. The job model
// implements it beside xfJobModelLink; a format model whose job model does
// not keeps no filters between answers.
class xfSflFilterStore
{
public:
    virtual ~xfSflFilterStore() = default;

    // Replaces or adds the entry of the key and takes the list.
    virtual void PushSflFilter(const QString& displayFile, const QString& ownerName, const QString& subfileName,
                               std::unique_ptr<xfSflFilterList> list) = 0;
    // The stored list of the key, or null.
    virtual xfSflFilterList* FindSflFilter(const QString& displayFile, const QString& ownerName,
                                           const QString& subfileName) const = 0;
};
