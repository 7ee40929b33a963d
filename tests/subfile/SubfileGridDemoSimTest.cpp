// The demo program's customer list as a grid, against the gateway
// simulator: the first page of the list shown by the subfile grid that the
// format viewport creates for the list's subfile.
#include "SubfileGridDemoSupport.h"

#include <QImage>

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

// The two header rows are painted by the delegate: the caption of a column
// in text over the header face, one cell over both rows.
TEST_F(SubfileGridDemo, HeaderRowsArePaintedOverBothRows)
{
    xfSubfileControlEx* grid = openCustomerList();
    ASSERT_NE(grid, nullptr);
    QTableView* band = grid->FrozenTopView();
    ASSERT_TRUE(band->isVisible());
    const QImage image = band->viewport()->grab().toImage();
    const int col = 3; // Ragione sociale
    const QRect cell(band->columnViewportPosition(col), 0, band->columnWidth(col),
                     grid->GetRowHeight(0) + grid->GetRowHeight(1));
    const QColor face = grid->ColHeaderStyle().GetInterior();
    int facePixels = 0;
    int textPixels = 0;
    for (int y = cell.top() + 2; y < cell.bottom() - 2; ++y) {
        for (int x = cell.left() + 2; x < cell.right() - 2; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel == face)
                ++facePixels;
            else if (pixel.lightness() < 100)
                ++textPixels;
        }
    }
    EXPECT_GT(facePixels, cell.width() * cell.height() / 2);
    EXPECT_GT(textPixels, 20);
    // No line between the two header rows inside the covered cell.
    const int between = grid->GetRowHeight(0);
    EXPECT_EQ(image.pixelColor(cell.left() + 5, between), face);
}

} // namespace
