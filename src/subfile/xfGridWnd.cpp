/*
 * Keeps the display order of rows and columns in two index maps that lead from a display position
 * to a data position. Moves edit a map in place through moveEntries, while SortByColumn replaces
 * the whole row map. Both start from the order already in force, so a sort after a move builds on
 * it. An entry of 0 stands for its own position, so a map may be empty or shorter than the grid.
 */
#include "subfile/xfGridWnd.h"

#include "environment/xf400EnvironmentControl.h"

#include <QCollator>
#include <QItemSelectionModel>

#include <algorithm>
#include <numeric>

xfGridWnd::xfGridWnd(int creationFlag, QWidget* parent)
    : GridView(parent)
    , m_creationFlag(creationFlag)
{
}

xfGridWnd::~xfGridWnd() = default;

void xfGridWnd::OnInitialUpdate()
{
    m_initialUpdateDone = true;
    InitGridDefaults();
}

void xfGridWnd::InitGridDefaults()
{
    m_selectionMask = 0xFF;
    m_secondMask = 0;
}

bool xfGridWnd::moveEntries(std::vector<quint32>& map, int first, int last, int destination)
{
    // A destination of first or last + 1 would put the block back where it is, so the map stays
    // untouched.
    if (first < 0 || last < first || destination < 0 || destination == first || destination == last + 1)
        return false;
    const size_t needed = size_t(qMax(last, destination)) + 1;
    const size_t old = map.size();
    if (map.size() < needed)
        map.resize(needed, 0);
    // Unset entries of the affected range take their identity values.
    const int low = qMin(first, destination);
    const int high = qMax(last, destination - 1);
    for (int i = low; i <= high && size_t(i) < map.size(); ++i)
        if (map[size_t(i)] == 0 || size_t(i) >= old)
            map[size_t(i)] = quint32(i);
    std::vector<quint32> block(map.begin() + first, map.begin() + last + 1);
    map.erase(map.begin() + first, map.begin() + last + 1);
    // Erasing the block shifts what follows to the left by its size. With an empty map, first 1,
    // last 2 and destination 4, the fill gives 0 1 2 3 0, the block 1 2 goes in at 4 - 2 = 2, and
    // the map ends as 0 3 1 2 0.
    const int insertAt = destination > last ? destination - int(block.size()) : destination;
    map.insert(map.begin() + insertAt, block.begin(), block.end());
    return true;
}

bool xfGridWnd::StoreMoveRows(int first, int last, int destination)
{
    if (last >= GetRowCount() || destination > GetRowCount())
        return false;
    const bool changed = moveEntries(m_rowIndexMap, first, last, destination);
    if (changed) {
        OnRowsMoved(destination);
        Redraw();
    }
    return changed;
}

bool xfGridWnd::StoreMoveCols(int first, int last, int destination, int flags)
{
    if (last >= GetColCount() || destination > GetColCount())
        return false;
    const bool changed = moveEntries(m_colIndexMap, first, last, destination);
    const bool stored = GridView::StoreMoveCols(first, last, destination, flags | (changed ? 1 : 0));
    if (changed)
        OnColumnsMoved(destination);
    return stored;
}

void xfGridWnd::SortByColumn(int col)
{
    if (col < 0 || col >= GetColCount())
        return;
    // Direction and column are recorded even when too few rows follow to sort, so the next call on
    // this column still turns the direction round.
    m_sortAscending = !(col == m_sortedCol && m_sortAscending);
    m_sortedCol = col;
    const int first = GetFrozenRows() + 1;
    const int rows = GetRowCount();
    if (rows - first < 2)
        return;
    // One key, compared case-sensitively, on what the cells show.
    std::vector<QString> keys(size_t(rows - first));
    for (int row = first; row < rows; ++row)
        keys[size_t(row - first)] = Model().GetCellStyle(row, col).GetValue();
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const bool ascending = m_sortAscending;
    // Equal keys keep their present order in both directions. The keys are text, so "10" sorts
    // before "9".
    std::stable_sort(order.begin(), order.end(), [&keys, ascending](int a, int b) {
        const int c = QString::compare(keys[size_t(a)], keys[size_t(b)], Qt::CaseSensitive);
        return ascending ? c < 0 : c > 0;
    });
    std::vector<quint32> map(size_t(rows), 0);
    for (int row = 0; row < first; ++row)
        map[size_t(row)] = quint32(row);
    // GetRowIndex still reads the old map here, so the new one holds data positions, not display
    // positions; m_rowIndexMap may be replaced only after this loop.
    for (size_t i = 0; i < order.size(); ++i)
        map[size_t(first) + i] = quint32(GetRowIndex(first + order[i]));
    SetLockUpdate(true);
    m_rowIndexMap = std::move(map);
    SetLockUpdate(false);
    Redraw();
}

void xfGridWnd::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    GridView::OnLButtonClickedRowCol(row, col, modifiers);
}

void xfGridWnd::OnLButtonDblClkRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    // Same as a click: a double click on a column header selects it.
    xfGridWnd::OnLButtonClickedRowCol(row, col, modifiers);
}

void xfGridWnd::paintEvent(QPaintEvent* event)
{
    GridView::paintEvent(event);
}
