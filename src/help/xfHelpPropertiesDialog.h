#pragma once

#include "bars/xfBaseDialog.h"
#include "environment/xfSessionConfig.h"

#include <QString>

class xfBaseModel;
class xfFormatModel;
class xfHelpEditDialog;
class xfHelpTreeView;
class xfQVHDC;

// "Gestione Help": the help linked to one object of a display file (a
// record format, a field, a function key, an option or a menu function) in
// the help tree, and the help editor opened to add, change or delete a
// document of it. The opener sets the members and shows it.
class xfHelpPropertiesDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdTree = 7110, IdAdd = 7180, IdModify = 7186, IdDelete = 7187, IdClose = 7243 };

    explicit xfHelpPropertiesDialog(QWidget* parent = nullptr);
    ~xfHelpPropertiesDialog() override;

    int OnInitDialog() override;
    void OnAdd();
    void OnModify();
    void OnDelete();

    // What the opener sets (all optional).
    xfBaseModel* m_model = nullptr;          // borrowed
    xfFormatModel* m_secondFormat = nullptr; // borrowed
    QString m_option;
    QString m_functionKey;
    QString m_menuFunction;
    QString m_library; // given with a menu function

    // Kept by the dialog: the model's kind (1 format, 2 field, 0 another
    // model) and the session configuration taken at start.
    int m_kind = 0;
    xfSessionConfig m_config;
    xfHelpTreeView* Tree() const { return m_tree; }

    // The plain help library, the display-file name and the record format
    // of the model (see the library rule in the source).
    QString HelpLibrary() const;
    QString DisplayFileName() const;
    xfFormatModel* ModelFormat() const;

private:
    // Change (2) or delete (3) of the selected document.
    void changeDocument(int mode);
    // The editor's object names and flags shared by every mode.
    void setObjectKeys(xfHelpEditDialog& editor, bool formatNamed, bool fieldNamed, const QString& linkField) const;

    xfHelpTreeView* m_tree = nullptr;
};

// The openers of the dialog: the frame's Help command on the active job, a
// popup's or a field's help (its format, and the field for a field), and
// the menus' help for a menu function with its library. Each shows the
// dialog modally through the help services.
void xfShowHelpProperties(QWidget* parent, xfBaseModel* model, xfFormatModel* secondFormat);
void xfShowMenuHelpProperties(QWidget* parent, xfBaseModel* holder, const QString& library,
                              const QString& menuFunction);
// The frame's Help command: the active job's window format (else its
// current format, else the last answer's master record) with the current
// format as the second format.
void xfShowJobHelpProperties(QWidget* parent);
// Whether the frame's Help command has something to show: the active job's
// main format has its definition and the definition or the shown format
// has help documents.
bool xfJobHasHelp();
// The help of a format sent to the help agent (its first document; null
// sends an empty key).
bool xfOpenFormatHelp(xfFormatModel* format);
// Installs the help openers of the menus.
void xfInstallHelpOpeners();
