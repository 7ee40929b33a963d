// The main window's function-key bar end to end: the demo program's list in
// a workbook tab, "Fine (F3)" clicked, and the program ends.
#include "ShellSimSupport.h"
#include "common/KeyboardSupport.h"

#include "bars/xfBarButton.h"
#include "bars/xfFKeysBar.h"
#include "controls/xfEditControl.h"
#include "environment/xfSessionConfig.h"

#include <QDockWidget>
#include <QTest>

using namespace qv::test;

namespace {

class CommandBarsShellSim : public ShellSimTest
{
protected:
    xfFKeysBar* fkeys() const
    {
        QDockWidget* dock = frame->GetBar(xfMainFrame::IdFKeysBar);
        return dock ? qobject_cast<xfFKeysBar*>(dock->widget()) : nullptr;
    }
};

TEST_F(CommandBarsShellSim, FineF3EndsTheJob)
{
    m_env->m_integratedLook = 1;
    xfCurrentSessionConfig().QVELCMDChar = 'R';
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    ASSERT_NE(tab(), nullptr);
    auto* choice = tab()->findChild<xfEditControl*>(QStringLiteral("QVMENUFMTCHOICE"));
    ASSERT_NE(choice, nullptr);
    // Typed where the keyboard is: the menu put the focus in its choice.
    ASSERT_EQ(keyboardFocus(tab()), choice);
    typeKeys(tab(), QStringLiteral("1"));
    pressKey(tab(), Qt::Key_Return);
    settle();

    xfFKeysBar* bar = fkeys();
    ASSERT_NE(bar, nullptr);
    xfBarButton* fine = nullptr;
    QStringList shown;
    for (xfBarButton* b : bar->GetButtons()) {
        if (b->geometry().isEmpty())
            continue;
        shown << b->GetLabel();
        if (b->GetLabel() == QLatin1String("Fine (F3)"))
            fine = b;
    }
    ASSERT_NE(fine, nullptr) << shown.join(QLatin1Char('|')).toStdString();
    const qsizetype before = actions().size();
    QTest::mouseClick(fine, Qt::LeftButton);
    settle();
    m_env->m_integratedLook = 0;
    // A display request, then the job's QUIT.
    EXPECT_EQ(actions().mid(before), (QStringList{QStringLiteral("PROCEED"), QStringLiteral("QUIT")}));
    EXPECT_TRUE(tabs().isEmpty());
}

} // namespace
