// The filter pane of a subfile: its rows, columns, cells and keys.
#include "subfile/xfFiltersGrid.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "model/xfFiltersGridField.h"
#include "model/xfFormatModel.h"
#include "model/xfSflFilterList.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "queries/core/xfJobModel.h"
#include "subfile/core/xfSflFilterConditions.h"
#include "subfile/grid/GridDelegate.h"
#include "subfile/grid/xfFiltersGridCellControls.h"
#include "subfile/xfSplitterControl.h"
#include "views/xfFormatViewport.h"

#include <QKeyEvent>

#include <algorithm>
#include <unordered_set>

// Shows the filter rows of a subfile model as an editable grid and writes edits back into them.
// OnInitialUpdate builds the rows and RecalcRows lays them out. The model holds the cell texts:
// painting reads them through GetFilterCell, and both the cell editor and the condition dialog
// store through SetFilterText, so a change to the rows needs only a redraw to appear.
// BuildFilterList turns the rows into a filter list for the model, and ApplyFilterList does the
// reverse. An open editor must be committed before the rows are read, or its text is missed.
const char* const xfFiltersGrid::kChooseDate = "Scegli la data";

namespace {

bool isPivora()
{
    return xfGetEnvironment()->IsPivoraMode();
}

// Holds the installed chooser in a function-local static, built on first use, so installing one
// does not depend on the order in which other statics are initialised.
xfFilterConditionChooser& conditionChooser()
{
    static xfFilterConditionChooser chooser;
    return chooser;
}

} // namespace

void xfSetFilterConditionChooser(xfFilterConditionChooser chooser)
{
    conditionChooser() = std::move(chooser);
}

// Returns false when nothing was stored: outside Pivora mode, without a cell, field or chooser, or
// when the chooser declines.
bool xfFiltersGrid::OpenConditionDialog(int row, int col)
{
    if (!isPivora())
        return false;
    xfFiltersGridField* cell = GetFilterCell(row, col);
    xfFieldModel* field = columnField(col);
    if (!cell || !field || !conditionChooser())
        return false;
    // Committed before the text is read below, so the dialog starts from what the user has just
    // typed.
    if (IsEditing())
        CommitCurrentEditor();
    QString condition = cell->GetValueText();
    bool advanced = cell->m_advanced != 0;
    // The chooser works on local copies, so when it answers false the cell keeps its text and its
    // advanced flag.
    if (!conditionChooser()(field, *this, col, condition, advanced))
        return false;
    // The flag is set before the text because SetFilterText redraws the cell.
    cell->m_advanced = advanced ? 1 : 0;
    return SetFilterText(row, col, condition);
}

xfFiltersGrid::xfFiltersGrid()
{
    setObjectName(QStringLiteral("xfFiltersGrid"));
    // The drop-down of a combo cell: outside Pivora mode the values of its
    // column; in Pivora mode the condition dialog stands in for it.
    Delegate().RegisterControl(FilterComboControlId,
                               std::make_unique<xfFiltersGridComboControl>([this](const CellStyle& style) {
                                   // The user data is the grid column number that GetStyleRowCol
                                   // puts into the style; without it there is no column to list.
                                   if (isPivora() || !style.Has(CellStyle::HasUserData))
                                       return QStringList();
                                   return FillListWithColumnValues(style.GetUserData().toInt());
                               }));
    Delegate().RegisterControl(FilterDateControlId, std::make_unique<xfFiltersGridDateControl>());
}

xfFiltersGrid::~xfFiltersGrid() = default;

// Null when the pane does not sit in a splitter; callers test for that and then work without a
// subfile grid beside them.
xfSplitterControl* xfFiltersGrid::GetSplitter() const
{
    return dynamic_cast<xfSplitterControl*>(m_formatViewport);
}

