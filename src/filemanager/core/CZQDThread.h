#pragma once

#include <QMutex>

#include <atomic>
#include <memory>

class QThread;

// A worker thread that runs its owner's Run. The thread exists from Start
// until Run ends (normally or by an exception, which is caught there). A
// thread is never cut off: Stop and the destructor wait for Run to end, so
// a derived class that must end Run early signals it first, and must stop
// the thread in its own destructor, while the object Run uses is whole.
class CZQDThread
{
public:
    CZQDThread();
    virtual ~CZQDThread();
    CZQDThread(const CZQDThread&) = delete;
    CZQDThread& operator=(const CZQDThread&) = delete;

    // The thread body.
    virtual void Run() = 0;
    // Starts a thread when none runs; 1 when one runs afterwards.
    virtual int Start();
    // Waits for a running thread to end; afterwards none exists. Never
    // called from the thread itself.
    void Stop(int exitCode = 0);
    // The running thread, or null.
    QThread* GetThread() const;
    // True while Run has not returned.
    bool IsRunning() const { return m_running.load(); }

private:
    void ThreadProc();

    mutable QMutex m_lock;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_running{false};
};
