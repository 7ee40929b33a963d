#include "subfile/xfSubfileControl.h"

#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "views/xfFormatViewport.h"

#include <QFrame>
#include <QKeyEvent>

xfSubfileControl::xfSubfileControl()
    : xfGridWnd(0, nullptr)
{
}

xfSubfileControl::~xfSubfileControl() = default;

xfSubfileModel* xfSubfileControl::GetSubfileModel() const
{
    return dynamic_cast<xfSubfileModel*>(m_model);
}

xfFormatModel* xfSubfileControl::owningFormat() const
{
    return nullptr;
}

void xfSubfileControl::ViewSpoolFile(int record)
{
    (void)record;
}

void xfSubfileControl::ResetLayoutState() {}

int xfSubfileControl::CreateGrid(xfFormatModel* format, xfFormatViewport* viewport)
{
    (void)format;
    m_formatViewport = viewport;
    return 1;
}

int xfSubfileControl::WriteOptionByIndex(int index)
{
    (void)index;
    return 0;
}

int xfSubfileControl::WriteOptionToSelectedRows(const QString& text)
{
    (void)text;
    return 0;
}

int xfSubfileControl::ApplyCellStyle(int row, int col, xfSubfileModel* model, int recordIndex, xfSubfileRow* record,
                                     xfFieldModel* cell, xfFieldModel* column, CellStyle& style)
{
    (void)row, (void)col, (void)model, (void)recordIndex, (void)record, (void)cell, (void)column, (void)style;
    return 0;
}

void xfSubfileControl::RecalcLayout()
{
    if (m_flatArrangement)
        RecalcFlatGridLayout();
    else
        LoadGridRows();
}

void xfSubfileControl::RecalcFlatGridLayout() {}
void xfSubfileControl::LoadGridRows() {}
void xfSubfileControl::BuildLayoutMatrix() {}

int xfSubfileControl::GetColumnWidth(xfFieldModel* field)
{
    (void)field;
    return 0;
}

void xfSubfileControl::ResetLayout() {}

int xfSubfileControl::CalcTotalWidth()
{
    return 0;
}

void xfSubfileControl::InitPatternLayout() {}
void xfSubfileControl::InitPivoraPatternLayout() {}
void xfSubfileControl::InitPlainPatternLayout() {}
void xfSubfileControl::InitGridLayout() {}

void xfSubfileControl::ShowChildViewports(bool visible)
{
    (void)visible;
}

void xfSubfileControl::RecalcCurrentFocusCell(int a, int index, int b)
{
    (void)a, (void)index, (void)b;
}

void xfSubfileControl::BuildContextMenu(int kind, int x, int y)
{
    (void)kind, (void)x, (void)y;
}

void xfSubfileControl::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    xfFieldViewport::OnUpdate(model, message);
}

void xfSubfileControl::SetModel(xfBaseModel* model)
{
    xfFieldViewport::SetModel(model);
}

void xfSubfileControl::OnInitialUpdate()
{
    xfGridWnd::OnInitialUpdate();
}

void xfSubfileControl::ShowViewport() {}
void xfSubfileControl::OnSetAsCurrentControl() {}

int xfSubfileControl::SetControlFocus()
{
    setFocus();
    return 1;
}

bool xfSubfileControl::OnControlMessage(QEvent* event)
{
    return xfFieldViewport::OnControlMessage(event);
}

void xfSubfileControl::ShowCalculator() {}
void xfSubfileControl::ShowCalendar() {}

int xfSubfileControl::SubmitFunctionKey(int key)
{
    return xfFieldViewport::SubmitFunctionKey(key);
}

int xfSubfileControl::OnLButtonDblClk(int x, int y)
{
    (void)x, (void)y;
    return 0;
}

void xfSubfileControl::CopyToClipboard() {}
void xfSubfileControl::PasteFromClipboard() {}

int xfSubfileControl::ShowContextMenu(int x, int y)
{
    (void)x, (void)y;
    return 0;
}

int xfSubfileControl::DoDataExchange(int save)
{
    (void)save;
    return 1;
}

int xfSubfileControl::ValidateInput()
{
    return 1;
}

int xfSubfileControl::TimerEventExecute(xfModelMessage* event)
{
    return xfFieldViewport::TimerEventExecute(event);
}

void xfSubfileControl::ApplyOptionAttribute(xfFieldModel* column, xfSubfileRow* record)
{
    (void)column, (void)record;
}

