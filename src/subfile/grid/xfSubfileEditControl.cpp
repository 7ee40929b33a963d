#include "subfile/grid/xfSubfileEditControl.h"

#include "environment/xf400EnvironmentControl.h"
#include "subfile/xfSubfileControl.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

xfSubfileCellEditor::xfSubfileCellEditor(xfSubfileControl* grid, bool mask, QWidget* parent)
    : QLineEdit(parent)
    , m_grid(grid)
    , m_mask(mask)
{
}

void xfSubfileCellEditor::SetKitMask(const QString& kitMask, bool* insertMode)
{
    m_kitMask = kitMask;
    m_insertMode = insertMode;
}

void xfSubfileCellEditor::showMasked(const QString& shown, int caret)
{
    setText(shown);
    setCursorPosition(caret);
    setModified(true);
}

bool xfSubfileCellEditor::maskKey(QKeyEvent& event)
{
    const GridMaskText mask(m_kitMask);
    const QString shown = displayText();
    if (m_kitMask.isEmpty() || isReadOnly() || mask.Size() != shown.size()
        || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    const int caret = cursorPosition();
    const bool selected = hasSelectedText();
    const int from = selected ? selectionStart() : caret;
    const int to = selected ? selectionEnd() : caret;
    switch (event.key()) {
    case Qt::Key_Home:
    case Qt::Key_End: {
        const int first = mask.FirstEditable();
        const int last = mask.LastEditable();
        const int target = event.key() == Qt::Key_Home ? qMax(0, first) : (last < 0 ? mask.Size() : last + 1);
        if (shift) {
            // The selection grows from its fixed end.
            const int anchor = selected ? (caret == from ? to : from) : caret;
            setSelection(anchor, target - anchor);
        } else {
            deselect();
            setCursorPosition(target);
        }
        return true;
    }
    case Qt::Key_Backspace: {
        if (selected) {
            showMasked(mask.Delete(shown, from, to), from);
        } else if (const int before = mask.PreviousEditable(caret); before >= 0) {
            showMasked(mask.Delete(shown, before, before + 1), before);
        }
        return true;
    }
    case Qt::Key_Delete: {
        if (selected) {
            if (shift) {
                QClipboard* clipboard = QApplication::clipboard();
                clipboard->clear();
                clipboard->setText(selectedText());
            }
            showMasked(mask.Delete(shown, from, to), from);
        } else if (const int at = mask.NextEditable(caret); at >= 0) {
            showMasked(mask.Delete(shown, at, at + 1), caret);
        }
        return true;
    }
    case Qt::Key_Insert:
        if (shift) {
            // Pasted as the grid pastes into its current cell.
            if (m_grid)
                m_grid->PasteClipboard();
        } else if (m_insertMode) {
            *m_insertMode = !*m_insertMode;
        }
        return true;
    default:
        break;
    }
    // Typing in insert mode pushes the group's characters on.
    const QString typed = event.text();
    if (!m_insertMode || !*m_insertMode || typed.isEmpty() || typed.at(0).unicode() < 0x20 || typed.at(0).unicode() == 0x7F)
        return false;
    const QChar c = m_grid ? m_grid->ApplyCellCaseRule(typed.at(0), false) : typed.at(0);
    const QString base = selected ? mask.Delete(shown, from, to) : shown;
    const int at = mask.NextEditable(from);
    if (at < 0 || !mask.Accepts(at, c))
        return true;
    const int next = mask.NextEditable(at + 1);
    showMasked(mask.Put(base, at, c, true), next < 0 ? mask.Size() : next);
    return true;
}

void xfSubfileCellEditor::keyPressEvent(QKeyEvent* event)
{
    if (m_grid && m_grid->OnCellEditorKey(*this, *event, m_mask))
        return;
    if (m_mask && maskKey(*event))
        return;
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).unicode() >= 0x20 && typed.at(0).unicode() != 0x7F
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable && m_grid) {
        // The mask control does not echo typed characters.
        const QChar converted = m_grid->ApplyCellCaseRule(typed.at(0), !m_mask);
        if (converted != typed.at(0)) {
            QKeyEvent upper(event->type(), event->key(), event->modifiers(), QString(converted),
                            event->isAutoRepeat(), ushort(event->count()));
            QLineEdit::keyPressEvent(&upper);
            event->setAccepted(upper.isAccepted());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

QLineEdit* xfSubfileEditControl::NewLineEdit(QWidget* parent) const
{
    return new xfSubfileCellEditor(m_grid, false, parent);
}

QLineEdit* xfSubfileMaskEditControl::NewLineEdit(QWidget* parent) const
{
    return new xfSubfileCellEditor(m_grid, true, parent);
}

QWidget* xfSubfileMaskEditControl::CreateEditor(QWidget* parent, const CellStyle& style) const
{
    QWidget* editor = CellMaskEdit::CreateEditor(parent, style);
    if (auto* cell = qobject_cast<xfSubfileCellEditor*>(editor))
        cell->SetKitMask(style.GetMask(), &m_insertMode);
    return editor;
}

bool xfSubfileMaskEditControl::SetControlText(GridView& grid, int row, int col, const QString& text,
                                              const CellStyle& style) const
{
    (void)grid;
    return m_grid && m_grid->SetMaskCellText(row, col, text, style);
}

bool xfSubfileMaskEditControl::GetControlText(const CellStyle& style, QString& shown) const
{
    if (!CellMaskEdit::GetControlText(style, shown))
        return false;
    const QString& mask = style.GetMask();
    const qsizetype semicolon = mask.indexOf(QLatin1Char(';'));
    if (xfGetEnvironment()->m_columnSeparatorEntry && semicolon >= 0 && semicolon + 1 < mask.size())
        shown.remove(mask.at(semicolon + 1));
    return true;
}
