// Window formats as movable components: the popups a viewport opens over
// itself, oldest first, the newest one enabled.
#include "views/xfFormatViewport.h"

#include "environment/xfTrace.h"
#include "model/xfDisplayFile.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"
#include "views/xfPopupForm.h"

#include <QElapsedTimer>

namespace {

// A popup closed or taken off its owner's list is parked in the job: its
// controller may still be running the answer that closed it. Only the last
// one parked is kept; the one before goes when the event loop is back (so
// that a job of many windows does not keep a hidden window for each), the
// last one with the job. Qt may have destroyed it with its parent window
// before.
class ParkedPopup : public xfJobComponent
{
public:
    explicit ParkedPopup(QWidget* window)
        : m_window(window)
    {
    }
    ~ParkedPopup() override
    {
        if (m_window)
            m_window->deleteLater();
    }

private:
    QPointer<QWidget> m_window;
};

xfJobModel* jobOf(const xfFormatViewport* viewport)
{
    xfFormatModel* format = viewport ? viewport->GetFormatModel() : nullptr;
    return format ? dynamic_cast<xfJobModel*>(format->GetJobModelLink()) : nullptr;
}

void park(xfJobModel* job, xfFormatViewport* popup, QWidget* window)
{
    if (!window)
        return;
    window->hide();
    if (job) {
        job->DeleteMovableComponents();
        job->AddMovableComponent(std::make_unique<ParkedPopup>(window));
    }
    else
        window->deleteLater();
    (void)popup;
}

} // namespace

int xfFormatViewport::GetMovableComponentCount() const
{
    return int(m_movable.size());
}

xfFormatViewport* xfFormatViewport::GetMovableComponent(int index) const
{
    return index >= 0 && index < int(m_movable.size()) ? m_movable[size_t(index)].live() : nullptr;
}

bool xfFormatViewport::HasActivePopup() const
{
    for (const Movable& m : m_movable)
        if (m.live())
            return true;
    return false;
}

bool xfFormatViewport::takeMovable(xfFormatViewport* popup)
{
    for (auto it = m_movable.begin(); it != m_movable.end(); ++it)
        if (it->viewport == popup) {
            m_movable.erase(it);
            return true;
        }
    return false;
}

xfFormatViewport* xfFormatViewport::CreateMovableComponent(xfFormatModel* format, int ownsModel, int showNow)
{
    xfTraceTime("xfFormatViewport::CreateMovableComponent(START)");
    QElapsedTimer clock;
    clock.start();
    xfFormatViewport* result = nullptr;
    auto* popup = new xfPopupForm(m_window);
    popup->m_ownsModel = ownsModel;
    popup->SetOwner(this);
    if (!format || !m_window || !popup->CreatePopup(format, this)) {
        popup->m_ownsModel = 0; // the caller keeps a model that was not taken
        popup->DisconnectModel();
        delete popup;
    } else {
        // The popup is the window record's component: a later answer for
        // the same window finds it open and goes back to it rather than
        // opening a second one over it. Closing the popup clears the mark.
        format->SetComponentCreated(1);
        EnableTopComponent(0);
        // A popup is a child window of the opener's window: disabling the
        // opener disabled it too, and the new top is enabled on its own.
        popup->setEnabled(true);
        if (showNow) {
            m_loadOnShow = 0;
            popup->ShowViewport();
            m_loadOnShow = 1;
            // The new window is activated here: there may be no window
            // manager to do it, and keys must reach it at once.
            if (QWidget* window = popup->GetWindow(); window && window->isVisible()) {
                window->raise();
                window->activateWindow();
            }
        }
        popup->SetCurrentControl();
        // Without an input field the window itself takes the keys.
        if (QWidget* window = popup->GetWindow(); showNow && window && window->isVisible() && !popup->GetCurrentControl())
            window->setFocus(Qt::OtherFocusReason);
        SetMovableComponentOwner(popup);
        result = popup;
    }
    xfTraceTime("xfFormatViewport::CreateMovableComponent(%6.3lf)", double(clock.elapsed()) / 1000.0);
    return result;
}

