#pragma once

#include "subfile/grid/CellControl.h"

#include <QLineEdit>
#include <QPointer>

class xfSubfileControl;

// The line edit a subfile cell is typed into. Typed characters follow the
// field's case rule; the keys that belong to the grid (see
// xfSubfileControl::OnCellEditorKey) go to it.
class xfSubfileCellEditor : public QLineEdit
{
    Q_OBJECT
public:
    xfSubfileCellEditor(xfSubfileControl* grid, bool mask, QWidget* parent);

    bool IsMaskEditor() const { return m_mask; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<xfSubfileControl> m_grid;
    bool m_mask;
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

protected:
    QLineEdit* NewLineEdit(QWidget* parent) const override;

private:
    xfSubfileControl* m_grid;
};
