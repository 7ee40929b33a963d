// The current cell of the subfile grid: where the focus goes when the
// subfile is shown, how a move is reported to the format, the keys that
// move between enterable cells, the frame of the current cell and its help.
#include "subfile/xfSubfileControl.h"

#include "controls/xfFieldControlServices.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfRegistryValue.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfSettingsCatalogue.h"
#include "foundation/CQuovaneRegistry.h"
#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "views/xfFormInterface.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportHelpers.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace {

// Each index goes into IsFieldOptionInEffect beside one display flag: 3 with DspND, 4 with DspPC,
// 9 with DspPR. Keep the pairs together when adding a call.
constexpr int kNonDisplayIndex = 3;
constexpr int kPositionCursorIndex = 4;
constexpr int kProtectIndex = 9;
constexpr int kKindNotAColumn = 805;

// Control kinds the user types into; 5 counts too when the focus is placed.
bool isInputKind(int kind, bool placing)
{
    // Kind 5 can therefore receive the focus when the subfile is shown, while the input-cell
    // searches, which pass false, go past it.
    return kind == 1 || kind == 37 || kind == 45 || kind == 53 || (placing && kind == 5);
}

// Whether any cell of the list can position the cursor or be entered,
// judged by the columns (and the format fields the cells were copied from).
// A record's own display attributes from an answer can make any cell
// either, so then every cell counts.
} // namespace

// Neither protection nor hiding is weighed here, so true means only that such a cell may exist.
// RecalcCurrentFocusCell uses a false answer to cut its walk short, so any new way for a cell to
// take the focus must be reflected here as well.
void xfSubfileControl::ColumnsThatCanTakeFocus(xfSubfileModel& model, bool& positionCursor, bool& enterable)
{
    // When this sets both flags, the two loops below end before their first step.
    positionCursor = enterable = model.m_rowCellAttributes != 0;
    const auto judge = [&](const xfFieldModel* field) {
        if (!field)
            return;
        if (field->GetDisplayFlags() & xfBaseModel::DspPC)
            positionCursor = true;
        // Asked with placing set, because the answer serves the placing of the focus: a column of
        // kind 5 counts.
        const int kind = field->GetControlType();
        if (kind != kKindNotAColumn && isInputKind(kind, true))
            enterable = true;
    };
    for (int i = 0, n = model.GetColumnCount(); i < n && !(positionCursor && enterable); ++i) {
        const xfFieldModel* column = model.GetColumnCellField(i);
        judge(column);
        if (column)
            judge(column->GetLinkedField());
    }
    // Record 0 alone stands for the records' own cells, so the cost does not grow with the list.
    // An empty list is judged by its columns.
    if (xfSubfileRow* first = model.GetRowCount() > 0 ? model.GetRow(0) : nullptr)
        for (int i = 0; i < first->GetFieldCount() && !(positionCursor && enterable); ++i)
            if (const xfFieldModel* cell = first->GetField(i)) {
                judge(cell);
                judge(cell->GetLinkedField());
            }
}

// --- cells ----------------------------------------------------------------------------------

const xfFieldModel* xfSubfileControl::NavigationCell::Marked() const
{
    // The cell's own markers win as soon as its first one is 0 or more; otherwise the column
    // speaks for the cell. After a successful GetNavigationCell the result is not null, because
    // the column is set.
    return cell && cell->m_commandMarkers[0] >= 0 ? cell : column;
}

// Turns a grid position into record, field, row, cell and column. On true the column is set but
// the cell may still be null, so callers test it; on false `out` may be partly filled and should
// not be used.
bool xfSubfileControl::GetNavigationCell(int row, int col, NavigationCell& out)
{
    out = NavigationCell();
    xfSubfileModel* model = GetSubfileModel();
    // Column 0 holds no field, so columns count from 1. Row 0 passes this test and has to be
    // sorted out by its record index below.
    if (!model || row < 0 || col < 1 || row >= GetRowCount() || col >= GetColCount())
        return false;
    if (IsRowHiddenInGrid(row) || IsColHiddenInGrid(col))
        return false;
    out.record = GetRecordIndex(row, col);
    out.field = GetFieldIndex(row, col);
    if (out.record < 0 || out.record >= model->GetRowCount() || out.field < 0)
        return false;
    out.row = model->GetRow(out.record);
    // Group rows belong to no field cell, except in row list mode 1, where they are navigated like
    // records.
    if (!out.row || (xfSubfileModel::IsGroupRow(out.row) && model->m_rowListMode != 1))
        return false;
    out.cell = model->GetCellField(out.record, out.field);
    out.column = model->GetColumnCellField(out.field);
    // A field linked to the cell takes the place of the grid column, so `column` can differ from
    // what GetColumnCellField gives for the same index.
    if (out.cell && out.cell->GetLinkedField())
        out.column = out.cell->GetLinkedField();
    return out.column != nullptr;
}

