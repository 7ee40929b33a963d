#pragma once

#include <functional>
#include <mutex>

// The process-wide locks of the client. The request guard is held by the
// format controller for a whole request and answer; timers, command-bar
// refreshers and viewport workers only try it. Like the system's critical
// sections these re-admit their owner thread, so the environment's action
// counter and guard flag keep a nested guarded action from running inside
// a first one on the same thread.
std::recursive_mutex& xfGetRequestGuard();
// A request and its answer under way: held beside the guard for as long as
// the request holds it. The guard re-admits its owner thread, so work that
// an event loop inside the request runs (the wait box paints, timers fall
// due) on the user-interface thread gets the guard; work that must never
// run beside a request (the keep-alives) asks this too.
class xfRequestUnderWay
{
public:
    xfRequestUnderWay();
    ~xfRequestUnderWay();
    xfRequestUnderWay(const xfRequestUnderWay&) = delete;
    xfRequestUnderWay& operator=(const xfRequestUnderWay&) = delete;
};
bool xfRequestIsUnderWay();
std::recursive_mutex& xfGetJobLockA(); // around a whole export request
std::recursive_mutex& xfGetJobLockB(); // around each poll of an object's state

// The lock rule of guarded timer work: count the action, try the guard, and
// run `work` only when it was had and this is the one action under way.
// Returns true when `work` ran. The counter is decreased in every case.
bool xfRunGuardedAction(const std::function<void()>& work);
// Steps 2-4 of the rule for a worker whose action the user-interface thread
// counted already (xfBeginGuardedAction before it started the worker).
void xfBeginGuardedAction();
bool xfFinishGuardedAction(const std::function<void()>& work);
// The frames' refresh: only when no guarded action is pending and the guard
// flag is clear, then by the same rule.
bool xfRunFrameRefresh(const std::function<void()>& work);
