// The two header rows of the extended grid: group captions over the
// columns that share them, column captions below, a heading without a
// group over both rows, as the delegate paints them.
#include "SubfileGridTestSupport.h"

#include "subfile/grid/GridModel.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>
#include <QTableView>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Builds a small subfile grid and checks its two header rows in three ways: as covered ranges and
// cell texts, as painted pixels, and as a tooltip. A test declares its columns with field(), then
// calls fx.create(), which builds the column table, so a field added afterwards would miss it. A
// "//" in a heading parts the group caption from the column caption. The fields take grid columns
// from 1 upwards in the order they were added.
class SubfileHeaders : public ::testing::Test
{
protected:
    xfFieldModel* field(const QString& name, int length, int x, const QString& heading)
    {
        xfFieldModel* f = fx.addField(name, 'A', length, x);
        // With an empty heading no attribute is added at all, so a test can also have a column
        // that declares no heading.
        if (!heading.isEmpty())
            f->AddAttribute(subfileAttribute(2321, QStringLiteral("R(%1)").arg(heading)));
        return f;
    }

    // Header rows 0 and 1, column by column: the text each cell shows and
    // the covered range it starts.
    static QString dumpHeaders(xfSubfileControlEx& grid)
    {
        QString out;
        // The loop starts at column 1 because the first field stands there; column 0 is left out
        // of the dump.
        for (int row = 0; row < 2; ++row)
            for (int col = 1; col < grid.GetColCount(); ++col) {
                GridRange range;
                // GetCoveredCells answers for a cell anywhere inside a range, not just its
                // top-left one. The comparison below therefore prints a range once: (0,1)-(0,2)
                // appears at (0,1) and is skipped at (0,2).
                const bool covered = grid.GetCoveredCells(row, col, range);
                if (covered && (range.top != row || range.left != col))
                    continue; // inside a range that starts elsewhere
                out += QStringLiteral("(%1,%2) \"%3\"").arg(row).arg(col).arg(grid.Model().GetCellStyle(row, col).GetValue());
                if (covered)
                    out += QStringLiteral(" covers (%1,%2)-(%3,%4)")
                               .arg(range.top)
                               .arg(range.left)
                               .arg(range.bottom)
                               .arg(range.right);
                out += QLatin1Char('\n');
            }
        return out;
    }

    // Declared before the fixture so that the switches are at their defaults before the grid
    // exists, and are reset again only after the fixture has deleted the grid.
    GridSwitches switches;
    SubfileGridFixture fx;
};

TEST_F(SubfileHeaders, AGroupCaptionCoversItsColumnsAndAPlainHeadingBothRows)
{
    field(QStringLiteral("CODE"), 8, 2, QStringLiteral("Cliente//Codice"));
    field(QStringLiteral("NAME"), 20, 12, QStringLiteral("Cliente//Nome"));
    field(QStringLiteral("AMOUNT"), 10, 34, QStringLiteral("Importo"));
    addRow(*fx.subfile, 1, {QStringLiteral("000001"), QStringLiteral("ROSSI"), QStringLiteral("10")});
    xfSubfileControlEx& grid = fx.create();

    GridRange range;
    // Asked at the second column of the group, the answer is still the whole range, which starts
    // at column 1.
    ASSERT_TRUE(grid.GetCoveredCells(0, 2, range));
    EXPECT_EQ(range, (GridRange{0, 1, 0, 2}));
    ASSERT_TRUE(grid.GetCoveredCells(1, 3, range));
    EXPECT_EQ(range, (GridRange{0, 3, 1, 3}));
    EXPECT_FALSE(grid.GetCoveredCells(1, 1, range));
    // The spans of the table view must agree with the grid's own covered ranges.
    EXPECT_EQ(grid.rowSpan(0, 3), 2);
    EXPECT_EQ(grid.columnSpan(0, 1), 2);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("subfile_headers_group"), dumpHeaders(grid)));

    // The tip of a header cell is the whole heading.
    EXPECT_EQ(grid.Model().data(grid.Model().index(1, 2), Qt::ToolTipRole).toString(), QStringLiteral("Cliente Nome"));
    EXPECT_EQ(grid.Model().GetCellStyle(0, 1).GetControl(), int(xfSubfileControl::HeaderControlId));
    // Record 0 is grid row 2.
    EXPECT_EQ(grid.Model().GetCellStyle(2, 2).GetValue(), QStringLiteral("ROSSI"));
}

