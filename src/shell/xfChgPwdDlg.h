#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

class QLineEdit;

// "Modifica Password": the signed-on user's current password, the new one
// and its confirmation (at most 10 characters each, as typed). OK checks
// them, asks the gateway to change the password and, when it did, keeps
// the new one in the environment (in memory only). The passwords never
// reach a trace, and are wiped when the dialog goes.
class xfChgPwdDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdCurrent = 7259, IdNew = 7260, IdConfirm = 7271, IdGroup = 58035 };
    explicit xfChgPwdDlg(QWidget* parent = nullptr);
    ~xfChgPwdDlg() override;
    int OnInitDialog() override;
    void accept() override;

    QString m_newPassword;
    QString m_confirmPassword;
    QString m_currentPassword;
    // What the current password must be: the environment's password of the
    // signed-on user unless the caller names another (the sign-on's).
    QString m_expectedCurrent;
    bool m_expectedSet = false;

private:
    QLineEdit* edit(int id) const;
    void refuse(int messageId, int focusId);
};
