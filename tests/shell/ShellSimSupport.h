#pragma once

// The main window with the application's document templates against the
// gateway simulator, as the shell tests (and the start-up's) build it: the
// environment signed on as the demo user, the main frame created and shown,
// the three templates made and handed to the user-interface environment.
// Message boxes are answered by `boxAnswer` (headless answers without one)
// and recorded in `boxes`.

#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "common/UiTestSupport.h"
#include "environment/EnvTestSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfXmlHelpers.h"
#include "shell/xfDoc.h"
#include "shell/xfDocTemplates.h"
#include "shell/xfFormView.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameServices.h"
#include "shell/xfMultiDocTemplate.h"
#include "shell/xfWorkbook.h"
#include "views/DemoSimSupport.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>
#include <memory>
#include <vector>

namespace qv::test {

struct ShownBox
{
    QString text;
    int kind = 0;
};

class ShellSimTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        if (simtest::simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        ASSERT_TRUE(startDemoSim(*m_env, m_sim, &m_log, m_simArguments));
        // The title names the host.
        xfCurrentSessionConfig().QVELIPA = 0;
        m_env->m_WorkBookMode = 1;
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes.push_back({text, kind});
            return boxAnswer ? boxAnswer(text, kind) : xfHeadlessMessageBoxAnswer(kind);
        });
        ASSERT_TRUE(buildMainFrame());
    }
    void TearDown() override
    {
        xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
        ui->m_workbookTemplate = ui->m_topLevelTemplate = ui->m_queryTemplate = nullptr;
        // The documents end their jobs before the frame goes.
        sessionTemplate.reset();
        topLevelTemplate.reset();
        queryTemplate.reset();
        frame.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        xfSetSessionViewServices(nullptr);
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        xfSetXmlUtf8Mode(0);
        xfCurrentSessionConfig() = xfSessionConfig();
        m_sim.stop();
        EnvironmentTest::TearDown();
    }

    // The main frame, created and shown, and the three templates in the
    // environment's slots.
    bool buildMainFrame()
    {
        frame = std::make_unique<xfMainFrame>();
        if (frame->Create() != 0)
            return false;
        frame->resize(1000, 700);
        frame->show();
        frame->activateWindow();
        sessionTemplate = xfCreateDocumentTemplate(xfTemplateKind::Session, frame.get());
        queryTemplate = xfCreateDocumentTemplate(xfTemplateKind::Query, frame.get());
        topLevelTemplate = xfCreateDocumentTemplate(xfTemplateKind::TopLevelSession, frame.get());
        xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
        ui->m_workbookTemplate = sessionTemplate.get();
        ui->m_queryTemplate = queryTemplate.get();
        ui->m_topLevelTemplate = topLevelTemplate.get();
        QApplication::processEvents();
        return true;
    }
    xfMultiDocTemplate* sessions() const { return dynamic_cast<xfMultiDocTemplate*>(sessionTemplate.get()); }
    xfDoc* open(const QString& command)
    {
        xfDoc* document = sessions()->OpenSessionDocument(command, true);
        QApplication::processEvents();
        frame->activateWindow();
        QApplication::processEvents();
        return document;
    }
    QList<QMdiSubWindow*> tabs() const { return frame->GetWorkbook()->subWindowList(); }
    // The first session's tab, its form view and a control of its screen
    // by name.
    QMdiSubWindow* tab() const { return tabs().isEmpty() ? nullptr : tabs().first(); }
    xfFormView* view() const { return tab() ? tab()->findChild<xfFormView*>() : nullptr; }
    template <typename T = QWidget>
    T* field(const char* name) const
    {
        return tab() ? tab()->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    // Runs the posted closes and deletions.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    int count(const char* action) const { return simtest::countRequests(m_log, QLatin1String(action)); }
    QStringList actions() const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            out << o.value(QStringLiteral("action")).toString();
        return out;
    }
    void fault(const QByteArray& setting) { ASSERT_TRUE(m_sim.setFault(setting)) << setting.constData(); }

    simtest::SimProcess m_sim;
    // More arguments of the simulator, set before SetUp.
    QStringList m_simArguments;
    QString m_log;
    std::unique_ptr<xfMainFrame> frame;
    std::unique_ptr<xfDocumentTemplate> sessionTemplate;
    std::unique_ptr<xfDocumentTemplate> queryTemplate;
    std::unique_ptr<xfDocumentTemplate> topLevelTemplate;
    std::vector<ShownBox> boxes;
    std::function<int(const QString&, int)> boxAnswer;
};

} // namespace qv::test
