// Data exchange and validation over the component tree, and the lookups by
// which the controller, the views and the grids find a component.
#include "views/xfFormatViewport.h"

#include "controls/xfFieldViewport.h"
#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModel.h"
#include "queries/core/xfJobModel.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QWidget>

namespace {

xfFormatModel* formatOf(const xfBaseViewport* viewport)
{
    xfBaseModel* model = viewport ? viewport->GetModel() : nullptr;
    return model && model->GetKind() == xfBaseModel::FormatModel ? dynamic_cast<xfFormatModel*>(model) : nullptr;
}

// A component that is a sub-format viewport whose format is not a subfile.
xfFormatViewport* plainSubformat(xfBaseViewport* component)
{
    auto* sub = dynamic_cast<xfFormatViewport*>(component);
    xfFormatModel* format = formatOf(sub);
    return format && format->m_Type != 2 ? sub : nullptr;
}

} // namespace

int xfFormatViewport::DoDataExchange(int save)
{
    xfTrace(QStringLiteral("xfFormatViewport::DoDataExchange()"));
    QElapsedTimer clock;
    clock.start();
    int result = 1;
    for (const Component& c : m_components) {
        if (!c.viewport)
            continue;
        // Loading the windows from the models re-arms the submit guard of
        // every field: the next Enter belongs to the new screen.
        if (!save && c.viewport->GetKind() == FieldViewport)
            if (auto* field = dynamic_cast<xfFieldViewport*>(c.viewport.get()))
                field->m_submitGuard = 0;
        if (!c.viewport->DoDataExchange(save)) {
            result = 0;
            break;
        }
    }
    const xfFormatModel* format = GetFormatModel();
    xfTraceTime("xfFormatViewport::DoDataExchange(%s, %6.3lf)", format ? qPrintable(format->m_Name) : "",
                double(clock.elapsed()) / 1000.0);
    xfTrace(QStringLiteral("xfFormatViewport::DoDataExchange(END)"));
    return result;
}

int xfFormatViewport::ValidateInput()
{
    // Each control reports its own error and keeps the focus.
    for (const Component& c : m_components)
        if (c.viewport && !c.viewport->ValidateInput())
            return 0;
    return 1;
}

xfBaseViewport* xfFormatViewport::FindVisibleComponent(int orderValue) const
{
    if (!m_model)
        return nullptr;
    for (const Component& c : m_components) {
        xfBaseModel* model = c.viewport ? c.viewport->GetModel() : nullptr;
        if (!model || !model->IsVisible())
            continue;
        if (model->GetRangeWord() == orderValue)
            return c.viewport.get();
        if (xfFormatViewport* sub = plainSubformat(c.viewport.get()))
            if (xfBaseViewport* found = sub->FindVisibleComponent(orderValue))
                return found;
    }
    return nullptr;
}

xfBaseViewport* xfFormatViewport::FindFieldComponent(const QString& formatName, const QString& fieldName) const
{
    if (!m_model)
        return nullptr;
    for (const Component& c : m_components) {
        xfBaseViewport* v = c.viewport.get();
        if (!v)
            continue;
        if (xfFormatViewport* sub = plainSubformat(v)) {
            if (formatOf(sub)->m_Name == formatName)
                if (xfBaseViewport* found = sub->FindFieldComponent(formatName, fieldName))
                    return found;
            continue;
        }
        auto* field = v->GetKind() == FieldViewport ? dynamic_cast<xfFieldModel*>(v->GetModel()) : nullptr;
        if (field && field->IsName(fieldName) && field->IsVisible())
            return v;
    }
    return nullptr;
}

QPoint xfFormatViewport::GetScrollOffset() const
{
    if (m_embedded)
        if (auto* owner = dynamic_cast<xfFormatViewport*>(m_owner))
            return owner->GetScrollOffset();
    return {};
}

void xfFormatViewport::ScrollToOrigin()
{
    if (m_embedded)
        if (auto* owner = dynamic_cast<xfFormatViewport*>(m_owner))
            owner->ScrollToOrigin();
}

void xfFormatViewport::ReloadDrillDown()
{
    xfTrace(QStringLiteral("void xfFormatViewport::ReloadDrillDown()"));
    if (xfFormatModel* format = GetFormatModel())
        if (auto* job = dynamic_cast<xfJobModel*>(format->GetJobModelLink())) {
            job->ValidateDrillDownList();
            xfModelEventMessage message(1, 5);
            format->UpdateAllObservers(this, &message);
        }
    xfTrace(QStringLiteral("void xfFormatViewport::ReloadDrillDown()"));
}

