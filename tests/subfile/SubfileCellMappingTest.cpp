// Grid cells to records and fields and back, in every layout a subfile
// grid uses: the one-row layout of the base grid, the extended grid's two
// header rows, and the multi-row layouts through the covered-cell pattern.
#include "model/SubfileTestSupport.h"
#include "model/xfFormatModel.h"
#include "subfile/xfSubfileControlEx.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

// A grid over a subfile of three fields and two records, in the layout of
// the case.
struct Layout
{
    // The cases fill these structs by position, so a member added or moved here shifts the meaning
    // of the initialisers in kCases.
    const char* name;
    bool extended;
    // When true, makeGrid leaves the covered pattern alone and the four members below are ignored;
    // the flat cases only fill them with 1, 0 and empty lists.
    bool flat;
    int rowsPerRecord;            // multi-row: pattern rows of a record
    int headerRows;               // multi-row: rows of the header pattern (0: none)
    // Must hold exactly rowsPerRecord × 3 numbers, since Init gets a bare pointer and the
    // dimensions, not the length of the vector.
    std::vector<int> pattern;     // rows × 3 columns (column 0: row headers)
    std::vector<int> header;      // headerRows × 3
};

// A grid position and the answers expected for it. With three pattern rows a record and no header
// pattern, the first three rows are the header band: row 4 gives 4 / 3 - 1 = record 0 and pattern
// row 4 % 3 = 1, where column 2 holds the spacer -99.
struct Cell
{
    int row, col;
    // Record is -1 in the header band, while field may still name the column's field there. In the
    // row-header column the field is -1 in the flat layouts and the pattern's own -999 in the
    // multi-row ones.
    int record, field;
};

// The reverse lookup. Field comes before record here, the other way round from Cell, so the
// numbers can't be copied across unchanged. Record -1 or a field past the last one, such as 7,
// expects no answer.
struct Found
{
    int field, record;
    int row, col; // -1: not answered
};

struct Case
{
    Layout layout;
    std::vector<Cell> cells;
    std::vector<Found> finds;
};

class SubfileCellMapping : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        // The root is created first because it takes the subfile over in AddFormat; the raw
        // pointer kept in the fixture must not be deleted or used after root is gone.
        root = std::make_unique<xfFormatModel>();
        root->m_Name = QStringLiteral("MAPPING");
        subfile = new xfSubfileModelEx;
        subfile->SetName(QStringLiteral("QVSFL01"));
        root->AddFormat(subfile);
        // The order of these calls gives the field numbers the cases use: A is 0, B is 1 and C is
        // 2.
        subfile->AddField(subfileField(QStringLiteral("A"), 'A', 5, 2, 5));
        subfile->AddField(subfileField(QStringLiteral("B"), 'A', 5, 8, 5));
        subfile->AddField(subfileField(QStringLiteral("C"), 'A', 5, 14, 5));
        subfile->m_flatArrangement = 0; // the format's own fields, in order
        subfile->BuildColumnTable();
        // The cases count records from 0, so this row is record 0 and the next one record 1,
        // although addRow is given 1 and 2.
        addRow(*subfile, 1, {QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("c1")});
        addRow(*subfile, 2, {QStringLiteral("a2"), QStringLiteral("b2"), QStringLiteral("c2")});
    }

    // The returned grid works on the fixture's subfile. The test holds it in a local variable, so
    // it is destroyed before the fixture releases the model.
    std::unique_ptr<xfSubfileControl> makeGrid(const Layout& layout)
    {
        std::unique_ptr<xfSubfileControl> grid =
            layout.extended ? std::make_unique<xfSubfileControlEx>() : std::make_unique<xfSubfileControl>();
        grid->SetModel(subfile);
        grid->m_flatArrangement = layout.flat ? 1 : 0;
        if (!layout.flat) {
            grid->m_rowsPerRecord = layout.rowsPerRecord;
            // A layout without a header pattern passes zero header rows together with a null
            // pointer. The 3 is the row-header column plus two data columns, which is why three
            // fields need at least two pattern rows.
            grid->m_coveredPattern.Init(layout.rowsPerRecord, 3, layout.pattern.data(), layout.headerRows, 3,
                                        layout.header.empty() ? nullptr : layout.header.data());
        }
        return grid;
    }

    std::unique_ptr<xfFormatModel> root;
    xfSubfileModelEx* subfile = nullptr; // owned by root
};