TEST_F(SubfileHeaders, AGroupOfOneColumnShowsGroupAndCaptionOverBothRows)
{
    field(QStringLiteral("ODATE"), 12, 2, QStringLiteral("Data//Ordine"));
    field(QStringLiteral("CODE"), 8, 16, QStringLiteral("Cliente//Codice"));
    field(QStringLiteral("NAME"), 20, 26, QStringLiteral("Cliente//Nome"));
    field(QStringLiteral("NOTE"), 12, 48, QString());
    xfSubfileControlEx& grid = fx.create();
    GridRange range;
    // Asked in row 1, the range still starts in row 0: a group with a single column is merged
    // downwards, and its two parts are joined by a space.
    ASSERT_TRUE(grid.GetCoveredCells(1, 1, range));
    EXPECT_EQ(range, (GridRange{0, 1, 1, 1}));
    EXPECT_EQ(grid.Model().GetCellStyle(0, 1).GetValue(), QStringLiteral("Data Ordine"));
    EXPECT_TRUE(compareWithGolden(QStringLiteral("subfile_headers_single_group"), dumpHeaders(grid)));
}

TEST_F(SubfileHeaders, CaptionsTooLongForTheColumnAreCut)
{
    // Five characters wide: the first line keeps whole words, a longer
    // second line ends with "..".
    struct Case
    {
        const char* text;
        int chars;
        const char* fitted;
    };
    // The limit counts for each line, and the dots count towards it. With 6, "Codice" fills the
    // first line and "cliente" (7) is cut to four letters plus "..", while with 7 it fits whole. A
    // single word that is too long is cut the same way: 8 leaves "Ragion" and the dots.
    const Case cases[] = {
        {"Data Ordine", 11, "Data Ordine"},
        {"Codice cliente", 6, "Codice clie.."},
        {"Codice cliente", 7, "Codice cliente"},
        {"Ragionesociale", 8, "Ragion.."},
        {"Saldo contabile attuale", 8, "Saldo contab.."},
        {"Nr", 2, "Nr"},
    };
    xfSubfileControlEx& grid = fx.create();
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        grid.FitCaption(text, 0, c.chars);
        EXPECT_EQ(text, QString::fromUtf8(c.fitted)) << c.text;
    }
}

