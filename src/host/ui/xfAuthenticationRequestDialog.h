#pragma once

#include "host/xfSignOn.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sign-on dialog: system (host) from the saved host list, user and
// password. OK runs the sign-on exchange, which decides whether the dialog
// ends, stays open or is cancelled. Two layouts: the plain form and the
// bitmap form (MainFrameVersion 7), told apart by `bitmapLayout`.
class xfAuthenticationRequestDialog : public QDialog
{
    Q_OBJECT
public:
    // Control ids of the form, kept as object names ("ctl7167" ...).
    enum { IdHost = 7167, IdUser = 7014, IdPassword = 7017, IdSystemLabel = 7280, IdUserLabel = 7281,
           IdPasswordLabel = 7282, IdVersion = 1032 };

    xfAuthenticationRequestDialog(int templateId, int bitmapLayout, QWidget* parent = nullptr);
    ~xfAuthenticationRequestDialog() override;

    // Fills the controls (call once before showing; exec() and show() do).
    int OnInitDialog();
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
    QString m_title;

    QComboBox* hostBox() const { return m_hostBox; }
    QLineEdit* userEdit() const { return m_userEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    int templateId() const { return m_templateId; }
    bool isBitmapLayout() const { return m_bitmapLayout != 0; }

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutPlain();
    void layoutBitmap();

    int m_templateId;
    int m_bitmapLayout;
    bool m_initialised = false;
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
