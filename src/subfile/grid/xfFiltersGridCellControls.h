#pragma once

#include "subfile/grid/CellControl.h"

#include <QStringList>

#include <functional>

// The combo cell of the filter pane (control 10016): an editable combo box
// whose drop-down the grid fills when it opens (the values the column holds
// and one empty entry, the cell's text selected). Without a list (Pivora
// mode, where the condition dialog stands in) it is a plain editor.
class xfFiltersGridComboControl : public CellControl
{
public:
    // The drop-down of a cell (its style carries the grid column as user
    // data); an empty list gives the plain editor.
    using ListProvider = std::function<QStringList(const CellStyle& style)>;
    explicit xfFiltersGridComboControl(ListProvider provider);

    QWidget* CreateEditor(QWidget* parent, const CellStyle& style) const override;
    void SetEditorValue(QWidget* editor, const CellStyle& style) const override;
    QString GetEditorValue(QWidget* editor) const override;
    // The list the drop-down of `style`'s cell shows.
    QStringList FillListBox(const CellStyle& style) const;

private:
    ListProvider m_provider;
};

// The date cell of the filter pane in Pivora mode (control 10017): static
// text showing its choice; F8, "W" and a click open the condition dialog
// (the grid's OpenConditionDialog).
class xfFiltersGridDateControl : public CellControl
{
public:
    void Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
              const QStyleOptionViewItem& option) const override;
};
