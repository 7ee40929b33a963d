// Widening a column of the demo customer list against the gateway
// simulator: the grid's horizontal scroll bar stays in view at the foot of
// the pane.
#include "SubfileGridDemoSupport.h"

#include "subfile/xfSplitterControl.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class SubfileColumnWidenDemo : public CustomerListGridTest
{
protected:
    // Drags the right edge of column `col` in the header band by `dx`.
    void dragColumnEdge(int col, int dx)
    {
        QTableView* top = grid->FrozenTopView();
        QWidget* band = top->viewport();
        const QPoint edge(top->columnViewportPosition(col) + top->columnWidth(col) - 1, top->rowHeight(0) / 2);
        QTest::mousePress(band, Qt::LeftButton, Qt::NoModifier, edge);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(band, edge + QPoint(dx * step / 4, 0));
        QTest::mouseRelease(band, Qt::LeftButton, Qt::NoModifier, edge + QPoint(dx, 0));
        QApplication::processEvents();
    }
};

TEST_F(SubfileColumnWidenDemo, AWidenedColumnKeepsTheHorizontalScrollBarInViewAtThePanesFoot)
{
    auto* splitter = dynamic_cast<xfSplitterControl*>(grid->GetFormatViewport());
    ASSERT_NE(splitter, nullptr);
    const int name = columnOf("NAME");
    ASSERT_GT(name, 0);
    const int before = grid->GetColWidth(name);
    dragColumnEdge(name, 400);
    ASSERT_EQ(grid->GetColWidth(name), before + 400);

    // The grid shows every column at first: the widened one brings the bar
    // once the view has laid itself out again.
    QScrollBar* bar = grid->horizontalScrollBar();
    for (int i = 0; i < 50 && !bar->isVisible(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_GT(bar->maximum(), 0);
    // The bar lies inside the pane, and the pane's foot on the screen (the
    // test's host is narrower than a session's form: only rows count).
    QWidget* surface = splitter->parentWidget();
    ASSERT_NE(surface, nullptr);
    const QRect barRect(bar->mapTo(surface, QPoint(0, 0)), bar->size());
    const QRect pane = splitter->geometry();
    EXPECT_TRUE(pane.contains(barRect)) << "bar " << barRect.top() << ".." << barRect.bottom() << " pane "
                                        << pane.top() << ".." << pane.bottom();
    EXPECT_LE(pane.bottom(), surface->rect().bottom());
    // The grid ends where the pane ends.
    const QRect gridRect(grid->mapTo(surface, QPoint(0, 0)), grid->size());
    EXPECT_EQ(gridRect.bottom(), pane.bottom());
    // Nothing of the screen covers it.
    for (QWidget* child : surface->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == splitter || child->isHidden())
            continue;
        EXPECT_FALSE(child->geometry().intersects(barRect)) << child->objectName().toStdString();
    }
}

} // namespace
