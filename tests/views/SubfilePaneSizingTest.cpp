// Where a subfile format's pane goes: its left field, its width, how far it
// reaches down the screen, and the screen-row rule of the desktop it runs on.
#include "ControllerTestSupport.h"

#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "views/xfFormatViewport.h"

#include <QFont>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

// A format viewport on 7 x 16 cells whose desktop the test sets.
class PinnedScreenViewport : public xfFormatViewport
{
public:
    ScreenMetrics GetScreenMetrics() const override { return metrics; }
    ScreenMetrics metrics;
};

struct SizingCase
{
    const char* name;
    int subfileWidth;
    int fieldCount;
    int leftColumn;
    // An input format on the row under the subfile's own rows (6 to 15).
    bool inputBelow;
    bool inputCreated;
    // Expected cells: left, right, bottom.
    int left;
    int right;
    int bottom;
};

class PaneOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 1024, 768);
        qv::test::setUpScreenFormat(root, QStringLiteral("DSPF"));
        viewport.Create(host.get(), nullptr);
        viewport.SetModel(&root);
        viewport.SetCellSize(7, 16);
        // 720 pixels of document on a 1024 x 768 screen: 720 x 69 / 1400 + 2
        // = 37 rows.
        viewport.metrics = {720, 1024, 768, 6, 96, 10};
    }

    // The pixel rectangle the cells give, as the pane is placed.
    static xfPixelRect paneRect(int left, int top, int right, int bottom)
    {
        return {7 * (left - 1) + 3 - 3, 16 * (top - 1) + 3, 7 * (right - 1) + 3, 16 * (bottom - 1) + 3 - 5};
    }

    // A one-row subfile "SFL" on row 6, as a list's record is.
    xfSubfileModel* addOneRowSubfile()
    {
        auto owned = std::make_unique<xfSubfileModel>();
        xfSubfileModel* subfile = owned.get();
        subfile->SetName(QStringLiteral("SFL"));
        subfile->m_Type = 2;
        subfile->SetX(1);
        subfile->SetY(6);
        subfile->SetWidth(78);
        subfile->SetHeight(1);
        root.AddMember(owned.release());
        qv::test::addInputField(*subfile, QStringLiteral("F"), 2, 1, 10, 2);
        subfile->SetRootModel(&root);
        return subfile;
    }

    std::unique_ptr<QWidget> host;
    xfFormatModel root;
    PinnedScreenViewport viewport;
};

class SubfilePaneSizing : public PaneOnScreen, public ::testing::WithParamInterface<SizingCase>
{
};