xfBaseViewport* xfFormatViewport::ComponentFromPoint(const QPoint& windowPoint) const
{
    if (!GetFormatModel())
        return nullptr;
    // Strictly inside: a point on the left or top border is not.
    const auto inside = [](const QRect& r, const QPoint& p) {
        return p.x() > r.left() && p.y() > r.top() && p.x() < r.left() + r.width() && p.y() < r.top() + r.height();
    };
    for (const Component& c : m_components) {
        xfBaseViewport* v = c.viewport.get();
        // Skipped without a model, or when not on the screen: a hidden
        // window is a model that is not shown.
        xfBaseModel* model = v ? v->GetModel() : nullptr;
        if (!model)
            continue;
        if (auto* sub = dynamic_cast<xfFormatViewport*>(v)) {
            if (!sub->IsEmbedded() && (!sub->GetWindow() || !sub->GetWindow()->isVisible()))
                continue;
            auto* subFormat = dynamic_cast<xfFormatModel*>(model);
            // The point in the sub-format's own window; an embedded one
            // draws in this viewport's window, and an embedded dynamic-SQL
            // format ("DSF_") is searched with the point as it is.
            QPoint p = windowPoint;
            const bool dynamicSql = subFormat && subFormat->m_Name.startsWith(QLatin1String("DSF_"));
            QWidget* own = GetWindow();
            QWidget* theirs = sub->IsEmbedded() ? own : sub->GetWindow();
            if (dynamicSql) {
                auto* subfile = dynamic_cast<xfSubfileModel*>(subFormat);
                xfFormatModel* reference = subfile ? subfile->GetReferenceFormat() : nullptr;
                if (reference && reference->m_Type == 7)
                    return sub;
            } else if (own && theirs && own != theirs) {
                p = theirs->mapFromGlobal(own->mapToGlobal(windowPoint));
            }
            if (p.x() < 0 || p.y() < 0)
                continue;
            if (subFormat && subFormat->m_Type == 2) {
                // A subfile record: its pane's window, or the record's
                // rectangle when it draws in this window.
                const xfPixelRect& r = subFormat->GetPixelRect();
                const QRect area = theirs && theirs != own ? QRect(QPoint(0, 0), theirs->size())
                                                           : QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
                if (!inside(area, p))
                    continue;
                if (sub->GetComponentCount() > 1 && sub->m_paneCoupling)
                    return sub->GetComponent(1);
                if (sub->GetComponentCount() > 0)
                    return sub->GetComponent(0);
                continue;
            }
            if (xfBaseViewport* found = sub->ComponentFromPoint(p)) {
                QWidget* w = found->GetWindow();
                if (!w || w->isVisible())
                    return found;
            }
            continue;
        }
        // A selection group's frame is hidden: the point finds one of
        // its buttons, which carries its own tip.
        if (auto* group = dynamic_cast<xfFieldViewport*>(v))
            for (xfFieldViewport* button : group->GetChoiceButtons()) {
                QWidget* w = button->GetWindow();
                if (w && w->isVisible() && inside(w->geometry(), windowPoint))
                    return button;
            }
        // A field: inside its rectangle, its window shown, no group box.
        if (!c.widget || !c.widget->isVisible())
            continue;
        auto* field = dynamic_cast<xfFieldModel*>(model);
        if (field && field->GetControlType() == 39)
            continue;
        if (inside(c.widget->geometry(), windowPoint))
            return v;
    }
    return nullptr;
}

xfFormatViewport* xfFormatViewport::GetRootViewport() const
{
    auto* master = dynamic_cast<xfFormatViewport*>(m_master);
    return master ? master : const_cast<xfFormatViewport*>(this);
}

xfFormatViewport* xfFormatViewport::GetFormWindowViewport() const
{
    // Sub-formats are drawn into their owner's window.
    for (const xfFormatViewport* v = this; v; v = dynamic_cast<const xfFormatViewport*>(v->GetOwner()))
        if (!v->IsEmbedded())
            return const_cast<xfFormatViewport*>(v);
    return GetRootViewport();
}

int xfFormatViewport::HitTestComponent(int x, int y, xfToolHitInfo* info) const
{
    xfBaseViewport* component = ComponentFromPoint(QPoint(x, y));
    QWidget* tool = component ? component->GetWindow() : nullptr;
    if (!tool)
        return -1;
    const int id = component->GetModel() ? int(component->GetModel()->GetRangeWord()) : 0;
    if (info) {
        info->tool = tool;
        info->owner = GetWindow();
        info->textByCallback = true;
        // Buttons keep the plain tip; other controls get it centred and
        // tracked.
        info->flags = qobject_cast<QAbstractButton*>(tool) ? 0u : 0x80000002u;
    }
    return id;
}

xfFormatModel* xfFormatViewport::FindFormatModelAtPoint(int x, int y, bool openRight) const
{
    if (!GetFormatModel())
        return nullptr;
    for (const Component& c : m_components) {
        xfBaseViewport* v = c.live();
        xfBaseModel* model = v ? v->GetModel() : nullptr;
        if (!model || !model->IsVisible())
            continue;
        auto* sub = dynamic_cast<xfFormatModel*>(model);
        if (!sub || sub->m_Type == 2)
            continue;
        // Embedded sub-formats draw into this window; one with a window of
        // its own (a dynamic-SQL format excepted) takes the point in it.
        QPoint p(x, y);
        QWidget* own = v->GetWindow();
        if (own && GetWindow() && own != GetWindow() && !sub->m_Name.startsWith(QLatin1String("DSF_")))
            p = own->mapFromGlobal(GetWindow()->mapToGlobal(p));
        if (p.x() < 0 || p.y() < 0)
            continue;
        const xfPixelRect& r = sub->GetPixelRect();
        if (r.left < p.x() && r.top < p.y() && p.y() < r.bottom && (openRight || p.x() < r.right))
            return sub;
    }
    return nullptr;
}
