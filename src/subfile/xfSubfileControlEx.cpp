/*
 * Lays out a record list in a grid and composes its cells on request, with grid rows 0 and 1 as
 * headers and records from row 2 on. The folder mode picks the form: 0 for folders over grouped
 * records, 1 for a tree, -1 for a plain list. RecalcFlatGridLayout sets the row count and, when
 * closed folders hide entries, the map from grid rows to entries; GetStyleRowCol then turns a cell
 * position into record and field through that map and fills the style. Folder clicks and level
 * commands change the state held in the row list first and then run the layout again through
 * showFolderRows. Many overrides hand over to the base control when the flat arrangement is off.
 */
#include "subfile/xfSubfileControlEx.h"
#include "host/ui/xfHostText.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfFieldModel.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "model/xfSubfileRows.h"
#include "model/xfSubfileServices.h"
#include "environment/xfDrawingStyle.h"
#include "shell/xfDrawingAndFormatting.h"
#include "subfile/grid/GridDelegate.h"
#include "subfile/xfSubfileHeaderControl.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QTableView>
#include <QToolTip>

namespace {

// Empty rows that follow the records when the filler flag is set.

// Tree rows show images up to this level; deeper nodes show none.
constexpr int kDeepestImageLevel = 9;

// A folder or tree glyph of the integrated look: the static cell, then the
// glyph at the cell's left, centred from top to bottom.
class TreeGlyphCell : public CellStaticText
{
public:
    // The static cell is drawn first because its background would otherwise cover the glyph. The
    // glyph number travels in a user attribute of the style, put there by setRowImage, and a
    // number of zero or less leaves the plain cell.
    void Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
              const QStyleOptionViewItem& option) const override
    {
        CellStaticText::Draw(painter, rect, style, option);
        const int glyph = style.GetUserAttribute(xfSubfileControlEx::TreeGlyphAttribute).toInt();
        xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
        if (!drawing || glyph <= 0)
            return;
        // In a row 20 high the glyph starts 2 below the cell's top. In a row of 12 the difference
        // is negative, so qMax keeps the glyph at the top edge and the clip cuts off what hangs
        // below.
        const int top = rect.top() + qMax(0, (rect.height() - 16) / 2);
        // The clip belongs to this cell alone. Without the save and restore pair it would stay on
        // the painter and cut the cells drawn afterwards.
        painter.save();
        painter.setClipRect(rect);
        // QRect::right() and bottom() name the last pixel inside the rectangle, so one is added to
        // pass the edge just past it.
        drawing->DrawBuiltinIcon(painter, rect.left(), top, rect.right() + 1, rect.bottom() + 1, glyph);
        painter.restore();
    }
};

// A folder or tree cell's image: the bitmap value of the classic look, the
// grid's own glyph under the integrated look (which sets no image value).
void setRowImage(CellStyle& style, const char* bitmap, int glyph)
{
    // TreeImage answers a null bitmap with glyph 0 for a cell without an image. Leaving here keeps
    // the empty value and static control that the caller has already set.
    if (!bitmap || !glyph)
        return;
    if (xfSubfileControlEx::ShowsFolderImages()) {
        style.SetValue(QStringLiteral("#BMP(\"%1\")").arg(QLatin1String(bitmap)));
        return;
    }
    // The glyph is drawn by the registered cell control, which finds its number in the attribute.
    // The value is emptied so that no text is painted beneath it.
    style.SetControl(xfSubfileControlEx::TreeGlyphControlId)
        .SetUserAttribute(xfSubfileControlEx::TreeGlyphAttribute, glyph)
        .SetValue(QString());
}

} // namespace

xfSubfileControlEx::xfSubfileControlEx()
{
    // Cell styles name these controls by id, so both are registered before the first style refers
    // to them. The delegate takes over ownership of each object.
    Delegate().RegisterControl(HeaderControlId, std::make_unique<xfSubfileHeaderControl>());
    Delegate().RegisterControl(TreeGlyphControlId, std::make_unique<TreeGlyphCell>());
}

xfSubfileControlEx::~xfSubfileControlEx() = default;

xfSubfileModelEx* xfSubfileControlEx::GetSubfileModelEx() const
{
    // The answer is null when there is no model or when it is of another kind, so callers test it
    // before they use grouping or tree features.
    return dynamic_cast<xfSubfileModelEx*>(GetSubfileModel());
}

// --- mapping ------------------------------------------------------------------------

int xfSubfileControlEx::GetRecordIndex(int row, int col)
{
    // Header rows answer -1. Row 2 is record 0 without a map; with a map that leads row 3 to value
    // 9, row 3 is record 7. The closing rows answer an index at or past the entry count, so
    // callers compare the result with GetRowCount() as well as with zero.
    if (!m_flatArrangement)
        return xfSubfileControl::GetRecordIndex(row, col);
    return row >= 2 ? GetRowIndex(row) - 2 : -1;
}

int xfSubfileControlEx::GetFieldIndex(int row, int col)
{
    if (!m_flatArrangement)
        return xfSubfileControl::GetFieldIndex(row, col);
    // In the flat arrangement the field follows from the column alone and the row is not looked
    // at. The row-header column 0 gives -1.
    return col - 1;
}

int xfSubfileControlEx::FindColumnOfField(int field)
{
    if (!m_flatArrangement)
        return xfSubfileControl::FindColumnOfField(field);
    return field + 1;
}

int xfSubfileControlEx::GetFirstRowOfRecord(int record)
{
    if (!m_flatArrangement || record < 0)
        return xfSubfileControl::GetFirstRowOfRecord(record);
    // With rows of closed folders left out, the grid row that leads to
    // the record (none for a record in a closed folder).
    const std::vector<quint32>& map = RowIndexMap();
    if (map.empty())
        return record + 2;
    // The map rises from its third element on, which allows a binary search; the two header slots
    // are skipped. With entries 0, 3 and 4 shown, the map starts 0, 0, 2, 5, 6: record 3 looks for
    // 5 and gets row 3, while record 1 looks for 3, lands on 5 and gets -1.
    const auto at = std::lower_bound(map.begin() + 2, map.end(), quint32(record + 2));
    return at == map.end() || *at != quint32(record + 2) ? -1 : int(at - map.begin());
}

