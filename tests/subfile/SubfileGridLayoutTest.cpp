// The subfile grid's layout: column widths, the width of the window, the
// filler and closing rows, the data exchange and the mouse wheel.
#include "SubfileGridTestSupport.h"

#include "environment/xfProfileSettings.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "views/xfViewportEvents.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Starts without fields or records. Each test adds its own before it creates the grid, as creation
// computes the first layout from them.
class SubfileGridLayout : public ::testing::Test
{
protected:
    GridSwitches switches;
    SubfileGridFixture fx;
};

// One field's expected width. For lengths above 1 the test adds another cw / 2 to a * cw + b, so
// the one-character cases must carry their whole width in a and b.
struct WidthCase
{
    const char* name;
    char type;
    int length;
    // Expected width as a * cw + b.
    int a;
    int b;
    int chars;
};

TEST_F(SubfileGridLayout, ColumnWidthsFollowLengthTypeAndSavedOrder)
{
    fx.addField(QStringLiteral("F1"), 'A', 1, 2);
    fx.addField(QStringLiteral("F2"), 'N', 1, 4);
    fx.addField(QStringLiteral("F3"), 'A', 10, 6);
    fx.addField(QStringLiteral("F4"), 'N', 7, 20);
    xfSubfileControlEx& grid = fx.create();
    // Widths are expressed in the grid's own character width, so the checks hold for whatever font
    // the machine has.
    const int cw = grid.m_charWidth;
    ASSERT_GT(cw, 0);

    // One character: 2 x cw + 5 (numeric one more), never n x cw + cw / 2.
    const WidthCase cases[] = {
        {"F1", 'A', 1, 2, 5, 0},
        {"F2", 'N', 1, 2, 6, 0},
        {"F3", 'A', 10, 10, 1, 0},
        {"F4", 'N', 7, 7, 2, 0},
    };
    for (const WidthCase& c : cases) {
        xfFieldModel* field = fx.subfile->GetColumnField(int(&c - cases));
        ASSERT_NE(field, nullptr) << c.name;
        // With cw = 8 the four columns are 21, 22, 80 + 1 + 4 = 85 and 56 + 2 + 4 = 62 pixels
        // wide.
        EXPECT_EQ(grid.GetColumnWidth(field), c.a * cw + c.b + (c.length > 1 ? cw / 2 : 0)) << c.name;
    }
    // A saved width in characters takes the place of the length.
    fx.subfile->SaveFieldsOrder(QStringLiteral("F1:W1;F3:W4;F2:W1;F4:W7;"));
    // Index 2 is still F3, although the saved order names it second. Its saved 4 characters
    // replace the length of 10: 32 + 4 + 1 = 37 pixels with cw = 8.
    EXPECT_EQ(grid.GetColumnWidth(fx.subfile->GetColumnField(2)), 4 * cw + cw / 2 + 1);
    // ... unless the field keeps a fixed width.
    fx.subfile->m_fixedWidthFields << QStringLiteral("F3");
    EXPECT_EQ(grid.GetColumnWidth(fx.subfile->GetColumnField(2)), 10 * cw + cw / 2 + 1);
}

TEST_F(SubfileGridLayout, GroupHeadingWidensTheColumnToTheCaptionOnly)
{
    xfFieldModel* code = fx.addField(QStringLiteral("CODE"), 'A', 3, 2);
    // In the heading text, // separates the group's caption from the column's own.
    code->AddAttribute(subfileAttribute(2321, QStringLiteral("R(Cliente//Codice)")));
    xf400EnvironmentControl* env = xfGetEnvironment();
    // Set before the grid is created, so that the heading counts in the first layout: a field of 3
    // characters is below the minimum of 99.
    env->m_minHeadingWidth = 99;
    xfSubfileControlEx& grid = fx.create();
    const int cw = grid.m_charWidth;
    // "Codice" is six characters; "Cliente//Codice" would be fifteen.
    EXPECT_EQ(grid.GetColumnWidth(fx.subfile->GetColumnField(0)), 6 * cw + 1);
    // Wider than the minimum already: the heading does not count.
    env->m_minHeadingWidth = 2;
    EXPECT_EQ(grid.GetColumnWidth(fx.subfile->GetColumnField(0)), 3 * cw + cw / 2 + 1);
    // Headings suppressed by the model.
    env->m_minHeadingWidth = 99;
    // The minimum is back at 99, so the suppression alone keeps the heading out of the width.
    fx.subfile->m_suppressHeadings = 1;
    EXPECT_EQ(grid.GetColumnWidth(fx.subfile->GetColumnField(0)), 3 * cw + cw / 2 + 1);
}

