// The grid taking over the screen lines above it: the fields its column
// headings are cut from, the option legend right above them, and the
// heading fields that the grid shows itself, whose controls are hidden.
#include "SubfileGridTestSupport.h"

#include "common/UiTestForm.h"
#include "model/SubfileTestSupport.h"
#include "subfile/xfSplitterControl.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// A subfile on screen row 9 (pixels 40 to 400) under a control format at
// row 1 with fields on rows 5 to 8.
class SubfileHeadingLines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setUpScreenFormat(*fx.root, fx.root->m_Name);
        control = new xfFormatModel;
        control->SetName(QStringLiteral("QVCTL01"));
        control->m_Type = 1;
        control->SetX(1);
        control->SetY(1);
        control->SetWidth(80);
        control->SetHeight(8);
        control->SetDisplayed(1);
        fx.root->AddFormat(control);
        for (int row = 5; row <= 8; ++row)
            rows[row] = addConstant(QStringLiteral("LINE%1").arg(row), row);
        fx.subfile->SetY(9);
        code = fx.addField(QStringLiteral("CODE"), 'A', 6, 2);
        addRow(*fx.subfile, 1, {QStringLiteral("C1")});
    }
    xfFieldModel* addConstant(const QString& name, int row)
    {
        auto* field = new xfFieldModel(name, QLatin1Char('A'));
        field->DefW().m_XPos = 2;
        field->DefW().m_YPos = row;
        field->DefW().m_Width = 20;
        field->DefW().m_Height = 1;
        field->DefW().m_Length = 20;
        field->SetDisplayed(1);
        control->AddMember(field);
        return field;
    }
    // The adjusted top of the subfile area after the pane was fitted.
    int fittedTop()
    {
        fx.subfile->m_adjustedRectValid = 0;
        fx.grid->AdjustPaneToOverlaps();
        return fx.subfile->m_adjustedRectValid ? fx.subfile->m_adjustedRect.top : fx.subfile->GetPixelRect().top;
    }

    GridSwitches switches;
    SubfileGridFixture fx;
    xfFormatModel* control = nullptr;
    xfFieldModel* rows[9] = {};
    xfFieldModel* code = nullptr;
};

TEST_F(SubfileHeadingLines, TheHeadingAndLegendFieldsDecideHowManyLinesThePaneGrowsUpward)
{
    struct Case
    {
        const char* name;
        QStringList headings;
        int headingTop;
        QStringList legend;
        int legendBottom;
        int hiddenRow;  // a heading field hidden on this row (0: none)
        int runtimeRow; // the legend field's run-time row (0: none)
        int top;        // the adjusted top, pixels (one line is 12)
    };
    const Case cases[] = {
        {"one heading line right above", {"QVCTL01.LINE8"}, 8, {}, -1, 0, 0, 40 - 12},
        {"two heading lines in either order", {"QVCTL01.LINE8", "QVCTL01.LINE7"}, 7, {}, -1, 0, 0, 40 - 24},
        {"two heading lines, listed the other way", {"QVCTL01.LINE7", "QVCTL01.LINE8"}, 7, {}, -1, 0, 0, 40 - 24},
        {"a hidden heading field ends the walk", {"QVCTL01.LINE7", "QVCTL01.LINE8"}, 7, {}, -1, 8, 0, 40},
        {"a field above the heading lines ends the walk", {"QVCTL01.LINE7", "QVCTL01.LINE8"}, 8, {}, -1, 0, 0,
         40 - 12},
        {"the legend right above the headings is taken over", {"QVCTL01.LINE8"}, 8, {"CTL01.LINE7"}, 7, 0, 0,
         40 - 24},
        {"two legend lines", {"QVCTL01.LINE8"}, 8, {"CTL01.LINE6", "CTL01.LINE7"}, 7, 0, 0, 40 - 36},
        {"a legend not right above the headings stays", {"QVCTL01.LINE8"}, 8, {"CTL01.LINE5"}, 6, 0, 0, 40 - 12},
        {"a legend field moved below its line at run time ends the walk", {"QVCTL01.LINE8"}, 8,
         {"CTL01.LINE6", "CTL01.LINE7"}, 7, 0, 8, 40 - 12},
        {"no heading lines", {}, 28, {}, -1, 0, 0, 40},
    };
    fx.create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (xfFieldModel* field : rows)
            if (field) {
                field->DefW().m_Hidden = 0;
                field->SetYPos(0);
            }
        if (c.hiddenRow)
            rows[c.hiddenRow]->DefW().m_Hidden = 1;
        if (c.runtimeRow)
            rows[7]->SetYPos(c.runtimeRow);
        fx.subfile->m_headingReferences = c.headings;
        fx.subfile->SetLegendFirstLine(c.headingTop);
        fx.subfile->m_legendFields = c.legend;
        fx.subfile->SetLegendLastLine(c.legendBottom);
        EXPECT_EQ(fittedTop(), c.top);
        // The heading list is used once.
        EXPECT_TRUE(fx.subfile->m_headingReferences.isEmpty());
    }
}

