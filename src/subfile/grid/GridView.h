#pragma once

#include "subfile/grid/CellStyle.h"
#include "subfile/grid/GridDelegate.h"
#include "subfile/grid/GridModel.h"

#include <QTableView>

#include <memory>
#include <vector>

class QWheelEvent;

// A rectangle of grid cells, inclusive; `bottom`/`right` may be kMax for
// "to the end".
struct GridRange
{
    static constexpr int kMax = 0x7fffffff;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    bool Contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    bool operator==(const GridRange& other) const = default;
};

// The grid window of the kit: a QTableView over a GridModel whose owner it
// is. Its operations are the kit's: counts, section sizes, hidden rows and
// columns, covered cells, base and range styles, frozen rows and columns,
// top row and left column, the current cell, the no-redraw switch, zoom and
// the wheel. Subclasses answer the cell requests (GetStyleRowCol,
// StoreStyleRowCol) and the gesture hooks.
//
// Coordinates are the kit's own: the header band is the model's first rows
// (row 0, and more when frozen rows are set) and column 0 holds the row
// headers. Qt's header views are hidden and keep only the section sizes.
// Frozen rows and columns are overlay views on the same model.
class GridView : public QTableView, public GridOwner
{
    Q_OBJECT
public:
    // The kit's modify types of a style request.
    enum ModifyType { ModifyCopy = 0, ModifyOverride = 1, ModifyApplyNew = 2 };
    // The kit's request types: value and style, value only, style only.
    enum RequestType { ValueAndStyle = 0, ValueOnly = 1, StyleOnly = -1 };

    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    GridModel& Model() { return *m_gridModel; }
    const GridModel& Model() const { return *m_gridModel; }
    GridDelegate& Delegate() { return *m_delegate; }

    // --- the owner's side of the model ---
    void ComposeCellStyle(int row, int col, CellStyle& style) override;
    bool StoreCellValue(int row, int col, const QString& value) override;

