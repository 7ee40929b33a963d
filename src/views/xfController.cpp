/*
 * Holds the two replaceable controller factories and supplies the event that carries a window
 * message. Factories are looked up at each request, so a change affects only controllers made
 * afterwards.
 */
#include "views/xfController.h"

#include "views/xfFormatController.h"
#include "views/xfViewportEvents.h"

namespace {
xfControllerFactory& formatFactory()
{
    static xfControllerFactory f;
    return f;
}
xfControllerFactory& fieldFactory()
{
    static xfControllerFactory f;
    return f;
}
} // namespace

void xfSetFormatControllerFactory(xfControllerFactory factory)
{
    formatFactory() = std::move(factory);
}

void xfSetFieldControllerFactory(xfControllerFactory factory)
{
    fieldFactory() = std::move(factory);
}

// An installed factory has the last word, even when it answers null; the default is built only if
// the slot is empty.
std::unique_ptr<xfViewportController> xfMakeFormatController(xfBaseViewport& viewport)
{
    if (formatFactory())
        return formatFactory()(viewport);
    return std::make_unique<xfFormatController>();
}

std::unique_ptr<xfViewportController> xfMakeFieldController(xfBaseViewport& viewport)
{
    return fieldFactory() ? fieldFactory()(viewport) : nullptr;
}

xfWindowMessageEvent::xfWindowMessageEvent(unsigned message, qintptr wParam, qintptr lParam,
                                           xfBaseViewport* viewport)
    : QEvent(EventType())
    , m_message(message)
    , m_wParam(wParam)
    , m_lParam(lParam)
    , m_viewport(viewport)
{
}

QEvent::Type xfWindowMessageEvent::EventType()
{
    // registerEventType() reserves a new number at each call, so it is kept once for senders and
    // receivers to compare.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
