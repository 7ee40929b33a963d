// The list control, the path combo and the name dialog of the browsers,
// over a folder tree of the PC.
#include "BrowserTestSupport.h"

#include "filemanager/CxfQPathCombo.h"
#include "filemanager/core/CZQDWindowsFileManager.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

using namespace qv::test;

namespace {

// Lists a standard folder tree once per test, fills a list control from it or opens a whole
// browser dialog on it, then sends keys, clicks or drags and checks what the controls and a
// recording handler report. The path combo's history and the name dialog need no folders, so their
// tests do without the fixture. Key presses go to whatever has the focus, so tests of the list and
// the combo wait for an active window and set the focus first.
class BrowserControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree.makeStandard();
        manager.ChangeDirectory(tree.top);
        listing = manager.ListDirectory(QString());
        // The parent entry is added by hand before Sort(), so that it takes its place in the same
        // order as the other rows.
        listing->SetPathItem(QStringLiteral(".."));
        listing->Sort(0);
    }
    // A list control holding the fixture folder's rows.
    void fill(CxfQListCtrl& list) const
    {
        // The listing has a single read position, so it is rewound to let fill() run more than
        // once. MoveNext() steps before the first read. Each row is handed the listing's own
        // entry, so the listing must outlive the control.
        listing->ResetPosition();
        int row = 0;
        while (listing->MoveNext())
            list.InsertItem(row++, listing->GetCurrent()->GetName(), QIcon(), 0, listing->GetCurrent());
    }

    // `list` shown with the rows and `handler`.
    void show(CxfQListCtrl& list, RecordingHandler& handler) const
    {
        // The height matters: the right-click test aims at y = 280 and counts on finding no row
        // there.
        list.resize(400, 300);
        list.SetEventHandler(&handler);
        fill(list);
        list.show();
    }

    // Declared first and so destroyed last: the manager goes before the folders it works on.
    BrowserFixtureTree tree{QStringLiteral("controls")};
    CZQDWindowsFileManager manager;
    CxfQFileManagerList* listing = nullptr;
};

TEST_F(BrowserControlsTest, CtrlASelectsEveryRowButTheParentEntry)
{
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
    CxfQListCtrl* list = browser.FileList();
    list->CurrentView()->setFocus();
    // Guards the test itself: without a parent entry in the list, leaving it out of the selection
    // would prove nothing.
    ASSERT_EQ(rowNames(*list).first(), QStringLiteral(".."));

    QTest::keyClick(typingTarget(), Qt::Key_A, Qt::ControlModifier);

    QStringList selected;
    for (int row : list->GetSelectedRows())
        selected << list->GetItemText(row, 0);
    QStringList expected = rowNames(*list);
    expected.removeAll(QStringLiteral(".."));
    EXPECT_EQ(selected, expected);
    // SelectAll() called directly answers with the number of rows in the list.
    EXPECT_EQ(list->SelectAll(), list->GetItemCount());
}

TEST_F(BrowserControlsTest, RightClickWithNothingSelectedSendsAnEmptyList)
{
    RecordingHandler handler;
    CxfQListCtrl list;
    show(list, handler);
    QWidget* port = list.CurrentView()->viewport();
    // Far below the last row: nothing there, nothing selected.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 280), port->mapToGlobal(QPoint(20, 280)));
    // sendEvent delivers at once, so the handler's record can be checked on the next line.
    QCoreApplication::sendEvent(port, &click);
    ASSERT_EQ(handler.contextMenus, QList<int>{0});

    list.SetItemSelected(rowOf(list, QStringLiteral("notes")), true);
    list.SetItemSelected(rowOf(list, QStringLiteral("docs")), true);
    // The same click on empty space now reports 2: it keeps the existing selection instead of
    // clearing it.
    QCoreApplication::sendEvent(port, &click);
    EXPECT_EQ(handler.contextMenus, (QList<int>{0, 2}));
    // The handler heard both rows become selected.
    EXPECT_EQ(handler.selected, (QStringList{QStringLiteral("notes"), QStringLiteral("docs")}));
}

// The rows are selected as readme, then a.TXT, but come back as a.TXT, readme, so the order is
// that of the list and not of the selecting.
TEST_F(BrowserControlsTest, SelectedEntriesComeInListOrderAndOwnNothing)
{
    CxfQListCtrl list;
    fill(list);
    list.SetItemSelected(rowOf(list, QStringLiteral("readme")), true);
    list.SetItemSelected(rowOf(list, QStringLiteral("a.TXT")), true);
    // The caller owns the returned list but not the entries in it; deleting it must leave the
    // rows' data alone, which the last check reads again.
    std::unique_ptr<CxfQFileManagerList> entries = list.GetSelectedEntries();
    ASSERT_EQ(entries->GetCount(), 2);
    EXPECT_EQ(entries->GetAt(0)->GetName(), QStringLiteral("a.TXT"));
    EXPECT_EQ(entries->GetAt(1)->GetName(), QStringLiteral("readme"));
    entries.reset();
    // The listing's entries are still whole.
    EXPECT_EQ(list.GetItemData(rowOf(list, QStringLiteral("readme")))->GetName(), QStringLiteral("readme"));
}

