// The subfile grid as a control of its format: keys it takes before any
// routing, the services it fills, frozen columns, the layout reset and the
// Pivora switch.
#include "bars/xfCommandDrag.h"
#include "SubfileGridTestSupport.h"

#include "model/xfFormatServices.h"
#include "model/xfSubfileServices.h"
#include "model/xfSflFilterList.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfJobModel.h"

#include <QDragMoveEvent>
#include <QFrame>
#include <QImage>
#include <QMimeData>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Records what the grid's own keys run.
class RecordingGrid : public xfSubfileControlEx
{
public:
    // The overrides only note the call. Which key ran what, and with which arguments, can be
    // checked without a sort, a menu or a window really happening.
    void SortByColumn(int col) override { sorted.push_back(col); }
    int ShowContextMenu(int x, int y) override
    {
        menus.push_back(QPoint(x, y));
        // 1 is what the grid's own ShowContextMenu answers when a menu was shown, so the caller
        // takes the key as handled.
        return 1;
    }
    void ShowCalendar() override { ++calendars; }
    void ShowCalculator() override { ++calculators; }
    std::vector<int> sorted;
    std::vector<QPoint> menus;
    int calendars = 0;
    int calculators = 0;
};

// Counts the key events that reach the controller's routing.
class CountingViewport : public xfFormatViewport
{
public:
    // Notes the key presses and then hands the event to the base class, so the routing works as it
    // does without the counter. Key releases are not noted, so one keyClick adds at most one
    // entry.
    bool RouteControlMessage(QEvent* event, xfBaseViewport* field) override
    {
        // The modifier keys themselves are passed on like any key.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return xfFormatViewport::RouteControlMessage(event, field);
    }
    std::vector<int> keys;
};