    // The cell requests: the base composes the standard style, the header
    // style for row 0 and column 0 and the range styles; true when answered.
    virtual bool GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type);
    // A value to store; false refuses it.
    virtual bool StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type);

    // --- counts and sizes ---
    virtual void SetRowCount(int rows);
    virtual void SetColCount(int cols);
    int GetRowCount() const { return m_pendingEmpty ? 0 : m_gridModel->GetRowCount(); }
    int GetColCount() const { return m_gridModel->GetColCount(); }
    void SetDefaultRowHeight(int height);
    int GetDefaultRowHeight() const { return m_defaultRowHeight; }
    void SetRowHeight(int row, int height);
    void SetRowHeights(int first, int last, int height);
    int GetRowHeight(int row) const;
    void SetColWidth(int col, int width);
    int GetColWidth(int col) const;
    void HideRows(int first, int last, bool hide = true);
    void HideCols(int first, int last, bool hide = true);
    bool IsRowHiddenInGrid(int row) const;
    bool IsColHiddenInGrid(int col) const;

    // --- covered cells ---
    // Covers a range by its top-left cell; kept and re-applied whenever the
    // counts change.
    void SetCoveredCells(const GridRange& range);
    void RemoveCoveredCells(int row, int col);
    void ResetCoveredCells();
    // The covered range holding the cell; false when none does.
    bool GetCoveredCells(int row, int col, GridRange& range) const;
    const std::vector<GridRange>& GetCoveredRanges() const { return m_covered; }
    // Rows painted as one cell from column 1 to the last column (folder and
    // summary rows): a sorted index, not one span each.
    void SetRowCovered(int row, bool covered);
    void ClearCoveredRows();
    bool IsRowCovered(int row) const;
    // The first column a covered row's cell spans (the columns before it
    // are cells of their own); 1 here.
    virtual int CoveredRowFirstColumn(int row) const
    {
        (void)row;
        return 1;
    }
    // Covered cells that repeat every `period` rows from row `first` (the
    // records of a layout that gives each record several rows): an index
    // of one record's ranges, not one span per record. `ranges` count rows
    // from the repetition's first row.
    struct PatternSpans
    {
        int first = 0;
        int period = 0;
        std::vector<GridRange> ranges;
    };
    void SetPatternSpans(PatternSpans spans);
    void ClearPatternSpans() { m_patternSpans = {}; }
    const PatternSpans& GetPatternSpans() const { return m_patternSpans; }
    // The repeated range holding the cell (cut to the counts); false when
    // none holds it or it is a single cell.
    bool GetPatternSpan(int row, int col, GridRange& range) const;
    // A cell's rectangle, the whole repeated range where one holds it; the
    // top-left cell of such a range stands for all its cells.
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;

    // --- styles ---
    CellStyle& StandardStyle() { return m_standardStyle; }
    CellStyle& ColHeaderStyle() { return m_colHeaderStyle; }
    CellStyle& RowHeaderStyle() { return m_rowHeaderStyle; }
    // A partial style for a range (later ranges win).
    void SetStyleRange(const GridRange& range, const CellStyle& style);
    void ClearStyleRanges(int firstRow);

    // --- what a composition adds to a cell's own style ---
    // Selected cells marked in their style with SelectionBrush() (else the
    // palette's highlight shows them).
    void SetSelectionMarking(bool on) { m_selectionMarking = on; }
    bool GetSelectionMarking() const { return m_selectionMarking; }
    // The kit's pattern 17 in RGB(192,192,192): an even checker of grey
    // and the pattern background (white).
    static QBrush SelectionBrush();
    bool IsCellSelected(int row, int col) const;
    // Header cells that got no caption: column headers of row 0 named by
    // letters, row headers of column 0 numbered by their row (from 0 when
    // zero-based: row 1 then shows nothing).
    void SetNumberedColHeaders(bool on) { m_numberedColHeaders = on; }
    bool GetNumberedColHeaders() const { return m_numberedColHeaders; }
    void SetNumberedRowHeaders(bool on) { m_numberedRowHeaders = on; }
    bool GetNumberedRowHeaders() const { return m_numberedRowHeaders; }
    void SetZeroBasedRowHeaders(bool on) { m_zeroBasedRowHeaders = on; }
    bool GetZeroBasedRowHeaders() const { return m_zeroBasedRowHeaders; }
    // The caption a header cell without one gets (empty for other cells).
    QString HeaderCaption(int row, int col) const;
    // A column name as spreadsheets give it: A to Z, then AA, AB ... (at
    // most nine letters).
    static QString ColumnLetters(int col);
    // Whether a cell's text is a negative number: digits with decimal and
    // group marks ("." and ","), a minus sign in front or behind (as edit
    // codes put it), and some digit that is not 0.
    static bool IsNegativeNumber(const QString& text);

    // --- frozen rows and columns (row 0 and column 0 always stay) ---
    virtual void SetFrozenRows(int rows, int headerRows);
    virtual void SetFrozenCols(int cols, int headerCols);
    int GetFrozenRows() const { return m_frozenRows; }
    int GetFrozenCols() const { return m_frozenCols; }
    int GetHeaderRows() const { return m_headerRows; }
    int GetHeaderCols() const { return m_headerCols; }

    // --- scrolling ---
    // The first scrollable row (after the frozen rows) shown at the top.
    int GetTopRow() const;
    virtual void SetTopRow(int row);
    int GetLeftCol() const;
    virtual void SetLeftCol(int col);
    // The last row whose top lies inside the client area.
    int CalcBottomRowFromClient() const;
    int CalcRightColFromClient() const;

    // --- current cell ---
    bool GetCurrentCell(int& row, int& col) const;
    virtual void SetCurrentCell(int row, int col);

    // --- editing ---
    // Whether an editor is open in the current cell, and its text.
    bool IsEditing() const;
    QString GetEditorText() const;
    // Stores the open editor's text through the model and closes it.
    void CommitCurrentEditor();

    // --- clipboard ---
    // The selected cells (else the current one) as text: cells split by
    // tabs, rows by line feeds; false when there is nothing to copy.
    bool CopySelection();
    // The clipboard's text into the cells from the current one on, each
    // through its control's text setter (which may refuse it); answers how
    // many were accepted.
    int PasteClipboard();
    // The cells' text without the clipboard.
    QString SelectionText() const;
    int PasteText(const QString& text);
    // Text set into one cell through its control (which may refuse it).
    bool SetControlTextRowCol(int row, int col, const QString& text);

    // --- redraw ---
    void SetLockUpdate(bool lock);
    bool IsLockUpdate() const { return m_lockUpdate; }
    void Redraw();
    void RedrawRowCol(int top, int left, int bottom, int right);

    // --- zoom ---
    virtual void SetZoom(int percent);
    int GetZoom() const { return m_zoom; }

    // The delegate's notice of a clicked cell button.
    void NotifyButtonClicked(int row, int col) { OnClickedButtonRowCol(row, col); }

    // --- header gestures ---
    void SetColumnMovesEnabled(bool on) { m_columnMoves = on; }
    void SetColumnResizeEnabled(bool on) { m_columnResize = on; }

    // The views that paint frozen parts (for tests and drawing).
    QTableView* FrozenTopView() const { return m_frozenTop.get(); }
    QTableView* FrozenLeftView() const { return m_frozenLeft.get(); }
    QTableView* FrozenCornerView() const { return m_frozenCorner.get(); }