bool xfSubfileControl::IsProtectedCell(const NavigationCell& cell)
{
    // Cell, column and row are all handed over, so the protection is judged for this record and
    // not for the column alone. The cell must come from a successful GetNavigationCell.
    return IsFieldOptionInEffect(xfBaseModel::DspPR, kProtectIndex, cell.cell, cell.column, cell.row, 1, 1) != 0;
}

bool xfSubfileControl::IsEnterableCell(int row, int col, bool placing)
{
    NavigationCell cell;
    if (!GetNavigationCell(row, col, cell) || cell.column->IsHidden())
        return false;
    // The cell's own control type decides unless it is 0. A cell of type 0 in a column of type 1
    // is judged as type 1.
    const int kind = cell.cell && cell.cell->GetControlType() ? cell.cell->GetControlType()
                                                              : cell.column->GetControlType();
    if (kind == kKindNotAColumn || !isInputKind(kind, placing))
        return false;
    return !IsProtectedCell(cell);
}

// --- placing and reporting the current cell ----------------------------------------------------

void xfSubfileControl::OnInitCurrentCell(int row, int col)
{
    xfTrace(QStringLiteral("xfSubfileControl::OnInitCurrentCell()"));
    // A toolbar load still pending for the former cell must not run against the new one.
    StopCommandLoaderTimer();
    SetCurrentCell(row, col, 0);
    xfSubfileModel* model = GetSubfileModel();
    // A hidden grid still gets its current cell, but the remembered column and record stay as they
    // were and nothing is reloaded.
    if (model && isVisible()) {
        // RecalcCurrentFocusCell falls back to this column when it runs from the top row or
        // without taking the focus.
        model->m_rememberedColumn = col;
        const int record = GetRecordIndex(row, col);
        // Moving between columns of the same record leaves the drill-down alone; it is reloaded
        // only when the record changes.
        if (record != model->m_rememberedRecord && m_formatViewport) {
            model->m_rememberedRecord = record;
            StartDelayedActionTimer();
            m_formatViewport->ReloadDrillDown();
        }
        // From this record, with the first record in view (not the count
        // of rows in view, which read a page far above a list shown from
        // its middle).
        if (m_notify)
            NotifyModelOfVisibleRange(record, GetRecordIndex(GetTopRow(), 1) + 1);
    }
    xfTrace(QStringLiteral("xfSubfileControl::OnInitCurrentCell(END)"));
}

void xfSubfileControl::timerEvent(QTimerEvent* event)
{
    // A one-shot timer: it is killed and its id cleared before the action runs, so a timer started
    // from within the action keeps its own id.
    if (m_delayedActionTimer && event->timerId() == m_delayedActionTimer) {
        killTimer(m_delayedActionTimer);
        m_delayedActionTimer = 0;
        OnDelayedAction();
        return;
    }
    // This timer is not killed here; OnToolbarTimer decides whether it goes on.
    if (m_cmdLoaderTimer && event->timerId() == m_cmdLoaderTimer) {
        OnToolbarTimer();
        return;
    }
    xfGridWnd::timerEvent(event);
}

void xfSubfileControl::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // While a move is being reported, a further change of the current cell is not reported again,
    // which keeps OnMovedCurrentCell from calling itself through the view.
    if (current.isValid() && !m_reportingMove)
        OnMovedCurrentCell(current.row(), current.column());
    xfGridWnd::currentChanged(current, previous);
}

