#include "subfile/xfSubfileControl.h"

#include "bars/xfCommandDrag.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "subfile/xfFiltersGrid.h"
#include "subfile/xfFltrsWDlgEx.h"
#include "subfile/xfPivoraSflAttributesDlg.h"
#include "subfile/xfSplitterControl.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSyncInfo.h"
#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/xfQuovane400Session.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfFieldModel.h"
#include "model/xfFieldServices.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSflFilterList.h"
#include "model/xfSubfileRow.h"
#include "queries/core/xfJobModel.h"
#include "subfile/grid/GridDelegate.h"
#include "subfile/grid/xfSubfileEditControl.h"
#include "subfile/grid/xfSubfileImageControl.h"
#include "subfile/grid/xfSubfileComboControl.h"
#include "subfile/grid/xfSubfileExtComboControl.h"
#include "model/xfFormatServices.h"
#include "model/xfSubfileServices.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/xfControlFactory.h"
#include "views/xfFormatViewport.h"
#include "views/xfPopupForm.h"
#include "views/xfViewportEvents.h"
#include "views/xfViewportHelpers.h"

#include <QPainter>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace {

// A column never shown.
constexpr int kKindNotAColumn = 805;
// Clipboard messages a subfile message may carry.
constexpr int kCut = 0x300;
constexpr int kCopy = 0x301;
constexpr int kPaste = 0x302;

// The live subfile grids, for the services that look a grid up by its
// subfile.
std::vector<xfSubfileControl*>& liveGrids()
{
    static std::vector<xfSubfileControl*> grids;
    return grids;
}

} // namespace

QColor xfSubfileControl::colourOf(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The drawing style of a format: the one named by its display file's
// library.
xfDrawingStyle* xfSubfileControl::styleOf(xfFormatModel* format)
{
    QString name;
    if (format) {
        xfFormatModel* top = format->GetTopFormat();
        name = top->m_header[xfFormatModel::DisplayFileLibrary];
    }
    return xfGetEnvironment()->GetDrawingStyle(name);
}

xfSubfileControl::xfSubfileControl()
    : xfGridWnd(0, nullptr)
{
    liveGrids().push_back(this);
    setObjectName(QStringLiteral("xfSubfileControl"));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    SetSelectionMarking(true);
    // The cell controls of every subfile grid; the combo and image cells
    // of later work replace the plain ones registered here.
    GridDelegate& delegate = Delegate();
    delegate.RegisterControl(EditControlId, std::make_unique<xfSubfileEditControl>(this));
    delegate.RegisterControl(ComboControlId, std::make_unique<xfSubfileComboControl>(this));
    delegate.RegisterControl(ImageControlId, std::make_unique<xfSubfileImageControl>(this));
    delegate.RegisterControl(DateMaskControlId, std::make_unique<xfSubfileMaskEditControl>(this));
    delegate.RegisterControl(HeaderControlId, std::make_unique<CellHeader>());
    auto extCombo = std::make_unique<xfSubfileExtComboControlEx>(this);
    m_extCombo = extCombo.get();
    delegate.RegisterControl(ExtComboControlId, std::move(extCombo));
    delegate.SetCellOverlay([this](QPainter& painter, const QRect& rect, const QModelIndex& index,
                                   const CellStyle& style) {
        DrawCellImages(painter, index.row(), index.column(), rect, style);
    });
    // The grid's own Alt keys (calendar, calculator, sort, menu) act on the
    // grid while a cell is being typed in, and type nothing into it.
    delegate.SetEditorKeyHook([this](QKeyEvent& key) {
        if (!(key.modifiers() & Qt::AltModifier))
            return false;
        switch (key.key()) {
        case Qt::Key_D:
        case Qt::Key_X:
        case Qt::Key_O:
        case Qt::Key_R:
            // What was typed goes into the record first, as when the
            // cell is left.
            if (QWidget* editor = Delegate().GetOpenEditor()) {
                commitData(editor);
                closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
            return OnWndMsg(&key);
        default:
            return false;
        }
    });
    ConnectRollScrolling();
}

xfSubfileControl::~xfSubfileControl()
{
    xfTrace(QStringLiteral("xfSubfileControl::~xfSubfileControl"));
    std::erase(liveGrids(), this);
    m_patternNames.clear();
    // The saved states belong to the job the model leads to: emptied while
    // the grid still has its model.
    ClearSubfileStateStack();
    // The observer leaves the model; the controller forgets it.
    if (m_model) {
        xfBaseViewport::SetModel(nullptr);
    }
    m_recordPattern.clear();
    m_headerPattern.clear();
    if (m_ownsObject && m_ownedObject) {
        std::unique_ptr<QObject> owned(m_ownedObject);
        m_ownedObject = nullptr;
    }
    m_coveredHeaders.clear();
    StopCommandLoaderTimer();
    m_frozenColsLine.reset();
    xfTrace(QStringLiteral("xfSubfileControl::~xfSubfileControl END"));
}

xfSubfileModel* xfSubfileControl::GetSubfileModel() const
{
    return dynamic_cast<xfSubfileModel*>(m_model);
}

xfFormatModel* xfSubfileControl::owningFormat() const
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return nullptr;
    if (xfFormatModel* parent = model->GetParentFormat())
        return parent;
    return dynamic_cast<xfFormatModel*>(model->GetOwnerModel());
}

xfFieldModel* xfSubfileControl::columnField(int col) const
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || col < 1 || col > model->GetDisplayColumnCount())
        return nullptr;
    if (dynamic_cast<xfSubfileModelEx*>(model) && model->m_flatArrangement)
        return model->GetColumnCellField(col - 1);
    return model->GetColumnField(model->GetDisplayColumnTable()[col - 1]);
}

