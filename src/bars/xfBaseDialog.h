#pragma once

#include "shell/xfResourceString.h"

#include <QDialog>

// The base of every modal dialog of the client: the caption comes from a
// string-table text and the standard buttons are captioned from the string
// table ("Ok" 58029, "Annulla" 58028), so that a translation covers them.
// Controls carry their ids as object names ("ctl1" is OK, "ctl2" Cancel).
// OnInitDialog runs once, just before the dialog is first shown.
class xfBaseDialog : public QDialog
{
    Q_OBJECT
public:
    enum { IdOk = 1, IdCancel = 2 };
    xfBaseDialog(int templateId, QWidget* parent = nullptr);
    ~xfBaseDialog() override;

    // Captions the dialog and its OK and Cancel buttons; derived dialogs
    // load their title first, then call this. TRUE (1).
    virtual int OnInitDialog();
    // Sets the child control `controlId` to text `stringId` (or `def` when
    // the table lacks it); nothing when there is no such control.
    void SetControlText(int controlId, int stringId, const QString& def);

    int templateId() const { return m_templateId; }
    void setVisible(bool visible) override;

    xfResourceString m_title;
    // When set, OnInitDialog loads the title from this string (the current
    // title is the default).
    int m_titleId = 0;

private:
    int m_templateId;
    bool m_initialised = false;
};

// Sets the text of `parent`'s child control `controlId` (object name
// "ctl<id>") when there is one.
void xfSetChildText(QWidget* parent, int controlId, const QString& text);
// The child control `controlId` of `parent`, or null.
QWidget* xfGetDlgItem(QWidget* parent, int controlId);
