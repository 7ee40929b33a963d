// Dragging a field onto another field (or a command button): the format
// side tracks the press and the field it hit, starts the drag once the
// pointer leaves that field and hands drags and drops to the field under
// the pointer.
#include "views/xfFormatViewport.h"

#include "bars/xfCommandDrag.h"
#include "controls/xfFieldViewport.h"
#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"

#include <QDrag>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

namespace {

// Turns a press on a field into a drag and hands drag-over and drop to the field under the
// pointer. OnLButtonDown stores the press point and the hit field's rectangle, in screen
// coordinates, on the master viewport, while the tracking flags stay on the viewport that took the
// press. OnMouseMove calls StartDrag while the button is held, and StartDrag finds the source
// field again from the stored point. A stored point of -1 means that no field was hit.
constexpr int kLeftButton = 0x0001; // MK_LBUTTON

xfFormatViewport* masterOf(xfFormatViewport* viewport)
{
    auto* master = dynamic_cast<xfFormatViewport*>(viewport->GetMaster());
    return master ? master : viewport;
}

QRect dragRectOf(const xfFormatViewport& master)
{
    // The stored right and bottom are inclusive, as QRect has them: left 100 and width 50 store
    // 149, which gives width 50 again. Four zeros make a rectangle of one pixel, not a null one.
    return QRect(QPoint(master.m_dragRect[0], master.m_dragRect[1]), QPoint(master.m_dragRect[2], master.m_dragRect[3]));
}

} // namespace

xfFieldViewport* xfFormatViewport::FieldAtScreenPoint(const QPoint& point) const
{
    QWidget* window = GetWindow();
    if (!window)
        return nullptr;
    QPoint local = window->mapFromGlobal(point);
    const QPoint offset = GetScrollOffset();
    if (offset.x() > 0)
        local.rx() += offset.x();
    if (offset.y() > 0)
        local.ry() += offset.y();
    auto* field = dynamic_cast<xfFieldViewport*>(ComponentFromPoint(local));
    // A field without a model counts as no hit, so callers use GetFieldModel() on the result
    // without a check.
    return field && field->GetFieldModel() ? field : nullptr;
}

int xfFormatViewport::OnLButtonDown(int x, int y)
{
    // Only the screen's own viewport and a popup's track drags.
    if (IsEmbedded())
        return 0;
    m_dragTracking[0] = 1;
    m_dragTracking[1] = 0;
    xfFormatViewport* master = masterOf(this);
    // A second press on the same point keeps the stored rectangle; tracking was already armed
    // above, so a drag can still start from it.
    if (master->m_dragStart[0] == x && master->m_dragStart[1] == y)
        return 0;
    for (int& v : master->m_dragRect)
        v = 0;
    master->m_dragStart[0] = master->m_dragStart[1] = -1;
    QWidget* window = GetWindow();
    if (!window)
        return 1;
    QPoint local = window->mapFromGlobal(QPoint(x, y));
    const QPoint offset = GetScrollOffset();
    if (offset.x() > 0)
        local.rx() += offset.x();
    if (offset.y() > 0)
        local.ry() += offset.y();
    xfBaseViewport* component = ComponentFromPoint(local);
    if (!component)
        return 1;
    auto* field = dynamic_cast<xfFieldViewport*>(component);
    QWidget* fieldWindow = field && field->GetFieldModel() ? field->GetWindow() : nullptr;
    // A component that is no usable field gives 0, an empty spot gives 1; both leave the start at
    // -1 and the rectangle zeroed, so StartDrag gives up.
    if (!fieldWindow)
        return 0;
    master->m_dragStart[0] = x;
    master->m_dragStart[1] = y;
    const QRect r(fieldWindow->mapToGlobal(QPoint(0, 0)), fieldWindow->size());
    master->m_dragRect[0] = r.left();
    master->m_dragRect[1] = r.top();
    master->m_dragRect[2] = r.right();
    master->m_dragRect[3] = r.bottom();
    return 0;
}

void xfFormatViewport::OnMouseMove(int flags, int x, int y)
{
    if (!m_dragTracking[0])
        return;
    if (flags & kLeftButton) {
        if (!m_dragTracking[1])
            StartDrag(x, y);
        return;
    }
    // A move without the left button is how the release is noticed here; until then the second
    // flag keeps further moves from starting another drag.
    m_dragTracking[0] = m_dragTracking[1] = 0;
}

