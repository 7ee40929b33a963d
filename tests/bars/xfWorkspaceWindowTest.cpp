// The workspace bar's menu tree and search on the simulator's demo menu:
// what a search finds, how the button and the keys walk the matches, and
// which items Enter, a double click and a right click run or open.
#include "bars/xfMenuView.h"
#include "bars/xfWorkspaceWindow.h"
#include "common/TestSupport.h"
#include "environment/EnvTestSupport.h"
#include "environment/xf400EnvironmentControl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Takes the place of the real help services and keeps a record of what it was asked to show, so a
// test can check a right click without a dialog opening.
class HelpSpy : public xfMenuHelpServices
{
public:
    void ShowHelpProperties(QWidget*, xfBaseModel* holder, const QString& library, const QString& shortcut) override
    {
        // Both parts are joined into one string, so library "QVDEMO" with shortcut "RICCLI" is
        // kept as "QVDEMO/RICCLI" and a single comparison checks the pair and the number of calls.
        shown << library + QLatin1Char('/') + shortcut;
        lastHolder = holder;
    }
    QStringList shown;
    xfBaseModel* lastHolder = nullptr;
};

// Gives each test a new window on the demo menu. Commands are not really run: the callback adds
// the node's label to `ran`, so that list tells which nodes were run and in what order. The
// helpers work through the search edit and the tree's viewport, as a user would.
class WorkspaceWindowTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // Set after the base set-up and before the window is built, so the window has this menu
        // file from its start.
        m_env->m_currentMenuFile =
            fixturePath(QStringLiteral("../../tools/gateway-sim/data/menu/DemoMenu.xml"));
        window = std::make_unique<xfWorkspaceWindow>();
        window->resize(360, 400);
        // The callback holds `this`, so the window must not outlive the fixture; TearDown destroys
        // it first.
        tree()->SetRunCallback([this](xfMenuNode* node, void*) { ran << node->m_label; }, nullptr);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The spy is a local of one test and is already gone here, so the global pointer to it
        // must be cleared. The window then goes before the environment that the base class tears
        // down.
        xfSetMenuHelpServices(nullptr);
        window.reset();
        EnvironmentTest::TearDown();
    }
    xfMenuView* tree() const { return window->GetMenuView(); }
    // Looks through the whole tree for the exact label and takes the first hit. The tests use the
    // result without a null check, so a label passed here must exist in the demo menu.
    QTreeWidgetItem* item(const QString& label) const
    {
        const auto found = tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A null node becomes "-", so a hole in the match list shows up as a failed comparison and not
    // as a crash.
    QStringList matches() const
    {
        QStringList out;
        for (const xfMenuNode* node : window->GetMatches())
            out << (node ? node->m_label : QStringLiteral("-"));
        return out;
    }
    // The current match is marked by the tree's drop highlight, which is separate from its current
    // item. With no highlight the result is an empty string.
    QString highlighted() const
    {
        const QTreeWidgetItem* at = tree()->DropHighlight();
        return at ? at->text(0) : QString();
    }
    // Replaces the whole text and presses Enter in the edit. Setting the text alone does not
    // search.
    void search(const QString& text)
    {
        window->GetSearchEdit()->setText(text);
        QTest::keyClick(window->GetSearchEdit(), Qt::Key_Return);
    }
    // Sends the key to the search edit whatever widget has the focus, so walking the matches does
    // not depend on focus changes.
    void key(Qt::Key k) { QTest::keyClick(window->GetSearchEdit(), k); }
    // The click lands on the centre of the item's row, so the item's parent folders must be open:
    // a row inside a closed folder has no place in the viewport.
    void doubleClick(QTreeWidgetItem* at)
    {
        const QPoint point = tree()->visualItemRect(at).center();
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, point);
    }

    std::unique_ptr<xfWorkspaceWindow> window;
    QStringList ran;
};

