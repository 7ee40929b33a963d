#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

class xfSubfileRow;

// Kind flags of totals and column functions; also the kinds of summary rows.
enum xfSummaryKind : quint16 {
    xfSummarySum = 1,
    xfSummaryAvg = 2,
    xfSummaryMin = 4,
    xfSummaryMax = 8,
    xfSummaryCount = 16,
};

// One column and the totals wanted on it (one item of attribute 607).
class xfSubfileSummaryField
{
public:
    // Reads "R(NAME<SUM,AVG>" and the like: 1 when a name and at least one
    // function were found, else 0 (what was read so far stays).
    int Parse(const QString& text);

    quint16 m_kinds = 0;
    QString m_fieldName;
};

// The totals of a subfile: the entries plus their resolved field and cell
// positions on a row. The tables hold one slot per entry and are bounded:
// entries beyond kMaxEntries are never resolved.
class xfSubfileSummaryFields
{
public:
    static constexpr int kMaxEntries = 256;
    static constexpr quint16 kNone = 0xFFFF;

    xfSubfileSummaryFields();

    int GetSize() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    xfSubfileSummaryField* GetAt(int i) const
    {
        return i >= 0 && i < GetSize() ? m_entries[size_t(i)].get() : nullptr;
    }
    void Add(std::unique_ptr<xfSubfileSummaryField> entry) { m_entries.push_back(std::move(entry)); }
    // Deletes the entries and forgets the resolved positions.
    void DeleteAll();

    // Kind mask, field indexes (position in the row's fields list), cell
    // indexes and the first summary cell, from `row`.
    void ResolveColumns(xfSubfileRow* row);
    quint16 GetFieldIndex(int entry) const;
    quint16 GetCellIndex(int entry) const;

    quint16 m_kindMask = 0;
    std::array<quint16, kMaxEntries> m_fieldIndexes;
    std::array<quint16, kMaxEntries> m_cellIndexes;
    quint16 m_firstSummaryCell = kNone;
    QString m_labelFieldName;

private:
    std::vector<std::unique_ptr<xfSubfileSummaryField>> m_entries;
};

// One grouping level, or a field shown inside another grouping field's cell
// ("CUST+CITY<T:N,D:Y>").
class xfSubfileGroupField
{
public:
    QString m_name;
    int m_fieldIndex = -1;
    int m_hostFieldIndex = -1;
    int m_cellIndex = -1;
    int m_merged = 0;  // 0: a cell of its own; else names before it in its entry
    int m_optionT = 1; // a summary row per group
    int m_optionD = 1;
    int m_end = 0;     // the column stays at the end of the column list
};
using xfSubfileGroupFields = std::vector<std::unique_ptr<xfSubfileGroupField>>;

// Appends to `list` the group fields of `names` resolved on `row`; answers
// the number of names.
int xfBuildGroupFields(const QStringList& names, xfSubfileRow* row, xfSubfileGroupFields& list);

// One column and its column functions (one item of attribute 608).
class xfColumnFunctionField
{
public:
    int Parse(const QString& text);

    quint16 m_kinds = 0;
    QString m_fieldName;
};

class xfColumnFunctionFields
{
public:
    int GetSize() const { return int(m_entries.size()); }
    xfColumnFunctionField* GetAt(int i) const
    {
        return i >= 0 && i < GetSize() ? m_entries[size_t(i)].get() : nullptr;
    }
    void Add(std::unique_ptr<xfColumnFunctionField> entry) { m_entries.push_back(std::move(entry)); }
    void DeleteAll() { m_entries.clear(); }

private:
    std::vector<std::unique_ptr<xfColumnFunctionField>> m_entries;
};
