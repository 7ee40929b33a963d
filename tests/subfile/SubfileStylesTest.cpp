// Cell styles of the subfile grid: the shading rule of grid rows, the
// captions of headers without one, and on the demo customer list from the
// simulator the colours painted at the cell centres (easy reading, the
// groups of attribute 640, HI with RI, ND, the input-cell gradient) and
// the option attribute 2016.
#include "SubfileGridDemoSupport.h"

#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "model/xfAttribute.h"
#include "model/xfInd99Model.h"
#include "model/xfSubfileRow.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

QColor rgb(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

TEST(SubfileStyles, ShadingRuleOfGridRows)
{
    struct Case
    {
        int rowsPerRecord, a, b;
        std::vector<int> shadedRows; // of rows 1 to 8
    };
    const Case cases[] = {
        // Without groups: every other record, from the first.
        {1, -1, -1, {1, 3, 5, 7}},
        {1, 0, 0, {1, 3, 5, 7}},
        // A = B = 1: rows 1 and 2 plain, then every other row.
        {1, 1, 1, {3, 5, 7}},
        // Groups of two: the rule's own pattern.
        {1, 2, 2, {4, 5, 8}},
        // Two grid rows a record, the header band the first two rows.
        {2, -1, -1, {2, 3, 6, 7}},
    };
    for (const Case& c : cases) {
        std::vector<int> shaded;
        for (int row = 1; row <= 8; ++row)
            if (xfSubfileControl::IsShadedGridRow(row, c.rowsPerRecord, c.a, c.b))
                shaded.push_back(row);
        EXPECT_EQ(shaded, c.shadedRows) << "R " << c.rowsPerRecord << " A " << c.a << " B " << c.b;
    }
}

TEST(SubfileStyles, ColumnCaptionsAreLetters)
{
    const std::pair<int, const char*> cases[] = {{1, "A"},   {2, "B"},   {26, "Z"},   {27, "AA"},
                                                 {28, "AB"}, {52, "AZ"}, {53, "BA"},  {702, "ZZ"},
                                                 {703, "AAA"}};
    for (const auto& [col, name] : cases)
        EXPECT_EQ(xfSubfileControl::ColumnLetters(col), QLatin1String(name)) << col;
}

TEST(SubfileStyles, InputCellGradientDirections)
{
    const QColor bar(200, 0, 0);
    const QColor grid(255, 255, 255);
    QBrush brush;
    ASSERT_TRUE(xfSubfileControl::InputCellGradient(QStringLiteral("A"), bar, grid, brush));
    ASSERT_NE(brush.gradient(), nullptr);
    EXPECT_EQ(brush.gradient()->type(), QGradient::LinearGradient);
    EXPECT_EQ(brush.gradient()->stops().first().second, bar);
    EXPECT_EQ(brush.gradient()->stops().last().second, grid);
    ASSERT_TRUE(xfSubfileControl::InputCellGradient(QStringLiteral("D"), bar, grid, brush));
    EXPECT_EQ(brush.gradient()->stops().first().second, grid);
    // "Y" (the setting on without a direction), "N" and others draw none.
    for (const char* other : {"Y", "N", "", "a"})
        EXPECT_FALSE(xfSubfileControl::InputCellGradient(QLatin1String(other), bar, grid, brush)) << other;
}

TEST(SubfileStyles, HeadersWithoutCaptionsReadAToZThenAA)
{
    fixedTestFont();
    xfSubfileControl grid;
    grid.SetRowCount(3);
    grid.SetColCount(30);
    EXPECT_EQ(grid.Model().GetCellStyle(0, 1).GetValue(), QStringLiteral("A"));
    EXPECT_EQ(grid.Model().GetCellStyle(0, 26).GetValue(), QStringLiteral("Z"));
    EXPECT_EQ(grid.Model().GetCellStyle(0, 27).GetValue(), QStringLiteral("AA"));
    EXPECT_EQ(grid.Model().GetCellStyle(0, 29).GetValue(), QStringLiteral("AC"));
    // Data cells and the corner get no caption.
    EXPECT_TRUE(grid.Model().GetCellStyle(0, 0).GetValue().isEmpty());
    EXPECT_TRUE(grid.Model().GetCellStyle(1, 1).GetValue().isEmpty());
}

TEST(SubfileStyles, RowHeadersWithoutAValueShowTheirRowNumber)
{
    fixedTestFont();
    xfSubfileControl grid;
    grid.SetRowCount(4);
    grid.SetColCount(3);
    const auto rowHeaders = [&grid] {
        QStringList shown;
        for (int row = 0; row < 4; ++row)
            shown << grid.Model().GetCellStyle(row, 0).GetValue();
        return shown.join(QLatin1Char('|'));
    };
    EXPECT_EQ(rowHeaders(), QStringLiteral("|1|2|3"));
    // Numbered from 0, row 1 shows nothing.
    grid.SetZeroBasedRowHeaders(true);
    EXPECT_EQ(rowHeaders(), QStringLiteral("||1|2"));
    grid.SetNumberedRowHeaders(false);
    EXPECT_EQ(rowHeaders(), QStringLiteral("|||"));
    // Column numbering off: no letters either.
    grid.SetNumberedColHeaders(false);
    EXPECT_TRUE(grid.Model().GetCellStyle(0, 1).GetValue().isEmpty());
}

TEST(SubfileStyles, NegativeNumbersAsTheGridShowsThem)
{
    const std::pair<const char*, bool> cases[] = {
        {"817.35-", true}, {"-817,35", true}, {"1,963.48-", true}, {" -5 ", true}, {"-.5", true},
        {"817.35", false}, {"0.00-", false},  {"-", false},        {"-A1", false}, {"1-2", false},
        {"", false},       {"12 -", true},    {"--1", false},
    };
    for (const auto& [text, negative] : cases)
        EXPECT_EQ(GridView::IsNegativeNumber(QLatin1String(text)), negative) << text;
}

// The customer list: colours sampled at the centre of cells of the
// "Ragione sociale" column (its text stays in the cell's left half).
class SubfileStylesDemo : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        name = columnOf("NAME");
        option = columnOf("OPT");
        city = columnOf("CITY");
        ASSERT_GT(name, 0);
        ASSERT_GT(option, 0);
        ASSERT_GT(city, 0);
        ASSERT_GE(model->GetRowCount(), 6);
        grid->clearSelection();
    }
    void TearDown() override
    {
        xfCurrentSessionConfig().QVENINPText = savedInput;
        CustomerListGridTest::TearDown();
    }
    void repaint()
    {
        grid->Model().RefreshAll();
        QApplication::processEvents();
        image = grid->viewport()->grab().toImage();
    }
    QRect cellRect(int record, int col) const
    {
        return grid->visualRect(grid->Model().index(grid->GetFirstRowOfRecord(record), col));
    }
    QColor centre(int record, int col) const { return image.pixelColor(cellRect(record, col).center()); }
    // Records 0 to 5 that show the shading colour at their name cell.
    std::vector<int> shadedRecords() const
    {
        std::vector<int> shaded;
        const QColor shading = rgb(model->GetGridColor());
        for (int r = 0; r < 6; ++r)
            if (centre(r, name) == shading)
                shaded.push_back(r);
        return shaded;
    }
    xfDrawingStyle* drawingStyle() const
    {
        xfFormatModel* top = grid->GetFormatModelOfGrid()->GetTopFormat();
        return xfGetEnvironment()->GetDrawingStyle(top->m_header[xfFormatModel::DisplayFileLibrary]);
    }

    int name = -1;
    int option = -1;
    int city = -1;
    QImage image;
    QString savedInput = xfCurrentSessionConfig().QVENINPText;
};

