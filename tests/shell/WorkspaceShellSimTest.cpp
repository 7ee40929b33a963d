// The workspace bar of the main window against the gateway simulator: the
// demo user's host menu in the tree, and a command item opened as a new
// session document.
#include "ShellSimSupport.h"

#include "bars/xfMenuView.h"
#include "bars/xfWorkspaceWindow.h"
#include "bars/core/xfMenuModel.h"

#include <QDockWidget>
#include <QTest>
#include <QTreeWidgetItem>

using namespace qv::test;

namespace {

class WorkspaceShellSim : public ShellSimTest
{
protected:
    void SetUp() override
    {
        ShellSimTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the frame is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(workspace(), nullptr);
        // The demo user's menu from the gateway, as after an application
        // change: the frame loads it and the tree shows it.
        xfMenuModel& menu = frame->GetUserMenu();
        menu.DeleteAllNodes();
        ASSERT_EQ(menu.LoadFromHost(m_env->GetInformationSystem(), xfCurrentSessionConfig(), true), 1);
        xfMenuView* tree = workspace()->GetMenuView();
        // The tree has a model of its own. It gets the same menu through the file the frame's
        // model names, so the load has to come first.
        tree->SetMenuFile(menu.GetMenuFilePath());
        // Emptied before the reload, so that the tree holds only the nodes read from that file.
        tree->GetMenuModel().DeleteAllNodes();
        tree->ReloadMenu();
        frame->GetBar(xfMainFrame::IdWorkspaceBar)->show();
        // Lets the newly shown bar be laid out, since the tests use its size and item positions.
        QApplication::processEvents();
    }
    // Null when the bar is missing or holds another widget; SetUp asserts on it, so the tests use
    // the result unchecked.
    xfWorkspaceWindow* workspace() const
    {
        QDockWidget* bar = frame->GetBar(xfMainFrame::IdWorkspaceBar);
        return bar ? qobject_cast<xfWorkspaceWindow*>(bar->widget()) : nullptr;
    }
    // Searches closed branches too. With equal labels the first match is returned, and null when
    // there is none.
    QTreeWidgetItem* item(const QString& label) const
    {
        const auto found =
            workspace()->GetMenuView()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

// The tree's items under the tree: label, image and whether open.
QString treeItems(const QWidget* widget)
{
    const auto* tree = qobject_cast<const xfMenuView*>(widget);
    if (!tree)
        return QString();
    QString out;
    // A std::function because the lambda calls itself for the children. An open item at depth 1
    // gives a line like: two blanks, item "X" image=3 open.
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* at, int depth) {
        out += QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("item \"%1\" image=%2%3\n")
                   .arg(at->text(0))
                   .arg(xfMenuView::ImageOf(at))
                   .arg(at->isExpanded() ? QStringLiteral(" open") : QString());
        for (int i = 0; i < at->childCount(); ++i)
            walk(at->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return out;
}

TEST_F(WorkspaceShellSim, TheWorkspaceShowsTheDemoMenu)
{
    // A fixed size, so that the geometry in the dump doesn't depend on the layout the frame
    // happened to have.
    workspace()->resize(360, 360);
    QApplication::processEvents();
    EXPECT_TRUE(compareWithGolden(QStringLiteral("shell_workspace_demo_menu"),
                                  dumpWidgetTree(workspace()) + dumpWidgetTree(workspace()->GetMenuView(), treeItems)));
}

TEST_F(WorkspaceShellSim, ADoubleClickOnACommandOpensANewSessionDocument)
{
    xfMenuView* tree = workspace()->GetMenuView();
    ASSERT_NE(item(QStringLiteral("Anagrafica clienti")), nullptr);
    // A child of a closed branch has no rectangle to click on, so the parent is opened and the
    // events processed first.
    item(QStringLiteral("Anagrafica clienti"))->setExpanded(true);
    QApplication::processEvents();
    QTreeWidgetItem* command = item(QStringLiteral("Clienti per zona"));
    ASSERT_NE(command, nullptr);
    // The test compares with this count, so requests made before the double click don't matter.
    const int before = count("START");
    // The item's rectangle is in viewport coordinates, and the viewport is the widget that
    // receives the tree's mouse events.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(command).center());
    settle();
    EXPECT_EQ(count("START"), before + 1);
    EXPECT_EQ(sessions()->GetDocumentCount(), 1);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