int xfSubfileControlEx::FindCellOfField(int& row, int& col, int field, int record)
{
    if (!m_flatArrangement)
        return xfSubfileControl::FindCellOfField(row, col, field, record);
    // The header band holds no record's cell.
    row = field < 0 ? -1 : GetFirstRowOfRecord(record);
    // Both outputs are set to -1 together, so a caller never sees a valid column beside a missing
    // row. This also happens for a record inside a closed folder.
    if (row < 0) {
        row = col = -1;
        return -1;
    }
    col = field + 1;
    return 1;
}

// --- layout -------------------------------------------------------------------------

void xfSubfileControlEx::RecalcFlatGridLayout()
{
    // The order of the steps matters here: the grid is emptied, the row list settles which entries
    // show, the map is built, and only then do row count, closing rows, heights and hidden columns
    // follow from the number of shown entries.
    xfSubfileModelEx* model = GetSubfileModelEx();
    if (!model || !m_flatArrangement) {
        xfSubfileControl::RecalcFlatGridLayout();
        return;
    }
    // A grid change made further down may lead back into this method. The flag makes such an inner
    // call return at once instead of emptying a half-built grid.
    if (m_recalculating)
        return;
    m_recalculating = 1;
    QElapsedTimer clock;
    clock.start();
    const bool pivora = xfGetEnvironment()->IsPivoraMode();
    // The earlier lock state is kept and put back at the end, so that a caller who had locked
    // updates before the call still has them locked afterwards.
    const bool locked = IsLockUpdate();
    SetLockUpdate(true);
    // The old map, covered cells and style ranges all speak of the previous rows. They are dropped
    // before new rows exist, since a stale map would lead new grid rows to the wrong entries.
    SetRowCount(pivora ? 1 : 0);
    ClearRowIndexMap();
    ResetCoveredCells();
    ClearCoveredRows();
    ClearStyleRanges(2);
    model->m_rememberedRecord = -1;
    model->m_rememberedColumn = -1;
    HideCols(0, 0, !model->m_showRecordHeaders);
    HideRows(0, 0, !model->m_showColumnHeadings);
    const QColor standard = colourOf(model->GetBackgroundColor());
    const int columns = model->GetDisplayColumnCount();
    m_treeColumnCount = model->GetLevelColumnCount();

    // At least one column is assumed, so that the covered ranges below remain valid ranges when
    // the model displays no columns.
    const int last = qMax(1, columns);
    if (model->GetRowCount() == 0) {
        // One covered empty row below the header band.
        SetRowCount(3);
        SetCoveredCells({2, 1, 2, last});
        CellStyle empty;
        empty.SetControl(GridControlId::StaticText).SetValue(QString()).SetReadOnly(true);
        SetStyleRange({2, 1, 2, last}, empty);
        if (pivora)
            SetCoveredCells({0, 0, 1, 0});
    } else {
        // Sorting, grouping, totals and tree levels of the row list, then
        // which folders stand open.
        if (!m_keepGrouping)
            model->RefreshGrouping();
        xfSubfileRows& rows = model->GetRows();
        const int entries = model->GetRowCount();
        // The rows of closed folders get no grid row: the row index map
        // leads each grid row to its entry (a grid of 100 000 records in
        // closed folders has the folders' rows only). Only folders and
        // tree levels close rows.
        const int mode = model->GetFolderMode();
        std::vector<quint32> map;
        // The search stops at the first entry that is not visible. If none is found the map stays
        // empty, which means that grid row and entry run in step and no map needs to be stored.
        // Otherwise two slots are set aside for the header rows.
        for (int i = 0; i < entries && map.empty() && mode != -1; ++i)
            if (xfSubfileRow* row = rows.GetAt(i); row && !row->m_visible)
                map.assign(2, 0);
        // With five entries of which the second and third are hidden, the map becomes 0, 0, 2, 5,
        // 6 and three rows are shown. Each value is the entry's index plus the two header rows.
        if (!map.empty()) {
            map.reserve(size_t(entries) + 2);
            for (int i = 0; i < entries; ++i)
                if (xfSubfileRow* row = rows.GetAt(i); row && row->m_visible)
                    map.push_back(quint32(i + 2));
        }
        // A list paged by its visible range has a row for every record the
        // host holds: the scroll bar stands for all of them, and the rows
        // not read yet stay empty until they come into view.
        const int shown = map.empty() ? model->GetKnownRecordCount() : int(map.size()) - 2;
        CellStyle closing;
        closing.SetControl(GridControlId::StaticText)
            .SetWrapText(false)
            .SetHorizontalAlignment(Qt::AlignLeft)
            .SetReadOnly(true)
            .SetValue(QString());
        // Ten shown records without filler give 13 rows: two headers, ten records and one closing
        // row at index 12. With filler the rows after the records form the block that is covered
        // below.
        const int total = shown + (model->m_fillerFlag ? kFillerRows + 1 : 3);
        SetRowCount(total);
        if (model->m_fillerFlag) {
            // The filler block: one covered cell under the records.
            const GridRange block{shown + 2, 1, shown + kFillerRows, last};
            closing.SetVerticalAlignment(Qt::AlignTop).SetInterior(standard).SetBorders(false);
            SetCoveredCells(block);
            SetStyleRange(block, closing);
        } else {
            // The closing row is no record: covered from the row-header
            // column on, so that it carries no number.
            const GridRange row{shown + 2, 0, shown + 2, last};
            closing.SetVerticalAlignment(Qt::AlignVCenter).SetInterior(QColor::fromRgba(kClosingRowInterior));
            SetCoveredCells(row);
            SetStyleRange(row, closing);
        }
        // Each grid row needs a slot before the map is put in place. With five entries and three
        // shown, the closing row 5 gets the value 7, which GetRecordIndex turns into 5; that
        // equals the entry count, so no record is found there.
        if (!map.empty()) {
            // The closing rows lead past the last entry.
            for (int r = shown + 2; r < total; ++r)
                map.push_back(quint32(entries + r - shown));
            RowIndexMap() = std::move(map);
        }
        // One and a half character heights less a small margin, with an odd half rounded up: a
        // character height of 16 gives 22.
        SetRowHeight(1, (3 * m_charHeight - 5 + 1) / 2);
        QString heights;
        model->GetCustomHeightFields(heights);
        // Rows get individual heights when the model holds a large object or names fields with
        // their own height. Other lists take the common record layout.
        if (model->m_largeObject || !heights.isEmpty())
            ApplyCustomRowHeights(heights);
        else
            LayoutRecordRows(0);
        SetCoveredCells({0, 0, 1, 0});
        HideRows(0, 1, !model->m_showColumnHeadings);
        if (mode == 1)
            rows.NumberShownRows();
        if (mode == 1 && m_treeColumnCount > 0) {
            // (The model took the level count, or its open level, as its
            // current level while it regrouped.)
            const int levels = rows.m_highestLevel;
            if (levels < m_treeColumnCount - 1)
                HideCols(levels + 2, m_treeColumnCount, true);
            HideCols(1, qMin(levels + 1, m_treeColumnCount), false);
        } else if (mode == 0) {
            HideCols(1, last, false);
            // Folder rows are painted as one cell across the columns (an
            // index of rows, not one span each).
            for (int r = 2; r < shown + 2; ++r)
                if (xfSubfileRow* row = rows.GetAt(GetRowIndex(r) - 2); row && row->m_folder)
                    SetRowCovered(r, true);
        }
    }
    // The headers are built after the columns have been hidden or shown, and while updates are
    // still locked.
    BuildColumnHeaders();
    SetLockUpdate(locked);
    m_recalculating = 0;
    xfTrace(QStringLiteral("xfSubfileControlEx::RecalcFlatGridLayout(%1, %2)")
                .arg(model->m_Name)
                .arg(double(clock.elapsed()) / 1000.0, 6, 'f', 3));
}

