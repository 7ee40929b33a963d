// The command chain against the simulator's demo: the focused session view,
// its document, the main frame, the application. Copy and paste reach the
// focused field; every item of the frame's menu and of the services tool
// bar is either disabled or, when triggered, does something.
#include "ShellSimSupport.h"

#include "shell/xfChildFrame.h"
#include "shell/xfClientCommandServices.h"
#include "shell/xfDocumentCommands.h"
#include "shell/xfCommandRouting.h"
#include "shell/xfMainFrameCommands.h"
#include "shell/xfServicesToolBar.h"
#include "model/xfSubfileModel.h"
#include "subfile/xfSubfileControl.h"

#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

using namespace qv::test;

namespace {

// The client's frame services, with the desktop and pop-ups recorded
// instead of run.
class RecordingFrameServices : public xfClientFrameCommandServices
{
public:
    void OpenWithDesktop(const QString& target) override { opened << target; }
    int TrackPopup(QMenu& menu, const QPoint&) override
    {
        popups << menu.actions().size();
        return 0;
    }
    // The linked program the active job ran (the job asks the environment
    // to open it; the harness's plain environment opens nothing).
    bool RunInActiveJob(const QString& command) override
    {
        const bool ran = xfClientFrameCommandServices::RunInActiveJob(command);
        if (ran)
            linked << command;
        return ran;
    }
    QStringList opened;
    QStringList linked;
    QList<int> popups;
};

// The client's document commands, with the screen print counted.
class CountingDocumentCommands : public xfDocumentCommands
{
public:
    bool PrintScreen(QWidget*) override
    {
        ++printed;
        return true;
    }
    int printed = 0;
};

class CommandRoutingSim : public ShellSimTest
{
protected:
    void SetUp() override
    {
        ShellSimTest::SetUp();
        xfSetFrameCommandServices(&services);
    }
    void TearDown() override
    {
        xfSetFrameCommandServices(nullptr);
        ShellSimTest::TearDown();
    }
    // The control with the focus, inside the session's view.
    QLineEdit* focusedField() const
    {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return edit && view() && view()->isAncestorOf(edit) ? edit : nullptr;
    }
    RecordingFrameServices services;
};

TEST_F(CommandRoutingSim, CopyAndPasteReachTheFocusedField)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    QLineEdit* choice = focusedField();
    ASSERT_NE(choice, nullptr);
    QGuiApplication::clipboard()->clear();
    QTest::keyClicks(choice, QStringLiteral("1"));
    // Copy with nothing selected: the field's whole value.
    EXPECT_TRUE(xfRouteCommand(frame.get(), 57634));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1"));
    QTest::keyClick(choice, Qt::Key_Backspace);
    EXPECT_TRUE(choice->text().trimmed().isEmpty());
    // Paste once (not once for the field and again for the focus).
    EXPECT_TRUE(xfRouteCommand(frame.get(), 57637));
    EXPECT_EQ(choice->text().trimmed(), QStringLiteral("1"));
    // Cut takes it away again and undo brings it back.
    choice->selectAll();
    EXPECT_TRUE(xfRouteCommand(frame.get(), 57635));
    EXPECT_TRUE(choice->text().trimmed().isEmpty());
    EXPECT_TRUE(xfRouteCommand(frame.get(), 57643));
    EXPECT_EQ(choice->text().trimmed(), QStringLiteral("1"));
}

// Alt takes the keyboard to the menu bar for a while: the field is not
// left (no right adjustment, which would also lose the typing's undo), so
// Edit › Undo still takes back what was typed.
TEST_F(CommandRoutingSim, AltToTheMenuBarDoesNotLeaveTheFieldAndUndoStillWorks)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    QLineEdit* choice = focusedField();
    ASSERT_NE(choice, nullptr);
    const QString shown = choice->text();
    QTest::keyClicks(choice, QStringLiteral("1"));
    const QString typed = choice->text();
    ASSERT_NE(typed, shown);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
    ASSERT_NE(QApplication::focusWidget(), choice) << "the menu bar has the keyboard";
    EXPECT_EQ(choice->text(), typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), choice);
    EXPECT_TRUE(xfRouteCommand(frame.get(), 57643));
    EXPECT_EQ(choice->text(), shown);
}

TEST_F(CommandRoutingSim, WithoutASessionTheEditingItemsAreDisabled)
{
    QAction probe;
    for (int id : {57634, 57637, 57635, 57643, 57607, 9130, 9057, 9102}) {
        probe.setEnabled(true);
        xfUpdateCommandAction(frame.get(), id, &probe);
        EXPECT_FALSE(probe.isEnabled()) << id;
    }
    // A command nobody handles is not run.
    EXPECT_FALSE(xfRouteCommand(frame.get(), 12345));
}


