#pragma once

#include <QString>
#include <QStringList>

// The normalized AND parts of one OR part of a filter cell, in the order
// they were typed: every one of them must hold.
class xfAndRulesArray : public QStringList
{
public:
    using QStringList::QStringList;
    virtual ~xfAndRulesArray() = default;
};

// One OR part of a filter cell: a row of the subfile matches the cell when
// it matches every AND part of at least one of the cell's OR parts.
class xfSflFilterFieldOrRules
{
public:
    virtual ~xfSflFilterFieldOrRules() = default;

    xfAndRulesArray m_andRules;
};