// --- cell requests ------------------------------------------------------------------

bool xfSubfileControlEx::ShowsFolderImages()
{
    return !xfGetSubfileServices().IsIntegratedLook();
}

// Gives the column where the caption of a folder row begins; 1 stands for a row that is not a
// folder under group fields. For a folder at level 1 column 1 is empty, column 2 holds the image
// and the caption starts at column 3, the same split that composeFolderRow makes. The result stays
// within the last column.
int xfSubfileControlEx::CoveredRowFirstColumn(int row) const
{
    auto* self = const_cast<xfSubfileControlEx*>(this);
    xfSubfileModelEx* model = self->GetSubfileModelEx();
    if (!model || !m_flatArrangement || model->GetFolderMode() != 0)
        return 1;
    const int groups = model->GetGroupFieldCount();
    xfSubfileRow* entry = model->GetRow(self->GetRecordIndex(row, 1));
    if (!entry || !entry->m_folder || groups <= 0)
        return 1;
    // Columns up to the folder's level are empty, the next one shows its
    // image, the caption covers the rest.
    return qMin(int(entry->m_level) + 2, qMax(1, GetColCount() - 1));
}

void xfSubfileControlEx::composeGroupColumnCell(xfSubfileRow* record, int col, CellStyle& style)
{
    xfSubfileModelEx* model = GetSubfileModelEx();
    style.SetControl(GridControlId::StaticText).SetReadOnly(true).SetValue(QString());
    // Only the last group column carries a connector, so a record hangs beneath its innermost
    // folder. A tee says that another sibling follows and an angle ends the branch; summary
    // records get neither.
    if (col == model->GetGroupFieldCount() && !record->m_summary)
        setRowImage(style, record->m_nextSibling ? "TEE_CONN2" : "ANGLE_CONN2", record->m_nextSibling ? 4 : 5);
    style.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void xfSubfileControlEx::composeFolderRow(xfSubfileRow* record, int col, CellStyle& style)
{
    // A folder at level 1 leaves column 1 blank and puts its image in column 2. Columns from 3 on
    // fall through to the caption. Without group fields the caption fills the whole row.
    if (GetSubfileModelEx()->GetGroupFieldCount() > 0 && col <= record->m_level + 1) {
        style.SetControl(GridControlId::StaticText).SetReadOnly(true);
        style.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        style.SetValue(QString());
        if (col <= record->m_level)
            return;
        // The summary image takes precedence over the open or closed state, so a summary folder
        // looks the same in both.
        if (record->m_summary)
            setRowImage(style, "FOLDER_SUM", 3);
        else
            setRowImage(style, record->m_collapsed ? "FOLDER_PLUS" : "FOLDER_MINUS", record->m_collapsed ? 1 : 2);
        return;
    }
    QString caption;
    // A folder without a caption cell shows an empty text. Otherwise the cell formats its value
    // into the caption, and blanks at both ends are trimmed afterwards.
    if (xfSubfileCell* cell = record->m_captionCell) {
        caption = cell->GetValue();
        cell->FormatValue(caption, cell->GetValue(), 0);
    }
    style.SetControl(GridControlId::StaticText).SetReadOnly(true).SetValue(caption.trimmed());
    style.SetHorizontalAlignment(Qt::AlignLeft);
}

// Picks the image of one tree column for one entry, by comparing the column's level with the
// entry's own. A null bitmap with glyph 0 means no image, as for levels below kDeepestImageLevel,
// columns outside the level columns and entries that lack the tree level field.
std::pair<const char*, int> xfSubfileControlEx::TreeImage(xfSubfileModelEx& model, xfSubfileRow* entry, int col)
{
    const int level = entry ? int(entry->m_level) : -1;
    if (level < 0 || level > kDeepestImageLevel || col < 1 || col > model.GetLevelColumnCount()
        || model.m_treeLevelField.isEmpty() || !entry->FindField(model.m_treeLevelField))
        return {nullptr, 0};
    const int h = col - 1;
    // At its own level and to the right of it, a leaf draws a horizontal line that leads to its
    // data. A folder shows its open or closed image at its own level and nothing beyond.
    if (h >= level) {
        if (!entry->m_folder)
            return {"HORZ_CONN", 8};
        if (h > level)
            return {nullptr, 0};
        return entry->m_collapsed ? std::pair{"FOLDER_CLOSE", 7} : std::pair{"FOLDER_OPEN", 6};
    }
    // The column just left of the entry's own level lies beneath its parent's image, so the
    // connector to the parent goes here.
    if (h == level - 1)
        return entry->m_nextSibling ? std::pair{"TEE_CONN3", 9} : std::pair{"ANGLE_CONN3", 10};
    // An earlier column: the line of the ancestor of that level goes on
    // when the branch the entry lies in has a later sibling there.
    xfSubfileRow* branch = entry;
    // The climb stops at the ancestor whose parent is at level h or above. For an entry at level 3
    // and column 1, h is 0 and the branch is the level 1 ancestor: if that one has a later
    // sibling, the vertical line must run past this row to reach it.
    while (branch->m_parent && branch->m_parent->m_level > h)
        branch = branch->m_parent;
    if (branch->m_level <= h)
        return {nullptr, 0};
    return branch->m_nextSibling ? std::pair{"VERT_CONN1", 11} : std::pair{static_cast<const char*>(nullptr), 0};
}

void xfSubfileControlEx::composeTreeCell(xfSubfileRow* record, int col, CellStyle& style)
{
    style.SetControl(GridControlId::StaticText).SetReadOnly(true).SetValue(QString());
    style.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Tree cells do not pass through ApplyCellStyle, so their background is set here from the
    // window colour of the drawing style.
    style.SetInterior(colourOf(styleOf(owningFormat())->m_window));
    const auto [bitmap, glyph] = TreeImage(*GetSubfileModelEx(), record, col);
    setRowImage(style, bitmap, glyph);
}

// Composes a cell by trying the special rows first: folder rows, then group columns, then tree
// columns, then header and data cells, and last the row-header column. The order counts, since a
// folder row also has valid field indexes and would otherwise be filled as data.
bool xfSubfileControlEx::GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type)
{
    if (!m_flatArrangement)
        return xfSubfileControl::GetStyleRowCol(row, col, style, modifyType, type);
    xfSubfileModelEx* model = GetSubfileModelEx();
    // A request for the style alone gets what the grid itself holds, with no content from the
    // model.
    if (!model || type == StyleOnly)
        return xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
    const int r = GetRecordIndex(row, col);
    const int f = GetFieldIndex(row, col);
    const int count = model->GetRowCount();
    if (r >= 0 && r < count && col != 0) {
        xfSubfileRow* entry = model->GetRow(r);
        const int mode = model->GetFolderMode();
        // The null record together with a valid index tells ApplyCellStyle to use its folder
        // colours and font. composeFolderRow comes last because it sets the final control, value
        // and alignment.
        if (entry && entry->m_folder && mode == 0) {
            xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
            ApplyCellStyle(row, col, model, r, nullptr, nullptr, nullptr, style);
            composeFolderRow(entry, col, style);
            return true;
        }
        // With two group fields, columns 1 and 2 of an ordinary record show the connector instead
        // of data. Without group fields the test fails for each data column and the record is
        // composed below.
        if (entry && !entry->m_folder && mode == 0 && col <= model->GetGroupFieldCount()) {
            xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
            ApplyCellStyle(row, col, model, r, nullptr, nullptr, nullptr, style);
            composeGroupColumnCell(entry, col, style);
            return true;
        }
        if (entry && mode == 1 && col <= m_treeColumnCount) {
            xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
            composeTreeCell(entry, col, style);
            return true;
        }
    }
    // Header rows have the record index -1 and are let in on purpose. Closing rows have an index
    // at or past the count and go on to the plain grid style.
    if (f >= 0 && r >= -1 && r < count && model->GetColumnCount() > 0) {
        xfFieldModel* column = model->GetColumnCellField(f);
        const bool header = row == 0 || row == 1;
        xfSubfileRow* record = model->GetRow(r);
        xfFieldModel* cell = record ? model->GetCellField(r, f) : nullptr;
        // A record's cell may be linked to another field. That field then replaces the column's
        // own for the control type and the data style of this one cell.
        if (cell && cell->GetLinkedField())
            column = cell->GetLinkedField();
        xfSubfileCell* own = record ? record->GetCell(col - 1) : nullptr;
        xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
        if (header) {
            // Both header rows look as the kit's column headers.
            style.ApplyFrom(ColHeaderStyle());
            style.SetControl(HeaderControlId);
            style.SetHorizontalAlignment(Qt::AlignHCenter);
            style.SetWrapText(true);
            style.SetValue(GetHeaderText(row, col));
            // The heading of a column turns red while a filter names its field. Black is set
            // explicitly in the other case, over the colour taken from the common header style.
            const bool filtered = column && model->m_filteredFieldNames.contains(column->m_Name);
            style.SetTextColor(filtered ? QColor(255, 0, 0) : QColor(Qt::black));
            const QString heading = GetFieldHeading(column);
            if (!heading.isEmpty())
                style.SetTip(xfSubfileHeaderControl::TipText(heading));
            return true;
        }
        if (modifyType == ModifyCopy && column)
            ComposeDataCellStyle(column, style, cell, row);
        if (own && own->m_fallback) {
            // None of the cell's fields took the value.
            style.SetEnabled(false);
            // A field with control type 35 keeps its own control even when the cell is disabled;
            // other cells become static text.
            if (!column || column->GetControlType() != 35)
                style.SetControl(GridControlId::StaticText);
        }
        // The attributes go on last, over the column's style and the disabled state set above.
        if (record && cell)
            ApplyCellAttributes(row, col, model, r, record, f, cell, column, style, 0);
        return true;
    }
    xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
    if (type == ValueAndStyle && row > 1 && r >= 0 && r < count) {
        if (col == 0 && f == NoFieldCell) {
            // A record is numbered by its relative record number: the
            // first record of the sixth page of 15 is 76, not 1.
            xfSubfileRow* record = model->GetRow(r);
            ApplyRecordHeaderStyle(record, style);
            // Where the record has no positive number of its own, its position counted from 1
            // stands in.
            style.SetValue(QString::number(record && record->m_recordNumber > 0 ? record->m_recordNumber : r + 1));
        }
        else if (f == NoFieldCell && modifyType == ModifyCopy)
            ApplyCellStyle(row, col, model, -1, nullptr, nullptr, nullptr, style);
    }
    return true;
}

