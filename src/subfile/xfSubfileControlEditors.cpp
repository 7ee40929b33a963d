// The grid's side of its cell editors (the case rule, the keys that stay
// with the grid, the check of a value when its editor is left, a click
// into an edit cell) and of the popup calculator of numeric cells.
#include "subfile/xfSubfileControl.h"
#include "subfile/grid/xfSubfileExtComboControl.h"

#include "controls/xfCalcolatrice.h"
#include "controls/xfFieldControlServices.h"
#include "environment/xf400EnvironmentControl.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfEditCode.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "queries/core/xfJobModel.h"
#include "subfile/grid/GridDelegate.h"
#include "subfile/grid/xfSubfileEditControl.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportEvents.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

namespace {

constexpr int kNonDisplayIndex = 3;

// Whether a mask editor holds nothing but the mask's separators and
// prompts.
bool holdsNoEntry(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

QChar xfSubfileControl::ApplyCellCaseRule(QChar typed, bool speak)
{
    int row = -1;
    int col = -1;
    NavigationCell cell;
    if (!GetCurrentCell(row, col) || !GetNavigationCell(row, col, cell))
        return typed;
    QChar converted = typed;
    if (!cell.column->IsLowerCaseAllowed() && !typed.isUpper())
        converted = typed.toUpper();
    if (speak && !IsFieldOptionInEffect(xfBaseModel::DspND, kNonDisplayIndex, cell.cell, cell.column, cell.row, 1, 1))
        xfGetFieldControlServices().SpeakCharacter(converted, cell.column);
    return converted;
}

bool xfSubfileControl::RefusedByKeyboardShift(const QKeyEvent& key) const
{
    if (!m_formatViewport)
        return false;
    xfViewportMessage message;
    if (!xfMessageFromEvent(&key, message) || message.message != xfWM_KEYDOWN)
        return false;
    // The form's filter finds this grid through the form window it lies in
    // and reads the field of its current cell.
    auto* format = dynamic_cast<xfFormatModel*>(GetModel());
    auto* job = format ? dynamic_cast<xfJobModel*>(format->GetJobModelLink()) : nullptr;
    return xfFormatViewport::FilterKeyByShift(m_formatViewport->GetFormWindowViewport(), int(message.wParam),
                                              message.ShiftDown(), job)
           != 0;
}

void xfSubfileControl::PassEditorKey(QLineEdit& editor, const QKeyEvent& key)
{
    // The edit of a combo cell is a part of the open editor.
    QWidget* open = Delegate().GetOpenEditor();
    if (key.key() == Qt::Key_Escape && open && (&editor == open || editor.parentWidget() == open))
        closeEditor(open, QAbstractItemDelegate::RevertModelCache);
    // The grid's key processing moves the current cell; the editor closes
    // on the way.
    QKeyEvent forwarded(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), ushort(key.count()));
    QCoreApplication::sendEvent(this, &forwarded);
}

void xfSubfileControl::ShowCurrentCell()
{
    int row = -1;
    int col = -1;
    if (GetCurrentCell(row, col))
        scrollTo(Model().index(row, col));
}

bool xfSubfileControl::ValidateEditorText(int row, int col, const QString& text, bool changed)
{
    xfSubfileModel* model = GetSubfileModel();
    NavigationCell cell;
    if (!model || !changed || !GetNavigationCell(row, col, cell))
        return true;
    xfFieldModel* column = cell.column;
    auto* editor = openCellEditor();
    if (editor && editor->IsMaskEditor() && holdsNoEntry(text))
        return true;
    // The field's rules run on a value the user typed.
    const int pending = column->m_rulesPending;
    column->m_rulesPending = 1;
    const int result = column->Validate(text, 1);
    column->m_rulesPending = pending;
    if (result == xfFieldModel::Accepted)
        return true;
    m_checkingEditor = 1;
    QString message;
    column->GetValidationMessage(result, message);
    if (!message.isEmpty())
        xfShowMessageBox(this, message, xfMbOk | xfMbIconError);
    if (editor)
        editor->clear();
    m_checkingEditor = 0;
    // Back on the cell once the move that left it has ended, its editor
    // open and empty.
    QMetaObject::invokeMethod(
        this,
        [this, row, col] {
            SetCurrentCell(row, col, 2);
            if (!IsEditing())
                edit(Model().index(row, col));
            if (auto* open = openCellEditor())
                open->clear();
        },
        Qt::QueuedConnection);
    return false;
}

bool xfSubfileControl::SetMaskCellText(int row, int col, const QString& text, const CellStyle& style)
{
    NavigationCell cell;
    if (!GetNavigationCell(row, col, cell) || !cell.cell)
        return false;
    if (!isEnabled() || style.GetReadOnly() || !style.GetEnabled())
        return false;
    QString value = text;
    if (style.GetMaxLength() > 0 && value.size() > style.GetMaxLength())
        value.truncate(style.GetMaxLength());
    // Stored as the mask shows it, so that a value with or without the
    // mask's separators is the same value; one that the mask cannot show
    // is refused.
    QString shown;
    if (!value.isEmpty()
        && (!GridMaskedText(style.GetMask(), value, shown) || !GridMaskText(style.GetMask()).Fits(shown)))
        return false;
    auto* editor = qobject_cast<xfSubfileCellEditor*>(Delegate().GetOpenEditor());
    const QModelIndex open = Delegate().GetOpenEditorIndex();
    const bool editing = editor && open.row() == row && open.column() == col;
    // An empty text only empties the editor: the record keeps its value.
    if (shown.isEmpty()) {
        if (editing)
            editor->clear();
        return true;
    }
    if (!StoreCellValue(row, col, shown))
        return false;
    if (editing) {
        editor->setText(shown);
        editor->setModified(true);
    }
    OnModifyCell(row, col);
    RedrawRowCol(row, col, row, col);
    return true;
}

void xfSubfileControl::commitData(QWidget* editor)
{
    // A refusal being reported takes nothing (the message box took the
    // focus from the editor); an overlay's editor is the overlay's.
    if (m_checkingEditor || !OwnsEditor(editor))
        return;
    auto* cellEditor = qobject_cast<xfSubfileCellEditor*>(editor);
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && !cellEditor)
        cellEditor = qobject_cast<xfSubfileCellEditor*>(combo->lineEdit());
    const QModelIndex index = Delegate().GetOpenEditorIndex();
    if (cellEditor && editor == Delegate().GetOpenEditor() && index.isValid()
        && !ValidateEditorText(index.row(), index.column(), cellEditor->text(), cellEditor->isModified()))
        return;
    xfGridWnd::commitData(editor);
}

