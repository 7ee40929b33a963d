// The demo customer list in a free session window of a main window of a
// user's size: the grid, the page line under it and the footer of keys show
// whole in the window, with nothing to scroll.
#include "ShellSimSupport.h"

#include "common/KeyboardSupport.h"
#include "shell/xfChildFrame.h"
#include "subfile/xfSplitterControl.h"
#include "subfile/xfSubfileControl.h"

#include <QScrollBar>

using namespace qv::test;

namespace {

struct MainWindowCase
{
    QSize size;
    // Sessions as tabs filling the document area, or as free windows.
    bool tabs = false;
};

class SessionListFit : public ShellSimTest, public ::testing::WithParamInterface<MainWindowCase>
{
};

TEST_P(SessionListFit, TheListItsPageLineAndItsFooterShowWholeWithoutScrolling)
{
    frame->GetWorkbook()->SetWorkbookMode(GetParam().tabs);
    frame->resize(GetParam().size);
    QApplication::processEvents();
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    settle();
    typeKeys(tab(), QStringLiteral("1"));
    pressKey(tab(), Qt::Key_Return);
    settle();
    // The second page: the page line is written below the grid too. (A grid
    // that shows fewer rows than the page first pages inside them.)
    for (int i = 0; i < 4 && !field("QVCUSTSEGTEXT"); ++i) {
        pressKey(tab(), Qt::Key_PageDown);
        settle();
    }
    const auto checkFit = [this](const char* when) {
        SCOPED_TRACE(when);
        QWidget* footer = field("QVCUSTFTRKEYS");
        QWidget* pageLine = field("QVCUSTSEGTEXT");
        QWidget* splitter = field<xfSplitterControl>("xfSplitterControl");
        ASSERT_NE(footer, nullptr);
        ASSERT_NE(pageLine, nullptr);
        ASSERT_NE(splitter, nullptr);

        QWidget* viewport = view()->viewport();
        const auto inView = [viewport](QWidget* w) { return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()); };
        // The window stays inside the document area.
        const QRect area = frame->GetWorkbook()->viewport()->rect();
        EXPECT_TRUE(area.contains(tab()->geometry())) << tab()->geometry().height() << " in " << area.height();
        // Nothing to scroll: the form fits the view.
        EXPECT_EQ(view()->verticalScrollBar()->maximum(), 0);
        EXPECT_LE(view()->GetSurface()->height(), viewport->height());
        for (QWidget* w : {splitter, pageLine, footer})
            EXPECT_TRUE(viewport->rect().contains(inView(w)))
                << w->objectName().toStdString() << " at " << inView(w).bottom() << ", view " << viewport->height();
        // The grid shows every column: the window is wide enough for it
        // ("Ultimo ordine", the last one, included).
        auto* grid = view()->GetSurface()->findChild<xfSubfileControl*>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "grid " << grid->width();
        EXPECT_TRUE(viewport->rect().contains(inView(grid)))
            << "grid right " << inView(grid).right() << ", view " << viewport->width();
        // In screen order, each on its own rows: the grid, the page line, the
        // footer.
        EXPECT_LT(inView(splitter).bottom(), inView(pageLine).top());
        EXPECT_LT(inView(pageLine).bottom(), inView(footer).top());
    };
    checkFit("the second page");

    // An option on the second page: the host answers with the same screen,
    // which keeps its order.
    pressKey(tab(), Qt::Key_Down);
    typeKeys(tab(), QStringLiteral("1"));
    pressKey(tab(), Qt::Key_Return);
    settle();
    checkFit("after an option on the second page");
}

// The sizes a user's main window has: a laptop's and a tall monitor's, with
// free session windows and with tabs. (A smaller area than 24 rows of the
// display file scrolls whatever the list does.)
INSTANTIATE_TEST_SUITE_P(MainWindows, SessionListFit,
                         ::testing::Values(MainWindowCase{QSize(1280, 960)}, MainWindowCase{QSize(1400, 1300)},
                                           MainWindowCase{QSize(1280, 960), true}),
                         [](const ::testing::TestParamInfo<MainWindowCase>& info) {
                             return QStringLiteral("%1x%2%3")
                                 .arg(info.param.size.width())
                                 .arg(info.param.size.height())
                                 .arg(info.param.tabs ? QStringLiteral("Tabs") : QString())
                                 .toStdString();
                         });

} // namespace