int xfFiltersGrid::CreateGrid(xfFormatModel* format, xfFormatViewport* viewport)
{
    if (!xfSubfileControl::CreateGrid(format, viewport))
        return 0;
    setObjectName(QStringLiteral("xfFiltersGrid"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return 1;
}

void xfFiltersGrid::OnInitialUpdate()
{
    xfTrace(QStringLiteral("xfFiltersGrid::OnInitialUpdate()"));
    // Stays set while the base class and the layout run, and is cleared on both ways out.
    m_initializing = 1;
    xfGridWnd::OnInitialUpdate();
    xfSubfileModel* model = GetSubfileModel();
    if (!model) {
        m_initializing = 0;
        return;
    }
    model->BuildSettingsPath();
    model->BuildColumnTable();
    ApplyFormatFont();
    QFont font = StandardStyle().GetFont();
    // The weight is set back to normal before the measuring below, since the column widths are
    // multiples of the width of "W" in this font.
    font.setWeight(QFont::Normal);
    StandardStyle().SetFont(font);
    measureCell(QStringLiteral("W"), m_charWidth, m_charHeight);
    // Kept at 1 or more, so that the widths derived from it cannot fall to zero.
    m_charWidth = qMax(1, m_charWidth);
    // The rows follow the subfile's arrangement; a one-line record is
    // always laid out flat.
    m_flatArrangement = 1;
    SetDefaultRowHeight(kRowHeight);
    m_defaultRowHeight = kRowHeight;
    model->BuildFilterRows();
    RecalcRows(false, false);
    m_initializing = 0;
}

// Lays out the grid under an update lock and then puts back the lock state it found. With the lock
// already held by the caller and `redraw` false, nothing is painted here; in the other cases one
// redraw follows the whole layout.
void xfFiltersGrid::RecalcRows(bool redraw, bool skip)
{
    m_busy = 1;
    const bool locked = IsLockUpdate();
    SetLockUpdate(true);
    if (!skip) {
        // Rows are built only when there are none, so a new layout keeps the conditions already
        // entered.
        if (xfSubfileModel* model = GetSubfileModel(); model && model->m_filterRows.GetSize() == 0)
            model->BuildFilterRows();
        m_rowsPerRecord = 1;
        SetRowCount(kHeaderRows + kFilterRows);
        // The header rows are hidden, not left out, so grid row numbers keep their offset of two:
        // the first filter row is grid row 2.
        HideRows(0, kHeaderRows - 1, true);
        LayoutColumns();
    }
    SetLockUpdate(locked);
    if (redraw || !locked)
        Redraw();
    m_busy = 0;
}

// Sets the pane's own widths and hidden columns first, then lets ApplyColumnView replace them with
// those of the subfile grid.
void xfFiltersGrid::LayoutColumns()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    m_headerRowCount = kHeaderRows;
    const int columns = model->GetDisplayColumnCount();
    // One more than the display columns, because grid column 0 carries the row numbers; field
    // columns therefore count from 1.
    SetColCount(columns + 1);
    if (columns == 0)
        return;
    SetRowHeights(1, kHeaderRows + kFilterRows - 1, kRowHeight);
    SetColWidth(0, 4 * m_charWidth);
    const ColumnOrderRun run(*this);
    for (int c = 1; c <= columns; ++c) {
        xfFieldModel* field = columnField(c);
        if (!isColumnShown(field)) {
            // A column that is not shown is hidden but keeps its number, so columnField(col) and
            // the comparison with the subfile grid's column count still hold.
            HideCols(c, c, true);
            continue;
        }
        HideCols(c, c, false);
        // Only the first shown column of control type 1 is noted, and a name already present is
        // kept on later layouts.
        if (field->GetControlType() == 1 && model->m_firstInputField.isEmpty())
            model->m_firstInputField = field->m_Name;
        // The field's width plus half a character and one pixel: with a character width of 8, a
        // 100 pixel field gets 100 + 4 + 1 = 105.
        SetColWidth(c, GetColumnWidth(field) + m_charWidth / 2 + 1);
    }
    ApplyColumnView();
}

void xfFiltersGrid::ApplyColumnView()
{
    // The columns line up with the subfile grid's: the same widths, the
    // row headers included.
    xfSplitterControl* splitter = GetSplitter();
    xfSubfileControl* subfile = splitter ? splitter->GetSubfileGrid() : nullptr;
    // With a different number of columns the two grids cannot be paired by index, so the pane
    // keeps the widths LayoutColumns gave it.
    if (!subfile || subfile->GetColCount() != GetColCount())
        return;
    for (int c = 0; c < GetColCount(); ++c) {
        SetColWidth(c, subfile->GetColWidth(c));
        HideCols(c, c, subfile->IsColHiddenInGrid(c));
    }
}

// Maps a grid row to an index into the model's filter rows. With one grid row per record, row 2
// gives 0 and row 51 gives 49, provided the model has that many rows.
int xfFiltersGrid::FilterRowOfGridRow(int row) const
{
    const int index = (row - kHeaderRows) / qMax(1, m_rowsPerRecord);
    // Needed besides the division, which rounds toward zero: with two rows per record, row 1 would
    // give -1 / 2 = 0 and pass for the first filter row.
    if (row < kHeaderRows)
        return -1;
    xfSubfileModel* model = GetSubfileModel();
    if (!model || index >= model->m_filterRows.GetSize())
        return -1;
    return index;
}

// Finds the cell by the column's field name, not by position, so the field order of a filter row
// need not match the grid's columns. The result is null for header rows, for columns without a
// field and for rows past the model's.
xfFiltersGridField* xfFiltersGrid::GetFilterCell(int row, int col) const
{
    const int index = FilterRowOfGridRow(row);
    xfFieldModel* column = columnField(col);
    if (index < 0 || !column)
        return nullptr;
    // The model cannot be null here: FilterRowOfGridRow answers 0 or more only when there is one.
    xfSubfileRow* filterRow = GetSubfileModel()->m_filterRows.GetAt(index);
    if (!filterRow)
        return nullptr;
    for (xfFieldModel* field : filterRow->Fields())
        if (field && field->IsName(column->m_Name))
            return dynamic_cast<xfFiltersGridField*>(field);
    return nullptr;
}

// Attribute 2197 is enough by itself, whatever the data type; without it the field must be numeric
// and have a date picture.
bool xfFiltersGrid::IsDateCell(xfFieldModel* field) const
{
    if (!field)
        return false;
    if (field->FindAttribute(2197))
        return true;
    if (field->Def().m_DataType != QLatin1Char('N'))
        return false;
    QString picture;
    field->GetDateFormatPicture(picture);
    return !picture.isEmpty();
}

// --- cells ------------------------------------------------------------------------

bool xfFiltersGrid::GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type)
{
    // The base class fills the style first, so that the settings below override it.
    GridView::GetStyleRowCol(row, col, style, modifyType, type);
    if (col == 0 && row >= kHeaderRows) {
        // Row numbers count from 1: grid row 2 shows "1" and grid row 51 shows "50".
        style.SetValue(QString::number(row - kHeaderRows + 1));
        return true;
    }
    xfFiltersGridField* cell = GetFilterCell(row, col);
    if (!cell)
        return true;
    // Starts from the cell's own font where the style has one, so only the weight changes.
    QFont font = style.Has(CellStyle::HasFont) ? style.GetFont() : StandardStyle().GetFont();
    font.setWeight(QFont::Normal);
    style.SetFont(font);
    style.SetValue(cell->GetValueText());
    style.SetMaxLength(1000);
    style.SetReadOnly(false);
    style.SetInterior(QColor(Qt::white));
    // The combo control reads this number back to know which column's values to list.
    style.SetUserData(col);
    // Outside Pivora mode date columns get the combo too, so they can be filtered from the list of
    // their values.
    if (isPivora() && IsDateCell(columnField(col))) {
        style.SetControl(FilterDateControlId);
        style.SetChoices({QString::fromLatin1(kChooseDate)});
    } else {
        style.SetControl(FilterComboControlId);
    }
    return true;
}

