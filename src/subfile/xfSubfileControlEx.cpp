#include "subfile/xfSubfileControlEx.h"

xfSubfileControlEx::xfSubfileControlEx() = default;
xfSubfileControlEx::~xfSubfileControlEx() = default;

void xfSubfileControlEx::SortByColumn(int col)
{
    xfSubfileControl::SortByColumn(col);
}

int xfSubfileControlEx::ApplyCellStyle(int row, int col, xfSubfileModel* model, int recordIndex, xfSubfileRow* record,
                                       xfFieldModel* cell, xfFieldModel* column, CellStyle& style)
{
    return xfSubfileControl::ApplyCellStyle(row, col, model, recordIndex, record, cell, column, style);
}

void xfSubfileControlEx::RecalcFlatGridLayout()
{
    xfSubfileControl::RecalcFlatGridLayout();
}

int xfSubfileControlEx::GetRecordIndex(int row, int col)
{
    return xfSubfileControl::GetRecordIndex(row, col);
}

int xfSubfileControlEx::GetFieldIndex(int row, int col)
{
    return xfSubfileControl::GetFieldIndex(row, col);
}

int xfSubfileControlEx::FindColumnOfField(int field)
{
    return xfSubfileControl::FindColumnOfField(field);
}

int xfSubfileControlEx::FindCellOfField(int& row, int& col, int field, int record)
{
    return xfSubfileControl::FindCellOfField(row, col, field, record);
}

bool xfSubfileControlEx::GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type)
{
    return xfSubfileControl::GetStyleRowCol(row, col, style, modifyType, type);
}

bool xfSubfileControlEx::StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type)
{
    return xfSubfileControl::StoreStyleRowCol(row, col, style, modifyType, type);
}

bool xfSubfileControlEx::StoreMoveCols(int first, int last, int destination, int flags)
{
    return xfSubfileControl::StoreMoveCols(first, last, destination, flags);
}

void xfSubfileControlEx::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    xfSubfileControl::OnUpdate(model, message);
}

int xfSubfileControlEx::Create(xfFormatModel* format, xfFormatViewport* viewport)
{
    (void)format, (void)viewport;
    return 1;
}

void xfSubfileControlEx::ShowColumnMenu(int col, int x, int y)
{
    (void)col, (void)x, (void)y;
}

void xfSubfileControlEx::HideSelectedColumn(int col)
{
    (void)col;
}

void xfSubfileControlEx::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    xfSubfileControl::OnLButtonClickedRowCol(row, col, modifiers);
}
