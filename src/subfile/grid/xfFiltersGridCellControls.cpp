/*
 * Supplies an in-place editor whose form depends on a list asked for at creation, and a cell drawn
 * as plain text. An empty list gives a line edit, any other an editable combo box. The value
 * setter and getter find out which form they were handed by casting the widget, so a new editor
 * type must be added to both.
 */
#include "subfile/grid/xfFiltersGridCellControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

xfFiltersGridComboControl::xfFiltersGridComboControl(ListProvider provider)
    : m_provider(std::move(provider))
{
}

QStringList xfFiltersGridComboControl::FillListBox(const CellStyle& style) const
{
    // Calling an empty std::function would throw, so a missing provider counts as an empty list.
    return m_provider ? m_provider(style) : QStringList();
}

QWidget* xfFiltersGridComboControl::CreateEditor(QWidget* parent, const CellStyle& style) const
{
    const QStringList list = FillListBox(style);
    if (list.isEmpty()) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("filterEdit"));
        edit->setFrame(false);
        if (style.GetMaxLength() > 0)
            edit->setMaxLength(style.GetMaxLength());
        if (style.Has(CellStyle::HasFont))
            edit->setFont(style.GetFont());
        return edit;
    }
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("filterCombo"));
    combo->setEditable(true);
    // Without this, Enter on typed text would add it to the drop-down.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFrame(false);
    if (style.Has(CellStyle::HasFont))
        combo->setFont(style.GetFont());
    combo->addItems(list);
    // The line edit exists only once the combo is editable, so this must follow setEditable.
    if (style.GetMaxLength() > 0 && combo->lineEdit())
        combo->lineEdit()->setMaxLength(style.GetMaxLength());
    return combo;
}

void xfFiltersGridComboControl::SetEditorValue(QWidget* editor, const CellStyle& style) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int index = combo->findText(style.GetValue(), Qt::MatchExactly);
        if (index >= 0)
            combo->setCurrentIndex(index);
        // Must come after setCurrentIndex, which overwrites the edit text. A value not in the list
        // is still shown and read back by GetEditorValue.
        combo->setEditText(style.GetValue());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(style.GetValue());
    }
}

QString xfFiltersGridComboControl::GetEditorValue(QWidget* editor) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->currentText();
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // A null editor or another widget type yields an empty string.
    return edit ? edit->text() : QString();
}

void xfFiltersGridDateControl::Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
                                    const QStyleOptionViewItem& option) const
{
    DrawBackground(painter, rect, style, option);
    // The cell's condition when it has one, else its choice.
    const QString text = style.GetValue().isEmpty() && !style.GetChoices().isEmpty() ? style.GetChoices().first()
                                                                                    : style.GetValue();
    // The fallback is only drawn; the style's value stays empty.
    DrawText(painter, rect, style, text);
}