bool xfSubfileControl::isColumnShown(xfFieldModel* field)
{
    return field && !field->IsHidden() && field->GetControlType() != kKindNotAColumn;
}

// --- creation -------------------------------------------------------------------

void xfSubfileControl::SetModel(xfBaseModel* model)
{
    // The observer leaves the old model and joins the new one; the
    // controller gets the model as well.
    xfFieldViewport::SetModel(model);
}

int xfSubfileControl::OnCreateGridWindow(xfFormatModel* format, xfFormatViewport* viewport)
{
    QWidget* parent = viewport ? viewport->GetWindow() : nullptr;
    if (!format || !parent)
        return 0;
    // A child of the viewport's window on the format's rectangle with the
    // format's control id; bordered, both scroll bars, a tab stop.
    const xfPixelRect& rect = format->GetPixelRect();
    setParent(parent);
    setObjectName(format->m_Name);
    setProperty("controlId", format->GetRangeWord());
    setFrameShape(QFrame::StyledPanel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(rect.left, rect.top, qMax(0, rect.right - rect.left), qMax(0, rect.bottom - rect.top));
    setFont(GetFieldFont(viewport));
    xfBaseViewport::Create(this, viewport);
    return 1;
}

int xfSubfileControl::CreateGrid(xfFormatModel* format, xfFormatViewport* viewport)
{
    if (!format)
        return 0;
    SetModel(format);
    m_formatModel = format;
    m_formatViewport = viewport;
    if (viewport) {
        SetOwner(viewport);
        SetMaster(viewport->GetMaster() ? viewport->GetMaster() : viewport);
    }
    return OnCreateGridWindow(format, viewport);
}

// --- initial update ---------------------------------------------------------------

void xfSubfileControl::ApplyFormatFont()
{
    // The grid's fixed face at the format's size; where the face is missing
    // the fixed face the fields are drawn with stands in, so the rows keep
    // one height whatever other fixed-pitch fonts the desktop holds.
    QFont font;
    font.setFamilies({QString::fromLatin1(xf400EnvironmentControl::kGridFontFace), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    const QFont formatFont = m_formatViewport ? m_formatViewport->GetViewportFont() : QFont();
    if (formatFont.pixelSize() > 0 && formatFont.pointSize() <= 0)
        font.setPixelSize(formatFont.pixelSize());
    else if (const int size = formatFontSize(); size > 0)
        font.setPointSize(size);
    StandardStyle().SetFont(font);
}

QFont xfSubfileControl::gridFont()
{
    QFont font = StandardStyle().Has(CellStyle::HasFont) ? StandardStyle().GetFont() : GetFieldFont(m_formatViewport);
    // The format's own size stays as the format gives it (points or
    // pixels); a size the fitting rule computed replaces it.
    const int size = CalcFontSize();
    if (size > 0 && size != formatFontSize())
        font.setPointSize(size);
    return font;
}

int xfSubfileControl::formatFontSize() const
{
    if (m_formatViewport) {
        const QFont font = m_formatViewport->GetViewportFont();
        if (font.pointSize() > 0)
            return font.pointSize();
    }
    return styleOf(owningFormat())->m_fontSize;
}

void xfSubfileControl::OnInitialUpdate()
{
    xfTrace(QStringLiteral("xfSubfileControl::OnInitialUpdate()"));
    m_initialUpdateRunning = 1;
    xfGridWnd::OnInitialUpdate();
    xfSubfileModel* model = GetSubfileModel();
    if (!model) {
        m_initialUpdateRunning = 0;
        xfTrace(QStringLiteral("xfSubfileControl::OnInitialUpdate() END"));
        return;
    }
    model->BuildSettingsPath();
    // Pictures of a new screen are looked for again.
    xfSubfileImageControl::ForgetResolvedLinks();
    xfFormatModel* owner = owningFormat();
    if (!model->m_fillerOption) {
        if (xfSubfileModel* reference = dynamic_cast<xfSubfileModel*>(model->GetReferenceFormat()))
            model->m_fillerOption = reference->m_fillerOption;
    }
    m_layoutInProgress = 1;
    model->BuildColumnTable();

    ApplyFormatFont();
    m_backgroundColor = colourOf(styleOf(owner)->GetOptionsBarColor());
    ColHeaderStyle().SetInterior(m_backgroundColor);

    SetLockUpdate(true);
    xf400EnvironmentControl* env = xfGetEnvironment();
    m_selectionMask = env->m_gridSelection ? 0xFF : 0;
    setSelectionMode(env->m_gridSelection ? QAbstractItemView::ExtendedSelection : QAbstractItemView::NoSelection);

    QFont headerFont = gridFont();
    headerFont.setWeight(QFont::Normal);
    ColHeaderStyle().SetFont(headerFont);
    StandardStyle().SetFont(gridFont());

    m_easyReading = model->GetEasyReading();
    m_flatArrangement = model->GetFlatColumnArrangement();
    if (!m_flatArrangement && !model->IsMultiLineRecord()) {
        m_flatArrangement = 1;
        model->SetFlatColumnArrangement(1);
    }
    if (env->m_gridZoom)
        SetZoom(model->GetZoomFactor());
    AdjustGridWindow();
    model->BuildColumnTable();

    // The rows the model's rectangle holds, told to the job once.
    const xfPixelRect& rect = model->GetPixelRect();
    const int h = rect.bottom - rect.top;
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int rowHeight = qMax(1, m_defaultRowHeight);
    m_visibleRows = qMax(0, (h - (h - scroll) / rowHeight - scroll - 2) / rowHeight);
    // The job keeps it as the page size of the subfile, once per name pair.
    if (xfFormatModel* parent = model->GetParentFormat()) {
        auto* job = dynamic_cast<xfJobModel*>(model->GetJobModelLink());
        if (!job)
            job = dynamic_cast<xfJobModel*>(parent->GetJobModelLink());
        if (job)
            job->SetGridRows(parent->m_header[xfFormatModel::DisplayFileName], model->m_Name, m_visibleRows);
    }

    if (m_flatArrangement)
        InitGridLayout();
    else
        InitPatternLayout();
    SetLockUpdate(false);
    StartViewportTimer(200);
    m_layoutInProgress = 0;

    if (!m_wheelAttached) {
        m_wheelMode = env->m_mouseWheelMode;
        m_wheelAttached = true;
    }
    m_initialUpdateRunning = 0;
    xfTrace(QStringLiteral("xfSubfileControl::OnInitialUpdate() END"));
}

// --- other virtual operations -----------------------------------------------------

int xfSubfileControl::WriteOptionByIndex(int index)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || index < 0 || index >= model->m_optionCodes.size())
        return 0;
    return WriteOptionToSelectedRows(model->m_optionCodes.at(index));
}

void xfSubfileControl::RecalcLayout()
{
    if (m_flatArrangement)
        RecalcFlatGridLayout();
    else
        LoadGridRows();
}


void xfSubfileControl::ResetLayout()
{
    xfSubfileModel* model = GetSubfileModel();
    SetRowCount(0);
    SetColCount(0);
    Redraw();
    if (!model)
        return;
    model->SaveFieldsOrder(QString());
    model->BuildColumnTable();
    SetLockUpdate(true);
    if (m_flatArrangement)
        InitGridLayout();
    else
        InitPatternLayout();
    DoDataExchange(0);
    RecalcLayout();
    SetLockUpdate(false);
    Redraw();
}

void xfSubfileControl::ShowChildViewports(bool visible)
{
    (void)visible;
}

// --- model observer -----------------------------------------------------------------

void xfSubfileControl::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    (void)model;
    if (!message) {
        DoDataExchange(0);
        return;
    }
    switch (message->GetMessageID()) {
    case xfModelMessage::SubfileMessage: {
        auto* subfile = static_cast<xfSubfileMessage*>(message);
        if (subfile->m_code == 1 && subfile->m_data)
            WriteOptionToSelectedRows(*reinterpret_cast<const QString*>(subfile->m_data));
        else if (subfile->m_code == kCopy)
            CopyToClipboard();
        else if (subfile->m_code == kCut)
            cutCells();
        else if (subfile->m_code == kPaste)
            PasteFromClipboard();
        return;
    }
    case xfModelMessage::JobMessage:
        RefreshBackgroundColor();
        return;
    default:
        break;
    }
    // Anything else goes to the controller of a "DSF_" parent format.
    xfSubfileModel* subfile = GetSubfileModel();
    xfFormatModel* parent = subfile ? subfile->GetParentFormat() : nullptr;
    if (parent && parent->m_Name.startsWith(QLatin1String("DSF_")) &&
        !parent->m_recordName.startsWith(QLatin1Char('*')))
        parent->UpdateAllObservers(this, message);
}

