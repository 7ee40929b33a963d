#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>
#include <QStringList>

class xfFieldModel;

// The "Modello" page of the properties dialog: the field's current value,
// its value list and its edit code, edit word and mask. A value that must
// not be seen (non-display, or a field not shown) is never read.
class xfModelProperties : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdValue = 7095, IdValueList = 7092, IdEditCode = 7096, IdEditWord = 7097, IdEditMask = 7099 };

    explicit xfModelProperties(QWidget* parent = nullptr);
    ~xfModelProperties() override;

    // Takes the values of `field`; the value only when `m_showValue` is set
    // or `m_valueFromWindow` is clear, and `m_hideValue` is clear.
    void ReadValues(xfFieldModel* field);
    int OnInitDialog() override;

    int m_showValue = 1;
    int m_valueFromWindow = 0;
    // Set by the opener when the field's value is not displayed.
    int m_hideValue = 0;

    QString m_value;
    QStringList m_valueList;
    QString m_editCode;
    QString m_editWord;
    QString m_editMask;
};
