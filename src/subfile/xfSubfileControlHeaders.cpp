// Column headers, covered cells and the header gestures of the subfile grid.
#include "subfile/xfSubfileControl.h"

#include "model/xfFieldModel.h"

xfGXCoveredCellPattern::xfGXCoveredCellPattern() = default;
xfGXCoveredCellPattern::~xfGXCoveredCellPattern() = default;

void xfGXCoveredCellPattern::Init(int rows, int cols, const int* pattern, int headerRows, int headerCols,
                                  const int* headerPattern)
{
    (void)rows, (void)cols, (void)pattern, (void)headerRows, (void)headerCols, (void)headerPattern;
}

void xfGXCoveredCellPattern::FillPoolWithPattern(int rows, int cols, std::vector<int>& copy, const int* pattern,
                                                 std::vector<GridRange>& pool)
{
    (void)rows, (void)cols, (void)copy, (void)pattern, (void)pool;
}

int xfGXCoveredCellPattern::GetRecordOfRow(int row) const
{
    (void)row;
    return -1;
}

int xfGXCoveredCellPattern::GetCellValue(int row, int col) const
{
    (void)row, (void)col;
    return -1;
}

int xfGXCoveredCellPattern::FindValue(int value, int& row, int& col) const
{
    (void)value;
    row = col = -1;
    return -1;
}

int xfGXCoveredCellPattern::GetRowOfValue(int value, int record, int& row, int& col) const
{
    (void)value, (void)record;
    row = col = -1;
    return -1;
}

bool xfGXCoveredCellPattern::GetSpan(int row, int col, GridRange& range) const
{
    (void)row, (void)col, (void)range;
    return false;
}

void xfSubfileControl::BuildColumnHeaders() {}

void xfSubfileControl::ResetCoveredHeaders()
{
    m_coveredHeaders.clear();
}

void xfSubfileControl::FitCaption(QString& caption, int widthPixels, int widthChars)
{
    (void)caption, (void)widthPixels, (void)widthChars;
}

QString xfSubfileControl::GetFieldHeading(xfFieldModel* field)
{
    (void)field;
    return {};
}

bool xfSubfileControl::StoreMoveCols(int first, int last, int destination, int flags)
{
    return xfGridWnd::StoreMoveCols(first, last, destination, flags);
}

bool xfSubfileControl::OnTrackColWidthEnd(int col, int width)
{
    (void)col, (void)width;
    m_colWidthTracking = 0;
    return true;
}
