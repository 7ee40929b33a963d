// The services tool bar's templates and the output bar's numbered errors.

#include "environment/EnvTestSupport.h"
#include "environment/xfSessionConfig.h"
#include "host/xfQuovane400Message.h"
#include "model/xfModelMessage.h"
#include "shell/xfOutputControlBar.h"
#include "shell/xfServicesToolBar.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace qv::test;

namespace {

// Checks two shell bars through their widgets and signals. The services tool bar takes the
// shared-commands setting when it is built, so the session configuration is set first and the bar
// constructed after it. The output bar is not handed its messages directly: publishError and
// publishClear send codes 1 and 2 to the environment's observers, and the effect is read off the
// bar's tabs and panes.
class ServicesBarsTest : public EnvironmentTest
{
protected:
    void publishError(const QString& text)
    {
        xfQuovane400Message message(1, 0, text);
        // The message travels as an integer holding its address and lives only until publishError
        // returns, so an observer has to take the text during UpdateAllObservers.
        xfErrorMessage shown(1, reinterpret_cast<std::uintptr_t>(&message));
        m_env->UpdateAllObservers(nullptr, &shown);
    }
    void publishClear()
    {
        xfErrorMessage cleared(2);
        m_env->UpdateAllObservers(nullptr, &cleared);
    }
};

TEST_F(ServicesBarsTest, TheSharedCommandsSwitchChoosesTheTemplate)
{
    struct Case
    {
        int shared;
        bool commandBox;
        int applicationWidth;
        int entries;
    };
    // Without the command box the application box is wider, 252 against 170, and the bar has one
    // entry fewer.
    for (const Case& c : {Case{1, true, 170, 21}, Case{0, false, 252, 20}}) {
        SCOPED_TRACE(c.shared);
        xfCurrentSessionConfig().QVSHRCTP = c.shared;
        xfServicesToolBar bar;
        EXPECT_EQ(bar.windowTitle(), QStringLiteral("QVToolbar"));
        EXPECT_EQ(bar.GetCommandBox() != nullptr, c.commandBox);
        ASSERT_NE(bar.GetApplicationBox(), nullptr);
        EXPECT_EQ(bar.GetApplicationBox()->width(), c.applicationWidth);
        EXPECT_EQ(bar.GetApplicationBox()->objectName(), QStringLiteral("10002"));
        EXPECT_EQ(bar.actions().size(), c.entries);
        EXPECT_EQ(bar.GetCommandAction(9102)->toolTip(), QStringLiteral("Espande Albero"));
        EXPECT_EQ(bar.GetCommandAction(9102)->statusTip(), QStringLiteral("Espandi griglia"));
    }
    // The session configuration outlives the bars; putting the defaults back keeps the last row's
    // 0 from reaching later tests.
    xfCurrentSessionConfig() = xfSessionConfig();
}

TEST_F(ServicesBarsTest, TheCommandBoxReportsItsTextAndTheButtonsTheirCommands)
{
    xfServicesToolBar bar(true);
    QList<QPair<int, int>> notes;
    QList<int> commands;
    QObject::connect(&bar, &xfServicesToolBar::boxNotified, [&](int control, int code) { notes.append({control, code}); });
    QObject::connect(&bar, &xfServicesToolBar::commandTriggered, [&](int id) { commands.append(id); });
    bar.GetCommandBox()->setEditText(QStringLiteral("  CALL PGM(QVDEMO/DEMOMENU) "));
    // One Enter is one notification, and no other key makes one.
    QTest::keyClick(bar.GetCommandBox()->lineEdit(), Qt::Key_End);
    QTest::keyClick(bar.GetCommandBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(notes, (QList<QPair<int, int>>{{10003, 513}}));
    // Qt reports the main Return key and the keypad's Enter as different keys; both must notify,
    // once each.
    QTest::keyClick(bar.GetCommandBox()->lineEdit(), Qt::Key_Enter);
    EXPECT_EQ(notes, (QList<QPair<int, int>>{{10003, 513}, {10003, 513}}));
    // CommandText drops the blanks around the typed text.
    EXPECT_EQ(bar.CommandText(), QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    bar.GetCommandAction(9026)->trigger();
    // A single entry also shows that neither Enter key triggered a command by itself.
    EXPECT_EQ(commands, QList<int>{9026});
}

TEST_F(ServicesBarsTest, ErrorsAreListedAsTheHostWroteThemAndAClearStartsAgain)
{
    xfOutputControlBar bar;
    EXPECT_EQ(bar.GetTabs()->tabText(0), QStringLiteral("Sessione Internet"));
    EXPECT_EQ(bar.GetTabs()->tabText(1), QStringLiteral("Messaggi utente"));
    EXPECT_EQ(bar.GetTabs()->currentIndex(), 0);
    publishError(QStringLiteral("first"));
    // Arriving while the status pane is shown, the message pane comes forward.
    EXPECT_EQ(bar.GetTabs()->currentWidget(), bar.GetUserMessagePane());
    publishError(QStringLiteral("second"));
    EXPECT_EQ(bar.GetUserMessagePane()->toPlainText(), QStringLiteral("first\nsecond"));
    // Red on yellow while messages are there; the pane's own colours again
    // once they are gone.
    const QPalette& shown = bar.GetUserMessagePane()->palette();
    EXPECT_EQ(shown.color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(shown.color(QPalette::Text), QColor(255, 0, 0));
    publishClear();
    EXPECT_TRUE(bar.GetUserMessagePane()->toPlainText().isEmpty());
    EXPECT_EQ(bar.GetUserMessagePane()->palette().color(QPalette::Base),
              bar.GetSessionStatusPane()->palette().color(QPalette::Base));
    // Going back to the first tab gives the last tab check its meaning: the message pane has to
    // come forward again after a clear, not merely still be in front.
    bar.GetTabs()->setCurrentIndex(0);
    publishError(QStringLiteral("third"));
    EXPECT_EQ(bar.GetUserMessagePane()->toPlainText(), QStringLiteral("third"));
    EXPECT_EQ(bar.GetTabs()->currentWidget(), bar.GetUserMessagePane());
    // Other codes change nothing.
    xfErrorMessage other(3);
    m_env->UpdateAllObservers(nullptr, &other);
    // The clear dropped the first two messages, so the count stands at 1 for the third; code 3
    // neither adds to it nor resets it.
    EXPECT_EQ(bar.MessageCounter(), 1);
}

} // namespace
