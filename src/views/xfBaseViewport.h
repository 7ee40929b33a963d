#pragma once

#include "model/xfModelObserver.h"
#include "views/xfController.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class xfBaseModel;
class xfModelMessage;

// The common base of every viewport of the client: it observes one model,
// owns one controller and shows itself in one window. It binds and unbinds
// the model, shows or hides its window from the model's shown state and
// runs one viewport timer. Viewports are not widgets themselves: a format
// viewport draws into a window it is given; a field control is a widget
// first and a field viewport second, and its window is the control itself.
class xfBaseViewport : public xfModelObserver
{
public:
    enum Kind { PlainViewport = 0, FormatViewport = 1, FieldViewport = 2 };

    explicit xfBaseViewport(int kind);
    ~xfBaseViewport() override;
    xfBaseViewport(const xfBaseViewport&) = delete;
    xfBaseViewport& operator=(const xfBaseViewport&) = delete;

    // The model's notification; the base ignores it.
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;
    void OnModelDetached(xfObservedModel* model) override;

    virtual void OnInitialUpdate() {}
    xfBaseModel* GetModel() const { return m_model; }
    // Detaches from the bound model, binds `model` (null allowed) and hands
    // it to the controller.
    virtual void SetModel(xfBaseModel* model);
    virtual int CreateController() { return 0; }
    void SetController(std::unique_ptr<xfViewportController> controller);
    // Points `controller` back at this viewport, gives it the model and
    // keeps it as the viewport's own; 1, or 0 for none.
    int InstallController(std::unique_ptr<xfViewportController> controller);
    xfViewportController* GetController() const { return m_controller.get(); }
    // Attaches the viewport to the window it draws in.
    virtual int Create(QWidget* window, xfBaseViewport* creator);
    QWidget* GetWindow() const { return m_window; }
    // The viewport's own widget when it is one (field controls); else null.
    virtual QWidget* GetSelfWidget() { return nullptr; }
    // Expires when the viewport is destroyed, whoever destroys it (its
    // owner, or Qt with a parent widget): what xfViewportPointer watches.
    std::weak_ptr<const bool> LifeToken() const { return m_alive; }

    // --- the program's own operations ---
    // save 1: window values into the models; 0: the models into the windows.
    virtual int DoDataExchange(int save)
    {
        (void)save;
        return 1;
    }
    virtual int ValidateInput() { return 1; }
    virtual void CloseViewport();
    virtual void ShowViewport();
    virtual void RefreshViewport() {}
    virtual void DisconnectModel() { SetModel(nullptr); }
    virtual void OnSetAsCurrentControl() {}
    virtual int TimerEventExecute(xfModelMessage* event)
    {
        (void)event;
        return 1;
    }
    virtual int ShowContextMenu(int x, int y)
    {
        (void)x;
        (void)y;
        return 0;
    }
    virtual int OnLButtonDown(int x, int y)
    {
        (void)x;
        (void)y;
        return 0;
    }
    virtual int OnLButtonUp(int x, int y)
    {
        (void)x;
        (void)y;
        return 0;
    }
    virtual int OnLButtonDblClk(int x, int y)
    {
        (void)x;
        (void)y;
        return 0;
    }
    virtual void OnMouseMove(int flags, int x, int y)
    {
        (void)flags;
        (void)x;
        (void)y;
    }
    // A function key (virtual key, modifier byte) that no key definition of
    // the screen takes.
    virtual int OnUnhandledFunctionKey(int key, int modifiers)
    {
        (void)key;
        (void)modifiers;
        return 0;
    }
    virtual void ShowProperties() {}
    virtual void ShowHelp(int kind) { (void)kind; }
    virtual void ShowVideoCustomization() {}
    virtual void ManageFieldDefaults() {}
    virtual void ProcessDynamicAttributesOnShowViewport() {}
    virtual void CopyToClipboard() {}
    virtual void PasteFromClipboard() {}
    virtual void SetFontSize(int command) { (void)command; }
    virtual void SetFormatPosition(int x, int y)
    {
        (void)x;
        (void)y;
    }
    // The customisation resets of the format menu at the point of the last
    // click.
    virtual void ResetTitles(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void ResetCommands(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void ResetOptions(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void ResetIgnoredFields(int x, int y)
    {
        (void)x;
        (void)y;
    }
    // The keyboard shift of the field under a subfile grid's current cell
    // ('B' without one); the grid and the pane that holds it answer it.
    virtual QChar GetCurrentCellKeyboardShift() const { return QLatin1Char('B'); }

    // --- the viewport timer ---
    // Starts the timer with `period` ms; a running timer is only ever
    // replaced by a faster one. Nothing without a window or with period 0.
    void StartViewportTimer(unsigned period);
    void StopViewportTimer();
    bool IsTimerRunning() const { return m_timerRunning; }
    unsigned GetTimerPeriod() const { return m_timerPeriod; }

    // --- tree ---
    int GetKind() const { return m_kind; }
    bool IsEmbedded() const { return m_embedded; }
    void SetEmbedded(bool on) { m_embedded = on; }
    bool IsShown() const { return m_shown; }
    xfBaseViewport* GetOwner() const { return m_owner; }
    xfBaseViewport* GetMaster() const { return m_master; }
    void SetOwner(xfBaseViewport* owner) { m_owner = owner; }
    void SetMaster(xfBaseViewport* master) { m_master = master; }

    int m_dragTracking[2] = {0, 0};
    int m_paneCoupling = 0;
    int m_loadOnShow = 1;

protected:
    // The viewport timer fired: the controller dispatches it.
    virtual void OnViewportTimer();

    xfBaseModel* m_model = nullptr;
    std::unique_ptr<xfViewportController> m_controller;
    QPointer<QWidget> m_window;
    const int m_kind;
    bool m_embedded = false;
    bool m_shown = false;
    bool m_timerRunning = false;
    unsigned m_timerPeriod = 0;
    QPointer<QTimer> m_timer;
    xfBaseViewport* m_owner = nullptr;
    xfBaseViewport* m_master = nullptr;

private:
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

// Whether `viewport` is a viewport that exists now (not one destroyed with
// a screen that was rebuilt).
bool xfIsLiveViewport(const xfBaseViewport* viewport);

// A pointer to a viewport that another viewport or widget remembers and
// that can be destroyed first (a control of a form that was rebuilt): it
// reads null once the viewport is gone, as QPointer does for a QObject.
template <class T>
class xfViewportPointer
{
public:
    xfViewportPointer() = default;
    xfViewportPointer(T* viewport) { *this = viewport; }
    xfViewportPointer& operator=(T* viewport)
    {
        m_viewport = viewport;
        m_alive = viewport ? viewport->LifeToken() : std::weak_ptr<const bool>();
        return *this;
    }
    T* get() const { return m_alive.expired() ? nullptr : m_viewport; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

private:
    T* m_viewport = nullptr;
    std::weak_ptr<const bool> m_alive;
};
