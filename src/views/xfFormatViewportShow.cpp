// What a format viewport does when a format is put on the screen: the
// timed events of the format, the bell and the control that takes the
// focus.
#include "views/xfFormatViewport.h"
#include "environment/xfEnvironmentLocks.h"

#include "controls/xfFieldViewport.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfTrace.h"
#include "host/xfQuovane400Message.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfJobModel.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

constexpr int kTimerPeriodMs = 200;
constexpr int kAutoEnterKind = 4;
constexpr int kKeepAliveKind = 2;
constexpr int kRefreshKind = 6;
constexpr int kAutoEnterAgain = 999;
constexpr int kDefaultFrequency = 2000;
constexpr int kDefaultDuration = 1000;
const char* const kUserSection = "SezioneUtente";

xfBell& defaultBell()
{
    static xfBell bell;
    return bell;
}

xfBell*& installedBell()
{
    static xfBell* bell = nullptr;
    return bell;
}

xfJobModel* jobOf(xfFormatModel* format)
{
    return format ? dynamic_cast<xfJobModel*>(format->GetJobModelLink()) : nullptr;
}

// Control types that never take the initial focus.
bool neverFocused(int type)
{
    switch (type) {
    case 2: case 3: case 4: case 35: case 36: case 38: case 39: case 40: case 41: case 42:
    case 46: case 49: case 52: case 54: case 803: case 804: case 805:
        return true;
    default:
        return false;
    }
}

} // namespace

void xfBell::Beep(int frequency, int duration)
{
    // The desktop offers one bell; tone and length are the host's wish.
    (void)frequency;
    (void)duration;
    QApplication::beep();
}

void xfBell::ErrorSound()
{
    QApplication::beep();
}

xfBell& xfGetBell()
{
    return installedBell() ? *installedBell() : defaultBell();
}

void xfSetBell(xfBell* bell)
{
    installedBell() = bell;
}

void xfFormatViewport::ringBell()
{
    const QString section = QLatin1String(kUserSection);
    if (!xfGetProfileInt(section, QStringLiteral("PlaySound"), 0))
        return;
    // Settings left at 0 are repaired with their defaults.
    int frequency = xfGetProfileInt(section, QStringLiteral("BeepFrequency"), kDefaultFrequency);
    if (frequency == 0) {
        frequency = kDefaultFrequency;
        xfWriteProfileInt(section, QStringLiteral("BeepFrequency"), frequency);
    }
    int duration = xfGetProfileInt(section, QStringLiteral("BeppDuration"), kDefaultDuration);
    if (duration == 0) {
        duration = kDefaultDuration;
        xfWriteProfileInt(section, QStringLiteral("BeppDuration"), duration);
    }
    if (duration < 0 || frequency < 1 || frequency > 29999)
        xfGetBell().ErrorSound();
    else
        xfGetBell().Beep(frequency, duration);
}

void xfFormatViewport::ProcessDynamicAttributesOnShowViewport()
{
    xfTrace(QStringLiteral("xfFormatViewport::ProcessDynamicAttributesOnShowViewport()"));
    xfFormatModel* format = GetFormatModel();
    xfJobModel* job = jobOf(format);
    xfFormatModel* status = job ? job->m_statusFormat : nullptr;
    if (status) {
        const int seconds = status->m_attribute605;
        if (seconds > 0 && seconds < kAutoEnterAgain) {
            format->AddTimerEvent(std::make_unique<xfTimerEvent>(kAutoEnterKind, 0, 0, nullptr, seconds, 1, 1));
            StartViewportTimer(kTimerPeriodMs);
        }
    }
    xfTrace(QStringLiteral("xfFormatViewport::ProcessDynamicAttributesOnShowViewport(END)"));
}

int xfFormatViewport::DispatchToSubformats(unsigned message, qintptr target, qintptr a, qintptr b)
{
    for (const Component& c : m_components) {
        auto* sub = dynamic_cast<xfFormatViewport*>(c.viewport.get());
        if (sub && sub->GetKind() == 1)
            if (const int r = sub->DispatchToSubformats(message, target, a, b))
                return r;
    }
    if (target != qintptr(static_cast<xfBaseViewport*>(this)))
        return 0;
    xfFormatModel* format = GetFormatModel();
    if (!format)
        return 1;
    const auto& events = format->GetTimerEvents();
    for (size_t i = 0; i < events.size();) {
        xfTimerEvent* event = events[i].get();
        if (event->IsDue() && TimerEventExecute(event)) {
            format->RemoveTimerEvent(event);
            continue;
        }
        ++i;
    }
    return 1;
}

