#pragma once

#include <QThread>

#include <memory>
#include <vector>

// The worker threads a job model or a dynamic SQL control started: ended
// ones are dropped when the next one is added, running ones are told to end
// and waited for when the owner goes. No thread is ever cut off from
// outside.
class xfThreadsManager
{
public:
    xfThreadsManager() = default;
    ~xfThreadsManager();
    xfThreadsManager(const xfThreadsManager&) = delete;
    xfThreadsManager& operator=(const xfThreadsManager&) = delete;

    // Purges, then takes `thread` (null is ignored); the new count.
    int AddThread(std::unique_ptr<QThread> thread);
    // Removes and deletes every thread that has ended.
    void Purge();
    // Asks every running thread to end (interruption request and the end
    // of its event loop), waits for it, and empties the list.
    void StopAll();

    int GetCount() const { return int(m_threads.size()); }

private:
    std::vector<std::unique_ptr<QThread>> m_threads;
};
