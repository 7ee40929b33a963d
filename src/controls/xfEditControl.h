#pragma once

#include "controls/xfFieldViewport.h"

#include <QDate>
#include <QLineEdit>

#include <memory>

class xfValueListWindow;

// The ordinary input field of a record format: a single-line edit bound to
// one field model, with the behaviour of a display station around it:
// upper case unless the field allows lower case, the field's input length,
// an overwrite mode with a block caret, automatic advance when the field is
// full, automatic Enter, the Field Exit key, validation with the field's
// messages, the drop-down of its valid values, colours from its display
// attributes, non-display fields shown as password fields, corner marks and
// spoken feedback.
class xfEditControl : public QLineEdit, public xfFieldViewport
{
    Q_OBJECT
public:
    xfEditControl();
    ~xfEditControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    // Copies the model's value into the window; false without a model.
    virtual bool UpdateView();
    virtual void OnValueListSelect();
    virtual void CompleteValueListText();

    int DoDataExchange(int save) override;
    int StoreValueToModel() override;
    int ValidateInput() override;
    void ShowViewport() override;
    int OnLButtonDblClk(int x, int y) override;
    void OnDragOver(bool entering) override;
    // Alt+X on a numeric field: the popup calculator over the field, its
    // result written as the field's text and stored.
    void ShowCalculator() override;
    // Alt+D or command 9039 on a numeric field of 6 or 8 digits: the popup
    // calendar on the field's date (today when it holds none).
    void ShowCalendar() override;
    // The day picked in the calendar becomes the field's text and value,
    // in the session's date order (or the field's date format); an invalid
    // date empties the field.
    void OnCalendarDate(QDate date);
    // Whether the field takes a date from the calendar.
    bool HasCalendar() const;
    // The context menu: search and put entries, calendar and calculator
    // before the shared entries, paste after copy.
    ContextMenuParts GetContextMenuParts() const override;
    bool OffersSearchCommands() const override { return true; }
    bool OffersCalendar() const override { return HasCalendar(); }
    bool OffersCalculator() const override;
    int SetControlFocus() override;
    QWidget* GetSelfWidget() override { return this; }

    void ShowValueList();
    // From the entry after `start` to the end, then from the first to
    // `start`: the first entry whose first character is `typed` in either
    // case; -1 when none.
    int FindValueListItem(int start, QChar typed) const;
    void CloseValueList();
    // Shapes the caret: thin in insert mode, a block the width of "0" (or
    // of the character under the caret on focus arrival) in overwrite mode.
    void UpdateCaret(bool insertMode, bool focusArrival);
    // The window text changed (by the user or by the program).
    void OnChange();

    bool IsInsertMode() const { return m_insertMode; }
    // The Insert key: insert mode becomes overwrite mode and back; the
    // caret takes the mode's shape and the status bar names the mode.
    void ToggleInsertMode();
    // The status bar's notes: the mode just chosen, and a character that a
    // full field in insert mode has no room for.
    static QString ModeNote(bool insertMode);
    static QString FullFieldNote();
    bool IsMaskedNonDisplay() const { return m_maskedNonDisplay; }
    bool IsCurrent() const { return m_current; }
    int GetCaretWidth() const { return m_caretWidth; }
    xfValueListWindow* GetValueList() const { return m_valueList.get(); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyColors();
    // The window text ready for the model's parse.
    QString textForParse() const;
    // Sets the focus back to the control after a refused value.
    void refocus();
    // Leaving the field: validation, the right adjustment and the store of
    // a right-adjusted field or a Field Exit.
    void OnKillFocus();
    // A digit or sign typed into a numeric field that shows a formatted
    // value: taken into the number being typed; false when the ordinary
    // editing applies.
    bool typeIntoNumber(xfFieldModel& field, QChar typed);
    bool isUnconditionedNonDisplayWithoutHighlight() const;
    void setInsertMode(bool insert);

    std::unique_ptr<xfValueListWindow> m_valueList;
    bool m_current = false;
    bool m_noAdvanceYet = true;
    bool m_userEditPending = false;
    bool m_maskedNonDisplay = false;
    bool m_ruleCheckA = false;
    bool m_ruleCheckB = false;
    bool m_autoEnterArmed = true;
    bool m_validationSuspended = false;
    bool m_inSetFocus = false;
    bool m_advanceSuppressed = false;
    bool m_insertMode = true;
    bool m_inKillFocus = false;
    bool m_storeSuppressed = false;
    bool m_ownSelection = false;
    bool m_drawnFrame = false;
    int m_caretWidth = 0;
};

// The text and background colours (0x00BBGGRR) of an input field: the
// model's defaults, the owning format's background for a non-display field
// whose text must not be seen (with `plainNonDisplay` the conditioned
// colours are then left out), then the conditioned colours.
bool xfComputeInputColors(const xfFieldViewport& viewport, quint32& text, quint32& back, bool plainNonDisplay);
// Gives `widget` the colours of its field (window and base roles alike).
void xfApplyInputColors(QWidget& widget, quint32 text, quint32 back);
// Both steps for an input control that is its own widget.
void xfApplyInputColors(xfFieldViewport& viewport, QWidget& widget);
// True for a field whose non-display flag always holds and that is not
// high-intensity: its text is never seen.
bool xfIsHiddenText(const xfFieldModel& field);