bool xfFiltersGrid::StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type)
{
    (void)modifyType;
    (void)type;
    // A style without a value carries no new text, so the filter row stays unmarked and the cell
    // unchanged.
    if (!style.Has(CellStyle::HasValue))
        return false;
    return SetFilterText(row, col, style.GetValue());
}

// Edits from the cell editor and from the condition dialog both pass through here. The cell is
// written, its row gets status 'C' and the pane counts as modified, even when the new text equals
// the old one.
bool xfFiltersGrid::SetFilterText(int row, int col, const QString& text)
{
    xfFiltersGridField* cell = GetFilterCell(row, col);
    xfFieldModel* column = columnField(col);
    if (!cell || !column)
        return false;
    QString value = text;
    // A field that takes input (an edit, or one with a value list) and
    // does not allow lower case filters on upper-case values.
    const int kind = column->GetControlType();
    const bool input = kind == 1 || kind == 37 || kind == 45 || kind == 54;
    // The whole text is converted, operators and quoted parts included: "rossi" typed into such a
    // column is stored as "ROSSI".
    if (input && !column->IsLowerCaseAllowed())
        value = value.toUpper();
    // The row exists, since GetFilterCell has already found a cell in it.
    xfSubfileRow* filterRow = GetSubfileModel()->m_filterRows.GetAt(FilterRowOfGridRow(row));
    if (isPivora()) {
        filterRow->m_status = QLatin1Char('C');
        cell->SetValue(value, false);
    } else {
        // Outside Pivora mode the value goes through the row, and the status is set afterwards, so
        // it ends as 'C' whatever the row's own update leaves there.
        filterRow->SetFieldValue(cell, value, true);
        filterRow->m_status = QLatin1Char('C');
    }
    m_modified = 1;
    RedrawRowCol(row, col, row, col);
    return true;
}

