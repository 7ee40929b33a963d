#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QPrinter;
class QWidget;

// The printer choice of a screen print: the print dialog, or the default
// printer without one. Tests install their own answer.
class xfPrintDialog
{
public:
    virtual ~xfPrintDialog() = default;
    // Sets `printer` up; false when the user cancelled or no printer is
    // there (nothing is printed then, and nothing is said).
    virtual bool ChoosePrinter(QPrinter& printer, bool showDialog);
};
xfPrintDialog& xfGetPrintDialog();
// Null restores the desktop's print dialog.
void xfSetPrintDialog(xfPrintDialog* dialog);

// The size a picture of `picture` pixels (`logical` in the source's
// logical units) is printed at on a page of `page` device pixels: as large
// as the page allows with the picture's proportions kept, from the page's
// top-left corner.
QSize xfPrintScaleSize(const QSize& picture, const QSize& logical, const QSize& page);

// Prints a window's image on one page, scaled to the page.
class CPrntScreen
{
public:
    // The document name of the print job; "CPrntScreen" without one.
    explicit CPrntScreen(const QString& documentName = QString());
    virtual ~CPrntScreen() = default;

    enum Orientation { Portrait = 1, Landscape = 2 };
    // Captures `source` of `window` (mode 0) and prints it. The orientation
    // applies only without the dialog; with it, the user's choice stands.
    // Silent: a cancelled dialog or a failed print says nothing. True when
    // a page was printed.
    bool PrintWindowImage(const QRect& source, int mode, int orientation, bool showDialog, QWidget* window);

    const QString& GetDocumentName() const { return m_documentName; }

private:
    QString m_documentName;
};
