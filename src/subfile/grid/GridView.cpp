/*
 * Shows one grid through four table views: the main view holds the scrolling cells, and three
 * overlays in its viewport margins hold the frozen rows, the frozen columns and their corner. They
 * share the model, delegate and selection, so sizes, hidden states and spans are written to the
 * views together and scroll bars are kept in step. The view is also the model's owner: styles are
 * composed here on request and edits come back to StoreStyleRowCol. Mouse input on the overlays
 * arrives through eventFilter, on the main view through the mouse handlers, and both lead to the
 * same click hooks.
 */
#include "subfile/grid/GridView.h"

#include "subfile/grid/GridDelegate.h"

#include <QKeyEvent>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// How close to a column's right edge a press starts a width drag.
constexpr int kResizeMargin = 3;
// How far the mouse must travel before a press becomes a column move.
constexpr int kMoveThreshold = 4;

// Applied to the main view and the overlays alike, so that their sections line up. Qt's own
// headers are hidden because the header cells are ordinary cells of the model.
void prepareView(QTableView& view)
{
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    // A minimum of 0 lets SetColWidth and SetRowHeight go down to nothing; Qt's default minimum
    // would keep sections wider.
    view.horizontalHeader()->setMinimumSectionSize(0);
    view.verticalHeader()->setMinimumSectionSize(0);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.horizontalHeader()->setHighlightSections(false);
    view.verticalHeader()->setHighlightSections(false);
    view.setShowGrid(false);
    view.setWordWrap(false);
    view.setCornerButtonEnabled(false);
    // Scrolling by item makes a scroll bar's value a number of sections, not pixels. SetTopRow and
    // SetLeftCol compute their values on that basis.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    view.setSelectionBehavior(QAbstractItemView::SelectItems);
    view.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid for the next field of the form.
    view.setTabKeyNavigation(false);
}

} // namespace

GridView::GridView(QWidget* parent)
    : QTableView(parent)
    , m_gridModel(std::make_unique<GridModel>(this))
{
    m_delegate = new GridDelegate(this);
    prepareView(*this);
    // The model must be set before setupOverlay runs, because setting it creates the selection
    // model that the overlays share.
    setModel(m_gridModel.get());
    setItemDelegate(m_delegate);
    verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    setFocusPolicy(Qt::StrongFocus);

    m_frozenTop = std::make_unique<QTableView>(this);
    m_frozenLeft = std::make_unique<QTableView>(this);
    m_frozenCorner = std::make_unique<QTableView>(this);
    for (QTableView* overlay : {m_frozenTop.get(), m_frozenLeft.get(), m_frozenCorner.get()})
        setupOverlay(*overlay);

    // The overlays follow the main view's scrolling along their free axis.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozenLeft->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_frozenTop->horizontalScrollBar(),
            &QScrollBar::setValue);
    // ... and stay put along the frozen one.
    const auto pin = [](QScrollBar* bar) {
        // Setting the bar back emits valueChanged again, this time with 0, so the handler does
        // nothing and the recursion ends there.
        connect(bar, &QScrollBar::valueChanged, bar, [bar](int value) {
            if (value != 0)
                bar->setValue(0);
        });
    };
    pin(m_frozenTop->verticalScrollBar());
    pin(m_frozenLeft->horizontalScrollBar());
    pin(m_frozenCorner->verticalScrollBar());
    pin(m_frozenCorner->horizontalScrollBar());
    syncHiddenSections();
}

GridView::~GridView()
{
    // The overlays go first: they share the model and the delegate.
    m_frozenCorner.reset();
    m_frozenLeft.reset();
    m_frozenTop.reset();
    // The model is a member and dies before the QTableView base does, so the base has to let go of
    // it here.
    setModel(nullptr);
}

void GridView::setupOverlay(QTableView& overlay)
{
    prepareView(overlay);
    overlay.setModel(m_gridModel.get());
    overlay.setItemDelegate(m_delegate);
    // This replaces the selection model that setModel has just given the overlay, so it must come
    // after that call. From here on, selection and current cell are common to the four views.
    overlay.setSelectionModel(selectionModel());
    overlay.setFrameShape(QFrame::NoFrame);
    overlay.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlay.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlay.setFocusPolicy(Qt::NoFocus);
    // The current cell is the main view's: an overlay never scrolls to it.
    overlay.setAutoScroll(false);
    overlay.verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    // The mouse and wheel events of the overlay's viewport now pass through GridView::eventFilter
    // first.
    overlay.viewport()->installEventFilter(this);
    // The shared delegate's commit and close reach an overlay only for an
    // editor open in it: Qt's own connection hands it every view's.
    QObject::disconnect(m_delegate, SIGNAL(commitData(QWidget*)), &overlay, nullptr);
    QObject::disconnect(m_delegate, SIGNAL(closeEditor(QWidget*, QAbstractItemDelegate::EndEditHint)), &overlay,
                        nullptr);
    // The slot is called by name because commitData and closeEditor are protected in
    // QAbstractItemView and cannot be called on another object from here.
    connect(m_delegate, &QAbstractItemDelegate::commitData, &overlay, [&overlay](QWidget* editor) {
        if (editor && editor->parentWidget() == overlay.viewport() && !GridDelegate::IsReleased(editor))
            QMetaObject::invokeMethod(&overlay, "commitData", Q_ARG(QWidget*, editor));
    });
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, &overlay,
            [&overlay](QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
                if (editor && editor->parentWidget() == overlay.viewport() && !GridDelegate::IsReleased(editor))
                    QMetaObject::invokeMethod(&overlay, "closeEditor", Q_ARG(QWidget*, editor),
                                              Q_ARG(QAbstractItemDelegate::EndEditHint, hint));
            });
    overlay.hide();
}

void GridView::commitData(QWidget* editor)
{
    // The delegate's signals also arrive for editors open in an overlay; those are left to the
    // overlay's own connection.
    if (OwnsEditor(editor))
        QTableView::commitData(editor);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (OwnsEditor(editor))
        QTableView::closeEditor(editor, hint);
}

// --- the owner's side of the model ---

void GridView::ComposeCellStyle(int row, int col, CellStyle& style)
{
    // This is the single way from a composed style to the model, so the zoom below also reaches
    // styles built by an override of GetStyleRowCol.
    GetStyleRowCol(row, col, style, ModifyCopy, ValueAndStyle);
    // The zoom scales every cell's font.
    if (m_zoom != 100 && style.Has(CellStyle::HasFont)) {
        QFont font = style.GetFont();
        // A QFont has either a point size or a pixel size, and the one not in use reads -1. At 150
        // percent 10 points become 15; a pixel size is kept at 1 or more, as 0 is no valid size.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * m_zoom / 100.0);
        else if (font.pixelSize() > 0)
            font.setPixelSize(qMax(1, font.pixelSize() * m_zoom / 100));
        style.SetFont(font);
    }
}

bool GridView::StoreCellValue(int row, int col, const QString& value)
{
    CellStyle style;
    style.SetValue(value);
    // The answer travels back through GridModel::setData: false there means that no dataChanged is
    // sent.
    return StoreStyleRowCol(row, col, style, ModifyOverride, ValueOnly);
}

