#include "foundation/xfMessageBoxHook.h"

#include "platform/Seams.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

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
    if (hook) {
        // A box belongs to the user-interface thread: a worker's box is
        // posted there and waited for. That thread must keep its events
        // flowing while a worker it waits for may ask.
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread()) {
            int answer = xfHeadlessMessageBoxAnswer(kind);
            QMetaObject::invokeMethod(
                app, [&]() { answer = hook(text, kind); }, Qt::BlockingQueuedConnection);
            return answer;
        }
        return hook(text, kind);
    }
    qv::platform::trace(QStringLiteral("Message: %1").arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    return xfHeadlessMessageBoxAnswer(kind);
}
