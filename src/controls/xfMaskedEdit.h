#pragma once

#include "controls/xfFieldViewport.h"

#include <QLineEdit>

// The masked edits of the date and edit-word fields: a line edit with an
// input mask bound to one field model. It tracks the user's changes
// (keys, cut and paste), colours itself as the edit control does, offers
// its events to the field viewport first and shares the data exchange of
// the masked controls.
class xfMaskedEdit : public QLineEdit, public xfFieldViewport
{
    Q_OBJECT
public:
    xfMaskedEdit();
    ~xfMaskedEdit() override;

    // Copies the model's value into the window; false without a model.
    virtual bool UpdateView() { return false; }
    // save: stores when the model's changed flag or modified is set; load:
    // UpdateView.
    int DoDataExchange(int save) override;
    QWidget* GetSelfWidget() override { return this; }

    // Sets the mask from a picture whose '#' is a digit position and whose
    // other characters stay in place; unfilled positions show `blank`.
    void SetMaskPicture(const QString& picture, QChar blank);
    const QString& GetMaskPicture() const { return m_picture; }
    // The masked edit's data: every position, unfilled ones as the blank.
    QString GetData() const { return displayText(); }
    void SetData(const QString& text);

protected:
    // A change by the user sets modified (and what the control adds).
    virtual void OnChange();
    // Creates the window on the field's rectangle; false without a parent.
    bool createWindow(xfFieldModel* field, xfFormatViewport* owner);
    void applyColors();

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    bool m_userEditPending = false;
    QString m_picture;
};

// The line-edit input mask of a picture: '#' becomes a digit that may be
// left out, every other character a fixed one.
QString xfInputMaskOfPicture(const QString& picture, QChar blank);
// The line-edit input mask of a picture: '#' a digit that may be left
// out, with `ampersandAny` '&' any character; the characters of `literals`
// escaped, every other one as it stands; unfilled positions show `blank`.
QString xfLineEditMask(const QString& picture, QChar blank, const QString& literals, bool ampersandAny);
