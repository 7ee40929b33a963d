#pragma once

#include "model/xfInd99Model.h"
#include "model/xfSubfileCell.h"
#include "model/xfSubfileSummaryFields.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class xfSubfileRows;
class xfSubfileRow;
class xfSubfileRowShape;
class xfReorderedShapes;
struct xfRowValues;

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
//
// A record read from an answer may hold its values only (HoldValues): a
// list of a hundred thousand records is read at once, and only the few
// rows shown are ever asked for their fields. Such a row makes its fields
// and cells, as a new row of its model would have them with the values
// put in, the first time anything asks for them (Fields, Cells, GetField,
// GetCell); its counts are answered without making them.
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
        return index >= 0 && index < GetFieldCount() ? Fields()[size_t(index)] : nullptr;
    }
    // The last field whose name test accepts `name`.
    xfFieldModel* FindField(const QString& name) const;
    xfSubfileCell* GetCell(int index) const
    {
        return index >= 0 && index < GetCellCount() ? Cells()[size_t(index)] : nullptr;
    }
    int GetCellCount() const { return int(ShapeRow().m_cellList.size()); }
    int GetFieldCount() const { return int(ShapeRow().m_fieldList.size()); }

    // The field models, in order, and the grid cells; a row that holds its
    // values only makes them first.
    xfFieldsList& Fields()
    {
        makeFields();
        return m_fieldList;
    }
    const xfFieldsList& Fields() const
    {
        makeFields();
        return m_fieldList;
    }
    xfSubfileRowCells& Cells()
    {
        makeFields();
        return m_cellList;
    }
    const xfSubfileRowCells& Cells() const
    {
        makeFields();
        return m_cellList;
    }

    // Makes this row, which must have no fields yet, hold `count` values,
    // one per field of `shape`'s row (a null text: none given), as if its
    // fields were copies of those fields, each given its value with
    // SetValue(value, true) and SetChanged(1). The texts are kept in the
    // row memory until the fields are made.
    void HoldValues(xfSubfileRowShape& shape, const QString* values, int count);
    bool HoldsValuesOnly() const { return m_values != nullptr; }
    // The row whose fields and cells, in some order, this row has: itself,
    // or while it holds its values only, the row of its shape.
    const xfSubfileRow& ShapeRow() const { return m_values ? valuesShapeRow() : *this; }
    // The name of the cell at `index` (in range), without making the cells.
    const QString& CellName(int index) const;
    // Puts the cells in a new order: cell k becomes the cell at order[k];
    // `order` names every cell once. A row that holds its values only
    // takes a shape with its cells in that order, from `shapes`.
    void PermuteCells(const std::vector<int>& order, xfReorderedShapes& shapes);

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
    void makeFields() const
    {
        if (m_values)
            const_cast<xfSubfileRow*>(this)->makeFromValues();
    }
    void makeFromValues();
    void dropValues();
    const xfSubfileRow& valuesShapeRow() const;
    void permuteMadeCells(const std::vector<int>& order);

    xfFieldsList m_fieldList;
    xfSubfileRowCells m_cellList;
    // The values of a row that holds its values only, else none.
    xfRowValues* m_values = nullptr;
    template <class F>
    void forEachChild(F f) const
    {
        for (xfSubfileRow* c = m_firstChild; c; c = c->m_nextSibling)
            f(c);
    }
};

// What the rows of one answer share while they hold their values only: a
// row made as its model makes a new row (its fields copies of the model's
// fields, in their cells), which such a row copies when it makes its
// fields, and the order its cells take then. Made by the model, held by it
// and by each such row, and deleted with the last of them.
class xfSubfileRowShape
{
public:
    // `columns`: the model's fields (its template row's).
    explicit xfSubfileRowShape(const xfFieldsList& columns);
    xfSubfileRowShape(const xfSubfileRowShape&) = delete;
    xfSubfileRowShape& operator=(const xfSubfileRowShape&) = delete;

    // False where a row must be made at once: a field whose value, once
    // given, acts beyond the field (attribute 601 tells its format), or
    // more fields than a row of values counts.
    bool HoldsValues() const { return m_holdsValues; }
    // The row made as the model makes one; its cells in the order they
    // come from its fields.
    const xfSubfileRow& Row() const { return m_base ? m_base->m_row : m_row; }
    // The rows' cell at `index`: a cell of Row().
    const xfSubfileCell* Cell(int index) const
    {
        return Row().GetCell(m_cellOrder.empty() ? index : m_cellOrder[size_t(index)]);
    }
    // The index in Row() of the rows' cell at each index (empty: the same).
    const std::vector<int>& CellOrder() const { return m_cellOrder; }

    void Hold() { m_holders.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the shape when it was the last holder.
    static void Drop(xfSubfileRowShape* shape);

private:
    friend class xfReorderedShapes;
    // The shape of `from` with its cells in a new order (as
    // xfSubfileRow::PermuteCells).
    xfSubfileRowShape(xfSubfileRowShape& from, const std::vector<int>& order);
    ~xfSubfileRowShape();
    xfSubfileRow m_row;
    xfSubfileRowShape* m_base = nullptr; // held: the shape whose row this one orders
    std::vector<int> m_cellOrder;
    bool m_holdsValues = true;
    std::atomic<int> m_holders{0};
};

// The shapes made for rows of values whose cells were put in a new order,
// one per shape and order, so that the rows of one shape that take the same
// order share the new shape. Holds them while it lives.
class xfReorderedShapes
{
public:
    xfReorderedShapes() = default;
    xfReorderedShapes(const xfReorderedShapes&) = delete;
    xfReorderedShapes& operator=(const xfReorderedShapes&) = delete;
    ~xfReorderedShapes() { Clear(); }
    xfSubfileRowShape* Of(xfSubfileRowShape& shape, const std::vector<int>& order);
    void Clear();

private:
    struct Entry
    {
        xfSubfileRowShape* from;
        std::vector<int> order;
        xfSubfileRowShape* to;
    };
    std::vector<Entry> m_entries;
};

// The label of a summary kind (total, average, minimum, maximum, count)
// from the string table, with the built-in default.
QString xfSummaryKindLabel(quint16 kind);
