// The screen print: the scale rule, a print of the demo list to PDF and a
// cancelled print dialog.
#include "DemoSimSupport.h"

#include "controls/xfEditControl.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "views/CPrntScreen.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

using namespace qv::test;

namespace {

// The smaller of the two ratios, page to picture, sets the size. An 800x600 picture on a 6600x4800
// page is bound by the height, so its width is 4800 * 800 / 600 = 6400; at 700x600 on 4800x6600
// the height comes to 4114.28 and is cut to 4114. A picture with no width gives an invalid QSize.
TEST(ScreenPrintScale, ThePictureFillsThePageWidthOrHeightKeepingItsProportions)
{
    struct Case
    {
        QSize picture, page, expected;
    };
    const Case cases[] = {
        {QSize(800, 600), QSize(4800, 6600), QSize(4800, 3600)}, // portrait: the page's width
        {QSize(800, 600), QSize(6600, 4800), QSize(6400, 4800)}, // landscape: the page's height
        {QSize(600, 800), QSize(6600, 4800), QSize(3600, 4800)},
        {QSize(700, 600), QSize(4800, 6600), QSize(4800, 4114)}, // truncated, never rounded up
        {QSize(800, 600), QSize(800, 600), QSize(800, 600)},
        {QSize(0, 600), QSize(4800, 6600), QSize()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xfPrintScaleSize(c.picture, c.picture, c.page), c.expected) << c.picture.width() << "x" << c.picture.height();
}

// The printer the test chooses: a PDF file, or a cancelled dialog.
class PdfPrinter : public xfPrintDialog
{
public:
    // A cancelled dialog returns before the printer is touched, so neither the PDF format nor the
    // path is set. The call is counted first, which lets the tests see that the dialog was asked
    // for even then.
    bool ChoosePrinter(QPrinter& printer, bool showDialog) override
    {
        ++asked;
        dialogShown = showDialog;
        if (cancel)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    }
    QString path;
    bool cancel = false;
    bool dialogShown = false;
    int asked = 0;
};

class ScreenPrintSim : public DemoListSimTest
{
protected:
    void SetUp() override
    {
        DemoListSimTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        printer.path = QDir(m_env->GetUserXmlDirectory()).filePath(QStringLiteral("screen.pdf"));
        xfSetPrintDialog(&printer);
        openList();
        ASSERT_NE(host->findChild<QWidget*>(QStringLiteral("QVCUSTFTRKEYS")), nullptr);
    }
    void TearDown() override
    {
        // The registered printer is a member of the fixture, so the global pointer is cleared
        // before the fixture is destroyed.
        xfSetPrintDialog(nullptr);
        DemoListSimTest::TearDown();
    }

    PdfPrinter printer;
};

TEST_F(ScreenPrintSim, TheDemoListPrintsOnOnePageWithTheWindowsProportions)
{
    viewport->PrintScreen();
    EXPECT_EQ(printer.asked, 1);
    EXPECT_TRUE(printer.dialogShown);
    QFile file(printer.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    // The [^s] keeps the page tree node, /Type /Pages, out of the count.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    EXPECT_EQ(QString::fromLatin1(pdf).count(page), 1);
    static const QRegularExpression image(QStringLiteral("/Subtype\\s*/Image\\s*/Width\\s+(\\d+)\\s*/Height\\s+(\\d+)"));
    const QRegularExpressionMatch m = image.match(QString::fromLatin1(pdf));
    ASSERT_TRUE(m.hasMatch());
    // The image in the PDF may have another resolution than the window, so only the ratio of width
    // to height is compared.
    const double printed = m.captured(1).toDouble() / m.captured(2).toDouble();
    const double shown = double(host->width()) / host->height();
    EXPECT_NEAR(printed, shown, 0.01);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ScreenPrintSim, ACancelledPrintDialogPrintsNothingAndSaysNothing)
{
    printer.cancel = true;
    viewport->PrintScreen();
    EXPECT_EQ(printer.asked, 1);
    EXPECT_FALSE(QFile::exists(printer.path));
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace
