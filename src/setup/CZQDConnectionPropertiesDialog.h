#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

#include <functional>

class QComboBox;
class QLineEdit;
class CZQDConnectionProfile;

// "Proprietà della connessione TCP/IP": edits the connection profile
// "zqdcnct" (system, user, password, session, serial name and the
// conversion-table pair). OK saves the profile (the password into the
// secret store) and writes its INI twin without the password.
class CZQDConnectionPropertiesDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IDD = 11109,
        IdSystemName = 4600,
        IdUser = 4601,
        IdPassword = 4602,
        IdSessionName = 4603,
        IdSerialName = 4604,
        IdConversionTables = 4607
    };

    explicit CZQDConnectionPropertiesDialog(QWidget* parent = nullptr);
    ~CZQDConnectionPropertiesDialog() override;

    int OnInitDialog() override;
    void accept() override;
    // Shows the dialog modally (or asks the answerer): IdOk or IdCancel.
    int DoModal();

    // Tests answer instead of a user: the answerer gets the initialised
    // dialog, may type into it, and answers IdOk or IdCancel (OK runs the
    // dialog's own OK). Empty restores the modal dialog.
    using Answerer = std::function<int(CZQDConnectionPropertiesDialog& dialog)>;
    static void SetAnswerer(Answerer answerer);

    QString m_systemName;
    QString m_user;
    QString m_password;
    QString m_sessionName;
    QString m_serialName;
    int m_conversionTablePair = 1;
    QString m_profilePath;

private:
    void exchangeFromControls();

    QLineEdit* m_systemEdit = nullptr;
    QLineEdit* m_userEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLineEdit* m_sessionEdit = nullptr;
    QLineEdit* m_serialEdit = nullptr;
    QComboBox* m_tables = nullptr;
};

// Installs the dialog as the way the setup components ask for the
// connection (xfAskConnectionProperties).
void xfInstallConnectionPropertiesDialog();
