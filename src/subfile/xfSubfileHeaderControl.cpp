#include "subfile/xfSubfileHeaderControl.h"

#include <QPainter>

void xfSubfileHeaderControl::Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
                                  const QStyleOptionViewItem& option) const
{
    // A caption that does not fit on one line wraps onto the next.
    CellStyle shown = style;
    shown.SetWrapText(true);
    CellHeader::Draw(painter, rect, shown, option);
}

QString xfSubfileHeaderControl::TipText(const QString& heading)
{
    QString tip = heading;
    tip.replace(QLatin1String("//"), QLatin1String(" "));
    return tip.trimmed();
}
