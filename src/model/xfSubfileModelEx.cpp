/*
 * Keeps a list as a flat grid: one template row describes the columns, and each data row is made
 * from its fields, either with a field object per value or from a shared shape that only holds
 * values. Both kinds pass through adoptRow, which puts the cells in the template's order, lists
 * the row as displayed and as part of the full set, and stores its owner in m_ownedAllRows.
 * ApplyColumnLayout turns the saved "NAME:Wn;" text into a column list, AdjustColumnList fits in
 * tree, group and summary columns, and arrange permutes template and displayed rows alike.
 * RefreshGrouping then sorts, groups and totals the displayed rows.
 */
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileFieldServices.h"

#include "environment/xfTrace.h"
#include "foundation/xfSplitString.h"
#include "model/xfFieldModel.h"
#include "model/xfFieldServices.h"
#include "model/xfSubfileServices.h"

#include <algorithm>
#include <utility>

namespace {

// Gives an empty string when there is no colon, so "QTY:W5" yields "QTY" but a bare "QTY" yields
// nothing. Callers that accept bare entries must handle that themselves.
QString firstColonName(const QString& entry)
{
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : entry.left(colon);
}

// Cuts at the last colon, so a name that contains colons survives: "A:B:W5" yields "A:B". Without
// a colon the result is empty, which ApplyColumnLayout takes as an entry naming no cell.
QString lastColonName(const QString& entry)
{
    const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : entry.left(colon);
}

// Accepts entries with or without a width: the name "QTY" is found in both "QTY:W5" and "QTY". The
// comparison is exact, the first match wins, and -1 means no entry.
int indexOfEntry(const QStringList& list, const QString& name)
{
    for (int i = 0; i < list.size(); ++i) {
        const QString& e = list.at(i);
        const qsizetype colon = e.indexOf(QLatin1Char(':'));
        if ((colon < 0 ? e : e.left(colon)) == name)
            return i;
    }
    return -1;
}

// Null is allowed and counts as no column. Control type 805 is kept out of the grid even when the
// field is not hidden.
bool isColumnCell(xfFieldModel* f)
{
    return f && !f->IsHidden() && f->Def().m_ControlType != 805;
}

} // namespace

xfSubfileModelEx::xfSubfileModelEx()
{
    // The template's fields are the model's own members, so the row must not free them; data rows
    // set this flag to 1 instead.
    m_templateRow.m_ownsFields = 0;
}

xfSubfileModelEx::~xfSubfileModelEx()
{
    xfTrace(QStringLiteral("xfSubfileModelEx::~xfSubfileModelEx()"));
    EndValueRows();
    // The rows go here, while the template row and the members still exist. The qualified name
    // makes plain that no override in a derived class can run from a destructor.
    xfSubfileModelEx::DeleteAllRows();
    xfTrace(QStringLiteral("xfSubfileModelEx::~xfSubfileModelEx(End)"));
}

// Control types 803 and 804 go to the command fields and never become columns. Other models become
// members, and those that are fields also join the template row. Rows that already exist get no
// cell for the new field; addLabelField and AdjustColumnList add it to the displayed rows
// themselves.
int xfSubfileModelEx::AddField(xfBaseModel* model)
{
    if (!model)
        return 0;
    const int type = model->GetControlType();
    if (type == 803 || type == 804)
        return AddCommandField(model);
    if (type == 54)
        m_largeObject = 1;
    AddMember(model);
    if (auto* field = dynamic_cast<xfFieldModel*>(model)) {
        // New rows take the new field: rows of values are made at once.
        EndValueRows();
        m_templateRow.AddField(field, -1);
    }
    return 1;
}

// The template row and the cached shapes are emptied before the base class deals with the members,
// because the template's cells and fields point to those members.
void xfSubfileModelEx::DeleteAllMembers()
{
    EndValueRows();
    m_newRowShapes.Clear();
    m_templateRow.DeleteContents();
    xfFormatModel::DeleteAllMembers();
}

// Makes one record field for each template field, in the order of the template's fields and not of
// its cells; adoptRow then brings the cells into the current column order. The model owns the row,
// so the returned pointer is good only until the rows are deleted.
xfSubfileRow* xfSubfileModelEx::AddRow(int recordNumber)
{
    auto row = std::make_unique<xfSubfileRow>();
    row->Fields().reserve(m_templateRow.Fields().size());
    row->Cells().reserve(m_templateRow.Cells().size());
    for (xfFieldModel* f : m_templateRow.Fields())
        row->AddField(xfSubfileRow::MakeRecordField(*f), -1);
    row->m_recordNumber = recordNumber;
    row->m_ownsFields = 1;
    return adoptRow(std::move(row));
}

// Takes the shape from the template's fields as they are now, so call it after the last AddField:
// adding a field or deleting the members ends it again. A shape from an earlier call is dropped
// first.
void xfSubfileModelEx::StartValueRows()
{
    EndValueRows();
    m_valueShape = new xfSubfileRowShape(m_templateRow.Fields());
    m_valueShape->Hold();
}