TEST_F(SubfileGridLayout, WideSubfileIsCutTo133CharactersOr128UnderAWideParent)
{
    // Four fields of 50 characters need 200, well above either limit.
    for (int i = 0; i < 4; ++i)
        fx.addField(QStringLiteral("W%1").arg(i), 'A', 50, 2 + 51 * i);
    fx.subfile->SetPixelRect({0, 40, 1000, 400});
    xfSubfileControlEx& grid = fx.create();
    const int cw = grid.m_charWidth;
    // The cut width is written back to the model's rectangle, and the window has to agree with it.
    xfPixelRect rect = fx.subfile->GetPixelRect();
    EXPECT_EQ(rect.right - rect.left, 133 * cw);
    EXPECT_EQ(grid.width(), 133 * cw);

    fx.root->m_wideDisplay = 1;
    // The limit is read again at each adjustment, so the same grid can go from 133 to 128
    // characters without being created anew.
    EXPECT_EQ(grid.AdjustGridWindow(), 1);
    rect = fx.subfile->GetPixelRect();
    EXPECT_EQ(rect.right - rect.left, 128 * cw);

    // With fit-to-frame the limit is the frame's width less 20.
    xfGetEnvironment()->m_fitToFrame = 1;
    grid.AdjustGridWindow();
    rect = fx.subfile->GetPixelRect();
    EXPECT_EQ(rect.right - rect.left, fx.host->width() - 20);
}

TEST_F(SubfileGridLayout, NarrowSubfileTakesItsColumnsPlusMargins)
{
    fx.addField(QStringLiteral("A"), 'A', 5, 2);
    fx.addField(QStringLiteral("B"), 'A', 10, 8);
    xfSubfileControlEx& grid = fx.create();
    const int cw = grid.m_charWidth;
    const int columns = (5 * cw + cw / 2 + 1) + (10 * cw + cw / 2 + 1);
    // With cw = 8 the columns take 45 + 85 = 130, and the total is 130 + 32 + 4 + 30 = 196.
    const int total = columns + 4 * cw + cw / 2 + 30;
    EXPECT_EQ(grid.CalcTotalWidth(), total);
    const xfPixelRect rect = fx.subfile->GetPixelRect();
    // The window is a little wider than the total: 196 + 3 + 4 + 1 + 1 = 205 for cw = 8.
    EXPECT_EQ(rect.right - rect.left, total + 3 + cw / 2 + 1 + 1);
    // The default row height is 1.6 character heights, at least 16.
    EXPECT_EQ(grid.m_defaultRowHeight, qMax(16, int(grid.m_charHeight * 1.6)));
}

