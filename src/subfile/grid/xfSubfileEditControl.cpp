/*
 * Decides for each key typed into a subfile cell whether the grid, the caret code here or the line
 * edit acts on it. A key press enters at event(), where routeKey() picks the route; what stays
 * with the editor goes on to keyPressEvent(), which filters it, offers it to the mask code,
 * applies the case rule and leaves the rest to QLineEdit. The control classes at the end create
 * these editors. Mask editors work by place numbers in the kit mask, and share one insert switch
 * through a pointer into their control.
 */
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

// The switch is kept as a pointer, not copied, so the flag must outlive the editor. Until it is
// set, Insert changes nothing and typing falls through to the line edit.
void xfSubfileCellEditor::SetKitMask(const QString& kitMask, bool* insertMode)
{
    m_kitMask = kitMask;
    m_insertMode = insertMode;
}

void xfSubfileCellEditor::showMasked(const QString& shown, int caret)
{
    // setText() moves the caret to the end and clears the modified flag, so both are set after it.
    setText(shown);
    setCursorPosition(caret);
    setModified(true);
}

bool xfSubfileCellEditor::maskKey(QKeyEvent& event)
{
    const GridMaskText mask(m_kitMask);
    const QString shown = displayText();
    // Mask places are used as indexes into the shown text, which holds only while both have the
    // same length. Otherwise the key is left to keyPressEvent().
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
        // End goes behind the last input place: with input places 0 to 7 it is 8. A mask without
        // input places gives 0 for Home and its full size for End.
        const int target = event.key() == Qt::Key_Home ? qMax(0, first) : (last < 0 ? mask.Size() : last + 1);
        if (shift) {
            // The selection grows from its fixed end.
            const int anchor = selected ? (caret == from ? to : from) : caret;
            // A negative length selects backwards and leaves the caret at the target: anchor 5 and
            // target 0 select places 0 to 4 with the caret at 0.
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
            // The place emptied is the nearest input place before the caret, so fixed characters
            // are stepped over. With none left the key still counts as handled, or the line edit
            // would delete a character of the mask.
            showMasked(mask.Delete(shown, before, before + 1), before);
        }
        return true;
    }
    case Qt::Key_Delete: {
        if (selected) {
            if (shift) {
                QClipboard* clipboard = QApplication::clipboard();
                clipboard->clear();
                // Copied before showMasked(), whose setText() drops the selection.
                clipboard->setText(selectedText());
            }
            showMasked(mask.Delete(shown, from, to), from);
        } else if (const int at = mask.NextEditable(caret); at >= 0) {
            // The caret stays where it was, unlike with Backspace.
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
    // Overwrite typing and control characters are not handled here: false sends them on through
    // keyPressEvent() to the line edit.
    if (!m_insertMode || !*m_insertMode || typed.isEmpty() || typed.at(0).unicode() < 0x20 || typed.at(0).unicode() == 0x7F)
        return false;
    const QChar c = m_grid ? m_grid->ApplyCellCaseRule(typed.at(0), false) : typed.at(0);
    // The selection is emptied in a copy only. If the character is refused below, the key is
    // swallowed and the shown text and its selection stay as they were.
    const QString base = selected ? mask.Delete(shown, from, to) : shown;
    const int at = mask.NextEditable(from);
    if (at < 0 || !mask.Accepts(at, c))
        return true;
    // The caret skips fixed characters: with input places 0, 1, 3 and 4, typing at 1 puts it at 3,
    // and typing at 4 puts it at 5, behind the text.
    const int next = mask.NextEditable(at + 1);
    showMasked(mask.Put(base, at, c, true), next < 0 ? mask.Size() : next);
    return true;
}

namespace {

// Keys a cell editor never keeps: they move the current cell or go to the
// host.
bool isGridKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return key >= Qt::Key_F1 && key <= Qt::Key_F24;
    }
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

bool xfSubfileCellEditor::event(QEvent* event)
{
    // Every key of the editor passes here before the line edit sees it,
    // Tab and Enter included.
    if (event->type() != QEvent::KeyPress || !m_grid)
        return QLineEdit::event(event);
    auto* key = static_cast<QKeyEvent*>(event);
    m_grid->ShowCurrentCell();
    switch (routeKey(*key)) {
    case KeyRoute::Grid:
        m_grid->PassEditorKey(*this, *key);
        return true;
    case KeyRoute::Done:
        return true;
    case KeyRoute::Editor:
        break;
    }
    return QLineEdit::event(event);
}

// The order of the tests matters. Ctrl and Alt are looked at before the grid's keys, so Alt with a
// function key stays with the editor, as does Ctrl+Tab without a mask. Shift is not tested before
// isGridKey(), so shifted function keys still go to the grid.
xfSubfileCellEditor::KeyRoute xfSubfileCellEditor::routeKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const int code = event.key();
    // The edit control keeps Ctrl+C, Ctrl+Z ... for its text.
    if (modifiers & Qt::ControlModifier)
        return m_mask || isArrow(code) ? KeyRoute::Grid : KeyRoute::Editor;
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return KeyRoute::Editor;
    if (isGridKey(code))
        return KeyRoute::Grid;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (code) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Shift extends the selection as the line edit does.
        return shift ? KeyRoute::Editor : moveAcross(code == Qt::Key_Right);
    case Qt::Key_Up:
    case Qt::Key_Down:
        return moveLine(code == Qt::Key_Down);
    default:
        return KeyRoute::Editor;
    }
}