TEST_F(SubfileHeadingLines, TheFieldsTheHeadingsAreComposedOfAreHiddenWhileTheGridIsShown)
{
    code->AddAttribute(subfileAttribute(2190, QStringLiteral("R(QVCTL01.LINE8:01:002:010)")));
    // The grid is made by the test; the other formats' fields by the viewport.
    fx.subfile->SetComponentCreated(1);
    fx.root->m_answerFormats = QStringList{QStringLiteral("QVCTL01")};
    fx.create();
    fx.viewport->SetCellSize(7, 16);
    fx.viewport->CreateComponents();
    xfBaseViewport* heading = fx.viewport->FindFieldComponent(QStringLiteral("QVCTL01"), QStringLiteral("LINE8"));
    xfBaseViewport* other = fx.viewport->FindFieldComponent(QStringLiteral("QVCTL01"), QStringLiteral("LINE5"));
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(heading->GetWindow(), nullptr);
    heading->GetWindow()->show();
    other->GetWindow()->show();

    fx.grid->ShowViewport();
    EXPECT_TRUE(heading->GetWindow()->isHidden());
    EXPECT_FALSE(heading->IsShown());
    EXPECT_FALSE(other->GetWindow()->isHidden());
}

TEST_F(SubfileHeadingLines, RepositioningAndResizeRowsMoveAndSizeTheSplitterPane)
{
    struct Case
    {
        const char* name;
        QStringList headings;
        int headingTop;
        int r, s;
        int paneTop, paneHeight;           // change of the pane window, pixels
        int rectTop, rectBottom;           // change of the adjusted rectangle
        bool valid;                        // the adjusted rectangle is marked
    };
    const Case cases[] = {
        {"no rows to move or add: the pane stays", {}, 28, 0, 0, 0, 0, 0, 0, false},
        {"two rows up over one heading line", {"QVCTL01.LINE8"}, 8, 2, 0, -36, 36, -36, -36, true},
        {"one row down without headings", {}, 28, -1, 0, 12, -12, 12, 12, true},
        {"three rows more", {}, 28, 0, 3, 0, 36, 0, 0, true},
    };
    fx.create();
    // The grid in a splitter pane of two panes, as the viewport makes it
    // (in place of the fixture's own grid).
    fx.grid->hide();
    auto* splitter = dynamic_cast<xfSplitterControl*>(xfCreateSplitterPane(*fx.viewport, *fx.subfile));
    ASSERT_NE(splitter, nullptr);
    splitter->m_paneCoupling = 1;
    xfSubfileControl* grid = splitter->GetSubfileGrid();
    ASSERT_NE(grid, nullptr);
    const xfPixelRect rect = fx.subfile->GetPixelRect();
    const QRect pane(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        splitter->setGeometry(pane);
        fx.subfile->m_headingReferences = c.headings;
        fx.subfile->SetLegendFirstLine(c.headingTop);
        fx.subfile->m_legendFields.clear();
        fx.subfile->SetLegendLastLine(-1);
        fx.subfile->m_repositioningRows = c.r;
        fx.subfile->m_size = c.s;
        fx.subfile->m_adjustedRectValid = 0;
        grid->AdjustPaneToOverlaps();
        EXPECT_EQ(splitter->geometry().top(), pane.top() + c.paneTop);
        EXPECT_EQ(splitter->geometry().height(), pane.height() + c.paneHeight);
        EXPECT_EQ(fx.subfile->m_adjustedRectValid != 0, c.valid);
        if (c.valid) {
            EXPECT_EQ(fx.subfile->m_adjustedRect.top, rect.top + c.rectTop);
            EXPECT_EQ(fx.subfile->m_adjustedRect.bottom, rect.bottom + c.rectBottom);
        }
    }
}

} // namespace