TEST_F(WorkspaceWindowTest, TheTreeShowsTheMenuWithFolderCommandAndHelpImages)
{
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree()->topLevelItem(0);
    EXPECT_TRUE(root->isExpanded());
    // The image after ImageFolder is the open folder. "Stampe" below goes from ImageFolder to
    // ImageFolder + 1 when it is expanded.
    EXPECT_EQ(xfMenuView::ImageOf(root), xfMenuView::ImageFolder + 1);
    // "Stampe" is a folder of kind "H".
    EXPECT_EQ(xfMenuView::ImageOf(item(QStringLiteral("Stampe"))), xfMenuView::ImageFolder);
    EXPECT_EQ(xfMenuView::ImageOf(item(QStringLiteral("Clienti per zona"))), xfMenuView::ImageCommand);
    // A node whose holder carries a help document shows the help image.
    EXPECT_EQ(xfMenuView::ImageOf(item(QStringLiteral("Menu dimostrativo"))), xfMenuView::ImageHelpCommand);
    item(QStringLiteral("Stampe"))->setExpanded(true);
    EXPECT_EQ(xfMenuView::ImageOf(item(QStringLiteral("Stampe"))), xfMenuView::ImageFolder + 1);
    EXPECT_EQ(window->GetSearchButton()->text(), QStringLiteral("Cerca"));
}

TEST_F(WorkspaceWindowTest, SearchFindsLabelsHoldingEveryWordInAnyOrderAndCase)
{
    // `found` is in the order the matches must come in, since its first label is also where the
    // highlight and the current item must be.
    struct Case
    {
        const char* text;
        QStringList found;
    };
    const Case cases[] = {
        {"CLIENTI elenco", {QStringLiteral("Elenco clienti")}},
        {"clienti", {QStringLiteral("Elenco clienti"), QStringLiteral("Anagrafica clienti"),
                     QStringLiteral("Clienti per zona"), QStringLiteral("Ricerca clienti")}},
        {"zona clienti", {QStringLiteral("Clienti per zona")}},
        // The root is never a match.
        {"dimostrativ", {QStringLiteral("Menu dimostrativo")}},
        {"nessuno", {}},
    };
    // The searches share one window, so each case also shows that the matches of the case before
    // are replaced.
    for (const Case& c : cases) {
        search(QString::fromLatin1(c.text));
        EXPECT_EQ(matches(), c.found) << c.text;
        // The button turns to "Successivo" after a search that found nothing too, as the "nessuno"
        // case checks.
        EXPECT_EQ(window->GetSearchButton()->text(), QStringLiteral("Successivo")) << c.text;
        if (!c.found.isEmpty()) {
            EXPECT_EQ(highlighted(), c.found.first()) << c.text;
            EXPECT_EQ(tree()->currentItem()->text(0), c.found.first()) << c.text;
            // The ancestors of every match are open.
            for (const QString& label : c.found)
                EXPECT_TRUE(item(label)->parent()->isExpanded()) << label.toStdString();
        }
    }
}

