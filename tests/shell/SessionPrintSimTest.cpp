// The print command of a session view prints the view's screen on one
// page; a print service installed by another part of the client takes it
// instead.
#include "ShellSimSupport.h"
#include "common/KeyboardSupport.h"

#include "shell/xfDoc.h"
#include "shell/xfFormView.h"
#include "shell/xfSessionServices.h"
#include "views/CPrntScreen.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

using namespace qv::test;

namespace {

// Runs the demo menu in a session view against the gateway simulator and checks two behaviours of
// that view. For printing, a local print dialog sends the output to a PDF whose page objects are
// counted, then a local print service is installed and the same command must reach it without
// asking the dialog again. For window formats, a list option opens a popup that is hidden and
// brought back through the view. Both helpers are handed over by address, so the hooks are cleared
// while they still exist.
class PdfFile : public xfPrintDialog
{
public:
    // Answers in the user's place: the printer is switched to a PDF file, and returning true lets
    // the command go on to print.
    bool ChoosePrinter(QPrinter& printer, bool showDialog) override
    {
        (void)showDialog;
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    }
    QString path;
    int asked = 0;
};

class CountingPrint : public xfDocumentCommandServices
{
public:
    bool PrintScreen(QWidget* view) override
    {
        (void)view;
        ++printed;
        return true;
    }
    int printed = 0;
};

using SessionPrintSim = ShellSimTest;

TEST_F(SessionPrintSim, ThePrintCommandPrintsTheViewsScreenOnOnePage)
{
    xfDoc* document = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    ASSERT_NE(document, nullptr);
    ASSERT_FALSE(document->GetViews().empty());
    xfFormView* view = document->GetViews().front();
    PdfFile pdf;
    pdf.path = QDir(m_env->GetUserXmlDirectory()).filePath(QStringLiteral("session.pdf"));
    xfSetPrintDialog(&pdf);
    EXPECT_TRUE(view->IsCommandEnabled(xfFormView::CmdPrintScreen));
    view->OnCommand(xfFormView::CmdPrintScreen);
    EXPECT_EQ(pdf.asked, 1);
    QFile file(pdf.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The trailing [^s] keeps the page tree out of the count: "/Type /Page" followed by a line
    // break matches, "/Type /Pages" does not.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    EXPECT_EQ(QString::fromLatin1(file.readAll()).count(page), 1);

    // An installed print service takes the command.
    CountingPrint service;
    xfSetDocumentCommandServices(&service);
    view->OnCommand(xfFormView::CmdPrintScreen);
    xfSetDocumentCommandServices(nullptr);
    xfSetPrintDialog(nullptr);
    EXPECT_EQ(service.printed, 1);
    // Still 1 after the second command, so the service replaced the dialog and did not run beside
    // it.
    EXPECT_EQ(pdf.asked, 1);
    EXPECT_TRUE(boxes.empty());
}

} // namespace

#include "controls/xfEditControl.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModelEx.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/xfFormatController.h"

#include <QItemSelectionModel>
#include <QTest>

namespace {

using SessionWindowFormatsSim = ShellSimTest;

// A session hides its window formats when another session is activated and
// shows them again, the newest enabled, when it is activated itself.
TEST_F(SessionWindowFormatsSim, TheWindowFormatsOfASessionComeBackWithIt)
{
    xfDoc* document = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
    ASSERT_NE(document, nullptr);
    xfFormView* view = document->GetViews().front();
    auto* choice = view->findChild<xfEditControl*>(QStringLiteral("QVMENUFMTCHOICE"));
    ASSERT_NE(choice, nullptr);
    // Typed where the keyboard is: the menu put the focus in its choice.
    ASSERT_EQ(keyboardFocus(view), choice);
    typeKeys(view, QStringLiteral("1"));
    pressKey(view, Qt::Key_Return);
    settle();
    auto* grid = view->findChild<xfSubfileControlEx*>();
    ASSERT_NE(grid, nullptr);
    grid->selectionModel()->select(grid->model()->index(2, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString option = QStringLiteral("4");
    // The message carries the address of the string as an integer, so option has to be a named
    // variable that lives through the call below.
    xfSubfileMessage message(1, reinterpret_cast<std::uintptr_t>(&option));
    grid->GetSubfileModelEx()->UpdateAllObservers(nullptr, &message);
    auto* controller = dynamic_cast<xfFormatController*>(view->GetController());
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->OnEnterKey(), 1);
    settle();
    // The popup is looked up as the view's only movable component, so index 0 below depends on
    // this count.
    ASSERT_EQ(view->GetMovableComponentCount(), 1);
    QWidget* popup = view->GetMovableComponent(0)->GetWindow();
    ASSERT_TRUE(popup->isVisible());

    view->HideChildViewports();
    EXPECT_FALSE(popup->isVisible());
    view->OnActivateView();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->isEnabled());
    EXPECT_TRUE(boxes.empty());
}

} // namespace
