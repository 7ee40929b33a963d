/*
 * Runs the help dialogs modally and reads a copied file's name from the clipboard, all through one
 * object that can be replaced. Callers reach it through xfGetHelpServices, which looks up the
 * current pointer on every call, so a replacement counts from the next call.
 */
#include "help/xfHelpServices.h"

#include "help/xfHelpControls.h"

#include "help/xfCustomizationKeyDialog.h"
#include "help/xfHelpEditDialog.h"
#include "help/xfHelpPropertiesDialog.h"
#include "help/xfHelpSearchDialog.h"
#include "help/xfHlpTmplLst.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

xfHelpServices*& current()
{
    static xfHelpServices desktop;
    static xfHelpServices* services = &desktop;
    return services;
}

} // namespace

int xfHelpServices::RunCustomization(xfCustomizationKeyDialog& dialog)
{
    return dialog.exec();
}

int xfHelpServices::RunSearch(xfHelpSearchDialog& dialog)
{
    return dialog.exec();
}

int xfHelpServices::RunTemplateList(xfHlpTmplLst& dialog)
{
    dialog.exec();
    // The code exec returns is dropped, because position 0 is a valid choice and equals
    // QDialog::Rejected.
    return dialog.m_chosen;
}

int xfHelpServices::RunEditor(xfHelpEditDialog& dialog)
{
    dialog.exec();
    return dialog.m_result;
}

void xfHelpServices::RunProperties(xfHelpPropertiesDialog& dialog)
{
    dialog.exec();
}

QString xfHelpServices::ClipboardFileName()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QStringLiteral("text/uri-list")))
        return {};
    // Web addresses are passed over; of several local files the first is taken.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

xfHelpServices& xfGetHelpServices()
{
    return *current();
}

void xfSetHelpServices(xfHelpServices* services)
{
    static xfHelpServices desktop;
    // The pointer is borrowed: the caller's object must live until another is set.
    current() = services ? services : &desktop;
}

void xfSetHelpControlTexts(xfBaseDialog* dialog, std::initializer_list<xfHelpControlText> texts)
{
    for (const xfHelpControlText& t : texts)
        dialog->SetControlText(t.control, t.text, QString::fromUtf8(t.fallback));
    // SetControlText sets a control's "text"; a group box shows its title.
    for (QGroupBox* box : dialog->findChildren<QGroupBox*>()) {
        // QGroupBox has no "text" property of its own, so an invalid value means none was set and
        // the title stays.
        const QVariant text = box->property("text");
        if (text.isValid())
            box->setTitle(text.toString());
    }
}