TEST_P(SubfileCellMapping, CellsMapToRecordsAndFieldsAndBack)
{
    const Case& c = GetParam();
    std::unique_ptr<xfSubfileControl> grid = makeGrid(c.layout);
    for (const Cell& cell : c.cells) {
        EXPECT_EQ(grid->GetRecordIndex(cell.row, cell.col), cell.record)
            << c.layout.name << " (" << cell.row << "," << cell.col << ")";
        EXPECT_EQ(grid->GetFieldIndex(cell.row, cell.col), cell.field)
            << c.layout.name << " (" << cell.row << "," << cell.col << ")";
    }
    for (const Found& f : c.finds) {
        // Both start at 0, not -1, so a case without an answer also proves that the call itself
        // writes -1 into them.
        int row = 0;
        int col = 0;
        const int answer = grid->FindCellOfField(row, col, f.field, f.record);
        // The return value is 1 for a cell found and -1 otherwise. Under three header lines with
        // two rows a record, field 2 of record 1 sits in the second pattern row: 3 + 1 × 2 + 1 =
        // row 6, column 1.
        EXPECT_EQ(answer, f.row < 0 ? -1 : 1) << c.layout.name << " field " << f.field << " record " << f.record;
        EXPECT_EQ(row, f.row) << c.layout.name << " field " << f.field << " record " << f.record;
        EXPECT_EQ(col, f.col) << c.layout.name << " field " << f.field << " record " << f.record;
        if (answer == 1) {
            // The row found is one of the record itself, never of the
            // header band.
            EXPECT_EQ(grid->GetRecordIndex(row, col), f.record) << c.layout.name;
            EXPECT_EQ(grid->GetFieldIndex(row, col), f.field) << c.layout.name;
        }
    }
}

// Pattern rows of three columns: column 0 is the row-header column (-999),
// -99 a spacer; field numbers elsewhere.
const Case kCases[] = {
    {{"one-row layout", false, true, 1, 0, {}, {}},
     {{0, 0, -1, -1}, {0, 2, -1, 1}, {1, 0, 0, -1}, {1, 1, 0, 0}, {2, 3, 1, 2}},
     {{0, 0, 1, 1}, {2, 1, 2, 3}, {1, -1, -1, -1}, {7, 0, -1, -1}}},
    {{"extended grid, two header rows", true, true, 1, 0, {}, {}},
     {{0, 1, -1, 0}, {1, 3, -1, 2}, {2, 0, 0, -1}, {2, 1, 0, 0}, {3, 2, 1, 1}},
     {{0, 0, 2, 1}, {2, 1, 3, 3}, {0, -1, -1, -1}}},
    {{"plain multi-row, three rows a record", false, false, 3, 0,
      {-999, 0, 0, -999, 1, -99, -999, 2, 2}, {}},
     {{0, 1, -1, 0}, {1, 1, -1, 1}, {2, 2, -1, 2}, {3, 1, 0, 0}, {4, 2, 0, -99}, {5, 1, 0, 2}, {6, 0, 1, -999}},
     {{0, 0, 3, 1}, {1, 0, 4, 1}, {2, 1, 8, 1}, {0, -1, -1, -1}}},
    {{"plain multi-row, two rows a record", false, false, 2, 0, {-999, 0, 1, -999, 2, 2}, {}},
     {{0, 1, -1, 0}, {1, 1, -1, 2}, {2, 1, 0, 0}, {3, 2, 0, 2}, {4, 2, 1, 1}},
     {{0, 0, 2, 1}, {2, 1, 5, 1}, {1, 1, 4, 2}}},
    {{"Pivora layout, two rows a record under three header lines", false, false, 2, 3,
      {-999, 0, 1, -999, 2, 2}, {-1, -1, -1, -2, -2, -2, -3, -3, -3}},
     {{0, 1, -1, -1}, {2, 2, -1, -3}, {3, 1, 0, 0}, {4, 1, 0, 2}, {5, 2, 1, 1}, {6, 1, 1, 2}},
     {{0, 0, 3, 1}, {2, 1, 6, 1}, {1, 1, 5, 2}}},
};

