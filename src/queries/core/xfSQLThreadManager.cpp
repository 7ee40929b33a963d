/*
 * Queues the query runs and limits how many are started at once. Add appends a run unstarted, and
 * StartPendingThreads first lets CountRunning drop retired runs, then starts waiting ones from the
 * front until m_limit is reached. The vector owns the runs, so a pointer from Add dies when
 * CountRunning erases its run.
 */
#include "queries/core/xfSQLThreadManager.h"

#include "environment/xf400EnvironmentControl.h"
#include "queries/core/xfSQLThread.h"

xfSQLThreadManager::xfSQLThreadManager() = default;

xfSQLThreadManager::~xfSQLThreadManager() = default;

void xfSQLThreadManager::LoadConnectionSettings()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    m_gatewayUrl = env->GetBaseUrl();
    m_user = env->GetUser();
    m_password = env->GetPassword();
    m_application = env->GetSettingsSection();
}

xfSQLThread* xfSQLThreadManager::Add(std::unique_ptr<xfSQLThread> run)
{
    if (!run)
        return nullptr;
    m_runs.push_back(std::move(run));
    return m_runs.back().get();
}

int xfSQLThreadManager::CountRunning()
{
    int running = 0;
    for (auto it = m_runs.begin(); it != m_runs.end();) {
        xfSQLThread* run = it->get();
        // A run given up before its start goes at once; one given up while its program works
        // stays, and counts, until the process ends.
        const bool retired = !run || run->m_done || (run->m_givenUp && (!run->m_started || run->IsFinished()));
        if (retired) {
            it = m_runs.erase(it);
            continue;
        }
        // Only the owner's done flag, or giving up, retires a started run,
        // also once its process has ended.
        if (run->m_started)
            ++running;
        ++it;
    }
    return running;
}

void xfSQLThreadManager::StartPendingThreads()
{
    // A nested call must not erase runs while the loop below walks the vector by index.
    if (m_busy)
        return;
    m_busy = true;
    int running = CountRunning();
    // By index: a start may run nested events that add runs.
    for (size_t i = 0; i < m_runs.size() && running < m_limit; ++i) {
        xfSQLThread* run = m_runs[i].get();
        if (!run || run->m_started || run->m_givenUp)
            continue;
        if (run->Start())
            ++running;
    }
    m_busy = false;
}
