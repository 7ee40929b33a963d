// A message box raised on a worker thread is shown by the user interface's
// box on the user-interface thread, and the worker waits for its answer.
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(WorkerMessageBox, AWorkersBoxIsAnsweredOnTheUserInterfaceThread)
{
    QThread* askedOn = nullptr;
    QString text;
    xfInstallMessageBoxHook();
    xfSetMessageBoxAnswerer([&](const QString& t, int) {
        askedOn = QThread::currentThread();
        text = t;
        return int(xfIdYes);
    });
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = xfMessageBox(QStringLiteral("from a worker"), xfMbYesNo | xfMbIconQuestion);
        done = true;
    });
    QElapsedTimer wait;
    wait.start();
    while (!done && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    worker.join();
    xfSetMessageBoxAnswerer(nullptr);
    EXPECT_EQ(xfIdYes, answer.load());
    EXPECT_EQ(QStringLiteral("from a worker"), text);
    EXPECT_EQ(QCoreApplication::instance()->thread(), askedOn);
}

} // namespace