void xfSubfileControl::RefreshBackgroundColor()
{
    const QColor colour = colourOf(styleOf(owningFormat())->GetOptionsBarColor());
    if (colour == m_backgroundColor)
        return;
    m_backgroundColor = colour;
    ColHeaderStyle().SetInterior(colour);
    Redraw();
}

// --- showing and focus ----------------------------------------------------------------

void xfSubfileControl::ShowViewport()
{
    xfTrace(QStringLiteral("xfSubfileControl::ShowViewport()"));
    m_firstShow = 0;
    xfSubfileModel* model = GetSubfileModel();
    QWidget* parent = parentWidget();
    if (model)
        model->m_adjustedRectValid = 0;
    if (!model || !model->IsVisible()) {
        hide();
    } else {
        show();
        Redraw();
        if (model->GetFrozenCols() > 0)
            SetFrozenCols(model->GetFrozenCols(), 0);
        if (!model->m_suppressPositioning) {
            int found = -1;
            const int number = model->ApplySflRcdNbr(3);
            if (number > 1)
                model->FindRowByRecordNumber(number, &found);
            int top = 0;
            if (found < 0)
                top = qMax(0, number) + (m_flatArrangement ? 1 : 0);
            else
                top = found + 1;
            if (model->m_pageLimit > 0 && top > 2 && top > model->m_lastPage)
                top = model->m_lastPage + 2;
            if (top > 1)
                SetTopRow(top);
            // A list that reads its own pages shows the record the host put
            // at the top of the screen, and the cursor on its page.
            const bool atAnswerTop = number <= 1 && ScrollToAnswerTopRecord();
            RecalcCurrentFocusCell(atAnswerTop ? 1 : 0, found + 1, 0);
            AdjustPaneToOverlaps();
        } else {
            const xfPixelRect& rect = model->GetPixelRect();
            PlacePane(rect.top, rect.bottom, false);
        }
    }
    (void)parent;
    if (model) {
        m_shown = model->IsVisible() ? 1 : 0;
        setEnabled(true);
        if (xfFormatModel* format = m_formatModel ? m_formatModel : model; format && format->CheckSubfileName())
            setEnabled(false);
    }
    SyncFilterGrid(-1, false);
    xfBaseViewport::m_shown = true;
    m_shown = 1;
}