TEST_F(SubfileStylesDemo, EasyReadingShadesRecordsZeroTwoAndFour)
{
    ASSERT_EQ(grid->m_easyReading, 1);
    ASSERT_NE(rgb(model->GetGridColor()), rgb(model->GetBackgroundColor()));
    repaint();
    EXPECT_EQ(shadedRecords(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(centre(1, name), rgb(model->GetBackgroundColor()));
    // 9051 turns easy reading off: no row is shaded, and the setting stays.
    EXPECT_TRUE(grid->OnViewCommand(xfSubfileControl::CmdEasyReading));
    repaint();
    EXPECT_TRUE(shadedRecords().empty());
    EXPECT_EQ(model->GetEasyReading(), 0);
}

// The one-row layout of the plain grid over the same subfile: records 0, 2
// and 4 are its grid rows 1, 3 and 5.
TEST_F(SubfileStylesDemo, TheOneRowLayoutShadesGridRowsOneThreeAndFive)
{
    auto plain = std::make_unique<xfSubfileControl>();
    plain->SetModel(model);
    ASSERT_EQ(plain->CreateGrid(model, viewport.get()), 1);
    plain->OnInitialUpdate();
    plain->DoDataExchange(0);
    plain->ShowViewport();
    plain->raise();
    QApplication::processEvents();
    ASSERT_EQ(plain->m_flatArrangement, 1);
    ASSERT_EQ(plain->GetRecordIndex(1, 1), 0);
    int col = -1;
    for (int c = 1; c < plain->GetColCount() && col < 0; ++c)
        if (plain->GetFieldIndex(1, c) == name - 1)
            col = c;
    ASSERT_GT(col, 0);
    // The whole grid: its first rows lie in the frozen band's view.
    const QImage shot = plain->grab().toImage();
    const QColor shading = rgb(model->GetGridColor());
    std::vector<int> shaded;
    for (int row = 1; row <= 6; ++row) {
        QTableView* view = row <= plain->GetFrozenRows() ? plain->FrozenTopView() : plain.get();
        const QPoint at = view->viewport()->mapTo(plain.get(), view->visualRect(plain->Model().index(row, col)).center());
        if (shot.pixelColor(at) == shading)
            shaded.push_back(row);
    }
    EXPECT_EQ(shaded, (std::vector<int>{1, 3, 5}));
}

TEST_F(SubfileStylesDemo, GroupsOfOneAndOneShadeFromTheThirdRecord)
{
    auto bands = std::make_unique<xfAttribute>();
    bands->m_identifier = 640;
    bands->m_rule = QStringLiteral("R(1:250,240,200;1:200,220,250)");
    model->AddAttribute(std::move(bands));
    ASSERT_EQ(model->m_firstBandRows, 1);
    ASSERT_EQ(model->m_secondBandRows, 1);
    repaint();
    EXPECT_EQ(shadedRecords(), (std::vector<int>{2, 4}));
    EXPECT_EQ(centre(0, name), QColor(250, 240, 200));
    EXPECT_EQ(centre(2, name), QColor(200, 220, 250));
}

TEST_F(SubfileStylesDemo, HighIntensityWithReverseTakesPairSeven)
{
    xfFieldModel* column = model->GetColumnCellField(name - 1);
    column->SetDisplayFlag(xfBaseModel::DspHI, true);
    column->SetDisplayFlag(xfBaseModel::DspRI, true);
    repaint();
    xfDrawingStyle* style = drawingStyle();
    ASSERT_NE(rgb(style->GetBackColor(xfDrawingStyle::HIRI)), rgb(model->GetGridColor()));
    ASSERT_NE(rgb(style->GetBackColor(xfDrawingStyle::HIRI)), rgb(model->GetBackgroundColor()));
    for (int r : {0, 1}) {
        EXPECT_EQ(centre(r, name), rgb(style->GetBackColor(xfDrawingStyle::HIRI))) << r;
        const CellStyle cell = grid->Model().GetCellStyle(grid->GetFirstRowOfRecord(r), name);
        EXPECT_EQ(cell.GetTextColor(), rgb(style->GetTextColor(xfDrawingStyle::HIRI))) << r;
    }
}

TEST_F(SubfileStylesDemo, NonDisplayShowsOnlyTheRowBackground)
{
    model->GetColumnCellField(city - 1)->SetDisplayFlag(xfBaseModel::DspND, true);
    repaint();
    for (int r : {0, 1}) {
        const QColor back = r == 0 ? rgb(model->GetGridColor()) : rgb(model->GetBackgroundColor());
        const CellStyle cell = grid->Model().GetCellStyle(grid->GetFirstRowOfRecord(r), city);
        EXPECT_EQ(cell.GetTextColor(), back);
        EXPECT_EQ(cell.GetInterior(), back);
        // Nothing but the background inside the cell's lines.
        const QRect inside = cellRect(r, city).adjusted(1, 1, -2, -2);
        int other = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                other += image.pixelColor(x, y) != back;
        EXPECT_EQ(other, 0) << r;
    }
}

TEST_F(SubfileStylesDemo, InputCellsTakeTheGradientUnlessReverseImage)
{
    xfDrawingStyle* style = drawingStyle();
    const quint32 savedBar = style->m_ctrlHotGr;
    const quint32 savedGrid = style->m_window;
    style->m_ctrlHotGr = 0x0000C0; // red (0x00BBGGRR)
    style->m_window = 0xFFFFFF;
    xfCurrentSessionConfig().QVENINPText = QStringLiteral("A");
    repaint();
    // An input cell: the bar colour at the top, the grid colour below.
    QRect cell = cellRect(1, option);
    QColor top = image.pixelColor(cell.center().x(), cell.top() + 1);
    QColor bottom = image.pixelColor(cell.center().x(), cell.bottom() - 2);
    EXPECT_GT(top.red() - top.green(), 120) << top.name().toStdString();
    EXPECT_GT(bottom.green(), top.green() + 100) << bottom.name().toStdString();
    // An output cell keeps its plain colour.
    EXPECT_EQ(centre(1, name), rgb(model->GetBackgroundColor()));
    // Reverse image in effect: the cell's colour, no gradient.
    model->GetColumnCellField(option - 1)->SetDisplayFlag(xfBaseModel::DspRI, true);
    repaint();
    cell = cellRect(1, option);
    top = image.pixelColor(cell.center().x(), cell.top() + 1);
    bottom = image.pixelColor(cell.center().x(), cell.bottom() - 2);
    EXPECT_EQ(top, bottom);
    EXPECT_EQ(top, rgb(style->GetBackColor(xfDrawingStyle::RI)));
    style->m_ctrlHotGr = savedBar;
    style->m_window = savedGrid;
}

TEST_F(SubfileStylesDemo, AComboCellAppliesNoReferencedDisplayAttributesAndKeepsItsGradient)
{
    xfDrawingStyle* style = drawingStyle();
    const quint32 savedBar = style->m_ctrlHotGr;
    const quint32 savedGrid = style->m_window;
    style->m_ctrlHotGr = 0x0000C0; // red (0x00BBGGRR)
    style->m_window = 0xFFFFFF;
    xfCurrentSessionConfig().QVENINPText = QStringLiteral("A");
    // The option cell (a value list, so a combo cell) names the city as its
    // program-to-system field; "21" would be reverse image.
    model->GetColumnCellField(option - 1)->AddAttribute(std::make_unique<xfAttribute>(2041, QStringLiteral("R(&CITY)")));
    model->GetRow(1)->FindField(QStringLiteral("CITY"))->SetValue(QStringLiteral("21"), false);
    repaint();
    ASSERT_EQ(grid->Model().GetCellStyle(grid->GetFirstRowOfRecord(1), option).GetControl(),
              int(xfSubfileControl::ComboControlId));
    const QRect cell = cellRect(1, option);
    EXPECT_NE(image.pixelColor(cell.center().x(), cell.top() + 1), image.pixelColor(cell.center().x(), cell.bottom() - 2));
    style->m_ctrlHotGr = savedBar;
    style->m_window = savedGrid;
}

// The display bits an edit cell takes from its record's program-to-system
// fields before its gradient test.
TEST(SubfileStyles, ReferencedDisplayAttributesOfARecord)
{
    struct Case
    {
        const char* rule;
        const char* value; // the named field's value; null: no such field
        bool indicator25;
        quint32 flags;
    };
    const Case cases[] = {
        {"R(&CITY)", "21", false, xfBaseModel::DspRI},
        {"R(&CITY)", "27", false, xfBaseModel::DspND | xfBaseModel::DspHiddenByRef},
        {"R(&CITY)", "20", false, 0},
        {"R(&CITY)", "Roma", false, 0},
        {"R(&CITY)", nullptr, false, 0},
        {"T(25);R(&CITY)", "21", false, 0},
        {"T(25);R(&CITY)", "21", true, xfBaseModel::DspRI},
        {"R(ND)", "21", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SCOPED_TRACE(c.value ? c.value : "none");
        xfFieldModel field;
        field.AddAttribute(std::make_unique<xfAttribute>(2041, QLatin1String(c.rule)));
        xfFieldModel city;
        if (c.value)
            city.SetValue(QLatin1String(c.value), false);
        xfInd99Model indicators;
        indicators.SetIndicator(25, c.indicator25);
        const quint32 flags = field.GetReferencedDisplayFlags(indicators, [&](const QString& name) -> const xfBaseModel* {
            return c.value && name == QLatin1String("CITY") ? &city : nullptr;
        });
        EXPECT_EQ(flags & (xfBaseModel::DspRI | xfBaseModel::DspND | xfBaseModel::DspHiddenByRef), c.flags);
    }
}

TEST_F(SubfileStylesDemo, SelectedCellsShowTheGreyPatternInsteadOfTheHighlight)
{
    xfDrawingStyle* style = drawingStyle();
    const quint32 savedBar = style->m_ctrlHotGr;
    style->m_ctrlHotGr = 0x0000C0;
    xfCurrentSessionConfig().QVENINPText = QStringLiteral("A");
    // The name and option cells of record 1 (the option cell an input cell
    // with the gradient).
    const int row = grid->GetFirstRowOfRecord(1);
    grid->selectionModel()->select(QItemSelection(grid->Model().index(row, option), grid->Model().index(row, name)),
                                   QItemSelectionModel::Select);
    repaint();
    const QColor grey(192, 192, 192);
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    for (int col : {option, name}) {
        const QRect inside = cellRect(1, col).adjusted(1, 1, -2, -2);
        int greys = 0;
        int whites = 0;
        int highlights = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                greys += pixel == grey;
                whites += pixel == QColor(Qt::white);
                highlights += pixel == highlight;
            }
        }
        // An even checker under the cell's text.
        const int area = inside.width() * inside.height();
        EXPECT_GT(greys, area / 3) << col;
        EXPECT_GT(whites, area / 3) << col;
        EXPECT_EQ(highlights, 0) << col;
    }
    // The cells of other records keep their own colours.
    EXPECT_EQ(centre(3, name), rgb(model->GetBackgroundColor()));
    // Without the grid's marking the palette's highlight shows the selection.
    grid->SetSelectionMarking(false);
    repaint();
    EXPECT_EQ(image.pixelColor(cellRect(1, name).center()), highlight);
    grid->SetSelectionMarking(true);
    style->m_ctrlHotGr = savedBar;
}

TEST_F(SubfileStylesDemo, NegativeNumbersTakeTheColourOfTheirStyle)
{
    const int balance = columnOf("BAL");
    ASSERT_GT(balance, 0);
    const int negativeRow = grid->GetFirstRowOfRecord(2);
    const int positiveRow = grid->GetFirstRowOfRecord(0);
    ASSERT_EQ(grid->Model().GetCellStyle(negativeRow, balance).GetValue(), QStringLiteral("817.35-"));
    const QColor usual = grid->Model().GetCellStyle(positiveRow, balance).GetTextColor();
    const QColor red(220, 0, 0);
    ASSERT_NE(usual, red);
    grid->StandardStyle().SetUserAttribute(GridUserAttribute::NegativeNumberColor, red);
    repaint();
    EXPECT_EQ(grid->Model().GetCellStyle(negativeRow, balance).GetTextColor(), red);
    EXPECT_EQ(grid->Model().GetCellStyle(positiveRow, balance).GetTextColor(), usual);
    // Text is smoothed: reddish pixels count.
    const auto redPixels = [this](int record, int col) {
        const QRect inside = cellRect(record, col).adjusted(1, 1, -2, -2);
        int count = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                count += image.pixelColor(x, y).red() > 150 && image.pixelColor(x, y).green() < 90
                         && image.pixelColor(x, y).blue() < 90;
        return count;
    };
    EXPECT_GT(redPixels(2, balance), 5);
    EXPECT_EQ(redPixels(0, balance), 0);
}

TEST_F(SubfileStylesDemo, ProtectionUnderAConditionHoldsOnlyForItsRecord)
{
    auto protect = std::make_unique<xfAttribute>();
    protect->m_identifier = 2041;
    protect->m_rule = QStringLiteral("T(05);R(PR)");
    model->GetColumnCellField(option - 1)->AddAttribute(std::move(protect));
    model->GetRow(3)->m_indicators.SetIndicator(5, true);
    for (int r : {1, 3}) {
        const CellStyle cell = grid->Model().GetCellStyle(grid->GetFirstRowOfRecord(r), option);
        EXPECT_EQ(cell.GetReadOnly(), r == 3) << r;
        EXPECT_EQ(cell.GetControl() == GridControlId::StaticText, r == 3) << r;
    }
}

TEST_F(SubfileStylesDemo, OptionAttribute2016SetsTheIndicatorAtTheFirstChange)
{
    xfFieldModel* column = model->GetColumnCellField(option - 1);
    auto attribute = std::make_unique<xfAttribute>();
    attribute->m_identifier = 2016;
    attribute->m_rule = QStringLiteral("R(05)");
    column->AddAttribute(std::move(attribute));
    ASSERT_NE(column->FindAttribute(2016), nullptr);
    xfSubfileRow* record = model->GetRow(1);
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(record->m_indicators.IsOn(5));
    ASSERT_NE(record->m_status, QLatin1Char('C'));
    xfFieldModel* cell = record->FindField(column->m_Name);
    ASSERT_NE(cell, nullptr);
    const QString before = cell->GetValue();
    // The kit tells the grid that the cell's text changed.
    grid->OnModifyCell(grid->GetFirstRowOfRecord(1), option);
    EXPECT_TRUE(record->m_indicators.IsOn(5));
    EXPECT_EQ(record->m_status, QLatin1Char('C'));
    // The value stays: a cancelled edit leaves the field as it was.
    EXPECT_EQ(cell->GetValue(), before);
    // Other records are untouched.
    EXPECT_FALSE(model->GetRow(2)->m_indicators.IsOn(5));
}

} // namespace
