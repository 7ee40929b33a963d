/*
 * Provides the process-wide locks and the rule by which timer work runs beside requests. An action
 * is counted first, then the guard is tried without waiting, and the work is dropped rather than
 * queued when either test fails. Each xfBeginGuardedAction needs exactly one
 * xfFinishGuardedAction, or the counter never returns to 0.
 */
#include "environment/xfEnvironmentLocks.h"

#include "environment/xf400EnvironmentControl.h"

#include <atomic>

std::recursive_mutex& xfGetRequestGuard()
{
    static std::recursive_mutex guard;
    return guard;
}

namespace {
std::atomic<int> g_requestsUnderWay{0};
}

xfRequestUnderWay::xfRequestUnderWay()
{
    ++g_requestsUnderWay;
}

xfRequestUnderWay::~xfRequestUnderWay()
{
    --g_requestsUnderWay;
}

bool xfRequestIsUnderWay()
{
    return g_requestsUnderWay.load() > 0;
}

std::recursive_mutex& xfGetJobLockA()
{
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex& xfGetJobLockB()
{
    static std::recursive_mutex lock;
    return lock;
}

void xfBeginGuardedAction()
{
    ++xfGetEnvironment()->m_actionCounter;
}

bool xfFinishGuardedAction(const std::function<void()>& work)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    bool ran = false;
    std::unique_lock<std::recursive_mutex> lock(xfGetRequestGuard(), std::try_to_lock);
    if (lock.owns_lock()) {
        env->m_guardFlag = 1;
        // A nested action on the same thread gets the recursive guard but finds the counter at 2,
        // so its work is skipped.
        if (env->m_actionCounter.load() == 1) {
            work();
            ran = true;
        }
        lock.unlock();
        env->m_guardFlag = 0;
    }
    --env->m_actionCounter;
    return ran;
}

bool xfRunGuardedAction(const std::function<void()>& work)
{
    xfBeginGuardedAction();
    return xfFinishGuardedAction(work);
}

bool xfRunFrameRefresh(const std::function<void()>& work)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // This early test is not enough alone, because another action may begin right after it; the
    // counted rule below decides.
    if (env->m_guardFlag.load() != 0 || env->m_actionCounter.load() != 0)
        return false;
    return xfRunGuardedAction(work);
}
