/*
 * Owns worker threads and ends them in an orderly way. AddThread first purges finished threads;
 * StopAll, also run by the destructor, takes them out one by one and waits without a time limit,
 * so a worker must react to the interruption request or to quit.
 */
#include "queries/core/xfThreadsManager.h"

xfThreadsManager::~xfThreadsManager()
{
    StopAll();
}

int xfThreadsManager::AddThread(std::unique_ptr<QThread> thread)
{
    Purge();
    if (thread)
        m_threads.push_back(std::move(thread));
    return GetCount();
}

void xfThreadsManager::Purge()
{
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        if ((*it)->isFinished())
            it = m_threads.erase(it);
        else
            ++it;
    }
}

void xfThreadsManager::StopAll()
{
    while (!m_threads.empty()) {
        std::unique_ptr<QThread> thread = std::move(m_threads.front());
        m_threads.erase(m_threads.begin());
        if (thread->isRunning()) {
            thread->requestInterruption();
            thread->quit();
            thread->wait();
        }
    }
}
