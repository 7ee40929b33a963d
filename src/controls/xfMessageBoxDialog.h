#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

class QLabel;

// The program's own message box: one line of text over a single OK button,
// captioned "Quovane400 Message Box". The message boxes with OK alone show
// it (a refused date or masked value among them); boxes that ask a
// question keep the standard box with its buttons.
class xfMessageBoxDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    explicit xfMessageBoxDialog(QWidget* parent = nullptr);
    ~xfMessageBoxDialog() override;

    int OnInitDialog() override;
    // Copies the message text into the text control (save 0) or back.
    void DoDataExchange(int save);

    // The text to show; plain text whatever it holds.
    QString m_message;

private:
    QLabel* m_text = nullptr;
};
