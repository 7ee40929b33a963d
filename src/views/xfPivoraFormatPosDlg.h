#pragma once

#include "bars/xfBaseDialog.h"

class xfFormatModel;

// "Impostazione Posizione Formato": shows a record's name, kind, current
// and original row and asks for the row it should move to. It only
// collects the answer (the typed row, 0 when it is not a number, or 999
// for Reset); the caller moves the record on the host.
class xfPivoraFormatPosDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IdPropertiesBox = 59386,
        IdNameLabel = 59375, IdName = 59388,
        IdKindLabel = 59377, IdKind = 59389,
        IdCurrentLabel = 59379, IdCurrent = 59390,
        IdBaseLabel = 59381, IdBase = 59391,
        IdNewLabel = 59383, IdNew = 59385,
        IdReset = 59392
    };
    // The row that asks for the record's original placement.
    static constexpr int kResetRow = 999;

    explicit xfPivoraFormatPosDlg(QWidget* parent = nullptr);
    int OnInitDialog() override;
    void accept() override;
    // Reset: the answer is 999 whatever the edit holds.
    void OnReset();

    // The record to move; set before the dialog runs.
    xfFormatModel* m_format = nullptr;
    int m_newRow = 0;
};
