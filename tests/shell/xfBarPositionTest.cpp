// Bar records: reading over defaults and the corrections of the close.
#include "environment/xf400EnvironmentControl.h"
#include "shell/xfBarPosition.h"

#include <gtest/gtest.h>

namespace {

using P = xfBarPosition;

TEST(BarPositionTest, RecordsReadOverTheDefaults)
{
    struct Case {
        const char* text;
        P expected;
    } cases[] = {
        {"", xfBarKeys::DefaultToolBar()},
        {"no separators", xfBarKeys::DefaultToolBar()},
        {"3;", {3, 0, P::Top, 0.5, 63}},
        {"1;0;59419;0.5;63", {2, 0, P::Top, 0.5, 63}},   // top, row 1: row 2
        {"1;0;59419;0.000000;63", {1, 0, P::Top, 0.0, 63}},
        {"1;0;59420;0.5;63", {1, 0, P::Left, 0.5, 63}},
        {"0;0;59419;0.5;63", {0, 0, P::Top, 0.5, 63}},
        {"4;1;59422;0.750000;100", {4, 1, P::Bottom, 0.75, 100}},
        {"0;0;59420;0.000000;0", {0, 0, P::Left, 0.0, 0}},
    };
    for (const Case& c : cases) {
        P p = xfBarKeys::DefaultToolBar();
        p.Parse(QString::fromLatin1(c.text));
        EXPECT_EQ(p, c.expected) << c.text;
    }
    EXPECT_EQ(P({2, 0, P::Top, 0.5, 63}).ToText(), QStringLiteral("2;0;59419;0.500000;63"));
}

xfBarState bar(P place, bool visible = true)
{
    xfBarState s;
    s.exists = true;
    s.visible = visible;
    s.place = place;
    return s;
}

TEST(BarPositionTest, TheCloseCorrectsRowsAndFractions)
{
    // A hidden function-key bar is written all zero on its side.
    xfBarRecords r = xfComputeBarRecords(bar({1, 0, P::Top, 1.0, 40}), bar({0, 0, P::Left, 1.0, 76}, false),
                                         bar({0, 1, P::Left, 1.0, 76}), bar({1, 1, P::Top, 0.3, 40}));
    EXPECT_EQ(r.fkeys, P({0, 0, P::Left, 0.0, 0}));
    EXPECT_TRUE(r.fkeys.IsSavedHidden());
    // Top bars one row further down; the command-services bar at the top
    // with a fraction below 1.0 takes 0.5.
    EXPECT_EQ(r.toolBar, P({2, 0, P::Top, 1.0, 40}));
    EXPECT_EQ(r.cmdSrv, P({2, 1, P::Top, 0.5, 40}));
    EXPECT_EQ(r.options, P({0, 1, P::Left, 1.0, 76}));

    // All three command bars at the left: the tool bar and the function-key
    // bar keep fractions below 0.5, the command-services bar does not.
    r = xfComputeBarRecords(bar({0, 0, P::Top, 0.3, 40}), bar({0, 0, P::Left, 0.25, 76}),
                            bar({0, 1, P::Left, 0.4, 76}), bar({0, 2, P::Left, 0.2, 76}));
    EXPECT_DOUBLE_EQ(r.toolBar.fraction, 0.3);
    EXPECT_DOUBLE_EQ(r.fkeys.fraction, 0.25);
    EXPECT_DOUBLE_EQ(r.options.fraction, 0.4);
    EXPECT_DOUBLE_EQ(r.cmdSrv.fraction, 0.5);

    // Otherwise every fraction below 0.5 is written as 0.5.
    r = xfComputeBarRecords(bar({0, 0, P::Top, 0.3, 40}), bar({0, 0, P::Left, 0.25, 76}),
                            bar({0, 1, P::Right, 0.4, 76}), bar({0, 2, P::Left, 0.2, 76}));
    EXPECT_DOUBLE_EQ(r.toolBar.fraction, 0.5);
    EXPECT_DOUBLE_EQ(r.fkeys.fraction, 0.5);
    EXPECT_DOUBLE_EQ(r.options.fraction, 0.5);

    // Bottom rows count from the bottom bars before them; a hidden
    // command-services bar writes nothing.
    r = xfComputeBarRecords(bar({0, 0, P::Bottom, 1.0, 40}), bar({2, 0, P::Bottom, 0.5, 76}),
                            bar({3, 0, P::Bottom, 1.0, 76}), bar({0, 0, P::Top, 1.0, 40}, false));
    EXPECT_EQ(r.fkeys.row, 0);  // |2 - 2.5|
    EXPECT_EQ(r.options.row, 0); // |3 - 2.5|
    EXPECT_FALSE(r.hasCmdSrv);
}

} // namespace