// Layers the style from general to particular: standard style, header style by position, then the
// range styles in the order they were added, so a later range wins over an earlier one where they
// overlap.
bool GridView::GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type)
{
    (void)modifyType;
    (void)type;
    style.ApplyFrom(m_standardStyle);
    // The header rows are tested before column 0, so the top left cell takes the column header
    // style. The control is set first to let the header style name another one.
    if (row < m_headerRows) {
        style.SetControl(GridControlId::Header);
        style.ApplyFrom(m_colHeaderStyle);
    } else if (col == 0) {
        style.SetControl(GridControlId::Header);
        style.ApplyFrom(m_rowHeaderStyle);
    }
    for (const RangeStyle& range : m_rangeStyles)
        if (range.range.Contains(row, col))
            style.ApplyFrom(range.style);
    return true;
}

// Nothing is stored at this level: the refusal makes edits and pastes come to nothing until a
// derived grid keeps the values itself.
bool GridView::StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type)
{
    (void)row;
    (void)col;
    (void)style;
    (void)modifyType;
    (void)type;
    return false;
}

// --- counts and sizes ---

void GridView::SetRowCount(int rows)
{
    rows = qMax(0, rows);
    // A relayout empties the rows and sets them again: with the redraw held
    // the emptying waits, so that the same count costs no section churn.
    if (rows == 0 && m_lockUpdate && !m_pendingEmpty && m_gridModel->GetRowCount() > 0) {
        // The model keeps its rows for now. With 50 rows and the redraw locked, a count of 0
        // followed by 60 resets the 50 rows and appends 10, instead of removing 50 and inserting
        // 60.
        m_pendingEmpty = true;
        return;
    }
    if (m_pendingEmpty) {
        // The rows that stay are reset in place; only the difference comes
        // or goes.
        m_pendingEmpty = false;
        // The kept rows must look freshly made, as the caller believes they were removed. A second
        // 0 in a row gets past the return below and really empties the grid.
        resetRowsInPlace();
        if (rows == m_gridModel->GetRowCount())
            return;
    }
    if (rows == GetRowCount())
        return;
    applyRowCount(rows);
}

// Gives the kept rows the state of new ones: shown, at default height, not covered and not
// selected.
void GridView::resetRowsInPlace()
{
    const int rows = m_gridModel->GetRowCount();
    for (int row = 0; row < rows; ++row) {
        if (!m_hiddenRows[size_t(row)])
            continue;
        m_hiddenRows[size_t(row)] = 0;
        // A row of the band reappears in the top and corner overlays and stays hidden in the main
        // and left views, where it would show twice.
        setRowHidden(row, row <= m_frozenRows);
        m_frozenLeft->setRowHidden(row, row <= m_frozenRows);
        m_frozenTop->setRowHidden(row, false);
        m_frozenCorner->setRowHidden(row, false);
    }
    // With the default height just the rows listed in m_customRows are touched, so this stays
    // cheap in a long grid.
    SetRowHeights(0, rows - 1, m_defaultRowHeight);
    m_coveredRows.clear();
    clearSelection();
    syncHiddenSections();
    ApplyCoveredCells();
    layoutOverlays();
}

void GridView::applyRowCount(int rows)
{
    // The model goes first: its signals make the four headers add or drop sections, which the
    // calls below then hide, span and measure.
    m_gridModel->SetRowCount(rows);
    m_hiddenRows.resize(size_t(rows), 0);
    // Entries past the new end are dropped, or a row added again later would inherit the height
    // entry or the covered mark of a removed one.
    std::erase_if(m_customRows, [rows](int row) { return row >= rows; });
    std::erase_if(m_coveredRows, [rows](int row) { return row >= rows; });
    syncHiddenSections();
    // Spans are clipped to the row count, so they have to be computed again when it changes.
    ApplyCoveredCells();
    layoutOverlays();
}

void GridView::SetColCount(int cols)
{
    cols = qMax(0, cols);
    if (cols == GetColCount())
        return;
    m_gridModel->SetColCount(cols);
    // New columns start as shown; the entries of removed columns are forgotten.
    m_hiddenCols.resize(size_t(cols), 0);
    syncHiddenSections();
    ApplyCoveredCells();
    layoutOverlays();
}

// The new default goes to the four headers together, as a row has to be equally high in the view
// that scrolls it and the overlay beside it. The least height is one pixel.
void GridView::SetDefaultRowHeight(int height)
{
    height = qMax(1, height);
    if (height == m_defaultRowHeight)
        return;
    m_defaultRowHeight = height;
    // Rows listed with the new default height are uniform now.
    std::erase_if(m_customRows, [this](int row) { return GetRowHeight(row) == m_defaultRowHeight; });
    for (QTableView* view : {static_cast<QTableView*>(this), m_frozenTop.get(), m_frozenLeft.get(),
                             m_frozenCorner.get()})
        view->verticalHeader()->setDefaultSectionSize(height);
    layoutOverlays();
}

void GridView::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= GetRowCount())
        return;
    height = qMax(0, height);
    // Rows of their own height are indexed so that uniform rows cost
    // nothing: they keep the default section size.
    const auto at = std::lower_bound(m_customRows.begin(), m_customRows.end(), row);
    // m_customRows stays sorted and free of duplicates, on which the binary searches here and in
    // SetRowHeights depend.
    const bool listed = at != m_customRows.end() && *at == row;
    if (height != m_defaultRowHeight && !listed)
        m_customRows.insert(at, row);
    else if (height == m_defaultRowHeight && listed)
        m_customRows.erase(at);
    // A hidden row reads as height 0 whatever its own height is, so the comparison says nothing
    // about it. Its height is passed on, and the header keeps it for the time the row is shown
    // again.
    if (GetRowHeight(row) == height && !IsRowHiddenInGrid(row))
        return;
    for (QTableView* view : {static_cast<QTableView*>(this), m_frozenTop.get(), m_frozenLeft.get(),
                             m_frozenCorner.get()})
        view->verticalHeader()->resizeSection(row, height);
    // The band's height sets the viewport's top margin, so a change in a frozen row moves
    // everything below it.
    if (row <= m_frozenRows)
        layoutOverlays();
}

void GridView::SetRowHeights(int first, int last, int height)
{
    first = qMax(0, first);
    last = qMin(last, GetRowCount() - 1);
    if (first > last)
        return;
    if (height == m_defaultRowHeight) {
        // Only the rows that have a height of their own change.
        const auto begin = std::lower_bound(m_customRows.begin(), m_customRows.end(), first);
        const auto end = std::upper_bound(m_customRows.begin(), m_customRows.end(), last);
        // The rows are copied first because SetRowHeight erases them from m_customRows, which
        // would invalidate the two iterators during the loop.
        const std::vector<int> rows(begin, end);
        for (int row : rows)
            SetRowHeight(row, height);
        return;
    }
    for (int row = first; row <= last; ++row)
        if (GetRowHeight(row) != height)
            SetRowHeight(row, height);
}