int xfFormatViewport::TimerEventExecute(xfModelMessage* message)
{
    auto* event = dynamic_cast<xfTimerEvent*>(message);
    if (!event)
        return 1;
    QWidget* window = GetWindow();
    switch (event->GetKind()) {
    case kKeepAliveKind:
        OnKeepAliveTimer();
        return 0;
    case kAutoEnterKind:
        if (GetFormatModel() && window)
            QCoreApplication::postEvent(window, new xfWindowMessageEvent(xfWM_KEYDOWN, xfVK_RETURN, 0, this));
        return 1;
    case kRefreshKind:
        if (GetFormatModel() && window)
            QCoreApplication::postEvent(window, new xfWindowMessageEvent(xfWM_KEYDOWN, 0xA8, 0, this));
        return 1;
    default:
        return 1;
    }
}

int xfFormatViewport::OnKeepAliveTimer()
{
    xfFormatModel* format = GetFormatModel();
    xfJobModel* job = jobOf(format);
    auto* session = format ? dynamic_cast<xfQuovane400Session*>(format->GetSession()) : nullptr;
    if (!format || !job || !session)
        return 0;
    // Never beside a request of the session: its keep-alive waits for the
    // next period.
    std::unique_lock<std::recursive_mutex> lock(xfGetRequestGuard(), std::try_to_lock);
    if (!lock.owns_lock() || xfRequestIsUnderWay())
        return 0;
    const QString jobKey = format->m_header[xfFormatModel::JobKey];
    QString programKey = format->m_header[xfFormatModel::ProgramKey];
    xfFormatModel* current = job->m_currentFormat ? job->m_currentFormat : job->m_statusFormat;
    if (current && current->GetParentFormat())
        programKey = current->GetParentFormat()->m_header[xfFormatModel::ProgramKey];
    session->SendAlive(job->GetJobName(), jobKey, programKey);
    return 1;
}

namespace {

// The grid pane of the shown subfile `subfile` when it takes the initial
// focus: with no control chosen yet (`haveControl` false), or when the
// subfile asks for the cursor over the cursor priority `orderValue` chosen
// so far; null to leave the choice.
xfBaseViewport* gridPaneForFocus(xfFormatViewport* subfile, bool haveControl, int orderValue)
{
    xfFormatModel* format = subfile ? subfile->GetFormatModel() : nullptr;
    // A subfile's viewport answers its grid pane for its own name.
    xfBaseViewport* pane = format ? subfile->FindComponentByName(format->m_Name) : nullptr;
    if (!pane || pane == subfile)
        return nullptr;
    if (haveControl) {
        auto* model = dynamic_cast<xfSubfileModel*>(format);
        if (!model || !model->HasCursorRequest(orderValue))
            return nullptr;
    }
    return pane;
}

// The first shown dynamic SQL grid ("DSF_" record) of `viewport`'s
// components and their sub-formats, or null.
xfBaseViewport* firstDynamicSqlGrid(const xfFormatViewport* viewport, int depth = 0)
{
    for (int i = 0; viewport && depth < 16 && i < viewport->GetComponentCount(); ++i) {
        xfBaseViewport* component = viewport->GetComponent(i);
        auto* format = component ? dynamic_cast<xfFormatModel*>(component->GetModel()) : nullptr;
        if (!format || !format->IsVisible())
            continue;
        if (auto* sub = dynamic_cast<xfFormatViewport*>(component)) {
            if (xfBaseViewport* grid = firstDynamicSqlGrid(sub, depth + 1))
                return grid;
        } else if (format->m_Name.startsWith(QLatin1String("DSF_")) && component->GetWindow()) {
            return component;
        }
    }
    return nullptr;
}

} // namespace

