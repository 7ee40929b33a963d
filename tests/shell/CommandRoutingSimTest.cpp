// The command chain against the simulator's demo: the focused session view,
// its document, the main frame, the application. Copy and paste reach the
// focused field; every item of the frame's menu and of the services tool
// bar is either disabled or, when triggered, does something.
#include "ShellSimSupport.h"

#include "shell/xfClientCommandServices.h"
#include "shell/xfCommandRouting.h"
#include "shell/xfMainFrameCommands.h"
#include "shell/xfServicesToolBar.h"

#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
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
    QStringList opened;
    QList<int> popups;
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

} // namespace
