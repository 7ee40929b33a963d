#pragma once

#include "bars/xfBaseDialog.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;
class xfFieldModel;
class xfFiltersGrid;

// The filter condition dialog (template 50029): an operator and one or two
// values (picked from the loaded rows or the host's distinct values, or
// typed; two date pickers on a date field) make the condition of one
// filter cell.
class xfFltrsWDlgEx : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IdOptions = 59318, IdFirstOperator = 59308, IdValueBox = 59319, IdImprove = 59324, IdFirstValue = 59320,
        IdSecondValue = 59321, IdFirstDate = 59322, IdSecondDate = 59323
    };
    explicit xfFltrsWDlgEx(QWidget* parent = nullptr);

    int OnInitDialog() override;
    void accept() override;
    void OnOperator(int op);
    void OnImproveFilter();
    // The values of both lists, filled once: from the loaded rows with
    // "Improve Filter" checked, else from the host.
    void FillValueLists();
    void QueryColumnValues();
    void GetCondition();

    int m_valueKind = 0;
    QString m_result;
    QString m_currentText;
    int m_column = -1;
    xfFieldModel* m_field = nullptr;
    xfFiltersGrid* m_grid = nullptr;
    int m_operator = 0;
    QStringList m_values;
    // How many times the host was asked for values (tests read it).
    int m_hostQueries = 0;

    QComboBox* FirstValue() const { return m_first; }
    QComboBox* SecondValue() const { return m_second; }
    QDateEdit* FirstDate() const { return m_firstDate; }
    QDateEdit* SecondDate() const { return m_secondDate; }
    QRadioButton* OperatorButton(int op) const { return op >= 0 && op < 10 ? m_operators[op] : nullptr; }
    QCheckBox* ImproveBox() const { return m_improve; }

private:
    QRadioButton* m_operators[10] = {};
    QComboBox* m_first = nullptr;
    QComboBox* m_second = nullptr;
    QCheckBox* m_improve = nullptr;
    QDateEdit* m_firstDate = nullptr;
    QDateEdit* m_secondDate = nullptr;
};

// The condition dialog as the filter grid's chooser (installed with the
// grid).
bool xfChooseFilterCondition(xfFieldModel* field, xfFiltersGrid& grid, int col, QString& condition, bool& advanced);
