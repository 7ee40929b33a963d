// The request cycle end to end: the demo program's screens shown by a
// format viewport in a plain host widget, its keys sent to the gateway
// simulator and its answers shown in their turn.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "common/UiTestSupport.h"
#include "controls/xfEditControl.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfEnvironmentLocks.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfXmlHelpers.h"
#include "model/xfDisplayFile.h"
#include "model/xfFormatModel.h"
#include "platform/VirtualKeys.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatController.h"
#include "views/xfFormatViewport.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <thread>

using namespace qv::test;

namespace {

// The session view closes its document when its viewport closes; here the
// closing is counted.
class ClosingViewport : public xfFormatViewport
{
public:
    void CloseViewport() override
    {
        ++closed;
        xfFormatViewport::CloseViewport();
    }
    int closed = 0;
};

class RequestCycleSim : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        if (simtest::simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        fixedTestFont();
        xfSetXmlUtf8Mode(1);
        xfCurrentSessionConfig() = xfSessionConfig();
        m_log = QDir(m_env->GetUserXmlDirectory()).filePath(QStringLiteral("requests.log"));
        QString error;
        ASSERT_TRUE(m_sim.start({QStringLiteral("--log"), m_log}, &error)) << error.toStdString();
        m_env->SetHost(QStringLiteral("127.0.0.1"));
        m_env->SetPort(m_sim.port());
        m_env->SetUser(QStringLiteral("QVDEMO"));
        m_env->SetPassword(QStringLiteral("demo"));
        m_env->SetJobName(QStringLiteral("QPADEV0001"));
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes.push_back(text);
            boxKinds.push_back(kind);
            return boxAnswer ? boxAnswer(text, kind) : xfHeadlessMessageBoxAnswer(kind);
        });
    }
    void TearDown() override
    {
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        viewport.reset();
        host.reset();
        job.reset();
        xfSetXmlUtf8Mode(0);
        m_sim.stop();
        EnvironmentTest::TearDown();
    }

    void showMenu()
    {
        job = std::make_unique<xfJobModel>();
        ASSERT_EQ(job->OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), 1);
        xfFormatModel* root = job->GetRootFormat();
        xfDisplayFile file;
        ASSERT_EQ(file.Load(job->GetSession(), QStringLiteral("QVDEMO"), job->GetDecoder().m_displayFileName, 280, root),
                  1);
        root->Load(&job->GetDecoder());
        host = std::make_unique<QWidget>();
        host->setObjectName(QStringLiteral("host"));
        host->setGeometry(0, 0, 600, 560);
        viewport = std::make_unique<ClosingViewport>();
        viewport->Create(host.get(), nullptr);
        viewport->SetModel(root);
        viewport->OnInitialUpdate();
        viewport->ShowViewport();
        host->show();
        host->activateWindow();
    }

    xfFormatController* controller() const { return dynamic_cast<xfFormatController*>(viewport->GetController()); }
    int count(const char* action) const { return simtest::countRequests(m_log, QLatin1String(action)); }
    void fault(const QByteArray& setting) { ASSERT_TRUE(m_sim.setFault(setting)) << setting.constData(); }
    static bool guardFree()
    {
        // Another thread sees whether the guard is held.
        bool free = false;
        std::thread([&] {
            if (xfGetRequestGuard().try_lock()) {
                free = true;
                xfGetRequestGuard().unlock();
            }
        }).join();
        return free;
    }

    void typeChoice(const QString& text)
    {
        auto* choice = host->findChild<xfEditControl*>(QStringLiteral("QVMENUFMTCHOICE"));
        ASSERT_NE(choice, nullptr);
        choice->SetControlFocus();
        QTest::keyClicks(choice, text);
    }
    void press(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target || !host->isAncestorOf(target))
            target = host->findChild<QLineEdit*>();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
    }

    static QString dump(QWidget* w)
    {
        return dumpWidgetTree(w, [](const QWidget* widget) {
            const auto* edit = qobject_cast<const QLineEdit*>(widget);
            return edit ? QStringLiteral("input length %1").arg(edit->maxLength()) : QString();
        });
    }

    simtest::SimProcess m_sim;
    QString m_log;
    std::unique_ptr<xfJobModel> job;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ClosingViewport> viewport;
    std::vector<QString> boxes;
    std::vector<int> boxKinds;
    std::function<int(const QString&, int)> boxAnswer;
};