void xfSubfileModelEx::EndValueRows()
{
    // The member is cleared before Drop gets the old pointer, so a repeated call passes null and
    // not the same shape twice.
    xfSubfileRowShape::Drop(std::exchange(m_valueShape, nullptr));
}

// values must point to count strings, the one at index i belonging to template field i. With no
// shape started, or one that cannot hold values, the row is built with real fields through AddRow.
xfSubfileRow* xfSubfileModelEx::AddValueRow(int recordNumber, const QString* values, int count)
{
    if (!m_valueShape || !m_valueShape->HoldsValues()) {
        xfSubfileRow* row = AddRow(recordNumber);
        for (int i = 0; i < count; ++i) {
            xfFieldModel* field = row->GetField(i);
            // A null string leaves the field as it was made and unmarked, while an empty but
            // non-null string is set and marks the field as changed. Values beyond the row's last
            // field are skipped.
            if (!field || values[i].isNull())
                continue;
            field->SetValue(values[i], true);
            field->SetChanged(1);
        }
        return row;
    }
    auto row = std::make_unique<xfSubfileRow>();
    row->HoldValues(*m_valueShape, values, count);
    row->m_recordNumber = recordNumber;
    row->m_ownsFields = 1;
    return adoptRow(std::move(row));
}

// The cells are arranged before the row is listed, so neither list shows a row in the wrong column
// order. Both lists hold plain pointers; these stay valid when m_ownedAllRows grows, since only
// the owning pointers move and not the rows.
xfSubfileRow* xfSubfileModelEx::adoptRow(std::unique_ptr<xfSubfileRow> row)
{
    arrangeNewRow(*row);
    m_displayRows.AddRow(row.get());
    m_allRows.AddRow(row.get());
    m_ownedAllRows.push_back(std::move(row));
    return m_ownedAllRows.back().get();
}

// With columns set, the rows and members of this model are replaced by those of the other; without
// it, the other's rows are added behind the ones already here. Either way the other model gives up
// its rows.
void xfSubfileModelEx::TakeAnswer(xfSubfileModelEx& from, bool columns)
{
    if (columns) {
        DeleteAllRows();
        DeleteAllMembers();
        // The template row's cells are its own; its fields are the members.
        from.m_templateRow.DeleteContents();
        // Each member leaves the other model's list before it is added here, so it is never listed
        // in both. AddField also builds its cell in this model's template row, which is why the
        // columns must be moved before the rows are adopted.
        while (!from.m_members.IsEmpty()) {
            xfBaseModel* member = from.m_members.GetAt(0);
            from.m_members.RemoveAt(0);
            AddField(member);
        }
        while (!from.m_commandFields.IsEmpty()) {
            xfBaseModel* member = from.m_commandFields.GetAt(0);
            from.m_commandFields.RemoveAt(0);
            AddCommandField(member);
        }
    }
    // Only data rows: `from` read them, it built no display rows of its own.
    // Its lists go before this model's grow, at once, to their new size:
    // an answer may bring a hundred thousand rows.
    std::vector<std::unique_ptr<xfSubfileRow>> rows;
    rows.swap(from.m_ownedAllRows);
    from.m_displayRows.ReleaseAll();
    from.m_allRows.ReleaseAll();
    const size_t total = m_ownedAllRows.size() + rows.size();
    m_ownedAllRows.reserve(total);
    m_allRows.Reserve(m_allRows.GetSize() + int(rows.size()));
    m_displayRows.Reserve(m_displayRows.GetSize() + int(rows.size()));
    // The rows come in the cell order of the other model; adoptRow brings each into the order of
    // this template.
    for (auto& row : rows)
        adoptRow(std::move(row));
    // The flag is only raised here: a partial answer does not clear what an earlier one has set.
    if (from.m_allRowsLoaded)
        m_allRowsLoaded = 1;
}

// The order is worked out from the first new row after the template's cells have changed and is
// then reused. With template cells B, A, C and a row built as A, B, C it becomes 1, 0, 2: place 0
// takes the row's cell 1, and so on.
void xfSubfileModelEx::arrangeNewRow(xfSubfileRow& row)
{
    const xfSubfileRowCells& cells = m_templateRow.Cells();
    if (cells != m_arrangedCells) {
        // Which of a new row's cells stands at each place of the template.
        m_arrangedCells = cells;
        m_newRowOrder.clear();
        m_newRowShapes.Clear();
        // An empty order means that rows stay as they were built. That is also the outcome when
        // the row and the template have different cell counts or a name has no partner.
        if (row.GetCellCount() != int(cells.size()))
            return;
        // Marks cells already used, so two cells of the same name are paired with two different
        // places.
        std::vector<bool> taken(cells.size(), false);
        bool moved = false;
        for (size_t k = 0; k < cells.size(); ++k) {
            int found = -1;
            for (int i = 0; i < row.GetCellCount() && found < 0; ++i)
                if (!taken[size_t(i)] && row.CellName(i) == cells[k]->m_Name)
                    found = i;
            if (found < 0) {
                m_newRowOrder.clear();
                return;
            }
            taken[size_t(found)] = true;
            moved = moved || found != int(k);
            m_newRowOrder.push_back(found);
        }
        // An order that moves nothing is stored as empty, which spares each later row the
        // permutation.
        if (!moved)
            m_newRowOrder.clear();
    }
    if (m_newRowOrder.empty() || row.GetCellCount() != int(m_newRowOrder.size()))
        return;
    // The cached shapes belong to this one order, which is why they are cleared above whenever the
    // order is worked out again.
    row.PermuteCells(m_newRowOrder, m_newRowShapes);
}

