// The grid's view commands: easy reading, the column arrangement, the
// multi-row switch, zoom and frozen columns, the display-attributes dialog
// and the record selection of the Alt keys.
#include "subfile/xfSubfileControl.h"

#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfSubfileModel.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>

#include <set>

namespace {

constexpr int kReloadMessage = 57378;
constexpr int kNoMultiRowMessage = 57379;

// The static is built on first use, so a setter may be called in any start-up order. It stays
// empty until a setter fills it, which is why the callers test it before they call it.
xfSubfileAttributesDialogOpener& attributesDialogOpener()
{
    static xfSubfileAttributesDialogOpener opener;
    return opener;
}

xfSavedFilterCommand& savedFilterCommand()
{
    static xfSavedFilterCommand command;
    return command;
}

} // namespace

// There is one slot for the whole program: a later call replaces the earlier command for all
// grids, and the grid concerned is passed with each call.
void xfSetSavedFilterCommand(xfSavedFilterCommand command)
{
    savedFilterCommand() = std::move(command);
}

void xfSetSubfileAttributesDialogOpener(xfSubfileAttributesDialogOpener opener)
{
    attributesDialogOpener() = std::move(opener);
}

// The result tells whether the id belongs to this group, not whether something changed. Resetting
// the columns without a model, for instance, still gives true.
bool xfSubfileControl::OnViewCommand(int id)
{
    switch (id) {
    case CmdEasyReading: OnEasyReading(); return true;
    case CmdResetColumnArrangement: OnResetColumnArrangement(); return true;
    case CmdResetZoom: OnResetZoom(); return true;
    case CmdResetFrozenCols: OnResetFrozenCols(); return true;
    case CmdMultiRowArrangement: OnMultiRowArrangement(); return true;
    case CmdDisplayAttributes: OnDisplayAttributes(); return true;
    case CmdSelectFirstRecord: SelectFirstRecord(); return true;
    case CmdSelectLastRecord: SelectLastRecord(); return true;
    case CmdSelectNextRecord: SelectNextRecord(); return true;
    case CmdSelectPreviousRecord: SelectPreviousRecord(); return true;
    default: break;
    }
    // Both ranges include their ends: 8000 and 8100 are taken here, while 8101 or 8150 falls
    // through to false. The handler gets the id unchanged and has to tell the two ranges apart
    // itself.
    if ((id >= 8000 && id <= 8100) || (id >= 8200 && id <= 8300)) {
        if (savedFilterCommand())
            savedFilterCommand()(*this, id);
        return true;
    }
    return false;
}

void xfSubfileControl::OnEasyReading()
{
    m_easyReading = m_easyReading ? 0 : 1;
    // The model learns the new state before the exchange and the redraw, so that both already work
    // with it.
    if (xfSubfileModel* model = GetSubfileModel())
        model->SetEasyReading(m_easyReading);
    DoDataExchange(0);
    Redraw();
}

void xfSubfileControl::OnResetColumnArrangement()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    // The saved order, hidden fields and heights are overwritten first, because m_noSaving, set at
    // the end, is there to stop later writing.
    model->SaveFieldsOrder(QString());
    model->SaveHiddenFields(QString());
    model->SaveCustomHeightFields(QString());
    xfShowMessageBox(this, xfLoadResourceString(kReloadMessage), xfMbOk | xfMbIconInformation);
    // Until the application is loaded again, later moves and widths are
    // not written, so they cannot bring the old arrangement back.
    model->m_noSaving = 1;
}

void xfSubfileControl::OnResetZoom()
{
    SetZoom(100);
    Redraw();
}

void xfSubfileControl::OnResetFrozenCols()
{
    // Back to the first column first: the columns that were frozen are
    // then in view once they scroll again.
    SetLeftCol(1);
    SetFrozenCols(0, 0);
    Redraw();
}