TEST_F(BrowserControlsTest, KeysGoToTheHandler)
{
    RecordingHandler handler;
    CxfQListCtrl list;
    show(list, handler);
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.CurrentView()->setFocus();
    // Delete and Return act on the selection, so a row has to be selected before the keys are
    // sent.
    list.SetItemSelected(rowOf(list, QStringLiteral("notes")), true);

    QTest::keyClick(typingTarget(), Qt::Key_F5);
    QTest::keyClick(typingTarget(), Qt::Key_Delete);
    QTest::keyClick(typingTarget(), Qt::Key_Return);
    // One press of each key gives exactly one refresh, one delete call and one activation of
    // notes.
    EXPECT_EQ(handler.refreshes, 1);
    EXPECT_EQ(handler.deleteKeys, QList<int>{1});
    EXPECT_EQ(handler.activated, QStringList{QStringLiteral("notes")});
}

TEST_F(BrowserControlsTest, DragReleasedElsewhereOnlyEndsTheDrag)
{
    RecordingHandler sourceHandler;
    RecordingHandler otherHandler;
    CxfQListCtrl source;
    CxfQListCtrl withoutHandler;
    CxfQListCtrl withHandler;
    QLabel stranger;
    source.SetEventHandler(&sourceHandler);
    withHandler.SetEventHandler(&otherHandler);
    fill(source);

    struct Case
    {
        const char* where;
        QWidget* target;
        QStringList heard;
    };
    // Only the last target accepts the drop and hears of it once. The other four expect an empty
    // record, and the source's own handler stays silent in all five.
    const Case cases[] = {
        {"the same list", source.CurrentView()->viewport(), {}},
        {"a widget that is no browser list", &stranger, {}},
        {"a list without a handler", withoutHandler.CurrentView()->viewport(), {}},
        {"nowhere", nullptr, {}},
        {"another list with a handler", withHandler.CurrentView()->viewport(), {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Both records are emptied for each case, so a drop heard earlier cannot count again.
        otherHandler.dropped.clear();
        sourceHandler.dropped.clear();
        source.SetItemSelected(rowOf(source, QStringLiteral("notes")), true);
        // EndDrag() finishes the drag whatever the target, so each case has to begin a new one.
        ASSERT_TRUE(source.BeginDrag());
        EXPECT_EQ(source.IsDragging(), 1);
        EXPECT_EQ(source.GetDraggedPaths(), QStringList{QStringLiteral("/dragged")});
        source.EndDrag(c.target);
        EXPECT_EQ(source.IsDragging(), 0);
        // The paths are forgotten together with the dragging flag, even when no target took them.
        EXPECT_TRUE(source.GetDraggedPaths().isEmpty());
        EXPECT_TRUE(sourceHandler.dropped.isEmpty());
        EXPECT_EQ(otherHandler.dropped, c.heard);
    }
    // No drag without a selection, with dragging off, or without a handler.
    source.SetItemSelected(rowOf(source, QStringLiteral("notes")), false);
    EXPECT_FALSE(source.BeginDrag());
    // The selection is put back before dragging is switched off, and dragging is switched on again
    // before the handler is removed, so each refusal has a single cause.
    source.SetItemSelected(rowOf(source, QStringLiteral("notes")), true);
    source.EnableDrag(0);
    EXPECT_FALSE(source.BeginDrag());
    source.EnableDrag(1);
    source.SetEventHandler(nullptr);
    EXPECT_FALSE(source.BeginDrag());
}

TEST(PathComboTest, HistoryKeepsFifteenDistinctFoldersNewestLast)
{
    CxfQPathCombo combo;
    // With the drives hidden the combo holds history entries only, so its row numbers can be
    // checked directly.
    combo.SetShowDrives(0);
    combo.AddToHistory(QStringLiteral("/Data"), 1);
    combo.AddToHistory(QStringLiteral("/data"), 1);
    combo.AddToHistory(QStringLiteral("/tmp"), 1);
    // Case counts: two entries; an old one comes back as the newest.
    combo.AddToHistory(QStringLiteral("/Data"), 1);
    // After the four calls the history is /data, /tmp, /Data: the repeated folder moved from the
    // front to the end instead of being added twice.
    EXPECT_EQ(combo.GetHistoryCount(), 3);
    EXPECT_EQ(combo.GetHistoryEntry(0), QStringLiteral("/data"));
    EXPECT_EQ(combo.GetHistoryEntry(2), QStringLiteral("/Data"));
    // An index past either end gives an empty string, so callers need no range check of their own.
    EXPECT_EQ(combo.GetHistoryEntry(3), QString());
    EXPECT_EQ(combo.GetHistoryEntry(-1), QString());
    // The combo lists them newest first and shows the one added.
    EXPECT_EQ(combo.itemText(0), QStringLiteral("/Data"));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("/data"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("/Data"));

    combo.ClearHistory();
    // Sixteen folders for fifteen places: adding /f16 pushes out the oldest, /f1, and leaves /f2
    // at index 0 and /f16 at 14. The 0 leaves the combo's own rows unbuilt.
    for (int i = 1; i <= 16; ++i)
        combo.AddToHistory(QStringLiteral("/f%1").arg(i), 0);
    EXPECT_EQ(combo.GetHistoryCount(), 15);
    EXPECT_EQ(combo.GetHistoryEntry(0), QStringLiteral("/f2"));
    EXPECT_EQ(combo.GetHistoryEntry(14), QStringLiteral("/f16"));
    // Without rebuilding, the combo's entries stay as they were.
    EXPECT_EQ(combo.count(), 0);
}

TEST(PathComboTest, DrivesFollowAnEmptyEntryWhenShown)
{
    CxfQPathCombo combo;
    // Has to stop the test on failure, because first() on an empty list is not allowed.
    ASSERT_FALSE(combo.GetDrives().isEmpty()) << "the root volume is mounted";
    combo.AddToHistory(QStringLiteral("/a"), 1);
    // One history entry, one empty separator and the drives: with a single drive that makes three
    // rows, the drive at index 2.
    ASSERT_EQ(combo.count(), 2 + combo.GetDrives().size());
    EXPECT_EQ(combo.itemText(1), QString());
    EXPECT_EQ(combo.itemText(2), combo.GetDrives().first());
}

TEST_F(BrowserControlsTest, EnterInThePathComboChangesToTheTypedFolder)
{
    CxfQLocalBrowserDlg browser(nullptr, 0);
    openBrowserIn(browser, tree.top);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
    browser.PathCombo()->setFocus();
    // Setting the text alone does not change the folder; the Return key that follows does.
    browser.PathCombo()->setEditText(tree.at(QStringLiteral("docs")));
    QTest::keyClick(typingTarget(), Qt::Key_Return);
    EXPECT_EQ(browser.GetCurrentPath(), tree.at(QStringLiteral("docs")));
    EXPECT_EQ(rowNames(*browser.FileList()), (QStringList{QStringLiteral(".."), QStringLiteral("inside.txt")}));
    // The history is oldest first, so the newest folder sits at count minus one.
    EXPECT_EQ(browser.PathCombo()->GetHistoryEntry(browser.PathCombo()->GetHistoryCount() - 1),
              tree.at(QStringLiteral("docs")));
    EXPECT_TRUE(browser.PathCombo()->isEnabled());

    // An empty text changes nothing and asks nothing.
    QStringList boxes;
    // Catches any message box and answers it at once; otherwise an unexpected one would wait for a
    // user and hang the test.
    xfSetMessageBoxAnswerer([&](const QString& text, int) {
        boxes << text;
        return xfIdOk;
    });
    // The focus is set again so that the second Return does not depend on where the first one left
    // it.
    browser.PathCombo()->setFocus();
    browser.PathCombo()->setEditText(QString());
    QTest::keyClick(typingTarget(), Qt::Key_Return);
    EXPECT_EQ(browser.GetCurrentPath(), tree.at(QStringLiteral("docs")));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST(FilenameDlgTest, MaskedNameShowsAsterisksAndOkHandsTheNameBack)
{
    for (int masked : {0, 1}) {
        SCOPED_TRACE(masked);
        CxfQFilenameDlg dialog(QStringLiteral("Titolo"), QStringLiteral("Nome file:"), nullptr, masked);
        QString shown;
        // Runs during DoModal() in the user's place: it types the name, looks at the dialog and
        // returns the closing code. The displayed text must be read here, while the dialog is
        // open.
        CxfQFilenameDlg::SetAnswerer([&](CxfQFilenameDlg& d) {
            QTest::keyClicks(d.NameEdit(), QStringLiteral("abc"));
            shown = d.NameEdit()->displayText();
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Titolo"));
            // The prompt is found by its id and read through its text property, so the check does
            // not depend on the kind of widget.
            EXPECT_EQ(xfGetDlgItem(&d, CxfQFilenameDlg::IdPrompt)->property("text").toString(),
                      QStringLiteral("Nome file:"));
            return int(CxfQFilenameDlg::IdOk);
        });
        EXPECT_EQ(dialog.DoModal(), CxfQFilenameDlg::IdOk);
        // The answerer is static and holds a reference to shown, so it is removed before that
        // variable goes out of scope.
        CxfQFilenameDlg::SetAnswerer({});
        // Masking changes only the display: typing abc shows three asterisks, while m_name still
        // holds abc.
        EXPECT_EQ(shown, masked ? QStringLiteral("***") : QStringLiteral("abc"));
        EXPECT_EQ(dialog.m_name, QStringLiteral("abc"));
    }
}

} // namespace
