// Keys on the demo customer list from the simulator: the focus placed on
// the first option cell, Tab leaving the grid for the format's next
// control, the field exit walking the option cells and leaving after the
// last record's.
#include "SubfileGridDemoSupport.h"

#include "common/UiTestForm.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class SubfileNavigationDemo : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        form = std::make_unique<UiTestForm>(*viewport, host.get());
        option = columnOf("OPT");
        ASSERT_GT(option, 0);
    }
    void TearDown() override
    {
        form.reset();
        CustomerListGridTest::TearDown();
    }
    std::pair<int, int> current() const
    {
        int row = -1;
        int col = -1;
        grid->GetCurrentCell(row, col);
        return {row, col};
    }

    std::unique_ptr<UiTestForm> form;
    int option = -1;
};

TEST_F(SubfileNavigationDemo, TheFocusIsOnTheFirstOptionCellAndTabLeavesTheGridOnce)
{
    EXPECT_EQ(current(), std::make_pair(grid->GetFirstRowOfRecord(0), option));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(form->next, 1);
    EXPECT_EQ(current(), std::make_pair(grid->GetFirstRowOfRecord(0), option));
}

TEST_F(SubfileNavigationDemo, TheFieldExitGoesDownTheOptionsAndLeavesAfterTheLastRecord)
{
    grid->MoveToNextInputCell();
    EXPECT_EQ(current(), std::make_pair(grid->GetFirstRowOfRecord(1), option));
    EXPECT_EQ(form->next, 0);
    const int last = model->GetRowCount() - 1;
    ASSERT_GT(last, 1);
    grid->SetCurrentCell(grid->GetFirstRowOfRecord(last), option);
    grid->MoveToNextInputCell();
    EXPECT_EQ(form->next, 1);
}

TEST_F(SubfileNavigationDemo, WithTheSwitchRightAndLeftGoFromOptionToOption)
{
    model->m_inputCellNavigation = 1;
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(current(), std::make_pair(grid->GetFirstRowOfRecord(1), option));
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(current(), std::make_pair(grid->GetFirstRowOfRecord(0), option));
    // Without it Right moves one column.
    model->m_inputCellNavigation = 0;
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(current(), std::make_pair(grid->GetFirstRowOfRecord(0), option + 1));
}

} // namespace