bool xfSubfileControlEx::StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type)
{
    return xfSubfileControl::StoreStyleRowCol(row, col, style, modifyType, type);
}

// A null record with a valid index marks a folder row or a group column and is answered here
// without the base control. With a record given, the base style is applied first and the group or
// summary colours are laid over it.
int xfSubfileControlEx::ApplyCellStyle(int row, int col, xfSubfileModel* model, int recordIndex, xfSubfileRow* record,
                                       xfFieldModel* cell, xfFieldModel* column, CellStyle& style)
{
    auto* ex = dynamic_cast<xfSubfileModelEx*>(model);
    // The value -2 matches none of the tests below, so a foreign model or another arrangement gets
    // the base style unchanged.
    const int mode = ex && m_flatArrangement ? ex->GetFolderMode() : -2;
    xfSubfileRow* entry = record ? record : ex && recordIndex >= 0 ? ex->GetRow(recordIndex) : nullptr;
    if (mode == 0 && !record && entry && ex->GetGroupFieldCount() > 0) {
        // A folder row, or a record's group columns: the row's colour, the
        // caption of a folder in bold green, a summary's in red.
        style.SetControl(GridControlId::StaticText).SetReadOnly(true);
        style.SetInterior(RowInterior(row, col, model, entry));
        if (entry->m_folder) {
            QFont font = style.Has(CellStyle::HasFont) ? style.GetFont() : this->font();
            font.setWeight(QFont::Bold);
            style.SetFont(font);
            style.SetTextColor(QColor(0, 128, 0));
        }
        // This comes after the folder's green, so a folder that is also a summary ends up bold and
        // red.
        if (entry->m_summary)
            style.SetTextColor(QColor(224, 0, 0));
        return 0;
    }
    const int answer = xfSubfileControl::ApplyCellStyle(row, col, model, recordIndex, record, cell, column, style);
    if (mode == 0 && record && ex->GetGroupFieldCount() > 0) {
        if (record->m_folder) {
            QFont font = style.Has(CellStyle::HasFont) ? style.GetFont() : this->font();
            font.setWeight(QFont::Bold);
            style.SetFont(font);
            style.SetTextColor(QColor(0, 128, 0));
        } else if (record->m_summary) {
            style.SetTextColor(QColor(224, 0, 0));
        }
    } else if (mode == -1 && record && record->m_summary) {
        // A summary row of an ungrouped list: red on white, not for input.
        style.SetInterior(QColor(Qt::white)).SetTextColor(QColor(224, 0, 0));
        style.SetControl(GridControlId::StaticText).SetEnabled(false);
    }
    return answer;
}

