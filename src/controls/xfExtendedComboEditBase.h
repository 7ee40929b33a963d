#pragma once

#include "model/xfFieldModel.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>

class QFontMetrics;
class xfExtendedComboBox;
class xfFormatModel;

// The value-list logic of an extended combo: a field whose value is chosen
// from a list the host sends at run time in another field of the same
// format (one value, or several ticked ones written side by side, each
// padded to the item length). It has no window of its own: the field
// control and the subfile grid's combo cell each give it theirs, through
// the drawing and window operations they override.
class xfExtendedComboEditBase
{
public:
    xfExtendedComboEditBase();
    virtual ~xfExtendedComboEditBase();
    xfExtendedComboEditBase(const xfExtendedComboEditBase&) = delete;
    xfExtendedComboEditBase& operator=(const xfExtendedComboEditBase&) = delete;

    virtual void OpenDropDown(int show, xfFieldModel* field, xfFormatModel* format);
    virtual int EditGotFocus(int flag);
    // Whether one more value may be ticked (false in the base).
    virtual bool CanSelectMore(xfFieldModel* field);
    // Marks the items the field's value names.
    virtual void SelectFromValue(xfFieldModel* field);
    virtual bool IsLockedByCondition(xfFieldModel* field);
    // The field still holds its default value (attribute 2037, else 2038).
    virtual bool IsDefaultValue(xfFieldModel* field);
    virtual void SelectNext(xfFieldModel* field);
    virtual void SelectPrevious(xfFieldModel* field);
    virtual void CycleOnClick(xfFieldModel* field);
    // The text the control shows (long form: the tip's, one line a value).
    virtual void BuildDisplayText(int longForm);
    // A typed text that begins one of the field's valid values (any text
    // when the field has none).
    virtual bool IsAcceptedText(const QString& text, xfFieldModel* field);
    // Reads the list from the list source field.
    virtual void LoadValueList(xfFieldModel* field);
    virtual void AdjustLayoutWidth() {}
    virtual void NotifyChanged(int autoEnter) { (void)autoEnter; }
    virtual void ShowDropDownList(int show, xfFieldModel* field, xfFormatModel* format)
    {
        (void)show;
        (void)field;
        (void)format;
    }
    virtual void DrawDropButton() {}
    virtual int DrawBackground(int focused)
    {
        (void)focused;
        return 0;
    }
    virtual int DrawDisplayText(const QRect& rect, int inverted)
    {
        (void)rect;
        (void)inverted;
        return 0;
    }
    virtual int DrawFrame() { return 0; }
    virtual void MarkListChange() { m_listChange = 1; }
    virtual int HasListChange() { return 0; }
    // The drop-down closed: the ticks become the field's value.
    virtual void ResetSECBControl() {}

    // Reads the option text (attribute 2311) of the field.
    void ReadComboSettings(xfFieldModel* field, int row);
    // Writes the selection into the field.
    void StoreSelectionToModel(xfFieldModel* field);
    void ClearSelectionMarks();
    // Marks or unmarks item `index` (one only in single selection); an
    // index outside the list changes nothing.
    void SetItemSelected(int index, int selected);
    bool HasSelectedItem(xfFieldModel* field);
    // Fills `box` with one line a value; answers the width in pixels of the
    // longest line in `metrics`.
    int FillDropDown(xfExtendedComboBox& box, const QFontMetrics& metrics);
    void DeleteAllItems();
    void EditSetFocus();

    // The limit on ticked values of a multi-selection field: its input
    // length divided by the item length.
    bool SelectionLimitAllows(xfFieldModel* field) const;
    int SelectedCount() const;

    const xfMultiComboElementList& GetItems() const { return m_items; }
    const QString& GetDisplayText() const { return m_displayText; }
    const xfMultiComboElement& GetTypedElement() const { return m_typed; }
    xfExtendedComboBox* GetDropDown() const;
    bool IsSingle() const { return m_single; }
    bool IsFreeInput() const { return m_freeInput; }
    bool IsTitleMode() const { return m_titleMode; }
    bool IsShowValue() const { return m_showValue; }
    bool IsShowDescription() const { return m_showDescription; }
    bool IsCompact() const { return m_compact; }
    bool IsKeyCycling() const { return m_keyCycling; }
    int GetItemLength() const { return m_itemLength; }
    int GetWidthSetting() const { return m_width; }
    int GetRowsSetting() const { return m_rows; }
    xfFieldModel* GetListSourceField() const { return m_listSource; }

protected:
    // One step of the selection, +1 down or -1 up, round the ends.
    void StepSelection(xfFieldModel* field, int step);
    // Hides a drop-down and deletes it once its own events are over.
    static void retireWindow(QPointer<xfExtendedComboBox>& box);

    QPointer<xfExtendedComboBox> m_dropDown;
    QPointer<xfExtendedComboBox> m_retired;
    QString m_displayText;
    QString m_titleText;
    int m_hover = 0;
    QFont m_font;
    int m_firstPaint = 1;
    int m_hasFocus = 0;
    int m_closing = 0;
    int m_compact = 0;
    int m_itemLength = 1;
    int m_width = 0;
    int m_rows = 0;
    xfMultiComboElement m_typed;
    int m_listChange = 0;
    int m_reevaluateAfterStore = 1;
    int m_single = 0;
    int m_showValue = 1;
    int m_showDescription = 1;
    int m_titleMode = 0;
    int m_freeInput = 0;
    int m_keyCycling = 1;
    xfMultiComboElementList m_items;
    xfFieldModel* m_listSource = nullptr;
};
