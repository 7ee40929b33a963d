// The host menu of the workspace reloaded through the environment against
// the gateway simulator: what is downloaded (GETMNUINF, GETUMNU), what the
// tree then shows, the start item and the search prompt.
#include "shell/ShellSimSupport.h"

#include "bars/core/xfMenuModel.h"
#include "bars/xfMenuView.h"
#include "bars/xfWorkspaceWindow.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "foundation/xfFileHelpers.h"

#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>

using namespace qv::test;

namespace {

// A menu of one folder and one command, with no start item.
const char kOtherMenu[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<XFMDOC><XFMNODE TYPE=\"F\" TEXT=\"Menu locale\">"
                          "<XFMNODE TEXT=\"Listino\" SRTCT=\"LISTINO\">CALL PGM(QVDEMO/DEMOPRICE)</XFMNODE>"
                          "</XFMNODE></XFMDOC>\n";

class HostMenuReloadSim : public ShellSimTest
{
protected:
    xfWorkspaceWindow* workspace() const { return xfGetWorkspaceWindow(); }
    xfMenuView* tree() const { return workspace()->GetMenuView(); }
    QStringList topLabels() const
    {
        QStringList labels;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            labels << tree()->topLevelItem(i)->text(0);
        return labels;
    }
    static void reload(int force) { xfGetUIEnvironment()->ReloadHostMenu(force); }
};

TEST_F(HostMenuReloadSim, TheReloadDownloadsTheMenuAndTheTreeTheFrameAndTheStartItemFollowIt)
{
    ASSERT_NE(workspace(), nullptr);
    // No menu was cached at sign-on: the tree starts empty.
    EXPECT_TRUE(topLabels().isEmpty());
    EXPECT_EQ(xfFindDefaultMenuNode(), nullptr);

    reload(0);
    EXPECT_EQ(count("GETMNUINF"), 1);
    EXPECT_EQ(count("GETUMNU"), 1);
    EXPECT_EQ(topLabels(), QStringList{QStringLiteral("Applicazione dimostrativa")});
    EXPECT_TRUE(tree()->topLevelItem(0)->isExpanded());
    const xfMenuNode* start = xfFindDefaultMenuNode();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->m_label, QStringLiteral("Menu dimostrativo"));
    // The typed commands are checked against the same menu.
    EXPECT_NE(frame->FindMenuCommand(QStringLiteral("demo")), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HostMenuReloadSim, ACurrentCopyIsReadAgainUnlessTheReloadIsForced)
{
    reload(0);
    const QString cached = tree()->GetMenuFile();
    ASSERT_FALSE(cached.isEmpty());
    qint64 stamp = 0;
    ASSERT_TRUE(xfGetFileModifiedTime(cached, stamp));
    // Another menu in the copy, with the host's time stamp kept: current.
    {
        QFile file(cached);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kOtherMenu);
    }
    ASSERT_TRUE(xfSetFileTime(cached, stamp));

    reload(0);
    EXPECT_EQ(count("GETMNUINF"), 2);
    EXPECT_EQ(count("GETUMNU"), 1);
    EXPECT_EQ(topLabels(), QStringList{QStringLiteral("Menu locale")});
    EXPECT_EQ(xfFindDefaultMenuNode(), nullptr);
    EXPECT_NE(frame->FindMenuCommand(QStringLiteral("LISTINO")), nullptr);

    reload(1);
    EXPECT_EQ(count("GETMNUINF"), 3);
    EXPECT_EQ(count("GETUMNU"), 2);
    EXPECT_EQ(topLabels(), QStringList{QStringLiteral("Applicazione dimostrativa")});
    EXPECT_EQ(frame->FindMenuCommand(QStringLiteral("LISTINO")), nullptr);
}

TEST_F(HostMenuReloadSim, AFailedHeaderKeepsTheMenuTheTreeShows)
{
    reload(0);
    ASSERT_TRUE(m_sim.setFault("count=3&status=500&action=GETMNUINF"));
    reload(0);
    EXPECT_EQ(count("GETUMNU"), 1);
    EXPECT_EQ(topLabels(), QStringList{QStringLiteral("Applicazione dimostrativa")});
    ASSERT_NE(xfFindDefaultMenuNode(), nullptr);
}

TEST_F(HostMenuReloadSim, AReloadForgetsTheMatchesOfTheLastSearch)
{
    reload(0);
    workspace()->GetSearchEdit()->setText(QStringLiteral("clienti"));
    workspace()->OnSearch();
    ASSERT_FALSE(workspace()->GetMatches().empty());
    ASSERT_EQ(workspace()->GetSearchButton()->text(), QStringLiteral("Successivo"));

    // The matches pointed at the nodes the reload deletes.
    reload(0);
    EXPECT_TRUE(workspace()->GetMatches().empty());
    EXPECT_EQ(workspace()->GetCurrentMatch(), 0);
    EXPECT_EQ(workspace()->GetSearchButton()->text(), QStringLiteral("Cerca"));
    EXPECT_EQ(tree()->DropHighlight(), nullptr);
    // Down and the button walk nothing that is gone.
    QTest::keyClick(tree(), Qt::Key_Down);
    workspace()->SelectNextMatch();
    EXPECT_TRUE(workspace()->GetMatches().empty());
    // A new search finds the same labels in the new tree.
    workspace()->OnSearch();
    ASSERT_FALSE(workspace()->GetMatches().empty());
    EXPECT_EQ(tree()->DropHighlight(), xfMenuView::ItemOf(workspace()->GetMatches().front()));
}

TEST_F(HostMenuReloadSim, TheSearchPromptTakesTheCaretWithTheLastTextSelected)
{
    frame->GetBar(xfMainFrame::IdWorkspaceBar)->show();
    QApplication::processEvents();
    QLineEdit* edit = workspace()->GetSearchEdit();
    edit->setText(QStringLiteral("zona"));
    tree()->setFocus();
    xfShowMenuSearchPrompt();
    QApplication::processEvents();
    EXPECT_EQ(frame->focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("zona"));
    // Typing replaces the old search and starts a new one.
    QTest::keyClicks(edit, QStringLiteral("clienti"));
    EXPECT_EQ(edit->text(), QStringLiteral("clienti"));
    EXPECT_EQ(workspace()->GetSearchButton()->text(), QStringLiteral("Cerca"));
}

} // namespace
