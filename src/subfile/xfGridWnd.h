#pragma once

#include "subfile/grid/GridView.h"

#include <QtGlobal>

#include <vector>

// The grid window shared by the subfile grids and the filter grid: the
// kit's grid with a row and a column index map (display position to data
// position; an entry 0, or a position beyond the map, maps to itself), the
// click rules of every grid of the client (a click or double click on a
// column header selects the column and never sorts) and the sort of all
// rows by one column through the row index map.
class xfGridWnd : public GridView
{
    Q_OBJECT
public:
    explicit xfGridWnd(int creationFlag = 0, QWidget* parent = nullptr);
    ~xfGridWnd() override;

    // --- own virtual operations, in the order subclasses fill them ---
    // The kit's initial update, then the grid defaults.
    virtual void OnInitialUpdate();
    virtual void InitGridDefaults();
    // A slot kept empty for the grids that add a step after the defaults.
    virtual void OnGridDefaultsApplied() {}
    // Sorts every data row by `col`: ascending, or descending when the same
    // column was last sorted ascending.
    virtual void SortByColumn(int col);
    // Two slots kept empty for the grids that react to a moved column or
    // row (the argument is the destination).
    virtual void OnColumnsMoved(int destination) { (void)destination; }
    virtual void OnRowsMoved(int destination) { (void)destination; }

    // --- index maps ---
    int GetRowIndex(int row) const { return mapped(m_rowIndexMap, row); }
    int GetColIndex(int col) const { return mapped(m_colIndexMap, col); }
    std::vector<quint32>& RowIndexMap() { return m_rowIndexMap; }
    std::vector<quint32>& ColIndexMap() { return m_colIndexMap; }
    void ClearRowIndexMap() { m_rowIndexMap.clear(); }
    void ClearColIndexMap() { m_colIndexMap.clear(); }
    // Rows first..last go before `destination` (kit coordinates).
    bool StoreMoveRows(int first, int last, int destination);
    // The kit's store of a column move with the column index map kept in
    // step.
    bool StoreMoveCols(int first, int last, int destination, int flags) override;

    int GetCreationFlag() const { return m_creationFlag; }
    int GetLastSortedCol() const { return m_sortedCol; }
    bool WasLastSortAscending() const { return m_sortAscending; }

protected:
    void OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers) override;
    void OnLButtonDblClkRowCol(int row, int col, Qt::KeyboardModifiers modifiers) override;
    // The grid paints every pixel: no background erase.
    void paintEvent(QPaintEvent* event) override;

    // Moves entries first..last of `map` before `destination`, identity
    // values filling what the map did not cover; false when nothing moved.
    static bool moveEntries(std::vector<quint32>& map, int first, int last, int destination);
    static int mapped(const std::vector<quint32>& map, int index)
    {
        if (index < 0 || size_t(index) >= map.size() || map[size_t(index)] == 0)
            return index;
        return int(map[size_t(index)]);
    }

    std::vector<quint32> m_rowIndexMap;
    std::vector<quint32> m_colIndexMap;
    int m_creationFlag = 0;
    int m_sortedCol = -1;
    bool m_sortAscending = true;
    // The selection mask: bit n lets the user select by gesture n.
    quint16 m_selectionMask = 0xFF;
    quint16 m_secondMask = 0;
    bool m_initialUpdateDone = false;
};
