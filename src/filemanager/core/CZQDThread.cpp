/*
 * Runs a derived class's Run on its own QThread and logs an exception that ends it. Start, Stop
 * and GetThread share the thread pointer under one lock; ThreadProc clears the atomic running flag
 * without it, so Start can wait for a finished thread while holding the lock.
 */
#include "filemanager/core/CZQDThread.h"

#include "environment/xfTrace.h"

#include <QThread>

#include <exception>

CZQDThread::CZQDThread() = default;

CZQDThread::~CZQDThread()
{
    Stop();
}

void CZQDThread::ThreadProc()
{
    try {
        Run();
    } catch (const std::exception& e) {
        xfTrace(QStringLiteral("CZQDThread: the worker ended by an exception: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        xfTrace(QStringLiteral("CZQDThread: the worker ended by an exception"));
    }
    m_running = false;
}

int CZQDThread::Start()
{
    QMutexLocker lock(&m_lock);
    if (m_running)
        return 1;
    if (m_thread) {
        // The last run has ended: its thread object goes.
        m_thread->wait();
        m_thread.reset();
    }
    // Set before the thread starts: set later, it could overwrite the false of a Run that has
    // already returned.
    m_running = true;
    m_thread.reset(QThread::create([this] { ThreadProc(); }));
    m_thread->start(QThread::NormalPriority);
    return 1;
}

void CZQDThread::Stop(int)
{
    std::unique_ptr<QThread> thread;
    {
        QMutexLocker lock(&m_lock);
        // Waited for outside the lock, so a Run that calls GetThread meanwhile gets null instead
        // of a deadlock.
        thread = std::move(m_thread);
    }
    if (!thread)
        return;
    if (thread.get() == QThread::currentThread()) {
        // A thread never waits for itself: it is left to its owner.
        QMutexLocker lock(&m_lock);
        m_thread = std::move(thread);
        return;
    }
    thread->wait();
}

QThread* CZQDThread::GetThread() const
{
    QMutexLocker lock(&m_lock);
    return m_running ? m_thread.get() : nullptr;
}
