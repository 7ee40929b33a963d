#pragma once

#include <QEvent>
#include <QPoint>

class QAction;
class QWidget;
class xfDoc;
class xfFormView;
class xfMainFrame;

// The walk of a command (a menu item, a tool-bar button, a key or an
// accelerator) through the client, as one chain for every frame: the
// session form view that has the focus (else the active one), its
// document, the main frame, the application. The first that handles the
// command ends the walk. An item's enabled (and checked) state is asked
// along the same chain; a command that no link handles now is disabled.

// A command for the control that has the focus (the calculator, the chart,
// easy reading ...). A control that takes it accepts the event; with
// `query` set it only says whether it would.
class xfFocusCommandEvent : public QEvent
{
public:
    xfFocusCommandEvent(int id, bool query)
        : QEvent(EventType()), m_id(id), m_query(query)
    {
        ignore();
    }
    static QEvent::Type EventType()
    {
        static const int type = QEvent::registerEventType();
        return QEvent::Type(type);
    }
    int Id() const { return m_id; }
    bool IsQuery() const { return m_query; }

private:
    int m_id;
    bool m_query;
};

// The application's link (the about box and whatever the application
// object handles). Installed by the application object at start-up.
class xfApplicationCommands
{
public:
    virtual ~xfApplicationCommands() = default;
    virtual bool HandlesCommand(int id) const = 0;
    virtual bool IsCommandEnabled(int id) const = 0;
    virtual void OnCommand(int id) = 0;
};
void xfSetApplicationCommands(xfApplicationCommands* commands);

// The session form view a command reaches first: the one holding the
// keyboard focus, else the active session view; null without either.
xfFormView* xfCommandView();

// Runs command `id` along the chain of `frame` (null: the application's
// main window); `at` is where a pop-up of the command opens. True when a
// link handled it (a disabled command is handled and does nothing).
bool xfRouteCommand(xfMainFrame* frame, int id, const QPoint& at = QPoint());

// Asks the chain for the state of `id` and sets `action` from it (enabled,
// and the checked state a link's rule sets).
void xfUpdateCommandAction(xfMainFrame* frame, int id, QAction* action);

// The states of the actions of `widget` (a menu, a tool bar) whose object
// name is a command number.
void xfUpdateCommandActions(xfMainFrame* frame, QWidget* widget);
