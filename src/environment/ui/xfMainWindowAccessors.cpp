/*
 * Finds the main frame and its docked bars for the rest of the program, and acts on them for
 * sessions, menus and viewport commands. The frame lookups lead to xfGetMainWnd, and the bar
 * lookups start from the frame it yields, giving null when the frame, the bar or the expected
 * content class is absent. Several actions depend on m_MainFrameVersion: in the tabbed layout they
 * leave the bars alone or notify the environment's observers instead. Viewport command updates
 * share an action counter and a request guard with work started on a detached thread. The closing
 * methods walk session documents, reload the host menu and pass a code to the observers of the
 * current subfile.
 */
#include "environment/ui/xfMainWindowAccessors.h"

#include "bars/xfBarButton.h"
#include "bars/xfCmdSrvBar.h"
#include "bars/xfCommandBarServices.h"
#include "bars/core/xfMenuModel.h"
#include "bars/xfFKeysBar.h"
#include "bars/xfMenuView.h"
#include "bars/xfOptionsBar.h"
#include "bars/xfWorkspaceWindow.h"
#include "controls/xfFieldViewport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfEnvironmentLocks.h"
#include "environment/xfSessionConfig.h"
#include "model/xfFieldModel.h"
#include "model/xfModelMessage.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfBaseWinApp.h"
#include "shell/xfChildFrame.h"
#include "shell/xfDoc.h"
#include "shell/xfFormView.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameServices.h"
#include "shell/xfMultiDocTemplate.h"

#include <QApplication>
#include <QDockWidget>
#include <QLayout>
#include <QPointer>
#include <QStatusBar>

#include <thread>

namespace {

constexpr int kTabbedLayout = 7;

bool isTabbedLayout()
{
    return xfGetEnvironment()->m_MainFrameVersion == kTabbedLayout;
}

// The content of a bar of the main frame while its window exists.
QWidget* barContent(int id)
{
    xfMainFrame* frame = xfGetMainFrame();
    QDockWidget* bar = frame ? frame->GetBar(id) : nullptr;
    return bar ? bar->widget() : nullptr;
}

} // namespace

// The application's own main window wins, whatever its class. The fallback scan skips frames that
// are closing and frames of top-level sessions, so it can return null while such windows are still
// open.
QMainWindow* xfGetMainWnd()
{
    if (xfBaseWinApp* app = xfGetApp(); app && app->GetMainWindow())
        return app->GetMainWindow();
    // Without the application object (tests), the one main frame shown.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<xfMainFrame*>(widget);
            frame && !frame->IsClosing() && !frame->IsTopLevelSession())
            return frame;
    return nullptr;
}

QMainWindow* xfGetMainWindow()
{
    return xfGetMainWnd();
}

// The cast gives null when the main window is a QMainWindow of another class, so callers must
// treat that case like having no frame.
xfMainFrame* xfGetBaseMainFrame()
{
    return qobject_cast<xfMainFrame*>(xfGetMainWnd());
}

xfMainFrame* xfGetMainFrame()
{
    return xfGetBaseMainFrame();
}

xfBaseWinApp* xfGetBaseWinApp()
{
    return xfGetApp();
}

QDockWidget* xfGetSflSettingsBar()
{
    xfMainFrame* frame = xfGetMainFrame();
    return frame ? frame->GetSubfileSettingsBar() : nullptr;
}

QDockWidget* xfGetSubfileSettingsBar()
{
    return xfGetSflSettingsBar();
}

xfCmdSrvBar* xfGetCmdSrvBar()
{
    xfMainFrame* frame = xfGetMainFrame();
    QDockWidget* bar = frame ? frame->GetBar(xfMainFrame::IdCmdSrvBar) : nullptr;
    // A hidden bar counts as absent, which also stops the viewport updates below. isHidden() tells
    // of the bar's own state: a bar not hidden itself still counts while its frame is not on
    // screen.
    if (!bar || bar->isHidden())
        return nullptr;
    return qobject_cast<xfCmdSrvBar*>(bar->widget());
}

xfCmdSrvBar* xfGetCommandsBar()
{
    return xfGetCmdSrvBar();
}

QStatusBar* xfGetStatusBar()
{
    xfMainFrame* frame = xfGetMainFrame();
    return frame ? frame->statusBar() : nullptr;
}