QString xfSubfileControl::SpokenCellText(int row, int col)
{
    NavigationCell cell;
    if (!GetNavigationCell(row, col, cell))
        return {};
    // The value of a non-display cell must not be read aloud, so a fixed word replaces it before
    // the value is even fetched.
    if (IsFieldOptionInEffect(xfBaseModel::DspND, kNonDisplayIndex, cell.cell, cell.column, cell.row, 1, 1))
        return QStringLiteral("NULL");
    // The value comes from the record's cell, or from the column if there is none; the formatting
    // below follows the column either way.
    xfFieldModel* source = cell.cell ? cell.cell : cell.column;
    QString text;
    GetSubfileModel()->FormatCellValue(text, source->GetValue(), 0, cell.column, nullptr);
    return xfSpokenFieldText(text.trimmed(), *cell.column);
}

void xfSubfileControl::OnMovedCurrentCell(int row, int col)
{
    xfTrace(QStringLiteral("xfSubfileControl::OnMovedCurrentCell()"));
    // Set for the whole report and cleared at the end. There is no return in between, and one
    // added there would leave the flag up and silence every later move made through the view.
    m_reportingMove = 1;
    const int record = GetRecordIndex(row, col);
    const int field = GetFieldIndex(row, col);
    StopCommandLoaderTimer();
    xfSubfileModel* model = GetSubfileModel();
    if (model) {
        // The model travels as a plain number, so it is cast to xfBaseModel* first: the number can
        // be turned back only into the pointer type it was made from.
        xfModelEventMessage message(7, 3, std::uintptr_t(static_cast<xfBaseModel*>(model)));
        xfGetEnvironment()->UpdateAllObservers(this, &message);
        if (auto* job = dynamic_cast<xfBaseModel*>(model->GetJobModel()))
            job->UpdateAllObservers(this, &message);
    }
    // The message above goes out even for a position without a record; everything from here on
    // needs a valid record and field.
    if (model && record >= 0 && record < model->GetRowCount() && field >= 0) {
        if (m_notify)
            model->m_currentRow = record;
        // Another record: what follows the current record does so a moment
        // after the last change.
        if (record != m_delayedRecord && m_formatViewport && width() > 0) {
            // Remembers the record the timer was last started for, so moving along the columns of
            // one record does not start it again.
            m_delayedRecord = record;
            StartDelayedActionTimer();
        }
        m_currentRecord = record;
        m_currentField = field;
        xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
        ui->m_currentFieldFlag = 1;
        xfFieldModel* column = model->GetColumnCellField(field);
        if (column) {
            // The key joins subfile name, column name and zero-based record: subfile SFL1, column
            // CUST and record 4 give "SFL1CUST4". It is kept on the root format, or on the subfile
            // itself when the root is no format.
            auto* root = dynamic_cast<xfFormatModel*>(model->GetRootModel());
            (root ? root : model)->m_currentFieldKey = model->m_Name + column->m_Name + QString::number(record);
        }
        // The record's own command lists count too: their commands apply
        // whichever column is current.
        if (!m_commandFieldsBuilt) {
            // Collected at the first move only; later moves reuse the lists until the flag is
            // cleared. BuildRowHeaderMenu fills the same lists again for its own menu.
            CollectCommandFieldMap(2185, m_commandKeys[0], m_commandFields[0]);
            CollectCommandFieldMap(2186, m_commandKeys[1], m_commandFields[1]);
            m_commandFieldsBuilt = 1;
        }
        // A marker must be above 0 to count here, whereas Marked() already accepts 0. Any one
        // marker, or one non-empty record list, is enough to have the toolbar commands loaded.
        if ((column && (column->m_commandMarkers[0] > 0 || column->m_commandMarkers[1] > 0
                        || column->m_commandMarkers[2] > 0))
            || !m_commandKeys[0].isEmpty() || !m_commandKeys[1].isEmpty()) {
            ui->m_reentryFlag = 1;
            ScheduleToolbarCommandsLoad();
        } else {
            // With no commands for this cell or record there is nothing to load, and the bar is
            // only refreshed.
            xfRefreshCmdSrvBar();
        }
        // Nothing is spoken for the moves made before the grid is shown.
        if (m_shown) {
            NavigationCell cell;
            // Straight to the speech service: the field-level check would
            // refuse the subfile's column fields, which are never displayed
            // themselves, and a non-display cell is already spoken as "NULL".
            if (GetNavigationCell(row, col, cell))
                xfGetFieldControlServices().SpeakFieldContents(SpokenCellText(row, col), cell.column);
        }
    }
    m_reportingMove = 0;
    xfTrace(QStringLiteral("xfSubfileControl::OnMovedCurrentCell(END)"));
}