TEST_F(SubfileHeaders, TheDelegatePaintsCoveredHeaderCellsAsOne)
{
    field(QStringLiteral("CODE"), 8, 2, QStringLiteral("Cliente//Codice"));
    field(QStringLiteral("NAME"), 20, 12, QStringLiteral("Cliente//Nome"));
    field(QStringLiteral("AMOUNT"), 10, 34, QStringLiteral("Importo"));
    xfSubfileControlEx& grid = fx.create();
    // The header is painted by the frozen top view when that is shown, otherwise by the grid
    // itself.
    QTableView* band = grid.FrozenTopView() && grid.FrozenTopView()->isVisible() ? grid.FrozenTopView()
                                                                                : static_cast<QTableView*>(&grid);
    const int top0 = band->rowViewportPosition(0);
    const int h0 = band->rowHeight(0);
    const int h1 = band->rowHeight(1);
    ASSERT_GT(h0, 0);
    ASSERT_GT(h1, 0);
    // The picture starts at the top of row 0, so in it row 1 begins at y = h0, while x stays the
    // viewport's own.
    const QImage shot = band->viewport()->grab(QRect(0, top0, band->viewport()->width(), h0 + h1)).toImage();
    ASSERT_FALSE(shot.isNull());
    // Set this variable to a file path to keep the picture for a look.
    if (qEnvironmentVariableIsSet("QV_HEADER_PNG"))
        shot.save(qEnvironmentVariable("QV_HEADER_PNG"));
    const auto x = [&](int col) { return band->columnViewportPosition(col); };
    const auto w = [&](int col) { return band->columnWidth(col); };
    // Darker than the face: a line or a letter.
    const QColor face = shot.pixelColor(x(1) + 2, 1);
    // The margin of 40 keeps slight shading from counting: on a face of lightness 240 only pixels
    // below 200 are dark.
    const auto dark = [&](int px, int py) { return shot.pixelColor(px, py).lightness() < face.lightness() - 40; };
    // The right and bottom bounds are exclusive. Callers inset the area by a few pixels so that a
    // border line is not taken for lettering.
    const auto anyDark = [&](int left, int top, int right, int bottom) {
        for (int py = top; py < bottom; ++py)
            for (int px = left; px < right; ++px)
                if (dark(px, py))
                    return true;
        return false;
    };
    // Row 0 is one cell over columns 1 and 2: no edge where they meet; row
    // 1 has one.
    const int edge = x(2) - 1;
    EXPECT_FALSE(dark(edge, h0 / 2)) << "an edge between the grouped columns in row 0";
    EXPECT_TRUE(dark(edge, h0 + h1 / 2)) << "no edge between the column captions in row 1";
    // Column 3 is one cell over both rows: no edge between them.
    EXPECT_FALSE(dark(x(3) + 1, h0 - 1));
    EXPECT_FALSE(dark(x(3) + 1, h0));
    // Each caption has ink: the group in row 0, the captions in row 1.
    EXPECT_TRUE(anyDark(x(1) + 3, 2, x(2) + w(2) - 3, h0 - 2));
    EXPECT_TRUE(anyDark(x(1) + 3, h0 + 2, x(1) + w(1) - 3, h0 + h1 - 2));
    EXPECT_TRUE(anyDark(x(2) + 3, h0 + 2, x(2) + w(2) - 3, h0 + h1 - 2));
    // This caption may stand anywhere in its merged cell, so both rows are searched.
    EXPECT_TRUE(anyDark(x(3) + 3, 2, x(3) + w(3) - 3, h0 + h1 - 2));
}

TEST_F(SubfileHeaders, TheTipOfAHeaderStandsAboveThePointerCentredOnTheCell)
{
    field(QStringLiteral("CODE"), 8, 2, QStringLiteral("Cliente//Codice"));
    field(QStringLiteral("NAME"), 20, 12, QStringLiteral("Cliente//Nome"));
    xfSubfileControlEx& grid = fx.create();
    QTableView* band = grid.FrozenTopView();
    ASSERT_NE(band, nullptr);
    const QRect cell = band->visualRect(grid.Model().index(1, 2));
    // The pointer is 10 pixels off the cell's centre on purpose: a tip centred on the pointer
    // would miss the tolerance of 8 below.
    const QPoint pointer(cell.center().x() + 10, cell.center().y());
    QHelpEvent help(QEvent::ToolTip, pointer, band->viewport()->mapToGlobal(pointer));
    // Sending the event directly avoids waiting for the hover delay.
    QApplication::sendEvent(band->viewport(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Cliente Nome"));
    QWidget* tip = nullptr;
    // Qt's tip label is a private class, so it is found by class name among the top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = w;
    ASSERT_NE(tip, nullptr);
    const QPoint global = band->viewport()->mapToGlobal(pointer);
    const int cellCentre = band->viewport()->mapToGlobal(cell.center()).x();
    EXPECT_LT(tip->geometry().bottom(), global.y()) << "the tip covers the pointer";
    EXPECT_LE(qAbs(tip->geometry().center().x() - cellCentre), 8) << "not centred on the cell";
    // A cell of the records has no header tip.
    const QPoint record = band->visualRect(grid.Model().index(1, 1)).center() + QPoint(0, 400);
    EXPECT_FALSE(grid.ShowHeaderTip(band, record));
    // The tip belongs to the whole application and could otherwise still be showing in a later
    // test.
    QToolTip::hideText();
}

} // namespace