// Goes over the loaded rows once and gathers the display texts of one field, so values on pages
// not yet loaded are missing from the list.
QStringList xfFiltersGrid::CollectColumnValues(xfSubfileModel* model, const QString& fieldName)
{
    QStringList values;
    if (!model)
        return values;
    std::unordered_set<QString> seen;
    int index = -1;
    const int rows = model->GetRowCount();
    for (int r = 0; r < rows; ++r) {
        xfSubfileRow* row = model->GetRow(r);
        // Folder and summary rows are no records of their own, so their texts are not offered as
        // values.
        if (!row || row->m_folder || row->m_summary)
            continue;
        // Rows share their format's field order: the position found on one
        // row is tried first on the next.
        xfFieldModel* cell = index >= 0 ? row->GetField(index) : nullptr;
        // The remembered position counts only if the name matches there too; otherwise the row is
        // searched and the new position is kept for the following rows.
        if (!cell || !cell->IsName(fieldName)) {
            cell = nullptr;
            for (int f = 0; f < row->GetFieldCount() && !cell; ++f)
                if (xfFieldModel* candidate = row->GetField(f); candidate && candidate->IsName(fieldName)) {
                    cell = candidate;
                    index = f;
                }
        }
        if (!cell)
            continue;
        const QString stored = cell->GetValue();
        // Preset to the stored value, so a value the formatting leaves alone is listed as it is.
        QString shown = stored;
        model->FormatCellValue(shown, stored, -1, cell, nullptr);
        shown = shown.trimmed();
        // Duplicates are judged on the trimmed display text: " A" and "A" give one entry, and
        // blank values give none.
        if (!shown.isEmpty() && seen.insert(shown).second)
            values.append(shown);
    }
    // Sorted as text, not as numbers: "10" comes before "9", and "Z" before "a".
    std::sort(values.begin(), values.end());
    return values;
}

QStringList xfFiltersGrid::CollectColumnValues(int col)
{
    xfFieldModel* column = columnField(col);
    return column ? CollectColumnValues(GetSubfileModel(), column->m_Name) : QStringList();
}

QStringList xfFiltersGrid::FillListWithColumnValues(int col)
{
    QStringList list = CollectColumnValues(col);
    // Added after the sort, so the empty entry stands first and a cell can be emptied from the
    // list.
    list.prepend(QString());
    return list;
}

// --- the filter list --------------------------------------------------------------

void xfFiltersGrid::BuildFilterList()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    // Text in an open editor is not yet in the filter rows; without this the list would be built
    // from the cell's old condition.
    if (IsEditing())
        CommitCurrentEditor();
    // The conditions parsed into their OR and AND parts; a list without any
    // condition is not pushed, so the job keeps the one it has.
    if (std::unique_ptr<xfSflFilterList> list = BuildSflFilterList(model->m_filterRows, model->m_filteredFieldNames))
        model->PushSflFilterList(std::move(list));
}

void xfFiltersGrid::ApplyFilterList(xfSflFilterList* list)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || !list)
        return;
    model->ApplyFilterSettings(list);
    Redraw();
}

void xfFiltersGrid::ClearFilterCells()
{
    if (xfSubfileModel* model = GetSubfileModel())
        model->ClearFilterRows();
    Redraw();
}

// --- viewport ---------------------------------------------------------------------

void xfFiltersGrid::ShowViewport()
{
    // Shows or hides the pane as the model says. Outside Pivora mode it also reloads the cells
    // from the job's filter, so each call replaces what the cells held when the job has one that
    // is not cleared.
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    if (model->IsVisible()) {
        show();
        if (!isPivora()) {
            // The job's filter of this subfile comes back into the cells.
            QString displayFile;
            QString owner;
            QString name;
            xfSplitterControl* splitter = GetSplitter();
            auto* job = dynamic_cast<xfJobModel*>(model->GetJobModelLink());
            // The subfile's own link comes first; the parent format's is used when that one is no
            // job model.
            if (!job && model->GetParentFormat())
                job = dynamic_cast<xfJobModel*>(model->GetParentFormat()->GetJobModelLink());
            if (job && splitter && splitter->FilterKey(displayFile, owner, name))
                if (xfSflFilterList* list = job->FindSflFilter(displayFile, owner, name); list && !list->m_cleared) {
                    // Cleared first, because the list fills only the rows it has conditions for;
                    // older conditions in other rows would otherwise stay and be combined with it.
                    ClearFilterCells();
                    ApplyFilterList(list);
                }
        }
        Redraw();
    } else {
        hide();
    }
    // Enabled first and disabled only if the check below answers true, so an earlier disabled
    // state does not stick.
    setEnabled(true);
    if (xfFormatModel* format = m_formatModel ? m_formatModel : model; format && format->CheckSubfileName())
        setEnabled(false);
    xfBaseViewport::m_shown = true;
    // Set on the hidden path too: it records that this method has run, not that the pane can be
    // seen.
    m_shown = 1;
}

