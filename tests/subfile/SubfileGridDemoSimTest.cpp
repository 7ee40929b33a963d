// The demo program's customer list as a grid, against the gateway
// simulator: the first page of the list shown by the subfile grid that the
// format viewport creates for the list's subfile.
#include "SubfileGridDemoSupport.h"

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

using SubfileGridDemo = SubfileGridDemoSim;

TEST_F(SubfileGridDemo, CustomerListFirstPage)
{
    xfSubfileControlEx* grid = openCustomerList();
    ASSERT_NE(grid, nullptr) << dumpWidgetTree(host.get()).toStdString();
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(compareWithGolden(QStringLiteral("subfile_demo_customer_list"), dumpGrid(*grid, 20)));
    // The job keeps the rows the grid shows as the subfile's page size.
    EXPECT_EQ(job->GetGridRows(QStringLiteral("CUSTLIST"), QStringLiteral("QVCUSTSFL")), grid->m_visibleRows);
    EXPECT_GT(grid->m_visibleRows, 0);
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        host->grab().save(qEnvironmentVariable("QV_SHOT"));
}

} // namespace
