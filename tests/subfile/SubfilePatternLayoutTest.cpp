// The multi-row arrangement of the subfile grid: the record pattern built
// from the fields' lines and lengths, the grid rows it gives the records,
// the first current cell and the image rows.
#include "SubfileGridTestSupport.h"

#include "model/xfSubfileRow.h"

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

struct PatternField
{
    int line;
    int length;
    int x;
};

// One pattern row as runs: "H" for the row header, "-" for an empty place,
// "S" for a spacer, else the field index; "0*5" is five places of field 0.
QString runs(const std::vector<int>& pattern, int row, int cols)
{
    QStringList out;
    int c = 0;
    while (c < cols) {
        const int v = pattern[size_t(row * cols + c)];
        int n = 1;
        while (c + n < cols && pattern[size_t(row * cols + c + n)] == v)
            ++n;
        const QString name = v == xfSubfileControl::PatternRowHeader ? QStringLiteral("H")
                           : v == xfSubfileControl::PatternSpacer   ? QStringLiteral("S")
                           : v < 0                                   ? QStringLiteral("-")
                                                                     : QString::number(v);
        out << (v == xfSubfileControl::PatternRowHeader ? name : QStringLiteral("%1*%2").arg(name).arg(n));
        c += n;
    }
    return out.join(QLatin1Char(' '));
}

class SubfilePatternLayout : public ::testing::Test
{
protected:
    static void addFields(SubfileGridFixture& to, const std::vector<PatternField>& fields)
    {
        int i = 0;
        for (const PatternField& f : fields) {
            xfFieldModel* field = subfileField(QStringLiteral("F%1").arg(i++), 'A', f.length, f.x, f.line);
            field->DefW().m_ControlType = 2;
            to.subfile->AddField(field);
        }
    }
    void addFields(const std::vector<PatternField>& fields) { addFields(fx, fields); }
    // The grid in the multi-row arrangement, as the host asks for it.
    xfSubfileControlEx& createMultiRow()
    {
        fx.subfile->m_flatOverride = 1;
        return fx.create();
    }

    GridSwitches switches;
    SubfileGridFixture fx;
};

struct PatternCase
{
    const char* what;
    std::vector<PatternField> fields;
    bool pivora;
    int rows;
    int cols;
    std::vector<const char*> pattern;
};

TEST_F(SubfilePatternLayout, RecordPatternsFromLinesAndLengths)
{
    const PatternCase cases[] = {
        {"lengths 5, 10 over 3, 3, 3, 3: the third field widened to the boundary of 15",
         {{5, 5, 2}, {5, 10, 8}, {6, 3, 2}, {6, 3, 6}, {6, 3, 10}, {6, 3, 14}},
         false, 2, 19, {"H 0*5 1*10 -*3", "H -*5 2*3 3*3 4*4 5*3"}},
        {"lengths 2, 6 over 5, 1, 2: the one-column field joins the run, nothing widened",
         {{2, 2, 2}, {2, 6, 5}, {6, 5, 2}, {6, 1, 8}, {6, 2, 10}},
         false, 2, 11, {"H 0*2 1*6 -*2", "H -*2 2*5 3*1 4*2"}},
        {"Pivora, three lines: the first two close with a spacer, all padded to one length",
         {{1, 3, 2}, {2, 3, 2}, {3, 3, 2}},
         true, 3, 7, {"H 0*4 S*2", "H 1*4 S*2", "H 2*4 -*2"}},
        {"Pivora: a gap between fields of a line becomes a spacer",
         {{1, 3, 2}, {1, 2, 10}},
         true, 1, 12, {"H 0*4 S*4 1*3"}},
        {"one line without the flat arrangement: still a pattern, one row",
         {{5, 5, 2}, {5, 3, 8}},
         false, 1, 9, {"H 0*5 1*3"}},
    };
    for (const PatternCase& c : cases) {
        SubfileGridFixture local;
        addFields(local, c.fields);
        xfSubfileControlEx& grid = local.create();
        local.subfile->m_pivoraLayoutMode = c.pivora ? 1 : 0;
        grid.m_flatArrangement = 0;
        grid.m_headerRowCount = 0;
        grid.BuildLayoutMatrix();
        EXPECT_EQ(grid.m_rowsPerRecord, c.rows) << c.what;
        EXPECT_EQ(grid.m_patternCols, c.cols) << c.what;
        QStringList got;
        for (int r = 0; r < grid.m_rowsPerRecord; ++r)
            got << runs(grid.m_recordPattern, r, grid.m_patternCols);
        QStringList want;
        for (const char* p : c.pattern)
            want << QString::fromLatin1(p);
        EXPECT_EQ(got, want) << c.what;
        if (c.pivora) {
            // The header band: the record's rows, each its own negative code.
            ASSERT_EQ(grid.m_headerPattern.size(), size_t(c.rows * c.cols)) << c.what;
            EXPECT_EQ(grid.m_headerPattern[size_t(c.cols - 1)], -1) << c.what;
        }
    }
}

