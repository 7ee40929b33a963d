#pragma once

#include <QEvent>
#include <QPoint>
#include <QtGlobal>

class xfBaseViewport;

// Window message numbers the views and controllers exchange.
enum : unsigned {
    xfWM_KEYDOWN = 0x100,
    xfWM_KEYUP = 0x101,
    xfWM_CHAR = 0x102,
    xfWM_SYSKEYDOWN = 0x104,
    xfWM_SYSKEYUP = 0x105,
    xfWM_COMMAND = 0x111,
    xfWM_TIMER = 0x113,
    xfWM_VSCROLL = 0x115,
    xfWM_MOUSEMOVE = 0x200,
    xfWM_LBUTTONDOWN = 0x201,
    xfWM_LBUTTONUP = 0x202,
    xfWM_LBUTTONDBLCLK = 0x203,
    xfWM_RBUTTONDOWN = 0x204,
    xfWM_RBUTTONUP = 0x205,
    xfWM_RBUTTONDBLCLK = 0x206,
    xfWM_MBUTTONDOWN = 0x207,
    xfWM_MBUTTONUP = 0x208,
    xfWM_MBUTTONDBLCLK = 0x209,
    xfWM_MOUSEWHEEL = 0x20A,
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

// One key, mouse or command message of a form as the controller's tables
// read it: the message number, the virtual-key code or command id in
// wParam, and what Qt gives with the event: the modifiers held (Shift 1,
// Ctrl 2, Alt 0x10) and, for mouse messages, the cursor in screen pixels.
struct xfViewportMessage
{
    unsigned message = 0;
    qintptr wParam = 0;
    qintptr lParam = 0;
    quint8 modifiers = 0;
    QPoint screenPoint;

    bool IsKey() const { return message >= xfWM_KEYDOWN && message <= xfWM_SYSKEYUP; }
    bool IsMouse() const { return message >= xfWM_MOUSEMOVE && message <= xfWM_MOUSEWHEEL; }
    bool ShiftDown() const { return (modifiers & 0x01) != 0; }
};

// The message a Qt key or mouse event stands for; false for any other
// event (and for a key Qt reports without a code). A key press with Alt
// (without Ctrl) and F10 are system keys, as on the display station's
// desktop; keypad keys take their keypad codes.
bool xfMessageFromEvent(const QEvent* event, xfViewportMessage& message);
