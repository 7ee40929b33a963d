#pragma once

// The demo program of the gateway simulator as the view tests start it: the
// environment signed on as the demo user, the job opened on the menu with
// its display file loaded, and a format viewport showing it in a plain host
// widget on the fixed screen.

#include "common/KeyboardSupport.h"
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "common/UiTestSupport.h"
#include "controls/xfEditControl.h"
#include "environment/EnvTestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfXmlHelpers.h"
#include "model/xfDisplayFile.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatViewport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qv::test {

inline void useDemoUser(xf400EnvironmentControl& env, int port)
{
    env.SetHost(QStringLiteral("127.0.0.1"));
    env.SetPort(port);
    env.SetUser(QStringLiteral("QVDEMO"));
    env.SetPassword(QStringLiteral("demo"));
    env.SetJobName(QStringLiteral("QPADEV0001"));
}

// The fixed font, answers in UTF-8, a fresh session configuration, the
// simulator started (logging its requests to `*log`, a file in the user's
// XML folder, when `log` is given) and the environment signed on to it as
// the demo user.
inline ::testing::AssertionResult startDemoSim(xf400EnvironmentControl& env, simtest::SimProcess& sim,
                                               QString* log = nullptr, const QStringList& extra = {})
{
    fixedTestFont();
    xfSetXmlUtf8Mode(1);
    xfCurrentSessionConfig() = xfSessionConfig();
    QStringList arguments;
    if (log) {
        *log = QDir(env.GetUserXmlDirectory()).filePath(QStringLiteral("requests.log"));
        arguments << QStringLiteral("--log") << *log;
    }
    arguments << extra;
    QString error;
    if (!sim.start(arguments, &error))
        return ::testing::AssertionFailure() << error.toStdString();
    useDemoUser(env, sim.port());
    return ::testing::AssertionSuccess();
}

// Starts the demo menu program and loads its first answer into the job's
// root format.
inline ::testing::AssertionResult openDemoMenu(std::unique_ptr<xfJobModel>& job)
{
    job = std::make_unique<xfJobModel>();
    if (job->OpenJob(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")) != 1)
        return ::testing::AssertionFailure() << "the demo job did not open";
    xfFormatModel* root = job->GetRootFormat();
    xfDisplayFile file;
    if (file.Load(job->GetSession(), QStringLiteral("QVDEMO"), job->GetDecoder().m_displayFileName, 280, root) != 1)
        return ::testing::AssertionFailure() << "the menu's display file did not load";
    root->Load(&job->GetDecoder());
    return ::testing::AssertionSuccess();
}

// Shows `root` with `viewport` in a new host widget of 600 x 560.
inline void showInHost(std::unique_ptr<QWidget>& host, xfFormatViewport& viewport, xfFormatModel* root)
{
    host = std::make_unique<QWidget>();
    host->setObjectName(QStringLiteral("host"));
    host->setGeometry(0, 0, 600, 560);
    viewport.Create(host.get(), nullptr);
    viewport.SetModel(root);
    viewport.OnInitialUpdate();
    viewport.ShowViewport();
    host->show();
    // As a window manager does with a new window: it becomes the active
    // window, and the screen's first control takes the keyboard.
    host->activateWindow();
    (void)QTest::qWaitForWindowActive(host.get(), 2000);
    viewport.SetCurrentControl();
    QApplication::processEvents();
}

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

// The menu shown by `viewport` in a new host, "1" and Enter: the customer
// list.
// The menu shown in `host`, `choice` typed into its choice field and Enter
// pressed, where the keyboard is.
inline ::testing::AssertionResult openDemoMenuChoice(std::unique_ptr<xfJobModel>& job, std::unique_ptr<QWidget>& host,
                                                     xfFormatViewport& viewport, const QString& choice)
{
    ::testing::AssertionResult menu = openDemoMenu(job);
    if (!menu)
        return menu;
    showInHost(host, viewport, job->GetRootFormat());
    host->activateWindow();
    if (!QTest::qWaitForWindowActive(host.get()))
        return ::testing::AssertionFailure() << "the host window did not become active";
    if (!host->findChild<xfEditControl*>(QStringLiteral("QVMENUFMTCHOICE")))
        return ::testing::AssertionFailure() << "the menu has no choice field";
    // Typed where the keyboard is: the menu put the focus in its choice.
    QWidget* focus = keyboardFocus(host.get());
    if (!focus || focus->objectName() != QLatin1String("QVMENUFMTCHOICE"))
        return ::testing::AssertionFailure() << "the menu's choice field has no keyboard focus";
    if (!typeKeys(host.get(), choice) || !pressKey(host.get(), Qt::Key_Return))
        return ::testing::AssertionFailure() << "no keyboard focus in the menu";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult openDemoCustomerList(std::unique_ptr<xfJobModel>& job, std::unique_ptr<QWidget>& host,
                                                       xfFormatViewport& viewport)
{
    return openDemoMenuChoice(job, host, viewport, QStringLiteral("1"));
}

// A test on the demo program: the simulator started, its requests logged to
// m_log, the environment signed on as the demo user. The viewport, its host
// widget and the job go before the simulator stops. A derived SetUp goes on
// only when !IsSkipped().
class DemoViewSimTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        if (simtest::simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        ASSERT_TRUE(startDemoSim(*m_env, m_sim, &m_log, m_simArguments));
    }
    void TearDown() override
    {
        viewport.reset();
        host.reset();
        job.reset();
        xfSetXmlUtf8Mode(0);
        m_sim.stop();
        EnvironmentTest::TearDown();
    }

    int count(const char* action) const { return simtest::countRequests(m_log, QLatin1String(action)); }

    simtest::SimProcess m_sim;
    // More arguments of the simulator, set before SetUp.
    QStringList m_simArguments;
    QString m_log;
    std::unique_ptr<xfJobModel> job;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
};

// A test on the demo customer list: the message boxes shown are kept in
// `boxes` (answered as headless), and openList shows the list in the host.
class DemoListSimTest : public DemoViewSimTest
{
protected:
    void SetUp() override
    {
        DemoViewSimTest::SetUp();
        if (IsSkipped())
            return;
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
    }
    void TearDown() override
    {
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        DemoViewSimTest::TearDown();
    }
    void openList()
    {
        viewport = std::make_unique<xfFormatViewport>();
        ASSERT_TRUE(openDemoCustomerList(job, host, *viewport));
    }
    xfFormatModel* root() const { return job->GetRootFormat(); }
    // A window record of the list's display file, ready to be shown as if
    // an answer had written its record.
    xfFormatModel* window(const char* name, const char* record)
    {
        xfFormatModel* w = root()->FindFormatByName(QLatin1String(name));
        xfFormatModel* r = root()->FindFormatByName(QLatin1String(record));
        EXPECT_TRUE(w && r) << name;
        if (!w || !r)
            return nullptr;
        root()->m_answerFormats << QLatin1String(record);
        w->SetDisplayed(1);
        r->SetDisplayed(1);
        return w;
    }

    QStringList boxes;
};

} // namespace qv::test