// The common setup has five records and three fields. In the grid, rows 0 and 1 are headings, rows
// 2 to 6 the records and row 7 the closing row; column 0 holds the row headers. A cell (row, col)
// therefore belongs to record row - 2 and field col - 1, both counted from 0. The tests create the
// grid themselves, so they can change the model or choose the grid class first.
class SubfileGridControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx.addField(QStringLiteral("CODE"), 'A', 6, 2);
        fx.addField(QStringLiteral("NAME"), 'A', 20, 10);
        fx.addField(QStringLiteral("CITY"), 'A', 10, 32);
        for (int i = 1; i <= 5; ++i)
            addRow(*fx.subfile, i, {QStringLiteral("C%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("X")});
    }
    // Declared before fx, so it is constructed first and destroyed after it.
    GridSwitches switches;
    SubfileGridFixture fx;
};

TEST_F(SubfileGridControl, AltKeysAreTheGridsAndTypedCharactersAreNotRouted)
{
    // fx.viewport takes ownership; the plain pointer is kept only to read the counter. It is put
    // in place before the grid is created, so the grid's keys can reach it.
    auto* counting = new CountingViewport;
    fx.viewport.reset(counting);
    RecordingGrid& grid = fx.create<RecordingGrid>();
    // Row 3, column 2 is record 1, field 1 (3 - 2 and 2 - 1), the pair checked after the Alt keys.
    // Column 2 is also what Alt+O must pass to the sort.
    grid.SetCurrentCell(3, 2);
    QTest::keyClick(&grid, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(grid.sorted, std::vector<int>{2});
    QTest::keyClick(&grid, Qt::Key_R, Qt::AltModifier);
    ASSERT_EQ(grid.menus.size(), 1u);
    // A menu opened by key has no mouse position; it is placed at the top left corner of the
    // grid's viewport, in global coordinates.
    EXPECT_EQ(grid.menus[0], grid.viewport()->mapToGlobal(QPoint(0, 0)));
    QTest::keyClick(&grid, Qt::Key_D, Qt::AltModifier);
    QTest::keyClick(&grid, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(grid.calendars, 1);
    EXPECT_EQ(grid.calculators, 1);
    EXPECT_EQ(grid.m_currentRecord, 1);
    EXPECT_EQ(grid.m_currentField, 1);
    // None of them, and no typed character, reached the controller.
    QTest::keyClick(&grid, Qt::Key_A);
    // Checked before F5 is sent: the list has to be empty here for the next comparison to show
    // that F5 alone got through.
    EXPECT_TRUE(counting->keys.empty());
    // A function key does.
    QTest::keyClick(&grid, Qt::Key_F5);
    EXPECT_EQ(counting->keys, std::vector<int>{Qt::Key_F5});
}

TEST_F(SubfileGridControl, RowsChangedRelaysTheGridAndTheCurrentRowIsTheGrids)
{
    // Fills the service tables that the calls through xfGetSubfileServices and xfGetFormatServices
    // below depend on.
    xfInstallSubfileGrid();
    xfSubfileControlEx& grid = fx.create();
    // Two heading rows, five records and the closing row make 8; the record added next makes 9.
    EXPECT_EQ(grid.GetRowCount(), 8);
    addRow(*fx.subfile, 6, {QStringLiteral("C6"), QStringLiteral("N6"), QStringLiteral("X")});
    xfGetSubfileServices().RowsChanged(fx.subfile);
    EXPECT_EQ(grid.GetRowCount(), 9);
    grid.SetCurrentCell(5, 1);
    // Grid row 5 less the two heading rows is record 3, counted from 0.
    EXPECT_EQ(xfGetFormatServices().GetSubfileCurrentRow(fx.subfile), 3);
    // Another subfile is not the grid's.
    xfSubfileModelEx other;
    EXPECT_EQ(xfGetFormatServices().GetSubfileCurrentRow(&other), -1);
}

TEST_F(SubfileGridControl, FrozenColumnsAreStoredAndMarkedByTheDividerLine)
{
    xfSubfileControlEx& grid = fx.create();
    // The count leaves out the row header column: freezing 1 keeps columns 0 and 1 in place, which
    // is why the line's position below adds both widths.
    grid.SetFrozenCols(1, 0);
    EXPECT_EQ(fx.subfile->GetFrozenCols(), 1);
    auto* line = grid.findChild<QFrame*>(QStringLiteral("frozenColsLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->width(), 1);
    // On the last pixel of the frozen columns, inside the frame.
    const int x = grid.frameWidth() + grid.GetColWidth(0) + grid.GetColWidth(1) - 1;
    EXPECT_EQ(line->x(), x);
    grid.SetFrozenCols(0, 0);
    // No event loop runs between the two calls, so the line has to be gone from the grid's
    // children at once; one merely waiting for deleteLater would still be found.
    EXPECT_EQ(grid.findChild<QFrame*>(QStringLiteral("frozenColsLine")), nullptr);
    EXPECT_EQ(fx.subfile->GetFrozenCols(), 0);
}

TEST_F(SubfileGridControl, ResetLayoutForgetsTheSavedOrder)
{
    xfSubfileControlEx& grid = fx.create();
    // The saved order is a list of NAME:Wn; entries, n being the width in characters. NAME is put
    // ahead of CODE, which differs from the order in which the fields were added.
    fx.subfile->SaveFieldsOrder(QStringLiteral("NAME:W30;CODE:W6;CITY:W10;"));
    grid.ResetLayout();
    QString order;
    fx.subfile->GetFieldsOrder(order);
    // Only the beginning is compared, so the reset may leave the order empty or write a new one
    // from the fields.
    EXPECT_FALSE(order.startsWith(QLatin1String("NAME:W30")));
    EXPECT_EQ(grid.GetRowCount(), 8);
    // The three fields and the row header column: the reset keeps the columns and rows.
    EXPECT_EQ(grid.GetColCount(), 4);
}

TEST_F(SubfileGridControl, ZoomIsStoredInTheModel)
{
    xfSubfileControlEx& grid = fx.create();
    grid.SetZoom(120);
    // The model's factor and the grid's own answer are checked separately, as the two must not
    // drift apart.
    EXPECT_EQ(fx.subfile->GetZoomFactor(), 120);
    EXPECT_EQ(grid.GetZoom(), 120);
}

TEST(SubfileGridPivora, ModeFollowsThePinOrTheProfile)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The environment is shared with other tests, so the pin is put back at the end. The checks
    // are EXPECTs, which let the restoring lines run even after a failure.
    const int kept = env->m_pivoraModeOverride;
    env->m_pivoraModeOverride = 1;
    EXPECT_TRUE(env->IsPivoraMode());
    env->m_pivoraModeOverride = 0;
    EXPECT_FALSE(env->IsPivoraMode());
    // Unpinned and without a profile read: off.
    env->m_pivoraModeOverride = -1;
    // This copy keeps the profile across the reset, so the same one can be put back.
    const auto profile = env->m_userProfile;
    env->m_userProfile.reset();
    EXPECT_FALSE(env->IsPivoraMode());
    env->m_userProfile = profile;
    env->m_pivoraModeOverride = kept;
}

} // namespace

namespace {

TEST_F(SubfileGridControl, ContextMenuRequestsFindTheirCell)
{
    xfSubfileControlEx& grid = fx.create();
    // ShowContextMenu takes global coordinates. The point is taken 3 pixels inside the cell, clear
    // of its edges, and is mapped through the viewport of the view that shows the cell.
    const auto at = [&grid](QTableView* view, int row, int col) {
        const QPoint local(view->columnViewportPosition(col) + 3, view->rowViewportPosition(row) + 3);
        return view->viewport()->mapToGlobal(local);
    };
    struct Case
    {
        QTableView* view;
        int row;
        int col;
        int kind;
    };
    // One case for each view that can lie under the pointer: the corner, the headings, the row
    // headers and the data cells. The expected kind differs from case to case, so a kind left over
    // from the previous one cannot pass.
    const Case cases[] = {
        {grid.FrozenCornerView(), 0, 0, xfSubfileControl::GridMenu},
        {grid.FrozenTopView(), 1, 2, xfSubfileControl::ColumnMenu},
        {grid.FrozenLeftView(), 3, 0, xfSubfileControl::RecordMenu},
        {&grid, 4, 2, xfSubfileControl::CellMenu},
    };
    for (const Case& c : cases) {
        const QPoint point = at(c.view, c.row, c.col);
        EXPECT_EQ(grid.ShowContextMenu(point.x(), point.y()), 1);
        EXPECT_EQ(grid.m_menuKind, c.kind) << c.row << "," << c.col;
    }
    // Outside the cells nothing opens.
    grid.m_menuKind = xfSubfileControl::NoMenu;
    // 20 pixels to the right of the grid. The kind was set to NoMenu just before because the last
    // case left CellMenu in it.
    const QPoint outside = grid.mapToGlobal(QPoint(grid.width() + 20, 5));
    EXPECT_EQ(grid.ShowContextMenu(outside.x(), outside.y()), 0);
    EXPECT_EQ(grid.m_menuKind, xfSubfileControl::NoMenu);
}

TEST_F(SubfileGridControl, RowsOfThisProcessAreDroppedOnlyOnADataCell)
{
    xfSubfileControlEx& grid = fx.create();
    // Rows dragged in this process: their document in the private folder.
    const QString path = xfCommandDrag::WriteDocument("<CMDS/>");
    ASSERT_FALSE(path.isEmpty());
    std::unique_ptr<QMimeData> dragged(xfCommandDrag::MakeMimeData(path));
    QMimeData& text = *dragged;
    // Sends the move straight to the viewport and returns whether the grid accepted it. Positions
    // are local to the viewport.
    const auto move = [&grid, &text](const QPoint& local) {
        QDragMoveEvent event(local, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &event);
        return event.isAccepted();
    };
    const QPoint cell(grid.columnViewportPosition(2) + 3, grid.rowViewportPosition(3) + 3);
    // Qt begins a drag over a widget with an enter event, so this one goes ahead of the moves.
    QDragEnterEvent enter(cell, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(move(cell));
    // The closing row has no record.
    EXPECT_FALSE(move(QPoint(grid.columnViewportPosition(2) + 3, grid.rowViewportPosition(7) + 3)));
    // Not while a column is dragged.
    grid.m_colDrag = 1;
    EXPECT_FALSE(move(cell));
    // Cleared again so that the refusals below are due to the data and not to the column drag.
    grid.m_colDrag = 0;
    // Nothing else: an image, or a text from another program (even one
    // naming the document).
    QMimeData image;
    image.setImageData(QImage(2, 2, QImage::Format_RGB32));
    QMimeData plain;
    // The text is the very path of the dragged document, so a grid that went by the text alone
    // would accept it.
    plain.setText(path);
    for (QMimeData* other : {&image, &plain}) {
        QDragMoveEvent event(cell, Qt::CopyAction, other, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &event);
        EXPECT_FALSE(event.isAccepted());
        QDragEnterEvent entering(cell, Qt::CopyAction, other, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &entering);
        EXPECT_FALSE(entering.isAccepted());
    }
    xfCommandDrag::RemoveDocument(path);
}

TEST_F(SubfileGridControl, ScrollingTellsTheModelTheVisibleRecords)
{
    for (int i = 6; i <= 80; ++i)
        addRow(*fx.subfile, i, {QStringLiteral("C%1").arg(i), QStringLiteral("N"), QStringLiteral("X")});
    xfSubfileControlEx& grid = fx.create();
    // Row 2 holds the first record; the scroll that follows takes it out of view.
    grid.SetCurrentCell(2, 1);
    grid.SetTopRow(20);
    int top = 0;
    int visible = 0;
    grid.GetVisibleRowCount(top, visible, false);
    EXPECT_EQ(top, 20);
    EXPECT_GT(visible, 5);
    // The model is told the top row plus one: 21 for top row 20.
    EXPECT_EQ(fx.subfile->m_visibleValue, top + 1);
    EXPECT_EQ(fx.subfile->m_visibleCount, visible);
    // Still 1, the record of the current cell in row 2, although the grid now begins at row 20.
    EXPECT_EQ(fx.subfile->m_visibleRecord, 1);
}

} // namespace

namespace {

TEST_F(SubfileGridControl, TheWindowIsAChildOfTheViewportOnTheFormatsRectangle)
{
    xfSubfileControlEx& grid = fx.create();
    EXPECT_EQ(grid.parentWidget(), fx.host.get());
    EXPECT_EQ(grid.objectName(), fx.subfile->m_Name);
    EXPECT_EQ(grid.GetWindow(), &grid);
    // Read after the grid is created, because creating it can adjust the rectangle's width in the
    // model.
    const xfPixelRect rect = fx.subfile->GetPixelRect();
    EXPECT_EQ(grid.geometry().topLeft(), QPoint(rect.left, rect.top));
    EXPECT_EQ(grid.width(), rect.right - rect.left);
    EXPECT_EQ(grid.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(grid.focusPolicy(), Qt::StrongFocus);
    // Without a viewport window there is no grid.
    xfSubfileControlEx orphan;
    EXPECT_EQ(orphan.CreateGrid(fx.subfile, nullptr), 0);
}

} // namespace

namespace {

TEST_F(SubfileGridControl, AnUpdateWithoutAMessageReloadsTheGrid)
{
    xfSubfileControlEx& grid = fx.create();
    EXPECT_EQ(grid.GetRowCount(), 8);
    addRow(*fx.subfile, 6, {QStringLiteral("C6"), QStringLiteral("N6"), QStringLiteral("X")});
    // With neither a sender nor a message the observers cannot tell what changed, so the grid
    // reads all rows again.
    fx.subfile->UpdateAllObservers(nullptr, nullptr);
    EXPECT_EQ(grid.GetRowCount(), 9);
}

TEST_F(SubfileGridControl, TabLeavesTheGrid)
{
    xfSubfileControlEx& grid = fx.create();
    // With Qt's own tab navigation on, Tab would step from cell to cell and the focus would stay
    // in the table.
    EXPECT_FALSE(grid.tabKeyNavigation());
}

} // namespace

namespace {

// The using declaration makes the handler callable from the test, which can then run it without
// waiting for a real timer.
class TimerGrid : public xfSubfileControlEx
{
public:
    using xfSubfileControlEx::OnViewportTimer;
};

TEST_F(SubfileGridControl, DueTimerEventsTheGridCarriesOutLeaveTheModel)
{
    qint64 now = 100000;
    // The clock reads the local variable by reference, so adding to now moves the time for the
    // events.
    xfTimerEvent::SetClock([&now] { return now; });
    TimerGrid& grid = fx.create<TimerGrid>();
    // The first argument is the kind: 6 is one the grid carries out itself, 1 is one it leaves
    // alone.
    fx.subfile->AddTimerEvent(std::make_unique<xfTimerEvent>(6, 0, 0, nullptr, 1, 0, 0));
    fx.subfile->AddTimerEvent(std::make_unique<xfTimerEvent>(1, 0, 0, nullptr, 1, 0, 0));
    grid.OnViewportTimer();
    EXPECT_EQ(fx.subfile->GetTimerEvents().size(), 2u) << "none is due yet";
    now += 5;
    grid.OnViewportTimer();
    // The picture fetch (kind 1) is not done here and stays.
    ASSERT_EQ(fx.subfile->GetTimerEvents().size(), 1u);
    EXPECT_EQ(fx.subfile->GetTimerEvents().front()->GetKind(), 1);
    // The installed clock refers to the local now and must be gone before that variable is.
    xfTimerEvent::SetClock({});
}

} // namespace

namespace {

TEST_F(SubfileGridControl, TheJobsSavedFilterIsAppliedAtLoad)
{
    xfJobModel job;
    // The saved filter is looked up by display file, format and subfile name; the three names
    // given to PushSflFilter below must match these.
    fx.root->m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTLIST");
    fx.subfile->SetJobModelLink(&job);
    fx.subfile->BuildFilterRows();
    auto list = std::make_unique<xfSflFilterList>();
    auto row = std::make_unique<xfSflFilterRow>();
    auto field = std::make_unique<xfSflFilterField>();
    field->m_name = QStringLiteral("CITY");
    field->m_condition = QStringLiteral("X");
    row->m_fields.push_back(std::move(field));
    list->m_rows.push_back(std::move(row));
    job.PushSflFilter(QStringLiteral("CUSTLIST"), fx.root->m_Name, fx.subfile->m_Name, std::move(list));
    xfSubfileControlEx& grid = fx.create();
    EXPECT_TRUE(fx.subfile->m_filteredFieldNames.contains(QStringLiteral("CITY")));

    // In Pivora mode the saved filters are the host's business.
    fx.subfile->m_filteredFieldNames.clear();
    xfGetEnvironment()->m_pivoraModeOverride = 1;
    grid.DoDataExchange(0);
    EXPECT_TRUE(fx.subfile->m_filteredFieldNames.isEmpty());
    // The job is local to this test and is destroyed before the fixture, so the model must let go
    // of the pointer.
    fx.subfile->SetJobModelLink(nullptr);
}

} // namespace

namespace {

TEST(SubfileGridClipboard, PasteWritesInputCellsOnly)
{
    GridSwitches switches;
    SubfileGridFixture fx;
    fx.addField(QStringLiteral("CODE"), 'A', 6, 2);
    xfFieldModel* note = fx.addField(QStringLiteral("NOTE"), 'A', 10, 10);
    // Control type 1 makes NOTE an input field; CODE is left without it.
    note->DefW().m_ControlType = 1;
    addRow(*fx.subfile, 1, {QStringLiteral("C1"), QString()});
    addRow(*fx.subfile, 2, {QStringLiteral("C2"), QString()});
    xfSubfileControlEx& grid = fx.create();
    // The paste starts at the current cell, here CODE of the first record, so the first text
    // column falls on CODE and the second on NOTE.
    grid.SetCurrentCell(2, 1);
    // CODE is output only; NOTE takes the text of both rows.
    EXPECT_GT(grid.PasteText(QStringLiteral("X1\tN1\nX2\tN2\n")), 0);
    // X1 is dropped and not moved on to the next input cell, so N1 still lands in NOTE.
    EXPECT_EQ(fx.subfile->GetCellField(0, 0)->GetValue().trimmed(), QStringLiteral("C1"));
    EXPECT_EQ(fx.subfile->GetCellField(0, 1)->GetValue().trimmed(), QStringLiteral("N1"));
    EXPECT_EQ(fx.subfile->GetCellField(1, 1)->GetValue().trimmed(), QStringLiteral("N2"));
}

} // namespace
