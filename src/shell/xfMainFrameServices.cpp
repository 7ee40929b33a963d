#include "shell/xfMainFrameServices.h"
#include "shell/core/xfTextSpeaker.h"
#include "environment/ui/xf400UIEnvironmentControl.h"

#include "bars/xfBarButton.h"
#include "bars/xfCmdSrvBar.h"
#include "bars/xfFKeysBar.h"
#include "bars/xfMenuView.h"
#include "bars/xfOptionsBar.h"
#include "bars/xfWorkspaceWindow.h"
#include "environment/xf400EnvironmentControl.h"
#include "model/xfSflSetting.h"
#include "model/xfSubfileModel.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameCommands.h"
#include "shell/xfOutputControlBar.h"
#include "shell/xfServicesToolBar.h"
#include "subfile/xfSflSettingsBar.h"
#include "subfile/xfSubfileControl.h"

#include <QApplication>
#include <QPointer>

namespace {

// The command bars the frame shows, by bar id (null once a bar is gone).
QPointer<xfCmdSrvBar>* commandBarSlot(int barId)
{
    static QPointer<xfCmdSrvBar> bars[3];
    switch (barId) {
    case xfMainFrame::IdCmdSrvBar: return &bars[0];
    case xfMainFrame::IdFKeysBar: return &bars[1];
    case xfMainFrame::IdOptionsBar: return &bars[2];
    default: return nullptr;
    }
}

} // namespace

QWidget* xfMainFrameParts::CreateBarContent(int barId, QWidget* parent)
{
    if (barId == xfMainFrame::IdToolBar)
        return new xfServicesToolBar(parent);
    if (barId == xfMainFrame::IdOutputBar)
        return new xfOutputControlBar(parent);
    if (barId == xfMainFrame::IdSflSettingsBar)
        return new xfSflSettingsBar(parent);
    if (barId == xfMainFrame::IdWorkspaceBar) {
        // The items run through the frame's commands, installed after the bars.
        auto* workspace = new xfWorkspaceWindow(parent);
        QPointer<QWidget> frame(parent);
        workspace->GetMenuView()->SetRunCallback(
            [frame](xfMenuNode* node, void*) {
                if (auto* main = qobject_cast<xfMainFrame*>(frame.data()))
                    if (xfMainFrameCommands* commands = xfGetMainFrameCommands(*main))
                        commands->RunMenuNode(node);
            },
            parent);
        return workspace;
    }
    QPointer<xfCmdSrvBar>* slot = commandBarSlot(barId);
    if (!slot)
        return nullptr;
    xfCmdSrvBar* bar = nullptr;
    if (barId == xfMainFrame::IdFKeysBar)
        bar = new xfFKeysBar(parent);
    else if (barId == xfMainFrame::IdOptionsBar)
        bar = new xfOptionsBar(parent);
    else
        bar = new xfCmdSrvBar(parent);
    // The bars follow the environment: its active job and its screens.
    xfGetEnvironment()->AddObserver(bar);
    // The main frame's bars keep their slot while a session window of its
    // own shows bars of the same ids beside them.
    if (!*slot)
        *slot = bar;
    return bar;
}

bool xfMainFrameParts::BarHasContent(int barId) const
{
    const QPointer<xfCmdSrvBar>* slot = commandBarSlot(barId);
    return slot && *slot && (*slot)->GetButtonInfoCount() > 0;
}

xfCmdSrvBar* xfMainFrameParts::GetCommandBar(int barId) const
{
    const QPointer<xfCmdSrvBar>* slot = commandBarSlot(barId);
    return slot ? slot->data() : nullptr;
}

void xfMainFrameParts::TimerStep(xfMainFrame&) {}

void xfMainFrameParts::AttachSubfileSettings(QWidget* content, void* subfileControl, void* subfile)
{
    // The bar works on the grid and edits the setting it was shown for
    // (none: a new one).
    auto* bar = qobject_cast<xfSflSettingsBar*>(content);
    if (!bar)
        return;
    // The frame hands plain pointers: only a grid that lives, and a setting
    // of its own subfile's list, are taken (the addresses are compared,
    // never followed).
    xfSubfileControl* grid = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* candidate = dynamic_cast<xfSubfileControl*>(widget);
            candidate && static_cast<void*>(candidate) == subfileControl) {
            grid = candidate;
            break;
        }
    xfSflSetting* setting = nullptr;
    if (xfSubfileModel* model = grid ? grid->GetSubfileModel() : nullptr) {
        const xfSflSettingList& list = model->GetSettingsA();
        for (qsizetype i = 0; i < list.GetSize(); ++i)
            if (static_cast<void*>(list.GetAt(i)) == subfile)
                setting = list.GetAt(i);
    }
    bar->AttachGrid(grid);
    bar->AttachSubfile(setting);
    bar->UpdateActionButtons();
    bar->ShowFirstSetting();
}

void xfMainFrameParts::InstallCommands(xfMainFrame& frame)
{
    xfInstallMainFrameCommands(frame);
}

void xfMainFrameParts::SetBarRelayout(int barId, bool on)
{
    if (xfCmdSrvBar* bar = GetCommandBar(barId))
        bar->SetRelayout(on);
}

bool xfMainFrameParts::IsSubfileSettingsAutoHide(const QWidget*) const
{
    return false;
}

void xfMainFrameParts::ShowFieldHelp(xfBaseModel* field)
{
    // The running help agent follows the field the user is on.
    if (xf400UIEnvironmentControl* ui = xfGetUIEnvironment())
        ui->ShowFieldHelp(field);
}

void xfMainFrameParts::ForgetSpokenText()
{
    // The same text is spoken again when the user comes back.
    xfForgetSpokenText();
}

namespace {
xfSessionViewServices* g_views = nullptr;
xfMainFrameParts* g_parts = nullptr;
} // namespace

xfSessionViewServices& xfGetSessionViewServices()
{
    static xfSessionViewServices quiet;
    return g_views ? *g_views : quiet;
}

void xfSetSessionViewServices(xfSessionViewServices* services)
{
    g_views = services;
}

xfMainFrameParts& xfGetMainFrameParts()
{
    static xfMainFrameParts quiet;
    return g_parts ? *g_parts : quiet;
}

void xfSetMainFrameParts(xfMainFrameParts* parts)
{
    g_parts = parts;
}
