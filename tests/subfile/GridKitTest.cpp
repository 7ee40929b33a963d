// The grid kit on its own: a grid window over a small owner that makes up
// its cells, with the header band as the model's first rows.
#include "common/UiTestSupport.h"
#include "subfile/grid/GridDelegate.h"
#include "subfile/xfGridWnd.h"

#include <QApplication>
#include <QTableView>

#include <algorithm>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Exercises the grid window without a host or a subfile: TestGrid makes up its cell texts from
// data row and column numbers, so a text shows where a cell came from after a move or a sort. The
// fixture puts the grid in a plain host widget with two frozen header rows and more cells than
// fit. The frozen parts are separate table views laid over the grid, so tests send header clicks
// to those views and then read the selection, the index maps, the recorded calls or the painted
// pixels.
const QColor kHeaderFace(0xD0, 0xD8, 0xE8);
// A colour no other cell of the test grid is given, so a red pixel can come only from a covered
// row.
const QColor kCoveredRow(0xFF, 0x00, 0x00);

// Header band of two rows; data cells read "<data row>/<data col>", or
// the row's key in column 1 when keys are given.
class TestGrid : public xfGridWnd
{
public:
    TestGrid()
    {
        ColHeaderStyle().SetInterior(kHeaderFace);
        RowHeaderStyle().SetInterior(kHeaderFace);
    }
    bool GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type) override
    {
        // The base fills in the style first; what follows overrides it.
        xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
        // Row and column arrive as shown on screen and are mapped to the data behind them. Values
        // follow the data numbers, while the header test below goes by the screen row.
        const int dataRow = GetRowIndex(row);
        const int dataCol = GetColIndex(col);
        if (row <= 1) {
            style.SetControl(GridControlId::Header).SetInterior(kHeaderFace);
            style.SetValue(row == 0 ? QStringLiteral("H%1").arg(dataCol) : QString());
        } else if (col >= 1) {
            // Data starts at row 2, so data row 3 reads keys[1]. The cast to size_t turns a
            // negative difference into a huge number, so one comparison covers both ends.
            if (dataCol == 1 && size_t(dataRow - 2) < keys.size())
                style.SetValue(keys[size_t(dataRow - 2)]);
            else
                style.SetValue(QStringLiteral("%1/%2").arg(dataRow).arg(dataCol));
            if (IsRowCovered(row))
                style.SetInterior(kCoveredRow);
        }
        return true;
    }
    bool StoreMoveCols(int first, int last, int destination, int flags) override
    {
        // Recorded before the base class carries the move out, so a test sees the arguments as the
        // drag gave them.
        moves.push_back({first, last, destination});
        return xfGridWnd::StoreMoveCols(first, last, destination, flags);
    }
    bool OnTrackColWidthEnd(int col, int width) override
    {
        // The width is noted and true returned, after which the grid has the new width.
        widthEnds.push_back({col, width});
        return true;
    }
    // Texts for column 1 in data row order; rows past the end fall back to the "row/column" text.
    std::vector<QString> keys;
    std::vector<std::array<int, 3>> moves;
    std::vector<std::pair<int, int>> widthEnds;
};

class GridKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.setGeometry(0, 0, 500, 300);
        grid = new TestGrid;
        grid->setParent(&host);
        grid->setGeometry(0, 0, 480, 280);
        grid->setFont(fixedTestFont());
        // Two header rows and 100 data rows. The columns take 40 + 4 * 160 = 680 pixels in a grid
        // 480 wide, so both scroll bars have a way to go.
        grid->SetRowCount(102);
        grid->SetColCount(5);
        for (int c = 0; c < 5; ++c)
            grid->SetColWidth(c, c == 0 ? 40 : 160);
        grid->SetDefaultRowHeight(20);
        // The first argument is the index of the last frozen row: 1 freezes rows 0 and 1.
        grid->SetFrozenRows(1, 1);
        host.show();
        QApplication::processEvents();
    }
    // A point of row `row`, `dx` pixels into column `col`, in the view that
    // shows that cell.
    QPoint headerPoint(int col, int dx) const
    {
        QTableView* top = grid->FrozenTopView();
        // The point is in the coordinates of the frozen top view, 5 pixels down in row 0. It is
        // worked out anew at each call, so it follows scrolling and column widths.
        return QPoint(top->columnViewportPosition(col) + dx, top->rowViewportPosition(0) + 5);
    }

    QWidget host;
    TestGrid* grid = nullptr; // owned by host
};

