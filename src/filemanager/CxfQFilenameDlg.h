#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

// Asks for one name (a new folder or file): a prompt, an edit and OK and
// Cancel. Masked, the edit shows an asterisk for each character.
class CxfQFilenameDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IDD = 10144, IdPrompt = 11022, IdName = 11021 };

    CxfQFilenameDlg(const QString& title, const QString& prompt, QWidget* parent = nullptr, int masked = 0);
    ~CxfQFilenameDlg() override;

    int OnInitDialog() override;
    // Shows the dialog modally (or asks the answerer); IdOk or IdCancel. On
    // OK the name typed is in m_name.
    int DoModal();
    void accept() override;

    QLineEdit* NameEdit() const { return m_edit; }

    QString m_titleText;
    QString m_promptText;
    QString m_name;
    int m_masked = 0;

    // Tests answer the dialog instead of a user: the answerer gets the
    // initialised dialog, may type into its edit, and answers IdOk or
    // IdCancel. An empty answerer restores the modal dialog.
    using Answerer = std::function<int(CxfQFilenameDlg& dialog)>;
    static void SetAnswerer(Answerer answerer);

private:
    QLabel* m_promptLabel = nullptr;
    QLineEdit* m_edit = nullptr;
};