// The context commands of the focused control: a numeric field takes the
// calculator alone; the list's grid takes the calendar, the calculator and
// easy reading. The chart has no control that draws it: disabled.
TEST_F(CommandRoutingSim, TheFocusedControlTakesTheCalendarCalculatorAndEasyReading)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    QLineEdit* choice = focusedField();
    ASSERT_NE(choice, nullptr);
    auto enabled = [this](int id) {
        QAction probe;
        xfUpdateCommandAction(frame.get(), id, &probe);
        return probe.isEnabled();
    };
    struct Case {
        int id;
        bool field;
        bool grid;
    };
    const Case cases[] = {
        {xfFormView::CmdFocus9039, false, true},
        {xfFormView::CmdCalculator, true, true},
        {xfFormView::CmdEasyReading, false, true},
        {xfFormView::CmdChart, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enabled(c.id), c.field) << "field " << c.id;
    // The calculator opens over the field.
    EXPECT_TRUE(xfRouteCommand(frame.get(), xfFormView::CmdCalculator));
    settle();
    QWidget* calculator = QApplication::activePopupWidget();
    ASSERT_NE(calculator, nullptr);
    EXPECT_STREQ(calculator->metaObject()->className(), "xfCalcolatrice");
    calculator->close();
    settle();

    choice->setFocus();
    QTest::keyClicks(choice, QStringLiteral("1"));
    QTest::keyClick(choice, Qt::Key_Return);
    settle();
    xfSubfileControl* grid = nullptr;
    for (QWidget* w = QApplication::focusWidget(); w && !grid; w = w->parentWidget())
        grid = dynamic_cast<xfSubfileControl*>(w);
    ASSERT_NE(grid, nullptr) << "the list's grid has the focus";
    for (const Case& c : cases)
        EXPECT_EQ(enabled(c.id), c.grid) << "grid " << c.id;
    ASSERT_NE(grid->GetSubfileModel(), nullptr);
    const int easy = grid->GetSubfileModel()->GetEasyReading();
    EXPECT_TRUE(xfRouteCommand(frame.get(), xfFormView::CmdEasyReading));
    EXPECT_NE(grid->GetSubfileModel()->GetEasyReading(), easy);
}

// What a user could notice of the client: requests, boxes, windows, bars,
// checks, sessions, switches, the clipboard and the focused text.
class ItemTable : public CommandRoutingSim
{
protected:
    QString snapshot()
    {
        QStringList s;
        s << QString::number(actions().size()) << QString::number(boxes.size()) << QString::number(modals)
          << QString::number(services.opened.size()) << QString::number(services.popups.size())
          << QString::number(services.linked.size())
          << QString::number(documents.printed) << documents.m_lastReportFolder;
        for (QDockWidget* dock : frame->findChildren<QDockWidget*>())
            s << dock->objectName() + (dock->isHidden() ? QStringLiteral("-") : QStringLiteral("+"));
        s << QString::number(frame->statusBar()->isHidden());
        s << QString::number(QApplication::activePopupWidget() != nullptr);
        // The checks as the menus show them when they open.
        for (const auto& [id, a] : items())
            xfUpdateCommandAction(frame.get(), id, a);
        for (QAction* a : frame->findChildren<QAction*>())
            if (a->isCheckable())
                s << a->objectName() + QString::number(a->isChecked());
        for (QMdiSubWindow* w : tabs())
            s << QStringLiteral("%1,%2,%3,%4,%5")
                     .arg(w->x())
                     .arg(w->y())
                     .arg(w->width())
                     .arg(w->isMinimized())
                     .arg(w->findChild<xfFormView*>() && w->findChild<xfFormView*>()->isVisible());
        s << QString::number(frame->GetWorkbook()->viewMode());
        if (view() && view()->GetFrame())
            s << QString::number(view()->GetFrame()->IsDrillDownBarShown());
        if (view() && view()->GetDocument())
            s << view()->GetDocument()->LastExtractedXml();
        for (xf400EnvironmentControl* ui : {xfGetEnvironment(), static_cast<xf400EnvironmentControl*>(xfGetUIEnvironment())})
            s << QString::number(ui->m_WorkBookMode) << QString::number(ui->m_MaximizeSession)
              << QString::number(ui->m_syncRecording) << QString::number(ui->m_EnableSpeak)
              << QString::number(ui->m_UseNotificationAgent);
        s
          << QString::number(xfGetFrameCommandSettings().restoreLayout);
        s << QGuiApplication::clipboard()->text();
        if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            s << edit->text();
        return s.join(QLatin1Char('|'));
    }
    // Every action of the menu bar (sub-menus included) and of the services
    // tool bar that carries a command number.
    QList<QPair<int, QAction*>> items() const
    {
        QList<QPair<int, QAction*>> out;
        std::function<void(QWidget*)> walk = [&](QWidget* w) {
            for (QAction* a : w->actions()) {
                if (a->menu())
                    walk(a->menu());
                bool ok = false;
                const int id = a->objectName().toInt(&ok);
                if (ok && id > 0 && !a->menu())
                    out.append({id, a});
            }
        };
        walk(frame->menuBar());
        walk(frame->GetToolBar());
        return out;
    }
    CountingDocumentCommands documents;
    int modals = 0;
};

