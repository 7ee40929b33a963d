#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

// A manual-reset event shared between the user-interface thread and a
// worker: it stays set until it is reset, and every waiter sees it.
class CZQDEvent
{
public:
    explicit CZQDEvent(bool initiallySet = false)
        : m_set(initiallySet)
    {
    }
    CZQDEvent(const CZQDEvent&) = delete;
    CZQDEvent& operator=(const CZQDEvent&) = delete;

    void Set()
    {
        QMutexLocker lock(&m_lock);
        m_set = true;
        m_changed.wakeAll();
    }
    void Reset()
    {
        QMutexLocker lock(&m_lock);
        m_set = false;
    }
    // Waits up to `milliseconds` (0 only tests, -1 waits for ever); true
    // when the event is set.
    bool Wait(int milliseconds)
    {
        QMutexLocker lock(&m_lock);
        const QDeadlineTimer deadline =
            milliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(milliseconds);
        while (!m_set)
            if (!m_changed.wait(&m_lock, deadline))
                break;
        return m_set;
    }
    bool IsSet() { return Wait(0); }

private:
    QMutex m_lock;
    QWaitCondition m_changed;
    bool m_set;
};