int GridView::GetRowHeight(int row) const
{
    if (row < 0 || row >= GetRowCount())
        return 0;
    // The frozen rows are shown by the top overlay (hidden here).
    const QTableView* view = row <= m_frozenRows ? m_frozenTop.get() : this;
    return view->verticalHeader()->sectionSize(row);
}

void GridView::SetColWidth(int col, int width)
{
    if (col < 0 || col >= GetColCount())
        return;
    width = qMax(0, width);
    for (QTableView* view : {static_cast<QTableView*>(this), m_frozenTop.get(), m_frozenLeft.get(),
                             m_frozenCorner.get()})
        view->horizontalHeader()->resizeSection(col, width);
    // Frozen columns run from 0 up to and including m_frozenCols, and their total width is the
    // viewport's left margin.
    if (col <= m_frozenCols)
        layoutOverlays();
}

int GridView::GetColWidth(int col) const
{
    if (col < 0 || col >= GetColCount())
        return 0;
    // The main view hides the frozen columns and would report 0 for them, so the left overlay is
    // asked.
    const QTableView* view = col <= m_frozenCols ? m_frozenLeft.get() : this;
    return view->horizontalHeader()->sectionSize(col);
}

void GridView::HideRows(int first, int last, bool hide)
{
    first = qMax(0, first);
    last = qMin(last, GetRowCount() - 1);
    bool band = false;
    for (int row = first; row <= last; ++row) {
        // m_hiddenRows holds what the grid asked for. Qt's own hidden flag cannot serve here,
        // since the main view also hides band rows that the top overlay is showing.
        if (bool(m_hiddenRows[size_t(row)]) == hide)
            continue;
        m_hiddenRows[size_t(row)] = hide ? 1 : 0;
        const bool inBand = row <= m_frozenRows;
        band = band || inBand;
        // A band row changes in the views that show it. Showing it in the main or left view as
        // well would draw it a second time below the band.
        if (inBand) {
            m_frozenTop->setRowHidden(row, hide);
            m_frozenCorner->setRowHidden(row, hide);
        } else {
            setRowHidden(row, hide);
            m_frozenLeft->setRowHidden(row, hide);
        }
    }
    // The overlays are laid out once after the loop, and just when the band's height can have
    // changed.
    if (band)
        layoutOverlays();
}

void GridView::HideCols(int first, int last, bool hide)
{
    first = qMax(0, first);
    last = qMin(last, GetColCount() - 1);
    bool band = false;
    for (int col = first; col <= last; ++col) {
        if (bool(m_hiddenCols[size_t(col)]) == hide)
            continue;
        m_hiddenCols[size_t(col)] = hide ? 1 : 0;
        const bool inBand = col <= m_frozenCols;
        band = band || inBand;
        // As for rows, with the sides exchanged: a frozen column lives in the left and corner
        // overlays, a scrolling one in the main view and the top overlay.
        if (inBand) {
            m_frozenLeft->setColumnHidden(col, hide);
            m_frozenCorner->setColumnHidden(col, hide);
        } else {
            setColumnHidden(col, hide);
            m_frozenTop->setColumnHidden(col, hide);
        }
    }
    if (band)
        layoutOverlays();
}

bool GridView::IsRowHiddenInGrid(int row) const
{
    return row >= 0 && size_t(row) < m_hiddenRows.size() && m_hiddenRows[size_t(row)];
}

bool GridView::IsColHiddenInGrid(int col) const
{
    return col >= 0 && size_t(col) < m_hiddenCols.size() && m_hiddenCols[size_t(col)];
}

// Each view shows its own part: the main view the scrolling cells, the top
// overlay the frozen rows, the left overlay the frozen columns, the corner
// both; what another view shows is hidden in this one.
void GridView::syncHiddenSections()
{
    const int rows = GetRowCount();
    const int cols = GetColCount();
    // The loop ends one row after the band, so its cost does not grow with the grid. Hidden states
    // further down are written by HideRows.
    for (int row = 0; row < rows && row <= m_frozenRows + 1; ++row) {
        const bool inBand = row <= m_frozenRows;
        const bool hidden = IsRowHiddenInGrid(row);
        setRowHidden(row, inBand || hidden);
        m_frozenLeft->setRowHidden(row, inBand || hidden);
        m_frozenTop->setRowHidden(row, hidden);
        m_frozenCorner->setRowHidden(row, hidden);
    }
    for (int col = 0; col < cols && col <= m_frozenCols + 1; ++col) {
        const bool inBand = col <= m_frozenCols;
        const bool hidden = IsColHiddenInGrid(col);
        setColumnHidden(col, inBand || hidden);
        m_frozenTop->setColumnHidden(col, inBand || hidden);
        m_frozenLeft->setColumnHidden(col, hidden);
        m_frozenCorner->setColumnHidden(col, hidden);
    }
}

// --- covered cells ---

void GridView::SetCoveredCells(const GridRange& range)
{
    // The top left cell identifies a covered range: setting another range from the same cell
    // replaces the first, and a range of one cell just uncovers it.
    RemoveCoveredCells(range.top, range.left);
    if (range.bottom == range.top && range.right == range.left)
        return;
    m_covered.push_back(range);
    if (range.top < GetRowCount() && range.left < GetColCount()) {
        // The span given to Qt ends at the grid's edge while m_covered keeps the full range. Rows
        // 5 to 9 in a grid of 8 rows span 3 rows now, and 5 once ApplyCoveredCells runs with 10.
        const int rows = qMin(range.bottom, GetRowCount() - 1) - range.top + 1;
        const int cols = qMin(range.right, GetColCount() - 1) - range.left + 1;
        for (QTableView* view : {static_cast<QTableView*>(this), m_frozenTop.get(), m_frozenLeft.get(),
                                 m_frozenCorner.get()})
            view->setSpan(range.top, range.left, rows, cols);
    }
}

void GridView::RemoveCoveredCells(int row, int col)
{
    const auto found = std::find_if(m_covered.begin(), m_covered.end(),
                                    [row, col](const GridRange& r) { return r.top == row && r.left == col; });
    if (found == m_covered.end())
        return;
    m_covered.erase(found);
    // In Qt a span of one by one cell removes the span that starts there.
    if (row < GetRowCount() && col < GetColCount())
        for (QTableView* view : {static_cast<QTableView*>(this), m_frozenTop.get(), m_frozenLeft.get(),
                                 m_frozenCorner.get()})
            view->setSpan(row, col, 1, 1);
}

void GridView::ResetCoveredCells()
{
    m_covered.clear();
    ApplyCoveredCells();
}

void GridView::ApplyCoveredCells()
{
    const int rows = GetRowCount();
    const int cols = GetColCount();
    for (QTableView* view :
         {static_cast<QTableView*>(this), m_frozenTop.get(), m_frozenLeft.get(), m_frozenCorner.get()}) {
        // Qt cannot adjust a span to a new count by itself here, so the spans are dropped and
        // built again from m_covered. A range that starts outside the grid waits in the list.
        view->clearSpans();
        for (const GridRange& range : m_covered) {
            if (range.top >= rows || range.left >= cols)
                continue;
            const int spanRows = qMin(range.bottom, rows - 1) - range.top + 1;
            const int spanCols = qMin(range.right, cols - 1) - range.left + 1;
            if (spanRows > 1 || spanCols > 1)
                view->setSpan(range.top, range.left, spanRows, spanCols);
        }
    }
}