TEST_F(ItemTable, EveryItemOfTheMenuAndTheToolBarIsDisabledOrDoesSomething)
{
    xfSetDocumentCommandServices(&documents);
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    QPointer<QLineEdit> choice = focusedField();
    ASSERT_NE(choice, nullptr);
    // A dialog that runs its own loop is seen and closed.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++modals;
            modal->close();
        }
    });
    closer.start(20);
    QStringList silent;
    int run = 0;
    for (const auto& [id, action] : items()) {
        // The exit closes the client: it has its own test.
        if (id == 57665)
            continue;
        // The field keeps the focus between the items, as after a menu,
        // holds a value, all of it selected, and the clipboard holds
        // another.
        if (view())
            view()->activateWindow();
        if (choice) {
            choice->setFocus();
            choice->clear();
            QTest::keyClicks(choice, QStringLiteral("1"));
            choice->selectAll();
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("7"));
        xfUpdateCommandAction(frame.get(), id, action);
        if (!action->isEnabled() || !action->isVisible())
            continue;
        const QString before = snapshot();
        EXPECT_TRUE(xfRouteCommand(frame.get(), id)) << id;
        settle();
        // The simulator's log is written as its requests end.
        QTest::qWait(250);
        if (snapshot() == before)
            silent << QStringLiteral("%1 %2").arg(id).arg(action->text());
        ++run;
    }
    closer.stop();
    xfSetDocumentCommandServices(nullptr);
    EXPECT_GT(run, 10);
    EXPECT_TRUE(silent.isEmpty()) << "enabled but doing nothing: " << silent.join(QStringLiteral("; ")).toStdString();
}

TEST_F(CommandRoutingSim, ExitAsksWithASessionOpenAndEndsItsJob)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    // Cancel keeps the client; OK closes it and the job's QUIT goes out.
    boxAnswer = [](const QString&, int) { return int(xfIdCancel); };
    EXPECT_TRUE(xfRouteCommand(frame.get(), 57665));
    settle();
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(count("QUIT"), 0);
    boxAnswer = [](const QString&, int) { return int(xfIdOk); };
    EXPECT_TRUE(xfRouteCommand(frame.get(), 57665));
    settle();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(count("QUIT"), 1);
}

// Cascading lays the sessions over each other, each at the size its screen
// asked of its frame (the kit alone shrank them to their title bars).
TEST_F(CommandRoutingSim, CascadeKeepsEachSessionAtItsScreensSize)
{
    frame->GetWorkbook()->SetWorkbookMode(false);
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    ASSERT_EQ(tabs().size(), 2);
    QList<QSize> asked;
    for (QMdiSubWindow* w : tabs()) {
        const QSize wanted = w->findChild<xfFormView*>()->GetFrameSizeWanted();
        ASSERT_FALSE(wanted.isEmpty());
        asked << wanted;
    }
    EXPECT_TRUE(xfRouteCommand(frame.get(), 57650));
    settle();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(tabs()[i]->size(), asked[i]) << i;
    EXPECT_NE(tabs()[0]->pos(), tabs()[1]->pos());
}

TEST_F(CommandRoutingSim, TheViewsToggleShowsFirstThenHides)
{
    xfDoc* document = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(view()->isVisible());
    // The first toggle leaves the shown view shown; the second hides it.
    EXPECT_TRUE(xfRouteCommand(frame.get(), xfDoc::CmdToggleViews));
    EXPECT_TRUE(view()->isVisible());
    EXPECT_TRUE(xfRouteCommand(frame.get(), xfDoc::CmdToggleViews));
    EXPECT_FALSE(view()->isVisible());
}

} // namespace
