// The keep-alive of single-session operation through the real road: a
// session opened and closed, the main frame's timer, the simulator's log.
// The intervals are settings the test shortens.
#include "ShellSimSupport.h"

#include "environment/xfEnvironmentLocks.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "model/xfTimerEvent.h"
#include "host/xfQuovane400Session.h"
#include "shell/xfFrameTimer.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <thread>

using namespace qv::test;

namespace {

class KeepAliveSim : public ShellSimTest
{
protected:
    void SetUp() override
    {
        ShellSimTest::SetUp();
        xfCurrentSessionConfig().QVMSM = 1;
        // Short intervals, and a frame made after them.
        const QString section = QString::fromLatin1(xfSettings::kSectionUser);
        xfWriteProfileInt(section, QStringLiteral("KeepAliveSeconds"), 1);
        xfWriteProfileInt(section, QStringLiteral("NotificationPollSeconds"), 1);
        m_env->RemoveTimerEvents(xfFrameTimer::KindNotificationPoll);
        frame.reset();
        ASSERT_TRUE(buildMainFrame());
    }
    int keepAliveEvents() const
    {
        int n = 0;
        for (const auto& e : m_env->GetTimerEvents())
            n += e->GetKind() == xfFrameTimer::KindKeepAlive;
        return n;
    }
    // Runs the event loop (the frame's 400 ms timer) until `done` or the
    // bound passes.
    bool runUntil(const std::function<bool()>& done, int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < milliseconds)
            QTest::qWait(50);
        return done();
    }
};

TEST_F(KeepAliveSim, AClosedSingleSessionKeepsTheGatewayAliveUntilTheNextOpens)
{
    xfDoc* document = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    ASSERT_NE(document, nullptr);
    // While the session runs there is no keep-alive; the poll made the
    // notification session meanwhile.
    EXPECT_TRUE(runUntil([this] { return count("QVRTVMSG") > 0; }, 5000));
    EXPECT_EQ(keepAliveEvents(), 0);
    EXPECT_EQ(count("ALIVE"), 0);

    // The view ends: the frame adds the keep-alive, and it goes out after
    // its interval.
    document->OnCloseDocument();
    settle();
    EXPECT_EQ(keepAliveEvents(), 1);
    EXPECT_TRUE(runUntil([this] { return count("ALIVE") > 0; }, 6000));

    // The next session removes it again.
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    EXPECT_EQ(keepAliveEvents(), 0);
}

TEST_F(KeepAliveSim, TheKeepAliveWaitsWhileARequestHoldsTheGuard)
{
    // The notification session first, then a keep-alive that falls due.
    m_env->AddTimerEvent(std::make_unique<xfTimerEvent>(xfFrameTimer::KindNotificationPoll, 0, 0, nullptr, 998, 0, 0));
    frame->GetFrameTimer()->Step();
    ASSERT_NE(frame->GetFrameTimer()->GetNotificationSession(), nullptr);
    std::atomic<int> stage{0};
    std::thread request([&] {
        std::lock_guard<std::recursive_mutex> held(xfGetRequestGuard());
        stage = 1;
        while (stage != 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (stage != 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_env->AddTimerEvent(std::make_unique<xfTimerEvent>(xfFrameTimer::KindKeepAlive, 0, 0, nullptr, 998, 0, 0));
    frame->GetFrameTimer()->Step();
    QTest::qWait(300);
    EXPECT_EQ(count("ALIVE"), 0);
    stage = 2;
    request.join();
    // Once the request ended, the next period sends it.
    m_env->RemoveTimerEvents(xfFrameTimer::KindKeepAlive);
    m_env->AddTimerEvent(std::make_unique<xfTimerEvent>(xfFrameTimer::KindKeepAlive, 0, 0, nullptr, 998, 0, 0));
    frame->GetFrameTimer()->Step();
    EXPECT_TRUE(runUntil([this] { return count("ALIVE") > 0; }, 3000));
}

TEST_F(KeepAliveSim, TheKeepAliveWaitsWhileARequestRunsOnTheWindowThread)
{
    // A request of this thread, held as Submit holds it, whose answer the
    // simulator keeps back; while it is on its way the timers run on this
    // very thread (as when the wait box paints). The guard re-admits its
    // owner thread, yet the keep-alive must not go out beside the request.
    m_env->AddTimerEvent(std::make_unique<xfTimerEvent>(xfFrameTimer::KindNotificationPoll, 0, 0, nullptr, 998, 0, 0));
    frame->GetFrameTimer()->Step();
    ASSERT_NE(frame->GetFrameTimer()->GetNotificationSession(), nullptr);
    auto session = simtest::connectSession(m_sim, QStringLiteral("QVDEMO"), QStringLiteral("demo"));
    ASSERT_NE(session, nullptr);
    fault("count=1&delay=1500&action=IDLE");
    int stepsInside = 0;
    session->SetProgressCallback(
        [&](const QString&, unsigned long) {
            if (stepsInside++ > 0)
                return;
            m_env->AddTimerEvent(
                std::make_unique<xfTimerEvent>(xfFrameTimer::KindKeepAlive, 0, 0, nullptr, 998, 0, 0));
            frame->GetFrameTimer()->Step();
            QTest::qWait(300);
        },
        0);
    {
        std::lock_guard<std::recursive_mutex> guard(xfGetRequestGuard());
        const xfRequestUnderWay underWay;
        session->SendIdle();
    }
    EXPECT_GT(stepsInside, 0);
    EXPECT_EQ(count("ALIVE"), 0);
    // The request over, the next period sends it.
    m_env->RemoveTimerEvents(xfFrameTimer::KindKeepAlive);
    m_env->AddTimerEvent(std::make_unique<xfTimerEvent>(xfFrameTimer::KindKeepAlive, 0, 0, nullptr, 998, 0, 0));
    frame->GetFrameTimer()->Step();
    EXPECT_TRUE(runUntil([this] { return count("ALIVE") > 0; }, 3000));
}

} // namespace
