// The mouse wheel over the customer list: inside the loaded rows it scrolls
// the grid and asks the host for nothing; only past the last loaded row does
// it roll forward, and only before the first one does it roll back.
#include "SubfileGridDemoSupport.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using qv::test::CustomerListGridTest;

// The second page: the list rolled forward once; a page lies before it.
enum class Place { Top, Middle, End, SecondPageTop };

struct WheelCase
{
    const char* name;
    Place place;
    int delta;       // angle delta of one wheel event (+120 up, -120 down)
    int rollNext;    // ROLLNEXT requests sent
    int rollBack;    // PROCEED requests sent for the page before
    int lines;       // lines the grid scrolled (no roll; down is positive)
};

class SubfileWheel : public CustomerListGridTest, public ::testing::WithParamInterface<WheelCase>
{
protected:
    void wheel(int delta)
    {
        QWidget* target = grid->viewport();
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        QApplication::processEvents();
    }
};

TEST_P(SubfileWheel, ScrollsInsideTheLoadedRowsAndRollsOnlyPastThem)
{
    const WheelCase& c = GetParam();
    QApplication::setWheelScrollLines(3);
    // A pane of about seven rows, so that the list has a middle.
    QWidget* pane = grid->parentWidget();
    pane->resize(pane->width(), 200);
    QApplication::processEvents();
    ASSERT_EQ(grid->LoadedRecordCount(), 15);
    ASSERT_LT(grid->LastVisibleRecord(), 15);
    if (c.place == Place::SecondPageTop) {
        grid->ScrollToPosition(15);
        wheel(-120);
        ASSERT_EQ(count("ROLLNEXT"), 1);
        grid = host->findChild<xfSubfileControlEx*>();
        ASSERT_NE(grid, nullptr);
        grid->parentWidget()->resize(grid->parentWidget()->width(), 200);
        QApplication::processEvents();
        grid->ScrollToPosition(1);
        QApplication::processEvents();
    }
    if (c.place == Place::Middle)
        grid->ScrollToPosition(5);
    else if (c.place == Place::End)
        grid->ScrollToPosition(15);
    if (c.place == Place::End) {
        ASSERT_EQ(grid->LastVisibleRecord(), 15);
    }
    const int top = grid->verticalScrollBar()->value();
    const int nextBefore = count("ROLLNEXT");
    const int proceedBefore = count("PROCEED");

    wheel(c.delta);

    EXPECT_EQ(count("ROLLNEXT") - nextBefore, c.rollNext) << c.name;
    EXPECT_EQ(count("PROCEED") - proceedBefore, c.rollBack) << c.name;
    if (c.rollNext == 0 && c.rollBack == 0) {
        EXPECT_EQ(grid->verticalScrollBar()->value() - top, c.lines) << c.name;
    }
}

// Three lines a notch. The end of the loaded rows is the place where the
// last loaded record is shown; the list holds more on the host.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubfileWheel,
    ::testing::Values(WheelCase{"top down one notch", Place::Top, -120, 0, 0, 3},
                      WheelCase{"top down two notches", Place::Top, -240, 0, 0, 6},
                      // The first page: no page lies before it.
                      WheelCase{"top up one notch", Place::Top, 120, 0, 0, 0},
                      WheelCase{"second page top up one notch rolls back", Place::SecondPageTop, 120, 0, 1, 0},
                      WheelCase{"second page top up two notches roll back once", Place::SecondPageTop, 240, 0, 1, 0},
                      WheelCase{"middle up one notch", Place::Middle, 120, 0, 0, -3},
                      WheelCase{"middle down one notch", Place::Middle, -120, 0, 0, 3},
                      WheelCase{"end down one notch rolls forward", Place::End, -120, 1, 0, 0},
                      WheelCase{"end down two notches roll forward once", Place::End, -240, 1, 0, 0},
                      WheelCase{"end up one notch", Place::End, 120, 0, 0, -3},
                      WheelCase{"end up two notches", Place::End, 240, 0, 0, -6}),
    [](const ::testing::TestParamInfo<WheelCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