// Of the flags, 8 scrolls the cell into view, and 2 or 4 repaints the viewport; other bits have no
// effect here. The result is 0 only for a negative position.
int xfSubfileControl::SetCurrentCell(int row, int col, int flags)
{
    // Stored as asked for, before any check and before a covered cell is replaced by its anchor.
    // ShowHelp reads these members, not the grid's own current cell.
    m_currentRow = row;
    m_currentCol = col;
    // A position beyond the grid returns 1 although the grid's current cell does not move, so the
    // result is no proof of a move.
    if (row >= GetRowCount() || col >= GetColCount())
        return 1;
    if (row < 0 || col < 0)
        return 0;
    GridRange covered;
    // A position inside a merged area becomes its top left cell: with rows 4 to 5 merged, row 5
    // leads to row 4.
    if (GetCoveredCells(row, col, covered)) {
        row = covered.top;
        col = covered.left;
    }
    // The open editor is committed while its cell is still the current one.
    if (IsEditing())
        CommitCurrentEditor();
    // The base class has to be named: the two-argument form of this class calls this method and
    // would recurse without end.
    xfGridWnd::SetCurrentCell(row, col);
    if (flags & 8)
        scrollTo(Model().index(row, col));
    if (flags & (2 | 4))
        viewport()->update();
    return 1;
}

void xfSubfileControl::SetCurrentCell(int row, int col)
{
    SetCurrentCell(row, col, 0);
}

// --- the focus cell ---------------------------------------------------------------------------