void xfSubfileModelEx::DeleteAllRows()
{
    xfTrace(QStringLiteral("xfSubfileModelEx::DeleteAllRows()"));
    xfSubfileModel::DeleteAllRows();
    m_displayRows.RemoveFolders();
    // Both lists are emptied before the rows are freed below, so they never hold pointers to
    // deleted rows.
    m_displayRows.RemoveAll();
    m_allRows.RemoveAll();
    for (auto& row : m_ownedAllRows) {
        xfTrace(QStringLiteral("xfSubfileModelEx::DeleteAllRows() - delete row"));
        row.reset();
    }
    m_ownedAllRows.clear();
    xfTrace(QStringLiteral("xfSubfileModelEx::DeleteAllRows(End)"));
}

// Makes the displayed rows, in their present order, the full list that ApplyFilter picks from, and
// chooses the active field in cells that hold several. A row not displayed at this moment leaves
// the list but stays owned until DeleteAllRows.
void xfSubfileModelEx::SetFunctionKeyTitles()
{
    m_allRows.RemoveAll();
    for (int i = 0; i < m_displayRows.GetSize(); ++i) {
        xfSubfileRow* row = m_displayRows.GetAt(i);
        m_allRows.AddRow(row);
        // A row whose cells hold one field each has nothing to choose, and
        // its cells are not touched.
        if (!row->m_choiceCells)
            continue;
        for (xfSubfileCell* cell : row->Cells())
            cell->SelectActiveField(true);
    }
}

// Makes display rows that borrow the fields of the base class's records, hence m_ownsFields is 0.
// Only the columns in m_displayColumns are taken, in that order. The rows do not pass through
// adoptRow and so are not in m_allRows; SetFunctionKeyTitles puts them there.
void xfSubfileModelEx::BuildRowsFromRecords()
{
    xfSubfileRows& records = xfSubfileModel::GetRows();
    for (int r = 0; r < records.GetSize(); ++r) {
        xfSubfileRow* record = records.GetAt(r);
        auto row = std::make_unique<xfSubfileRow>();
        row->m_ownsFields = 0;
        row->m_recordNumber = record->m_recordNumber;
        for (int c = 0; c < m_displayColumnCount; ++c)
            row->AddField(record->GetField(m_displayColumns[size_t(c)]), -1);
        m_displayRows.AddRow(row.get());
        m_ownedAllRows.push_back(std::move(row));
    }
}

// Always picks from m_allRows, so a second filter replaces the first and does not narrow it. The
// result is the number of all rows, not of the matching ones.
int xfSubfileModelEx::ApplyFilter(const xfSubfileFilter& filter)
{
    m_displayRows.RemoveSummaryRows();
    // With no row or a single one nothing is filtered: the row stays displayed whether it matches
    // or not, and no change is reported.
    if (m_allRows.GetSize() <= 1)
        return m_allRows.GetSize();
    m_displayRows.RemoveFolders();
    m_displayRows.RemoveAll();
    for (int i = 0; i < m_allRows.GetSize(); ++i)
        if (m_allRows.GetAt(i)->MatchesFilter(filter))
            m_displayRows.AddRow(m_allRows.GetAt(i));
    xfGetSubfileServices().RowsChanged(this);
    return m_allRows.GetSize();
}

// --- cells and columns -------------------------------------------------------------

xfFieldModel* xfSubfileModelEx::GetColumnField(int index)
{
    if (!m_flatArrangement)
        return xfSubfileModel::GetColumnField(index);
    // The index counts the template's fields, while GetColumnCellField counts its cells.
    // BuildColumnTable moves only cells, so the same index can mean different columns in the two.
    return m_templateRow.GetField(index);
}

xfFieldModel* xfSubfileModelEx::GetColumnCellField(int index)
{
    if (!m_flatArrangement)
        return xfSubfileModel::GetColumnCellField(index);
    xfSubfileCell* cell = m_templateRow.GetCell(index);
    return cell ? cell->GetActiveField() : nullptr;
}

xfFieldModel* xfSubfileModelEx::FindColumnCell(const QString& name)
{
    for (xfSubfileCell* cell : m_templateRow.Cells())
        if (cell->IsName(name))
            return cell;
    return nullptr;
}

xfFieldModel* xfSubfileModelEx::GetRowField(int row, int index)
{
    xfSubfileRow* r = GetRow(row);
    return r ? r->GetField(index) : nullptr;
}

xfFieldModel* xfSubfileModelEx::GetCellField(int row, int column)
{
    if (!m_flatArrangement)
        return xfSubfileModel::GetCellField(row, column);
    xfSubfileRow* r = GetRow(row);
    // The row's own cell count is checked as well, since a row may hold fewer cells than the grid
    // has columns. Cells behind m_displayColumnCount are the ones left out of the grid and give
    // null.
    if (!r || column < 0 || column >= m_displayColumnCount || column >= r->GetCellCount())
        return nullptr;
    return r->GetCell(column)->GetActiveField();
}

