#pragma once

// How models, views, controls and dialogs reach the main window and its
// bars without knowing the shell's classes, and the helpers that keep the
// command bars in step with the field that has the focus. Every accessor
// answers null while the object does not exist (before the main window is
// made, or while a bar has no window); the helpers then do nothing.

#include "views/xfViewportHelpers.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class QMainWindow;
class QStatusBar;
class QDockWidget;
class QWidget;
class xfBaseWinApp;
class xfCmdSrvBar;
class xfFieldViewport;
class xfFKeysBar;
class xfMainFrame;
class xfMenuNode;
class xfOptionsBar;
class xfWorkspaceWindow;

// The main window (two names for one function).
QMainWindow* xfGetMainWnd();
QMainWindow* xfGetMainWindow();
// The main frame part of the main window (two names).
xfMainFrame* xfGetBaseMainFrame();
xfMainFrame* xfGetMainFrame();
xfBaseWinApp* xfGetBaseWinApp();
// The subfile settings bar, made on first use (two names).
QDockWidget* xfGetSflSettingsBar();
QDockWidget* xfGetSubfileSettingsBar();
// The command-services bar while it is shown (two names).
xfCmdSrvBar* xfGetCmdSrvBar();
xfCmdSrvBar* xfGetCommandsBar();
QStatusBar* xfGetStatusBar();
xfOptionsBar* xfGetOptionsBar();
// The workspace bar's window (the host menu tree and its search line).
xfWorkspaceWindow* xfGetWorkspaceWindow();

// 1 shows the wait cursor, -1 takes it away.
void xfDoWaitCursor(int n);
void xfHideSflSettingsBar();
// Except in the tabbed layout (7): the options bar drops its buttons and
// descriptions and rebuilds them when next asked.
void xfResetOptionsBar();
// Except in the tabbed layout: the function-key bar drops its buttons and
// descriptions.
void xfRefreshFKeysBar();
void xfShowWorkspaceWindow(bool show);
// Asks the active session window to lay itself out again; non-zero when
// there was one to do it. In the tabbed layout (7) the environment's
// observers are sent show message 2 instead and the answer is 0.
int xfRecalcActiveSessionLayout();
// In the tabbed layout the environment's observers are told to show the
// workspace (show message 2) and the answer is 0.
int xfIsWorkspaceWindowVisible();
// The start item of the menu the workspace shows: its one node of kind
// "D"; null without a workspace window, or with none or more than one.
xfMenuNode* xfFindDefaultMenuNode();
// The caret goes to the workspace's search edit, ready for a new search;
// nothing without a workspace window.
void xfShowMenuSearchPrompt();

// A field took the focus: the field's job buttons go and, when no request
// holds the guard and no other action is under way, the command-services
// bar is refreshed and the field looks for its toolbar commands. Never
// waits for the guard.
void xfUpdateViewportCommands(xfFieldViewport* viewport);

// The standard actions of a field viewport that get a button.
struct xfStandardActions
{
    bool remove = false;
    bool edit = false;
    bool print = false;
    bool inquiry = false;
};
// Adds the buttons of the enabled standard actions (and the query button
// when the configuration allows queries and the gateway library is newer
// than "QUOV4R0500") to the command-services bar, once: a second call does
// nothing until the mark is cleared. Answers 0.
int xfCreateViewportButtons(xfFieldViewport* viewport, const xfStandardActions& actions);

// Sorts an array of owned objects in place by `less`.
template <class T, class Less>
void xfSortArray(std::vector<std::unique_ptr<T>>& array, Less less)
{
    std::sort(array.begin(), array.end(),
              [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return less(*a, *b); });
}

// Walks `array` for the object named `name` (its first text, given by
// `nameOf`). Empty entries met on the way are removed. `found` holds the
// last object looked at (untouched for an empty array); 1 when its name
// equals `name` exactly, else 0.
template <class T, class NameOf>
int xfFindNamedObject(std::vector<std::unique_ptr<T>>& array, const QString& name, T*& found, NameOf nameOf)
{
    for (auto it = array.begin(); it != array.end();) {
        if (!*it) {
            it = array.erase(it);
            continue;
        }
        found = it->get();
        if (nameOf(*found) == name)
            return 1;
        ++it;
    }
    return 0;
}

// The viewport command helpers the views call (xfRefreshCmdSrvBar,
// xfStartViewportThread, xfUpdateViewportCommandsOnFocus), installed at
// start-up. The pending-command worker works on the request's copies and
// hands its result to the user-interface thread.
class xfMainWindowCommandHelpers : public xfViewportCommandHelpers
{
public:
    void RefreshCmdSrvBar() override;
    void StartViewportThread(const xfViewportCommandRequest& request) override;
    void UpdateViewportCommandsOnFocus(xfFieldViewport* viewport) override;
};
// Installs the helpers above (idempotent).
void xfInstallMainWindowCommandHelpers();