TEST_F(GridKit, CoveredCellsAreReappliedWhenTheCountsChange)
{
    // A range is given as top, left, bottom, right. {0, 1, 0, 3} spans three columns of row 0, and
    // {5, 0, 6, 4} spans two rows and five columns.
    grid->SetCoveredCells({0, 1, 0, 3});
    grid->SetCoveredCells({5, 0, 6, 4});
    EXPECT_EQ(grid->FrozenTopView()->columnSpan(0, 1), 3);
    // With no rows the table has no cells to span, so the spans seen afterwards must come from the
    // ranges the grid keeps itself.
    grid->SetRowCount(0);
    grid->SetRowCount(50);
    EXPECT_EQ(grid->FrozenTopView()->columnSpan(0, 1), 3);
    EXPECT_EQ(grid->rowSpan(5, 0), 2);
    EXPECT_EQ(grid->columnSpan(5, 0), 5);
    // A range beyond the rows waits for them.
    grid->SetRowCount(4);
    EXPECT_EQ(grid->rowSpan(5, 0), 1);
    grid->SetRowCount(10);
    EXPECT_EQ(grid->rowSpan(5, 0), 2);
    GridRange range;
    // Asked for cell (6, 3), inside the range but not its corner, the grid answers with the whole
    // range.
    EXPECT_TRUE(grid->GetCoveredCells(6, 3, range));
    EXPECT_EQ(range, (GridRange{5, 0, 6, 4}));
    grid->ResetCoveredCells();
    EXPECT_EQ(grid->rowSpan(5, 0), 1);
}

TEST_F(GridKit, HeaderBandStaysWhileTheRowsScroll)
{
    grid->SetTopRow(50);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetTopRow(), 50);
    QTableView* top = grid->FrozenTopView();
    ASSERT_TRUE(top->isVisible());
    EXPECT_EQ(top->height(), grid->GetRowHeight(0) + grid->GetRowHeight(1));
    // After scrolling to row 50 the pixel 2 from the band's top still belongs to row 0.
    EXPECT_EQ(top->rowAt(2), 0);
    // Column 0 stays at the left while the columns scroll.
    grid->SetLeftCol(2);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetLeftCol(), 2);
    EXPECT_TRUE(grid->FrozenLeftView()->isVisible());
    EXPECT_EQ(grid->FrozenLeftView()->width(), grid->GetColWidth(0));
    // The band stands still vertically but follows the columns sideways, so a heading stays above
    // its column.
    EXPECT_EQ(grid->FrozenTopView()->columnAt(1), 2);
}

// Both bars start at the start, and each arrow moves the cells the way it
// points: down and right bring later rows and columns in.
TEST_F(GridKit, ScrollBarsStartAtTheStartAndStepTheWayTheyPoint)
{
    QScrollBar* rows = grid->verticalScrollBar();
    QScrollBar* cols = grid->horizontalScrollBar();
    // Without a range to scroll through, the column steps below would prove nothing.
    ASSERT_GT(cols->maximum(), cols->minimum());
    EXPECT_EQ(rows->value(), rows->minimum());
    EXPECT_EQ(cols->value(), cols->minimum());
    const int top = grid->GetTopRow();
    const int left = grid->GetLeftCol();
    struct Step
    {
        QScrollBar* bar;
        QAbstractSlider::SliderAction action;
        int rowMove;
        int colMove;
    };
    // The steps build on one another: an Add moves one row or column on, and the Sub after it
    // returns to the start. The expected offsets are therefore counted from the first position.
    for (const Step& step : {Step{rows, QAbstractSlider::SliderSingleStepAdd, 1, 0},
                             Step{rows, QAbstractSlider::SliderSingleStepSub, 0, 0},
                             Step{cols, QAbstractSlider::SliderSingleStepAdd, 0, 1},
                             Step{cols, QAbstractSlider::SliderSingleStepSub, 0, 0}}) {
        step.bar->triggerAction(step.action);
        QApplication::processEvents();
        EXPECT_EQ(grid->GetTopRow(), top + step.rowMove) << step.action;
        EXPECT_EQ(grid->GetLeftCol(), left + step.colMove) << step.action;
    }
    // SetLeftCol and GetLeftCol agree, as far as the bar reaches.
    grid->SetLeftCol(left + 1);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetLeftCol(), left + 1) << cols->maximum();
    // The bar counts in columns and not in pixels: one column further is one more on its value.
    EXPECT_EQ(cols->value(), cols->minimum() + 1);
}

