#pragma once

#include "subfile/grid/xfSubfileEditControl.h"

#include <QComboBox>
#include <QPointer>

class xfSubfileControl;

// The editor of a cell whose field offers a list of values: an editable
// combo box whose edit is the subfile's cell editor (case rule, the grid's
// keys). Choosing from the list only sets the edit's text; the value
// reaches the record when the cell is left. A list closed by a click
// elsewhere on a CHECK(ER) field writes the text into the record and
// presses Enter.
class xfSubfileComboEditor : public QComboBox
{
    Q_OBJECT
public:
    xfSubfileComboEditor(xfSubfileControl* grid, QWidget* parent);

    // The list under the cell, from the cell's left edge, as wide as the
    // cell and a scroll bar plus 5 pixels; the entry the typed text finds
    // is the current one.
    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The list closed neither by a choice nor by Esc: it lost the focus.
    void listLeft();

    QPointer<xfSubfileControl> m_grid;
    bool m_chosen = false;
    bool m_cancelled = false;
};

// Control 10005: input cells and value-list cells (kind 37) whose field
// has a value list, the list in the style's choices.
class xfSubfileComboControl : public xfSubfileEditControl
{
public:
    explicit xfSubfileComboControl(xfSubfileControl* grid);

    QWidget* CreateEditor(QWidget* parent, const CellStyle& style) const override;
    void SetEditorValue(QWidget* editor, const CellStyle& style) const override;
    QString GetEditorValue(QWidget* editor) const override;
    // A paste into the cell whose list is open replaces the edit's
    // selection and marks it modified; the grid hears of the change unless
    // the field presses Enter by itself (CHECK(ER)). Other cells take the
    // text as any cell does.
    bool SetControlText(GridView& grid, int row, int col, const QString& text, const CellStyle& style) const override;

    // The entry of `choices` (from 0) that `typed` finds: the first that
    // begins with it in the same case, else (unless `exact`) the first that
    // begins with it in either case; -1 and an empty `match` when none
    // does, or the text is empty.
    static int FindStringInChoiceList(QString& match, const QString& typed, const QStringList& choices, bool exact);

private:
    xfSubfileControl* m_grid;
};
