#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

// Asks for the PIN or pass phrase of the signing certificate: a hidden
// edit (1029) and OK; Esc or the close box cancel. The typed text is read
// once with TakePin and then cleared from the edit.
class xfPinDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdPin = 1029, IdPrompt = 58226, IdOk = 1 };
    explicit xfPinDialog(QWidget* parent = nullptr);
    int OnInitDialog() override;
    // The typed PIN (UTF-8); the edit is emptied.
    QByteArray TakePin();

protected:
    void showEvent(QShowEvent* event) override;
};
