// The screen print: a window's client area on one page.
#include "views/CPrntScreen.h"

#include "environment/xfTrace.h"
#include "views/xfFormatViewport.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace {

xfPrintDialog g_defaultDialog;
// Not owned: whoever installs a dialog keeps it alive until it is replaced or reset to null.
xfPrintDialog* g_dialog = nullptr;

} // namespace

bool xfPrintDialog::ChoosePrinter(QPrinter& printer, bool showDialog)
{
    if (!showDialog)
        return printer.isValid();
    printer.setFromTo(1, 1);
    printer.setCopyCount(1);
    QPrintDialog dialog(&printer);
    dialog.setMinMax(1, 1);
    return dialog.exec() == QDialog::Accepted;
}

xfPrintDialog& xfGetPrintDialog()
{
    return g_dialog ? *g_dialog : g_defaultDialog;
}

void xfSetPrintDialog(xfPrintDialog* dialog)
{
    g_dialog = dialog;
}

QSize xfPrintScaleSize(const QSize& picture, const QSize& logical, const QSize& page)
{
    if (picture.isEmpty() || logical.isEmpty() || page.isEmpty())
        return QSize();
    // u and v are the shares of the page's width and height to fill. The side on which the page is
    // relatively too long is cut by the ratio of the two aspects: an 800x600 picture on a
    // 6000x8000 page has p 0.75 and a 1.333, so v becomes 0.5625 and the result is 6000x4500.
    double u = double(picture.width()) / logical.width();
    double v = double(picture.height()) / logical.height();
    const double p = double(page.width()) / page.height();
    const double a = double(logical.width()) / logical.height();
    if (p < a)
        v = v * p / a;
    else
        u = u * a / p;
    // A share above 1 would run off the page; dividing the other share by it as well keeps the
    // proportions.
    if (u > 1) {
        v /= u;
        u = 1;
    }
    if (v > 1) {
        u /= v;
        v = 1;
    }
    // Truncated, with room for the rounding error of the divisions: an exact
    // 6400 must not come out as 6399.
    constexpr double kSlack = 1e-6;
    return QSize(int(page.width() * u + kSlack), int(page.height() * v + kSlack));
}

CPrntScreen::CPrntScreen(const QString& documentName)
    : m_documentName(documentName.isEmpty() ? QStringLiteral("CPrntScreen") : documentName)
{
}

bool CPrntScreen::PrintWindowImage(const QRect& source, int mode, int orientation, bool showDialog, QWidget* window)
{
    if (mode != 0 || !window || source.isEmpty())
        return false;
    // Grabbed before the dialog runs its own event loop, so changes in the window meanwhile do not
    // reach the print.
    const QImage image = window->grab(source).toImage();
    if (image.isNull())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_documentName);
    if (!showDialog)
        printer.setPageOrientation(orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!xfGetPrintDialog().ChoosePrinter(printer, showDialog))
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The painter's origin is the corner of the printable area, so only that area's size is used,
    // placed at 0,0.
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    painter.fillRect(page, Qt::white);
    // The picture's pixels are its logical units: the window was grabbed
    // at its own scale.
    const QSize size = xfPrintScaleSize(image.size(), image.size(), page.size());
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    return painter.end();
}

void xfFormatViewport::PrintScreen()
{
    QWidget* window = GetWindow();
    if (!window)
        return;
    xfTrace(QStringLiteral("xfFormatViewport::PrintScreen()"));
    CPrntScreen print;
    // The dialog is shown, so the orientation passed here has no effect.
    print.PrintWindowImage(window->rect(), 0, CPrntScreen::Landscape, true, window);
}
