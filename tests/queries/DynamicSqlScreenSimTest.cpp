// The dynamic SQL grid of the demo screen DEMOSQL against the gateway
// simulator: option 6 of the menu shows the customers through the real
// query program.
#include "DynamicSqlSimSupport.h"

#include "environment/ui/xf400UIEnvironmentControl.h"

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

// A screen with no field to type in gives the keys to its grid: they move
// the grid's current row, not the form's.
TEST_F(DynamicSqlScreen, TheKeysGoToTheGrid)
{
    openDemoSql();
    if (HasFatalFailure())
        return;
    xfDynamicSQLControl* g = grid();
    QWidget* focus = keyboardFocus(tab());
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(focus == g || g->isAncestorOf(focus)) << focus->metaObject()->className();
    int row = -1;
    int col = -1;
    ASSERT_TRUE(pressKey(tab(), Qt::Key_Down));
    ASSERT_TRUE(g->GetCurrentCell(row, col));
    const int before = row;
    EXPECT_GE(before, g->GetFirstRowOfRecord(0));
    ASSERT_TRUE(pressKey(tab(), Qt::Key_Down));
    ASSERT_TRUE(g->GetCurrentCell(row, col));
    EXPECT_EQ(row, before + 1);
}

// The screen's subfile commands (the first and the last record) reach the
// grid of the screen's dynamic SQL field.
TEST_F(DynamicSqlScreen, TheScreensSubfileCommandsReachTheGrid)
{
    openDemoSql();
    if (HasFatalFailure())
        return;
    xfDynamicSQLControl* g = grid();
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    ASSERT_NE(ui, nullptr);
    int row = -1;
    int col = -1;
    // The program has one environment; here the screens' one is the test's,
    // which knows the active session.
    ui->m_activeSessionJob = m_env->m_activeSessionJob;
    ui->SendSubfileMessage(xfSubfileControl::CmdSelectLastRecord);
    ASSERT_TRUE(g->GetCurrentCell(row, col));
    EXPECT_EQ(row, g->GetFirstRowOfRecord(rowCount(g) - 1));
    ui->SendSubfileMessage(xfSubfileControl::CmdSelectFirstRecord);
    ASSERT_TRUE(g->GetCurrentCell(row, col));
    EXPECT_EQ(row, g->GetFirstRowOfRecord(0));
    ui->m_activeSessionJob = nullptr;
}

// DEMOSQLCIT (F6 on DEMOSQL): the grid's statement names the selected row
// of the city list above it. The first city's customers show; a key that
// selects the next city runs the statement again with that city.
TEST_F(DynamicSqlScreen, MovingTheListsSelectedRowRunsTheStatementAgain)
{
    openDemoSql();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(pressKey(tab(), Qt::Key_F6));
    // The grid of the new screen, once it ran for the list's first city.
    xfDynamicSQLControl* g = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        xfGetEnvironment()->m_queryRunner->StartPendingThreads();
        g = grid();
        return g && g->GetDynamicModel() && g->GetDynamicModel()->m_ownerField
               && g->GetDynamicModel()->m_ownerField->m_Name == QLatin1String("SQLF") && !g->GetCurrentRun()
               && queries(QStringLiteral("CITY = 'MILANO'")) == 1;
    }, 20000));
    ASSERT_TRUE(waitForAnswer(g));
    ASSERT_GT(rowCount(g), 0);
    EXPECT_EQ(g->GetDynamicModel()->GetRow(0)->FindField(QStringLiteral("CITY"))->GetValue().trimmed(),
              QStringLiteral("MILANO"));

    // The keys are the list's: the next row is ROMA.
    QWidget* focus = keyboardFocus(tab());
    ASSERT_NE(focus, nullptr);
    auto* list = dynamic_cast<xfSubfileControl*>(focus);
    ASSERT_NE(list, nullptr) << focus->metaObject()->className();
    ASSERT_EQ(dynamic_cast<xfDynamicSQLControl*>(focus), nullptr);
    ASSERT_TRUE(pressKey(tab(), Qt::Key_Down));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        xfGetEnvironment()->m_queryRunner->StartPendingThreads();
        return queries(QStringLiteral("CITY = 'ROMA'")) == 1;
    }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        xfGetEnvironment()->m_queryRunner->StartPendingThreads();
        return !g->GetCurrentRun() && rowCount(g) > 0
               && g->GetDynamicModel()->GetRow(0)->FindField(QStringLiteral("CITY"))->GetValue().trimmed()
                      == QLatin1String("ROMA");
    }, 20000));
    for (int i = 0; i < rowCount(g); ++i)
        EXPECT_EQ(g->GetDynamicModel()->GetRow(i)->FindField(QStringLiteral("CITY"))->GetValue().trimmed(),
                  QStringLiteral("ROMA"));
    // Staying on the row runs nothing more.
    QTest::qWait(600);
    EXPECT_EQ(queries(QStringLiteral("CITY = '")), 2);
}

} // namespace
