// A program whose first answer is a window record: the window opens in a
// popup over the still empty session view, and its answer hands the screen
// back to the view.
#include "ShellSimSupport.h"

#include "queries/core/xfJobModel.h"
#include "shell/xfDoc.h"
#include "shell/xfFormView.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/xfFormatController.h"
#include "views/xfPopupForm.h"

#include <QApplication>
#include <QLineEdit>

using namespace qv::test;

namespace {

using SessionFirstWindowSim = ShellSimTest;

TEST_F(SessionFirstWindowSim, AProgramStartingOnAWindowShowsItInAPopupOverTheView)
{
    xfDoc* document = open(QStringLiteral("CALL PGM(QVDEMO/DEMOWIN)"));
    ASSERT_NE(document, nullptr);
    ASSERT_FALSE(document->GetViews().empty());
    xfFormView* view = document->GetViews().front();
    settle();

    ASSERT_EQ(view->GetMovableComponentCount(), 1);
    auto* popup = dynamic_cast<xfPopupForm*>(view->GetMovableComponent(0));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetWindowFormat(), nullptr);
    EXPECT_EQ(popup->GetWindowFormat()->m_Name, QStringLiteral("QVCUSTWIN"));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->isEnabled());
    // The screen under it waits.
    EXPECT_FALSE(view->GetWindow()->isEnabled());
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Conferma opzione 4"));
    // The window's fields are in the popup's own window, not on the screen.
    auto* code = view->findChild<QLineEdit*>(QStringLiteral("QVCUSTCNFCODE"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->window(), popup);
    xfJobModel& job = document->GetJobModel();
    EXPECT_EQ(job.m_windowFormat, popup->GetWindowFormat());
    ASSERT_NE(job.m_currentFormat, nullptr);
    EXPECT_EQ(job.m_currentFormat->m_Name, QStringLiteral("QVCUSTCNF"));

    // Enter in the window: the host answers the list, which the view shows
    // once the popup is gone.
    auto* controller = dynamic_cast<xfFormatController*>(popup->GetController());
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->OnEnterKey(), 1);
    settle();
    EXPECT_EQ(view->GetMovableComponentCount(), 0);
    EXPECT_TRUE(view->GetWindow()->isEnabled());
    EXPECT_NE(view->findChild<xfSubfileControlEx*>(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