xfFormatViewport* xfFormatViewport::CreateMovableComponentFromFile(const QString& path)
{
    auto model = std::make_unique<xfFormatModel>();
    xfDisplayFile file;
    if (!file.ParseFile(path, model.get()))
        return nullptr;
    xfFormatModel* window = model.get();
    xfFormatViewport* popup = CreateMovableComponent(window, 1, 0);
    if (popup)
        (void)model.release(); // the popup owns it now
    return popup;
}

void xfFormatViewport::SetMovableComponentOwner(xfFormatViewport* popup)
{
    if (!popup)
        return;
    popup->SetOwner(this);
    popup->SetMaster(m_master ? m_master : this);
    m_movable.push_back(Movable{popup, popup->GetWindow()});
}

void xfFormatViewport::EnableTopComponent(int enable)
{
    QWidget* target = nullptr;
    if (!m_movable.empty()) {
        xfFormatViewport* top = m_movable.back().live();
        if (!top)
            return;
        target = top->GetWindow();
    } else {
        target = m_window;
    }
    if (!target)
        return;
    target->setEnabled(enable != 0);
    if (enable) {
        target->activateWindow();
        target->setFocus(Qt::OtherFocusReason);
    }
}

void xfFormatViewport::DestroyMovableComponent(xfFormatViewport* popup)
{
    xfTrace(QStringLiteral("xfFormatViewport::DestroyMovableComponent"));
    if (popup && takeMovable(popup)) {
        QPointer<QWidget> window = popup->GetWindow();
        popup->CloseViewport();
        popup->DisconnectModel();
        if (window)
            window->deleteLater();
        EnableTopComponent(1);
    }
    xfTrace(QStringLiteral("xfFormatViewport::DestroyMovableComponent(End)"));
}

void xfFormatViewport::RemoveComponent(xfFormatViewport* popup)
{
    if (!GetModel() || m_movable.empty() || !popup)
        return;
    QPointer<QWidget> window = popup->GetWindow();
    if (!takeMovable(popup))
        return;
    popup->DisconnectModel();
    park(jobOf(this), popup, window);
}

void xfFormatViewport::RemoveMovableComponents()
{
    xfTrace(QStringLiteral("xfFormatViewport::RemoveMovableComponents"));
    if (GetModel()) {
        xfJobModel* job = jobOf(this);
        while (!m_movable.empty()) {
            Movable first = m_movable.front();
            m_movable.erase(m_movable.begin());
            if (xfFormatViewport* popup = first.live()) {
                popup->RemoveMovableComponents();
                popup->CloseViewport();
                park(job, popup, first.window);
            }
        }
    }
    xfTrace(QStringLiteral("xfFormatViewport::RemoveMovableComponents - End"));
}

void xfFormatViewport::EnableOwnerWindow()
{
    auto* owner = dynamic_cast<xfFormatViewport*>(m_owner);
    if (m_window && owner && owner->GetWindow())
        owner->GetWindow()->setEnabled(true);
}

void xfFormatViewport::HideViewportTree()
{
    if (!GetModel())
        return;
    if (m_window)
        m_window->hide();
    for (const Movable& m : m_movable)
        if (xfFormatViewport* popup = m.live(); popup && popup->GetModel())
            popup->HideViewportTree();
}

void xfFormatViewport::ShowViewportTree()
{
    if (!GetModel())
        return;
    if (m_window) {
        m_window->show();
        m_window->raise();
    }
    if (m_movable.empty()) {
        if (m_window)
            m_window->setEnabled(true);
        return;
    }
    for (const Movable& m : m_movable)
        if (xfFormatViewport* popup = m.live(); popup && popup->GetModel())
            popup->ShowViewportTree();
}
