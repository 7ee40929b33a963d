// A program whose first answer is a window record: the window opens in a
// popup over the still empty session view, and its answer hands the screen
// back to the view.
#include "ShellSimSupport.h"

#include "queries/core/xfJobModel.h"
#include "shell/xfChildFrame.h"
#include "shell/xfDoc.h"
#include "shell/xfFormView.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/xfFormatController.h"
#include "views/xfPopupForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QMdiArea>
#include <QMimeData>

using namespace qv::test;

namespace {

class SessionFirstWindowSim : public ShellSimTest
{
protected:
    // The window's place on the view: from the view's origin to the
    // window's right and bottom edges.
    static QSize windowPlace(xfFormView* view, const xfFormatModel* window)
    {
        const xfPixelRect cells{window->GetX(), window->GetY(), window->GetX() + window->GetWidth(),
                                window->GetY() + window->GetHeight()};
        xfPixelRect r;
        view->ConvertRect(cells, r, 1);
        return QSize(r.right, r.bottom);
    }
    xfFormView* openWindowProgram()
    {
        xfDoc* document = open(QStringLiteral("CALL PGM(QVDEMO/DEMOWIN)"));
        if (!document || document->GetViews().empty())
            return nullptr;
        settle();
        return document->GetViews().front();
    }
};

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
    // The screen under it waits, fitted to the window's place.
    EXPECT_FALSE(view->GetWindow()->isEnabled());
    EXPECT_EQ(view->GetSurface()->size(), windowPlace(view, popup->GetWindowFormat()));
    // The cursor is in the window's input field.
    ASSERT_NE(popup->GetCurrentControl(), nullptr);
    EXPECT_EQ(popup->GetCurrentControl()->GetWindow()->objectName(), QStringLiteral("QVCUSTCNFCODE"));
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

TEST_F(SessionFirstWindowSim, AFreeSessionFrameFitsTheFirstWindowWithItsMargins)
{
    frame->GetWorkbook()->setViewMode(QMdiArea::SubWindowView);
    xfFormView* view = openWindowProgram();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetMovableComponentCount(), 1);
    auto* popup = dynamic_cast<xfPopupForm*>(view->GetMovableComponent(0));
    ASSERT_NE(popup, nullptr);
    const QSize place = windowPlace(view, popup->GetWindowFormat());
    EXPECT_EQ(view->GetSurface()->size(), place);
    // The view inside the frame: the window's place and the margins.
    EXPECT_EQ(view->size(), place + QSize(20, 30));
}

TEST_F(SessionFirstWindowSim, ADragOverThePopupBringsItsSessionForwardAndCtrlTabGoesToTheNext)
{
    xfDoc* menu = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    ASSERT_NE(menu, nullptr);
    xfFormView* view = openWindowProgram();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetMovableComponentCount(), 1);
    auto* popup = dynamic_cast<xfPopupForm*>(view->GetMovableComponent(0));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(menu->GetFrame(), nullptr);
    QMdiArea* area = frame->GetWorkbook();
    area->setActiveSubWindow(menu->GetFrame());
    settle();
    ASSERT_EQ(area->activeSubWindow(), menu->GetFrame());

    QMimeData data;
    data.setText(QStringLiteral("x"));
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &enter);
    settle();
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(area->activeSubWindow(), view->GetFrame());

    // Ctrl with Tab held: the next session comes forward. (The key goes
    // elsewhere; the client only has to see it go down.)
    QWidget elsewhere;
    QKeyEvent tabDown(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(&elsewhere, &tabDown);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(popup, &move);
    QKeyEvent tabUp(QEvent::KeyRelease, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(&elsewhere, &tabUp);
    settle();
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(area->activeSubWindow(), menu->GetFrame());
}

TEST_F(SessionFirstWindowSim, MaximisedSessionsKeepTheirSizeUnderTheFirstWindow)
{
    m_env->m_MaximizeSession = 1;
    xfFormView* view = openWindowProgram();
    m_env->m_MaximizeSession = 0;
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetMovableComponentCount(), 1);
    auto* popup = dynamic_cast<xfPopupForm*>(view->GetMovableComponent(0));
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(view->GetSurface()->size(), windowPlace(view, popup->GetWindowFormat()));
    EXPECT_TRUE(popup->isVisible());
}

} // namespace