xfFieldModel* xfSubfileModelEx::GetCellLinkedField(int row, int index)
{
    // A negative row asks for the column itself and gives the template cell's active field, not a
    // linked field.
    if (row < 0)
        return GetColumnCellField(index);
    if (index < 0 || index >= m_templateRow.GetCellCount())
        return nullptr;
    xfFieldModel* f = GetCellField(row, index);
    return f ? f->GetLinkedField() : nullptr;
}

xfFieldModel* xfSubfileModelEx::FindRowFieldByName(int row, const QString& name)
{
    xfSubfileRow* r = GetRow(row);
    if (!r)
        return nullptr;
    // Only displayed columns are searched, so a field left out of the grid is not found by its
    // name.
    for (int c = 0; c < m_displayColumnCount; ++c) {
        xfSubfileCell* cell = r->GetCell(m_displayColumns[size_t(c)]);
        xfFieldModel* f = cell ? cell->GetActiveField() : nullptr;
        if (f && f->IsName(name))
            return f;
    }
    return nullptr;
}

int xfSubfileModelEx::GetColumnCount()
{
    return m_templateRow.GetCellCount();
}

int xfSubfileModelEx::GetRowCount()
{
    return xfSubfileModel::GetRowCount();
}

void xfSubfileModelEx::BuildColumnTable()
{
    xfSubfileModel::BuildColumnTable();
    // Moves hidden cells behind the visible ones and keeps the order within both groups: A, hidden
    // H, B becomes A, B, H with a display count of 2.
    std::stable_partition(m_templateRow.Cells().begin(), m_templateRow.Cells().end(),
                          [](xfSubfileCell* c) { return !c->IsHidden(); });
    int visible = 0;
    for (xfSubfileCell* c : m_templateRow.Cells())
        if (!c->IsHidden())
            ++visible;
    // One slot of the table stays unused, the same limit that arrange keeps.
    m_displayColumnCount = qMin(visible, kColumnTableSize - 1);
}

void xfSubfileModelEx::DropHiddenColumns()
{
    xfSubfileModel::DropHiddenColumns();
    // Runs from the last cell to the first, so an erase does not shift the cells still to be
    // visited.
    for (int i = m_templateRow.GetCellCount() - 1; i >= 0; --i) {
        xfSubfileCell* cell = m_templateRow.GetCell(i);
        xfFieldModel* field = cell->GetActiveField();
        if (!field || !field->IsHidden() || field->Def().m_ControlType == 805)
            continue;
        // Frees the cell at the end of this pass, after it has left the template row. The field
        // behind it is a member of the model and stays.
        std::unique_ptr<xfSubfileCell> owned(cell);
        m_templateRow.Cells().erase(m_templateRow.Cells().begin() + i);
        for (int r = 0; r < m_displayRows.GetSize(); ++r) {
            xfSubfileRow* row = m_displayRows.GetAt(r);
            // The displayed rows lose the cell at the same index, so that a column index keeps
            // meaning the same cell in template and rows.
            if (row->GetCellCount() > i)
                row->DropCell(i);
        }
    }
}

void xfSubfileModelEx::AddMissingColumnCells()
{
    // The loop runs over a copy of the field list because the template row is changed inside it.
    const xfFieldsList fields = m_templateRow.Fields();
    for (xfFieldModel* f : fields) {
        if (!isColumnCell(f))
            continue;
        bool held = false;
        // A cell may hold several fields, so a field counts as present when it is in any cell's
        // list, not only when a cell bears its name.
        for (xfSubfileCell* cell : m_templateRow.Cells())
            for (xfFieldModel* m : cell->m_fields)
                if (m->IsName(f->m_Name))
                    held = true;
        if (!held) {
            auto* cell = new xfSubfileCell(*f);
            m_templateRow.InsertCell(cell, -1);
            cell->AddField(f);
        }
    }
}

void xfSubfileModelEx::RebuildGroupFields()
{
    m_groupFields.clear();
    xfBuildGroupFields(m_groupFieldNames, &m_templateRow, m_groupFields);
}

// Orders by line first and then by position in the line: a field at Y 2, X 50 comes before one at
// Y 3, X 1. Null compares as equal, and equal fields keep their template order because the caller
// sorts stably.
int xfSubfileModelEx::CompareFieldPosition(const xfFieldModel* first, const xfFieldModel* second)
{
    if (!first || !second)
        return 0;
    if (first->GetYPos() != second->GetYPos())
        return first->GetYPos() < second->GetYPos() ? -1 : 1;
    if (first->GetXPos() != second->GetXPos())
        return first->GetXPos() < second->GetXPos() ? -1 : 1;
    return 0;
}