bool GridView::GetCoveredCells(int row, int col, GridRange& range) const
{
    // Explicit ranges are searched before the repeating ones, so they win where both hold the
    // cell. When neither does, the answer is false and `range` is left unchanged.
    for (const GridRange& covered : m_covered) {
        if (covered.Contains(row, col)) {
            range = covered;
            range.bottom = qMin(range.bottom, GetRowCount() - 1);
            range.right = qMin(range.right, GetColCount() - 1);
            return true;
        }
    }
    return GetPatternSpan(row, col, range);
}

void GridView::SetRowCovered(int row, bool covered)
{
    // The list is kept sorted without duplicates, because IsRowCovered and paintEvent search it by
    // halves.
    const auto at = std::lower_bound(m_coveredRows.begin(), m_coveredRows.end(), row);
    const bool present = at != m_coveredRows.end() && *at == row;
    if (covered && !present)
        m_coveredRows.insert(at, row);
    else if (!covered && present)
        m_coveredRows.erase(at);
}

void GridView::ClearCoveredRows()
{
    m_coveredRows.clear();
}

bool GridView::IsRowCovered(int row) const
{
    return std::binary_search(m_coveredRows.begin(), m_coveredRows.end(), row);
}

void GridView::SetPatternSpans(PatternSpans spans)
{
    // Single cells cover nothing.
    std::erase_if(spans.ranges, [](const GridRange& r) { return r.top == r.bottom && r.left == r.right; });
    m_patternSpans = std::move(spans);
}

bool GridView::GetPatternSpan(int row, int col, GridRange& range) const
{
    const PatternSpans& p = m_patternSpans;
    // A period of 0 means that there is no pattern; this also guards the division below.
    if (p.period <= 0 || row < p.first || col < 0 || row >= GetRowCount())
        return false;
    // Integer division finds the first row of the repetition that holds `row`. With first 2 and
    // period 3, row 9 gives 2 + 7 / 3 * 3 = 8, and the pattern's ranges are then compared with row
    // 1.
    const int base = p.first + (row - p.first) / p.period * p.period;
    for (const GridRange& r : p.ranges) {
        if (!r.Contains(row - base, col))
            continue;
        // The range is moved from pattern rows to grid rows and cut at the last row and column,
        // since the final repetition may be incomplete.
        range = {r.top + base, r.left, qMin(r.bottom + base, GetRowCount() - 1), qMin(r.right, GetColCount() - 1)};
        return true;
    }
    return false;
}

// The rectangle is in viewport coordinates and covers the whole range, so its top can be negative
// when the range is scrolled partly out of view.
QRect GridView::rangeRect(const GridRange& range) const
{
    const int left = columnViewportPosition(range.left);
    const int right = columnViewportPosition(range.right) + columnWidth(range.right);
    const int top = rowViewportPosition(range.top);
    const int bottom = rowViewportPosition(range.bottom) + rowHeight(range.bottom);
    // prepareView turns Qt's grid off, so no pixel is taken away for a line; the controls draw the
    // lines inside the rectangle.
    const int line = showGrid() ? 1 : 0;
    return QRect(left, top, right - left - line, bottom - top - line);
}

QRect GridView::visualRect(const QModelIndex& index) const
{
    GridRange range;
    // Any cell of a repeated range answers with the rectangle of the whole range, so that Qt
    // places an editor over all of it.
    if (index.isValid() && GetPatternSpan(index.row(), index.column(), range))
        return rangeRect(range);
    return QTableView::visualRect(index);
}

QModelIndex GridView::indexAt(const QPoint& point) const
{
    const QModelIndex index = QTableView::indexAt(point);
    GridRange range;
    // A point anywhere in a repeated range leads to its first cell, which is the one whose style
    // is painted and whose value is edited.
    if (index.isValid() && GetPatternSpan(index.row(), index.column(), range))
        return index.sibling(range.top, range.left);
    return index;
}

// Paints the repeated ranges that touch the visible rows, each as one cell with the style of its
// first cell. GridDelegate::paint leaves those cells blank.
void GridView::paintPatternSpans(QPainter& painter, const QRect& region)
{
    const PatternSpans& p = m_patternSpans;
    const int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (p.period <= 0 || first < 0)
        return;
    // No row at the bottom edge means that the rows end above it, so the last row of the grid is
    // the limit.
    if (last < 0)
        last = GetRowCount() - 1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Painting starts at the repetition that holds the first visible row, so that a range begun
    // above the viewport is drawn too. Above the pattern's first row the maximum with 0 selects
    // the first repetition.
    const int firstBase = p.first + qMax(0, first - p.first) / p.period * p.period;
    for (int base = firstBase; base <= last; base += p.period) {
        for (const GridRange& r : p.ranges) {
            const int top = r.top + base;
            if (top >= GetRowCount() || r.left >= GetColCount())
                continue;
            const GridRange range{top, r.left, qMin(r.bottom + base, GetRowCount() - 1),
                                  qMin(r.right, GetColCount() - 1)};
            const QRect rect = rangeRect(range);
            // Ranges with no visible extent, or outside the area to repaint, are passed over
            // before their style is composed.
            if (rect.width() <= 0 || rect.height() <= 0 || !rect.intersects(region))
                continue;
            // The index makes PaintCell call the cell overlay, and lets controls find their cell.
            option.index = m_gridModel->index(range.top, range.left);
            m_delegate->PaintCell(painter, rect, m_gridModel->GetCellStyle(range.top, range.left), option);
        }
    }
}

// --- styles ---

void GridView::SetStyleRange(const GridRange& range, const CellStyle& style)
{
    for (RangeStyle& existing : m_rangeStyles) {
        // A style for a range already listed is merged into its entry and keeps its place in the
        // order; another range goes to the end, over the earlier ones.
        if (existing.range == range) {
            existing.style.ApplyFrom(style);
            return;
        }
    }
    m_rangeStyles.push_back({range, style});
}

void GridView::ClearStyleRanges(int firstRow)
{
    // The first row of a range decides: one that starts above firstRow stays, even if it reaches
    // below it.
    std::erase_if(m_rangeStyles, [firstRow](const RangeStyle& r) { return r.range.top >= firstRow; });
}

// --- what a composition adds ---

QBrush GridView::SelectionBrush()
{
    return QBrush(QColor(192, 192, 192), Qt::Dense4Pattern);
}

bool GridView::IsCellSelected(int row, int col) const
{
    const QItemSelectionModel* selection = selectionModel();
    return selection && selection->isSelected(m_gridModel->index(row, col));
}

