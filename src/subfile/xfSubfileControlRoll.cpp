// The grid's side of the page rolls: where the loaded rows stand in the
// visible part of the grid, and scrolling to a row.
#include "model/xfSubfileModel.h"
#include "subfile/xfFiltersGrid.h"
#include "subfile/xfSubfileControl.h"

#include "views/xfFormatController.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportEvents.h"

#include <QScrollBar>
#include <QTimer>
#include <QtGlobal>

bool xfSubfileControl::ShowsRecords() const
{
    return dynamic_cast<const xfFiltersGrid*>(this) == nullptr;
}

int xfSubfileControl::LoadedRecordCount() const
{
    xfSubfileModel* model = GetSubfileModel();
    return model ? model->GetRowCount() : 0;
}

namespace {

// The loaded position (1-based) of the last record whose first grid row is
// at or above `row`; 0 when none. The first rows of the records grow with
// the records, so a binary search finds it.
int positionAtOrAbove(xfSubfileControl& grid, int count, int row)
{
    int low = 1;
    int high = count;
    int found = 0;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        if (grid.GetFirstRowOfRecord(mid - 1) <= row) {
            found = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return found;
}

} // namespace

int xfSubfileControl::FirstVisibleRecord() const
{
    auto* self = const_cast<xfSubfileControl*>(this);
    const int count = LoadedRecordCount();
    if (count <= 0)
        return 0;
    return qMax(1, positionAtOrAbove(*self, count, GetTopRow()));
}

int xfSubfileControl::LastVisibleRecord() const
{
    auto* self = const_cast<xfSubfileControl*>(this);
    const int count = LoadedRecordCount();
    if (count <= 0)
        return 0;
    return qMax(FirstVisibleRecord(), positionAtOrAbove(*self, count, CalcBottomRowFromClient()));
}

void xfSubfileControl::ScrollToPosition(int position)
{
    const int count = LoadedRecordCount();
    if (count <= 0)
        return;
    const int row = GetFirstRowOfRecord(qBound(1, position, count) - 1);
    if (row >= 0)
        xfGridWnd::SetTopRow(row);
}

bool xfSubfileControl::ScrollToRecordNumber(int rrn)
{
    xfSubfileModel* model = GetSubfileModel();
    int index = -1;
    if (!model || !model->FindRowByRecordNumber(rrn, &index) || index < 0)
        return false;
    ScrollToPosition(index + 1);
    return true;
}

void xfSubfileControl::SendScrollToController(int code)
{
    xfFormatViewport* owner = GetOwnerFormatViewport();
    xfFormatViewport* root = owner ? owner->GetRootViewport() : nullptr;
    auto* controller = root ? dynamic_cast<xfFormatController*>(root->GetController()) : nullptr;
    if (!controller)
        return;
    xfViewportMessage message;
    message.message = xfWM_VSCROLL;
    message.wParam = code;
    controller->HandleControlMessage(message, this);
}

void xfSubfileControl::ConnectRollScrolling()
{
    QScrollBar* bar = verticalScrollBar();
    // The action is reported before the bar moves: the check runs once
    // the new position is shown.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
        if (action == QAbstractSlider::SliderNoAction || action == QAbstractSlider::SliderSingleStepSub
            || action == QAbstractSlider::SliderPageStepSub || action == QAbstractSlider::SliderToMinimum)
            return;
        QTimer::singleShot(0, this, [this, bar] {
            if (bar->value() < bar->maximum() || !ShowsRecords())
                return;
            // A list read by its visible range reads its end itself.
            if (xfSubfileModel* model = GetSubfileModel(); model && model->PagesByVisibleRange())
                return;
            SendScrollToController(1); // line down
        });
    });
}