INSTANTIATE_TEST_SUITE_P(Layouts, SubfileCellMapping, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name and needs each to be unique, so two layout names
                             // must differ in more than punctuation and blanks. "one-row layout"
                             // becomes "onerowlayout".
                             std::string name;
                             // The cast keeps isalnum defined for characters with a negative char
                             // value.
                             for (const char* p = info.param.layout.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

TEST(SubfileCellPattern, RunsOfOneFieldAreCoveredAlongTheRowAndDownTheFirstColumn)
{
    xfGXCoveredCellPattern pattern;
    // Two rows a record: the row header spans both rows, field 0 spans two
    // columns of the first row.
    const int cells[] = {-999, 0, 0, 1, -999, 2, 3, 3};
    // No header pattern, so rows 0 and 1 are the header band and the records start at row 2.
    pattern.Init(2, 4, cells, 0, 0, nullptr);
    GridRange range;
    // ASSERT, not EXPECT, because range means nothing for the comparison below if no span was
    // reported.
    ASSERT_TRUE(pattern.GetSpan(2, 0, range));
    EXPECT_EQ(range, (GridRange{2, 0, 3, 0}));
    // Asked from the second cell of the run, the span still starts at its first column. Row 4 is
    // pattern row 4 % 2 = 0, where field 0 fills columns 1 and 2.
    ASSERT_TRUE(pattern.GetSpan(4, 2, range));
    EXPECT_EQ(range, (GridRange{4, 1, 4, 2}));
    ASSERT_TRUE(pattern.GetSpan(5, 3, range));
    EXPECT_EQ(range, (GridRange{5, 2, 5, 3}));
    // Field 1 stands alone in its row, so there is no span to report.
    EXPECT_FALSE(pattern.GetSpan(4, 3, range));
}

} // namespace

namespace {

// The display-attribute test of a cell: which bit, condition index, record
// and strictness answer what.
TEST(SubfileCellOption, TheDisplayAttributeTestOfACell)
{
    xfFieldModel column(QStringLiteral("QTY"), QLatin1Char('N'));
    // The first attribute is conditioned on indicator 31, the second has no condition; the cases
    // below rely on this difference.
    column.AddAttribute(subfileAttribute(2041, QStringLiteral("T(31);R(PR)")));
    column.AddAttribute(subfileAttribute(2041, QStringLiteral("R(ND)")));
    // A cell whose answer gave its own bits: HI only.
    xfFieldModel own(QStringLiteral("QTY"), QLatin1Char('N'));
    // With this set, the cell's own bits replace the column's attributes: the last case expects 0
    // for PR even though the column's condition holds for its record.
    own.m_answerAttributes = 1;
    own.SetDisplayFlag(xfBaseModel::DspHI, true);
    xfSubfileRow on;
    on.m_indicators.SetIndicator(31, true);
    xfSubfileRow off;
    xfSubfileControl grid;
    const unsigned PR = xfBaseModel::DspPR;
    const unsigned ND = xfBaseModel::DspND;
    const unsigned HI = xfBaseModel::DspHI;
    // Hides the outer Case within this test.
    struct Case
    {
        const char* what;
        unsigned bit;
        // Without a record, -1 matches only an unconditioned attribute and -2 a conditioned one
        // too.
        int index;
        xfFieldModel* cell;
        xfFieldModel* column;
        xfSubfileRow* record;
        // With strict 0 the answer is 1 even where the bit isn't set; mustHold 0 turns the result
        // of the condition round.
        int strict, mustHold, answer;
    };
    const Case cases[] = {
        {"no column: not strict", PR, 9, nullptr, nullptr, nullptr, 0, 1, 1},
        {"no column: strict", PR, 9, nullptr, nullptr, nullptr, 1, 1, 0},
        {"condition holds for the record", PR, 9, nullptr, &column, &on, 1, 1, 1},
        {"condition fails for the record", PR, 9, nullptr, &column, &off, 1, 1, 0},
        {"must not hold, fails", PR, 9, nullptr, &column, &off, 1, 0, 1},
        {"must not hold, holds", PR, 9, nullptr, &column, &on, 1, 0, 0},
        {"bit not set", HI, 2, nullptr, &column, &on, 1, 1, 0},
        {"bit not set, not strict", HI, 2, nullptr, &column, &on, 0, 1, 1},
        {"unconditioned, without record", ND, -1, nullptr, &column, nullptr, 1, 1, 1},
        {"conditioned, without record", PR, -1, nullptr, &column, nullptr, 1, 1, 0},
        {"any condition, without record", PR, -2, nullptr, &column, nullptr, 1, 1, 1},
        {"another index, without record", PR, 9, nullptr, &column, nullptr, 1, 1, 0},
        {"the cell's own bits", HI, 2, &own, &column, &off, 1, 1, 1},
        {"the cell's own bits only", PR, 9, &own, &column, &on, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.IsFieldOptionInEffect(c.bit, c.index, c.cell, c.column, c.record, c.strict, c.mustHold), c.answer)
            << c.what;
}

} // namespace