TEST_F(GridKit, HiddenRowsAndFrozenColumns)
{
    grid->HideRows(0, 1, true);
    QApplication::processEvents();
    EXPECT_FALSE(grid->FrozenTopView()->isVisible());
    grid->HideRows(0, 1, false);
    // As with the rows, the argument is the index of the last frozen column, so columns 0 and 1
    // are frozen and the left view is 40 + 160 wide.
    grid->SetFrozenCols(1, 0);
    QApplication::processEvents();
    EXPECT_EQ(grid->FrozenLeftView()->width(), 40 + 160);
    grid->SetLeftCol(3);
    QApplication::processEvents();
    // Column 3 now begins at the grid's left edge, and the frozen column 1 keeps its width of 160.
    EXPECT_EQ(grid->columnAt(0), 3);
    EXPECT_EQ(grid->GetColWidth(1), 160);
}

TEST_F(GridKit, ClickAndDoubleClickOnAHeaderSelectTheColumnWithoutSorting)
{
    QWidget* band = grid->FrozenTopView()->viewport();
    QTest::mouseClick(band, Qt::LeftButton, Qt::NoModifier, headerPoint(2, 20));
    EXPECT_TRUE(grid->selectionModel()->isColumnSelected(2));
    QTest::mouseDClick(band, Qt::LeftButton, Qt::NoModifier, headerPoint(3, 20));
    EXPECT_TRUE(grid->selectionModel()->isColumnSelected(3));
    // -1 means that no column has been sorted, so neither click started a sort. A press and
    // release in one place also counts as no drag.
    EXPECT_EQ(grid->GetLastSortedCol(), -1);
    EXPECT_TRUE(grid->moves.empty());
}

TEST_F(GridKit, ZoomScalesTheCellFonts)
{
    QFont font = fixedTestFont();
    font.setPointSize(10);
    grid->StandardStyle().SetFont(font);
    grid->SetZoom(150);
    EXPECT_EQ(grid->Model().GetCellStyle(3, 2).GetFont().pointSize(), 15);
    // Back to 100 gives 10 again, which shows that the zoom scales the original size and not the
    // size already scaled.
    grid->SetZoom(100);
    EXPECT_EQ(grid->Model().GetCellStyle(3, 2).GetFont().pointSize(), 10);
}

TEST_F(GridKit, SelectedCellsCopyAsTabsAndLinesAndPasteFromTheCurrentCell)
{
    grid->selectionModel()->select(QItemSelection(grid->Model().index(2, 2), grid->Model().index(3, 3)),
                                   QItemSelectionModel::ClearAndSelect);
    // Cells of a row are joined by tabs and rows by line breaks, with no break after the last row.
    EXPECT_EQ(grid->SelectionText(), QStringLiteral("2/2\t2/3\n3/2\t3/3"));
    // The test grid takes no values: nothing is pasted.
    grid->SetCurrentCell(4, 1);
    // The answer is the number of cells that took a value; the cells of this grid accept none.
    EXPECT_EQ(grid->PasteText(QStringLiteral("a\tb\nc\td\n")), 0);
    grid->clearSelection();
    grid->SetCurrentCell(5, 1);
    // Clears a selection that setting the current cell may have made. With nothing selected, the
    // copied text is that of the current cell.
    grid->clearSelection();
    EXPECT_EQ(grid->SelectionText(), QStringLiteral("5/1"));
}