void xfSubfileControl::RecalcCurrentFocusCell(int fromTop, int recordNumber, int keepFocus)
{
    // Walks the rows for the cell that takes the focus, falls back to a plain position if none is
    // found, then makes it current and adjusts the top row. `recordNumber` counts from 1;
    // `fromTop` starts the walk at the top row, and `keepFocus` leaves the keyboard focus where it
    // is.
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    model->m_focusRow = -1;
    model->m_focusCol = -1;
    // At least 1, because the fallback below divides by it.
    const int perRecord = qMax(1, m_rowsPerRecord);
    const int headerRows = m_flatArrangement ? GetFirstRowOfRecord(0) : PatternBandRows();
    const int records = model->GetRowCount();
    const bool byNumberPositioning = model->ApplySflRcdNbr(0) > 0;
    // Record number 5 becomes index 4. Number 0 gives -1, which matches no record.
    const int target = recordNumber - 1;
    const int topRow = GetTopRow();
    bool takenByNumber = false;
    bool positionCursor = false;
    bool stop = false;
    int firstSearched = -1;
    int lastRecord = -1;
    // Which cells can take the focus at all, from the columns alone: once
    // the outcome cannot change, the rest of a long list is not walked.
    bool positionCursorPossible = false;
    bool enterablePossible = false;
    ColumnsThatCanTakeFocus(*model, positionCursorPossible, enterablePossible);
    const bool rememberedFallback = (fromTop || keepFocus) && model->m_rememberedColumn >= 0;
    // Starting from the top row must still not begin inside the header rows.
    const int firstRow = fromTop ? qMax(topRow, headerRows) : headerRows;
    for (int row = firstRow; row < GetRowCount() && !stop; ++row) {
        const int record = GetRecordIndex(row, 1);
        if (record < 0 || record >= records)
            continue;
        xfSubfileRow* rowModel = model->GetRow(record);
        if (!rowModel || (xfSubfileModel::IsGroupRow(rowModel) && model->m_rowListMode != 1))
            continue;
        // At the start of a further record the walk may end, provided no position-cursor cell can
        // turn up and no requested record is still awaited. In a long list whose first record in
        // view has an enterable cell, this saves walking all the records after it.
        if (firstSearched < 0)
            firstSearched = row;
        else if (!positionCursorPossible && record != lastRecord
                 && !(byNumberPositioning && recordNumber > 0 && !takenByNumber && enterablePossible)) {
            // Either a cell is already found, or the columns rule out any enterable cell and no
            // remembered column can stand in.
            if (model->m_focusRow >= 0 || (!enterablePossible && !rememberedFallback))
                break;
        }
        // From the top row, the first record that yields a cell settles the matter, even where
        // position-cursor columns exist.
        if (lastRecord >= 0 && record != lastRecord && fromTop && model->m_focusRow >= 0)
            break;
        lastRecord = record;
        for (int col = 1; col < GetColCount() && !stop; ++col) {
            NavigationCell cell;
            if (!GetNavigationCell(row, col, cell) || IsProtectedCell(cell))
                continue;
            if (!fromTop && !keepFocus
                && IsFieldOptionInEffect(xfBaseModel::DspPC, kPositionCursorIndex, cell.cell, cell.column,
                                         cell.row, 1, 1)) {
                // The first position-cursor cell wins over any enterable
                // cell found before it.
                model->m_focusRow = row;
                model->m_focusCol = col;
                positionCursor = true;
                takenByNumber = false;
                // Normally the search ends at this cell. With the filler flag, at least 70 rows
                // and a top row among the last of them (above 30 when there are 100), it goes on,
                // and a position-cursor cell in a later row replaces this one.
                const bool filler = model->m_fillerFlag && GetRowCount() >= 70 && topRow > GetRowCount() - 70;
                stop = !filler;
                break;
            }
            if (IsEnterableCell(row, col, true)) {
                // Once a position-cursor cell is held, enterable cells no longer compete, not even
                // those of the requested record.
                if (positionCursor)
                    continue;
                const bool onTarget = byNumberPositioning && recordNumber > 0 && record == target;
                // The first find stands; only a cell of the record asked for by number may replace
                // it.
                if (model->m_focusRow >= 0 && !onTarget)
                    continue;
                // A plain call takes cells from the top row downwards, so the view need not jump
                // back. With `fromTop` or `keepFocus`, only the requested record's cells qualify.
                const bool qualifies = (!fromTop && !keepFocus && row >= topRow) || record == target;
                if (!qualifies)
                    continue;
                if (model->m_focusRow < 0 || fromTop) {
                    model->m_focusRow = row;
                    model->m_focusCol = col;
                } else if (onTarget && !takenByNumber) {
                    // The requested record replaces an earlier find once: with number 5, a cell
                    // found in record index 2 gives way to one in index 4. The flag then bars
                    // further replacements and later lets the top row follow.
                    model->m_focusRow = row;
                    model->m_focusCol = col;
                    takenByNumber = true;
                }
            } else if ((fromTop || keepFocus) && model->m_focusRow < 0 && model->m_rememberedColumn >= 0) {
                // An unprotected cell that cannot be entered triggers the fallback: the top row
                // with the remembered column, not the row being examined.
                model->m_focusRow = topRow;
                model->m_focusCol = model->m_rememberedColumn;
            }
        }
    }
    if (model->m_focusRow < 0) {
        // An empty list has no record row to point at, so the position is 0, 0.
        if (records == 0) {
            model->m_focusRow = 0;
            model->m_focusCol = 0;
        } else if (!m_flatArrangement) {
            // The first row of the first record at or below the top row.
            const int band = PatternBandRows();
            // Rounds up to the start of a record. With a band of 2 and 3 rows per record, records
            // start at rows 2, 5, 8; top row 6 gives 2 + (6 - 2 + 2) / 3 * 3 = 8, and top row 5
            // stays 5.
            model->m_focusRow = band + qMax(0, topRow - band + perRecord - 1) / perRecord * perRecord;
            model->m_focusCol = 1;
        } else {
            // In the flat arrangement the fallback goes down past group rows to the first row that
            // is none, or to the end of the grid.
            int row = fromTop && firstSearched >= 0 ? firstSearched : qMax(topRow, headerRows);
            while (row < GetRowCount()) {
                xfSubfileRow* rowModel = model->GetRow(GetRecordIndex(row, 1));
                if (!rowModel || !xfSubfileModel::IsGroupRow(rowModel))
                    break;
                ++row;
            }
            model->m_focusRow = row;
            // The group fields come first: with 2 of them the focus goes to column 3.
            model->m_focusCol = model->GetGroupFieldCount() + 1;
        }
    }
    if (!fromTop) {
        // The last row holding a record: a band of 2 with 10 records of 3 rows ends at row 31. A
        // focus row below it goes back to the first row after the header.
        const int lastRow = m_flatArrangement ? records + 1 : PatternBandRows() + records * perRecord - 1;
        if (model->m_focusRow > lastRow)
            model->m_focusRow = headerRows;
    }
    if (!keepFocus)
        setFocus(Qt::OtherFocusReason);
    // The search above found grid rows in either arrangement.
    const int focusRow = model->m_focusRow;
    const int row = focusRow;
    // "TRUE" under the application's key keeps the view where it is unless
    // a position-cursor cell was found; otherwise the cell is scrolled in.
    QString path;
    xfFormatProductKeyPath(path, QStringLiteral("%1\\%2").arg(xfGetEnvironment()->GetSettingsSection(),
                                                              QLatin1String(xfSettings::kScrollFocusCellInView)));
    xfRegistryValue setting;
    setting.Open(path, QString(), 0, qv::platform::Hive::User);
    const bool keepView = setting.GetValue() == QLatin1String("TRUE") && !positionCursor;
    // 2 only repaints, 10 (8 + 2) also scrolls the cell into view.
    SetCurrentCell(row, model->m_focusCol, keepView ? 2 : 10);
    // The top row follows the subfile record number.
    auto moveToPageOf = [this](int r, int n) {
        // Guards the division below against an empty page.
        if (n <= 0)
            return;
        SetTopRow(int(std::trunc(double(n) * (double(r) / double(n)))));
    };
    if (takenByNumber) {
        int top = 0;
        int visible = 0;
        GetVisibleRowCount(top, visible, false);
        if (focusRow > visible + 1 || focusRow < top) {
            const int cursor = model->ApplySflRcdNbr(0);
            if (cursor && model->ApplySflRcdNbr(1))
                SetTopRow(focusRow);
            else if (cursor >= 1 && focusRow >= visible + 1 && focusRow < GetTopRow() + visible + 1)
                moveToPageOf(focusRow, visible + 1);
        }
    } else if (!fromTop && !keepFocus) {
        // Without a cell taken by number, the subfile record number can still move the top row,
        // but only when it exceeds the rows in view: 25 with 12 in view does, 8 does not.
        const int m = model->ApplySflRcdNbr(2);
        if (m >= 1) {
            int top = 0;
            int visible = 0;
            GetVisibleRowCount(top, visible, false);
            if (visible != 0 && m > visible)
                moveToPageOf(m, visible);
        }
    }
    xfTrace(QStringLiteral("RecalcCurrentFocusCell OnSetAsCurrentControl"));
    // Comes last, when the focus cell and the top row are settled.
    OnSetAsCurrentControl();
    xfTrace(QStringLiteral("RecalcCurrentFocusCell OnSetAsCurrentControl END"));
}