QString GridView::ColumnLetters(int col)
{
    constexpr int maxLetters = 9;
    QString name;
    // Letters count without a zero digit, hence the n - 1. Column 26 gives Z, and 28 gives B first
    // and then A before it, so AB. Column 0 gives an empty text.
    for (int n = col; n > 0 && name.size() < maxLetters; n = (n - 1) / 26)
        name.prepend(QChar(QLatin1Char('A').unicode() + (n - 1) % 26));
    return name;
}

QString GridView::HeaderCaption(int row, int col) const
{
    if (row == 0 && col >= 1 && m_numberedColHeaders)
        return ColumnLetters(col);
    if (col == 0 && row >= 1 && m_numberedRowHeaders) {
        // With zero-based headers row 1 would be number 0 and stays blank, and row 2 shows 1.
        const int number = m_zeroBasedRowHeaders ? row - 1 : row;
        return number > 0 ? QString::number(number) : QString();
    }
    return {};
}

// Accepts a minus before or after the number, with points and commas as separators: "-5" and
// "1.234,50-" are negative, while "-0,00" is not, and "--5" is no number because one sign is
// removed.
bool GridView::IsNegativeNumber(const QString& text)
{
    const QString value = text.trimmed();
    if (value.size() < 2)
        return false;
    QStringView digits(value);
    if (digits.front() == QLatin1Char('-'))
        digits = digits.mid(1).trimmed();
    else if (digits.back() == QLatin1Char('-'))
        digits = digits.chopped(1).trimmed();
    else
        return false;
    // A zero amount is not negative, so at least one digit other than 0 must turn up.
    bool nonZero = false;
    for (const QChar c : digits) {
        if (c.isDigit())
            nonZero = nonZero || c != QLatin1Char('0');
        else if (c != QLatin1Char('.') && c != QLatin1Char(','))
            return false;
    }
    return nonZero;
}

// --- frozen parts ---

void GridView::SetFrozenRows(int rows, int headerRows)
{
    // The two values count differently: m_frozenRows is the index of the last row of the band, so
    // row 0 is frozen even at 0, while m_headerRows is the number of rows that take the column
    // header style.
    m_frozenRows = qMax(0, rows);
    m_headerRows = qMax(0, headerRows);
    for (int row = 0; row < GetRowCount() && row <= m_frozenRows + 8; ++row) {
        setRowHidden(row, false);
        m_frozenLeft->setRowHidden(row, false);
    }
    syncHiddenSections();
    layoutOverlays();
}

void GridView::SetFrozenCols(int cols, int headerCols)
{
    const int old = m_frozenCols;
    m_frozenCols = qMax(0, cols);
    m_headerCols = qMax(0, headerCols);
    // The larger of the two bands is gone through, so that columns leaving the band return to the
    // main view. From 3 to 1, columns 0 to 4 are visited, and 2 and 3 scroll again.
    for (int col = 0; col < GetColCount() && col <= qMax(old, m_frozenCols) + 1; ++col) {
        const bool hidden = IsColHiddenInGrid(col);
        const bool inBand = col <= m_frozenCols;
        setColumnHidden(col, inBand || hidden);
        m_frozenTop->setColumnHidden(col, inBand || hidden);
        m_frozenLeft->setColumnHidden(col, !inBand || hidden);
        m_frozenCorner->setColumnHidden(col, !inBand || hidden);
    }
    layoutOverlays();
}

int GridView::frozenBandHeight() const
{
    int height = 0;
    // Heights are read from the top overlay, because the main view hides these rows and reports 0
    // for them.
    for (int row = 0; row <= m_frozenRows && row < GetRowCount(); ++row)
        if (!IsRowHiddenInGrid(row))
            height += m_frozenTop->verticalHeader()->sectionSize(row);
    return height;
}

int GridView::frozenBandWidth() const
{
    int width = 0;
    for (int col = 0; col <= m_frozenCols && col < GetColCount(); ++col)
        if (!IsColHiddenInGrid(col))
            width += m_frozenLeft->horizontalHeader()->sectionSize(col);
    return width;
}

// Reserves margins as large as the frozen band and places the overlays in them. It is called after
// whatever changes the band, the viewport or the scroll ranges.
void GridView::layoutOverlays()
{
    // The constructor's first calls can lead here through updateGeometries and resizeEvent before
    // the overlays exist.
    if (!m_frozenTop)
        return;
    const int top = GetRowCount() > 0 ? frozenBandHeight() : 0;
    const int left = GetColCount() > 0 ? frozenBandWidth() : 0;
    const QMargins margins(left, top, 0, 0);
    // New margins resize the viewport, which comes back here through resizeEvent. Setting them
    // just when they differ ends that circle.
    if (viewportMargins() != margins)
        setViewportMargins(margins);
    const QRect area = viewport()->geometry();
    // The overlays lie outside the viewport, above and to the left of it. Their size also cuts off
    // sections past the band that are not hidden in them.
    m_frozenCorner->setGeometry(area.left() - left, area.top() - top, left, top);
    m_frozenTop->setGeometry(area.left(), area.top() - top, area.width(), top);
    m_frozenLeft->setGeometry(area.left() - left, area.top(), left, area.height());
    m_frozenCorner->setVisible(left > 0 && top > 0);
    m_frozenTop->setVisible(top > 0);
    m_frozenLeft->setVisible(left > 0);
    // The overlays' scroll ranges may have changed with their size, so the positions are copied
    // once more.
    m_frozenLeft->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozenTop->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    layoutOverlays();
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    layoutOverlays();
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The hook and the signal come after the base has scrolled, so GetTopRow and GetLeftCol
    // already give the new position.
    OnScrolled();
    emit Scrolled();
}

// --- scrolling ---

int GridView::GetTopRow() const
{
    const int row = rowAt(0);
    // No row under the top edge means that nothing scrolls into view. The first row after the band
    // stands in, limited to the last row there is.
    return row < 0 ? qMin(m_frozenRows + 1, qMax(0, GetRowCount() - 1)) : row;
}

void GridView::SetTopRow(int row)
{
    if (GetRowCount() == 0)
        return;
    row = qBound(0, row, GetRowCount() - 1);
    // The scroll position counts the shown rows after the frozen band.
    int value = 0;
    // With m_frozenRows 0 and row 3 hidden, going to row 5 counts rows 1, 2 and 4 and sets the bar
    // to 3. A row inside the band gives 0.
    for (int r = m_frozenRows + 1; r < row; ++r)
        if (!isRowHidden(r))
            ++value;
    verticalScrollBar()->setValue(value);
}

int GridView::GetLeftCol() const
{
    const int col = columnAt(0);
    return col < 0 ? qMin(m_frozenCols + 1, qMax(0, GetColCount() - 1)) : col;
}

void GridView::SetLeftCol(int col)
{
    if (GetColCount() == 0)
        return;
    col = qBound(0, col, GetColCount() - 1);
    // The columns work like the rows in SetTopRow: hidden ones take up no scroll step.
    int value = 0;
    for (int c = m_frozenCols + 1; c < col; ++c)
        if (!isColumnHidden(c))
            ++value;
    horizontalScrollBar()->setValue(value);
}