void xfFormatViewport::FindInitialControl()
{
    xfFormatModel* format = GetFormatModel();
    if (!format)
        return;
    auto* masterViewport = dynamic_cast<xfFormatViewport*>(m_master);
    const bool window = format->m_Type == 6;
    xfFormatViewport* target = masterViewport && !window ? masterViewport : this;
    // A record inside a popup chooses for that popup, not for the screen
    // under it: the nearest owner that shows a window record takes it.
    if (target != this)
        for (xfBaseViewport* owner = m_owner; owner && owner != m_master; owner = owner->GetOwner())
            if (auto* popup = dynamic_cast<xfFormatViewport*>(owner); popup && popup->GetFormatModel()
                && popup->GetFormatModel()->m_Type == 6) {
                target = popup;
                break;
            }
    // The record the last answer names, and the subfile record of a
    // subfile control record; sub-formats search without them.
    xfFormatModel* current = nullptr;
    QString subfileName;
    if (!format->GetParentFormat() || window) {
        m_currentControl = nullptr;
        m_currentOrderValue = 0;
        xfJobModel* job = jobOf(format);
        xfFormatModel* status = job ? job->m_statusFormat : nullptr;
        if (status && status->GetParentFormat())
            status = status->GetTopFormat();
        // The focus belongs to the popup that shows the job's screen.
        if (status && format != status) {
            for (int i = 0; i < GetMovableComponentCount(); ++i) {
                xfFormatViewport* popup = GetMovableComponent(i);
                xfFormatModel* popupFormat = popup ? popup->GetFormatModel() : nullptr;
                if (popupFormat && popupFormat->GetTopFormat() == status) {
                    popup->FindInitialControl();
                    return;
                }
            }
        }
        current = format->FindFormatByName(format->m_header[xfFormatModel::MasterFormatName]);
        if (current && current->m_Type == 4)
            subfileName = current->m_recordName;
    }
    const auto isCurrent = [&](const xfFormatModel* f) { return current && f->m_Name == current->m_Name; };
    // The current record is searched first.
    if (current) {
        for (const Component& c : m_components) {
            auto* sub = dynamic_cast<xfFormatViewport*>(c.viewport.get());
            xfFormatModel* subFormat = sub ? sub->GetFormatModel() : nullptr;
            if (subFormat && subFormat->IsVisible() && isCurrent(subFormat)) {
                sub->FindInitialControl();
                break;
            }
        }
    }
    for (const Component& c : m_components) {
        xfBaseViewport* component = c.viewport.get();
        xfBaseModel* model = component ? component->GetModel() : nullptr;
        if (!model)
            continue;
        if (auto* field = dynamic_cast<xfFieldModel*>(model)) {
            const int type = field->GetControlType();
            // Shown: no display condition (0x2000) that fails on the
            // record's indicators.
            if (!(field->IsVisible() || (type == 1 && !field->IsProtected())) || !field->IsDisplayConditionMet())
                continue;
            // The buttons of a radio or check group compete one by one.
            if (type == 43 || type == 44) {
                auto* group = dynamic_cast<xfFieldViewport*>(component);
                if (!group || field->IsProtected())
                    continue;
                for (xfFieldViewport* button : group->GetChoiceButtons()) {
                    xfFieldModel* choice = button->GetFieldModel();
                    if (!choice || choice->IsProtected() || !choice->IsDisplayed() || button->IsChoiceUnavailable())
                        continue;
                    const int priority = choice->GetCursorPriority();
                    if (!target->m_currentControl || priority > target->m_currentOrderValue) {
                        target->m_currentControl = button;
                        target->m_currentOrderValue = priority;
                    }
                }
                continue;
            }
            if (neverFocused(type) || field->IsProtected())
                continue;
            const int priority = field->GetCursorPriority();
            if (type == 59 && priority == 0)
                continue;
            if (!target->m_currentControl || priority > target->m_currentOrderValue) {
                target->m_currentControl = component;
                target->m_currentOrderValue = priority;
            }
        } else if (auto* sub = dynamic_cast<xfFormatViewport*>(component); sub && model->IsVisible()) {
            auto* subFormat = static_cast<xfFormatModel*>(model);
            if (isCurrent(subFormat))
                continue;
            if (subFormat->m_Type != 2) {
                sub->FindInitialControl();
            } else if (!subfileName.isEmpty() && subFormat->m_Name == subfileName && sub->GetComponentCount() > 0) {
                if (xfBaseViewport* pane = gridPaneForFocus(sub, target->m_currentControl.get() != nullptr,
                                                               target->m_currentOrderValue)) {
                    target->m_currentControl = pane;
                }
            }
        }
    }
}

void xfFormatViewport::SetCurrentControl()
{
    xfTrace(QStringLiteral("xfFormatViewport::SetCurrentControl()"));
    xfFormatModel* format = GetFormatModel();
    if (format && (!m_master || format->m_Type == 6)) {
        FindInitialControl();
        // A screen without a field to type in gives the keys to its dynamic
        // SQL grid, so that they scroll its rows rather than fall on the form.
        if (!m_currentControl)
            m_currentControl = firstDynamicSqlGrid(this);
        if (m_currentControl) {
            GotoControl(m_currentControl->GetWindow());
            if (auto* field = dynamic_cast<xfFieldViewport*>(m_currentControl.get()))
                field->SetControlFocus();
            else if (QWidget* w = m_currentControl->GetWindow())
                w->setFocus(Qt::OtherFocusReason);
        }
    }
    xfTrace(QStringLiteral("xfFormatViewport::SetCurrentControl(END)"));
}