// --- searching enterable cells -------------------------------------------------------------------

bool xfSubfileControl::FindNextInputCell(int& row, int& col, bool continuing)
{
    // `row` and `col` are the start on entry and the found cell on true; on false they hold the
    // place where the search ended. With `continuing` the start position itself is examined too.
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return false;
    const int perRecord = qMax(1, m_rowsPerRecord);
    const int records = model->GetRowCount();
    const int startRecord = GetRecordIndex(row, col);
    const int startField = GetFieldIndex(row, col);
    bool first = true;
    // Each round handles one row, so the count bounds the search even if no end test below
    // applies.
    for (int guard = 0; guard < GetRowCount() + 2; ++guard) {
        if (col < GetColCount()) {
            // The field at the start position is passed over as a whole, including all the columns
            // it spans.
            if (first && !continuing && startField >= 0) {
                while (col < GetColCount() && GetRecordIndex(row, col) == startRecord
                       && GetFieldIndex(row, col) == startField)
                    ++col;
            }
            first = false;
            for (; col < GetColCount(); ++col) {
                if (GetFieldIndex(row, col) < 0)
                    break;
                if (IsEnterableCell(row, col, false)) {
                    // A find changes the current record and field at once, though the grid has not
                    // moved; the caller follows with SetCurrentCell.
                    m_currentRecord = GetRecordIndex(row, col);
                    m_currentField = GetFieldIndex(row, col);
                    return true;
                }
            }
        }
        ++row;
        col = 1;
        if (!m_flatArrangement) {
            // A record's line starts at its first field: the places before
            // it belong to a field of another line.
            if (row >= PatternBandRows() + records * perRecord || row >= GetRowCount())
                return false;
            // The search of a row ends at the first place without a field, so leading places of
            // that sort must be skipped or the whole line would be missed.
            while (col < GetColCount() && GetFieldIndex(row, col) < 0)
                ++col;
        } else if (IsMultiLineModel()) {
            if (row > records * perRecord)
                return false;
        } else if (row > records + perRecord + (m_flatArrangement ? 1 : 0) || row >= GetRowCount()) {
            return false;
        }
    }
    return false;
}