Q_SIGNALS:
    void Scrolled();

protected:
    // The delegate is shared with the frozen overlays: its signals reach
    // every view, and each takes only the editors it opened.
    bool OwnsEditor(const QWidget* editor) const
    {
        return editor && editor->parentWidget() == viewport() && !GridDelegate::IsReleased(editor);
    }
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;

    // --- hooks of the kit's gestures ---
    // After every scroll.
    virtual void OnScrolled() {}
    virtual void OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers);
    // Whole rows selected from a row header: Shift+Down or Shift+Up moves
    // the far end of the rows by `step`. False when no such rows are
    // selected.
    bool ExtendRowSelection(int step);
    virtual void OnLButtonDblClkRowCol(int row, int col, Qt::KeyboardModifiers modifiers);
    // The button or check box of a cell was clicked (after its control
    // stored its value); nothing here.
    virtual void OnClickedButtonRowCol(int row, int col) { (void)row, (void)col; }
    // A column move; false refuses it.
    virtual bool OnStartMoveCols(int col, Qt::KeyboardModifiers modifiers);
    // Columns first..last go before `destination`; the base moves their
    // sizes and hidden states. False refuses the move.
    virtual bool StoreMoveCols(int first, int last, int destination, int flags);
    // Column-width tracking: start, each move, end (false refuses).
    virtual bool OnTrackColWidth(int col);
    virtual bool OnTrackColWidthMove(int col, int width);
    virtual bool OnTrackColWidthEnd(int col, int width);
    // A wheel step; true when handled (the kit's scrolling is skipped).
    virtual bool OnWheelSteps(int steps);

    // --- QTableView ---
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Re-applies the covered ranges to every view.
    void ApplyCoveredCells();

    // Finds the cell under a viewport point of this view (frozen parts
    // included); false outside the cells.
    bool HitTest(const QPoint& viewportPoint, int& row, int& col) const;

private:
    void setupOverlay(QTableView& overlay);
    void layoutOverlays();
    void syncHiddenSections();
    void applyRowCount(int rows);
    // Rows kept when a relayout gives back the count it emptied: every row
    // back to the default height, shown, uncovered and unselected.
    void resetRowsInPlace();
    int frozenBandHeight() const;
    int frozenBandWidth() const;
    // The viewport rectangle of a range of cells, grid lines left out.
    QRect rangeRect(const GridRange& range) const;
    void paintPatternSpans(QPainter& painter, const QRect& region);
    int headerColumnEdgeAt(QWidget* view, const QPoint& point) const;

    std::unique_ptr<GridModel> m_gridModel;
    GridDelegate* m_delegate = nullptr;
    std::unique_ptr<QTableView> m_frozenTop;
    std::unique_ptr<QTableView> m_frozenLeft;
    std::unique_ptr<QTableView> m_frozenCorner;
    std::vector<GridRange> m_covered;
    std::vector<int> m_coveredRows;
    PatternSpans m_patternSpans;
    // Set while a relayout emptied the rows with the redraw held: the rows
    // go only when another count follows, or when the redraw resumes.
    bool m_pendingEmpty = false;
    // Rows whose height differs from the default, sorted.
    std::vector<int> m_customRows;
    struct RangeStyle
    {
        GridRange range;
        CellStyle style;
    };
    std::vector<RangeStyle> m_rangeStyles;
    std::vector<char> m_hiddenRows;
    std::vector<char> m_hiddenCols;
    CellStyle m_standardStyle;
    CellStyle m_colHeaderStyle;
    CellStyle m_rowHeaderStyle;
    int m_defaultRowHeight = 16;
    int m_frozenRows = 0;
    // The row header clicked last (the fixed end of a row selection) and
    // the far end Shift moved to; -1 without one.
    int m_rowSelectionAnchor = -1;
    int m_rowSelectionEnd = -1;
    int m_headerRows = 1;
    int m_frozenCols = 0;
    int m_headerCols = 1;
    int m_zoom = 100;
    bool m_lockUpdate = false;
    bool m_columnMoves = true;
    bool m_columnResize = true;
    bool m_selectionMarking = false;
    bool m_numberedColHeaders = true;
    bool m_numberedRowHeaders = true;
    bool m_zeroBasedRowHeaders = false;
    // A header gesture in progress.
    struct Gesture
    {
        enum Kind { None, Resize, Move } kind = None;
        int col = -1;
        int startX = 0;
        int startWidth = 0;
        QWidget* view = nullptr;
    } m_gesture;
};
