#pragma once

#include "bars/xfBaseDialog.h"
#include "host/xfXmlHelpers.h"

#include <QString>

#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class xfDrawingStyle;
class xfDspatrColorsDlg;
class xfMainColorsDlg;
class xfRpgColorsDlg;

// The colour management: the 55 colours of a drawing style on three pages,
// saved as a style file for the installation ("Default"), an information
// system ("Company"), a user ("Utente") or a user in an information system,
// then sent to the gateway's styles folder (all but the installation's),
// after which the styles are loaded again and the main window redrawn.
class xfColorsDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IdDefault = 7430,
        IdCompany = 7056,
        IdUser = 7061,
        IdCompanyEdit = 7234,
        IdUserEdit = 7246,
        IdCustomizeGroup = 7145,
        IdOptionsGroup = 7288,
        IdReset = 59208,
        IdResetDefault = 59209,
        IdPlaceholder = 7052,
        IdTabs = 0xE900,
    };

    // `style` is where the dialog starts (not owned).
    explicit xfColorsDlg(xfDrawingStyle* style, QWidget* parent = nullptr);
    ~xfColorsDlg() override;

    int OnInitDialog() override;
    // The fields to the members (`save` true) or back.
    void UpdateData(bool save);

    // The level buttons' rules.
    void OnDefault();
    void OnUser();
    void OnCompany();
    // The pages load again from the dialog's style, or from the built-in
    // colours of a new style; nothing is saved.
    void OnReset();
    void OnResetDefault();
    // Save: a level must be chosen; then Apply and close.
    void OnOK();
    // Writes the style file and sends it to the gateway. 1 when the file
    // was written.
    int Apply();

    xfMainColorsDlg* MainPage() const { return m_mainPage; }
    xfRpgColorsDlg* SystemPage() const { return m_systemPage; }
    xfDspatrColorsDlg* AttributePage() const { return m_attributePage; }
    QTabWidget* Tabs() const { return m_tabs; }

    // The style file's text for the pages' colours (the main, system,
    // background and foreground keys, in that order).
    QByteArray StyleDocument() const;

    xfDrawingStyle* m_style = nullptr;
    QString m_user;
    QString m_informationSystem;
    QString m_filePath;
    QString m_fileName;
    // First character of QVDESIGN ("Y": the default and company levels are
    // open), a space when it is empty.
    QChar m_designRight = QLatin1Char(' ');

private:
    QPushButton* button(int id) const;
    bool isOn(int id) const;
    void setOn(int id, bool on);
    void loadPages(const xfDrawingStyle* style);
    void redrawAfterSave();
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> buildDocument() const;

    QWidget* m_placeholder = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_userEdit = nullptr;
    QLineEdit* m_companyEdit = nullptr;
    xfMainColorsDlg* m_mainPage = nullptr;
    xfRpgColorsDlg* m_systemPage = nullptr;
    xfDspatrColorsDlg* m_attributePage = nullptr;
};

// How the colour dialog is run: modally, answering the dialog's result.
// Tests install one that drives the dialog without a modal loop.
class xfColorsDialogRunner
{
public:
    virtual ~xfColorsDialogRunner() = default;
    virtual int Run(xfColorsDlg& dialog);
};

xfColorsDialogRunner& xfGetColorsDialogRunner();
void xfSetColorsDialogRunner(xfColorsDialogRunner* runner);

// "Gestione Colori" of the main frames: the dialog on the current drawing
// style, over `parent`.
void xfShowColorsDialog(QWidget* parent);
