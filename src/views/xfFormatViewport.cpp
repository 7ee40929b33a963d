// The format viewport: model binding, life cycle and the component list.
#include "views/xfFormatViewport.h"

#include "controls/xfFieldViewport.h"
#include "environment/xfTrace.h"
#include "model/xfAttributeList.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "host/xfQuovane400Message.h"
#include "queries/core/xfJobModel.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

void xfInstallViewportPlaces(); // xfViewportPlaces.cpp

xfFormatViewport::xfFormatViewport()
    : xfBaseViewport(FormatViewport)
{
    xfInstallViewportPlaces();
}

xfFormatViewport::~xfFormatViewport()
{
    m_destroying = true;
    xfTrace(QStringLiteral("xfFormatViewport::~xfFormatViewport()"));
    RemoveMovableComponents();
    if (m_model) {
        m_model->RemoveObserver(this);
        DisconnectModel();
    }
    xfTrace(QStringLiteral("xfFormatViewport::~xfFormatViewport(DestroyComponents)"));
    DestroyComponents();
    xfTrace(QStringLiteral("xfFormatViewport::~xfFormatViewport(DestroyComponents END)"));
    if (m_ownsModel && m_model) {
        std::unique_ptr<xfBaseModel> owned(m_model);
        m_model = nullptr;
    }
    xfTrace(QStringLiteral("xfFormatViewport::~xfFormatViewport()"));
}

xfFormatModel* xfFormatViewport::GetFormatModel() const
{
    return dynamic_cast<xfFormatModel*>(m_model);
}

void xfFormatViewport::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    (void)model;
    if (!message || message->GetMessageID() != xfModelMessage::WindowMessage || !m_window)
        return;
    const auto* wm = static_cast<const xfWindowMessage*>(message);
    QCoreApplication::postEvent(m_window, new xfWindowMessageEvent(wm->m_message, wm->m_wParam, wm->m_lParam, this));
}

int xfFormatViewport::Create(QWidget* window, xfBaseViewport* creator)
{
    const int result = xfBaseViewport::Create(window, creator);
    if (!m_controller)
        CreateController();
    return result;
}

int xfFormatViewport::CreateController()
{
    return InstallController(xfMakeFormatController(*this));
}

void xfFormatViewport::OnInitialUpdate()
{
    xfTraceTime("xfFormatViewport::OnInitialUpdate(START)");
    QElapsedTimer clock;
    clock.start();
    xfFormatModel* format = GetFormatModel();
    if (format)
        ComputeFormatRect(format);
    CreateComponents();
    const double seconds = double(clock.elapsed()) / 1000.0;
    if (format)
        xfTraceTime("xfFormatViewport::OnInitialUpdate(%s - %6.3lf)", qPrintable(format->m_Name), seconds);
    else
        xfTraceTime("xfFormatViewport::OnInitialUpdate(%6.3lf)", seconds);
}

namespace {

// A field takes again the display attributes that its reference rules name,
// so that they follow the values of the last answer.
void applyReferenceDisplayAttributes(xfBaseModel* field)
{
    xfAttributeRefList rules;
    field->FindAttributes(2041, rules);
    for (qsizetype i = 0; i < rules.GetSize(); ++i)
        field->AddReferenceDisplayAttribute(*rules[i]);
}

} // namespace

void xfFormatViewport::ClearFieldClipSiblings()
{
    xfFormatModel* format = GetFormatModel();
    if (!format || format->m_Type == 2 || !format->IsVisible())
        return;
    for (const Component& c : m_components) {
        if (auto* field = dynamic_cast<xfFieldViewport*>(c.viewport.get()))
            field->SetClipSiblings(false);
        else if (auto* sub = dynamic_cast<xfFormatViewport*>(c.viewport.get()))
            sub->ClearFieldClipSiblings();
    }
}

