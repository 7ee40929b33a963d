#include "views/xfBaseViewport.h"

#include "environment/xfTrace.h"
#include "model/xfBaseModel.h"

#include <unordered_set>

namespace {

// The viewports that exist now: a job remembers its active and cursor
// viewports by address, and a screen rebuilt under them leaves those
// addresses behind.
std::unordered_set<const xfBaseViewport*>& liveViewports()
{
    static std::unordered_set<const xfBaseViewport*> live;
    return live;
}

} // namespace

bool xfIsLiveViewport(const xfBaseViewport* viewport)
{
    return viewport && liveViewports().count(viewport) > 0;
}

xfBaseViewport::xfBaseViewport(int kind)
    : m_kind(kind)
{
    liveViewports().insert(this);
}

xfBaseViewport::~xfBaseViewport()
{
    // Whoever remembers this viewport sees it gone from here on, before
    // its widget (destroyed after us) moves the focus.
    m_alive.reset();
    liveViewports().erase(this);
    StopViewportTimer();
    if (m_model)
        m_model->RemoveObserver(this);
}

void xfBaseViewport::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    (void)model;
    (void)message;
}

void xfBaseViewport::OnModelDetached(xfObservedModel* model)
{
    // A model deleted under the view (its format dropped its members) must
    // never be reached through the view again.
    if (m_model && static_cast<xfObservedModel*>(m_model) == model) {
        m_model = nullptr;
        if (m_controller)
            m_controller->SetModel(nullptr);
    }
}

void xfBaseViewport::SetModel(xfBaseModel* model)
{
    if (m_model)
        m_model->RemoveObserver(this);
    m_model = model;
    if (m_model)
        m_model->AddObserver(this);
    if (m_controller)
        m_controller->SetModel(model);
}

void xfBaseViewport::SetController(std::unique_ptr<xfViewportController> controller)
{
    m_controller = std::move(controller);
}

int xfBaseViewport::InstallController(std::unique_ptr<xfViewportController> controller)
{
    if (!controller)
        return 0;
    controller->SetViewport(this);
    controller->SetModel(m_model);
    SetController(std::move(controller));
    return 1;
}

int xfBaseViewport::Create(QWidget* window, xfBaseViewport* creator)
{
    (void)creator;
    m_window = window;
    return window ? 1 : 0;
}

void xfBaseViewport::ShowViewport()
{
    if (!m_model)
        return;
    if (m_model->IsVisible()) {
        if (!m_embedded && m_window) {
            m_window->show();
            m_shown = true;
        }
    } else if (!m_embedded && m_shown) {
        if (m_window)
            m_window->hide();
        m_shown = false;
    }
}

void xfBaseViewport::CloseViewport()
{
    xfTrace(QStringLiteral("xfBaseViewport::CloseViewport()"));
    if (m_model && !m_embedded && m_shown) {
        if (m_window)
            m_window->hide();
        m_shown = false;
    }
    StopViewportTimer();
    xfTrace(QStringLiteral("xfBaseViewport::CloseViewport(End)"));
}

void xfBaseViewport::StartViewportTimer(unsigned period)
{
    if (!m_window || period == 0)
        return;
    if (m_timerRunning && m_timerPeriod <= period)
        return;
    StopViewportTimer();
    auto* timer = new QTimer(m_window); // owned by the window that runs it
    timer->setInterval(int(period));
    QObject::connect(timer, &QTimer::timeout, m_window, [this] { OnViewportTimer(); });
    timer->start();
    m_timer = timer;
    m_timerRunning = true;
    m_timerPeriod = period;
}

void xfBaseViewport::StopViewportTimer()
{
    if (!m_timerRunning)
        return;
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
    }
    m_timer.clear();
    m_timerRunning = false;
    m_timerPeriod = 0;
}

void xfBaseViewport::OnViewportTimer()
{
    if (m_controller)
        m_controller->OnViewportTimer(this);
}
