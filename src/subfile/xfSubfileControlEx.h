#pragma once

#include "subfile/xfSubfileControl.h"

// The subfile grid the splitter pane of a subfile format creates: the
// flat arrangement with two header rows, group folders, tree rows and
// summary rows of the extended subfile model, local or host sorting, and
// the column header menu.
class xfSubfileControlEx : public xfSubfileControl
{
    Q_OBJECT
public:
    xfSubfileControlEx();
    ~xfSubfileControlEx() override;

    void SortByColumn(int col) override;
    int ApplyCellStyle(int row, int col, xfSubfileModel* model, int recordIndex, xfSubfileRow* record,
                       xfFieldModel* cell, xfFieldModel* column, CellStyle& style) override;
    void RecalcFlatGridLayout() override;
    int GetRecordIndex(int row, int col) override;
    int GetFieldIndex(int row, int col) override;
    int FindColumnOfField(int field) override;
    int FindCellOfField(int& row, int& col, int field, int record) override;
    bool GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type) override;
    bool StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type) override;
    bool StoreMoveCols(int first, int last, int destination, int flags) override;
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;

    // Creates what a derived grid needs beside the window; non-zero here.
    virtual int Create(xfFormatModel* format, xfFormatViewport* viewport);
    void ShowColumnMenu(int col, int x, int y);
    void HideSelectedColumn(int col);

    int m_treeColumnCount = 0;
    int m_headerCustomRecord = -1;
    int m_headerCustomColumn = -1;
    int m_hostSorting = 0;
    int m_columnMoving = 0;

protected:
    void OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers) override;
};