int GridView::CalcBottomRowFromClient() const
{
    if (GetRowCount() == 0)
        return 0;
    // A row that is partly cut off at the bottom counts as visible. When the rows end above the
    // edge, the last row is the answer.
    const int row = rowAt(qMax(0, viewport()->height() - 1));
    return row < 0 ? GetRowCount() - 1 : row;
}

int GridView::CalcRightColFromClient() const
{
    if (GetColCount() == 0)
        return 0;
    const int col = columnAt(qMax(0, viewport()->width() - 1));
    return col < 0 ? GetColCount() - 1 : col;
}

// --- current cell ---

bool GridView::GetCurrentCell(int& row, int& col) const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        // Both outputs are set on failure too, so a caller may test them instead of the result.
        row = col = -1;
        return false;
    }
    row = current.row();
    col = current.column();
    return true;
}

void GridView::SetCurrentCell(int row, int col)
{
    // A cell outside the grid is ignored and the current cell stays where it is.
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColCount())
        return;
    setCurrentIndex(m_gridModel->index(row, col));
}

// --- editing ---

bool GridView::IsEditing() const
{
    // Both conditions are needed: the state is that of the main view, while the delegate is shared
    // and its editor may be open in an overlay.
    return state() == QAbstractItemView::EditingState && m_delegate->GetOpenEditor();
}

QString GridView::GetEditorText() const
{
    return IsEditing() ? m_delegate->GetOpenEditorText() : QString();
}

void GridView::CommitCurrentEditor()
{
    QWidget* editor = m_delegate->GetOpenEditor();
    if (!editor || state() != QAbstractItemView::EditingState)
        return;
    // The commit has to come before the close, since closing releases the editor and its text with
    // it.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// --- clipboard ---

QString GridView::SelectionText() const
{
    QModelIndexList cells = selectionModel()->selectedIndexes();
    // Without a selection the current cell alone is copied.
    if (cells.isEmpty() && currentIndex().isValid())
        cells << currentIndex();
    if (cells.isEmpty())
        return {};
    // The selection model lists its cells in no particular order, and the loop below relies on
    // rows that follow one another.
    std::sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString text;
    int row = cells.first().row();
    bool first = true;
    for (const QModelIndex& cell : cells) {
        // Cells of a row are joined by tabs and rows by line breaks. Unselected cells between them
        // leave no gap: columns 1 and 3 of a row are copied with one tab.
        if (cell.row() != row) {
            text += QLatin1Char('\n');
            row = cell.row();
            first = true;
        }
        if (!first)
            text += QLatin1Char('\t');
        // As the cell shows it (a mask's separators included).
        const CellStyle style = m_gridModel->GetCellStyle(cell.row(), cell.column());
        QString shown;
        // A cell whose value cannot be shown adds no text, but its tab is written, so the cells
        // after it keep their columns.
        if (m_delegate->GetControl(style.GetControl()).GetControlText(style, shown))
            text += shown;
        first = false;
    }
    return text;
}

bool GridView::CopySelection()
{
    const QString text = SelectionText();
    if (text.isEmpty())
        return false;
    QApplication::clipboard()->setText(text);
    return true;
}

// Fills the grid from the current cell to the right and down, and returns how many cells took
// their text. What reaches past the last row or column is dropped.
int GridView::PasteText(const QString& text)
{
    int row = -1;
    int col = -1;
    if (!GetCurrentCell(row, col) || text.isEmpty())
        return 0;
    QString body = text;
    // A closing line break ends the last line and starts no new one; left in, it would write an
    // empty text into the row below.
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    int taken = 0;
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size() && row + i < GetRowCount(); ++i) {
        QString line = lines.at(i);
        // Lines ending in "\r\n" are split at "\n", and the rest of the line end would otherwise
        // stick to the last value.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList values = line.split(QLatin1Char('\t'));
        for (int j = 0; j < values.size() && col + j < GetColCount(); ++j)
            if (SetControlTextRowCol(row + i, col + j, values.at(j)))
                ++taken;
    }
    if (taken > 0)
        Redraw();
    return taken;
}

bool GridView::SetControlTextRowCol(int row, int col, const QString& text)
{
    // The target cell's own control decides about the text, so one paste can be taken by some
    // cells and refused by others.
    const CellStyle style = m_gridModel->GetCellStyle(row, col);
    return m_delegate->GetControl(style.GetControl()).SetControlText(*this, row, col, text, style);
}

int GridView::PasteClipboard()
{
    return PasteText(QApplication::clipboard()->text());
}

// --- redraw ---

void GridView::SetLockUpdate(bool lock)
{
    // No new row count followed the emptying that SetRowCount held back, so it is carried out now,
    // before the views paint again.
    if (!lock && m_pendingEmpty) {
        m_pendingEmpty = false;
        applyRowCount(0);
    }
    m_lockUpdate = lock;
    // Qt repaints a widget when its updates are enabled again, so redraws skipped during the lock
    // need no record.
    viewport()->setUpdatesEnabled(!lock);
    for (QTableView* overlay : {m_frozenTop.get(), m_frozenLeft.get(), m_frozenCorner.get()})
        overlay->viewport()->setUpdatesEnabled(!lock);
}

void GridView::Redraw()
{
    if (m_lockUpdate)
        return;
    viewport()->update();
    for (QTableView* overlay : {m_frozenTop.get(), m_frozenLeft.get(), m_frozenCorner.get()})
        overlay->viewport()->update();
}

void GridView::RedrawRowCol(int top, int left, int bottom, int right)
{
    if (m_lockUpdate)
        return;
    m_gridModel->RefreshRange(top, left, bottom, right);
}

void GridView::SetZoom(int percent)
{
    // The zoom reaches the fonts through ComposeCellStyle; row heights and column widths are not
    // changed here.
    m_zoom = qBound(10, percent, 400);
    Redraw();
}

// --- gestures ---

bool GridView::HitTest(const QPoint& viewportPoint, int& row, int& col) const
{
    // Takes a point of the main viewport. On false at least one of the two outputs is -1.
    row = rowAt(viewportPoint.y());
    col = columnAt(viewportPoint.x());
    // A repeated covered range answers as its first cell.
    GridRange span;
    if (row >= 0 && col >= 0 && GetPatternSpan(row, col, span)) {
        row = span.top;
        col = span.left;
    }
    return row >= 0 && col >= 0;
}

int GridView::headerColumnEdgeAt(QWidget* view, const QPoint& point) const
{
    // `view` is the viewport of an overlay, so its parent is the table whose columns are measured.
    auto* table = qobject_cast<QTableView*>(view->parentWidget());
    if (!table)
        return -1;
    const int col = table->columnAt(point.x());
    if (col < 0)
        return -1;
    const int right = table->columnViewportPosition(col) + table->columnWidth(col);
    // In a column from 100 to 160, the points 157 to 159 pick that column and 100 to 102 the shown
    // one before it. The right edge is tested first, so a very narrow column can still be widened.
    if (right - point.x() <= kResizeMargin)
        return col;
    // Just after the edge of the column before.
    const int left = table->columnViewportPosition(col);
    if (point.x() - left < kResizeMargin) {
        for (int before = col - 1; before >= 0; --before)
            if (!table->isColumnHidden(before))
                return before;
    }
    return -1;
}