void xfFormatViewport::StartDrag(int x, int y)
{
    xfTrace(QStringLiteral("xfFormatViewport::StartDrag"));
    xfFormatViewport* master = masterOf(this);
    const QRect rect = dragRectOf(*master);
    const bool inside = rect.contains(QPoint(x, y));
    // The zero test is needed besides isNull(), because a cleared rectangle still has a width and
    // height of 1.
    if (rect.isNull() || (master->m_dragRect[2] == 0 && master->m_dragRect[3] == 0) || inside) {
        xfTrace(QStringLiteral("xfFormatViewport::StartDrag END"));
        return;
    }
    xfFieldViewport* field = FieldAtScreenPoint(QPoint(master->m_dragStart[0], master->m_dragStart[1]));
    xfFormatModel* format = master->GetFormatModel();
    if (field && format) {
        const int type = field->GetFieldModel()->GetControlType();
        // BeginDrag() stands last so that it runs only once the control type and the user setting
        // allow a drag.
        if (type != 4 && type != 5 && format->GetTopFormat()->IsUserSettingOn() && field->BeginDrag()) {
            m_dragTracking[1] = 1;
            // Copied now because the field may be gone when RunDrag returns, and the document must
            // still be removed by name.
            const QString document = field->m_dragText;
            QMimeData* data = field->FillDragDataSource();
            field->OnLButtonUp(x, y);
            // The drag runs an event loop in which the screen can close; the guarded window tells
            // afterwards whether the field may still be touched.
            QPointer<QWidget> alive = field->GetWindow();
            RunDrag(data);
            // A drop deletes the document; a cancelled drag leaves it here.
            xfCommandDrag::RemoveDocument(document);
            if (alive)
                field->m_dragText.clear();
        }
    }
    xfTrace(QStringLiteral("xfFormatViewport::StartDrag END"));
}

void xfFormatViewport::RunDrag(QMimeData* data)
{
    QWidget* window = GetWindow();
    if (!data || !window) {
        // The data has no other owner until setMimeData() hands it to the QDrag, so this exit must
        // delete it.
        delete data;
        return;
    }
    auto* drag = new QDrag(window);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void xfFormatViewport::ClearSubformatDragHighlights()
{
    // Every field of this tree (sub-formats included) drops its highlight;
    // the field under the pointer takes it again.
    std::vector<xfFormatViewport*> pending{this};
    while (!pending.empty()) {
        xfFormatViewport* v = pending.back();
        pending.pop_back();
        for (int i = 0; i < v->GetComponentCount(); ++i) {
            xfBaseViewport* c = v->GetComponent(i);
            if (auto* sub = dynamic_cast<xfFormatViewport*>(c))
                pending.push_back(sub);
            else if (auto* field = dynamic_cast<xfFieldViewport*>(c); field && field->IsDragHighlighted())
                field->SetDragHighlight(false);
        }
    }
}

int xfFormatViewport::OnDragOverComponents(const QPoint& point)
{
    QWidget* window = GetWindow();
    if (!window)
        return 0;
    const QPoint screen = window->mapToGlobal(point);
    xfFormatViewport* master = masterOf(this);
    if (master->m_dragStart[0] != -1 && !dragRectOf(*master).contains(screen))
        if (xfFieldViewport* source = FieldAtScreenPoint(QPoint(master->m_dragStart[0], master->m_dragStart[1]))) {
            source->StopPendingCommandTimer();
            source->SetDragHighlight(false);
        }
    xfFieldViewport* field = FieldAtScreenPoint(screen);
    // Clearing comes before the new highlight, so a pointer over no visible field leaves this tree
    // without one.
    ClearSubformatDragHighlights();
    if (!field || !field->GetFieldModel()->IsVisible())
        return 0;
    field->SetDragHighlight(true);
    // Such a field is highlighted but refuses the drop while its text is blank: "  " trims to
    // nothing and gives 0.
    if (field->GetFieldModel()->m_Name.startsWith(QLatin1String("ICMNACT")))
        return field->GetWindowText().trimmed().isEmpty() ? 0 : 1;
    return 1;
}

int xfFormatViewport::OnDropOnComponent(const QMimeData* data, int effect, const QPoint& point)
{
    (void)effect;
    QWidget* window = GetWindow();
    if (!window)
        return 0;
    const QPoint screen = window->mapToGlobal(point);
    xfFieldViewport* field = FieldAtScreenPoint(screen);
    if (!field)
        return 0;
    QPointer<QWidget> alive = field->GetWindow();
    // Old text is cleared before reading, so a failed read cannot leave commands from an earlier
    // drag.
    field->m_dragText.clear();
    const int read = field->ReadDropData(data) ? 1 : 0;
    field->SetDragHighlight(false);
    if (read && !field->m_dragText.isEmpty())
        field->CompleteDnDCommands(screen.x(), screen.y());
    if (alive)
        field->m_dragText.clear();
    return read;
}
