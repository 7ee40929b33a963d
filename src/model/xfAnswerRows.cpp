/*
 * Pairs each row's cells with the format fields at the same index and passes them to a callback.
 */
#include "model/xfAnswerRows.h"

#include "model/xfFieldModel.h"
#include "model/xfSubfileModelEx.h"

void xfForEachAnswerRow(xfSubfileModelEx& rows, const std::function<void(const xfAnswerRowCells&)>& take)
{
    const int columns = rows.GetFormatFieldCount();
    const auto& all = rows.GetAllRows();
    xfAnswerRowCells cells;
    for (int r = 0; r < all.GetSize(); ++r) {
        xfSubfileRow* row = all.GetAt(r);
        if (!row)
            continue;
        // The list is reused, so `take` must copy what it keeps.
        cells.clear();
        // Stopping at the shorter count covers rows with fewer fields than columns.
        for (int i = 0; i < columns && i < row->GetFieldCount(); ++i) {
            const xfFieldModel* column = rows.GetFormatField(i);
            xfFieldModel* cell = row->GetField(i);
            if (column && cell && !column->IsHidden())
                cells.append({column->m_Name, cell->GetValue()});
        }
        take(cells);
    }
}
