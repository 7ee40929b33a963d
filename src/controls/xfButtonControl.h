#pragma once

#include "controls/xfFieldViewport.h"

#include <QColor>
#include <QPushButton>
#include <QString>

class QAbstractButton;
class QPainter;
class xfFieldModel;
class xfFormatModel;

// The push button of a display-file field of control type 3, and the
// button of each choice of a push-button group (type 42). A click presses
// Enter, or the function key the field's key attribute (801, "nnx") names:
// when the current record does not offer that key, the key's indicator is
// set to x and the screen ends with Enter, so the host still learns which
// button was pressed. A group button records that it was pressed until the
// screen is shown again, for the group to store the choice.
//
// With the desktop's integrated look the button is a plain Qt push button;
// otherwise it paints its own face (options-bar colour, raised or sunken
// edge, centred caption, focus frame) through the style's primitives.
class xfButtonControl : public QPushButton, public xfFieldViewport
{
    Q_OBJECT
public:
    xfButtonControl();
    ~xfButtonControl() override;

    // --- field viewport ---
    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    QWidget* GetSelfWidget() override { return this; }
    void ShowViewport() override;
    bool IsChoiceUnavailable() const override;

    // --- own operations ---
    // The click: the owner may take it over; else Enter or the key.
    void OnClicked();
    // The colours the own face is painted with.
    void GetFaceTextColor(QColor& colour) const;
    void GetFaceColor(QColor& colour) const;
    // A group button's links, set by the group after CreateControl.
    void SetGroupLinks(xfFieldModel* group, int choice, xfFieldModel* textField, xfFieldModel* controlField);
    // The text the face shows: the text field's when there is one, else the
    // field's own, with ">" marks as mnemonics.
    QString GetFaceText() const;

    bool IsOwnerDrawn() const { return m_ownerDrawn != 0; }
    bool IsClicked() const { return m_clicked != 0; }
    void SetClicked(bool on) { m_clicked = on ? 1 : 0; }
    int GetChoiceNumber() const { return m_choiceNumber; }
    xfFieldModel* GetGroupField() const { return m_groupField; }
    xfFieldModel* GetTextField() const { return m_textField; }
    xfFieldModel* GetChoiceControlField() const { return m_choiceControlField; }
    // How many times the own face was painted (tests read it).
    int GetOwnerDrawCount() const { return m_ownerDrawCount; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void DrawItem(QPainter& dc);
    void setCaption(const QString& hostText);

    int m_ownerDrawn = 0;
    int m_clicked = 0;
    bool m_ownFace = false;
    int m_ownerDrawCount = 0;
    xfFieldModel* m_groupField = nullptr;
    int m_choiceNumber = 0;
    xfFieldModel* m_textField = nullptr;
    xfFieldModel* m_choiceControlField = nullptr;
};

// --- what the choice controls share ---------------------------------------------

// Host text as a Qt button caption: "&" stays a plain "&"; a ">" before a
// character other than a blank and ">" (or ending the text) marks that
// character as the mnemonic; with `dropBeforeBlank` a ">" before a blank is
// removed, else kept as it is.
QString xfChoiceCaption(const QString& hostText, bool dropBeforeBlank);
// A button's caption and tip from host text: the caption as above, the tip
// the text itself, shown literally.
void xfSetChoiceText(QAbstractButton& button, const QString& hostText, bool dropBeforeBlank);

// The click indicators of a field: every attribute 2016 of the field and
// the first of its format name an indicator by the first two characters of
// their value (leading blanks skipped); each is switched on in the format's
// indicators.
void xfSwitchOnClickIndicators(xfFieldModel& field);

// The colours of a group's buttons: the group field's display attributes
// (without the column separator) give the control colours over `text` and
// `back`.
void xfApplyGroupFieldColors(xfFieldModel& group, quint32& text, quint32& back);

// Whether a field's auto-enter check holds now.
bool xfIsAutoEnterDue(xfFieldModel& field);

// Whether the last answer wrote `format` (its name is among the written
// records of its top format).
bool xfIsRecordWritten(xfFormatModel* format);

// Whether the integrated look of the desktop is on (plain Qt faces).
bool xfUseIntegratedLook();