void xfSubfileControl::mouseReleaseEvent(QMouseEvent* event)
{
    xfGridWnd::mouseReleaseEvent(event);
    int row = -1;
    int col = -1;
    int currentRow = -1;
    int currentCol = -1;
    const QPoint point = event->position().toPoint();
    // A click that extends or toggles a selection starts no editing.
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier || IsEditing()
        || !HitTest(point, row, col)
        || !GetCurrentCell(currentRow, currentCol) || currentRow != row || currentCol != col)
        return;
    const CellStyle style = Model().GetCellStyle(row, col);
    if (style.GetControl() == ExtComboControlId && m_extCombo) {
        m_extCombo->OnClick(row, col, point.x());
        return;
    }
    NavigationCell cell;
    if (style.GetControl() != EditControlId || style.GetReadOnly() || !style.GetEnabled()
        || !GetNavigationCell(row, col, cell))
        return;
    edit(Model().index(row, col));
    auto* editor = qobject_cast<QLineEdit*>(Delegate().GetOpenEditor());
    if (!editor)
        return;
    // A value that fills the field is selected whole; into a shorter one
    // the caret goes where the click was.
    if (editor->text().size() == cell.column->GetInputLength()) {
        editor->selectAll();
    } else {
        editor->deselect();
        editor->setCursorPosition(editor->cursorPositionAt(editor->mapFrom(viewport(), point)));
    }
    if (!editor->hasFocus())
        editor->setFocus(Qt::MouseFocusReason);
}

// --- popup calculator -------------------------------------------------------------------

void xfSubfileControl::ShowCalculator()
{
    NavigationCell cell;
    if (!isEnabled() || !GetNavigationCell(m_currentRow, m_currentCol, cell))
        return;
    xfFieldModel* column = cell.column;
    const int kind = column->GetControlType();
    if (column->Def().m_DataType != QLatin1Char('N') || !(kind == 1 || kind == 45))
        return;
    const QString text = IsEditing() ? GetEditorText() : Model().GetCellStyle(m_currentRow, m_currentCol).GetValue();
    const int length = column->Def().m_Length;
    const int decimals = column->Def().m_Decimals;
    const double value = xfParseEditedNumber(text, length, decimals, xfGetEnvironment()->GetDecimalSeparator());
    const QRect rect = visualRect(Model().index(m_currentRow, m_currentCol));
    auto* calculator = new xfCalcolatrice(viewport());
    calculator->SetTarget([this](const QString& formatted) { ApplyCalculatorResult(formatted); }, length, decimals);
    calculator->Popup(QRect(viewport()->mapToGlobal(rect.topLeft()), rect.size()), value);
}

void xfSubfileControl::ApplyCalculatorResult(const QString& formatted)
{
    xfSubfileModel* model = GetSubfileModel();
    // The cell that is current now (it may have moved while the popup was
    // open).
    UpdateCurrentRecordPosition();
    if (!model || m_currentRecord < 0 || m_currentRow <= 0 || m_currentCol <= 0)
        return;
    NavigationCell cell;
    if (!GetNavigationCell(m_currentRow, m_currentCol, cell) || !cell.cell)
        return;
    // An editor open on the cell would give its old text back.
    if (QWidget* editor = Delegate().GetOpenEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    // Through the cell's edit and back, as a typed value is stored.
    QString shown;
    model->FormatCellValue(shown, formatted, -1, cell.column, nullptr);
    writeCellText(m_currentRow, m_currentCol, shown.trimmed(), false);
    RedrawRowCol(m_currentRow, m_currentCol, m_currentRow, m_currentCol);
}

// --- the simple combo cell ---------------------------------------------------------------------

xfSubfileCellEditor* xfSubfileControl::openCellEditor()
{
    QWidget* open = Delegate().GetOpenEditor();
    if (auto* combo = qobject_cast<QComboBox*>(open))
        return qobject_cast<xfSubfileCellEditor*>(combo->lineEdit());
    return qobject_cast<xfSubfileCellEditor*>(open);
}

bool xfSubfileControl::IsAutoEnterCell(int row, int col)
{
    NavigationCell cell;
    return GetNavigationCell(row, col, cell) && cell.row && (cell.column->m_checkFlags & xfFieldModel::CheckER)
           && cell.column->IsAutoEnter(&cell.row->m_indicators);
}

void xfSubfileControl::OnComboListLeft(const QString& text)
{
    int row = -1;
    int col = -1;
    NavigationCell cell;
    if (!GetCurrentCell(row, col) || !GetNavigationCell(row, col, cell) || !cell.row || !cell.cell
        || !IsAutoEnterCell(row, col))
        return;
    cell.row->SetFieldValue(cell.cell, text, true);
    SubmitEnter();
}