// An order is invalid when a cell has more than one width entry, as in "QTY:W5;QTY:W8;". The ":W"
// in the prefix keeps QTY from counting an entry for QTY2. Entries that name no cell are no reason
// to refuse.
int xfSubfileModelEx::IsFieldsOrderValid() const
{
    if (m_fieldsOrder.isEmpty())
        return 1;
    const QStringList entries = m_fieldsOrder.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (xfSubfileCell* cell : m_templateRow.Cells()) {
        const QString prefix = cell->m_Name + QLatin1String(":W");
        int seen = 0;
        for (const QString& e : entries)
            if (e.startsWith(prefix))
                ++seen;
        if (seen > 1)
            return 0;
    }
    return 1;
}

// --- column arrangement ---------------------------------------------------------------

int xfSubfileModelEx::arrange(QStringList& columns, const QStringList& hidden, bool buildLegends)
{
    // Each slot of the table stands for the entry at the same place in columns and receives the
    // index of its cell. Slots of entries that find no cell are skipped when the used ones are
    // collected below.
    emptyColumnTable();
    int count = int(qMin<qsizetype>(columns.size(), kColumnTableSize - 1));
    for (int c = 0; c < m_templateRow.GetCellCount(); ++c) {
        xfSubfileCell* cell = m_templateRow.GetCell(c);
        xfFieldModel* active = cell->GetActiveField();
        if (!isColumnCell(active) || hidden.contains(cell->m_Name))
            continue;
        if (buildLegends && (active->FindAttribute(2177) || active->FindAttribute(2183))) {
            BuildOptionLegend(active);
            ApplyOptionList(active);
        }
        int at = -1;
        for (int e = 0; e < count; ++e) {
            const QString name = firstColonName(columns.at(e));
            if (!name.isEmpty() && active->IsName(name)) {
                at = e;
                break;
            }
        }
        // A cell without an entry takes the next free slot, and its name is added to columns so
        // that entries and slots stay in step. Once the table is full, further cells are left out
        // of the grid.
        if (at >= 0) {
            m_displayColumns[size_t(at)] = c;
        } else if (count < kColumnTableSize - 1) {
            m_displayColumns[size_t(count)] = c;
            if (count < columns.size())
                columns.insert(count, active->m_Name);
            else
                columns << active->m_Name;
            ++count;
        }
    }
    // Closes the gaps: for cells A, hidden B, C and entries C, X, A the slots are 2, none, 0 and
    // used becomes 2, 0. A row of three cells is then permuted by 2, 0, 1, with B behind the two
    // displayed columns.
    std::vector<int> used;
    for (int e = 0; e < count; ++e)
        if (m_displayColumns[size_t(e)] >= 0)
            used.push_back(m_displayColumns[size_t(e)]);
    // Rows that hold their values only take their new order in their
    // shapes, the rows of one shape one new shape.
    xfReorderedShapes shapes;
    auto rebuild = [&used, &shapes](xfSubfileRow* row) {
        const int count = row->GetCellCount();
        std::vector<int> order;
        order.reserve(size_t(count));
        std::vector<bool> taken(size_t(count), false);
        for (int index : used)
            if (index >= 0 && index < count && !taken[size_t(index)]) {
                order.push_back(index);
                taken[size_t(index)] = true;
            }
        // Cells left out of the grid are freed with the row's others.
        for (int i = 0; i < count; ++i)
            if (!taken[size_t(i)])
                order.push_back(i);
        row->PermuteCells(order, shapes);
    };
    // Template and displayed rows get the same order, so a column index means the same cell in
    // each. The changed template also makes arrangeNewRow work out its order again for rows added
    // later.
    rebuild(&m_templateRow);
    for (int r = 0; r < m_displayRows.GetSize(); ++r)
        rebuild(m_displayRows.GetAt(r));
    m_displayColumnCount = int(used.size());
    // The cells now stand in display order, so the table simply maps each column to itself and
    // marks the rest with -1.
    for (int i = 0; i < kColumnTableSize; ++i)
        m_displayColumns[size_t(i)] = i < m_displayColumnCount ? i : -1;
    return 0;
}

// Hides no names and builds no legends. The caller's list may come back longer, since cells
// without an entry are added to it.
int xfSubfileModelEx::ArrangeColumns(QStringList& columns)
{
    return arrange(columns, QStringList(), false);
}

xfFieldModel* xfSubfileModelEx::addLabelField(const QString& name, int width, int length)
{
    auto* field = new xfFieldModel(name, QLatin1Char('A'));
    field->DefW().m_Width = width;
    field->DefW().m_Length = length;
    AddField(field);
    // AddField extends only the template, so each displayed row needs its own copy of the field.
    for (int r = 0; r < m_displayRows.GetSize(); ++r)
        m_displayRows.GetAt(r)->AddField(new xfFieldModel(*field), -1);
    return field;
}

