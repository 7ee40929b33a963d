// The dynamic SQL grid of the demo screen DEMOSQL against the gateway
// simulator: option 6 of the menu shows the customers through the real
// query program.
#include "DynamicSqlSimSupport.h"


using namespace qv::test;

namespace {

class DynamicSqlScreen : public DynamicSqlSimTest
{
protected:
    QString dumpTab() const { return dumpWidgetTree(tab()) + dumpWidgetTree(view()->GetSurface()); }
    xfDynamicSQLControl* grid() const { return tab() ? tab()->findChild<xfDynamicSQLControl*>() : nullptr; }
    // The demo menu, then option 6.
    void openDemoSql()
    {
        ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
        QWidget* focus = keyboardFocus(tab());
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->objectName(), QStringLiteral("QVMENUFMTCHOICE"));
        ASSERT_TRUE(typeKeys(tab(), QStringLiteral("6")));
        ASSERT_TRUE(pressKey(tab(), Qt::Key_Return));
        ASSERT_NE(grid(), nullptr);
        ASSERT_TRUE(waitForAnswer(grid()));
    }
};

TEST_F(DynamicSqlScreen, OptionSixShowsTheCustomersInTheGrid)
{
    openDemoSql();
    if (HasFatalFailure())
        return;
    xfDynamicSQLControl* g = grid();
    EXPECT_EQ(rowCount(g), 300);
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(queries(), 1);
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        frame->grab().save(qEnvironmentVariable("QV_SHOT"));
    EXPECT_TRUE(compareWithGolden(QStringLiteral("demo_sql"), dumpTab()));
}

} // namespace