bool xfSubfileControl::ScrollToAnswerTopRecord()
{
    xfSubfileModel* model = GetSubfileModel();
    const xf400EnvironmentControl* env = xfGetEnvironment();
    if (!model || !env || !env->IsPivoraMode())
        return false;
    const int rrn = model->GetPagingValue(xfFormatModel::SflTopRrn);
    if (rrn <= 1)
        return false;
    // The scroll range must count the rows of this answer first.
    updateGeometries();
    if (ScrollToRecordNumber(rrn))
        return true;
    // Not read yet: the grid stands for it, and scrolling there reads it.
    if (rrn > model->GetKnownRecordCount() || model->GetRowCount() == 0)
        return false;
    xfGridWnd::SetTopRow(GetFirstRowOfRecord(rrn - 1));
    return true;
}

void xfSubfileControl::OnSetAsCurrentControl()
{
    xfTrace(QStringLiteral("xfSubfileControl::OnSetAsCurrentControl()"));
    // The format learns which record and field are current, as when the
    // cell moves.
    int row = -1;
    int col = -1;
    GetCurrentCell(row, col);
    if (row >= 0 && col >= 0)
        OnMovedCurrentCell(row, col);
    else
        UpdateCurrentRecordPosition();
    xfTrace(QStringLiteral("xfSubfileControl::OnSetAsCurrentControl(END)"));
}

int xfSubfileControl::SetControlFocus()
{
    SetLockUpdate(true);
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    SetLockUpdate(false);
    xfTrace(QStringLiteral("SetControlFocus OnSetAsCurrentControl"));
    OnSetAsCurrentControl();
    xfTrace(QStringLiteral("SetControlFocus OnSetAsCurrentControl(END)"));
    return 1;
}

bool xfSubfileControl::OnControlMessage(QEvent* event)
{
    if (!m_formatViewport || !event)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        xfTrace(QStringLiteral("WM_SETFOCUS OnSetAsCurrentControl"));
        xfRefreshCmdSrvBar();
        OnSetAsCurrentControl();
        xfTrace(QStringLiteral("WM_SETFOCUS OnSetAsCurrentControl(END)"));
        m_hasFocus = 1;
        return false;
    case QEvent::FocusOut:
        m_hasFocus = 0;
        m_lastKey = -1;
        return false;
    default:
        return xfFieldViewport::OnControlMessage(event);
    }
}

void xfSubfileControl::UpdateCurrentRecordPosition()
{
    int row = -1;
    int col = -1;
    GetCurrentCell(row, col);
    m_currentRow = row;
    m_currentCol = col;
    m_currentRecord = row >= 0 ? GetRecordIndex(row, col) : -1;
    m_currentField = col >= 0 ? GetFieldIndex(row, col) : -1;
}