void xfFormatViewport::ShowViewport()
{
    xfTrace(QStringLiteral("xfFormatViewport::ShowViewport() "));
    QElapsedTimer clock;
    clock.start();
    if (!GetFormatModel()) {
        xfTrace(QStringLiteral("xfFormatViewport::ShowViewport(END) "));
        return;
    }
    // The top viewport of the screen creates the components still missing,
    // and a top format or a window loads the values into its windows.
    if (!m_master)
        CreateComponents();
    if (xfFormatModel* format = GetFormatModel();
        m_loadOnShow && (!format->GetParentFormat() || format->m_Type == 6))
        DoDataExchange(0);
    xfBaseViewport::ShowViewport();
    // The emulator screen of a host terminal format overlaps the formats
    // beside it.
    const auto isEmulatorScreen = [](const QString& name) {
        return name == QLatin1String("QV_PIVORA080") || name == QLatin1String("QV_PIVORA132");
    };
    if (xfFormatModel* format = GetFormatModel(); format && format->IsVisible() && isEmulatorScreen(format->m_Name))
        if (auto* master = dynamic_cast<xfFormatViewport*>(m_master))
            for (const Component& c : master->m_components)
                if (auto* sub = dynamic_cast<xfFormatViewport*>(c.viewport.get()))
                    if (sub->GetFormatModel() && !isEmulatorScreen(sub->GetFormatModel()->m_Name))
                        sub->ClearFieldClipSiblings();
    for (const Component& c : m_components) {
        if (!c.viewport)
            continue;
        if (auto* field = dynamic_cast<xfFieldModel*>(c.viewport->GetModel()))
            applyReferenceDisplayAttributes(field);
        c.viewport->ShowViewport();
    }
    // Also the fields that have no component of their own.
    if (xfFormatModel* shown = GetFormatModel())
        for (xfBaseModel* member : shown->GetMembers())
            if (auto* field = dynamic_cast<xfFieldModel*>(member))
                applyReferenceDisplayAttributes(field);
    // The bell rings once for the screen: on the top viewport, or on a
    // viewport whose master shows a window answer.
    xfFormatModel* format = GetFormatModel();
    auto* master = dynamic_cast<xfFormatViewport*>(m_master);
    xfFormatModel* masterFormat = master ? master->GetFormatModel() : nullptr;
    if (format && (!master || (masterFormat && masterFormat->m_isWindow))) {
        auto* job = dynamic_cast<xfJobModel*>(format->GetJobModelLink());
        xfQuovane400MessageList* messages = job ? job->GetMessageList() : nullptr;
        if (messages && messages->GetCount() > 0)
            ringBell();
    }
    xfTraceTime("xfFormatViewport::ShowViewport(%s, %6.3lf)", format ? qPrintable(format->m_Name) : "",
                double(clock.elapsed()) / 1000.0);
    xfTrace(QStringLiteral("xfFormatViewport::ShowViewport(END) "));
}

void xfFormatViewport::DisconnectModel()
{
    if (m_model)
        m_model->SetComponentCreated(0);
    for (auto it = m_components.rbegin(); it != m_components.rend(); ++it) {
        xfBaseViewport* component = it->live();
        if (!component)
            continue;
        if (xfBaseModel* model = component->GetModel())
            model->SetComponentCreated(0);
        component->DisconnectModel();
    }
    SetModel(nullptr);
}

int xfFormatViewport::OnLButtonUp(int x, int y)
{
    (void)x;
    (void)y;
    m_dragTracking[0] = m_dragTracking[1] = 0;
    auto* master = dynamic_cast<xfFormatViewport*>(m_master);
    xfFormatViewport* target = master ? master : this;
    for (int& v : target->m_dragRect)
        v = 0;
    target->m_dragStart[0] = target->m_dragStart[1] = -1;
    return 0;
}

int xfFormatViewport::OnButtonFieldClicked(xfFieldModel* field)
{
    auto* owner = dynamic_cast<xfFormatViewport*>(m_owner);
    return owner ? owner->OnButtonFieldClicked(field) : 0;
}