bool xfSubfileControl::FindPreviousInputCell(int& row, int& col)
{
    const int startRecord = GetRecordIndex(row, col);
    const int startField = GetFieldIndex(row, col);
    // Leaves the start field across all its columns. If it began in column 1, `col` reaches 0 and
    // the loop below goes straight to the row above.
    while (col > 0 && startField >= 0 && GetRecordIndex(row, col) == startRecord
           && GetFieldIndex(row, col) == startField)
        --col;
    // Row 0 is never searched. On failure `row` is 0, so callers must not use the position then.
    while (row > 0) {
        for (; col > 0; --col) {
            if (IsEnterableCell(row, col, false)) {
                m_currentRecord = GetRecordIndex(row, col);
                m_currentField = GetFieldIndex(row, col);
                return true;
            }
        }
        --row;
        col = GetColCount() - 1;
    }
    return false;
}

bool xfSubfileControl::IsMultiLineModel()
{
    xfSubfileModel* model = GetSubfileModel();
    return model && model->IsMultiLineRecord();
}

void xfSubfileControl::MoveToNextInputCell()
{
    // Blocks re-entry while a move is under way. Every way out after the flag is set has to clear
    // it again.
    if (m_layoutInProgress)
        return;
    xfSubfileModel* model = GetSubfileModel();
    int row = -1;
    int col = -1;
    if (!model || !GetCurrentCell(row, col))
        return;
    NavigationCell start;
    if (!GetNavigationCell(row, col, start))
        return;
    m_layoutInProgress = 1;
    // The start is remembered as a field object, not as a position, because one field can fill
    // several columns.
    xfFieldModel* startObject = start.cell ? start.cell : start.column;
    int nextRow = row;
    int nextCol = col + 1;
    bool found = false;
    for (int guard = 0; guard < GetColCount() * GetRowCount() + 1; ++guard) {
        if (!FindNextInputCell(nextRow, nextCol, true))
            break;
        NavigationCell next;
        GetNavigationCell(nextRow, nextCol, next);
        // Still the same field, only a further column of it: step on and search again.
        if ((next.cell ? next.cell : next.column) == startObject) {
            ++nextCol;
            continue;
        }
        found = true;
        break;
    }
    if (!found) {
        // No further cell here: the focus cell is worked out afresh, then the form passes on to
        // its next control. The flag is cleared before that, so a move coming back to this grid is
        // not refused.
        RecalcCurrentFocusCell(0, 0, 0);
        m_layoutInProgress = 0;
        if (model->GetParentFormat()) {
            if (xfFormInterface* form = GetFormInterface())
                form->MoveToNextControl();
        }
        Redraw();
        return;
    }
    if (nextRow >= GetRowCount() || nextCol >= GetColCount()) {
        m_layoutInProgress = 0;
        return;
    }
    if (nextRow >= row) {
        // 26 is 16 + 8 + 2: SetCurrentCell scrolls and repaints, and does not test the 16.
        SetCurrentCell(nextRow, nextCol, 26);
        m_currentRow = nextRow;
        m_currentCol = nextCol;
    }
    m_layoutInProgress = 0;
}

// --- keys ------------------------------------------------------------------------------------

bool xfSubfileControl::ProcessKeys(QKeyEvent* key)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || !model->GetParentFormat() || key->type() != QEvent::KeyPress)
        return false;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    // Qt commonly reports Shift+Tab as Key_Backtab, but Tab with the shift modifier is accepted as
    // well.
    case Qt::Key_Backtab:
    case Qt::Key_Tab:
        if (xfFormInterface* form = GetFormInterface()) {
            if (shift || key->key() == Qt::Key_Backtab)
                form->MoveToPreviousControl();
            else
                form->MoveToNextControl();
        }
        // Tab counts as handled even without a form, so it does not reach the default handling.
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        int row = -1;
        int col = -1;
        // Without input-cell navigation, or without a current cell, the arrows are left to the
        // caller.
        if (!model->m_inputCellNavigation || !GetCurrentCell(row, col))
            return false;
        const bool left = key->key() == Qt::Key_Left;
        // The search works on copies, because a failed one leaves them elsewhere; the fallbacks
        // start from the untouched `row` and `col`.
        int findRow = row;
        int findCol = left ? col - 1 : col + 1;
        // First the nearest input cell in that direction, then the neighbouring column, and for
        // Right at the last column the first column of the next row. Left in column 1 without a
        // find stays put, yet the key still counts as handled.
        if (left ? FindPreviousInputCell(findRow, findCol) : FindNextInputCell(findRow, findCol, false))
            SetCurrentCell(findRow, findCol, 10);
        else if (left ? col > 1 : col + 1 < GetColCount())
            SetCurrentCell(row, left ? col - 1 : col + 1, 10);
        else if (!left && row + 1 < GetRowCount())
            SetCurrentCell(row + 1, 1, 10);
        return true;
    }
    default:
        return false;
    }
}

