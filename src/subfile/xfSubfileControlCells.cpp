// Cell values of the subfile grid: mapping, composition and commit.
#include "subfile/xfSubfileControl.h"

#include "model/xfFieldModel.h"
#include "model/xfSubfileModel.h"

int xfSubfileControl::GetRecordIndex(int row, int col)
{
    (void)col;
    return row - 1;
}

int xfSubfileControl::GetFieldIndex(int row, int col)
{
    (void)row, (void)col;
    return -1;
}

int xfSubfileControl::FindColumnOfField(int field)
{
    (void)field;
    return -1;
}

int xfSubfileControl::FindCellOfField(int& row, int& col, int field, int record)
{
    (void)field, (void)record;
    row = col = -1;
    return -1;
}

bool xfSubfileControl::GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type)
{
    return xfGridWnd::GetStyleRowCol(row, col, style, modifyType, type);
}

bool xfSubfileControl::StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type)
{
    (void)row, (void)col, (void)style, (void)modifyType, (void)type;
    return false;
}

void xfSubfileControl::ApplyStyleOnly(int row, int col, CellStyle& style)
{
    (void)row, (void)col, (void)style;
}

void xfSubfileControl::ComposeDataCellStyle(xfFieldModel* column, CellStyle& style, xfFieldModel* cell, int row)
{
    (void)column, (void)style, (void)cell, (void)row;
}

int xfSubfileControl::ApplyCellAttributes(int row, int col, xfSubfileModel* model, int recordIndex,
                                          xfSubfileRow* record, int fieldIndex, xfFieldModel* cell,
                                          xfFieldModel* column, CellStyle& style, int header)
{
    (void)row, (void)col, (void)model, (void)recordIndex, (void)record, (void)fieldIndex, (void)cell, (void)column,
        (void)style, (void)header;
    return 0;
}

int xfSubfileControl::ApplyCellValue(int row, int col, xfSubfileModel* model, int recordIndex, xfSubfileRow* record,
                                     int fieldIndex, xfFieldModel* cell, xfFieldModel* column, CellStyle& style,
                                     int header)
{
    (void)row, (void)col, (void)model, (void)recordIndex, (void)record, (void)fieldIndex, (void)cell, (void)column,
        (void)style, (void)header;
    return 0;
}

QString xfSubfileControl::ReadCellTextFile(xfFieldModel* cell)
{
    (void)cell;
    return {};
}

int xfSubfileControl::CommitCell(int row, int col)
{
    (void)row, (void)col;
    return 1;
}

void xfSubfileControl::OnModifyCell(int row, int col)
{
    (void)row, (void)col;
}

int xfSubfileControl::IsFieldOptionInEffect(unsigned bit, int condition, xfFieldModel* cell, xfFieldModel* column,
                                            xfSubfileRow* record, int strict, int mustHold)
{
    (void)bit, (void)condition, (void)cell, (void)column, (void)record, (void)strict, (void)mustHold;
    return 0;
}

void xfSubfileControl::SortByColumn(int col)
{
    (void)col;
}

int xfSubfileControl::LoadRowMarksFromFile(const QString& path)
{
    (void)path;
    return 0;
}

int xfSubfileControl::GetCellFieldModel(const std::vector<xfCommandParameter>& rule, int row, int col,
                                        QStringList& values, const QString* fieldName, int rangeTest, int noDefault)
{
    (void)rule, (void)row, (void)col, (void)values, (void)fieldName, (void)rangeTest, (void)noDefault;
    return 0;
}