void GridView::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    (void)modifiers;
    // A click on a column header selects the column, on a row header the
    // row; nothing sorts.
    if (row < 0 || col < 0)
        return;
    QItemSelectionModel* selection = selectionModel();
    // The corner cell at column 0 matches neither branch and leaves the selection alone.
    if (row <= m_frozenRows && col > 0 && GetRowCount() > 0) {
        selection->select(QItemSelection(m_gridModel->index(0, col), m_gridModel->index(GetRowCount() - 1, col)),
                          QItemSelectionModel::ClearAndSelect);
    } else if (col == 0 && row > m_frozenRows && GetColCount() > 0) {
        // With Shift the rows from the row header clicked before to this one.
        if (!(modifiers & Qt::ShiftModifier) || m_rowSelectionAnchor <= m_frozenRows
            || m_rowSelectionAnchor >= GetRowCount())
            m_rowSelectionAnchor = row;
        // The end is kept beside the anchor for ExtendRowSelection. After a click on row 5, one
        // with Shift on row 3 selects 3 to 5 and the anchor stays 5, so the next one starts from 5
        // again.
        m_rowSelectionEnd = row;
        selection->select(QItemSelection(m_gridModel->index(qMin(row, m_rowSelectionAnchor), 0),
                                         m_gridModel->index(qMax(row, m_rowSelectionAnchor), GetColCount() - 1)),
                          QItemSelectionModel::ClearAndSelect);
    }
}

// Moves the free end of a row selection by one shown row and selects from the anchor to it. With
// anchor 5 and end 7, a step up leaves 5 to 6; steps beyond the anchor select upwards from it.
bool GridView::ExtendRowSelection(int step)
{
    QItemSelectionModel* selection = selectionModel();
    // The anchor counts only while its row is still wholly selected. Once the user has selected
    // something else, the answer is false and the key takes its usual course.
    if (!selection || m_rowSelectionAnchor <= m_frozenRows || m_rowSelectionAnchor >= GetRowCount()
        || !selection->isRowSelected(m_rowSelectionAnchor, QModelIndex()))
        return false;
    if (m_rowSelectionEnd < 0)
        m_rowSelectionEnd = m_rowSelectionAnchor;
    int end = m_rowSelectionEnd + step;
    // Hidden rows are passed over; the rows stop at the header band and at
    // the last row.
    while (end > m_frozenRows && end < GetRowCount() && IsRowHiddenInGrid(end))
        end += step > 0 ? 1 : -1;
    // At either end the selection stays, yet the key counts as handled; otherwise Qt would move
    // the current cell and replace the row selection.
    if (end <= m_frozenRows || end >= GetRowCount())
        return true;
    m_rowSelectionEnd = end;
    const int first = qMin(m_rowSelectionAnchor, end);
    const int last = qMax(m_rowSelectionAnchor, end);
    selection->select(QItemSelection(m_gridModel->index(first, 0), m_gridModel->index(last, GetColCount() - 1)),
                      QItemSelectionModel::ClearAndSelect);
    scrollTo(m_gridModel->index(end, 0));
    viewport()->update();
    return true;
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    // Shift must be the sole modifier, so combinations with Ctrl or Alt go to Qt unchanged.
    if (event->modifiers() == Qt::ShiftModifier && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)
        && ExtendRowSelection(event->key() == Qt::Key_Down ? 1 : -1)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::OnLButtonDblClkRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    OnLButtonClickedRowCol(row, col, modifiers);
}

bool GridView::OnStartMoveCols(int col, Qt::KeyboardModifiers modifiers)
{
    (void)col;
    // A press with Ctrl or Shift belongs to selecting, so it starts no column move.
    return !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier));
}

