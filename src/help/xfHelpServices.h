#pragma once

#include <QString>

class xfCustomizationKeyDialog;
class xfHelpEditDialog;
class xfHelpPropertiesDialog;
class xfHelpSearchDialog;
class xfHlpTmplLst;
class QWidget;

// What the help dialogs ask of the desktop and of the user in a dialog of
// their own; tests install their own answers. The exit options, the open
// and the save-as file choosers are the attachments' (xfAttachmentsServices).
class xfHelpServices
{
public:
    virtual ~xfHelpServices() = default;
    // The dialog's result (QDialog::Accepted when confirmed).
    virtual int RunCustomization(xfCustomizationKeyDialog& dialog);
    virtual int RunSearch(xfHelpSearchDialog& dialog);
    // The position of the chosen template, -1 when none was chosen.
    virtual int RunTemplateList(xfHlpTmplLst& dialog);
    // The help editor run modally; its result (xfHelpEditDialog::m_result).
    virtual int RunEditor(xfHelpEditDialog& dialog);
    // "Gestione Help" run modally.
    virtual void RunProperties(xfHelpPropertiesDialog& dialog);
    // The local file a file copied in the desktop's file manager names
    // (the clipboard's text/uri-list); empty when it names none.
    virtual QString ClipboardFileName();
};
xfHelpServices& xfGetHelpServices();
// Null restores the desktop's services.
void xfSetHelpServices(xfHelpServices* services);