TEST_F(SubfileGridLayout, FillerRowsFollowTheRecordsAsOneCoveredCell)
{
    fx.addField(QStringLiteral("A"), 'A', 5, 2);
    fx.addField(QStringLiteral("B"), 'A', 10, 8);
    for (int i = 1; i <= 10; ++i)
        addRow(*fx.subfile, i, {QStringLiteral("a%1").arg(i), QStringLiteral("b%1").arg(i)});
    fx.subfile->m_fillerFlag = 1;
    xfSubfileControlEx& grid = fx.create();
    // Column 0 is the row header, so the last field column is the column count less one.
    const int last = grid.GetColCount() - 1;
    // Records + 200 rows; the extended grid keeps one more so that the
    // block's last row (records + 200) exists.
    EXPECT_GE(grid.GetRowCount(), 210);
    GridRange range;
    ASSERT_TRUE(grid.GetCoveredCells(12, 1, range));
    // Two heading rows and ten records fill rows 0 to 11; the block runs from row 12 to row 210,
    // which makes 210 - 12 + 1 = 199 rows. It begins at column 1 and leaves the row headers out.
    EXPECT_EQ(range, (GridRange{12, 1, 210, last}));
    EXPECT_EQ(grid.rowSpan(12, 1), 199);
    EXPECT_FALSE(grid.GetCoveredCells(11, 1, range));
    // A row in the middle of the block, to show that the style holds beyond its first cell.
    const CellStyle filler = grid.Model().GetCellStyle(100, 1);
    EXPECT_EQ(filler.GetControl(), GridControlId::StaticText);
    EXPECT_TRUE(filler.GetValue().isEmpty());
    EXPECT_FALSE(filler.GetWrapText());

    // Without the filler flag: one closing row, covered from the row-header
    // column on, so that it carries no number.
    fx.subfile->m_fillerFlag = 0;
    // Changing the flag alone does not touch the grid; the layout has to be computed again.
    grid.RecalcLayout();
    EXPECT_EQ(grid.GetRowCount(), 13);
    ASSERT_TRUE(grid.GetCoveredCells(12, 2, range));
    EXPECT_EQ(range, (GridRange{12, 0, 12, last}));
    EXPECT_TRUE(grid.Model().GetCellStyle(12, 0).GetValue().isEmpty());
    EXPECT_EQ(grid.Model().GetCellStyle(11, 0).GetValue(), QStringLiteral("10"));
}

// Row headers show each record's relative record number: a page that
// starts at record 76 numbers its first row 76, not 1.
TEST_F(SubfileGridLayout, RowHeadersShowTheRecordNumbers)
{
    fx.addField(QStringLiteral("A"), 'A', 5, 2);
    for (int i = 76; i <= 80; ++i)
        addRow(*fx.subfile, i, {QStringLiteral("a%1").arg(i)});
    xfSubfileControlEx& grid = fx.create();
    EXPECT_EQ(grid.Model().GetCellStyle(2, 0).GetValue(), QStringLiteral("76"));
    // Row 6 is the fifth record, 76 + 4.
    EXPECT_EQ(grid.Model().GetCellStyle(6, 0).GetValue(), QStringLiteral("80"));
    // The closing row after the last record carries no number.
    EXPECT_TRUE(grid.Model().GetCellStyle(7, 0).GetValue().isEmpty());
}

TEST_F(SubfileGridLayout, BaseGridFillerBlockStartsAfterTheRecords)
{
    fx.addField(QStringLiteral("A"), 'A', 5, 2);
    for (int i = 1; i <= 10; ++i)
        addRow(*fx.subfile, i, {QStringLiteral("a%1").arg(i)});
    fx.subfile->m_fillerFlag = 1;
    xfSubfileControlEx& grid = fx.create();
    // The one-row layout of the base class: records + 200 rows.
    grid.xfSubfileControl::RecalcFlatGridLayout();
    EXPECT_EQ(grid.GetRowCount(), 210);
    GridRange range;
    ASSERT_TRUE(grid.GetCoveredCells(150, 1, range));
    EXPECT_EQ(range.top, 12);
    // The rows run from 0 to 209 here, so the block ends one row earlier than in the extended
    // grid, where the same ten records give 210.
    EXPECT_EQ(range.bottom, 209);
    EXPECT_EQ(grid.Model().GetCellStyle(150, 1).GetAlignment(), Qt::AlignLeft | Qt::AlignTop);
}

TEST_F(SubfileGridLayout, EmptySubfileShowsOneCoveredEmptyRow)
{
    fx.addField(QStringLiteral("A"), 'A', 5, 2);
    fx.addField(QStringLiteral("B"), 'A', 10, 8);
    fx.subfile->m_fillerFlag = 1;
    xfSubfileControlEx& grid = fx.create();
    // Two heading rows and a single row below them: without records the filler flag does not bring
    // in its 200 rows.
    EXPECT_EQ(grid.GetRowCount(), 3);
    GridRange range;
    ASSERT_TRUE(grid.GetCoveredCells(2, 1, range));
    EXPECT_EQ(range, (GridRange{2, 1, 2, grid.GetColCount() - 1}));
    EXPECT_TRUE(grid.Model().GetCellStyle(2, 1).GetValue().isEmpty());
}