// Decides between the two row colours from the entry's position in its group, so the pattern
// follows the group and not the place on the screen.
bool xfSubfileControlEx::isShadedGroupRow(const xfSubfileModel& model, const xfSubfileRow& entry, int row) const
{
    const int p = entry.m_positionInGroup;
    const int groupA = model.m_firstBandRows;
    const int groupB = model.m_secondBandRows;
    const bool groupColour = model.m_firstBandColour || model.m_secondBandColour;
    // With no band sizes, or both set to 1, single rows alternate. Position 1 is shaded when no
    // band colour is set; with a band colour the sense is turned round and position 2 is shaded
    // instead.
    if ((groupA < 1 && groupB < 1) || (groupA == 1 && groupB == 1))
        return (p % 2 == 1) != groupColour;
    const int a = qMax(1, groupA);
    // Each band counts as at least one row, so both divisors stay above zero when just one size is
    // set.
    const int h = a + qMax(1, groupB);
    const int perRecord = qMax(1, m_rowsPerRecord);
    if (p > h) {
        const int m = p % h;
        return m_flatArrangement ? m == 0 || (m / a > 0 && m % a != 0) : (m / perRecord) % a == 1;
    }
    return m_flatArrangement ? p / a > 0 && p % a != 0 : (row / perRecord) % a == 1;
}

QColor xfSubfileControlEx::RowInterior(int row, int col, xfSubfileModel* model, xfSubfileRow* record)
{
    auto* ex = dynamic_cast<xfSubfileModelEx*>(model);
    const int mode = ex && m_flatArrangement ? ex->GetFolderMode() : -1;
    const bool integrated = !ShowsFolderImages();
    if (mode == 1 && record) {
        // Tree rows: the model's background (white in the classic look),
        // the shading beyond the tree columns.
        const QColor base = integrated ? colourOf(model->GetBackgroundColor()) : QColor(Qt::white);
        if (col <= m_treeColumnCount)
            return base;
        const bool shaded = m_easyReading && ex->GetRows().IsShadedRow(GetRecordIndex(row, col), model);
        return shaded ? colourOf(model->GetGridColor()) : base;
    }
    // Mode 0 is possible only when the cast succeeded, and the tests run from left to right, so ex
    // is valid where it is used here and below.
    if (mode != 0 || !record || ex->GetGroupFieldCount() <= 0)
        return xfSubfileControl::RowInterior(row, col, model, record);
    const xfDrawingStyle* drawing = styleOf(owningFormat());
    const QColor start = integrated ? colourOf(drawing->m_window) : QColor(Qt::white);
    // The caption part of a summary folder is white in either look. Its level columns and image
    // fall through to the start colour.
    if (record->m_folder && record->m_summary && col > record->m_level + 1)
        return QColor(Qt::white);
    // Shading is kept to ordinary records beyond the group columns, and only with easy reading on.
    // Folders, summaries and connectors share one plain background.
    if (!m_easyReading || record->m_folder || record->m_summary || col <= ex->GetGroupFieldCount())
        return start;
    // One band colour set is enough to take both colours from the model. Otherwise both come from
    // the drawing style.
    const bool groupColour = model->m_firstBandColour || model->m_secondBandColour;
    const QColor unshaded = colourOf(groupColour ? model->GetBackgroundColor() : drawing->m_alternateRow);
    const QColor shaded = colourOf(groupColour ? model->GetGridColor() : drawing->m_gridAltGroup);
    return isShadedGroupRow(*model, *record, row) ? shaded : unshaded;
}

// --- sorting ------------------------------------------------------------------------