TEST_P(SubfilePaneSizing, PlacesThePaneOnTheScreen)
{
    const SizingCase& c = GetParam();
    xfFormatModel* subfile = qv::test::addSubformat(root, QStringLiteral("SFL"), 6, 10);
    subfile->m_Type = 2;
    subfile->SetWidth(c.subfileWidth);
    for (int i = 0; i < c.fieldCount; ++i)
        qv::test::addInputField(*subfile, QStringLiteral("F%1").arg(i), c.leftColumn + i, 1, 1, 2);
    subfile->SetRootModel(&root);
    root.m_answerFormats << QStringLiteral("SFL");
    if (c.inputBelow) {
        xfFormatModel* below = qv::test::addSubformat(root, QStringLiteral("BELOW"), 16, 1);
        qv::test::addInputField(*below, QStringLiteral("IN"), 2, 1, 10, 1);
        below->SetComponentCreated(c.inputCreated ? 1 : 0);
        root.m_answerFormats << QStringLiteral("BELOW");
    }

    viewport.CreateSplitterSubfile(subfile);

    EXPECT_EQ(viewport.m_screenRows, 37);
    EXPECT_EQ(subfile->GetPixelRect(), paneRect(c.left, 6, c.right, c.bottom)) << c.name;
    EXPECT_TRUE(viewport.m_rowList.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubfilePaneSizing,
    ::testing::Values(
        // 132 columns: no extra width.
        SizingCase{"wide", 132, 16, 5, false, false, 5, 5 + 132, 37},
        // 131 columns with 16 fields: 2 + 4 columns more.
        SizingCase{"narrower", 131, 16, 5, false, false, 5, 5 + 131 + 2 + 4, 37},
        // A leftmost field in column 1 starts the pane at column 2.
        SizingCase{"column one", 78, 6, 1, false, false, 2, 1 + 78 + 0 + 4, 37},
        // An input format already on the screen one row under the subfile
        // stops the scan and shortens it by one row.
        SizingCase{"input below", 78, 6, 2, true, true, 2, 2 + 78 + 4, 15}),
    [](const ::testing::TestParamInfo<SizingCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(SubfilePaneSizing, AnInputFormatNotYetShownMovesToTheScreensFootAndStopsTheSubfileThere)
{
    xfFormatModel* subfile = qv::test::addSubformat(root, QStringLiteral("SFL"), 6, 10);
    subfile->m_Type = 2;
    subfile->SetWidth(78);
    qv::test::addInputField(*subfile, QStringLiteral("F"), 2, 1, 10, 2);
    subfile->SetRootModel(&root);
    xfFormatModel* below = qv::test::addSubformat(root, QStringLiteral("BELOW"), 20, 2);
    qv::test::addInputField(*below, QStringLiteral("IN"), 2, 1, 10, 1);
    root.m_answerFormats << QStringLiteral("SFL") << QStringLiteral("BELOW");

    viewport.CreateSplitterSubfile(subfile);

    // 37 rows: the two-row format fits from row 34 (37 - 2 - 1), 14 rows on.
    EXPECT_EQ(below->GetY(), 34);
    EXPECT_EQ(subfile->GetPixelRect(), paneRect(2, 6, 2 + 78 + 4, 34));
}

TEST_F(SubfilePaneSizing, ASubfileWithoutFieldsKeepsItsRectangleAndGetsBothPanes)
{
    xfFormatModel* subfile = qv::test::addSubformat(root, QStringLiteral("SFL"), 6, 10);
    subfile->m_Type = 2;
    subfile->SetRootModel(&root);
    const xfPixelRect kept{10, 20, 300, 200};
    subfile->SetPixelRect(kept);

    auto* pane = dynamic_cast<xfFormatViewport*>(viewport.CreateSplitterSubfile(subfile));

    EXPECT_EQ(subfile->GetPixelRect(), kept);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetComponentCount(), 2);
    ASSERT_NE(pane->GetSelfWidget(), nullptr);
    EXPECT_EQ(pane->GetSelfWidget()->geometry(), QRect(10, 20, 290, 180));
}

// Formats below the subfile that only write text (a page line, a footer of
// keys): placed already they stop the pane above their row, not placed yet
// they move down to the screen's foot as input formats do; a format with
// nothing shown is no limit. The input format case shows that a placed
// text format also keeps the formats above it where they are.
struct TextBelowCase
{
    const char* name;
    int textRow;       // 0: none
    bool textCreated;
    bool textShown;    // false: its only field is hidden
    int inputRow;      // 0: none; an input format not placed yet
    int bottom;        // expected bottom row of the pane
    int textRowAfter;  // expected row of the text format
    int inputRowAfter; // expected row of the input format
};

class TextFormatsBelow : public PaneOnScreen, public ::testing::WithParamInterface<TextBelowCase>
{
};

TEST_P(TextFormatsBelow, StopThePaneOrMoveDown)
{
    const TextBelowCase& c = GetParam();
    xfFormatModel* subfile = qv::test::addSubformat(root, QStringLiteral("SFL"), 6, 10);
    subfile->m_Type = 2;
    subfile->SetWidth(78);
    qv::test::addInputField(*subfile, QStringLiteral("F"), 2, 1, 10, 2);
    subfile->SetRootModel(&root);
    root.m_answerFormats << QStringLiteral("SFL");
    xfFormatModel* text = nullptr;
    if (c.textRow) {
        text = qv::test::addSubformat(root, QStringLiteral("TEXT"), c.textRow, 1);
        xfFieldModel* line = qv::test::addInputField(*text, QStringLiteral("LINE"), 2, 1, 30, 2);
        line->DefW().m_Hidden = c.textShown ? 0 : 1;
        text->SetComponentCreated(c.textCreated ? 1 : 0);
        root.m_answerFormats << QStringLiteral("TEXT");
    }
    xfFormatModel* input = nullptr;
    if (c.inputRow) {
        input = qv::test::addSubformat(root, QStringLiteral("INPUT"), c.inputRow, 2);
        qv::test::addInputField(*input, QStringLiteral("IN"), 2, 1, 10, 1);
        root.m_answerFormats << QStringLiteral("INPUT");
    }

    viewport.CreateSplitterSubfile(subfile);

    EXPECT_EQ(subfile->GetPixelRect(), paneRect(2, 6, 2 + 78 + 4, c.bottom)) << c.name;
    if (text) {
        EXPECT_EQ(text->GetY(), c.textRowAfter) << c.name;
    }
    if (input) {
        EXPECT_EQ(input->GetY(), c.inputRowAfter) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFormatsBelow,
    ::testing::Values(
        // 37 screen rows; one-row formats fit from row 35 (37 - 1 - 1).
        TextBelowCase{"placed footer", 22, true, true, 0, 22, 22, 0},
        TextBelowCase{"footer not placed yet", 22, false, true, 0, 35, 35, 0},
        TextBelowCase{"nothing shown", 22, true, false, 0, 37, 22, 0},
        TextBelowCase{"placed footer under an input format", 30, true, true, 20, 20, 30, 20},
        TextBelowCase{"no format below", 0, false, true, 0, 37, 0, 0}),
    [](const ::testing::TestParamInfo<TextBelowCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A line the host writes inside the pane on a later page moves down by the
// rows the formats below the pane moved when it was placed.
TEST_F(SubfilePaneSizing, ALineWrittenLaterInsideThePaneMovesDownWithTheFooter)
{
    xfSubfileModel* subfile = addOneRowSubfile();
    xfFormatModel* footer = qv::test::addSubformat(root, QStringLiteral("FOOTER"), 22, 1);
    qv::test::addInputField(*footer, QStringLiteral("KEYS"), 2, 1, 30, 2);
    root.m_answerFormats << QStringLiteral("SFL") << QStringLiteral("FOOTER");

    viewport.CreateSplitterSubfile(subfile);
    subfile->SetComponentCreated(1);
    ASSERT_EQ(footer->GetY(), 35);
    EXPECT_EQ(subfile->m_paneBottomRow, 35);
    EXPECT_EQ(subfile->m_rowsMovedBelow, 13);

    xfFormatModel* line = qv::test::addSubformat(root, QStringLiteral("LINE"), 21, 1);
    qv::test::addInputField(*line, QStringLiteral("TEXT"), 2, 1, 30, 2);
    viewport.KeepBelowSubfilePanes(line);
    EXPECT_EQ(line->GetY(), 34);
    // A format above the subfile, or one already placed, stays.
    xfFormatModel* title = qv::test::addSubformat(root, QStringLiteral("TITLE"), 2, 1);
    viewport.KeepBelowSubfilePanes(title);
    EXPECT_EQ(title->GetY(), 2);
    xfFormatModel* placed = qv::test::addSubformat(root, QStringLiteral("PLACED"), 21, 1);
    placed->SetComponentCreated(1);
    viewport.KeepBelowSubfilePanes(placed);
    EXPECT_EQ(placed->GetY(), 21);
}

// A page line over a footer, neither placed yet: they move down together,
// the footer still on the screen and the pane above the page line. The next
// answer builds the same screen again from the rows the layout gave, so the
// rows do not add up.
TEST_F(SubfilePaneSizing, TwoLinesBelowMoveTogetherAndTheSameScreenFitsTheSameAgain)
{
    xfSubfileModel* subfile = addOneRowSubfile();
    xfFormatModel* line = qv::test::addSubformat(root, QStringLiteral("LINE"), 21, 1);
    qv::test::addInputField(*line, QStringLiteral("TEXT"), 2, 1, 30, 2);
    xfFormatModel* footer = qv::test::addSubformat(root, QStringLiteral("FOOTER"), 22, 2);
    qv::test::addInputField(*footer, QStringLiteral("KEYS"), 2, 1, 30, 2);
    root.m_answerFormats << QStringLiteral("SFL") << QStringLiteral("LINE") << QStringLiteral("FOOTER");

    // 37 rows: the two-row footer fits from row 34 (37 - 2 - 1), 12 rows on.
    for (const char* answer : {"first answer", "same screen again"}) {
        SCOPED_TRACE(answer);
        viewport.CreateSplitterSubfile(subfile);
        EXPECT_EQ(line->GetY(), 33);
        EXPECT_EQ(footer->GetY(), 34);
        EXPECT_EQ(subfile->m_paneBottomRow, 33);
        EXPECT_EQ(subfile->GetPixelRect().bottom, paneRect(2, 6, 2, 33).bottom);
    }
}

TEST_F(SubfilePaneSizing, HasInputFieldsCountsShownInputsAndTabFolders)
{
    xfFormatModel* format = qv::test::addSubformat(root, QStringLiteral("OUT"), 20, 2);
    qv::test::addInputField(*format, QStringLiteral("TEXT"), 2, 1, 10, 2);
    EXPECT_FALSE(viewport.HasInputFields(format));
    xfFieldModel* hidden = qv::test::addInputField(*format, QStringLiteral("HIDDEN"), 2, 1, 10, 1);
    hidden->DefW().m_Hidden = 1;
    EXPECT_FALSE(viewport.HasInputFields(format));
    qv::test::addInputField(*format, QStringLiteral("IN"), 2, 1, 10, 1);
    EXPECT_TRUE(viewport.HasInputFields(format));
    // A tab folder counts and lends the format its height.
    xfFormatModel* other = qv::test::addSubformat(root, QStringLiteral("TABS"), 20, 2);
    xfFormatModel* folder = qv::test::addSubformat(*other, QStringLiteral("FOLDER"), 20, 6);
    folder->m_Type = 7;
    EXPECT_TRUE(viewport.HasInputFields(other));
    EXPECT_EQ(other->GetHeight(), 6);
}

struct ScreenCase
{
    const char* name;
    xfFormatViewport::ScreenMetrics metrics;
    bool inWindow;
    int bottom;
    int rows;
};

class ScreenRows : public ::testing::TestWithParam<ScreenCase>
{
};

TEST_P(ScreenRows, FollowTheDesktop)
{
    const ScreenCase& c = GetParam();
    PinnedScreenViewport viewport;
    viewport.metrics = c.metrics;
    viewport.ComputeScreenRows(c.inWindow, c.bottom, nullptr);
    EXPECT_EQ(viewport.m_screenRows, c.rows) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenRows,
    ::testing::Values(
        // Below 768 pixels high: 66 / 1400, at least the bottom passed in.
        ScreenCase{"low", {700, 1024, 600, 6, 96, 10}, false, 10, 700 * 66 / 1400 + 2},
        ScreenCase{"low keeps bottom", {280, 1024, 600, 6, 96, 10}, false, 20, 20 + 2},
        // Wide and tall with a font above 8 points: 62 / 1400.
        ScreenCase{"large font", {1000, 1280, 1024, 6, 96, 10}, false, 10, 1000 * 62 / 1400 + 2},
        // 1024 x 768 at 120 dpi: not wider than 1024, so 69 / 1400.
        ScreenCase{"1024 at 120 dpi", {700, 1024, 768, 6, 120, 10}, false, 10, 700 * 69 / 1400 + 2},
        ScreenCase{"96 dpi", {1000, 1280, 1024, 6, 96, 8}, false, 10, 1000 * 69 / 1400 + 2},
        // Otherwise 63 / 1400; in a window on a tall screen 5 rows fewer.
        ScreenCase{"large at 120 dpi", {1000, 1280, 1024, 6, 120, 8}, false, 10, 1000 * 63 / 1400 + 2},
        ScreenCase{"window", {1000, 1280, 1024, 6, 120, 8}, true, 10, 1000 * 63 / 1400 + 2 - 5}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace

namespace {

// A viewport whose format font is given.
class FontViewport : public xfFormatViewport
{
public:
    QFont GetViewportFont() const override { return font; }
    QFont font;
};

// The "font above 8 points" rule reads points; the form surfaces size their
// fonts in pixels, which count at the screen's density (the test screen
// has 96 dots per inch).
TEST(ScreenMetrics, APixelSizedFontCountsInPointsAtTheScreensDensity)
{
    struct Case {
        int pixels;
        int points;
        int expected;
    };
    const Case cases[] = {
        {11, 0, 8},  // 8.25 points: not above 8
        {12, 0, 9},  // 9 points
        {16, 0, 12}, // 12 points
        {0, 10, 10}, // a font sized in points keeps its size
    };
    for (const Case& c : cases) {
        FontViewport viewport;
        if (c.pixels > 0)
            viewport.font.setPixelSize(c.pixels);
        else
            viewport.font.setPointSize(c.points);
        EXPECT_EQ(viewport.GetScreenMetrics().fontSize, c.expected) << c.pixels << " px, " << c.points << " pt";
    }
}

} // namespace