TEST_F(WorkspaceWindowTest, TheButtonAndTheArrowsWalkTheMatchesAndTypingStartsANewSearch)
{
    search(QStringLiteral("clienti zona"));
    search(QStringLiteral("elenco clienti"));
    // "Clienti per zona" from the search before must not be left in the list: the count is 1, not
    // 2.
    ASSERT_EQ(matches().size(), 1);
    search(QStringLiteral("ricerca"));
    window->GetSearchEdit()->setText(QStringLiteral("CLIENTI  "));
    // A changed text is enough to bring "Cerca" back, before Enter is pressed.
    EXPECT_EQ(window->GetSearchButton()->text(), QStringLiteral("Cerca"));
    window->GetSearchEdit()->setText(QStringLiteral("clienti per"));
    QTest::keyClick(window->GetSearchEdit(), Qt::Key_Return);
    // Both words must be in the label: "Elenco clienti" holds "clienti" but not "per", so one
    // match remains.
    ASSERT_EQ(matches(), QStringList{QStringLiteral("Clienti per zona")});

    // Two matches: the first is highlighted; three presses go to the
    // second, the first and the second again.
    window->GetSearchEdit()->setText(QStringLiteral("ZON"));
    EXPECT_EQ(window->GetSearchButton()->text(), QStringLiteral("Cerca"));
    key(Qt::Key_Return);
    // A word may be part of a longer one: "ZON" is found in "zona" and in "Zone".
    ASSERT_EQ(matches(), (QStringList{QStringLiteral("Clienti per zona"), QStringLiteral("Zone di vendita")}));
    EXPECT_EQ(highlighted(), QStringLiteral("Clienti per zona"));
    QStringList walked;
    // With two matches the highlight starts on the first, so the presses give second, first,
    // second: the step after the last goes back to the start.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(window->GetSearchButton(), Qt::LeftButton);
        walked << highlighted();
    }
    EXPECT_EQ(walked, (QStringList{QStringLiteral("Zone di vendita"), QStringLiteral("Clienti per zona"),
                                   QStringLiteral("Zone di vendita")}));
    // Back on the first, Up wraps to the last; Down comes back.
    key(Qt::Key_Up);
    // The three presses ended on the second match, so this Up is a plain step back; the next one
    // wraps.
    EXPECT_EQ(highlighted(), QStringLiteral("Clienti per zona"));
    key(Qt::Key_Up);
    EXPECT_EQ(highlighted(), QStringLiteral("Zone di vendita"));
    key(Qt::Key_Down);
    EXPECT_EQ(highlighted(), QStringLiteral("Clienti per zona"));
    // Walking by button or arrows must not run a command.
    EXPECT_TRUE(ran.isEmpty());
    // Up gives the match the caret too; Enter on it runs it.
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_EQ(ran, QStringList{QStringLiteral("Zone di vendita")});
}