xfSubfileCellEditor::KeyRoute xfSubfileCellEditor::moveAcross(bool right)
{
    const QString shown = displayText();
    const GridMaskText mask(m_kitMask);
    const bool masked = m_mask && !m_kitMask.isEmpty() && mask.Size() == shown.size();
    const int caret = cursorPosition();
    if (hasSelectedText()) {
        // The caret goes to the selection's start or end (with a mask, to
        // the input place there), whatever the desktop's keyboard scheme.
        const int edge = right ? selectionEnd() : selectionStart();
        const int at = masked ? mask.NextEditable(edge) : edge;
        // No input place at or after the edge puts the caret behind the last one. Without a mask
        // the edge itself is used and is not negative.
        setCursorPosition(at < 0 ? mask.LastEditable() + 1 : at);
        return KeyRoute::Done;
    }
    if (!masked) {
        const bool edge = right ? caret >= shown.size() : caret <= 0;
        return edge ? KeyRoute::Grid : KeyRoute::Editor;
    }
    if (!right) {
        const int before = mask.PreviousEditable(caret);
        if (before < 0)
            return KeyRoute::Grid;
        setCursorPosition(before);
        return KeyRoute::Done;
    }
    // From the place the caret is on to the next one, or behind the last.
    const int place = mask.NextEditable(caret);
    // Right on the last input place first moves behind it; only the next Right finds no place and
    // leaves the cell.
    if (place < 0)
        return KeyRoute::Grid;
    const int next = mask.NextEditable(place + 1);
    setCursorPosition(next < 0 ? mask.LastEditable() + 1 : next);
    return KeyRoute::Done;
}

xfSubfileCellEditor::KeyRoute xfSubfileCellEditor::moveLine(bool down)
{
    // The text itself: the shown one has its line breaks as blanks.
    const QString shown = text();
    const int caret = cursorPosition();
    // A search from -1 would start at the end of the text, hence the test for caret 0. A break
    // that is not found gives -1, and adding 1 makes it the start of the first line.
    const int start = caret > 0 ? int(shown.lastIndexOf(QLatin1Char('\n'), caret - 1)) + 1 : 0;
    const int column = caret - start;
    if (!down) {
        if (start == 0)
            return KeyRoute::Grid;
        // The search starts before the break that ends the line above. Start 1 means that line is
        // empty, and start - 2 would again be -1.
        const int above = start >= 2 ? int(shown.lastIndexOf(QLatin1Char('\n'), start - 2)) + 1 : 0;
        // A shorter line stops the caret at its end: in "AB\nCDE" with the caret at 6 the column
        // is 3, and Up goes to 2, behind the B.
        setCursorPosition(qMin(above + column, start - 1));
        return KeyRoute::Done;
    }
    const int end = int(shown.indexOf(QLatin1Char('\n'), caret));
    if (end < 0)
        return KeyRoute::Grid;
    const int after = int(shown.indexOf(QLatin1Char('\n'), end + 1));
    setCursorPosition(qMin(end + 1 + column, after < 0 ? int(shown.size()) : after));
    return KeyRoute::Done;
}

void xfSubfileCellEditor::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).unicode() >= 0x20 && typed.at(0).unicode() != 0x7F
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Tested before the mask and the case rule, so a refused character reaches neither. Accepting
    // the event keeps it from passing on to the parent widget.
    if (printable && m_grid && m_grid->RefusedByKeyboardShift(*event)) {
        event->accept();
        return;
    }
    if (m_mask && maskKey(*event))
        return;
    if (printable && m_grid) {
        // The mask control does not echo typed characters.
        const QChar converted = m_grid->ApplyCellCaseRule(typed.at(0), !m_mask);
        if (converted != typed.at(0)) {
            // The converted character travels in a new event with the same key and modifiers. Its
            // accepted state is copied back because Qt looks at the original event.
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
    // Without the mask flag the editor keeps Ctrl keys other than the arrows and never calls
    // maskKey().
    return new xfSubfileCellEditor(m_grid, false, parent);
}

QLineEdit* xfSubfileMaskEditControl::NewLineEdit(QWidget* parent) const
{
    return new xfSubfileCellEditor(m_grid, true, parent);
}

QWidget* xfSubfileMaskEditControl::CreateEditor(QWidget* parent, const CellStyle& style) const
{
    QWidget* editor = CellMaskEdit::CreateEditor(parent, style);
    // The switch belongs to the control, so each mask editor made here sees the same typing mode.
    // It is mutable because this const method hands out a writable pointer to it.
    if (auto* cell = qobject_cast<xfSubfileCellEditor*>(editor))
        cell->SetKitMask(style.GetMask(), &m_insertMode);
    return editor;
}

bool xfSubfileMaskEditControl::SetControlText(GridView& grid, int row, int col, const QString& text,
                                              const CellStyle& style) const
{
    (void)grid;
    // The grid does the work whether or not an editor is open; without a grid the paste reports
    // false.
    return m_grid && m_grid->SetMaskCellText(row, col, text, style);
}

bool xfSubfileMaskEditControl::GetControlText(const CellStyle& style, QString& shown) const
{
    if (!CellMaskEdit::GetControlText(style, shown))
        return false;
    const QString& mask = style.GetMask();
    const qsizetype semicolon = mask.indexOf(QLatin1Char(';'));
    // The character behind the semicolon is the prompt, and each occurrence of it is removed: with
    // ";_" at the mask's end, "12__" is shown as "12". A mask that ends at the semicolon names no
    // prompt and changes nothing.
    if (xfGetEnvironment()->m_columnSeparatorEntry && semicolon >= 0 && semicolon + 1 < mask.size())
        shown.remove(mask.at(semicolon + 1));
    return true;
}