// Moves the columns first to last so that they stand before `destination`, where the column count
// itself means the end. Widths and hidden states move here; cell contents do not, as they come
// from the style composition.
bool GridView::StoreMoveCols(int first, int last, int destination, int flags)
{
    (void)flags;
    const int cols = GetColCount();
    if (first < 1 || last < first || last >= cols || destination < 1 || destination > cols)
        return false;
    // A destination inside the block or directly after it changes nothing and counts as done.
    if (destination >= first && destination <= last + 1)
        return true;
    // New order of the columns' sizes and hidden states.
    std::vector<int> order(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        order[size_t(c)] = c;
    std::vector<int> block(order.begin() + first, order.begin() + last + 1);
    order.erase(order.begin() + first, order.begin() + last + 1);
    // Taking the block out shifts what follows it to the left. Moving 2 to 3 before 6 among 8
    // columns inserts at 6 - 2 = 4 and gives 0 1 4 5 2 3 6 7.
    const int insertAt = destination > last ? destination - int(block.size()) : destination;
    order.insert(order.begin() + insertAt, block.begin(), block.end());
    std::vector<int> widths(static_cast<size_t>(cols));
    std::vector<char> hidden(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        // Sizes and states are all read before the first is written, since writing in place would
        // overwrite columns still to be read.
        widths[size_t(c)] = GetColWidth(order[size_t(c)]);
        hidden[size_t(c)] = IsColHiddenInGrid(order[size_t(c)]) ? 1 : 0;
    }
    for (int c = 0; c < cols; ++c) {
        SetColWidth(c, widths[size_t(c)]);
        HideCols(c, c, hidden[size_t(c)] != 0);
    }
    Redraw();
    return true;
}

bool GridView::OnTrackColWidth(int col)
{
    // False refuses the width drag, and the press is then treated as a plain click on the heading.
    return col >= 0;
}

bool GridView::OnTrackColWidthMove(int col, int width)
{
    (void)col;
    (void)width;
    // False leaves the column at its present width for this mouse movement, and the drag goes on.
    return true;
}

bool GridView::OnTrackColWidthEnd(int col, int width)
{
    (void)col;
    (void)width;
    // False makes eventFilter put the width from before the drag back.
    return true;
}

bool GridView::OnWheelSteps(int steps)
{
    (void)steps;
    // False lets the wheel scroll the view as usual.
    return false;
}

// Handles mouse and wheel events on the overlays' viewports: width drags, column moves and clicks
// on headings, plus clicks on row headers. True means that the overlay itself does not see the
// event.
bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    auto* view = qobject_cast<QWidget*>(watched);
    auto* table = view ? qobject_cast<QTableView*>(view->parentWidget()) : nullptr;
    const bool overlay = table && (table == m_frozenTop.get() || table == m_frozenLeft.get() ||
                                   table == m_frozenCorner.get());
    // Events of other objects, the main viewport included, take Qt's normal way.
    if (!overlay)
        return QTableView::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = mouse->position().toPoint();
        const int row = table->rowAt(point.y());
        const int col = table->columnAt(point.x());
        // The left overlay hides the band rows, so this holds for presses in the top overlay and
        // the corner.
        const bool headerBand = row >= 0 && row <= m_frozenRows;
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && headerBand) {
            setFocus(Qt::MouseFocusReason);
            // The edge is tested before the column, because a press near an edge lies inside a
            // column as well.
            const int edge = m_columnResize ? headerColumnEdgeAt(view, point) : -1;
            if (edge >= 0 && OnTrackColWidth(edge)) {
                // The global position is kept, since widening a frozen column moves the top
                // overlay and would falsify positions relative to it.
                m_gesture = {Gesture::Resize, edge, int(mouse->globalPosition().x()), GetColWidth(edge), view};
            } else if (col >= 0) {
                // The press selects at once but is remembered with kind None, so that a later
                // movement can still turn it into a column move.
                m_gesture = {Gesture::None, col, int(mouse->globalPosition().x()), 0, view};
                OnLButtonClickedRowCol(row, col, mouse->modifiers());
            }
            return true;
        }
        // A press on a row header takes the focus to the grid, as one on
        // its cells does: the keys that follow (Shift+Down) are the grid's.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && !headerBand
            && row >= 0 && col >= 0 && !hasFocus())
            setFocus(Qt::MouseFocusReason);
        // A right click on a heading or the corner opens a menu over what
        // is selected: the selection stays as it is.
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            && mouse->button() == Qt::RightButton && headerBand)
            return true;
        // The view is compared so that a drag stays with the overlay where it began.
        if (event->type() == QEvent::MouseMove && m_gesture.view == view && (mouse->buttons() & Qt::LeftButton)) {
            const int dx = int(mouse->globalPosition().x()) - m_gesture.startX;
            if (m_gesture.kind == Gesture::Resize) {
                // The width is worked out from the start of the drag, not from the last step, so a
                // refused step or a stop at 0 adds no error.
                const int width = qMax(0, m_gesture.startWidth + dx);
                if (OnTrackColWidthMove(m_gesture.col, width))
                    SetColWidth(m_gesture.col, width);
            } else if (m_gesture.kind == Gesture::None && qAbs(dx) >= kMoveThreshold && m_columnMoves &&
                       m_gesture.col > 0) {
                // A refused move clears the gesture's view, so the hook is not asked again until
                // the next press.
                if (OnStartMoveCols(m_gesture.col, mouse->modifiers()))
                    m_gesture.kind = Gesture::Move;
                else
                    m_gesture.view = nullptr;
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_gesture.view == view) {
            const Gesture gesture = m_gesture;
            // The gesture is cleared before the hooks run, so whatever they start finds no drag in
            // progress.
            m_gesture = Gesture();
            if (gesture.kind == Gesture::Resize) {
                const int width = GetColWidth(gesture.col);
                if (!OnTrackColWidthEnd(gesture.col, width))
                    SetColWidth(gesture.col, gesture.startWidth);
            } else if (gesture.kind == Gesture::Move) {
                // The drop column: before the column under the point, or
                // after it on its right half.
                int target = table->columnAt(point.x());
                if (target < 0)
                    target = point.x() < 0 ? 1 : GetColCount();
                else if (point.x() > table->columnViewportPosition(target) + table->columnWidth(target) / 2)
                    ++target;
                // Column 0 holds the row headers and stays first, so the earliest drop place is 1.
                target = qMax(1, target);
                // Dropping a column before itself or before its right neighbour leaves it where it
                // is. Column 3 dropped on the right half of column 5 has target 6 and ends up
                // after 5.
                if (target != gesture.col && target != gesture.col + 1)
                    StoreMoveCols(gesture.col, gesture.col, target, 0);
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick && headerBand) {
            OnLButtonDblClkRowCol(row, col, mouse->modifiers());
            return true;
        }
        // A double click on a frozen data cell (a row header) reaches the
        // grid as one on the grid's own cells does.
        if (event->type() == QEvent::MouseButtonDblClick && !headerBand && row >= 0 && col >= 0 &&
            mouse->button() == Qt::LeftButton) {
            OnLButtonDblClkRowCol(row, col, mouse->modifiers());
            return true;
        }
        // A click on a frozen data cell (a row header): the view's own
        // handling, then the grid's rules.
        if (event->type() == QEvent::MouseButtonRelease && !headerBand && row >= 0 && col >= 0 &&
            mouse->button() == Qt::LeftButton) {
            const bool handled = QTableView::eventFilter(watched, event);
            OnLButtonClickedRowCol(row, col, mouse->modifiers());
            return handled;
        }
        break;
    }
    case QEvent::Wheel: {
        // The wheel over a frozen part scrolls the main view, and the overlays follow through
        // their scroll bar connections.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    // Qt handles the press first and sets current cell and selection, so that what the click hook
    // selects afterwards stands.
    QTableView::mousePressEvent(event);
    int row = -1;
    int col = -1;
    if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint(), row, col))
        OnLButtonClickedRowCol(row, col, event->modifiers());
}

void GridView::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    int row = -1;
    int col = -1;
    // The hook runs before Qt's handling, which may open an editor on the double click.
    if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint(), row, col))
        OnLButtonDblClkRowCol(row, col, event->modifiers());
    QTableView::mouseDoubleClickEvent(event);
}

void GridView::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units. Finer movements give 0 steps, skip the hook and are left to
    // Qt's scrolling.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0 && OnWheelSteps(steps)) {
        event->accept();
        return;
    }
    QTableView::wheelEvent(event);
}

void GridView::paintEvent(QPaintEvent* event)
{
    // The base paints the cells first; repeated ranges and covered rows then go over them in this
    // order.
    QTableView::paintEvent(event);
    if (m_patternSpans.period > 0) {
        // The view painted every covered cell on its own: each repeated
        // range is painted again as one cell.
        QPainter painter(viewport());
        // This painter ends with its block, before the one below opens, because a widget takes one
        // active painter at a time.
        paintPatternSpans(painter, event->rect());
    }
    if (m_coveredRows.empty() || GetColCount() < 2)
        return;
    // Covered rows: one cell from column 1 to the last, over what the view
    // painted cell by cell.
    const int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (first < 0)
        return;
    if (last < 0)
        last = GetRowCount() - 1;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The sorted list lets painting start at the first visible covered row without passing over
    // those above.
    auto at = std::lower_bound(m_coveredRows.begin(), m_coveredRows.end(), first);
    for (; at != m_coveredRows.end() && *at <= last; ++at) {
        const int row = *at;
        if (isRowHidden(row))
            continue;
        int left = -1;
        const int firstCol = qMax(1, CoveredRowFirstColumn(row));
        // The cell begins at the first shown column, so hidden columns at the start do not matter;
        // with none shown, the row is skipped.
        for (int col = firstCol; col < GetColCount() && left < 0; ++col)
            if (!isColumnHidden(col))
                left = columnViewportPosition(col);
        if (left < 0)
            continue;
        const int lastCol = GetColCount() - 1;
        const int right = columnViewportPosition(lastCol) + columnWidth(lastCol);
        const QRect rect(left, rowViewportPosition(row), right - left, rowHeight(row));
        // Style and index come from the first column asked for, even when that column is hidden
        // and the painting starts further right.
        option.index = m_gridModel->index(row, firstCol);
        m_delegate->PaintCell(painter, rect, m_gridModel->GetCellStyle(row, firstCol), option);
    }
}
