/*
 * Presents a grid to Qt's views while holding just its row and column counts. Reads go through
 * GetCellStyle to the owner's ComposeCellStyle, and edits through setData to StoreCellValue. The
 * count setters announce rows or columns added or removed at the end, and the refresh methods make
 * the views ask again.
 */
#include "subfile/grid/GridModel.h"
#include "host/ui/xfHostText.h"

GridModel::GridModel(GridOwner* owner, QObject* parent)
    : QAbstractTableModel(parent)
    , m_owner(owner)
{
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

// Outside the counts, or without an owner, the answer is a default style: empty, read-only static
// text. The call is counted in that case too.
CellStyle GridModel::GetCellStyle(int row, int col) const
{
    CellStyle style;
    ++m_dataCalls;
    if (m_owner && row >= 0 && col >= 0 && row < m_rows && col < m_cols)
        m_owner->ComposeCellStyle(row, col, style);
    return style;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case CellStyleRole:
        return QVariant::fromValue(GetCellStyle(index.row(), index.column()));
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A whole style is composed just for its value, so code that needs more than the value
        // should ask for CellStyleRole once.
        return GetCellStyle(index.row(), index.column()).GetValue();
    case Qt::ToolTipRole: {
        const CellStyle style = GetCellStyle(index.row(), index.column());
        return style.GetTip().isEmpty() ? QVariant() : QVariant(xfPlainToolTip(style.GetTip()));
    }
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_owner)
        return false;
    // The views are told after the owner took the value, because they compose the cell anew on
    // dataChanged. A refusal sends no signal.
    if (!m_owner->StoreCellValue(index.row(), index.column(), value.toString()))
        return false;
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Whether a cell takes input is the cell style's business; the delegate
    // refuses an editor for a read-only one.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void GridModel::SetRowCount(int rows)
{
    rows = qMax(0, rows);
    if (rows == m_rows)
        return;
    if (rows > m_rows) {
        // The begin call must precede the change of m_rows and the end call follow it, or views
        // and selection lose their place. Growing from 10 to 12 announces rows 10 to 11.
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
}

void GridModel::SetColCount(int cols)
{
    cols = qMax(0, cols);
    if (cols == m_cols)
        return;
    if (cols > m_cols) {
        beginInsertColumns(QModelIndex(), m_cols, cols - 1);
        m_cols = cols;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), cols, m_cols - 1);
        m_cols = cols;
        endRemoveColumns();
    }
}

void GridModel::RefreshRange(int top, int left, int bottom, int right)
{
    // An empty grid has to leave here, since the bounds below would run from 0 to -1.
    if (m_rows == 0 || m_cols == 0)
        return;
    // A range wholly outside shrinks to the nearest edge: rows 12 to 15 of a 10-row grid refresh
    // row 9.
    top = qBound(0, top, m_rows - 1);
    bottom = qBound(0, bottom, m_rows - 1);
    left = qBound(0, left, m_cols - 1);
    right = qBound(0, right, m_cols - 1);
    emit dataChanged(index(top, left), index(bottom, right));
}

void GridModel::RefreshAll()
{
    RefreshRange(0, 0, m_rows - 1, m_cols - 1);
}