bool xfSubfileControl::hasCurrentDataCell()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || m_currentField < 0 || m_currentRecord < -1 || m_currentRecord >= model->GetRowCount())
        return false;
    if (m_currentRecord == -1)
        return model->GetColumnField(m_currentField) != nullptr;
    return model->GetCellField(m_currentRecord, m_currentField) != nullptr;
}

int xfSubfileControl::SubmitFunctionKey(int key)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 0;
    // The enclosing format when it is shown in a window of its own (its
    // controller ends that window), else the parent format, else the
    // subfile format itself.
    xfFormatModel* target = model;
    auto* enclosing = dynamic_cast<xfFormatModel*>(model->GetOwnerModel());
    if (enclosing && enclosing != model && enclosing->m_shownInWindow)
        target = enclosing;
    else if (xfFormatModel* parent = model->GetParentFormat())
        target = parent;
    xfWindowMessage message(xfWM_COMMAND, key <= 8999 ? key + 9000 : key, 0);
    target->UpdateAllObservers(this, &message);
    return 1;
}

int xfSubfileControl::OnLButtonDblClk(int x, int y)
{
    const QPoint point = viewport()->mapFromGlobal(QPoint(x, y));
    if (!viewport()->rect().contains(point))
        return 0;
    UpdateCurrentRecordPosition();
    return 1;
}

void xfSubfileControl::CopyToClipboard()
{
    m_clipboardFlags |= 1;
    CopySelection();
}

void xfSubfileControl::PasteFromClipboard()
{
    PasteClipboard();
}

void xfSubfileControl::cutCells()
{
    // The cells' text goes to the clipboard; the values stay: a subfile's
    // records change only by typing.
    CopySelection();
}

int xfSubfileControl::ShowContextMenu(int x, int y)
{
    m_menuPoint = QPoint(x, y);
    int row = -1;
    int col = -1;
    if (!cellAtGlobal(QPoint(x, y), row, col))
        return 0;
    const bool header = row <= GetFrozenRows();
    m_menuKind = col == 0 ? (header ? GridMenu : RecordMenu) : (header ? ColumnMenu : CellMenu);
    auto* extended = dynamic_cast<xfSubfileControlEx*>(this);
    if (m_menuKind == ColumnMenu && extended)
        extended->ShowColumnMenu(col, x, y);
    else if (m_menuKind == RecordMenu)
        ShowRowHeaderContextMenu(row, col);
    else if (m_menuKind == CellMenu)
        ShowCellContextMenu(row, col);
    else
        BuildContextMenu(m_menuKind, x, y);
    return 1;
}

bool xfSubfileControl::cellAtGlobal(const QPoint& global, int& row, int& col) const
{
    // The frozen parts first: they lie over the scrolling cells.
    for (QTableView* view : {FrozenCornerView(), FrozenTopView(), FrozenLeftView(),
                             static_cast<QTableView*>(const_cast<xfSubfileControl*>(this))}) {
        if (!view->isVisible())
            continue;
        const QPoint at = view->viewport()->mapFromGlobal(global);
        if (!view->viewport()->rect().contains(at))
            continue;
        row = view->rowAt(at.y());
        col = view->columnAt(at.x());
        return row >= 0 && col >= 0;
    }
    return false;
}

bool xfSubfileControl::canDropAt(const QPoint& global)
{
    if (m_colWidthTracking || m_colDrag)
        return false;
    int row = -1;
    int col = -1;
    if (!cellAtGlobal(global, row, col) || row <= GetFrozenRows() || col < 1)
        return false;
    xfSubfileModel* model = GetSubfileModel();
    const int record = GetRecordIndex(row, col);
    const int field = GetFieldIndex(row, col);
    return model && record >= 0 && field >= 0 && model->GetCellField(record, field) != nullptr;
}

void xfSubfileControl::dragEnterEvent(QDragEnterEvent* event)
{
    // Only rows dragged in this process are taken.
    QString path;
    if (xfCommandDrag::ReadDraggedPath(event->mimeData(), path))
        event->acceptProposedAction();
    else
        event->ignore();
}

void xfSubfileControl::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropPoint = QPoint();
    // Ctrl+Tab over a drag belongs to the session around the list, as over
    // its form: the next session comes forward.
    if (xfSwitchSessionOnDragOver(event, m_formatViewport))
        return;
    const QPoint global = viewport()->mapToGlobal(event->position().toPoint());
    QString path;
    if (xfCommandDrag::ReadDraggedPath(event->mimeData(), path) && canDropAt(global)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void xfSubfileControl::dropEvent(QDropEvent* event)
{
    const QPoint global = viewport()->mapToGlobal(event->position().toPoint());
    int row = -1;
    int col = -1;
    if (!canDropAt(global) || !cellAtGlobal(global, row, col) || !ReadDropData(event->mimeData())) {
        event->ignore();
        return;
    }
    m_dropPoint = global;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!m_dragText.isEmpty())
        CompleteDnDCommands(row, col);
    m_dragText.clear();
}

