#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

#include <array>

class QLineEdit;
class xfQuovane400Session;
class xfSubfileControl;
class xfSubfileModel;

// "Attributi Subfile" (command 9239 of the grid): the Pivora layout of a
// subfile kept by the host as attribute rules of its record format: the
// header rows (2316), the display-file lines shown in them with the FLAT
// headers flag (2317), the option rows (2318), the rows the pane moves up
// (2319) and the rows it is resized by (2326). OK applies what changed and
// leaves the dialog open; Reset deletes all five rules.
class xfPivoraSflAttributesDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IdHeaderRows = 59366, IdHeaderLine1 = 59357, IdOptionRow1 = 59361, IdRepositioning = 59365,
        IdResize = 59372, IdFlatHeaders = 59367, IdReset = 59369
    };
    // The changed flags, one per member shown.
    enum Changed { ChHeaderRows, ChLine1, ChLine2, ChLine3, ChLine4, ChOption1, ChOption2, ChOption3, ChOption4,
                   ChRepositioning, ChResize, ChFlatHeaders, ChangedCount };

    explicit xfPivoraSflAttributesDlg(QWidget* parent = nullptr);

    int OnInitDialog() override;
    // Controls to members (`save`) or members to controls.
    void DoDataExchange(bool save);
    // OK: applies the changes; the dialog stays open.
    void accept() override;
    void OnFlatHeadersClicked();
    void OnReset();

    void LoadFromModel();
    void ReadPositionTexts();
    int ApplyChanges();
    int WriteHeaderRules();
    int WriteOptionRows();
    int WriteRepositioningRows();
    int WriteResizeRows();
    int WriteRule(int id, const QString& value, const QString& sequence = QStringLiteral("1"));
    int WriteAttributeOnHost(int id, const QString& value, const QString& sequence);
    int DeleteAttributeOnHost(int id, const QString& sequence);
    void AddAttributeToModel(int id, const QString& value);
    void RefreshDescription();
    void ReapplyLayout();
    void ShowGridComponents();

    int m_headerRows = 0;
    std::array<int, 4> m_headerLines{};
    std::array<int, 4> m_optionRows{};
    QString m_repositioningText;
    QString m_resizeText;
    int m_repositioningRows = 0;
    int m_resizeRows = 0;
    int m_flatHeaders = 0;
    std::array<int, ChangedCount> m_changed{};
    xfSubfileModel* m_model = nullptr;   // borrowed, given by the opener
    xfSubfileControl* m_grid = nullptr;  // borrowed, given by the opener
    xfQuovane400Session* m_session = nullptr;

private:
    // An edit changed: the member behind `which` compared with its value
    // before.
    void onEdited(int which);
    int* memberOf(int which);
    bool takeSession();
    QLineEdit* edit(int id) const;
};

// Opens the dialog for `grid`'s subfile (window-modal; it deletes itself)
// and answers it.
xfPivoraSflAttributesDlg* xfOpenPivoraSflAttributes(xfSubfileModel& model, xfSubfileControl& grid);
// Installs the opener as the grid's command 9239.
void xfInstallPivoraSflAttributes();
