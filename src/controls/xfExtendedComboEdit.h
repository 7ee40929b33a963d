#pragma once

#include "controls/xfExtendedComboEditBase.h"
#include "controls/xfFieldViewport.h"

#include <QLineEdit>

// The field control of an extended combo: a one-line edit that shows the
// chosen values, with a small arrow at its right end that drops down the
// list of values. Single selection steps through the values with Up, Down
// and clicks and finds a value by its first letter; with free input the
// user may type a value, kept only while it begins a valid value.
class xfExtendedComboEdit : public QLineEdit, public xfExtendedComboEditBase, public xfFieldViewport
{
    Q_OBJECT
public:
    // The width in pixels of the arrow's area at the right end.
    static constexpr int kButtonWidth = 12;
    // The most characters a tip shows.
    static constexpr int kMaxTipLength = 1023;

    xfExtendedComboEdit();
    ~xfExtendedComboEdit() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    int DoDataExchange(int save) override;
    int ValidateInput() override;
    void ShowViewport() override;
    int OnMouseLeave() override;
    QWidget* GetSelfWidget() override { return this; }

    int EditGotFocus(int flag) override;
    bool CanSelectMore(xfFieldModel* field) override;
    void AdjustLayoutWidth() override;
    void NotifyChanged(int autoEnter) override;
    void ShowDropDownList(int show, xfFieldModel* field, xfFormatModel* format) override;
    void DrawDropButton() override;
    int DrawBackground(int focused) override;
    int DrawDisplayText(const QRect& rect, int inverted) override;
    int DrawFrame() override;
    void MarkListChange() override;
    int HasListChange() override;
    void ResetSECBControl() override;

    // The tip: the long form of the selection, at most kMaxTipLength
    // characters.
    QString GetTipText();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // A typed character (the edit has applied it in free input).
    void onCharacter(QChar typed);
    // Up or Down; true when taken.
    bool onStep(bool down);
    void showDisplayText();
    QColor backgroundColor() const;
};
