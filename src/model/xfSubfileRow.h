#pragma once

#include "model/xfInd99Model.h"
#include "model/xfSubfileCell.h"
#include "model/xfSubfileSummaryFields.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class xfSubfileRows;
class xfSubfileRow;

// The summary sub-rows of a folder, owned: most rows have none and carry
// one pointer for them.
class xfSubfileSubRows
{
public:
    using List = std::vector<std::unique_ptr<xfSubfileRow>>;
    xfSubfileSubRows() = default;
    xfSubfileSubRows(const xfSubfileSubRows&) = delete;
    xfSubfileSubRows& operator=(const xfSubfileSubRows&) = delete;
    ~xfSubfileSubRows();

    bool empty() const { return !m_list || m_list->empty(); }
    size_t size() const { return m_list ? m_list->size() : 0; }
    const std::unique_ptr<xfSubfileRow>& operator[](size_t index) const { return (*m_list)[index]; }
    List::const_iterator begin() const { return list().begin(); }
    List::const_iterator end() const { return list().end(); }
    void push_back(std::unique_ptr<xfSubfileRow> row);
    void clear();

private:
    const List& list() const;
    std::unique_ptr<List> m_list;
};

// A filter on subfile rows: alternatives, each a list of conditions that
// must all hold; a condition names a field and holds when one of its value
// sets holds, a value set when the field's filter test accepts every text.
struct xfSubfileFilterCondition
{
    QString fieldName;
    std::vector<QStringList> valueSets;
};
using xfSubfileFilterAlternative = std::vector<xfSubfileFilterCondition>;
using xfSubfileFilter = std::vector<xfSubfileFilterAlternative>;

// One record of a subfile, or a row the grouping adds (group folder, group
// summary, summary kind row, grand total): its field models (copies of the
// format's fields, owned while the ownership flag is set), its indicators,
// its grid cells and the tree links of the folder view.
class xfSubfileRow
{
public:
    xfSubfileRow();
    virtual ~xfSubfileRow();
    xfSubfileRow(const xfSubfileRow&) = delete;
    xfSubfileRow& operator=(const xfSubfileRow&) = delete;
    XF_ROW_MEMORY_OPERATORS

    void DeleteContents();
    // Inserts the field (index -1 appends) and gives it a cell: hidden
    // fields and control type 805 get none; a field shown under a display
    // condition joins a cell at its screen position; any other gets its own.
    void AddField(xfFieldModel* field, int index = -1);
    void InsertCell(xfSubfileCell* cell, int index);
    void RemoveCell(int index);
    // A record's copy of a format's field: made as a cell (xfSubfileCell::
    // AsField) when it will show in a cell, so that AddField takes it as its
    // own cell; a plain copy otherwise.
    static xfFieldModel* MakeRecordField(const xfFieldModel& definition);
    // The cell at `index`, made an object of its own first when it is the
    // row's field as well, so that it can take more fields or merged fields;
    // null for an index outside the list.
    xfSubfileCell* SeparateCell(int index);
    // Takes the cell at `index` out of the grid; the row's fields stay (a
    // cell that is a field of the row stays as that field).
    void DropCell(int index);
    xfSubfileRow* CopyFrom(const xfSubfileRow& source);

    xfFieldModel* GetField(int index) const
    {
        return index >= 0 && index < GetFieldCount() ? m_fields[size_t(index)] : nullptr;
    }
    // The last field whose name test accepts `name`.
    xfFieldModel* FindField(const QString& name) const;
    xfSubfileCell* GetCell(int index) const
    {
        return index >= 0 && index < GetCellCount() ? m_cells[size_t(index)] : nullptr;
    }
    int GetCellCount() const { return int(m_cells.size()); }
    int GetFieldCount() const { return int(m_fields.size()); }

    // A large-object field (control type 54) takes the text into the file
    // its value names, which must lie below the client's temporary folder;
    // false when the file is refused or cannot be written.
    bool SetFieldValue(xfFieldModel* field, const QString& text, bool mark);
    void ClearValues();
    int AddGroupFieldsToCells(const xfSubfileGroupFields& groupFields);

    // Summaries.
    void BuildSummarySubRows(const xfSubfileSummaryFields& summary);
    void AccumulateSummary(xfSubfileRow* source, const xfSubfileSummaryFields& summary);
    void AccumulateFolder(const xfSubfileSummaryFields& summary);

    // Folder and tree state.
    void SetVisible(bool visible, bool writeState);
    void HideSubtree(bool writeState);
    void ShowSubtree(bool writeState);
    void CollapseSubtree(bool recursive, bool writeState);
    void ExpandSubtree(bool recursive, int levelLimit, bool writeState);
    int SetState(int state, bool quiet);
    void ClearState();

    // Filters.
    bool MatchesFilter(const xfSubfileFilter& filter);
    bool MatchesAlternative(const xfSubfileFilterAlternative& alternative);
    bool MatchesCondition(const xfSubfileFilterCondition& condition);
    static bool MatchesValueSet(xfFieldModel* field, const QStringList& values);

    // Flags and small numbers kept narrow and together: a subfile holds many
    // rows. The yes/no flags take a bit each.
    quint8 m_ownsFields : 1 = 1;
    quint8 m_folder : 1 = 0;
    quint8 m_summary : 1 = 0;
    quint8 m_collapsed : 1 = 0;
    quint8 m_visible : 1 = 1;
    // Set once a cell of the row holds two fields or more: only such a row
    // has an active field to choose (xfSubfileCell::SelectActiveField).
    quint8 m_choiceCells : 1 = 0;
    // Attachments of the record: 0 not known, 1 present, 2 absent.
    quint8 m_attachmentMark : 2 = 0;
    qint8 m_optionT = 1;
    qint8 m_optionD = 1;
    QChar m_status = QLatin1Char(' ');
    quint16 m_summaryKind = 0;
    qint16 m_level = 0;
    qint16 m_treeStateFieldIndex = -1;
    int m_recordNumber = 0;
    xfInd99Model m_indicators;
    xfFieldsList m_fields;
    xfSubfileRowCells m_cells;
    int m_groupNumber = 0;
    int m_positionInGroup = 0;
    int m_treeState = 0;
    int m_accumulations = 0;
    xfFieldModel* m_captionField = nullptr; // borrowed
    xfSubfileCell* m_captionCell = nullptr; // borrowed
    xfSubfileRow* m_parent = nullptr;
    xfSubfileRow* m_firstChild = nullptr;
    xfSubfileRow* m_previousSibling = nullptr;
    xfSubfileRow* m_nextSibling = nullptr;
    xfSubfileSubRows m_summarySubRows;

private:
    bool contributes(xfFieldModel* sourceField) const;
    template <class F>
    void forEachChild(F f) const
    {
        for (xfSubfileRow* c = m_firstChild; c; c = c->m_nextSibling)
            f(c);
    }
};

// The label of a summary kind (total, average, minimum, maximum, count)
// from the string table, with the built-in default.
QString xfSummaryKindLabel(quint16 kind);
