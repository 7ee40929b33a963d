// A session in a window of its own against the gateway simulator: the
// environment's open-document operation with the workbook flag off gives
// a top-level window with the main frame's bars around the demo program,
// whose commands differ where the window has no workbook, workspace or
// output bar, and whose close asks as the main frame's does.
#include "ShellSimSupport.h"

#include "bars/xfStatusBar.h"
#include "common/KeyboardSupport.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xfProfileSettings.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfTimerEvent.h"
#include "shell/xfChildFrame.h"
#include "shell/xfCommandRouting.h"
#include "shell/xfFrameTimer.h"
#include "shell/xfMTIFrame.h"
#include "shell/xfMainFrameCommands.h"
#include "shell/xfServicesToolBar.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QTest>

using namespace qv::test;

namespace {

class MTIFrameSim : public ShellSimTest
{
protected:
    xfMultiDocTemplate* topLevel() const { return dynamic_cast<xfMultiDocTemplate*>(topLevelTemplate.get()); }
    // Opens the demo menu through the environment with the workbook flag
    // off; the window it made.
    xfMTIFrame* openTopLevel()
    {
        xfGetUIEnvironment()->OpenDocument(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"), 0);
        settle();
        xfMTIFrame* window = shownWindow();
        if (window) {
            window->activateWindow();
            QApplication::processEvents();
        }
        return window;
    }
    static xfMTIFrame* shownWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<xfMTIFrame*>(widget); window && window->isVisible() && !window->IsClosing())
                return window;
        return nullptr;
    }
    static QString dump(QWidget* w)
    {
        return dumpWidgetTree(w, [](const QWidget* widget) {
            const auto* edit = qobject_cast<const QLineEdit*>(widget);
            return edit ? QStringLiteral("input length %1").arg(edit->maxLength()) : QString();
        });
    }
    // The enabled and checked state the command chain gives `id` in `window`.
    static std::pair<bool, bool> state(xfMainFrame* window, int id)
    {
        QAction action;
        action.setCheckable(true);
        xfUpdateCommandAction(window, id, &action);
        return {action.isEnabled(), action.isChecked()};
    }
    int pollEvents() const
    {
        int n = 0;
        for (const auto& event : m_env->GetTimerEvents())
            n += event && event->GetKind() == xfFrameTimer::KindNotificationPoll ? 1 : 0;
        return n;
    }
    static bool shown(xfMainFrame* window, int barId)
    {
        QDockWidget* bar = window->GetBar(barId);
        return bar && !bar->isHidden();
    }
};