// Unlike xfGetCmdSrvBar, this finds the content of a hidden bar too, so xfResetOptionsBar also
// clears a bar that is not shown.
xfOptionsBar* xfGetOptionsBar()
{
    return qobject_cast<xfOptionsBar*>(barContent(xfMainFrame::IdOptionsBar));
}

xfWorkspaceWindow* xfGetWorkspaceWindow()
{
    return qobject_cast<xfWorkspaceWindow*>(barContent(xfMainFrame::IdWorkspaceBar));
}

// Only the sign of n matters: each positive call pushes one wait cursor and each negative call
// pops one, so calls must come in pairs. For example, 2 followed by -1 is balanced. Zero does
// nothing, and neither does a negative call with no override cursor set.
void xfDoWaitCursor(int n)
{
    if (n > 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (n < 0 && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void xfHideSflSettingsBar()
{
    if (xfMainFrame* frame = xfGetMainFrame())
        frame->ShowSubfileSettingsBar(nullptr, 0, 0, 0, false, nullptr);
}

void xfResetOptionsBar()
{
    if (isTabbedLayout())
        return;
    if (xfOptionsBar* bar = xfGetOptionsBar()) {
        bar->ResetBar();
        bar->DestroyScrollButtons();
        bar->RemoveAllButtonInfos();
    }
}

void xfRefreshFKeysBar()
{
    if (isTabbedLayout() || !xfGetMainFrame())
        return;
    if (xfFKeysBar* bar = xfGetFKeysBar()) {
        bar->ResetBar();
        bar->DestroyScrollButtons();
        bar->RemoveAllButtonInfos();
    }
}

void xfShowWorkspaceWindow(bool show)
{
    if (!xfGetWorkspaceWindow())
        return;
    // The workspace window is reached only through the main frame, so once it was found the frame
    // exists and needs no check here. The dock is switched, not its content.
    if (QDockWidget* bar = xfGetMainFrame()->GetBar(xfMainFrame::IdWorkspaceBar))
        bar->setVisible(show);
}

// Returns 1 only when a visible active session frame was laid out again. The tabbed layout sends
// the message and returns 0.
int xfRecalcActiveSessionLayout()
{
    if (isTabbedLayout()) {
        // The message lives on the stack, so observers may use it only during the call.
        xfShowMessage show(2);
        xfGetEnvironment()->UpdateAllObservers(nullptr, &show);
        return 0;
    }
    xfFormView* view = xfFormView::ActiveView();
    QWidget* window = view ? static_cast<QWidget*>(view->GetFrame()) : nullptr;
    if (!window || !window->isVisible())
        return 0;
    // activate() redoes a pending layout at once, while updateGeometry() only tells the parent
    // layout that the size hints may have changed.
    if (window->layout())
        window->layout()->activate();
    window->updateGeometry();
    return 1;
}

// This query has a side effect: in the tabbed layout it notifies the observers and answers 0,
// whatever the window's state.
int xfIsWorkspaceWindowVisible()
{
    if (isTabbedLayout()) {
        xfShowMessage show(2);
        xfGetEnvironment()->UpdateAllObservers(nullptr, &show);
        return 0;
    }
    QWidget* window = xfGetWorkspaceWindow();
    // isVisibleTo() ignores whether the frame itself is on screen, so a hidden main frame does not
    // turn the answer to 0.
    return window && window->isVisibleTo(xfGetMainFrame()) ? 1 : 0;
}

xfMenuNode* xfFindDefaultMenuNode()
{
    xfWorkspaceWindow* window = xfGetWorkspaceWindow();
    return window ? window->GetMenuView()->GetMenuModel().FindDefaultNode() : nullptr;
}

void xfShowMenuSearchPrompt()
{
    if (xfWorkspaceWindow* window = xfGetWorkspaceWindow())
        window->ShowSearchPrompt();
}

// The counter tells an outermost update from a nested or overlapping one. Starting at 0, the first
// call raises it to 1 and runs FindToolbarCommand; a call made from within that sees 2, refreshes
// the bar only and lowers it to 1 again. The decrement must be reached whether or not the lock was
// taken, or later calls would never see 1.
void xfUpdateViewportCommands(xfFieldViewport* viewport)
{
    if (!viewport || !xfGetCmdSrvBar())
        return;
    xf400EnvironmentControl* env = xfGetEnvironment();
    ++env->m_actionCounter;
    // If another thread holds the guard, the update is skipped instead of making this thread wait.
    // The mutex is recursive, so a thread that already holds it gets through.
    std::unique_lock<std::recursive_mutex> lock(xfGetRequestGuard(), std::try_to_lock);
    if (lock.owns_lock()) {
        xfRefreshCmdSrvBar();
        env->m_guardFlag = 1;
        if (env->m_actionCounter.load() == 1)
            viewport->FindToolbarCommand();
        env->m_guardFlag = 0;
    }
    --env->m_actionCounter;
}

// Adds the buttons once, for as long as m_standardButtonsMark stays set. The result is 0 on every
// path, so it does not tell whether buttons were added. The order is fixed as Delete, Edit, Print,
// Inquiry, then Query; with only print and remove enabled, Delete still comes before Print. Query
// needs QVENAQ and a library name strictly after "QUOV4R0500", so that name itself gets no button.
int xfCreateViewportButtons(xfFieldViewport* viewport, const xfStandardActions& actions)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!viewport || env->m_standardButtonsMark)
        return 0;
    xfRefreshCmdSrvBar();
    const std::pair<bool, xfCommandKind> kinds[] = {{actions.remove, xfCommandKind::Delete},
                                                    {actions.edit, xfCommandKind::Edit},
                                                    {actions.print, xfCommandKind::Print},
                                                    {actions.inquiry, xfCommandKind::Inquiry}};
    for (const auto& [enabled, kind] : kinds)
        if (enabled)
            xfAddCommandButton(xfMakeKindButton(kind));
    // Libraries are named by release ("QUOV4R0500"): text order is release order.
    if (xfCurrentSessionConfig().QVENAQ && env->GetGatewayLibrary() > QLatin1String("QUOV4R0500"))
        xfAddCommandButton(xfMakeKindButton(xfCommandKind::Query));
    xfRefreshFKeysBar();
    env->m_shellValue = 1;
    env->m_standardButtonsMark = 1;
    return 0;
}

// --- the viewport command helpers ------------------------------------------

void xfMainWindowCommandHelpers::RefreshCmdSrvBar()
{
    if (!isTabbedLayout() && xfGetCmdSrvBar())
        xfRefreshCommandsBar();
}

// The guarded action begins on the calling thread and is finished by the worker, so the two calls
// must stay paired. The thread is detached: nothing waits for it, and it may outlive the caller's
// request.
void xfMainWindowCommandHelpers::StartViewportThread(const xfViewportCommandRequest& request)
{
    xfBeginGuardedAction();
    RefreshCmdSrvBar();
    // The worker holds only the copies; the field is looked at again on the
    // user-interface thread, and only while its window lives.
    std::thread([request] {
        // This callback refers to the worker's own copy of the request, so it must not be kept
        // beyond the worker's run. The queued lambda runs later on the application's thread and
        // therefore copies the target.
        xfFinishGuardedAction([&request] {
            QMetaObject::invokeMethod(
                qApp,
                [target = request.target] {
                    if (auto* viewport = dynamic_cast<xfFieldViewport*>(target.data()))
                        viewport->FindToolbarCommand();
                },
                Qt::QueuedConnection);
        });
    }).detach();
}

void xfMainWindowCommandHelpers::UpdateViewportCommandsOnFocus(xfFieldViewport* viewport)
{
    xfUpdateViewportCommands(viewport);
}

void xfInstallMainWindowCommandHelpers()
{
    // The helper object is static because its address is handed out and must outlive this call.
    // Installing again passes the same object.
    static xfMainWindowCommandHelpers helpers;
    xfSetViewportCommandHelpers(&helpers);
}

// --- session documents -----------------------------------------------------

int xf400UIEnvironmentControl::GetSessionCount() const
{
    auto* sessions = dynamic_cast<xfMultiDocTemplate*>(m_workbookTemplate);
    return sessions ? sessions->GetDocumentCount() : 0;
}

// Last means last in the template's document order, not last used. Documents without views are
// passed over: if the third of three has none, the first view of the second is returned.
QWidget* xf400UIEnvironmentControl::GetLastSessionView() const
{
    auto* sessions = dynamic_cast<xfMultiDocTemplate*>(m_workbookTemplate);
    QWidget* last = nullptr;
    for (int i = 0; sessions && i < sessions->GetDocumentCount(); ++i) {
        xfDoc* document = sessions->GetDocument(i);
        const std::vector<xfFormView*> views = document ? document->GetViews() : std::vector<xfFormView*>();
        if (!views.empty())
            last = views.front();
    }
    return last;
}

// --- the host menu ---------------------------------------------------------

void xf400UIEnvironmentControl::ReloadHostMenu(int force)
{
    xfWorkspaceWindow* window = xfGetWorkspaceWindow();
    if (!window)
        return;
    xfMenuView* tree = window->GetMenuView();
    xfMenuModel& model = tree->GetMenuModel();
    // The download comes first because it settles the menu file path; the tree must have that path
    // before its nodes are dropped and loaded again.
    model.LoadFromHost(xfGetEnvironment()->GetInformationSystem(), xfCurrentSessionConfig(), force != 0);
    // The tree shows the file the download filled (the local menu keeps
    // its own when the host names none).
    if (!model.GetMenuFilePath().isEmpty())
        tree->SetMenuFile(model.GetMenuFilePath());
    model.DeleteAllNodes();
    tree->ReloadMenu();
    if (xfMainFrame* frame = xfGetMainFrame()) {
        // The frame keeps a separate model, which would still hold the old entries if only the
        // tree were reloaded. It takes the tree's file, since the model's path may be empty.
        xfMenuModel& typed = frame->GetUserMenu();
        typed.DeleteAllNodes();
        typed.LoadMenuFile(tree->GetMenuFile());
    }
}

namespace {

// The subfile model of a format's first dynamic SQL field (kind 47) that
// holds one: its grid keeps the model beside the field, named after it.
xfFormatModel* dynamicSqlSubfileOf(xfFormatModel& format)
{
    const xfBaseModelList& members = format.GetMembers();
    for (qsizetype i = 0; i < members.GetCount(); ++i) {
        auto* field = dynamic_cast<xfFieldModel*>(members.GetAt(i));
        if (!field || field->GetControlType() != 47)
            continue;
        // A field named "ABC" is matched with the subfile model "DSF_ABC". The members are
        // searched from the start, so the model may stand before or after its field. Without a
        // match, the search goes on to the next field of kind 47.
        const QString name = QStringLiteral("DSF_") + field->m_Name;
        for (qsizetype j = 0; j < members.GetCount(); ++j) {
            auto* model = dynamic_cast<xfFormatModel*>(members.GetAt(j));
            if (model && model->IsSubfile() && model->m_Name == name)
                return model;
        }
    }
    return nullptr;
}

} // namespace

// The target is the active or main format when that is itself a subfile; otherwise it is looked up
// among the screen's members. Without a target the code is dropped silently.
void xf400UIEnvironmentControl::SendSubfileMessage(int code)
{
    auto* job = dynamic_cast<xfJobModel*>(m_activeSessionJob);
    xfFormatModel* format = xfCmdSrvBar::ActiveOrMainFormat(job);
    if (!format)
        return;
    xfFormatModel* target = format->IsSubfile() ? format : nullptr;
    if (!target) {
        // The subfile of the screen: the window's when one is open, else the
        // one under the job's own format's screen.
        xfFormatModel* own = job->GetRootFormat();
        xfFormatModel* screen = job->GetWindowFormat();
        if (!screen && own)
            screen = own->GetParentFormat() ? own->GetParentFormat() : own;
        if (!screen || !screen->m_hasSubfile)
            return;
        const xfBaseModelList& members = screen->GetMembers();
        for (qsizetype i = 0; !target && i < members.GetCount(); ++i) {
            auto* child = dynamic_cast<xfFormatModel*>(members.GetAt(i));
            if (!child || !screen->IsShownFormatName(child->m_Name))
                continue;
            // The first shown member that yields a subfile wins. A plain format without a dynamic
            // SQL subfile leaves the target null, so the loop moves on.
            target = child->IsSubfile() ? child : dynamicSqlSubfileOf(*child);
        }
    }
    if (!target)
        return;
    xfSubfileMessage message(code);
    target->UpdateAllObservers(nullptr, &message);
}
