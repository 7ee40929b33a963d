#pragma once

#include "subfile/grid/CellControl.h"

// The header cell of the subfile grids (control 10009): a raised face with
// the caption centred and wrapped over the cell. Its tip is the column's
// heading with "//" read as a blank; the grid puts it in the cell's style
// when the column's field has a heading.
class xfSubfileHeaderControl : public CellHeader
{
public:
    void Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
              const QStyleOptionViewItem& option) const override;

    // The tip of a heading: "group//caption" reads "group caption".
    static QString TipText(const QString& heading);
};
