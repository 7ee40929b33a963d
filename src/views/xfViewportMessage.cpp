// Qt events as the messages of the controller's tables.
#include "platform/VirtualKeys.h"
#include "views/xfViewportEvents.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Relies on the numbering of the enum: each button's press, release and double click are
// consecutive, so a right release is 0x204 + 1 = 0x205.
unsigned mouseMessage(QEvent::Type type, Qt::MouseButton button)
{
    // A button other than right or middle takes the left button's numbers.
    const unsigned base = button == Qt::RightButton ? xfWM_RBUTTONDOWN
                          : button == Qt::MiddleButton ? xfWM_MBUTTONDOWN
                                                       : xfWM_LBUTTONDOWN;
    switch (type) {
    case QEvent::MouseButtonPress: return base;
    case QEvent::MouseButtonRelease: return base + 1;
    case QEvent::MouseButtonDblClick: return base + 2;
    default: return xfWM_MOUSEMOVE;
    }
}

} // namespace

// Returns false before writing anything. On success the fields an event kind lacks keep the
// caller's values, such as screenPoint for a key or lParam for a mouse event.
bool xfMessageFromEvent(const QEvent* event, xfViewportMessage& message)
{
    if (!event)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        const int code = qv::platform::virtualKeyFromQt(key->key(), mods, (mods & Qt::KeypadModifier) != 0);
        if (code == 0)
            return false;
        // Alt+A pressed gives 0x104, while Ctrl+Alt+A, which is also how AltGr can arrive, stays
        // an ordinary 0x100.
        const bool system = ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) || code == qv::platform::VK_F10;
        const bool down = event->type() == QEvent::KeyPress;
        message.message = system ? (down ? xfWM_SYSKEYDOWN : xfWM_SYSKEYUP) : (down ? xfWM_KEYDOWN : xfWM_KEYUP);
        message.wParam = code;
        // Bit 30 is where a Windows key message tells that the key was already down.
        message.lParam = key->isAutoRepeat() ? 0x40000000 : 0;
        message.modifiers = qv::platform::modifierByteFromQt(mods);
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        message.message = mouseMessage(event->type(), mouse->button());
        // The buttons still held, in Qt's own mask; after a release it no longer holds the
        // released one.
        message.wParam = qintptr(mouse->buttons());
        message.modifiers = qv::platform::modifierByteFromQt(mouse->modifiers());
        message.screenPoint = mouse->globalPosition().toPoint();
        return true;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        message.message = xfWM_MOUSEWHEEL;
        // Signed and vertical only: a usual wheel notch is 120 or -120, a purely sideways turn 0.
        message.wParam = wheel->angleDelta().y();
        message.modifiers = qv::platform::modifierByteFromQt(wheel->modifiers());
        message.screenPoint = wheel->globalPosition().toPoint();
        return true;
    }
    default:
        return false;
    }
}
