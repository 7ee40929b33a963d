#pragma once

#include "subfile/grid/CellStyle.h"

#include <QAbstractTableModel>

// The one who knows a grid's cells: the grid window. The model asks it for
// every cell and hands every edited value back.
class GridOwner
{
public:
    virtual ~GridOwner() = default;
    // Composes the whole style (value included) of one cell.
    virtual void ComposeCellStyle(int row, int col, CellStyle& style) = 0;
    // A value the user committed; false when the owner refused it.
    virtual bool StoreCellValue(int row, int col, const QString& value) = 0;
};

// The virtual table model under every grid. It keeps only the row and
// column counts; each data() asks the owner for one CellStyle, so nothing
// of the owner's models is copied here. Row 0 (and any further header-band
// rows) and column 0 (the row headers) are ordinary cells of the model.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The role that answers the composed CellStyle (the delegate's role).
    static constexpr int CellStyleRole = Qt::UserRole + 1;

    explicit GridModel(GridOwner* owner, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetRowCount(int rows);
    void SetColCount(int cols);
    int GetRowCount() const { return m_rows; }
    int GetColCount() const { return m_cols; }
    // One composition of the cell's style (counted like data()).
    CellStyle GetCellStyle(int row, int col) const;
    // Tells the views that the cells of the range changed.
    void RefreshRange(int top, int left, int bottom, int right);
    void RefreshAll();

    // How often the owner was asked for a cell since the last reset.
    quint64 GetDataCallCount() const { return m_dataCalls; }
    void ResetDataCallCount() { m_dataCalls = 0; }

private:
    GridOwner* m_owner;
    int m_rows = 0;
    int m_cols = 0;
    mutable quint64 m_dataCalls = 0;
};
