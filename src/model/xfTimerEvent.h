#pragma once

#include "model/xfModelMessage.h"

#include <QtGlobal>

#include <functional>
#include <memory>

// What a timer event may carry for its poller (an object link being
// downloaded, for instance). Only its destructor is needed here.
class xfTimerEventObject
{
public:
    virtual ~xfTimerEventObject() = default;
};

// A periodic event in a model's timer list. Kinds: 1 object poll, 2 host job
// keep-alive, 3 notification poll, 4 dynamic attribute refresh, 5 drill-down
// refresh, 6 one-shot subfile action.
class xfTimerEvent : public xfCodedMessage
{
public:
    // Records the current time as the last firing. The event owns `object`
    // only when both `flag` and `ownsObject` are non-zero.
    xfTimerEvent(int kind, std::uintptr_t data, std::uintptr_t data2, xfTimerEventObject* object,
                 int period, int flag, int ownsObject);
    ~xfTimerEvent() override;
    xfTimerEvent(const xfTimerEvent&) = delete;
    xfTimerEvent& operator=(const xfTimerEvent&) = delete;

    unsigned GetMessageID() const override { return TimerEvent; }
    // Due when strictly more than the period has passed since the last
    // firing (which then becomes now). A period of 998 fires at the first
    // poll and then every 999 seconds.
    int IsDue() override;

    int GetKind() const { return m_code; }
    int GetPeriod() const { return m_period; }
    qint64 GetLastFired() const { return m_lastFired; }
    xfTimerEventObject* GetObject() const { return m_object; }

    // Clock in seconds since 1970; tests replace it.
    using Clock = std::function<qint64()>;
    static void SetClock(Clock clock);
    static qint64 Now();

private:
    xfTimerEventObject* m_object;
    qint64 m_lastFired;
    int m_period;
    int m_flag;
    int m_ownsObject;
    int m_spare = 0;
};