bool xfSubfileControl::FindNextInputCell(int& row, int& col, bool continuing)
{
    (void)row, (void)col, (void)continuing;
    return false;
}

int xfSubfileControl::CalcFontSize()
{
    return 0;
}

void xfSubfileControl::MeasureCharCell(int& width, int& height)
{
    width = m_charWidth;
    height = m_charHeight;
}

void xfSubfileControl::SetCharCellSize(int& width, int& height)
{
    MeasureCharCell(width, height);
}

int xfSubfileControl::AdjustGridWindow()
{
    return 0;
}

void xfSubfileControl::LayoutRecordRows(int first)
{
    (void)first;
}

void xfSubfileControl::ApplyCustomRowHeights(const QString& fieldNames)
{
    (void)fieldNames;
}

void xfSubfileControl::GetVisibleRowCount(int& topRecord, int& visibleRecords, bool clamp)
{
    (void)clamp;
    topRecord = visibleRecords = 0;
}

void xfSubfileControl::NotifyModelOfVisibleRange(int record, int value)
{
    (void)record, (void)value;
}

void xfSubfileControl::SyncFilterGrid(int leftCol, bool keepLayout)
{
    (void)leftCol, (void)keepLayout;
}

void xfSubfileControl::SetFrozenCols(int cols, int headerCols)
{
    xfGridWnd::SetFrozenCols(cols, headerCols);
}

QRect xfSubfileControl::GetFrozenColsLineRect()
{
    return {};
}

void xfSubfileControl::PlaceFrozenColsLine() {}

void xfSubfileControl::SetTopRow(int record)
{
    xfGridWnd::SetTopRow(record * qMax(1, m_rowsPerRecord));
}

void xfSubfileControl::SetZoom(int percent)
{
    xfGridWnd::SetZoom(percent);
}

void xfSubfileControl::RefreshBackgroundColor() {}
void xfSubfileControl::UpdateCurrentRecordPosition() {}

int xfSubfileControl::ReadFirstLineFromFile(const QString& path, QString& text)
{
    (void)path;
    text.clear();
    return 0;
}

bool xfSubfileControl::MatchCommandFields(const std::vector<xfCommandParameter>& rule, const std::vector<int>& found,
                                          int mode, int firstThreshold, int secondThreshold)
{
    (void)rule, (void)found, (void)mode, (void)firstThreshold, (void)secondThreshold;
    return false;
}

xfFormInterface* xfSubfileControl::GetFormView()
{
    return nullptr;
}

void xfSubfileControl::RemoveSummaryRows() {}

void xfSubfileControl::ClearSyncEntryValues(QStringList& entries)
{
    entries.clear();
}

bool xfSubfileControl::MatchesRecordNumberAttribute()
{
    return false;
}

void xfSubfileControl::DrawCellCornerMark(QPainter& painter, const QRect& rect, int kind, const QString& text)
{
    (void)painter, (void)rect, (void)kind, (void)text;
}

void xfSubfileControl::ApplyFormatFont() {}

void xfSubfileControl::OnScrolled() {}

void xfSubfileControl::OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    xfGridWnd::OnLButtonClickedRowCol(row, col, modifiers);
}

bool xfSubfileControl::OnStartMoveCols(int col, Qt::KeyboardModifiers modifiers)
{
    m_colDrag = 1;
    return xfGridWnd::OnStartMoveCols(col, modifiers);
}

bool xfSubfileControl::OnTrackColWidth(int col)
{
    m_colWidthTracking = 1;
    return xfGridWnd::OnTrackColWidth(col);
}

bool xfSubfileControl::OnTrackColWidthMove(int col, int width)
{
    (void)col, (void)width;
    return true;
}

bool xfSubfileControl::OnWheelSteps(int steps)
{
    (void)steps;
    return false;
}

void xfSubfileControl::paintEvent(QPaintEvent* event)
{
    xfGridWnd::paintEvent(event);
}

void xfSubfileControl::keyPressEvent(QKeyEvent* event)
{
    xfGridWnd::keyPressEvent(event);
}

bool xfSubfileControl::event(QEvent* event)
{
    return xfGridWnd::event(event);
}

void xfSubfileControl::focusInEvent(QFocusEvent* event)
{
    xfGridWnd::focusInEvent(event);
}

void xfSubfileControl::focusOutEvent(QFocusEvent* event)
{
    xfGridWnd::focusOutEvent(event);
}

bool xfSubfileControl::OnWndMsg(QEvent* event)
{
    (void)event;
    return false;
}
