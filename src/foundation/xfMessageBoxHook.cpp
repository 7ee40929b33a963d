#include "foundation/xfMessageBoxHook.h"

#include "platform/Seams.h"

#include <mutex>

namespace {

struct HookHolder {
    std::mutex mutex;
    xfMessageBoxHook hook;
};

HookHolder& holder()
{
    static HookHolder h;
    return h;
}

} // namespace

int xfHeadlessMessageBoxAnswer(int kind)
{
    switch (kind & xfMbButtonsMask) {
    case xfMbOk:
        return xfIdOk;
    case xfMbOkCancel:
    case xfMbYesNoCancel:
    case xfMbRetryCancel:
        return xfIdCancel;
    default:
        return xfIdNo;
    }
}

void xfSetMessageBoxHook(xfMessageBoxHook hook)
{
    std::lock_guard lock(holder().mutex);
    holder().hook = std::move(hook);
}

bool xfHasMessageBoxHook()
{
    std::lock_guard lock(holder().mutex);
    return bool(holder().hook);
}

int xfMessageBox(const QString& text, int kind)
{
    xfMessageBoxHook hook;
    {
        std::lock_guard lock(holder().mutex);
        hook = holder().hook;
    }
    if (hook)
        return hook(text, kind);
    qv::platform::trace(QStringLiteral("Message: %1").arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    return xfHeadlessMessageBoxAnswer(kind);
}