xfBaseViewport* xfFormatViewport::FindComponentByName(const QString& name) const
{
    if (!GetFormatModel())
        return nullptr;
    // The direct components first: a sub-format by its name, a field by its
    // name or one of its derived names.
    for (const Component& c : m_components) {
        xfBaseModel* model = c.viewport ? c.viewport->GetModel() : nullptr;
        if (!model)
            continue;
        if (auto* field = dynamic_cast<xfFieldModel*>(model)) {
            if (field->IsName(name))
                return c.viewport.get();
            continue;
        }
        if (model->GetModelName() != name)
            continue;
        // A subfile record shown in panes answers with the pane that holds
        // its grid, not the splitter around them.
        auto* format = dynamic_cast<xfFormatModel*>(model);
        auto* panes = dynamic_cast<xfFormatViewport*>(c.viewport.get());
        if (format && format->m_Type == 2 && panes && panes->GetComponentCount() > 0)
            if (xfBaseViewport* pane = panes->FindComponentByName(name))
                return pane;
        return c.viewport.get();
    }
    // Then inside the sub-formats: a list is looked up from the screen's
    // root, whatever window format holds it.
    for (const Component& c : m_components)
        if (auto* sub = dynamic_cast<xfFormatViewport*>(c.viewport.get()))
            if (xfBaseViewport* found = sub->FindComponentByName(name))
                return found;
    return nullptr;
}

xfBaseViewport* xfFormatViewport::FindComponentByModel(const xfBaseModel* model) const
{
    for (const Component& c : m_components) {
        if (c.viewport && c.viewport->GetModel() == model)
            return c.viewport.get();
        if (auto* sub = dynamic_cast<xfFormatViewport*>(c.viewport.get()))
            if (xfBaseViewport* found = sub->FindComponentByModel(model))
                return found;
    }
    return nullptr;
}

void xfFormatViewport::ScrollToComponent(xfBaseViewport* component)
{
    // An embedded viewport asks its owner; the hosting form scrolls.
    if (m_embedded)
        if (auto* owner = dynamic_cast<xfFormatViewport*>(m_owner))
            owner->ScrollToComponent(component);
}

xfFormInterface* xfFormatViewport::GetFormInterface() const
{
    if (m_form)
        return m_form;
    // The nearest form up the owners: the fields of a window's popup move
    // inside the popup, not in the session view under it.
    int depth = 0;
    for (const xfBaseViewport* v = m_owner; v && depth < 64; v = v->GetOwner(), ++depth)
        if (auto* owner = dynamic_cast<const xfFormatViewport*>(v); owner && owner->m_form)
            return owner->m_form;
    auto* master = dynamic_cast<xfFormatViewport*>(m_master);
    return master && master != this ? master->GetFormInterface() : nullptr;
}

// --- components ------------------------------------------------------------

int xfFormatViewport::AddComponent(xfBaseViewport* component)
{
    if (!component)
        return 0;
    Component c;
    c.viewport.reset(component);
    c.widget = component->GetSelfWidget();
    c.isWidget = !c.widget.isNull();
    component->SetOwner(this);
    component->SetMaster(m_master ? m_master : this);
    m_components.push_back(std::move(c));
    return 1;
}

xfBaseViewport* xfFormatViewport::GetComponent(int index) const
{
    return index >= 0 && index < int(m_components.size()) ? m_components[size_t(index)].live() : nullptr;
}

int xfFormatViewport::RemoveMovableComponent(xfBaseViewport* component)
{
    for (auto it = m_components.begin(); it != m_components.end(); ++it)
        if (it->viewport.get() == component) {
            Component c = std::move(*it);
            m_components.erase(it);
            if (c.viewport.get() == m_currentControl)
                m_currentControl = nullptr;
            return 1;
        }
    return 0;
}

