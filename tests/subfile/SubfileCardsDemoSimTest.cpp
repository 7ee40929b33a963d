// The demo program's customer cards against the gateway simulator: menu
// choice 4 opens a list whose records take two lines each.
#include "SubfileGridDemoSupport.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class CustomerCardsSim : public SubfileGridDemoSim
{
protected:
    xfSubfileControlEx* openCards()
    {
        viewport = std::make_unique<xfFormatViewport>();
        const ::testing::AssertionResult opened = openDemoMenuChoice(job, host, *viewport, QStringLiteral("4"));
        EXPECT_TRUE(opened);
        return opened ? host->findChild<xfSubfileControlEx*>() : nullptr;
    }
};

TEST_F(CustomerCardsSim, ChoiceFourShowsEveryCustomerOnTwoRows)
{
    xfSubfileControlEx* grid = openCards();
    ASSERT_NE(grid, nullptr) << dumpWidgetTree(host.get()).toStdString();
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->m_flatArrangement, 0);
    EXPECT_EQ(grid->m_rowsPerRecord, 2);
    // Eight customers on the page, two rows each, below two heading rows.
    EXPECT_EQ(grid->GetRowCount(), 2 + 8 * 2);
    EXPECT_EQ(grid->GetFirstRowOfRecord(0), 2);
    EXPECT_EQ(grid->GetFirstRowOfRecord(3), 8);
    EXPECT_TRUE(compareWithGolden(QStringLiteral("subfile_customer_cards"), dumpGrid(*grid, 8)));
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        host->grab().save(qEnvironmentVariable("QV_SHOT"));
}

} // namespace
