#pragma once

#include "subfile/grid/CellControl.h"

#include <QLineEdit>
#include <QPointer>

class xfSubfileControl;

// The line edit a subfile cell is typed into. Typed characters follow the
// field's case rule. The keys that belong to the grid go to it: Tab, Enter,
// Esc, Page Up, Page Down and the function keys; Left and Right past the
// first or last place, Up on the first line and Down on the last; Ctrl with
// an arrow (with a mask, every Ctrl key).
class xfSubfileCellEditor : public QLineEdit
{
    Q_OBJECT
public:
    xfSubfileCellEditor(xfSubfileControl* grid, bool mask, QWidget* parent);

    bool IsMaskEditor() const { return m_mask; }
    // The kit mask of a mask editor and the insert switch it shares with
    // the other cells of its control.
    void SetKitMask(const QString& kitMask, bool* insertMode);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class KeyRoute
    {
        Editor, // the line edit's own handling
        Grid,   // the grid's key processing
        Done,   // the caret was moved here
    };
    KeyRoute routeKey(const QKeyEvent& event);
    // Left or Right without Shift: a selection collapses, the caret moves
    // one (input) place, or the grid takes the key at the first or last.
    KeyRoute moveAcross(bool right);
    // Up or Down: to the line above or below within a text of several
    // lines, else the grid's.
    KeyRoute moveLine(bool down);

    // The mask control's keys: Backspace, Delete, Insert, Home, End, and
    // typing while the insert switch is on. True when handled.
    bool maskKey(QKeyEvent& event);
    void showMasked(const QString& shown, int caret);

    QPointer<xfSubfileControl> m_grid;
    bool m_mask;
    QString m_kitMask;
    bool* m_insertMode = nullptr;
};

// Control 10004: the editor of plain input cells.
class xfSubfileEditControl : public CellEdit
{
public:
    explicit xfSubfileEditControl(xfSubfileControl* grid)
        : m_grid(grid)
    {
    }

protected:
    QLineEdit* NewLineEdit(QWidget* parent) const override;
    bool EditorTakesAllKeys() const override { return true; }

private:
    xfSubfileControl* m_grid;
};

// Control 10007: the position mask of date cells and, with column
// separator entry on, of input cells that take one character per place.
class xfSubfileMaskEditControl : public CellMaskEdit
{
public:
    explicit xfSubfileMaskEditControl(xfSubfileControl* grid)
        : m_grid(grid)
    {
    }

    // With column separator entry on, a cell shows its masked text without
    // the prompt characters.
    bool GetControlText(const CellStyle& style, QString& shown) const override;
    // A paste into the cell: the grid's mask-cell rules.
    bool SetControlText(GridView& grid, int row, int col, const QString& text, const CellStyle& style) const override;
    QWidget* CreateEditor(QWidget* parent, const CellStyle& style) const override;
    bool EditorTakesAllKeys() const override { return true; }

protected:
    QLineEdit* NewLineEdit(QWidget* parent) const override;

private:
    xfSubfileControl* m_grid;
    // Insert (true) or overwrite typing; Insert switches it for every
    // mask cell of the grid.
    mutable bool m_insertMode = false;
};