void xfSubfileControlEx::SortByColumn(int col)
{
    xfTrace(QStringLiteral("SortByCol"));
    xfSubfileModelEx* model = GetSubfileModelEx();
    if (!m_flatArrangement || !model)
        return;
    const int f = GetFieldIndex(-1, col);
    // Grouped and tree lists, and lists with summary fields, keep their order: sorting by a column
    // would tear records away from their folders or totals.
    if (f < 0 || model->GetFolderMode() != -1 || !model->m_summaryFields.IsEmpty())
        return;
    xfFieldModel* column = model->GetColumnCellField(f);
    if (!column)
        return;
    const QString name = column->m_Name;
    QStringList& names = model->m_orderFieldNames;
    xfSubfileRows& rows = model->GetRows();
    const qsizetype at = names.indexOf(name);
    // The sorted column moves to the front and earlier ones stay behind it as lower keys. With the
    // names B, A a sort by A gives A, B ascending; a second sort by A finds it at position 0 and
    // turns the direction round.
    if (at >= 0) {
        rows.m_ascending = at == 0 ? !rows.m_ascending : 1;
        names.removeAt(at);
        xfTrace(QStringLiteral("m_orderFieldNames.RemoveAll();"));
        names.insert(0, name);
    } else {
        rows.m_ascending = 1;
        if (names.isEmpty()) {
            names << name;
            xfTrace(QStringLiteral("xfSubfileControlEx m_orderFieldNames.Add"));
        } else {
            names.insert(0, name);
            xfTrace(QStringLiteral("xfSubfileControlEx m_orderFieldNames.InsertAt"));
        }
    }
    if (xfGetEnvironment()->IsPivoraMode()) {
        // The reload may bring another sort request before it is done. The flag lets just one run
        // at a time.
        if (!m_hostSorting) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_hostSorting = 1;
            // The reload puts the cursor on the first row; the user stays
            // on the cell he sorted from, so the next Alt+O there turns the
            // order around as the local sort does.
            int cursorRow = -1;
            int cursorCol = -1;
            GetCurrentCell(cursorRow, cursorCol);
            QString text = QStringLiteral("602=");
            // For the names A and B the text becomes 602=A;B; and is complete before the list is
            // cleared. names refers to the model's own list, so clearing it first would lose the
            // order.
            for (const QString& n : names)
                text += n + QLatin1Char(';');
            names.clear();
            xfTrace(QStringLiteral("m_orderFieldNames.RemoveAll();"));
            model->ApplyAttributeText(text);
            if (xfFormatModel* parent = model->GetParentFormat())
                parent->LoadSubfileData(model);
            // The host served the rows in this order: nothing is sorted
            // here again. The list the settings gave back stays: the next
            // Alt+O on the column turns it around, and the pages read later
            // come in the same order.
            model->m_queryOrdered = 1;
            DoDataExchange(0);
            ShowViewport();
            // The reloaded list may be shorter, so the row is held to the last one. A column that
            // no longer exists leaves the cursor where the reload put it.
            if (cursorRow > 0 && cursorCol > 0 && cursorCol < GetColCount() && GetRowCount() > 0)
                SetCurrentCell(qMin(cursorRow, GetRowCount() - 1), cursorCol, 8);
            m_hostSorting = 0;
            QApplication::restoreOverrideCursor();
        }
    } else {
        rows.Sort(names);
    }
    // After either kind of sort the same grid rows hold other records, so the old selection would
    // point at the wrong ones.
    clearSelection();
    Model().RefreshAll();
    Redraw();
}

// --- column moves -------------------------------------------------------------------

bool xfSubfileControlEx::StoreMoveCols(int first, int last, int destination, int flags)
{
    m_columnMoving = 1;
    bool moved = false;
    // The row-header column stays in place. In a list with tree columns, a destination among them
    // is refused as well and the answer is false.
    if (first != 0) {
        ResetCoveredHeaders();
        if (m_treeColumnCount <= 0) {
            moved = xfSubfileControl::StoreMoveCols(first, last, destination, flags);
        } else if (destination > m_treeColumnCount) {
            // The grid's own move is used here and the order is saved below, starting after the
            // tree columns, so these never enter the stored field order.
            moved = xfGridWnd::StoreMoveCols(first, last, destination, flags);
            xfSubfileModel* model = GetSubfileModel();
            if (moved && model && m_flatArrangement) {
                QString old;
                model->GetFieldsOrder(old);
                QString order;
                for (int c = m_treeColumnCount + 1; c < GetColCount(); ++c) {
                    // GetColIndex leads from the place after the move to the column's original
                    // index, and this one names the field.
                    xfFieldModel* field = model->GetColumnCellField(GetFieldIndex(1, GetColIndex(c)));
                    if (!field)
                        continue;
                    // A width saved earlier is kept, and the field's own width is used when none
                    // is found. A field A with width 120 adds A:W120; to the order.
                    const int width = SavedWidth(old, field->m_Name);
                    order += QStringLiteral("%1:W%2;").arg(field->m_Name).arg(width >= 0 ? width : field->GetWidth());
                }
                model->SaveFieldsOrder(order);
                model->m_fieldsOrder = order;
                model->ApplyColumnLayout();
                // The model now holds the new order itself. If the grid kept its index map too,
                // the move would be applied a second time.
                ClearColIndexMap();
            }
        }
    }
    // The headers are built again even when nothing moved, because their covered cells may have
    // been reset above.
    BuildColumnHeaders();
    m_columnMoving = 0;
    return moved;
}

// --- observer and column menu -------------------------------------------------------

void xfSubfileControlEx::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    // The Alt keys' record selection arrives from the controller.
    if (message && message->GetMessageID() == xfModelMessage::SubfileMessage) {
        const int code = static_cast<xfSubfileMessage*>(message)->m_code;
        // The test takes in the whole range of codes, so the selection commands must keep
        // consecutive values between these two ends.
        if (code >= CmdSelectFirstRecord && code <= CmdSelectPreviousRecord) {
            OnViewCommand(code);
            return;
        }
        // The frame's level commands of grouped and tree lists.
        switch (code) {
        // These four codes end here. Any other code leaves the switch and reaches the base
        // control.
        case 9102:
            ExpandAll();
            return;
        case 9103:
            CollapseAll();
            return;
        case 9104:
            CollapseOneLevel();
            return;
        case 9105:
            ExpandOneLevel();
            return;
        default:
            break;
        }
    }
    xfSubfileControl::OnUpdate(model, message);
}