void xfSubfileModelEx::AdjustColumnList(QStringList& columns)
{
    // The mode is 1 for a tree, 0 for groups and -1 when neither applies. Group mode is reset and
    // decided anew; the nested call cannot come back here because the mode is then -1.
    if (m_folderMode == 0) {
        m_folderMode = -1;
        AdjustColumnList(columns);
        return;
    }
    // The tree has been switched off. Its level columns are taken to be the first cells, so the
    // front cell is removed once per level from the entry list, the template, the field list and
    // the members, and afterwards from the displayed rows.
    if (m_folderMode == 1 && m_treeLevelField.isEmpty()) {
        m_folderMode = -1;
        for (int i = 0; i < m_levelColumnCount; ++i) {
            xfSubfileCell* cell = m_templateRow.GetCell(0);
            if (!cell)
                break;
            // A copy, because the cell that holds the name is freed before the pass is over.
            const QString name = cell->m_Name;
            const int at = indexOfEntry(columns, name);
            if (at >= 0)
                columns.removeAt(at);
            std::unique_ptr<xfSubfileCell> owned(cell);
            m_templateRow.Cells().erase(m_templateRow.Cells().begin());
            auto& fields = m_templateRow.Fields();
            fields.erase(std::remove_if(fields.begin(), fields.end(),
                                        [&](xfFieldModel* f) { return f->m_Name == name; }),
                         fields.end());
            // The member is destroyed last, when neither the template's cells nor its field list
            // refer to it any more.
            for (qsizetype m = m_members.GetCount() - 1; m >= 0; --m) {
                xfBaseModel* member = m_members.GetAt(m);
                if (member->GetModelName() == name) {
                    m_members.RemoveAt(m);
                    destroyMember(member);
                }
            }
        }
        for (int r = 0; r < m_displayRows.GetSize(); ++r) {
            xfSubfileRow* row = m_displayRows.GetAt(r);
            for (int i = 0; i < m_levelColumnCount && row->GetCellCount() > 0; ++i)
                row->RemoveCell(0);
        }
        m_levelColumnCount = 0;
        AdjustColumnList(columns);
        return;
    }
    if (m_folderMode == 1) {
        // The level fields exist already and only their entries are put in front again: a level
        // field LVL gives "LVL0:W2", "LVL1:W2" and so on.
        for (int i = 0; i < m_levelColumnCount; ++i)
            columns.insert(qMin<qsizetype>(i, columns.size()), QStringLiteral("%1%2:W2").arg(m_treeLevelField).arg(i));
        return;
    }
    // First layout as a tree. The tree decides the order of the rows, so sort and group fields are
    // cleared, and one narrow field per level is added to the template, the entry list and each
    // displayed row.
    if (!m_treeLevelField.isEmpty()) {
        m_folderMode = 1;
        m_levelColumnCount = kTreeLevelColumns;
        m_displayRows.SetLevelField(m_treeLevelField);
        m_displayRows.SetStateField(m_treeStateField);
        m_displayRows.m_folderMode = 1;
        m_orderFieldNames.clear();
        xfTrace(QStringLiteral("m_orderFieldNames.RemoveAll();"));
        m_groupFields.clear();
        for (int level = 0; level < kTreeLevelColumns; ++level) {
            const QString name = QStringLiteral("%1%2").arg(m_treeLevelField).arg(level);
            auto* field = new xfFieldModel(name, QLatin1Char('A'));
            field->DefW().m_Width = 2;
            field->DefW().m_Length = 1;
            AddField(field);
            columns.insert(qMin<qsizetype>(level, columns.size()), name + QLatin1String(":W2"));
            for (int r = 0; r < m_displayRows.GetSize(); ++r)
                m_displayRows.GetAt(r)->AddField(new xfFieldModel(*field), -1);
        }
        return;
    }
    if (!m_orderFieldNames.isEmpty() && !m_columnSort) {
        // Brings the sort fields to the front in sort order: with sort fields B, A the columns A,
        // B, C become B, A, C. A sort field without an entry is added only when the order came
        // from the host.
        for (int i = 0; i < m_orderFieldNames.size(); ++i) {
            const QString& name = m_orderFieldNames.at(i);
            const int at = indexOfEntry(columns, name);
            const int to = int(qMin<qsizetype>(i, columns.size()));
            if (at >= 0)
                columns.move(at, qMin<qsizetype>(to, columns.size() - 1));
            else if (m_fieldsOrderFromHost)
                columns.insert(to, name + QLatin1String(":W5"));
        }
    }
    int front = 0;
    if (!m_groupFields.empty()) {
        m_folderMode = 0;
        m_displayRows.m_folderMode = 0;
        // Group columns go to the front in group order with a fixed width, so "REGION:W20" becomes
        // "REGION:W5". Groups marked m_end move to the end instead, keep their width, and are not
        // added when they have no entry.
        for (const auto& g : m_groupFields) {
            const int at = indexOfEntry(columns, g->m_name);
            QString entry;
            if (at >= 0)
                entry = columns.takeAt(at);
            if (g->m_end) {
                if (!entry.isEmpty())
                    columns << entry;
            } else {
                columns.insert(qMin<qsizetype>(front++, columns.size()), g->m_name + QLatin1String(":W5"));
            }
        }
    }
    const int groups = int(m_groupFields.size());
    if (!m_summaryFields.IsEmpty()) {
        // Finds the first column that carries a summary; -1 means that none of them is in the
        // list.
        int lowest = -1;
        for (int i = 0; i < columns.size() && lowest < 0; ++i)
            for (int s = 0; s < m_summaryFields.GetSize(); ++s)
                if (indexOfEntry(QStringList{columns.at(i)}, m_summaryFields.GetAt(s)->m_fieldName) == 0) {
                    lowest = i;
                    break;
                }
        // The label needs a plain column between the groups and the first summary. With columns G,
        // A, B, QTY, one group and a summary on QTY, lowest is 3 and A at index 1 takes the label.
        // If QTY stood at index 1, a separate label column would be inserted there.
        if (lowest > 0 && lowest > groups) {
            const QString name = firstColonName(columns.at(groups)).isEmpty() ? columns.at(groups)
                                                                               : firstColonName(columns.at(groups));
            m_summaryFields.m_labelFieldName = name;
            xfFieldModel* f = xfSubfileModel::FindColumnCell(name);
            // When this is the only plain column before the summary and it is narrower than 10, it
            // is widened to make room for the label.
            if (groups == lowest - 1 && f && f->GetWidth() < 10)
                columns[groups] = name + QLatin1String(":W12");
        } else {
            m_summaryFields.m_labelFieldName = QStringLiteral("XFSUMLABEL");
            if (!FindColumnCell(QStringLiteral("XFSUMLABEL")))
                addLabelField(QStringLiteral("XFSUMLABEL"), 10, 10);
            columns.insert(qMin<qsizetype>(groups, columns.size()), QStringLiteral("XFSUMLABEL:W12"));
        }
    }
    // The adjusted list is kept in m_fieldsOrder only; it is not passed to SaveFieldsOrder, so
    // added group and label columns do not enter the saved order here.
    if ((!m_summaryFields.IsEmpty() || groups > 0) && !columns.isEmpty())
        m_fieldsOrder = columns.join(QLatin1Char(';')) + QLatin1Char(';');
}

