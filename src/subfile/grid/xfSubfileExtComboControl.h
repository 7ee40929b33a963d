#pragma once

#include "controls/xfExtendedComboEditBase.h"
#include "subfile/grid/CellControl.h"

class QKeyEvent;
class xfSubfileControl;
class xfSubfileRow;

// The cells of extended value lists (fields of kind 53): the chosen
// entries as the cell's text with a small arrow at the right, orange while
// something is chosen. The entries and the list settings are read afresh
// for each cell from its record (the list comes with the record). A click
// on the text of a single choice steps to the next entry, round the end; a
// click on the arrow (the rightmost 12 pixels) or on a multiple choice opens
// the record's own list under the cell. A letter chooses the next entry
// that begins with it, Delete empties the choice. A protected cell changes
// nothing. Typing a value of one's own is the field control's, not the
// cell's.
class xfSubfileExtComboControlEx : public CellControl, public xfExtendedComboEditBase
{
public:
    explicit xfSubfileExtComboControlEx(xfSubfileControl* grid);
    ~xfSubfileExtComboControlEx() override;

    void Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
              const QStyleOptionViewItem& option) const override;
    QWidget* CreateEditor(QWidget* parent, const CellStyle& style) const override;
    bool GetControlText(const CellStyle& style, QString& shown) const override;

    // A click released on cell (row, col) at `x` (viewport pixels); true
    // when the cell took it.
    bool OnClick(int row, int col, int x);
    // A key on the current cell (row, col); true when the cell took it.
    bool OnKey(int row, int col, QKeyEvent& key);
    // The text the cell shows for its record (the chosen entries).
    QString DisplayTextOf(int row, int col);

    // --- the value list's hooks ---
    bool CanSelectMore(xfFieldModel* field) override;
    bool IsLockedByCondition(xfFieldModel* field) override;
    void ShowDropDownList(int show, xfFieldModel* field, xfFormatModel* format) override;
    void ResetSECBControl() override;

private:
    // Reads the cell's field, its record and their list; false without them.
    bool prepare(int row, int col);
    // The choice written into the record (marked changed) and the cell
    // drawn again; CHECK(ER) then presses Enter when `enter` is set.
    void storeChoice(bool enter);

    xfSubfileControl* m_grid;
    int m_row = -1;
    int m_col = -1;
    int m_record = -1;
    xfFieldModel* m_cell = nullptr;
    xfFieldModel* m_column = nullptr;
    xfSubfileRow* m_recordRow = nullptr;
};