TEST_F(SubfileGridLayout, HeadingRowsAndRowHeadersFollowTheModel)
{
    fx.addField(QStringLiteral("A"), 'A', 5, 2);
    addRow(*fx.subfile, 1, {QStringLiteral("x")});
    fx.subfile->m_showColumnHeadings = 0;
    fx.subfile->m_showRecordHeaders = 0;
    xfSubfileControlEx& grid = fx.create();
    // The heading rows are hidden, not removed, so the records keep their row numbers.
    EXPECT_TRUE(grid.IsRowHiddenInGrid(0));
    EXPECT_TRUE(grid.IsRowHiddenInGrid(1));
    EXPECT_TRUE(grid.IsColHiddenInGrid(0));
    fx.subfile->m_showColumnHeadings = 1;
    fx.subfile->m_showRecordHeaders = 1;
    // The switches are read when the layout is computed, so the rows and the column come back only
    // with this call.
    grid.RecalcLayout();
    EXPECT_FALSE(grid.IsRowHiddenInGrid(0));
    EXPECT_FALSE(grid.IsColHiddenInGrid(0));
}

TEST_F(SubfileGridLayout, FlatArrangementIsForcedForARecordOnOneLine)
{
    fx.addField(QStringLiteral("A"), 'A', 5, 2);
    fx.subfile->BuildSettingsPath();
    fx.subfile->SetFlatColumnArrangement(0);
    xfSubfileControlEx& grid = fx.create();
    EXPECT_EQ(grid.m_flatArrangement, 1);
    // The grid does not just ignore the stored 0: the forced value is written back, so model and
    // grid agree.
    EXPECT_EQ(fx.subfile->GetFlatColumnArrangement(), 1);
}

TEST_F(SubfileGridLayout, HiddenFieldWidthIsAppendedToTheFieldOrderOnce)
{
    fx.addField(QStringLiteral("A"), 'A', 5, 2);
    fx.addField(QStringLiteral("B"), 'A', 12, 8);
    xfSubfileControlEx& grid = fx.create();
    // The column's current width in characters.
    const int width = grid.GetColWidth(2) / grid.m_charWidth;
    // B is left out of the order and there is no closing semicolon; the exchange has to add the
    // semicolon before it appends B.
    fx.subfile->SaveFieldsOrder(QStringLiteral("A:W5"));
    fx.subfile->SaveHiddenFields(QStringLiteral("B;"));
    EXPECT_EQ(grid.DoDataExchange(1), 1);
    QString order;
    fx.subfile->GetFieldsOrder(order);
    EXPECT_EQ(order, QStringLiteral("A:W5;B:W%1;").arg(width));
    // The second save finds B in the order already and must not append it again.
    EXPECT_EQ(grid.DoDataExchange(1), 1);
    fx.subfile->GetFieldsOrder(order);
    EXPECT_EQ(order.count(QStringLiteral("B:W")), 1);
}

TEST_F(SubfileGridLayout, FailedDateCheckStopsTheRequestAndEmptiesTheCell)
{
    fx.addField(QStringLiteral("NAME"), 'A', 10, 2);
    xfFieldModel* date = fx.addField(QStringLiteral("DAY"), 'A', 10, 14);
    date->DefW().m_ControlType = 1;
    date->AddAttribute(subfileAttribute(2197, QStringLiteral("T();R(*ISO);E()")));
    // 2023 is not a leap year, so the date is well formed but does not exist.
    addRow(*fx.subfile, 1, {QStringLiteral("Rossi"), QStringLiteral("2023-02-29")});
    std::vector<QString> boxes;
    // Notes each text and answers at once, so that no dialog waits for a user.
    xfSetMessageBoxAnswerer([&](const QString& text, int kind) {
        boxes.push_back(text);
        return xfHeadlessMessageBoxAnswer(kind);
    });
    xfSubfileControlEx& grid = fx.create();
    grid.SetCurrentCell(2, 2);
    EXPECT_EQ(grid.ValidateInput(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes.front().isEmpty());
    EXPECT_TRUE(fx.subfile->GetCellField(0, 1)->GetValue().trimmed().isEmpty());
    int row = -1;
    int col = -1;
    // The current cell stays on the refused date, ready to be typed again.
    EXPECT_TRUE(grid.GetCurrentCell(row, col));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 2);

    // A valid date passes.
    fx.subfile->GetCellField(0, 1)->SetValue(QStringLiteral("2024-02-29"), false);
    EXPECT_EQ(grid.ValidateInput(), 1);
    EXPECT_EQ(boxes.size(), 1u);
    // The first answerer refers to the local boxes and must be replaced before that goes away;
    // this one captures nothing.
    xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
}