TEST_F(MTIFrameSim, TheWorkbookFlagOffOpensAWindowOfItsOwnWithTheMainFramesBars)
{
    const int polls = pollEvents();
    xfMTIFrame* window = openTopLevel();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(topLevel()->GetDocumentCount(), 1);
    xfDoc* document = topLevel()->GetDocument(0);
    // Nothing opened in the workbook; the window holds the session.
    EXPECT_TRUE(tabs().isEmpty());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->GetWorkbook(), nullptr);
    xfChildFrame* session = window->GetSessionFrame();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(document->GetFrame(), session);
    EXPECT_EQ(window->centralWidget(), session);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Menu principale   -   127.0.0.1"));
    // Tool bar, function-key, options and command-services bars and a
    // status bar; no workspace bar, output bar or menu.
    for (int id : {int(xfMainFrame::IdToolBar), int(xfMainFrame::IdFKeysBar), int(xfMainFrame::IdOptionsBar),
                   int(xfMainFrame::IdCmdSrvBar)})
        EXPECT_NE(window->GetBar(id), nullptr) << id;
    EXPECT_EQ(window->GetBar(xfMainFrame::IdWorkspaceBar), nullptr);
    EXPECT_EQ(window->GetBar(xfMainFrame::IdOutputBar), nullptr);
    EXPECT_EQ(window->menuWidget(), nullptr);
    ASSERT_NE(window->GetStatusBar(), nullptr);
    EXPECT_FALSE(window->GetStatusBar()->isHidden());
    ASSERT_NE(window->GetFrameTimer(), nullptr);
    EXPECT_FALSE(window->GetFrameTimer()->HasWorkspaceStep());
    EXPECT_TRUE(frame->GetFrameTimer()->HasWorkspaceStep());
    // The main frame's notification poll serves this window too.
    EXPECT_EQ(pollEvents(), polls);
    // The main frame's bars are still the ones the environment finds.
    EXPECT_EQ(xfGetMainFrame(), frame.get());

    // The demo menu's screen in it, the focus on its choice.
    xfFormView* view = session->GetView();
    ASSERT_NE(view, nullptr);
    QWidget* focus = keyboardFocus(window);
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), QStringLiteral("QVMENUFMTCHOICE"));
    // The tool bar's application box follows the open sessions on the
    // window timer's step: one step, as 400 ms of a session would bring,
    // so that the dump does not depend on how busy the machine is.
    window->GetFrameTimer()->Step();
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        window->grab().save(qEnvironmentVariable("QV_SHOT"));
    EXPECT_TRUE(compareWithGolden(QStringLiteral("mti_frame_demo_menu"), dump(window) + dump(view->GetSurface())));

    // Its keys run the program: the customer list, then F3 twice ends it
    // and the window goes with its session, asking nothing.
    typeKeys(window, QStringLiteral("1"));
    pressKey(window, Qt::Key_Return);
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("QVCUSTFTRKEYS")), nullptr);
    pressKey(window, Qt::Key_F12);
    ASSERT_NE(window->findChild<QWidget*>(QStringLiteral("QVMENUFMTCHOICE")), nullptr);
    pressKey(window, Qt::Key_F3);
    settle();
    EXPECT_EQ(shownWindow(), nullptr);
    EXPECT_EQ(topLevel()->GetDocumentCount(), 0);
    EXPECT_EQ(count("QUIT"), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(frame->IsClosing());
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(MTIFrameSim, FileManagerIsDisabledAndWorkbookOutputAndWorkspaceCommandsDoNothing)
{
    xfCurrentSessionConfig().QVENUFM = 1;
    xfGetUIEnvironment()->m_workspaceBarFlag = 1;
    xfMTIFrame* window = openTopLevel();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(xfInstallMainFrameCommands(*window), nullptr);

    // No handler for the file manager: disabled, and routing it runs nothing.
    EXPECT_FALSE(state(window, 9271).first);
    EXPECT_TRUE(xfRouteCommand(window, 9271, QPoint()));

    // Workbook mode: the item is checked by the setting, choosing it
    // changes nothing here or in the main frame.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        xfGetUIEnvironment()->m_WorkBookMode = mode;
        frame->GetWorkbook()->SetWorkbookMode(mode != 0);
        EXPECT_EQ(state(window, 9050), std::make_pair(true, mode != 0));
        EXPECT_TRUE(xfRouteCommand(window, 9050, QPoint()));
        EXPECT_EQ(xfGetUIEnvironment()->m_WorkBookMode, mode);
        EXPECT_EQ(frame->GetWorkbook()->IsWorkbookMode(), mode != 0);
    }

    // Output view and workspace: the items stay as they are (enabled) and
    // nothing shows or hides, in this window or in the main frame.
    const bool mainOutput = shown(frame.get(), xfMainFrame::IdOutputBar);
    const bool mainWorkspace = shown(frame.get(), xfMainFrame::IdWorkspaceBar);
    for (int id : {9036, 9025}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(state(window, id).first);
        EXPECT_TRUE(xfRouteCommand(window, id, QPoint()));
        EXPECT_EQ(window->GetBar(xfMainFrame::IdOutputBar), nullptr);
        EXPECT_EQ(window->GetBar(xfMainFrame::IdWorkspaceBar), nullptr);
        EXPECT_EQ(shown(frame.get(), xfMainFrame::IdOutputBar), mainOutput);
        EXPECT_EQ(shown(frame.get(), xfMainFrame::IdWorkspaceBar), mainWorkspace);
    }
    // The main frame keeps its own rules.
    EXPECT_TRUE(xfRouteCommand(frame.get(), 9036, QPoint()));
    EXPECT_NE(shown(frame.get(), xfMainFrame::IdOutputBar), mainOutput);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MTIFrameSim, CommandsLimitedToTheMenuRefuseEveryTypedCommand)
{
    xfFrameCommandSettings& settings = xfGetFrameCommandSettings();
    settings.limitCommandsToMenu = 1;
    struct Reset
    {
        xfFrameCommandSettings& s;
        ~Reset() { s.limitCommandsToMenu = 0; }
    } reset{settings};
    xfMTIFrame* window = openTopLevel();
    ASSERT_NE(window, nullptr);
    QComboBox* box = window->GetToolBar() ? window->GetToolBar()->GetCommandBox() : nullptr;
    ASSERT_NE(box, nullptr);
    const QString refused = xfLoadResourceString(57374);
    // Whatever the user's menu holds, the window finds none of it.
    for (const char* typed : {"demomenu", "wrkactjob", "QVDEMO/DEMOMENU"}) {
        SCOPED_TRACE(typed);
        boxes.clear();
        const int starts = count("START");
        EXPECT_EQ(window->FindMenuCommand(QString::fromLatin1(typed)), nullptr);
        box->lineEdit()->setFocus();
        QApplication::processEvents();
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), QString::fromLatin1(typed));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        settle();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().text, refused);
        EXPECT_EQ(count("START"), starts);
    }
    EXPECT_TRUE(tabs().isEmpty());
}