// --- frame, keyboard shift and help -----------------------------------------------------------

void xfSubfileControl::DrawCurrentCellFrame(QPainter& painter, const QRect& rect)
{
    const QString kind = m_currentCellFrame;
    // The names are compared with their full stop. Any name other than the three tested here gets
    // the inverted frame.
    if (kind == QLatin1String("No Border."))
        return;
    painter.save();
    if (kind == QLatin1String("Thin Border.") || kind == QLatin1String("Thick Border.")) {
        const int width = kind.startsWith(QLatin1String("Thin")) ? 1 : 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRect(QRect(rect.left(), rect.top(), width, rect.height()));
        // QRect::right() is the last pixel inside: left 10 and width 20 give 29, so a 2-pixel
        // strip starts at 28 and stays within the cell.
        painter.drawRect(QRect(rect.right() + 1 - width, rect.top(), width, rect.height()));
        painter.drawRect(QRect(rect.left(), rect.top(), rect.width(), width));
        painter.drawRect(QRect(rect.left(), rect.bottom() + 1 - width, rect.width(), width));
    } else {
        // An inverted frame of 2 pixels: left, right, top and bottom strips.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(Qt::NoPen);
        // White sets every colour bit, so the exclusive-or inverts what lies beneath and the frame
        // shows on light and dark cells.
        painter.setBrush(Qt::white);
        const int x = rect.left();
        const int top = rect.top();
        const int right = rect.right() + 1;
        const int bottom = rect.bottom() + 1;
        // A QRect made of two points includes both corners, hence the subtracted point: x = 10
        // covers pixels 10 and 11.
        painter.drawRect(QRect(QPoint(x, top), QPoint(x + 2, bottom) - QPoint(1, 1)));
        painter.drawRect(QRect(QPoint(right - 2, top), QPoint(right, bottom) - QPoint(1, 1)));
        // The top and bottom strips leave out the corners the side strips have covered; inverting
        // those twice would restore them.
        painter.drawRect(QRect(QPoint(x + 2, top), QPoint(right - 2, top + 2) - QPoint(1, 1)));
        painter.drawRect(QRect(QPoint(x + 2, bottom - 2), QPoint(right - 2, bottom) - QPoint(1, 1)));
    }
    painter.restore();
}

QChar xfSubfileControl::GetCurrentCellKeyboardShift() const
{
    xfSubfileModel* model = GetSubfileModel();
    int row = -1;
    int col = -1;
    if (!model || !GetCurrentCell(row, col))
        return QLatin1Char('B');
    // GetNavigationCell is not declared const, hence the cast; its own assignments go to the cell
    // passed in, not to the grid.
    auto* self = const_cast<xfSubfileControl*>(this);
    NavigationCell cell;
    if (!self->GetNavigationCell(row, col, cell))
        return QLatin1Char('B');
    const QChar letter = cell.column->Def().m_KeyboardShift;
    // A specific letter wins over everything below; blank and B both count as none given.
    if (letter != QLatin1Char(' ') && letter != QLatin1Char('B'))
        return letter;
    // A numeric field without a letter of its own gives a blank if QVENNUM is on, and B if it is
    // off.
    if (cell.column->Def().m_DataType == QLatin1Char('N') && xfCurrentSessionConfig().QVENNUM)
        return QLatin1Char(' ');
    return QLatin1Char('B');
}

void xfSubfileControl::ShowHelp(int view)
{
    NavigationCell cell;
    // Help needs a real cell of a record, not just a column. The field passed on is the linked one
    // where the cell has a link.
    if (!GetNavigationCell(m_currentRow, m_currentCol, cell) || !cell.cell)
        return;
    OpenFieldHelp(view, cell.column);
}
