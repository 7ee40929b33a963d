#include "subfile/grid/xfSubfileEditControl.h"

#include "environment/xf400EnvironmentControl.h"
#include "subfile/xfSubfileControl.h"

#include <QKeyEvent>

xfSubfileCellEditor::xfSubfileCellEditor(xfSubfileControl* grid, bool mask, QWidget* parent)
    : QLineEdit(parent)
    , m_grid(grid)
    , m_mask(mask)
{
}

void xfSubfileCellEditor::keyPressEvent(QKeyEvent* event)
{
    if (m_grid && m_grid->OnCellEditorKey(*this, *event, m_mask))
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