int xfSubfileControlEx::Create(xfFormatModel* format, xfFormatViewport* viewport)
{
    (void)format, (void)viewport;
    return 1;
}

// Returns null when the session allows neither freezing nor design, which makes ShowColumnMenu go
// straight to the hide question. The ids stored as action data are those that RunColumnMenuCommand
// understands, so both must change together.
std::unique_ptr<QMenu> xfSubfileControlEx::BuildColumnMenu(int col)
{
    const xfSessionConfig& session = xfCurrentSessionConfig();
    const bool design = session.IsDesignEnabled();
    if (!session.QVENBLC && !design)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    const auto add = [&](int id, int text) { menu->addAction(xfLoadResourceString(text))->setData(id); };
    add(1, 57377);
    // The last frozen column is offered a different text, since the same command releases the
    // frozen columns there.
    if (session.QVENBLC)
        add(2, col == GetFrozenCols() ? 58219 : 58218);
    if (design)
        add(3, 58265);
    return menu;
}

void xfSubfileControlEx::ShowColumnMenu(int col, int x, int y)
{
    std::unique_ptr<QMenu> menu = BuildColumnMenu(col);
    if (!menu) {
        HideSelectedColumn(col);
        return;
    }
    // exec() takes screen coordinates and returns null when the menu is dismissed, in which case
    // nothing is run.
    if (QAction* chosen = menu->exec(QPoint(x, y)))
        RunColumnMenuCommand(col, chosen->data().toInt());
}

void xfSubfileControlEx::RunColumnMenuCommand(int col, int id)
{
    switch (id) {
    case 1:
        HideSelectedColumn(col);
        break;
    case 2:
        // Choosing the command on the last frozen column releases all of them, after scrolling
        // back to column 1. On another column the frozen part is set to reach up to that column.
        if (col == GetFrozenCols()) {
            SetLeftCol(1);
            SetFrozenCols(0, 0);
        } else {
            SetFrozenCols(col, 0);
        }
        break;
    case 3:
        // The heading dialog of the column's field; the headers are built
        // again when it closes.
        m_headerCustomRecord = GetRecordIndex(2, col);
        m_headerCustomColumn = GetFieldIndex(2, col);
        if (xfSubfileModel* model = GetSubfileModel(); model && m_headerCustomRecord >= 0)
            OnColumnHeading(model->GetFormatField(m_headerCustomColumn));
        break;
    default:
        break;
    }
}

void xfSubfileControlEx::HideSelectedColumn(int col)
{
    xfSubfileModel* model = GetSubfileModel();
    // Without this session setting the request ends silently, before the user is asked.
    if (!model || !xfCurrentSessionConfig().QVELCOL)
        return;
    const QString question = xfLoadResourceString(57377);
    if (xfShowMessageBox(this, question, xfMbYesNo | xfMbIconQuestion) != xfIdYes)
        return;
    xfFieldModel* field = model->GetColumnCellField(GetFieldIndex(1, col));
    if (!field)
        return;
    QString order;
    model->GetFieldsOrder(order);
    QString kept;
    // An entry is a name with an optional width after a colon, and only the name is compared.
    // Hiding B in A:W80;B:W120; leaves A:W80; as the saved order.
    for (const QString& entry : order.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        if ((colon < 0 ? entry : entry.left(colon)) != field->m_Name)
            kept += entry + QLatin1Char(';');
    }
    model->SaveFieldsOrder(kept);
    QString hidden;
    model->GetHiddenFields(hidden);
    // A missing separator is added first, otherwise the new name would run into the last one: A
    // and B would become AB; instead of A;B;.
    if (!hidden.isEmpty() && !hidden.endsWith(QLatin1Char(';')))
        hidden += QLatin1Char(';');
    model->SaveHiddenFields(hidden + field->m_Name + QLatin1Char(';'));
}

bool xfSubfileControlEx::ShowHeaderTip(QTableView* view, const QPoint& point)
{
    const QModelIndex index = view->indexAt(point);
    // Only the two header rows carry these tips, and the row-header column has none. A tip still
    // showing from another heading is taken away.
    if (!index.isValid() || index.row() > 1 || index.column() == 0) {
        QToolTip::hideText();
        return false;
    }
    const CellStyle style = Model().GetCellStyle(index.row(), index.column());
    if (style.GetTip().isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    QFont font = style.Has(CellStyle::HasFont) ? style.GetFont() : view->font();
    // Qt reports -1 for a font sized in pixels, and such a font is left alone. A size of 10 at a
    // zoom of 150 is measured as 15, so that the centring matches the zoomed text.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * GetZoom() / 100.0);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(style.GetTip());
    const QRect cell = view->visualRect(index);
    // Above the pointer, centred on the cell.
    const QPoint topLeft(cell.center().x() - (width + 2) / 2 - 2, point.y() - metrics.height() - 9);
    // The tip window sits (2, 16) from the point it is given.
    QToolTip::showText(view->viewport()->mapToGlobal(topLeft - QPoint(2, 16)), xfPlainToolTip(style.GetTip()),
                       view->viewport());
    return true;
}

bool xfSubfileControlEx::eventFilter(QObject* watched, QEvent* event)
{
    // The header rows are shown by the view of the frozen top rows, which may not exist yet, so it
    // is tested before its viewport is asked for. The event counts as handled even without a tip,
    // which keeps the default tip handling out.
    if (event->type() == QEvent::ToolTip && FrozenTopView() && watched == FrozenTopView()->viewport()) {
        ShowHeaderTip(FrozenTopView(), static_cast<QHelpEvent*>(event)->pos());
        return true;
    }
    return xfSubfileControl::eventFilter(watched, event);
}

void xfSubfileControlEx::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    xfSubfileModelEx* model = GetSubfileModelEx();
    const int mode = model && m_flatArrangement ? model->GetFolderMode() : -1;
    // This is the number of columns that react to a click: the group fields, or the tree levels
    // counted from 0. In a plain list it is 0, so no record is looked up and the base control gets
    // the click.
    const int levels = mode == 0 ? model->GetGroupFieldCount() : mode == 1 ? model->GetRows().m_highestLevel + 1 : 0;
    const int record = levels > 0 ? GetRecordIndex(row, col) : -1;
    xfSubfileRow* entry = record >= 0 && record < model->GetRowCount() ? model->GetRow(record) : nullptr;
    if (entry && entry->m_folder && col <= levels) {
        // A click in the level columns opens a closed folder and closes an
        // open one; the rows below it follow, sub-folders keeping their
        // own state.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        xfSubfileRows& rows = model->GetRows();
        if (entry->m_collapsed)
            rows.ExpandFolder(record, 9999, true);
        else
            rows.CollapseFolder(record, true);
        // The layout has to run before the row is looked up, because it rebuilds the map. Changes
        // happen below the folder, yet the cursor is set by record and not by the old row number.
        showFolderRows();
        if (const int at = GetFirstRowOfRecord(record); at >= 0)
            SetCurrentCell(at, col, 2);
        QApplication::restoreOverrideCursor();
        Redraw();
        return;
    }
    xfSubfileControl::OnLButtonClickedRowCol(row, col, modifiers);
}

