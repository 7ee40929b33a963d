#pragma once

#include <QEvent>
#include <QtGlobal>

class xfBaseViewport;

// Window message numbers the views and controllers exchange.
enum : unsigned {
    xfWM_KEYDOWN = 0x100,
    xfWM_COMMAND = 0x111,
};
// Virtual keys a field presses on the user's behalf.
enum : int { xfVK_RETURN = 13, xfVK_PRIOR = 33, xfVK_NEXT = 34 };
// The command of the Enter button; F1 to F24 follow it.
constexpr int xfEnterCommand = 9000;

// A window message (xfWindowMessage of a model, or a command a field posts
// to its controller) posted as a custom event to the window of a viewport.
// Posting, not sending, lets the model finish its change before the view
// reacts. The controller of `viewport` handles it.
class xfWindowMessageEvent : public QEvent
{
public:
    xfWindowMessageEvent(unsigned message, qintptr wParam, qintptr lParam, xfBaseViewport* viewport);
    static QEvent::Type EventType();

    unsigned m_message;
    qintptr m_wParam;
    qintptr m_lParam;
    xfBaseViewport* m_viewport; // the viewport that posted it (not owned)
};
