// The print command of a session view prints the view's screen on one
// page; a print service installed by another part of the client takes it
// instead.
#include "ShellSimSupport.h"

#include "shell/xfDoc.h"
#include "shell/xfFormView.h"
#include "shell/xfSessionServices.h"
#include "views/CPrntScreen.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

using namespace qv::test;

namespace {

class PdfFile : public xfPrintDialog
{
public:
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
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    EXPECT_EQ(QString::fromLatin1(file.readAll()).count(page), 1);

    // An installed print service takes the command.
    CountingPrint service;
    xfSetDocumentCommandServices(&service);
    view->OnCommand(xfFormView::CmdPrintScreen);
    xfSetDocumentCommandServices(nullptr);
    xfSetPrintDialog(nullptr);
    EXPECT_EQ(service.printed, 1);
    EXPECT_EQ(pdf.asked, 1);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
