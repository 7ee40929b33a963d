#pragma once

#include "views/xfFormatViewport.h"

#include <QSplitter>

#include <memory>

class xfChartControl;
class xfFiltersGrid;
class xfFormatModel;
class xfSubfileControl;
class xfSubfileModel;

// The pane of a subfile format: a vertical splitter with the filter grid on
// top (closed at first) and the subfile grid below. It is itself the format
// viewport of the subfile model, so that it sits in its owner's component
// list; its two grids are its components 0 (filters) and 1 (subfile).
class xfSplitterControl : public QSplitter, public xfFormatViewport
{
    Q_OBJECT
public:
    // The splitter's window id and its panes' (id + row x 16 + column).
    static constexpr int kSplitterId = 0xE900;
    // The height the filter pane opens to.
    static constexpr int kOpenFilterHeight = 20;

    xfSplitterControl();
    ~xfSplitterControl() override;

    // Creates the window inside `owner`'s window and binds the model.
    int CreateSplitter(xfFormatViewport& owner, xfFormatModel& subfile);
    // Pane creation (row, column, ideal width, ideal height, model); 1 when
    // the pane was made.
    int CreateSubfilePane(int row, int col, int idealWidth, int idealHeight, xfFormatModel* subfile);
    int CreateFiltersPane(int row, int col, int idealWidth, int idealHeight, xfFormatModel* subfile);
    // The chart of the subfile's records beside its grid (the pane's id
    // from `row` and `col`); `idealWidth` is its width in pixels.
    int CreateChartPane(int row, int col, int idealWidth, int idealHeight, xfFormatModel* subfile);
    xfChartControl* GetChartPane() const;
    // Whether the subfile asks for a chart: its reference format carries a
    // chart title (QVGRAPHTL) or series list (QVGRAPHGRP).
    static bool WantsChartPane(xfFormatModel& subfile);

    void SetFilterPaneHeight(int height);
    int GetFilterPaneHeight() const;
    // The filter grid rebuilds its columns (unless `keepLayout`) and shows
    // `leftCol` as its leftmost column.
    void ForwardToFirstPane(int leftCol, bool keepLayout);

    xfFiltersGrid* GetFiltersGrid() const;
    xfSubfileControl* GetSubfileGrid() const;
    xfSubfileModel* GetSubfileModel() const;

    // --- what the grids ask of their splitter ---
    void OnSubfileColumnWidth(int col, int width);
    void OnFiltersScrolled(int leftCol);
    // Tab in the filter pane: the subfile grid takes the focus on its top
    // row in the filter pane's column.
    void FocusSubfileFromFilters();
    // Alt+F: opens or closes the filter pane; true when it did.
    bool ToggleFilterPane();
    // The key of this subfile in the job's lists: display file, owner
    // format and subfile names; false without a job.
    bool FilterKey(QString& displayFile, QString& owner, QString& subfile) const;

    // --- format viewport ---
    int DoDataExchange(int save) override;
    void ShowViewport() override;
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;
    xfBaseViewport* FindComponentByName(const QString& name) const override;
    xfBaseViewport* FindVisibleComponent(int orderValue) const override;
    xfBaseViewport* FindComponentByModel(const xfBaseModel* model) const override;
    // The keyboard shift of the subfile grid's current cell: the lookup by
    // the subfile's name answers the splitter, whose keys are its grid's.
    QChar GetCurrentCellKeyboardShift() const override;
    int PreTranslateMessage(const xfViewportMessage& message) override;
    // The grids' keys and mouse go to the controller of the format that
    // holds the pane.
    bool RouteControlMessage(QEvent* event, xfBaseViewport* field) override;
    QWidget* GetSelfWidget() override { return this; }
    // Shows or hides the windows attached to the subfile grid's rows.
    void PassToGridPane(bool value);

protected:
    // The bar between the panes is filled with the button face.
    QSplitterHandle* createHandle() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int addGridPane(std::unique_ptr<xfSubfileControl> grid, int row, int col, xfFormatModel* subfile,
                    bool keepFormatId);
    void alignOnce();
    // Keys the splitter takes before its panes: Alt+F, and Enter in the
    // filter pane outside Pivora mode. True when the key was eaten.
    bool preTranslateKey(QObject* target, QKeyEvent* key);

    int m_firstLayout = 1;
    int m_filterHeight = 0;
};

// The subfile component of a format viewport: the splitter pane created in
// `owner`'s window on the subfile format's rectangle, added to `owner`.
xfBaseViewport* xfCreateSplitterPane(xfFormatViewport& owner, xfFormatModel& format);
// Registers it as the format viewports' subfile component.
void xfRegisterSplitterPane();
