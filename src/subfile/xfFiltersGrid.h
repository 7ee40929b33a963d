#pragma once

#include "environment/xfCustomKeys.h"
#include "subfile/xfSubfileControl.h"

#include <QStringList>

class xfFiltersGridField;
class xfSflFilterList;
class xfSplitterControl;
class xfSubfileRow;

// The filter pane of a subfile: one column per shown subfile field, one
// grid row per filter row of the format model. Grid rows 0 and 1 are the
// (hidden) header band; grid rows 2 to 51 show the 50 filter rows, so that
// every filter row, the last one included, can be seen and cleared.
class xfFiltersGrid : public xfSubfileControl
{
    Q_OBJECT
public:
    enum FilterControlId { FilterComboControlId = 10016, FilterDateControlId = 10017 };
    static constexpr int kFilterRows = 50;
    static constexpr int kHeaderRows = 2;
    static constexpr int kRowHeight = 20;
    // The choice a date cell shows in Pivora mode.
    static const char* const kChooseDate;

    xfFiltersGrid();
    ~xfFiltersGrid() override;

    // Opens the condition dialog for a filter cell (Pivora mode only): the
    // chosen condition replaces the cell's text and sets its advanced flag.
    // Answers whether a condition was taken.
    bool OpenConditionDialog(int row, int col);

    int CreateGrid(xfFormatModel* format, xfFormatViewport* viewport) override;
    void OnInitialUpdate() override;
    void ShowViewport() override;
    int DoDataExchange(int save) override;

    // Lays the rows out (50 filter rows after the header band), then the
    // columns; with `skip` only redraws.
    void RecalcRows(bool redraw, bool skip);
    void LayoutColumns();
    // Column widths follow the subfile grid's where there is one.
    void ApplyColumnView();

    // The filter row a grid row shows, or -1.
    int FilterRowOfGridRow(int row) const;
    // The filter cell of a grid cell, or null.
    xfFiltersGridField* GetFilterCell(int row, int col) const;
    bool IsDateCell(xfFieldModel* field) const;

    // Builds the filter list from the changed filter rows and gives it to
    // the job (nothing when no cell holds a condition).
    void BuildFilterList();
    // Copies a list into the filter rows (each row it fills is marked
    // changed) and notes the filtered field names.
    void ApplyFilterList(xfSflFilterList* list);
    void ClearFilterCells();

    // The distinct formatted values of grid column `col` in the loaded
    // subfile rows, ascending.
    QStringList CollectColumnValues(int col);
    // The drop-down of a combo cell: the column's values and one empty
    // entry.
    QStringList FillListWithColumnValues(int col);
    // The same, on any subfile model: the distinct display texts of the
    // field `fieldName` over the loaded rows, ascending.
    static QStringList CollectColumnValues(xfSubfileModel* model, const QString& fieldName);

    // --- the kit's cell requests ---
    bool GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type) override;
    bool StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type) override;
    // Writes an edited text into the filter cell: upper-cased for an input
    // field without lower case, the row marked changed.
    bool SetFilterText(int row, int col, const QString& text);

    // --- saved filters (xfFiltersGridSaved.cpp) ---
    // Loads a saved filter into the cells (`apply`) and binds it to the pane.
    void ApplyFilterSetting(xfSflSetting* setting, bool apply);
    // Deletes a saved filter on the host and from the format's list; the
    // subfile's filter is reset whichever filter is applied.
    void DeleteFilterSetting(xfSflSetting* setting);
    // Where the list reads its own pages: the default filter bound, or the
    // bound one applied.
    void ApplyDefaultFilter();
    // 9231: the cells' filter saved on the host under a description.
    void OnSaveFilterCommand();
    void SaveFilter(bool ask);
    void PrepareSaveKeys(const xfSflSetting* setting);
    xfSflSetting* m_boundFilter = nullptr;
    xfCustomKeys m_filterKeys;
    int m_filterSystemLevel = 0;

    xfSplitterControl* GetSplitter() const;
    int m_busy = 0;
    int m_initializing = 1;
    int m_modified = 0;

    // The pane closes to nothing and opens to one row.
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    int ValidateInput() override;
    void RecalcFlatGridLayout() override;
    void OnSetAsCurrentControl() override;

protected:
    // Tab goes to the subfile pane; Enter and the function keys go to the
    // form; typed text and the moves stay with the grid.
    bool event(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void OnScrolled() override;
    void OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers) override;
};

// The filter condition dialog (xfChooseFilterCondition, installed with the
// grid); without a chooser the cell keeps its text. It gets the
// column's field, the grid, the column, the cell's text and whether the cell
// holds an advanced condition; on OK it answers true with the condition and
// whether the advanced operator was chosen.
using xfFilterConditionChooser =
    std::function<bool(xfFieldModel* field, xfFiltersGrid& grid, int col, QString& condition, bool& advanced)>;
void xfSetFilterConditionChooser(xfFilterConditionChooser chooser);