// Sends one wheel event and returns once it is handled. Only the angle is given, and a delta of
// -120 is one notch down.
void wheel(QWidget* target, int delta)
{
    const QPointF at(20, 60);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

TEST_F(SubfileGridLayout, WheelModes)
{
    fx.addField(QStringLiteral("A"), 'A', 5, 2);
    for (int i = 1; i <= 60; ++i)
        addRow(*fx.subfile, i, {QStringLiteral("r%1").arg(i)});
    struct Case
    {
        const char* mode;
        int pageDowns;
        int scrolled;
    };
    // P turns the notch into a page down key for the format and leaves the scroll bar alone, 1 and
    // 2 move the bar by one step, and N does neither.
    const Case cases[] = {{"P", 1, 0}, {"1", 0, 1}, {"2", 0, 1}, {"N", 0, 0}};
    for (const Case& c : cases) {
        // A new model and grid for each mode, so that neither the scroll position nor the messages
        // carry over.
        SubfileGridFixture local;
        local.addField(QStringLiteral("A"), 'A', 5, 2);
        for (int i = 1; i <= 60; ++i)
            addRow(*local.subfile, i, {QStringLiteral("r%1").arg(i)});
        xfGetEnvironment()->m_mouseWheelMode = QString::fromLatin1(c.mode);
        xfSubfileControlEx& grid = local.create();
        WindowMessageRecorder recorder;
        local.root->AddObserver(&recorder);
        const int before = grid.verticalScrollBar()->value();
        wheel(grid.viewport(), -120);
        int pageDowns = 0;
        for (const auto& [message, key] : recorder.messages)
            if (message == xfWM_KEYDOWN && key == xfVK_NEXT)
                ++pageDowns;
        EXPECT_EQ(pageDowns, c.pageDowns) << c.mode;
        EXPECT_EQ(grid.verticalScrollBar()->value() - before, c.scrolled) << c.mode;
        // The recorder is destroyed before local, so it must leave the list of observers first.
        local.root->RemoveObserver(&recorder);
    }
}

TEST_F(SubfileGridLayout, FirstPaintOfALargeGridAsksOnlyForVisibleCells)
{
    fx.addField(QStringLiteral("A"), 'A', 5, 2);
    fx.addField(QStringLiteral("B"), 'A', 10, 8);
    fx.addField(QStringLiteral("C"), 'N', 7, 20);
    for (int i = 1; i <= 100000; ++i)
        addRow(*fx.subfile, i, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("1")});
    xfSubfileControlEx& grid = fx.create();
    ASSERT_EQ(grid.GetRowCount(), 100003);
    // The calls made while the grid was created do not count; only the painting started by grab is
    // measured.
    grid.Model().ResetDataCallCount();
    (void)fx.host->grab();
    // The 4 extra rows allow for headings and partly visible rows. A viewport of 400 pixels with
    // rows of 20 gives 24 rows, or 96 cells in four columns.
    const int visibleRows = grid.viewport()->height() / grid.m_defaultRowHeight + 4;
    const int visibleCells = visibleRows * grid.GetColCount();
    EXPECT_GT(grid.Model().GetDataCallCount(), 0u);
    // Up to three calls per visible cell are allowed: 288 in that example, where a pass over all
    // rows would need more than 400000.
    EXPECT_LE(grid.Model().GetDataCallCount(), quint64(visibleCells * 3));
}

} // namespace