TEST_F(MTIFrameSim, ClosingWithItsSessionOpenAsksAndCancelKeepsIt)
{
    const qsizetype observers = m_env->GetObserverCount();
    xfMTIFrame* window = openTopLevel();
    ASSERT_NE(window, nullptr);
    EXPECT_GT(m_env->GetObserverCount(), observers);
    const QString section = m_env->GetSettingsSection();
    for (const char* key : {"MainWindowPosX", "MainWindowPosY", "MainWindowSizeX", "MainWindowSizeY"})
        xfWriteProfileInt(section, QString::fromLatin1(key), -1);
    window->setGeometry(120, 90, 700, 500);
    QApplication::processEvents();

    boxAnswer = [](const QString&, int) { return int(xfIdCancel); };
    window->close();
    settle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, xfLoadResourceString(57373));
    EXPECT_EQ(shownWindow(), window);
    EXPECT_EQ(topLevel()->GetDocumentCount(), 1);
    EXPECT_EQ(count("QUIT"), 0);

    // OK: the session ends with the window, its place is the main frame's
    // for the next start, and the main frame keeps observing.
    boxAnswer = [](const QString&, int) { return int(xfIdOk); };
    const QRect placed = window->frameGeometry();
    window->close();
    settle();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(shownWindow(), nullptr);
    EXPECT_EQ(topLevel()->GetDocumentCount(), 0);
    EXPECT_EQ(count("QUIT"), 1);
    EXPECT_EQ(xfGetProfileInt(section, QStringLiteral("MainWindowPosX"), -1), placed.left());
    EXPECT_EQ(xfGetProfileInt(section, QStringLiteral("MainWindowPosY"), -1), placed.top());
    EXPECT_EQ(xfGetProfileInt(section, QStringLiteral("MainWindowSizeX"), -1), placed.width());
    EXPECT_EQ(xfGetProfileInt(section, QStringLiteral("MainWindowSizeY"), -1), placed.height());
    EXPECT_FALSE(frame->IsClosing());
    EXPECT_EQ(m_env->GetObserverCount(), observers);
}

TEST_F(MTIFrameSim, ClosingTheMainFrameAsksOnceAndTakesTheWindowWithIt)
{
    xfMTIFrame* window = openTopLevel();
    ASSERT_NE(window, nullptr);
    boxAnswer = [](const QString&, int) { return int(xfIdOk); };
    frame->close();
    settle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, xfLoadResourceString(57373));
    EXPECT_EQ(shownWindow(), nullptr);
    EXPECT_EQ(topLevel()->GetDocumentCount(), 0);
    EXPECT_EQ(count("QUIT"), 1);
}

TEST_F(MTIFrameSim, TheTimersWorkspaceStepShowsTheBarOnlyWhileItsSwitchIsOn)
{
    // Single-session operation with no session open: the step shows a
    // hidden workspace bar again, unless the switch leaves the step out.
    xfCurrentSessionConfig().QVMSM = 1;
    xfGetUIEnvironment()->m_workspaceBarFlag = 1;
    xfFrameTimer& timer = *frame->GetFrameTimer();
    timer.Stop();
    QDockWidget* bar = frame->GetBar(xfMainFrame::IdWorkspaceBar);
    ASSERT_NE(bar, nullptr);
    for (bool step : {false, true}) {
        SCOPED_TRACE(step);
        bar->hide();
        timer.SetWorkspaceStep(step);
        timer.Step();
        settle();
        EXPECT_EQ(bar->isHidden(), !step);
    }
}

} // namespace