TEST_F(RequestCycleSim, EnterShowsTheListF12TheMenuAgainAndF3ClosesTheViewport)
{
    showMenu();
    ASSERT_NE(controller(), nullptr);
    typeChoice(QStringLiteral("1"));
    press(Qt::Key_Return);
    EXPECT_EQ(count("PROCEED"), 1);
    EXPECT_TRUE(guardFree());
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("QVCUSTFTRKEYS")), nullptr);
    EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("QVMENUFMTCHOICE")), nullptr);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("demo_customer_list"), dump(host.get())));

    press(Qt::Key_F12);
    EXPECT_EQ(count("PROCEED"), 2);
    ASSERT_NE(host->findChild<QWidget*>(QStringLiteral("QVMENUFMTCHOICE")), nullptr) << dump(host.get()).toStdString();
    EXPECT_TRUE(compareWithGolden(QStringLiteral("demo_menu_again"), dump(host.get())));

    EXPECT_EQ(viewport->closed, 0);
    press(Qt::Key_F3);
    EXPECT_EQ(count("PROCEED"), 3);
    EXPECT_EQ(viewport->closed, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RequestCycleSim, ABrokenAnswerLeavesTheScreenAndTheNextEnterWorks)
{
    // A connection cut on reuse is tried once more by the transfer library,
    // so the cut catches two requests.
    for (const QByteArray setting : {QByteArray("action=PROCEED&cut=1&count=2"),
                                     QByteArray("action=PROCEED&status=503&count=1")}) {
        SCOPED_TRACE(setting.constData());
        showMenu();
        fault(setting);
        typeChoice(QStringLiteral("1"));
        EXPECT_EQ(controller()->OnEnterKey(), 1);
        EXPECT_TRUE(guardFree());
        EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("QVMENUFMTCHOICE")), nullptr);
        EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("QVCUSTFTRKEYS")), nullptr);
        const int failed = count("PROCEED");
        press(Qt::Key_Return);
        EXPECT_EQ(count("PROCEED"), failed + 1);
        EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("QVCUSTFTRKEYS")), nullptr);
        viewport.reset();
        host.reset();
        job.reset();
    }
}

TEST_F(RequestCycleSim, TheRefreshKeySendsRefreshWithoutValidationAndAnswersZero)
{
    showMenu();
    typeChoice(QStringLiteral("1"));
    EXPECT_EQ(controller()->OnRefreshKey(), 0);
    EXPECT_EQ(count("REFRESH"), 1);
    EXPECT_EQ(count("PROCEED"), 0);
    // The answer is processed: the menu is shown again from it.
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("QVMENUFMTCHOICE")), nullptr);
    EXPECT_TRUE(guardFree());
}

TEST_F(RequestCycleSim, RetriesAreSilentUpToTheStoredThresholdThenTheBoxAsks)
{
    showMenu();
    // QVRTRY 4 is stored as 3.
    xfCurrentSessionConfig().QVRTRY = 3;
    fault("action=PROCEED&retry=1&count=1");
    fault("action=RETRY&retry=1&count=7");
    int asked = 0;
    boxAnswer = [&](const QString&, int kind) {
        if ((kind & xfMbButtonsMask) != xfMbRetryCancel)
            return xfHeadlessMessageBoxAnswer(kind);
        ++asked;
        return asked == 1 ? int(xfIdRetry) : int(xfIdCancel);
    };
    typeChoice(QStringLiteral("1"));
    EXPECT_EQ(controller()->OnEnterKey(), 1);
    // 3 silent retries, the box; Retry sends one and 3 silent ones follow
    // before the box asks again (Cancel).
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(count("RETRY"), 7);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().left(40), QStringLiteral("Il programma richiesto sta eseguendo un'"));
    // Cancel without error code 1524/1525: the screen stays.
    EXPECT_EQ(viewport->closed, 0);
    EXPECT_TRUE(guardFree());
}

} // namespace