void xfSubfileControl::OnMultiRowArrangement()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return;
    // The new arrangement shows when the subfile is shown anew.
    if (m_flatArrangement && !model->IsMultiLineRecord()) {
        // The flat arrangement is confirmed in the model, as a record of one line has nothing to
        // spread over several rows.
        model->SetFlatColumnArrangement(1);
        xfShowMessageBox(this, xfLoadResourceString(kNoMultiRowMessage), xfMbOk | xfMbIconError);
        return;
    }
    // The grid's own m_flatArrangement is only read here. With 1 the model gets 0, with 0 it gets
    // 1.
    model->SetFlatColumnArrangement(m_flatArrangement ? 0 : 1);
    xfShowMessageBox(this, xfLoadResourceString(kReloadMessage), xfMbOk | xfMbIconInformation);
}

void xfSubfileControl::OnDisplayAttributes()
{
    xfSubfileModel* model = GetSubfileModel();
    if (model && attributesDialogOpener())
        attributesDialogOpener()(*model, *this);
}

// --- record selection ---------------------------------------------------------------

namespace {

// The grid rows that hold records, as the grid maps them.
bool isRecordRow(xfSubfileControl& grid, int row)
{
    // Row 0 is refused at once. With a row count of 11, rows 1 to 10 are candidates, and each must
    // also map to a record that the model holds.
    xfSubfileModel* model = grid.GetSubfileModel();
    if (!model || row < 1 || row >= grid.GetRowCount())
        return false;
    const int record = grid.GetRecordIndex(row, 1);
    return record >= 0 && record < model->GetRowCount();
}

} // namespace

void xfSubfileControl::SelectFirstRecord()
{
    // The scan does not assume that row 1 is a record. If no row qualifies, the present selection
    // is left as it is.
    for (int row = 0; row < GetRowCount(); ++row) {
        if (isRecordRow(*this, row)) {
            clearSelection();
            selectRecordRow(row);
            return;
        }
    }
}

void xfSubfileControl::SelectLastRecord()
{
    for (int row = GetRowCount() - 1; row >= 0; --row) {
        if (isRecordRow(*this, row)) {
            clearSelection();
            selectRecordRow(row);
            return;
        }
    }
}

void xfSubfileControl::SelectNextRecord()
{
    // The rows are copied before the selection is cleared, since clearing would lose the starting
    // point. With rows 3 and 5 selected, next tries row 6 and previous tries row 2.
    const std::vector<int> rows = selectedGridRows();
    if (rows.empty())
        return;
    // Only the direct neighbour is tried. At the end of the list the selection stays empty, and a
    // further call then returns early.
    clearSelection();
    if (isRecordRow(*this, rows.back() + 1))
        selectRecordRow(rows.back() + 1);
    else
        Redraw();
}

void xfSubfileControl::SelectPreviousRecord()
{
    const std::vector<int> rows = selectedGridRows();
    if (rows.empty())
        return;
    clearSelection();
    if (isRecordRow(*this, rows.front() - 1))
        selectRecordRow(rows.front() - 1);
    else
        Redraw();
}

std::vector<int> xfSubfileControl::selectedGridRows() const
{
    // The selection lists an index for each cell, so a row can appear many times. The set keeps
    // each row once and in ascending order, which the callers rely on when they use front() and
    // back().
    std::set<int> rows;
    if (QItemSelectionModel* selection = selectionModel())
        for (const QModelIndex& index : selection->selectedIndexes())
            rows.insert(index.row());
    return {rows.begin(), rows.end()};
}

void xfSubfileControl::selectRecordRow(int row)
{
    // The current cell first: making a cell current selects it alone.
    SetTopRow(row);
    SetCurrentCell(row, 0, 2 | 8);
    // Column 0 stands for the whole row through the Rows flag, and ClearAndSelect replaces
    // whatever the change of current cell has selected.
    if (QItemSelectionModel* selection = selectionModel())
        selection->select(Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_keyboardSelection = 1;
    Redraw();
}