// Saving only has to close the editor, since committed text goes straight into the model's rows.
// Loading is a redraw for the same reason.
int xfFiltersGrid::DoDataExchange(int save)
{
    if (save) {
        if (IsEditing())
            CommitCurrentEditor();
        return 1;
    }
    Redraw();
    return 1;
}

// Conditions are not checked here, so leaving the pane is never held up by this method.
int xfFiltersGrid::ValidateInput()
{
    return 1;
}

void xfFiltersGrid::RecalcFlatGridLayout()
{
    // The subfile's rows changed: the filter rows stay, the columns follow.
    RecalcRows(true, false);
}

// --- keys, scrolling, clicks ------------------------------------------------------

bool xfFiltersGrid::event(QEvent* event)
{
    // The order of the tests matters: Tab, copy, paste and the dialog keys are taken before the
    // form is offered the key, and the grid gets what remains.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (xfSplitterControl* splitter = GetSplitter()) {
                // Committed before the focus moves, so the text is in the filter row when the
                // subfile pane takes over.
                if (IsEditing())
                    CommitCurrentEditor();
                splitter->FocusSubfileFromFilters();
                return true;
            }
        }
        // Copy and paste work on the filter cells themselves.
        if (key->matches(QKeySequence::Copy)) {
            CopySelection();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            // With an editor open, the paste belongs to the text being edited, not to the selected
            // cells.
            if (IsEditing())
                return xfGridWnd::event(event);
            PasteClipboard();
            return true;
        }
        // In Pivora mode F8 and "W" (with or without Alt) on a filter cell ask
        // for a condition in the dialog; once the cell's editor is open the
        // keys are the editor's, so "W" can be typed.
        if (isPivora() && (key->key() == Qt::Key_F8 || key->key() == Qt::Key_W)
            && !(key->modifiers() & Qt::ControlModifier) && !IsEditing()) {
            const QModelIndex at = currentIndex();
            if (at.isValid() && GetFilterCell(at.row(), at.column())) {
                // The key counts as handled even if the dialog is cancelled, so a "W" does not
                // then open the editor as typed text.
                OpenConditionDialog(at.row(), at.column());
                return true;
            }
        }
        // Enter has a text, but a control character that does not print, and F5 has none, so both
        // count as not typed; a plain "a" does.
        const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint()
                           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Keys that are not typed text and not the grid's own moves go to
        // the form (Enter, the function keys).
        const bool move = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up
                          || key->key() == Qt::Key_Down || key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
        // If the form does not take the key, it falls through to the grid below.
        if (!typed && !move && m_model && OnControlMessage(event))
            return true;
        return xfGridWnd::event(event);
    }
    return xfSubfileControl::event(event);
}

void xfFiltersGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // A filter cell is no subfile record: nothing to tell the format.
    xfGridWnd::currentChanged(current, previous);
}

// Reports the leftmost column to the splitter, the pane having no horizontal scroll bar of its
// own.
void xfFiltersGrid::OnScrolled()
{
    if (xfSplitterControl* splitter = GetSplitter())
        splitter->OnFiltersScrolled(GetLeftCol());
}

void xfFiltersGrid::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    (void)modifiers;
    // A date cell's click opens the condition dialog (with its own work);
    // any other cell opens its editor on its whole text.
    if (!GetFilterCell(row, col))
        return;
    if (isPivora() && IsDateCell(columnField(col))) {
        // Made current before the dialog opens, so that the keyboard continues from the clicked
        // cell afterwards.
        GridView::SetCurrentCell(row, col);
        OpenConditionDialog(row, col);
        return;
    }
    GridView::SetCurrentCell(row, col);
    const QModelIndex index = Model().index(row, col);
    edit(index);
}

// The override does nothing, so the base class's handling does not run when the pane becomes the
// current control.
void xfFiltersGrid::OnSetAsCurrentControl() {}
