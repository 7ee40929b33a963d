// The chooser dialogs of path fields: the PC's over a fixture tree, the
// IFS one against the simulator.
#include "ChooserTestSupport.h"

#include "filemanager/core/CZQDWindowsFileManager.h"

#include <QGroupBox>
#include <QLabel>

using namespace fmtest;
using namespace qv::test;

namespace {

using FileChooserTest = ChooserSimTest;

// Runs the chooser dialogs for real and checks them from inside. Each test that shows a dialog
// puts a lambda in inDialog, which gets the dialog while RunModal is still running; what the
// lambda clicks or types decides how the run ends. RunModal then returns 1 with the path in
// GetSelection, or 0 with an empty selection. SetInitialFolder has to come before RunModal, since
// the tests expect the browser to be there already when the lambda runs.
TEST_F(FileChooserTest, CaptionsAndPlaces)
{
    CxfQLocalFileChooser dialog;
    dialog.SetInitialFolder(tree.top);
    inDialog = [](CxfQFileChooser& shown) {
        EXPECT_EQ(QStringLiteral("Selezione files/directories"), shown.windowTitle());
        EXPECT_EQ(QStringLiteral("Percorso"), shown.findChild<QLabel*>(QStringLiteral("ctl11036"))->text());
        EXPECT_EQ(QStringLiteral("Seleziona"), shown.findChild<QPushButton*>(QStringLiteral("ctl1"))->text());
        // The browser above a band of 50 pixels; the edit and the button in it.
        const int w = shown.width();
        // Taken from the dialog as shown, so the checks below hold for whatever size it opens
        // with.
        const int h = shown.height();
        EXPECT_EQ(QRect(0, 0, w, h - 50), shown.Browser()->geometry());
        EXPECT_EQ(QRect(2, h - 48, w - 86, 15), shown.findChild<QLabel*>(QStringLiteral("ctl11036"))->geometry());
        // The edit ends at w - 84 and the button starts at w - 82, a gap of 2 pixels; the button
        // leaves another 2 at the right edge.
        EXPECT_EQ(QRect(2, h - 30, w - 86, 24), shown.PathEdit()->geometry());
        EXPECT_EQ(QRect(w - 82, h - 30, 80, 24), shown.findChild<QPushButton*>(QStringLiteral("ctl1"))->geometry());
        // The browser inside shows neither its frame nor its status texts.
        EXPECT_FALSE(shown.Browser()->Frame()->isVisible());
        // isVisible is false for every child of a hidden window, so this has to be asked while the
        // dialog is on screen.
        EXPECT_FALSE(shown.Browser()->LeftStatus()->isVisible());
        shown.resize(700, 420);
        EXPECT_EQ(QRect(0, 0, 700, 370), shown.Browser()->geometry());
        // The same formula after the resize: 700 - 82 = 618 and 420 - 30 = 390, while the browser
        // takes 420 - 50 = 370 of the height. The button moves with the corner and keeps its size.
        EXPECT_EQ(QRect(618, 390, 80, 24), shown.findChild<QPushButton*>(QStringLiteral("ctl1"))->geometry());
    };
    // The lambda chose nothing, so the run ends with 0.
    EXPECT_EQ(0, dialog.RunModal());
    EXPECT_EQ(1, dialogs);
}

TEST_F(FileChooserTest, ClicksFillThePathOnlyForSelectableKinds)
{
    struct Case
    {
        int files;
        int folders;
        QString clicked;
        QString expected; // relative to the tree, empty: the edit stays empty
    };
    // A click on the wrong kind must leave the edit empty, a click on the right kind must fill in
    // the full path. The last row allows both kinds at once.
    const QList<Case> cases = {
        {1, 0, QStringLiteral("docs"), QString()},
        {1, 0, QStringLiteral("b.txt"), QStringLiteral("b.txt")},
        {0, 1, QStringLiteral("b.txt"), QString()},
        {0, 1, QStringLiteral("docs"), QStringLiteral("docs")},
        {1, 1, QStringLiteral("notes"), QStringLiteral("notes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked.toStdString() + " files " + std::to_string(c.files));
        CxfQLocalFileChooser dialog;
        dialog.SetFoldersSelectable(c.folders);
        dialog.SetFilesSelectable(c.files);
        dialog.SetInitialFolder(tree.top);
        bool stayedOpen = false;
        // The lambda refers to locals of this pass, so it may run only within the RunModal below;
        // the next pass replaces it before another dialog is shown.
        inDialog = [&](CxfQFileChooser& shown) {
            clickRow(shown, c.clicked);
            EXPECT_EQ(c.expected.isEmpty() ? QString() : tree.at(c.expected), shown.PathEdit()->text());
            if (c.expected.isEmpty()) {
                // "Seleziona" with an empty edit does nothing.
                clickSelect(shown);
                // Still visible after the click means that the button did not close the dialog. In
                // the rows with a path this is not reached and the flag stays false.
                stayedOpen = shown.isVisible();
            } else {
                clickSelect(shown);
            }
        };
        const int result = dialog.RunModal();
        EXPECT_EQ(c.expected.isEmpty() ? 0 : 1, result);
        // Keeps a dialog that closed on an empty edit apart from one that stayed open; both could
        // return 0.
        EXPECT_EQ(c.expected.isEmpty(), stayedOpen);
        EXPECT_EQ(c.expected.isEmpty() ? QString() : tree.at(c.expected), dialog.GetSelection());
    }
}

TEST_F(FileChooserTest, ATypedPathIsReturnedThoughNeverClicked)
{
    CxfQLocalFileChooser dialog;
    dialog.SetInitialFolder(tree.top);
    const QString typed = tree.at(QStringLiteral("new/never-listed.txt"));
    inDialog = [&](CxfQFileChooser& shown) {
        // Qt gives a widget the keyboard focus only in an active window, so typing before this
        // could lose the keys. A failed ASSERT leaves just the lambda, not the test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
        QWidget* focus = typingTarget();
        // No click came before, so the edit must have the focus from the start.
        ASSERT_EQ(focus, shown.PathEdit());
        QTest::keyClicks(focus, typed);
        // Return alone confirms the typed path; the button is not used here.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    ASSERT_EQ(1, dialog.RunModal());
    EXPECT_EQ(typed, dialog.GetSelection());
    // A second run starts with an empty selection.
    inDialog = nullptr;
    // The same dialog object runs again with nobody choosing, so a selection left from the first
    // run would show up in the next line.
    EXPECT_EQ(0, dialog.RunModal());
    EXPECT_EQ(QString(), dialog.GetSelection());
}

TEST_F(FileChooserTest, AnInitialFolderOfTheWrongKindStartsAtHome)
{
    // Asked from the file manager because the home folder differs between machines.
    const QString home = CZQDWindowsFileManager().GetHomePath();
    struct Case
    {
        QString initial;
        QString start;
    };
    // Only an absolute path in the local style is taken. The drive path and the relative "docs"
    // both fall back to home, although the tree does have a docs folder.
    const QList<Case> cases = {
        {tree.at(QStringLiteral("docs")), tree.at(QStringLiteral("docs"))},
        {QStringLiteral("C:\\Documenti"), home},
        {QStringLiteral("docs"), home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial.toStdString());
        CxfQLocalFileChooser dialog;
        // The validity expected is derived from the row: a path is valid exactly when the dialog
        // is to start there and not at home.
        EXPECT_EQ(c.start != home, dialog.IsChooserPathValid(c.initial) != 0);
        dialog.SetInitialFolder(c.initial);
        QString started;
        // Only recorded here and compared after the run, when the dialog is done.
        inDialog = [&](CxfQFileChooser& shown) { started = shown.Browser()->GetCurrentPath(); };
        dialog.RunModal();
        EXPECT_EQ(c.start, started);
    }
    // The IFS chooser: its system library is no place to start.
    CxfQRemoteFileChooser remote(nullptr, host(), kUser, kPassword, 0);
    // These questions are answered without showing the dialog, so no inDialog is needed.
    EXPECT_EQ(1, remote.IsChooserPathValid(QStringLiteral("/home/demo")));
    EXPECT_EQ(0, remote.IsChooserPathValid(QStringLiteral("/QSYS.LIB/QGPL.LIB")));
    EXPECT_EQ(1, remote.IsChooserPathRoot(QStringLiteral("/")));
    EXPECT_EQ(0, remote.IsChooserPathRoot(QStringLiteral("/home")));
}

TEST_F(FileChooserTest, TheIfsChooserListsWithTheFieldsConnection)
{
    CxfQRemoteFileChooser dialog(nullptr, host(), kUser, kPassword, 0);
    dialog.SetInitialFolder(QStringLiteral("/home/demo"));
    inDialog = [&](CxfQFileChooser& shown) {
        EXPECT_TRUE(shown.Browser()->isEnabled());
        EXPECT_EQ(QStringLiteral("/home/demo"), shown.Browser()->GetCurrentPath());
        EXPECT_TRUE(rowNames(*shown.Browser()->FileList()).contains(QStringLiteral("a.txt")));
        clickRow(shown, QStringLiteral("a.txt"));
        clickSelect(shown);
    };
    ASSERT_EQ(1, dialog.RunModal());
    EXPECT_EQ(QStringLiteral("/home/demo/a.txt"), dialog.GetSelection());
    // The list must hold kUser and nothing else; a listing made under another user would fail
    // here.
    EXPECT_EQ(QStringList{kUser}, users());
}

} // namespace