// --- quiet defaults of later work ----------------------------------------------------------

int xfSubfileControl::ReadFirstLineFromFile(const QString& path, QString& text)
{
    xfSubfileModel* model = GetSubfileModel();
    xfFormatModel* format = m_formatModel ? m_formatModel : model;
    // The file comes from the host in its code page: without the format's
    // gateway connection there is no table to read it with.
    auto* session = format ? dynamic_cast<xfQuovane400Session*>(format->GetSession()) : nullptr;
    if (!session)
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray line = file.readLine(4096);
    line.truncate(4095);
    if (const qsizetype end = line.indexOf('\n'); end >= 0)
        line.truncate(end);
    if (line.isEmpty())
        return 0;
    session->TranslateFromHost(reinterpret_cast<unsigned char*>(line.data()),
                               reinterpret_cast<const unsigned char*>(line.constData()), int(line.size()));
    // The table gives bytes of the PC code page that goes with it.
    const char* pcCodePage = "ISO-8859-1";
    switch (session->CodePage().Code()) {
    case 1: case 3: case 5: case 6:
        pcCodePage = "IBM850";
        break;
    case 7: case 8:
        break;
    default:
        pcCodePage = "IBM437";
        break;
    }
    QStringDecoder decoder(pcCodePage);
    text = decoder.isValid() ? decoder.decode(line) : QString::fromLatin1(line);
    // A file written with the host's own line ends has its first one only
    // now.
    if (const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))); end >= 0)
        text.truncate(end);
    return text.isEmpty() ? 0 : 1;
}

bool xfSubfileControl::MatchCommandFields(const std::vector<xfCommandParameter>& rule, std::vector<int>& found,
                                          QStringList& values, int mode, int firstThreshold, int secondThreshold)
{
    if (found.size() < rule.size())
        found.resize(rule.size(), 0);
    const auto allFound = [&] {
        return std::all_of(found.begin(), found.begin() + qsizetype(rule.size()), [](int v) { return v != 0; });
    };
    // Fields of the parent format (the screen around the subfile) may
    // supply what the record lacks.
    if (!allFound())
        if (xfSubfileModel* model = GetSubfileModel())
            if (xfFormatModel* parent = model->GetParentFormat())
                parent->VisitChildModels(rule, found, values, mode);
    int kind0or2 = 0;
    int kind1or2 = 0;
    for (size_t i = 0; i < rule.size(); ++i) {
        if (!found[i])
            continue;
        if (rule[i].kind == 0 || rule[i].kind == 2)
            ++kind0or2;
        if (rule[i].kind == 1 || rule[i].kind == 2)
            ++kind1or2;
    }
    switch (mode) {
    case 0:
        return allFound();
    case 1:
        return kind0or2 >= firstThreshold;
    case 2:
        return kind1or2 >= secondThreshold;
    default:
        return false;
    }
}

xfFormInterface* xfSubfileControl::GetFormView()
{
    return GetFormInterface();
}

void xfSubfileControl::RemoveSummaryRows()
{
    if (xfSubfileModel* model = GetSubfileModel())
        model->GetRows().RemoveSummaryRows();
}

void xfSubfileControl::ClearSyncEntryValues(std::vector<xfSyncDataField>& entries)
{
    // The entries stay: only their values are taken anew.
    for (xfSyncDataField& entry : entries)
        entry.m_valueParts.clear();
}

void xfSubfileControl::ClearSubfileStateStack()
{
    if (xfJobModel* job = GetJob())
        job->DeleteObjectList();
}

void xfSubfileControl::StopCommandLoaderTimer()
{
    if (m_cmdLoaderTimer > 0) {
        killTimer(m_cmdLoaderTimer);
        // The load it was to run will not come: the frame's command bar
        // may follow the fields again.
        xfGetUIEnvironment()->m_reentryFlag = 0;
    }
    m_cmdLoaderTimer = 0;
}

bool xfSubfileControl::MatchesRecordNumberAttribute()
{
    xfSubfileModel* model = GetSubfileModel();
    xfFormatModel* reference = model ? model->GetReferenceFormat() : nullptr;
    const xfAttribute* attribute = reference ? reference->FindAttribute(2157) : nullptr;
    if (!attribute)
        return false;
    QString value;
    attribute->GetValuePart(value);
    if (value.isEmpty())
        value = attribute->m_rule;
    return value.trimmed().toInt() == model->m_positionRecord;
}

// --- the kit's hooks -------------------------------------------------------------------------

bool xfSubfileControl::OnStartMoveCols(int col, Qt::KeyboardModifiers modifiers)
{
    if (StartHeadingsDrag(col))
        return false;
    m_colDrag = 1;
    return xfGridWnd::OnStartMoveCols(col, modifiers);
}

