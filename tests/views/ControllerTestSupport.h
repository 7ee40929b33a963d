#pragma once

// What the controller tests share: a minimal input control for code 1 (a
// line edit that offers its events to its field viewport first, as every
// field control does), a root viewport that records the operations the
// controller calls on it, and a controller that records its submissions.

#include "controls/xfFieldViewport.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfControlFactory.h"
#include "views/xfController.h"
#include "views/xfFormatController.h"
#include "views/xfFormatViewport.h"

#include <QLineEdit>

#include <memory>
#include <vector>

namespace qv::test {

class TestInputControl : public QLineEdit, public xfFieldViewport
{
public:
    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override
    {
        QWidget* parent = owner ? owner->GetWindow() : nullptr;
        if (!field || !parent)
            return false;
        SetModel(field);
        SetOwner(owner);
        setParent(parent);
        xfFormatModel* format = GetOwningFormat();
        setObjectName(format ? format->m_Name + field->m_Name : field->m_Name);
        const xfPixelRect& r = field->GetPixelRect();
        setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
        Create(this, owner);
        return true;
    }
    QWidget* GetSelfWidget() override { return this; }

protected:
    bool event(QEvent* event) override
    {
        if (m_model && OnControlMessage(event))
            return true;
        return QLineEdit::event(event);
    }
};

// Registers the test input control for the edit class while it lives; the
// maker it replaced (the real edit control, where one is registered) comes
// back after it, so the next test of the same program gets real edits.
class InputControlRegistration
{
public:
    InputControlRegistration() : m_previous(xfFindFieldControl(xfControlClass::Edit))
    {
        xfRegisterFieldControl(xfControlClass::Edit, [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<TestInputControl>();
        });
    }
    ~InputControlRegistration() { xfRegisterFieldControl(xfControlClass::Edit, m_previous); }
    InputControlRegistration(const InputControlRegistration&) = delete;
    InputControlRegistration& operator=(const InputControlRegistration&) = delete;

private:
    xfFieldControlMaker m_previous;
};

struct Submission
{
    int key;
    int modifiers;
    int keyValue;
    bool operator==(const Submission&) const = default;
};

// Records every submission of every controller it makes, while it lives.
class RecordingControllers
{
public:
    class Controller : public xfFormatController
    {
    public:
        explicit Controller(std::vector<Submission>& log) : m_log(log) {}
        int Submit(int key, int modifiers, int keyValue) override
        {
            m_log.push_back({key, modifiers, keyValue});
            return 1;
        }

    private:
        std::vector<Submission>& m_log;
    };

    RecordingControllers()
    {
        xfSetFormatControllerFactory([this](xfBaseViewport&) -> std::unique_ptr<xfViewportController> {
            return std::make_unique<Controller>(submissions);
        });
    }
    ~RecordingControllers() { xfSetFormatControllerFactory({}); }

    std::vector<Submission> submissions;
};

// A root viewport that records what the controller asks of it; moving the
// focus to a control gives that control's window the focus (and records it:
// an offscreen window that is not active takes no focus).
class RecordingViewport : public xfFormatViewport
{
public:
    int OnUnhandledFunctionKey(int key, int modifiers) override
    {
        unhandled.push_back({key, modifiers, 0});
        return 0;
    }
    void GotoControl(QWidget* window) override
    {
        ++gotos;
        lastGoto = window;
        if (window)
            window->setFocus(Qt::OtherFocusReason);
    }
    void ExecuteToolbarCommand(int id) override { calls.push_back(id); }
    void ShowVideoCustomization() override { calls.push_back(9208); }
    void ManageFieldDefaults() override { calls.push_back(9209); }
    void ShowHelp(int kind) override { calls.push_back(kind ? 9211 : 9207); }
    void SetFontSize(int command) override { calls.push_back(command); }
    void ResetTitles(int, int) override { calls.push_back(9254); }
    void ResetIgnoredFields(int, int) override { calls.push_back(9257); }
    void ApplyFieldDefaults() override
    {
        ++defaultsApplied;
        defaultsFlagSeen = m_defaultsInProgress;
    }

    std::vector<Submission> unhandled;
    std::vector<int> calls; // the commands that reached the viewport
    int gotos = 0;
    QWidget* lastGoto = nullptr;
    int defaultsApplied = 0;
    int defaultsFlagSeen = 0;
};

// A field of one row on the format (an input field unless told otherwise).
inline xfFieldModel* addInputField(xfFormatModel& format, const QString& name, int x, int y, int width,
                                   int controlType = 1)
{
    auto field = std::make_unique<xfFieldModel>(name, QLatin1Char('A'));
    field->DefW().m_XPos = x;
    field->DefW().m_YPos = y;
    field->DefW().m_Width = width;
    field->DefW().m_Height = 1;
    field->DefW().m_Length = width;
    field->DefW().m_ControlType = controlType;
    xfFieldModel* raw = field.get();
    format.AddMember(field.release());
    return raw;
}

// A sub-format 80 columns wide at line `y`, marked displayed unless told not.
inline xfFormatModel* addSubformat(xfFormatModel& owner, const QString& name, int y, int height,
                                   bool displayed = true)
{
    auto format = std::make_unique<xfFormatModel>();
    format->SetName(name);
    format->m_Type = 1;
    format->SetX(1);
    format->SetY(y);
    format->SetWidth(80);
    format->SetHeight(height);
    if (displayed)
        format->SetDisplayed(1);
    xfFormatModel* raw = format.get();
    owner.AddMember(format.release());
    return raw;
}

// A recording root viewport over `root` in `host`, on 7 x 16 cells, with its
// components made and shown.
inline std::unique_ptr<RecordingViewport> showRecordingViewport(QWidget& host, xfFormatModel& root)
{
    auto viewport = std::make_unique<RecordingViewport>();
    viewport->Create(&host, nullptr);
    viewport->SetModel(&root);
    viewport->SetCellSize(7, 16);
    viewport->CreateComponents();
    viewport->ShowViewport();
    host.show();
    return viewport;
}

} // namespace qv::test