void xfSubfileModelEx::ApplyColumnLayout()
{
    if (!GetFlatColumnArrangement()) {
        xfSubfileModel::ApplyColumnLayout();
        return;
    }
    QString hiddenText;
    GetHiddenFields(hiddenText);
    const QStringList hidden = hiddenText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_fieldsOrder.clear();
    RebuildGroupFields();
    GetFieldsOrder(m_fieldsOrder);
    // An invalid order is saved as empty, which leads to the default layout further down.
    if (!IsFieldsOrderValid()) {
        m_fieldsOrder.clear();
        SaveFieldsOrder(m_fieldsOrder);
    }
    // An order of bare names such as "A;B;" is given the current cell widths, for example
    // "A:W8;B:W12;". Names that match no cell drop out.
    if (!m_fieldsOrder.isEmpty() && !m_fieldsOrder.contains(QLatin1String(":W"))) {
        QString rebuilt;
        for (const QString& name : m_fieldsOrder.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            for (xfSubfileCell* cell : m_templateRow.Cells())
                if (cell->IsName(name)) {
                    rebuilt += QStringLiteral("%1:W%2;").arg(cell->m_Name).arg(cell->GetWidth());
                    break;
                }
        m_fieldsOrder = rebuilt;
        SaveFieldsOrder(m_fieldsOrder);
    }
    // The default layout lists the visible columns by their position on the screen format.
    if (m_fieldsOrder.isEmpty()) {
        std::vector<xfSubfileCell*> cells;
        for (xfSubfileCell* cell : m_templateRow.Cells())
            if (isColumnCell(cell) && !hidden.contains(cell->m_Name))
                cells.push_back(cell);
        std::stable_sort(cells.begin(), cells.end(),
                         [](xfSubfileCell* a, xfSubfileCell* b) { return CompareFieldPosition(a, b) < 0; });
        const int threshold = xfGetSubfileServices().HeadingWidthThreshold();
        for (xfSubfileCell* cell : cells) {
            int width = cell->GetWidth();
            if (width < threshold && cell->GetLinkedField()) {
                QString title = cell->GetLinkedField()->GetColumnTitle();
                // Widens a narrow column to its heading. With a threshold of 10, a width of 4 and
                // the title "Cust//Customer number", the whole title is 21 long and passes the
                // test; the part after the slashes gives a width of 15. A threshold of 99 lets any
                // non-empty title through.
                if (!title.isEmpty() && (title.size() > threshold || threshold == 99)) {
                    const qsizetype cut = title.indexOf(QLatin1String("//"));
                    if (cut >= 0)
                        title = title.mid(cut + 2);
                    width = qMax(width, int(title.size()));
                }
            }
            m_fieldsOrder += QStringLiteral("%1:W%2;").arg(cell->m_Name).arg(width);
        }
        SaveFieldsOrder(m_fieldsOrder);
    }
    // Entries that name no cell go.
    QString kept;
    for (const QString& entry : m_fieldsOrder.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = lastColonName(entry);
        for (xfSubfileCell* cell : m_templateRow.Cells())
            if (!name.isEmpty() && name == cell->m_Name) {
                kept += entry + QLatin1Char(';');
                break;
            }
    }
    if (kept != m_fieldsOrder) {
        SaveFieldsOrder(kept);
        m_fieldsOrder = kept;
    }
    bool appended = false;
    // Columns that the saved order does not know, such as newly added fields, are appended with
    // their current width.
    for (xfSubfileCell* cell : m_templateRow.Cells()) {
        if (!isColumnCell(cell) || m_fieldsOrder.contains(cell->m_Name + QLatin1String(":W")))
            continue;
        if (!m_fieldsOrder.isEmpty() && !m_fieldsOrder.endsWith(QLatin1Char(';')))
            m_fieldsOrder += QLatin1Char(';');
        m_fieldsOrder += QStringLiteral("%1:W%2;").arg(cell->m_Name).arg(cell->GetWidth());
        appended = true;
    }
    if (appended)
        SaveFieldsOrder(m_fieldsOrder);
    bool removed = false;
    // Hidden cells passed the name check above because they do exist, so their entries are taken
    // out here.
    for (xfSubfileCell* cell : m_templateRow.Cells()) {
        if (!cell->IsHidden())
            continue;
        QStringList entries = m_fieldsOrder.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const int at = indexOfEntry(entries, cell->m_Name);
        if (at >= 0) {
            entries.removeAt(at);
            m_fieldsOrder = entries.isEmpty() ? QString() : entries.join(QLatin1Char(';')) + QLatin1Char(';');
            removed = true;
        }
    }
    if (removed)
        SaveFieldsOrder(m_fieldsOrder);
    QStringList columns = m_fieldsOrder.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    AdjustColumnList(columns);
    // Cells named in hidden may still have entries in the order; arrange skips them, so they are
    // out of the grid while their saved place and width remain.
    arrange(columns, hidden, true);
}

void xfSubfileModelEx::RefreshGrouping()
{
    m_gridValues = {-1, -1};
    const int mode = m_folderMode;
    xfSubfileRows& rows = m_displayRows;
    rows.m_folderMode = mode;
    // Folders and summary rows of the last run must go first, so that sorting and grouping see
    // data rows only.
    rows.RemoveSummaryRows();
    rows.RemoveFolders();
    const bool hasGroups = !m_groupFieldNames.isEmpty() && mode == 0;
    const bool hasSummary = !m_summaryFields.IsEmpty();
    if (rows.GetSize() > 0) {
        // A tree takes its order from its level field and is never sorted here. Rows are sorted
        // only if the query has not already ordered them. Grouping comes before the folders, and
        // the folders before totals and summaries.
        if (!m_treeLevelField.isEmpty()) {
            rows.InsertFolders();
        } else if (!m_queryOrdered && !m_orderFieldNames.isEmpty()) {
            rows.Sort(m_orderFieldNames);
            if (hasGroups) {
                rows.GroupBy(m_groupFieldNames);
                rows.InsertFolders();
                if (hasSummary) {
                    rows.InsertTotalsRow(m_summaryFields);
                    rows.InsertSummaries();
                }
            }
        } else {
            if (hasGroups) {
                rows.GroupBy(m_groupFieldNames);
                rows.InsertFolders();
            }
            if (hasSummary) {
                rows.InsertTotalsRow(m_summaryFields);
                rows.InsertSummaries();
            }
        }
    }
    if (mode == 1 && m_levelColumnCount > 0) {
        m_treeLevel = rows.m_highestLevel;
        if (!m_treeStateField.isEmpty()) {
            // Closing all is a one-time request: the flag is cleared once handled, and an
            // m_openLevel of zero or more is applied after it.
            if (m_closeAll) {
                if (rows.GetSize() > 0)
                    rows.ApplyOpenLevel(-2);
                m_closeAll = 0;
            }
            if (m_openLevel >= 0) {
                rows.ApplyOpenLevel(m_openLevel);
                m_treeLevel = m_openLevel;
            } else {
                rows.ApplyOpenLevel(-1);
            }
            rows.CollapseFolder(-1, false);
            rows.ExpandFolder(-2, 9999, false);
        } else if (m_openLevel >= 0) {
            m_treeLevel = m_openLevel;
            rows.CollapseFolder(-1, false);
            rows.ExpandFolder(-1, m_openLevel, false);
        }
    } else if (mode == 0 && hasGroups) {
        // Everything is closed before the wanted levels are opened, so the result does not depend
        // on what stood open before.
        rows.CollapseFolder(-1, false);
        if (m_openLevel >= 1)
            rows.ExpandFolder(-1, m_openLevel, false);
        // The level commands go on from the levels that stand open.
        m_treeLevel = qBound(0, m_openLevel, rows.m_highestLevel + 1);
    }
    // Reported last, when the row list is final, and also when there are no rows.
    xfGetSubfileServices().RowsChanged(this);
}

// --- installation -------------------------------------------------------------------

namespace {

// Lives as long as the program, because only its address is handed over at installation.
xfSubfileFieldServices g_fieldServices;

std::unique_ptr<xfFormatModel> makeSubfile()
{
    return std::make_unique<xfSubfileModelEx>();
}

} // namespace

// The factory is set on each call, but field services that are already installed stay in place. An
// environment that brings its own must therefore install them before this call if ours are not to
// be set first.
void xfInstallSubfileModel()
{
    xfSetSubfileFormatFactory(&makeSubfile);
    // The environment's services answer the subfile questions too (they
    // derive from these); install ours only where none are installed.
    if (!xfFieldServicesInstalled())
        xfSetFieldServices(&g_fieldServices);
}