bool xfSubfileControl::OnTrackColWidth(int col)
{
    m_colWidthTracking = 1;
    clearSelection();
    OnLButtonClickedRowCol(0, col, Qt::NoModifier);
    m_trackedColWidth = (QApplication::keyboardModifiers() & Qt::ShiftModifier) ? GetColWidth(col) : -1;
    return true;
}

bool xfSubfileControl::OnTrackColWidthMove(int col, int width)
{
    (void)col, (void)width;
    return true;
}

bool xfSubfileControl::OnWheelSteps(int steps)
{
    if (!m_wheelAttached)
        return false;
    if (m_wheelMode == QLatin1String("N"))
        return true;
    if (m_wheelMode == QLatin1String("P")) {
        // The host pages the subfile: the page keys go to the controller.
        xfFormatModel* target = owningFormat();
        if (!target)
            target = GetSubfileModel();
        if (!target)
            return true;
        const int count = qAbs(steps);
        for (int i = 0; i < count; ++i) {
            xfWindowMessage message(xfWM_KEYDOWN, steps < 0 ? xfVK_NEXT : xfVK_PRIOR, 0);
            target->UpdateAllObservers(this, &message);
        }
        return true;
    }
    // Modes "1" and "2" scroll one line a step, the others the desktop's
    // lines a step. The wheel rolls only past the loaded rows: down once
    // the last loaded row is shown and the host holds more, up from the
    // first one; inside them it scrolls and never asks the host.
    const int lines = m_wheelMode == QLatin1String("1") || m_wheelMode == QLatin1String("2")
                          ? 1
                          : qMax(1, QApplication::wheelScrollLines());
    QScrollBar* bar = verticalScrollBar();
    const bool records = ShowsRecords();
    for (int i = 0; i < qAbs(steps); ++i) {
        const bool down = steps < 0;
        if (records && down && bar->value() >= bar->maximum()) {
            xfSubfileModel* model = GetSubfileModel();
            // A list read by its visible range has read its end already.
            if (model && !model->IsComplete() && !model->PagesByVisibleRange()
                && LastVisibleRecord() >= LoadedRecordCount())
                SendScrollToController(1);
            break;
        }
        if (records && !down && bar->value() <= bar->minimum()) {
            SendScrollToController(0);
            break;
        }
        bar->setValue(bar->value() + (down ? lines : -lines));
    }
    OnScrolled();
    return true;
}

void xfSubfileControl::paintEvent(QPaintEvent* event)
{
    RefreshBackgroundColor();
    // The current cell's frame is one of the marks drawn after its cell.
    xfGridWnd::paintEvent(event);
    if (m_frozenColsLine)
        PlaceFrozenColsLine();
}

bool xfSubfileControl::OnWndMsg(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The clipboard keys are the grid's cut, copy and paste.
    if (key->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return true;
    }
    if (key->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return true;
    }
    if (key->matches(QKeySequence::Cut)) {
        cutCells();
        return true;
    }
    if (!(key->modifiers() & Qt::AltModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_D:
        UpdateCurrentRecordPosition();
        if (hasCurrentDataCell())
            ShowCalendar();
        return true;
    case Qt::Key_X:
        UpdateCurrentRecordPosition();
        if (hasCurrentDataCell())
            ShowCalculator();
        return true;
    case Qt::Key_O: {
        int row = -1;
        int col = -1;
        GetCurrentCell(row, col);
        SortByColumn(col);
        return true;
    }
    case Qt::Key_R: {
        const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
        ShowContextMenu(origin.x(), origin.y());
        return true;
    }
    default:
        return false;
    }
}

bool xfSubfileControl::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A system key closes an open cell tip before it acts.
        if (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier)
            HideCellTip();
        // The grid's own keys first; typed characters stay with the grid.
        if (OnWndMsg(event))
            return true;
        auto* key = static_cast<QKeyEvent*>(event);
        if (ProcessKeys(key))
            return true;
        const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // A character the cell's field refuses opens no editor.
        if (typed && m_model && RefusedByKeyboardShift(*key))
            return true;
        if (!typed && m_model && OnControlMessage(event))
            return true;
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (m_model)
            OnControlMessage(event);
        break;
    case QEvent::WindowDeactivate:
        HideCellTip();
        break;
    case QEvent::ContextMenu:
        // A right click on a frozen part reaches the grid itself, which a
        // scroll area leaves to its viewport: the grid's menus take it.
        contextMenuEvent(static_cast<QContextMenuEvent*>(event));
        return event->isAccepted();
    default:
        break;
    }
    return xfGridWnd::event(event);
}

void xfSubfileControl::keyPressEvent(QKeyEvent* event)
{
    // An extended combo cell takes its letters and Delete itself.
    int row = -1;
    int col = -1;
    if (m_extCombo && !IsEditing() && GetCurrentCell(row, col)
        && Model().GetCellStyle(row, col).GetControl() == ExtComboControlId && m_extCombo->OnKey(row, col, *event)) {
        event->accept();
        return;
    }
    xfGridWnd::keyPressEvent(event);
}