namespace {

// Whether `widget` is one of `viewport`'s component widgets or lies inside
// one (its popups included).
bool holdsWidget(const xfFormatViewport& viewport, const QWidget* widget)
{
    for (int i = 0; i < viewport.GetComponentCount(); ++i) {
        xfBaseViewport* component = viewport.GetComponent(i);
        if (!component)
            continue;
        if (QWidget* own = component->GetSelfWidget(); own && (own == widget || own->isAncestorOf(widget)))
            return true;
        if (auto* sub = dynamic_cast<const xfFormatViewport*>(component); sub && holdsWidget(*sub, widget))
            return true;
    }
    for (int i = 0; i < viewport.GetMovableComponentCount(); ++i)
        if (xfFormatViewport* popup = viewport.GetMovableComponent(i))
            if (QWidget* window = popup->GetWindow(); window && (window == widget || window->isAncestorOf(widget)))
                return true;
    return false;
}

// Whether `wanted` is one of `viewport`'s components, at any depth.
bool holdsViewport(const xfFormatViewport& viewport, const xfBaseViewport* wanted)
{
    for (int i = 0; i < viewport.GetComponentCount(); ++i) {
        xfBaseViewport* component = viewport.GetComponent(i);
        if (component == wanted)
            return true;
        if (auto* sub = dynamic_cast<const xfFormatViewport*>(component); sub && holdsViewport(*sub, wanted))
            return true;
    }
    return false;
}

} // namespace

void xfFormatViewport::MoveFocusOffComponents()
{
    // A viewport being destroyed leaves the focus to Qt: the viewports
    // above it may be gone already (its window is a child of theirs).
    if (m_destroying)
        return;
    // The viewports up to the root forget a current control that goes.
    int depth = 0;
    for (xfBaseViewport* v = this; v && depth < 64; v = v->GetOwner(), ++depth)
        if (auto* up = dynamic_cast<xfFormatViewport*>(v))
            if (xfBaseViewport* current = up->m_currentControl; current && holdsViewport(*this, current))
                up->m_currentControl = nullptr;
    if (auto* master = dynamic_cast<xfFormatViewport*>(m_master); master && master->m_currentControl
        && holdsViewport(*this, master->m_currentControl))
        master->m_currentControl = nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !holdsWidget(*this, focus))
        return;
    // The form's own window stays while its components are rebuilt.
    QWidget* keep = nullptr;
    if (xfFormInterface* form = GetFormInterface())
        keep = form->GetFormWindow();
    if (!keep || holdsWidget(*this, keep))
        keep = m_window;
    if (keep && !holdsWidget(*this, keep))
        keep->setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() == focus)
        focus->clearFocus();
}

void xfFormatViewport::DestroyComponents()
{
    xfTrace(QStringLiteral("xfFormatViewport::DestroyComponents"));
    MoveFocusOffComponents();
    RemoveMovableComponents();
    m_currentControl = nullptr;
    while (!m_components.empty()) {
        Component c = std::move(m_components.front());
        m_components.erase(m_components.begin());
    }
    xfTrace(QStringLiteral("xfFormatViewport::DestroyComponents(End)"));
}

void xfFormatViewport::DestroyAllComponentsWindow()
{
    xfTrace(QStringLiteral("xfFormatViewport::DestroyAllComponentsWindow"));
    MoveFocusOffComponents();
    for (auto it = m_components.rbegin(); it != m_components.rend(); ++it) {
        xfBaseViewport* v = it->viewport.get();
        if (!v)
            continue;
        // A control's window is the control itself: it leaves the form and
        // stays an object until the component is deleted.
        if (!v->IsEmbedded() && it->widget) {
            it->widget->hide();
            it->widget->setParent(nullptr);
        }
        if (auto* sub = dynamic_cast<xfFormatViewport*>(v))
            sub->DestroyAllComponentsWindow();
        v->DisconnectModel();
    }
    xfTrace(QStringLiteral("xfFormatViewport::DestroyAllComponentsWindow(End)"));
}

void xfFormatViewport::ResetMovableComponents()
{
    // A subfile format's own mark is cleared; its fields are the grid's.
    for (auto it = m_components.rbegin(); it != m_components.rend(); ++it) {
        xfBaseViewport* v = it->live();
        if (!v)
            continue;
        xfBaseModel* model = v->GetModel();
        if (model)
            model->SetComponentCreated(0);
        auto* format = dynamic_cast<xfFormatModel*>(model);
        if (auto* sub = dynamic_cast<xfFormatViewport*>(v); sub && !(format && format->IsSubfile()))
            sub->ResetMovableComponents();
    }
}

bool xfFormatViewport::RouteControlMessage(QEvent* event, xfBaseViewport* field)
{
    return m_controller ? m_controller->RouteControlMessage(event, field) : false;
}
