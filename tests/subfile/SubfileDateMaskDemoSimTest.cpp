// The demo customer list's order dates: output date cells of the mask
// control, drawn through their mask with the field's separator.
#include "SubfileGridDemoSupport.h"

#include "subfile/grid/CellControl.h"
#include "subfile/grid/GridDelegate.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

using SubfileDateMaskDemo = CustomerListGridTest;

TEST_F(SubfileDateMaskDemo, TheOrderDatesAreDrawnThroughTheirMask)
{
    const int col = columnOf("DATE");
    ASSERT_GT(col, 0);
    for (int record = 0; record < 3 && record < model->GetRowCount(); ++record) {
        const int row = record + 2;
        const CellStyle style = grid->Model().GetCellStyle(row, col);
        EXPECT_EQ(style.GetControl(), int(xfSubfileControl::DateMaskControlId));
        EXPECT_TRUE(style.GetReadOnly());
        // The value without separators, the mask with them: drawn as the
        // model holds the date.
        QString masked;
        ASSERT_TRUE(GridMaskedText(style.GetMask(), style.GetValue(), masked)) << style.GetValue().toStdString();
        EXPECT_EQ(masked, model->GetCellField(record, col - 1)->GetValue().trimmed()) << record;

        const QSize size = grid->visualRect(grid->Model().index(row, col)).size();
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), size);
        QImage drawn(size, QImage::Format_ARGB32);
        drawn.fill(Qt::white);
        QImage expected = drawn;
        QPainter painter(&drawn);
        grid->Delegate().PaintCell(painter, option.rect, style, option);
        painter.end();
        CellStyle plain = style;
        plain.SetControl(GridControlId::StaticText).SetValue(masked);
        QPainter reference(&expected);
        grid->Delegate().PaintCell(reference, option.rect, plain, option);
        reference.end();
        EXPECT_EQ(drawn, expected) << record;
    }
}

} // namespace