void xfSubfileControl::focusInEvent(QFocusEvent* event)
{
    int row = -1;
    int col = -1;
    const bool placed = GetCurrentCell(row, col);
    xfGridWnd::focusInEvent(event);
    // The kit places a first current cell when the grid gets the focus
    // without one.
    if (!placed && GetCurrentCell(row, col))
        OnInitCurrentCell(row, col);
    // While the grid has the focus the subfile is the job's active format:
    // the keyboard-shift filter then reads the field of the current cell.
    if (auto* subfile = dynamic_cast<xfFormatModel*>(GetModel()))
        subfile->SetActiveViewport(m_formatViewport ? static_cast<xfBaseViewport*>(m_formatViewport)
                                                    : static_cast<xfBaseViewport*>(this));
}

void xfSubfileControl::focusOutEvent(QFocusEvent* event)
{
    xfGridWnd::focusOutEvent(event);
}

// --- services and installation ----------------------------------------------------------------

namespace {

class xfGridSubfileServices : public xfSubfileServices
{
public:
    explicit xfGridSubfileServices(xfSubfileServices& next)
        : m_next(next)
    {
    }
    int HeadingWidthThreshold() const override { return m_next.HeadingWidthThreshold(); }
    bool IsIntegratedLook() const override { return m_next.IsIntegratedLook(); }
    bool IsRecordNumberPositioning() const override { return m_next.IsRecordNumberPositioning(); }
    QString ServerRelease() const override { return m_next.ServerRelease(); }
    quint32 StyleBackground(const QString& library) const override { return m_next.StyleBackground(library); }
    quint32 StyleAlternateRow(const QString& library) const override { return m_next.StyleAlternateRow(library); }
    QString WindowSubfileSetting() const override { return m_next.WindowSubfileSetting(); }
    // The rows changed (regrouped, filtered): every grid of the subfile
    // lays its rows out again and redraws.
    void RowsChanged(xfSubfileModel* subfile) override
    {
        m_next.RowsChanged(subfile);
        const std::vector<xfSubfileControl*> grids = liveGrids();
        for (xfSubfileControl* grid : grids) {
            if (grid->GetSubfileModel() != subfile)
                continue;
            grid->RecalcFlatGridLayout();
            grid->Redraw();
        }
    }

private:
    xfSubfileServices& m_next;
};

class xfGridFormatServices : public xfFormatServices
{
public:
    explicit xfGridFormatServices(xfFormatServices& next)
        : m_next(next)
    {
    }
    xfFormatStyleValues GetStyleValues(const QString& library) const override
    {
        return m_next.GetStyleValues(library);
    }
    bool LookupImageText(const QString& key, QString& text) const override
    {
        return m_next.LookupImageText(key, text);
    }
    // The record of the current cell of the subfile's grid.
    int GetSubfileCurrentRow(const xfFormatModel* subfile) const override
    {
        for (xfSubfileControl* grid : liveGrids()) {
            // The filter pane shares the model but shows no records.
            if (grid->GetSubfileModel() != subfile || dynamic_cast<xfFiltersGrid*>(grid))
                continue;
            int row = -1;
            int col = -1;
            if (!grid->GetCurrentCell(row, col))
                return -1;
            return grid->GetRecordIndex(row, col);
        }
        return m_next.GetSubfileCurrentRow(subfile);
    }

private:
    xfFormatServices& m_next;
};

} // namespace

void xfInstallSubfileGrid()
{
    // Wrappers live as long as the process: an older one may still be the
    // one a newer one forwards to.
    static std::vector<std::unique_ptr<xfGridSubfileServices>> subfileWrappers;
    static std::vector<std::unique_ptr<xfGridFormatServices>> formatWrappers;
    if (subfileWrappers.empty() || &xfGetSubfileServices() != subfileWrappers.back().get()) {
        subfileWrappers.push_back(std::make_unique<xfGridSubfileServices>(xfGetSubfileServices()));
        xfSetSubfileServices(subfileWrappers.back().get());
    }
    if (formatWrappers.empty() || &xfGetFormatServices() != formatWrappers.back().get()) {
        formatWrappers.push_back(std::make_unique<xfGridFormatServices>(xfGetFormatServices()));
        xfSetFormatServices(formatWrappers.back().get());
    }
    xfRegisterSplitterPane();
    xfSetSavedFilterCommand(&xfRunSavedFilterCommand);
    xfSetFilterConditionChooser(&xfChooseFilterCondition);
    // Pictures of image cells that were being fetched arrive through the
    // grid's timer.
    static xfSubfileImageFetch imageFetch;
    xfSetCellImageFetch(&imageFetch);
    // "Advanced Settings": the Pivora layout of the subfile.
    xfInstallPivoraSflAttributes();
}