TEST_F(WorkspaceWindowTest, EnterOnACollapsedFolderMatchAddsItsChildrenAfterIt)
{
    search(QStringLiteral("anagrafica"));
    ASSERT_EQ(matches(), QStringList{QStringLiteral("Anagrafica clienti")});
    QTreeWidgetItem* folder = item(QStringLiteral("Anagrafica clienti"));
    // The search opens the folders above a match but not the match itself, so the folder is still
    // closed here.
    EXPECT_FALSE(folder->isExpanded());
    // The text has not changed since the search, so this Enter acts on the current match and does
    // not search again.
    key(Qt::Key_Return);
    EXPECT_TRUE(folder->isExpanded());
    // The folder keeps its place and its three children follow it in tree order, so the list grows
    // from one entry to four and Down can step into them.
    EXPECT_EQ(matches(), (QStringList{QStringLiteral("Anagrafica clienti"), QStringLiteral("Clienti per zona"),
                                      QStringLiteral("Ricerca clienti"), QStringLiteral("Zone di vendita")}));
    key(Qt::Key_Down);
    EXPECT_EQ(highlighted(), QStringLiteral("Clienti per zona"));
    // An open "F" folder that is the current match stays as it is.
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_TRUE(folder->isExpanded());
    // Still four: Enter on the open folder does not add its children a second time.
    EXPECT_EQ(matches().size(), 4);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(WorkspaceWindowTest, EnterWithAnEmptyEditTogglesFoldersOfKindFAndRunsCommands)
{
    QTreeWidgetItem* stampe = item(QStringLiteral("Stampe"));
    QTreeWidgetItem* anagrafica = item(QStringLiteral("Anagrafica clienti"));
    // A kind "H" folder neither toggles nor runs.
    tree()->setCurrentItem(stampe);
    tree()->setFocus();
    // The key goes to the tree itself here, not to the search edit.
    QTest::keyClick(tree(), Qt::Key_Return);
    EXPECT_FALSE(stampe->isExpanded());
    EXPECT_TRUE(ran.isEmpty());
    // A kind "F" folder toggles.
    window->GetSearchEdit()->clear();
    tree()->setCurrentItem(anagrafica);
    QTest::keyClick(tree(), Qt::Key_Return);
    EXPECT_TRUE(anagrafica->isExpanded());
    // Text that is typed and removed leaves the edit empty again, so the next Enter still acts on
    // the tree's current item and closes the folder.
    window->GetSearchEdit()->setText(QStringLiteral("x"));
    window->GetSearchEdit()->clear();
    QTest::keyClick(tree(), Qt::Key_Return);
    EXPECT_FALSE(anagrafica->isExpanded());
    // A command runs.
    anagrafica->setExpanded(true);
    tree()->setCurrentItem(item(QStringLiteral("Ricerca clienti")));
    QTest::keyClick(tree(), Qt::Key_Return);
    // A list of one entry also proves that toggling the folder twice ran nothing.
    EXPECT_EQ(ran, QStringList{QStringLiteral("Ricerca clienti")});
    // The result tells whether the item could be run: 1 for the command, 0 for the folder
    // "Stampe".
    EXPECT_EQ(tree()->RunSelectedItem(), 1);
    tree()->setCurrentItem(stampe);
    EXPECT_EQ(tree()->RunSelectedItem(), 0);
}

TEST_F(WorkspaceWindowTest, ADoubleClickRunsACommandAndOnlyExpandsAFolder)
{
    QTreeWidgetItem* anagrafica = item(QStringLiteral("Anagrafica clienti"));
    doubleClick(anagrafica);
    EXPECT_TRUE(anagrafica->isExpanded());
    EXPECT_TRUE(ran.isEmpty());
    // This row can be clicked because the first double click has opened its folder.
    doubleClick(item(QStringLiteral("Zone di vendita")));
    EXPECT_EQ(ran, QStringList{QStringLiteral("Zone di vendita")});
}

TEST_F(WorkspaceWindowTest, ARightClickOpensTheHelpPropertiesOnlyOfANodeWithAShortcut)
{
    HelpSpy help;
    xfSetMenuHelpServices(&help);
    item(QStringLiteral("Anagrafica clienti"))->setExpanded(true);
    // Pending events are handled first, so the newly opened rows are laid out before their
    // rectangles serve as click positions.
    QApplication::processEvents();
    auto rightClick = [this](const QString& label) {
        QTest::mouseClick(tree()->viewport(), Qt::RightButton, {}, tree()->visualItemRect(item(label)).center());
    };
    // Neither of these two nodes has a shortcut: one is a command, the other a folder.
    rightClick(QStringLiteral("Clienti per zona"));
    rightClick(QStringLiteral("Stampe"));
    EXPECT_TRUE(help.shown.isEmpty());
    rightClick(QStringLiteral("Ricerca clienti"));
    // The list holds just this entry, and its exact text shows that library and shortcut arrive in
    // that order.
    EXPECT_EQ(help.shown, QStringList{QStringLiteral("QVDEMO/RICCLI")});
    EXPECT_NE(help.lastHolder, nullptr);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(WorkspaceWindowTest, AReloadEmptiesTheTreeAndResetsTheSearch)
{
    search(QStringLiteral("clienti"));
    ASSERT_FALSE(matches().isEmpty());
    // The model is emptied first, so what the tree shows after the reload cannot come from the old
    // nodes.
    tree()->GetMenuModel().DeleteAllNodes();
    tree()->ReloadMenu();
    EXPECT_EQ(window->GetSearchButton()->text(), QStringLiteral("Cerca"));
    // One root again: the reload must replace the old tree, not add a second root beside it.
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    EXPECT_TRUE(tree()->topLevelItem(0)->isExpanded());
    // A match here shows that the menu was filled again and that the search works on the new
    // nodes.
    search(QStringLiteral("vendita"));
    EXPECT_EQ(matches(), QStringList{QStringLiteral("Zone di vendita")});
}

} // namespace
