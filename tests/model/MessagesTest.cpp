/*
 * Checks the ids and command flag of the message classes, and the timing, object ownership and
 * removal of timer events. The timer tests replace the clock with one that reads a global number
 * of seconds, so they move time by assigning to it and never wait. The fixture installs that clock
 * before each test and takes it away afterwards.
 */
#include "model/xfModelMessage.h"
#include "model/xfTimerEvent.h"
#include "model/xfBaseModel.h"

#include <gtest/gtest.h>

TEST(ModelMessages, IdentifiersAndCommandFlag)
{
    xfWindowMessage w(256, 13, 0);
    xfModelEventMessage e(7);
    xfSubfileMessage s(4);
    xfJobMessage j(6);
    xfErrorMessage err(1, 0, 0, 3);
    xfShowMessage show(2, 0, 0, 9);
    const xfModelMessage* all[] = {&w, &e, &s, &j, &err, &show};
    const unsigned ids[] = {1, 2, 3, 6, 7, 8};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(all[i]->GetMessageID(), ids[i]);
        EXPECT_EQ(all[i]->GetCommandFlag(), 1);
    }
    show.SetCommandFlag(0);
    EXPECT_EQ(show.GetCommandFlag(), 0);
    EXPECT_EQ(show.m_code, 2);
    EXPECT_EQ(show.m_data3, 9);
    EXPECT_EQ(s.IsDue(), 0);
}

namespace {

qint64 g_now = 1000;

// Reports its own destruction through a flag outside it, which can still be read after the object
// is gone.
class Tracked : public xfTimerEventObject
{
public:
    explicit Tracked(bool* gone) : m_gone(gone) {}
    ~Tracked() override { *m_gone = true; }
    bool* m_gone;
};

class TimerEvents : public ::testing::Test
{
protected:
    void SetUp() override { xfTimerEvent::SetClock([] { return g_now; }); }
    void TearDown() override { xfTimerEvent::SetClock({}); }
};

} // namespace

TEST_F(TimerEvents, FiresOnlyWhenMoreThanThePeriodHasPassed)
{
    g_now = 1000;
    xfTimerEvent t(3, 0, 0, nullptr, 60, 0, 0);
    EXPECT_EQ(t.GetMessageID(), 9u);
    int firedAt = 0;
    for (int s = 1; s <= 61 && !firedAt; ++s) {
        g_now = 1000 + s;
        if (t.IsDue())
            firedAt = s;
    }
    EXPECT_EQ(firedAt, 61);
    EXPECT_EQ(t.GetLastFired(), 1061);
}

TEST_F(TimerEvents, Period998FiresAtOnceThenEvery999Seconds)
{
    // The first check succeeds with no time passed and turns the period into 999. At 5999 exactly
    // 999 seconds have passed, which is not yet more than the period; at 6000 it fires.
    g_now = 5000;
    xfTimerEvent t(4, 0, 0, nullptr, 998, 1, 1);
    EXPECT_EQ(t.IsDue(), 1);
    EXPECT_EQ(t.GetPeriod(), 999);
    g_now += 999;
    EXPECT_EQ(t.IsDue(), 0);
    g_now += 1;
    EXPECT_EQ(t.IsDue(), 1);
}

TEST_F(TimerEvents, OwnsItsObjectOnlyWhenBothFlagsAreSet)
{
    // The flag is declared before the object because the object's destructor still writes to it
    // when the test ends.
    bool gone = false;
    Tracked kept(&gone);
    {
        xfTimerEvent t(1, 0, 0, &kept, 3, 1, 0);
    }
    EXPECT_FALSE(gone);
    bool gone2 = false;
    {
        xfTimerEvent t(1, 0, 0, new Tracked(&gone2), 3, 1, 1);
    }
    EXPECT_TRUE(gone2);
}

TEST_F(TimerEvents, RemovingAKindDeletesItsEventsAndKeepsTheOthersInOrder)
{
    xfBaseModel model;
    EXPECT_EQ(model.RemoveTimerEvents(2), 0); // a model without events
    bool gone = false;
    // Taking out kind 2 from 2, 3, 2, 1, 2 leaves 3, 1. Only the event with period 601 carries an
    // object; the others have both flags set with a null one.
    const struct {
        int kind, period;
    } events[] = {{2, 600}, {3, 60}, {2, 601}, {1, 5}, {2, 602}};
    for (const auto& e : events)
        model.AddTimerEvent(std::make_unique<xfTimerEvent>(e.kind, 0, 0, e.period == 601 ? new Tracked(&gone) : nullptr,
                                                           e.period, 1, 1));
    EXPECT_EQ(model.RemoveTimerEvents(2), 3);
    EXPECT_TRUE(gone);
    ASSERT_EQ(model.GetTimerEvents().size(), 2u);
    EXPECT_EQ(model.GetTimerEvents()[0]->GetKind(), 3);
    EXPECT_EQ(model.GetTimerEvents()[1]->GetKind(), 1);
    EXPECT_EQ(model.RemoveTimerEvents(2), 0);
}
