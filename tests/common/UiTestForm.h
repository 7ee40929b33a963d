#pragma once

#include "model/xfFormatModel.h"
#include "views/xfFormInterface.h"
#include "views/xfFormatViewport.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace qv::test {

// A shown whole-screen standard format (80 x 24 at column 1, row 1).
inline void setUpScreenFormat(xfFormatModel& format, const QString& name)
{
    format.SetName(name);
    format.m_Type = 1;
    format.SetX(1);
    format.SetY(1);
    format.SetWidth(80);
    format.SetHeight(24);
    format.SetDisplayed(1);
}

// The top-level form of a format shown in a plain host widget: moving on
// or back puts the focus on the next or previous field control in
// component order (sub-formats depth first) and counts the calls.
class UiTestForm : public xfFormInterface
{
public:
    UiTestForm(xfFormatViewport& root, QWidget* window)
        : m_root(root)
        , m_window(window)
    {
        root.SetFormInterface(this);
    }
    ~UiTestForm() override { m_root.SetFormInterface(nullptr); }

    void MoveToNextControl() override
    {
        ++next;
        step(+1);
    }
    void MoveToPreviousControl() override
    {
        ++previous;
        step(-1);
    }
    QWidget* GetFormWindow() const override { return m_window; }

    // The field controls in component order.
    std::vector<QWidget*> Controls() const
    {
        std::vector<QWidget*> out;
        collect(m_root, out);
        return out;
    }
    QWidget* Current() const { return m_current; }

    int next = 0;
    int previous = 0;

private:
    static void collect(const xfFormatViewport& format, std::vector<QWidget*>& out)
    {
        for (int i = 0; i < format.GetComponentCount(); ++i) {
            xfBaseViewport* c = format.GetComponent(i);
            if (auto* sub = dynamic_cast<xfFormatViewport*>(c))
                collect(*sub, out);
            else if (QWidget* w = c ? c->GetSelfWidget() : nullptr)
                out.push_back(w);
        }
    }
    void step(int direction)
    {
        const std::vector<QWidget*> controls = Controls();
        if (controls.empty())
            return;
        int index = -1;
        for (size_t i = 0; i < controls.size(); ++i)
            if (controls[i]->hasFocus() || controls[i] == m_current)
                index = int(i);
        const int n = int(controls.size());
        index = index < 0 ? (direction > 0 ? 0 : n - 1) : (index + direction + n) % n;
        m_current = controls[size_t(index)];
        m_current->setFocus(Qt::TabFocusReason);
    }

    xfFormatViewport& m_root;
    QWidget* m_window;
    QWidget* m_current = nullptr;
};

// Shows `format` in `viewport` on `host` and brings the host up; `filter`
// (when given) sees the host's messages after the format's controller, so
// it sees each message before the controller takes it. Answers the form the
// field controls move the focus through; the caller waits for the window.
inline std::unique_ptr<UiTestForm> showFormatInHost(QWidget& host, xfFormatViewport& viewport, xfFormatModel& format,
                                                    QObject* filter)
{
    viewport.Create(&host, nullptr);
    if (filter)
        host.installEventFilter(filter);
    viewport.SetModel(&format);
    viewport.OnInitialUpdate();
    viewport.ShowViewport();
    auto form = std::make_unique<UiTestForm>(viewport, &host);
    host.show();
    host.activateWindow();
    return form;
}

} // namespace qv::test
