#pragma once

#include "bars/xfBaseDialog.h"
#include "host/xfSignOn.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sign-on dialog: system (host) from the saved host list, user and
// password. OK runs the sign-on exchange, which decides whether the dialog
// ends, stays open or is cancelled. Two layouts: the plain form and the
// bitmap form (MainFrameVersion 7), told apart by `bitmapLayout`. Both are
// laid out with Qt layouts, so the form follows the desktop's font and scale.
class xfAuthenticationRequestDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    // Control ids of the form, kept as object names ("ctl7167" ...).
    enum { IdHost = 7167, IdUser = 7014, IdPassword = 7017, IdSystemLabel = 7280, IdUserLabel = 7281,
           IdPasswordLabel = 7282, IdVersion = 1032 };

    xfAuthenticationRequestDialog(int templateId, int bitmapLayout, QWidget* parent = nullptr);
    ~xfAuthenticationRequestDialog() override;

    // Fills the controls (runs once before the first show; may be called
    // earlier).
    int OnInitDialog() override;
    // The sign-on exchange of the OK button.
    void OnOK();

    // Moves the data between the controls and the members (true: from the
    // controls). The host text is not exchanged with the box: it is taken
    // when the box loses the focus.
    void UpdateData(bool save);

    xfSignOnData m_data;
    xfSignOnExchange m_exchange;
    QString m_systemLabel;
    QString m_userLabel;
    QString m_passwordLabel;

    QComboBox* hostBox() const { return m_hostBox; }
    QLineEdit* userEdit() const { return m_userEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool isBitmapLayout() const { return m_bitmapLayout != 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();

    int m_bitmapLayout;
    QComboBox* m_hostBox = nullptr;
    QLineEdit* m_userEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLabel* m_systemLabelCtl = nullptr;
    QLabel* m_userLabelCtl = nullptr;
    QLabel* m_passwordLabelCtl = nullptr;
    QLabel* m_version = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
