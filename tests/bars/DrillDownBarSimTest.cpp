// The drill-down bar end to end against the gateway simulator: the demo
// customer list's frame shows one button per drill-down command of the
// demo's command lists, and each runs the real query program once after
// its first paint and shows the figure after its label.
#include "bars/xfButtonsBar.h"
#include "bars/xfDrillDownButton.h"
#include "common/KeyboardSupport.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfQvCmdMap.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfGatewayPrograms.h"
#include "host/xfQuovane400Session.h"
#include "model/xfDrillDownModel.h"
#include "queries/core/xfSQLThread.h"
#include "shell/ShellSimSupport.h"
#include "shell/xfChildFrame.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <set>

using namespace qv::test;

namespace {

#ifdef QV_SQLRUN_PATH

class DrillDownBarSim : public ShellSimTest
{
protected:
    void SetUp() override
    {
        ShellSimTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The query program as the install registers it.
        const QFileInfo program(QStringLiteral(QV_SQLRUN_PATH));
        qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
        ASSERT_TRUE(machine.createKey(xfGetProductRootPath()));
        ASSERT_TRUE(
            xfSetApplicationInstallInfo(QStringLiteral("QSSQLBROKER"), program.absolutePath(), program.fileName()));
        m_env->m_componentFound[2] = 0;
        // The command lists, as the sign-on reads them.
        auto session = xfOpenEnvironmentSession();
        ASSERT_TRUE(session);
        xfLoadHostDictionaries(*session);
    }
    void TearDown() override
    {
        xfGetCommandMap().RemoveAll();
        ShellSimTest::TearDown();
    }
    xfDrillDownBar* bar() const
    {
        auto* child = dynamic_cast<xfChildFrame*>(tab());
        return child ? child->GetDrillDownBar() : nullptr;
    }
    // The bar with each button's second text (its tip: label and figure).
    static QString dump(QWidget* w)
    {
        return dumpWidgetTree(w, [](const QWidget* widget) {
            const auto* button = qobject_cast<const xfButton*>(widget);
            return button && !button->GetSecondText().isEmpty()
                ? QStringLiteral("tip \"%1\"").arg(button->GetSecondText())
                : QString();
        });
    }
};

TEST_F(DrillDownBarSim, TheDemoListShowsTwoButtonsThatEachQueryTheirFigureOnce)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    ASSERT_EQ(keyboardFocus(tab())->objectName(), QStringLiteral("QVMENUFMTCHOICE"));
    typeKeys(tab(), QStringLiteral("1"));
    pressKey(tab(), Qt::Key_Return);
    ASSERT_NE(field("QVCUSTFTRKEYS"), nullptr);
    xfDrillDownBar* drill = bar();
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(drill->objectName(), QStringLiteral("Drill Down Bar"));
    // The order lines' command is another display's.
    ASSERT_EQ(drill->GetItems().size(), 2u);
    EXPECT_EQ(drill->GetItems()[0].m_label, QStringLiteral("Clienti"));
    EXPECT_EQ(drill->GetItems()[1].m_label, QStringLiteral("Saldo medio"));

    // Hidden at first, nothing painted and nothing asked; Alt+A shows it.
    const QString program = QString::fromLatin1(xfSqlQueryProgramDefault);
    const int before = count(program.toLatin1().constData());
    EXPECT_TRUE(drill->isHidden());
    ASSERT_TRUE(pressKey(tab(), Qt::Key_A, Qt::AltModifier));
    QApplication::processEvents();
    ASSERT_TRUE(drill->isVisible());

    // Each button starts its run at its first paint; the frame's timer
    // starts the program, the buttons' polls read the answers.
    std::set<QString> answers;
    QDeadlineTimer deadline(60000);
    auto* counter = drill->GetDrillDownButton(0);
    auto* average = drill->GetDrillDownButton(1);
    const auto done = [&] {
        for (auto* b : {counter, average})
            if (xfSQLThread* run = b->GetRunningQuery())
                answers.insert(run->m_resultFile);
        return counter->GetDrillDownModel()->m_caption.contains(QLatin1String("( "))
            && average->GetDrillDownModel()->m_caption.contains(QLatin1String("( "));
    };
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    ASSERT_TRUE(done()) << counter->GetDrillDownModel()->m_caption.toStdString();
    EXPECT_EQ(counter->GetSecondText(), QStringLiteral("Clienti( 300 )"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Saldo medio\\( -?[0-9.,]+[.,][0-9]{3} \\)$"))
                    .match(average->GetSecondText())
                    .hasMatch())
        << average->GetSecondText().toStdString();
    // One run each, and their answer files are gone.
    EXPECT_EQ(count(program.toLatin1().constData()) - before, 2);
    EXPECT_EQ(answers.size(), 2u);
    for (const QString& file : answers)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(QDir(xfGetPrivateTempFolder()).entryList({QStringLiteral("@SQ*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(compareWithGolden(QStringLiteral("drilldown_bar_demo_list"), dump(drill)));
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        frame->grab().save(qEnvironmentVariable("QV_SHOT"));

    // Shown again, the same queries start nothing.
    ASSERT_TRUE(pressKey(tab(), Qt::Key_A, Qt::AltModifier));
    QApplication::processEvents();
    EXPECT_TRUE(drill->isHidden());
    ASSERT_TRUE(pressKey(tab(), Qt::Key_A, Qt::AltModifier));
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    EXPECT_EQ(count(program.toLatin1().constData()) - before, 2);
    EXPECT_EQ(counter->GetDrillDownModel()->m_valueText, QStringLiteral("300"));
}

#endif

} // namespace
