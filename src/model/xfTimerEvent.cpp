/*
 * Decides when periodic events are due, by comparing whole seconds from one clock that every event
 * shares.
 */
#include "model/xfTimerEvent.h"

#include <QDateTime>

namespace {
xfTimerEvent::Clock& clockHook()
{
    static xfTimerEvent::Clock c;
    return c;
}
} // namespace

void xfTimerEvent::SetClock(Clock c)
{
    // An empty function brings the system clock back, because Now tests the hook on each call.
    clockHook() = std::move(c);
}

qint64 xfTimerEvent::Now()
{
    return clockHook() ? clockHook()() : QDateTime::currentSecsSinceEpoch();
}

xfTimerEvent::xfTimerEvent(int kind, std::uintptr_t data, std::uintptr_t data2, xfTimerEventObject* object,
                           int period, int flag, int ownsObject)
    : xfCodedMessage(kind, data, data2)
    , m_object(object)
    , m_lastFired(Now())
    , m_period(period)
    , m_flag(flag)
    , m_ownsObject(ownsObject)
{
}

xfTimerEvent::~xfTimerEvent()
{
    // The temporary owner deletes the object as soon as this statement ends; a null object is
    // harmless.
    if (m_flag && m_ownsObject)
        std::unique_ptr<xfTimerEventObject> owned(m_object);
}

int xfTimerEvent::IsDue()
{
    const qint64 now = Now();
    if (m_period == 998) {
        m_lastFired = now;
        m_period = 999;
        return 1;
    }
    // With period 5 and a last firing at 100, 105 is not due but 106 is.
    if (now - m_lastFired > m_period) {
        m_lastFired = now;
        return 1;
    }
    return 0;
}
