/*
 * Decides who handles a command id and keeps menu items in step with that decision. The search
 * goes from the command view to its document, then to the frame's commands and last to the
 * application's. The first that claims the id ends it, even if the command is disabled there.
 * xfRouteCommand and xfUpdateCommandAction must keep the same order, or an item's state would
 * describe a different handler from the one that runs.
 */
#include "shell/xfCommandRouting.h"

#include "shell/xfBaseWinApp.h"
#include "shell/xfDoc.h"
#include "shell/xfFormView.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameCommands.h"

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QWidget>

namespace {

xfApplicationCommands* g_appCommands = nullptr;

xfMainFrameCommands* frameCommands(xfMainFrame* frame)
{
    // A null frame falls back to the application's main window; with neither, the result is null
    // and the callers skip the frame step.
    if (!frame)
        if (xfBaseWinApp* app = xfGetApp())
            frame = app->GetMainWindow();
    return frame ? xfGetMainFrameCommands(*frame) : nullptr;
}

} // namespace

void xfSetApplicationCommands(xfApplicationCommands* commands)
{
    g_appCommands = commands;
}

xfFormView* xfCommandView()
{
    // Walks up from the focused control, so the view that holds the focus wins; ActiveView is
    // asked only when no ancestor is a form view.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* view = qobject_cast<xfFormView*>(w))
            return view;
    return xfFormView::ActiveView();
}

bool xfRouteCommand(xfMainFrame* mainFrame, int id, const QPoint& at)
{
    if (xfFormView* view = xfCommandView()) {
        if (view->HandlesCommand(id)) {
            if (view->IsCommandEnabled(id))
                view->OnCommand(id);
            return true;
        }
        if (xfDoc* document = view->GetDocument(); document && document->HandlesCommand(id)) {
            if (document->IsCommandEnabled(id))
                document->OnCommand(id);
            return true;
        }
    }
    if (xfMainFrameCommands* frame = frameCommands(mainFrame); frame && frame->HandlesCommand(id)) {
        // UpdateCommand reports through an action, so a throw-away one takes its answer. A new
        // QAction is enabled, so the command runs unless UpdateCommand disables it.
        QAction probe;
        frame->UpdateCommand(id, &probe);
        if (probe.isEnabled())
            frame->OnCommand(id, at);
        return true;
    }
    if (g_appCommands && g_appCommands->HandlesCommand(id)) {
        if (g_appCommands->IsCommandEnabled(id))
            g_appCommands->OnCommand(id);
        return true;
    }
    return false;
}

void xfUpdateCommandAction(xfMainFrame* mainFrame, int id, QAction* action)
{
    if (!action)
        return;
    // Items the frame takes out of its menu stay out, whoever handles them.
    if (xfMainFrameCommands::IsRemovedItem(id)) {
        action->setVisible(false);
        action->setEnabled(false);
        return;
    }
    if (xfFormView* view = xfCommandView()) {
        if (view->HandlesCommand(id)) {
            action->setEnabled(view->IsCommandEnabled(id));
            view->UpdateCommandCheck(id, action);
            return;
        }
        if (xfDoc* document = view->GetDocument(); document && document->HandlesCommand(id)) {
            action->setEnabled(document->IsCommandEnabled(id));
            return;
        }
    }
    if (xfMainFrameCommands* frame = frameCommands(mainFrame); frame && frame->HandlesCommand(id)) {
        // Enabled first because the action may still be grey from an earlier update.
        action->setEnabled(true);
        frame->UpdateCommand(id, action);
        return;
    }
    if (g_appCommands && g_appCommands->HandlesCommand(id)) {
        action->setEnabled(g_appCommands->IsCommandEnabled(id));
        return;
    }
    action->setEnabled(false);
}

void xfUpdateCommandActions(xfMainFrame* frame, QWidget* widget)
{
    if (!widget)
        return;
    for (QAction* action : widget->actions()) {
        bool ok = false;
        // The object name doubles as the command id: "9054" updates command 9054, while an action
        // whose name is no positive number is handled only if it opens a sub-menu.
        const int id = action->objectName().toInt(&ok);
        if (ok && id > 0) {
            xfUpdateCommandAction(frame, id, action);
        } else if (QMenu* sub = action->menu()) {
            // A sub-menu whose items are all greyed is greyed itself: it
            // would open on nothing the user can choose.
            xfUpdateCommandActions(frame, sub);
            bool any = false;
            for (const QAction* item : sub->actions())
                any = any || (!item->isSeparator() && item->isEnabled() && item->isVisible());
            action->setEnabled(any);
        }
    }
}