// --- level commands -----------------------------------------------------------------

void xfSubfileControlEx::showFolderRows()
{
    // The layout starts by emptying the grid, which loses the scroll position, so the top row is
    // read beforehand. It is limited to the last row afterwards, since closing folders can leave
    // fewer rows.
    const int top = GetTopRow();
    // With this flag the layout skips RefreshGrouping and takes the rows' visibility as the
    // calling command has just set it.
    m_keepGrouping = 1;
    RecalcFlatGridLayout();
    m_keepGrouping = 0;
    xfGridWnd::SetTopRow(qMin(top, qMax(0, GetRowCount() - 1)));
    Redraw();
}

int xfSubfileControlEx::GetDeepestLevel() const
{
    xfSubfileModelEx* model = GetSubfileModelEx();
    // One past the deepest folder level: at that level the deepest folders
    // stand open too.
    return model ? model->GetRows().m_highestLevel + 1 : 0;
}

void xfSubfileControlEx::ExpandAll()
{
    xfSubfileModelEx* model = GetSubfileModelEx();
    if (!model || !m_flatArrangement || model->GetFolderMode() < 0)
        return;
    model->m_treeLevel = GetDeepestLevel();
    // The index -1 addresses the whole list instead of one folder. The last argument is true only
    // when the model names a field for the tree state.
    model->GetRows().ExpandFolder(-1, 9999, !model->m_treeStateField.isEmpty());
    showFolderRows();
}

void xfSubfileControlEx::CollapseAll()
{
    xfSubfileModelEx* model = GetSubfileModelEx();
    if (!model || !m_flatArrangement || model->GetFolderMode() < 0)
        return;
    xfSubfileRows& rows = model->GetRows();
    // The current level goes back to the lowest one, so the next ExpandOneLevel starts from the
    // top again.
    model->m_treeLevel = rows.m_lowestLevel;
    rows.CollapseFolder(-1, !model->m_treeStateField.isEmpty());
    showFolderRows();
}

// Closes one step and tells whether any folder was closed. Summary folders form a step of their
// own: while one at the current level or deeper is open, these close and the level stays as it
// was.
bool xfSubfileControlEx::CollapseOneLevel()
{
    xfSubfileModelEx* model = GetSubfileModelEx();
    if (!model || !m_flatArrangement || model->GetFolderMode() < 0)
        return false;
    xfSubfileRows& rows = model->GetRows();
    const bool write = !model->m_treeStateField.isEmpty();
    const bool summaries = !model->m_summaryFields.IsEmpty();
    int level = model->m_treeLevel;
    const int top = rows.m_lowestLevel;
    bool closed = false;
    // Closes the folders `which` picks, each with its subtree.
    const auto closeFolders = [&](auto which) {
        for (int i = 0; i < rows.GetSize(); ++i) {
            xfSubfileRow* row = rows.GetAt(i);
            if (!row->m_folder || !which(*row))
                continue;
            // A summary folder that is already closed has its subtree hidden first and then goes
            // through the same collapse as the others.
            if (row->m_summary && row->m_collapsed)
                row->HideSubtree(write);
            row->CollapseSubtree(true, write);
            closed = true;
        }
    };
    if (level > top) {
        // Open summary folders at this level or deeper close first.
        if (summaries)
            closeFolders([&](const xfSubfileRow& r) { return r.m_summary && !r.m_collapsed && r.m_level >= level; });
        // With the current level 3 and no open summary folder left, the level drops to 2: ordinary
        // folders at level 2 close, and so do summary folders deeper than 2. The new level is
        // stored even if no folder matched.
        if (!closed) {
            --level;
            closeFolders([&](const xfSubfileRow& r) {
                return r.m_summary ? r.m_level > level : r.m_level == level;
            });
            model->m_treeLevel = level;
        }
    } else if (level == top && summaries) {
        closeFolders([&](const xfSubfileRow& r) { return r.m_summary && r.m_level >= level; });
    }
    if (closed)
        showFolderRows();
    return closed;
}

// The counterpart of CollapseOneLevel: in a grouped list with summary fields, the closed summary
// folders at the current level open first and the level stays. The next call then finds none
// closed and raises the level.
void xfSubfileControlEx::ExpandOneLevel()
{
    xfSubfileModelEx* model = GetSubfileModelEx();
    if (!model || !m_flatArrangement || model->GetFolderMode() < 0)
        return;
    xfSubfileRows& rows = model->GetRows();
    const bool write = !model->m_treeStateField.isEmpty();
    const int level = model->m_treeLevel;
    bool opened = false;
    if (model->GetFolderMode() == 0 && !model->m_summaryFields.IsEmpty()) {
        // Closed summary folders at this level open first, all of them.
        for (int i = 0; i < rows.GetSize(); ++i)
            if (xfSubfileRow* row = rows.GetAt(i);
                row->m_folder && row->m_summary && row->m_collapsed && row->m_level == level) {
                row->ExpandSubtree(true, 9999, write);
                opened = true;
            }
    }
    // GetDeepestLevel is one past the highest folder level. With a highest level of 2 the current
    // level can rise to 3, and a further call only redraws.
    if (!opened && level < GetDeepestLevel()) {
        model->m_treeLevel = level + 1;
        rows.ExpandFolder(-1, level + 1, write);
        opened = true;
    }
    if (opened)
        showFolderRows();
    else
        Redraw();
}
