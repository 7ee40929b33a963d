#pragma once

// A request in progress on another thread: holds the request guard from
// construction to destruction, as the format controller does for a whole
// request and answer (the guard re-admits its owner thread, so the test's
// own thread cannot stand in for it).

#include "environment/xfEnvironmentLocks.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv::test {

class HeldRequestGuard
{
public:
    HeldRequestGuard()
        : m_thread([this] {
              std::lock_guard<std::recursive_mutex> guard(xfGetRequestGuard());
              std::unique_lock<std::mutex> lock(m_lock);
              m_held = true;
              m_changed.notify_all();
              m_changed.wait(lock, [this] { return m_release; });
          })
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_held; });
    }
    ~HeldRequestGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_release = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    HeldRequestGuard(const HeldRequestGuard&) = delete;
    HeldRequestGuard& operator=(const HeldRequestGuard&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_release = false;
    std::thread m_thread;
};

} // namespace qv::test
