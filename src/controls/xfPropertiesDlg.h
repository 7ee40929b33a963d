#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

class QTabWidget;
class xfFieldModel;
class xfFieldProperties;
class xfModelProperties;

// "Proprietà" of a field: a read-only dialog of two pages, what the
// display file says about the field ("Campo") and what its model holds
// ("Modello"), in one tab window over an OK button. Nothing is written
// back to the model.
class xfPropertiesDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdTabWindow = 0xE900, FieldPage = 1, ModelPage = 2 };

    explicit xfPropertiesDlg(QWidget* parent = nullptr);
    ~xfPropertiesDlg() override;

    int OnInitDialog() override;

    xfFieldProperties* FieldPageWidget() const { return m_fieldPage; }
    xfModelProperties* ModelPageWidget() const { return m_modelPage; }
    QTabWidget* TabWindow() const { return m_tabs; }

    // What the opener sets before showing it.
    unsigned m_pages = FieldPage | ModelPage;
    xfFieldModel* m_model = nullptr; // borrowed
    int m_showValue = 1;
    int m_valueFromWindow = 0;
    // The value is not displayed (non-display in effect, or the field is
    // not shown): the model page shows none.
    int m_hideValue = 0;
    // The name of the field's format, as the field page shows it.
    QString m_format;

private:
    QTabWidget* m_tabs = nullptr;
    xfFieldProperties* m_fieldPage = nullptr;
    xfModelProperties* m_modelPage = nullptr;
};

// The format name a properties dialog shows: a leading "QV" removed.
QString xfPropertiesFormatName(const QString& format);
// Opens the properties of `field` (its format named `format`) through the
// modal-dialog runner; `hideValue` keeps its value off the screen.
void xfShowFieldProperties(QWidget* parent, xfFieldModel* field, const QString& format, bool hideValue);