TEST_F(GridKit, ClickOnARowHeaderSelectsTheRow)
{
    QTableView* left = grid->FrozenLeftView();
    // Row headers lie in the frozen left view, so both the point and the click use that view's
    // viewport.
    const QPoint point(5, left->rowViewportPosition(6) + 5);
    QTest::mouseClick(left->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(6));
}

// Rows selected whole from a row header grow and shrink with Shift and the
// arrow keys, or to a row header clicked with Shift; a right click on the
// corner or a heading (the grid menu's place) leaves them selected.
TEST_F(GridKit, ShiftExtendsRowsSelectedFromARowHeader)
{
    QTableView* left = grid->FrozenLeftView();
    const auto rowPoint = [&](int row) { return QPoint(5, left->rowViewportPosition(row) + 5); };
    const auto selectedRows = [&] {
        std::vector<int> rows;
        for (const QModelIndex& index : grid->selectionModel()->selectedRows())
            rows.push_back(index.row());
        // The selection model promises no order for its rows, so they are sorted before they are
        // compared.
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    QTest::mouseClick(left->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(6));
    grid->setFocus();
    // The keys go to whichever widget has the focus, so the test makes sure first that it is the
    // grid.
    ASSERT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    // Row 6, clicked first, stays the anchor. Two steps down give 6 to 8 and one up gives 6 to 7.
    // The next two steps pass through 6 alone and reach 5 to 6.
    EXPECT_EQ(selectedRows(), (std::vector<int>{6, 7, 8}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{6, 7}));
    // Above the row first clicked the rows grow upwards from it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{5, 6}));
    // Shift and a click on another row header: the rows between.
    QTest::mouseClick(left->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(9));
    // The block was 5 to 6, yet the result begins at 6: Shift and a click also extend from the
    // anchor and drop the rows on its other side.
    EXPECT_EQ(selectedRows(), (std::vector<int>{6, 7, 8, 9}));

    QWidget* corner = grid->FrozenCornerView()->viewport();
    QTest::mousePress(corner, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(corner, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QWidget* band = grid->FrozenTopView()->viewport();
    QTest::mousePress(band, Qt::RightButton, Qt::NoModifier, headerPoint(2, 20));
    QTest::mouseRelease(band, Qt::RightButton, Qt::NoModifier, headerPoint(2, 20));
    EXPECT_EQ(selectedRows(), (std::vector<int>{6, 7, 8, 9}));

    // Without rows selected whole, Shift+Down is the view's own.
    grid->clearSelection();
    grid->SetCurrentCell(4, 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    // The selection grew by cells in column 2, so no row is selected whole.
    EXPECT_TRUE(selectedRows().empty());
}

TEST_F(GridKit, DraggingAHeaderMovesTheColumnThroughTheIndexMap)
{
    QWidget* band = grid->FrozenTopView()->viewport();
    QTest::mousePress(band, Qt::LeftButton, Qt::NoModifier, headerPoint(1, 20));
    QTest::mouseMove(band, headerPoint(2, 40));
    // 120 pixels into a column 160 wide is its right half, so the drop falls after column 2, which
    // is recorded as destination 3.
    QTest::mouseMove(band, headerPoint(2, 120));
    QTest::mouseRelease(band, Qt::LeftButton, Qt::NoModifier, headerPoint(2, 120));
    ASSERT_EQ(grid->moves.size(), 1u);
    // First column, last column and destination, in the numbering before the move.
    EXPECT_EQ(grid->moves[0], (std::array<int, 3>{1, 1, 3}));
    // The map gives the data column behind a screen column: 1 and 2 have changed places and 3 is
    // as before. Screen column 2 therefore shows "2/1" in row 2.
    EXPECT_EQ(grid->GetColIndex(1), 2);
    EXPECT_EQ(grid->GetColIndex(2), 1);
    EXPECT_EQ(grid->GetColIndex(3), 3);
    EXPECT_EQ(grid->Model().GetCellStyle(2, 2).GetValue(), QStringLiteral("2/1"));

    // With moves off nothing moves.
    grid->SetColumnMovesEnabled(false);
    QTest::mousePress(band, Qt::LeftButton, Qt::NoModifier, headerPoint(1, 20));
    QTest::mouseMove(band, headerPoint(3, 60));
    QTest::mouseRelease(band, Qt::LeftButton, Qt::NoModifier, headerPoint(3, 60));
    // The count stays at the one move made earlier.
    EXPECT_EQ(grid->moves.size(), 1u);
}

TEST_F(GridKit, DraggingAColumnEdgeResizesIt)
{
    QWidget* band = grid->FrozenTopView()->viewport();
    // The last pixel of column 2, which is 160 wide. A press there takes hold of the edge, so the
    // drag changes the width and is not taken for a column move.
    const QPoint edge = headerPoint(2, 159);
    QTest::mousePress(band, Qt::LeftButton, Qt::NoModifier, edge);
    QTest::mouseMove(band, edge + QPoint(25, 0));
    QTest::mouseRelease(band, Qt::LeftButton, Qt::NoModifier, edge + QPoint(25, 0));
    // 160 and the 25 pixels dragged.
    EXPECT_EQ(grid->GetColWidth(2), 185);
    ASSERT_EQ(grid->widthEnds.size(), 1u);
    EXPECT_EQ(grid->widthEnds[0], (std::pair<int, int>{2, 185}));
    EXPECT_TRUE(grid->moves.empty());
}

TEST_F(GridKit, SortByColumnOrdersTheRowsThroughTheRowMap)
{
    // Two header rows and three data rows, one for each key: c, a and b in data rows 2, 3 and 4.
    grid->SetRowCount(5);
    grid->keys = {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")};
    grid->SortByColumn(1);
    EXPECT_EQ(grid->Model().GetCellStyle(2, 1).GetValue(), QStringLiteral("a"));
    EXPECT_EQ(grid->Model().GetCellStyle(4, 1).GetValue(), QStringLiteral("c"));
    // Sorting the same column again turns the order round, so c comes first.
    grid->SortByColumn(1);
    EXPECT_EQ(grid->Model().GetCellStyle(2, 1).GetValue(), QStringLiteral("c"));
    EXPECT_FALSE(grid->WasLastSortAscending());
    // Header rows keep their places.
    EXPECT_EQ(grid->GetRowIndex(0), 0);
    EXPECT_EQ(grid->GetRowIndex(1), 1);
}

TEST_F(GridKit, HeaderRowsAndCoveredRowsArePaintedByTheDelegate)
{
    grid->SetCoveredCells({0, 1, 0, 2});
    grid->SetRowCovered(4, true);
    // Set to zero just before the grab, so the count below is that of one painting of the window.
    grid->Model().ResetDataCallCount();
    const QImage image = grid->grab().toImage();
    // The image covers the whole grid window, so points in its views are moved to window
    // coordinates first. They are then used as image pixels, which holds at a device pixel ratio
    // of 1.
    const QPoint origin = grid->viewport()->mapTo(grid, QPoint(0, 0));
    // Header row 0 over column 1 and row 1: the header face.
    const QPoint header = grid->FrozenTopView()->mapTo(grid, headerPoint(1, 40));
    EXPECT_EQ(QColor(image.pixel(header)), kHeaderFace);
    // The covered row is one red cell across the data columns.
    const int y = origin.y() + grid->rowViewportPosition(4) + 5;
    for (int col : {1, 2}) {
        const int x = origin.x() + grid->columnViewportPosition(col) + 30;
        EXPECT_EQ(QColor(image.pixel(x, y)), kCoveredRow) << col;
    }
    // Only the shown cells were asked for, a few times each.
    const int shown = (grid->viewport()->height() / 20 + 3) * grid->GetColCount();
    EXPECT_LE(grid->Model().GetDataCallCount(), quint64(shown * 3));
}

} // namespace
