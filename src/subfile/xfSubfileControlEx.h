#pragma once

#include "subfile/xfSubfileControl.h"

#include <memory>
#include <utility>

class QMenu;
class QTableView;
class xfSubfileModelEx;

// The subfile grid the splitter pane of a subfile format creates: the
// flat arrangement with two header rows, group folders, tree rows and
// summary rows of the extended subfile model, local or host sorting, and
// the column header menu.
//
// Grid rows in the flat arrangement: rows 0 and 1 are the header band,
// record n is row n + 2, one closing row (or the filler block) follows.
// Grid column c shows model column c - 1; column 0 holds the row headers.
class xfSubfileControlEx : public xfSubfileControl
{
    Q_OBJECT
public:
    // Interior of the closing row after the records.
    static constexpr QRgb kClosingRowInterior = 0xFFE8F7FF;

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
    int GetFirstRowOfRecord(int record) override;
    // Two header rows: the shading reads the row one above.
    int GetShadingRow(int row) override { return m_flatArrangement ? row - 1 : row; }
    bool GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type) override;
    bool StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type) override;
    bool StoreMoveCols(int first, int last, int destination, int flags) override;
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;

    // Creates what a derived grid needs beside the window; non-zero here.
    virtual int Create(xfFormatModel* format, xfFormatViewport* viewport);
    // The header menu of a column (a column header other than column 0):
    // built, tracked at the screen point, its choice carried out.
    void ShowColumnMenu(int col, int x, int y);
    // Entries: 1 hide the column, 2 freeze the columns up to it or unfreeze
    // them, 3 set its heading; each action's data is its id. Null when the
    // session offers no menu (the column is then offered for hiding).
    std::unique_ptr<QMenu> BuildColumnMenu(int col);
    void RunColumnMenuCommand(int col, int id);
    void HideSelectedColumn(int col);

    xfSubfileModelEx* GetSubfileModelEx() const;

    int m_treeColumnCount = 0;
    int m_headerCustomRecord = -1;
    int m_headerCustomColumn = -1;
    int m_hostSorting = 0;
    int m_columnMoving = 0;
    // Set while the rows are laid out: the model's notice that its rows
    // changed, given while it regroups them, is not acted on again.
    int m_recalculating = 0;

    // The tip of a header cell: its heading in the header's font, placed
    // above the pointer and centred on the cell. False when the cell has
    // no tip.
    bool ShowHeaderTip(QTableView* view, const QPoint& point);

    // Folder mode: a folder row's cell begins after its image, which
    // stands in the column after the folder's level.
    int CoveredRowFirstColumn(int row) const override;
    // Whether folder and tree rows show their images (not under the
    // integrated look, which draws its own).
    static bool ShowsFolderImages();
    // Set while a click opens or closes a folder: the rows are laid out
    // again as they stand, not regrouped.
    int m_keepGrouping = 0;

    // The cell that draws a folder or tree glyph of the integrated look;
    // the glyph's number (1 to 11) is the style's user attribute below.
    static constexpr int TreeGlyphControlId = 10040;
    static constexpr int TreeGlyphAttribute = 52798;
    // The image (or, under the integrated look, the glyph) a cell of a
    // tree row shows in grid column `col`, for entry `entry` of the rows
    // of `model` in tree mode: the bitmap name and the glyph number, or an
    // empty name and 0 for none.
    static std::pair<const char*, int> TreeImage(xfSubfileModelEx& model, xfSubfileRow* entry, int col);
    QColor RowInterior(int row, int col, xfSubfileModel* model, xfSubfileRow* record) override;

    // The level commands of grouped and tree lists (the frame's 9102 to
    // 9105). The model's current level counts the folder levels that stand
    // open: folders of a lower level are open.
    void ExpandAll();
    void CollapseAll();
    // False when nothing was closed (the grid is then not redrawn).
    bool CollapseOneLevel();
    void ExpandOneLevel();
    // The current level at which every folder stands open.
    int GetDeepestLevel() const;

protected:
    void OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The folder row of a group: its caption in the first shown column.
    void composeFolderRow(xfSubfileRow* record, int col, CellStyle& style);
    // A record's cell in the group columns of folder mode: empty, the last
    // one its tee (or its angle when it ends its group).
    void composeGroupColumnCell(xfSubfileRow* record, int col, CellStyle& style);
    // A cell of a tree row in the tree columns.
    void composeTreeCell(xfSubfileRow* record, int col, CellStyle& style);
    // Folder mode: whether the row of `entry` at grid row `row` takes the
    // shaded colour of easy reading.
    bool isShadedGroupRow(const xfSubfileModel& model, const xfSubfileRow& entry, int row) const;
    // The grid rows follow the folders' open and closed marks as they
    // stand (no regrouping), the view kept where it was.
    void showFolderRows();
};