TEST_F(SubfilePatternLayout, RecordsBeginBelowTheHeadingRowsAndShareOneSpanIndex)
{
    addFields({{5, 1, 2}, {5, 6, 4}, {6, 7, 2}});
    for (int n = 1; n <= 5; ++n)
        addRow(*fx.subfile, n, {QString(), QString::number(n), QStringLiteral("CITY%1").arg(n)});
    xfSubfileControlEx& grid = createMultiRow();
    ASSERT_EQ(grid.m_flatArrangement, 0);
    EXPECT_EQ(grid.m_rowsPerRecord, 2);
    EXPECT_EQ(grid.GetFirstRowOfRecord(0), 2);
    EXPECT_EQ(grid.GetRowCount(), 2 + 5 * 2);
    // Record 3's code and city, each one cell over its columns.
    int row = -1;
    int col = -1;
    ASSERT_EQ(grid.FindCellOfField(row, col, 1, 3), 1);
    EXPECT_EQ(row, 2 + 3 * 2);
    // The code (6) is widened by one to end with the city (7) below it.
    GridRange span;
    ASSERT_TRUE(grid.GetPatternSpan(row, col + 3, span));
    EXPECT_EQ(span, (GridRange{row, col, row, col + 6}));
    EXPECT_EQ(grid.Model().GetCellStyle(row, col).GetValue().trimmed(), QStringLiteral("4"));
    EXPECT_EQ(grid.GetRecordIndex(row + 1, 1), 3);
    // The grid's own covered cells are the heading band's only: the
    // records repeat one index.
    for (const GridRange& covered : grid.GetCoveredRanges())
        EXPECT_LT(covered.bottom, 2);
    // A click inside a covered range lands on its first cell.
    const QRect rect = grid.visualRect(grid.Model().index(row, col + 3));
    EXPECT_EQ(rect.left(), grid.visualRect(grid.Model().index(row, col)).left());
    EXPECT_EQ(grid.indexAt(rect.center()), grid.Model().index(row, col));
}

TEST_F(SubfilePatternLayout, PositionCursorInTwoRecordsStartsInTheLater)
{
    addFields({{5, 1, 2}, {5, 6, 4}, {6, 7, 2}});
    fx.subfile->GetFormatField(0)->DefW().m_ControlType = 1;
    fx.subfile->GetFormatField(0)->AddAttribute(subfileAttribute(2041, QStringLiteral("T(50);R(PC)")));
    for (int n = 1; n <= 9; ++n) {
        xfSubfileRow* record = addRow(*fx.subfile, n, {QString(), QString::number(n), QStringLiteral("X")});
        if (n == 4 || n == 8)
            record->m_indicators.SetIndicator(50, true);
    }
    xfSubfileControlEx& grid = createMultiRow();
    grid.LoadGridRows();
    // Records 3 and 7 (0-based): the later one's first row.
    EXPECT_EQ(fx.subfile->m_focusRow, 2 + 7 * 2);
    EXPECT_EQ(fx.subfile->m_focusCol, 1);
}

TEST_F(SubfilePatternLayout, ImageRowsTakeTheirHeight)
{
    addFields({{5, 6, 2}, {5, 20, 9}, {6, 7, 2}});
    xfFieldModel* image = fx.subfile->GetFormatField(1);
    image->DefW().m_ControlType = 35;
    image->AddAttribute(subfileAttribute(2041, QStringLiteral("R(TN)")));
    addRow(*fx.subfile, 1, {QStringLiteral("A"), QStringLiteral("/X/A.JPG"), QStringLiteral("B")});
    addRow(*fx.subfile, 2, {QStringLiteral("A"), QString(), QStringLiteral("B")});
    xfSubfileControlEx& grid = createMultiRow();
    EXPECT_EQ(grid.GetRowHeight(2), 150);
    EXPECT_EQ(grid.GetRowHeight(3), grid.m_defaultRowHeight);
    // Without a value the row keeps its height.
    EXPECT_EQ(grid.GetRowHeight(4), grid.m_defaultRowHeight);
}

} // namespace
