/*
 * Carries a value edited in a group row down to the data rows of that group. The group's extent is
 * not stored: it is the run of rows after rowIndex whose key field has the same text as the group
 * row's, which relies on the rows being in grid order.
 */
#include "model/xfSubfileModel.h"

#include "model/xfSubfileRow.h"
#include "model/xfSubfileRows.h"

// The explicitly set key wins; otherwise the first grouping field is the key, and an empty answer
// makes PropagateGroupValue do nothing.
QString xfSubfileModel::GetGroupKeyFieldName() const
{
    if (!m_groupKeyFieldName.isEmpty())
        return m_groupKeyFieldName;
    return m_groupFieldNames.isEmpty() ? QString() : m_groupFieldNames.first();
}

bool xfSubfileModel::IsGroupRow(const xfSubfileRow* row)
{
    return row && (row->m_folder != 0 || row->m_summary != 0);
}

void xfSubfileModel::PropagateGroupValue(xfSubfileRow* groupRow, xfFieldModel* cell, int rowIndex)
{
    const QString keyName = GetGroupKeyFieldName();
    if (!groupRow || !cell || keyName.isEmpty() || m_groupingFieldName.isEmpty())
        return;
    const xfFieldModel* groupKey = groupRow->FindField(keyName);
    if (!groupKey)
        return;
    const QString value = cell->GetValueText();
    const QString groupValue = groupKey->GetValueText();
    xfSubfileRows& rows = GetRows();
    for (int i = rowIndex + 1; i < rows.GetSize(); ++i) {
        xfSubfileRow* row = rows.GetAt(i);
        if (!row || row == groupRow)
            continue;
        // Summary rows inside a group carry no data of their own.
        if (row->m_summary)
            continue;
        // The first row with another key, or without the key field, ends the group.
        const xfFieldModel* key = row->FindField(keyName);
        if (!key || key->GetValueText() != groupValue)
            break;
        for (xfFieldModel* field : row->Fields()) {
            if (!field->IsName(m_groupingFieldName))
                continue;
            field->SetValue(value, false);
            field->SetChanged(1);
        }
        // Marks the row as changed, as its field is.
        row->m_status = QLatin1Char('C');
    }
}
