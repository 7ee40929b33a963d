// The dynamic SQL grid of the demo screen DEMOSQL against the gateway
// simulator: option 6 of the menu shows the customers through the real
// query program.
#include "DynamicSqlSimSupport.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "model/xfModelMessage.h"
#include "model/xfModelObserver.h"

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

// What the subfile of the screen is told.
struct SubfileMessages : xfModelObserver {
    QList<int> codes;
    void OnUpdate(xfObservedModel*, xfModelMessage* message) override
    {
        if (message && message->GetMessageID() == xfModelMessage::SubfileMessage)
            codes << static_cast<xfSubfileMessage*>(message)->m_code;
    }
};

TEST_F(DynamicSqlScreen, TheShellsSubfileCommandsReachTheGridOfTheScreen)
{
    // DEMOSQL has no subfile record of its own: the subfile of its dynamic
    // SQL field is the one the shell's subfile commands speak to.
    openDemoSql();
    if (HasFatalFailure())
        return;
    xfDynamicSQLModel* model = grid()->GetDynamicModel();
    ASSERT_NE(model, nullptr);
    SubfileMessages seen;
    model->AddObserver(&seen);
    xfGetUIEnvironment()->SendSubfileMessage(41);
    model->RemoveObserver(&seen);
    EXPECT_EQ(seen.codes, QList<int>{41});
}

} // namespace
