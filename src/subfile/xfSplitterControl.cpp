// The subfile pane: the filter grid above the subfile grid in one splitter,
// their coupling and the filter pane's height memory in the job.
#include "subfile/xfSplitterControl.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "model/xfFormatModel.h"
#include "model/xfSflFilterList.h"
#include "model/xfSubfileModel.h"
#include "queries/core/xfJobModel.h"
#include "subfile/xfChartControl.h"
#include "subfile/xfFiltersGrid.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <memory>

namespace {

// The bar between the panes: a plain strip of button face.
class xfSplitterBar : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        (void)event;
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
    }
};

xfJobModel* jobOf(xfFormatModel* subfile)
{
    if (!subfile)
        return nullptr;
    auto* job = dynamic_cast<xfJobModel*>(subfile->GetJobModelLink());
    if (!job && subfile->GetParentFormat())
        job = dynamic_cast<xfJobModel*>(subfile->GetParentFormat()->GetJobModelLink());
    return job;
}

} // namespace

xfSplitterControl::xfSplitterControl()
    : QSplitter(Qt::Vertical)
{
    setObjectName(QStringLiteral("xfSplitterControl"));
    // Thinner than the toolkit's defaults: a 2-pixel bar.
    setHandleWidth(2);
    setChildrenCollapsible(true);
    setOpaqueResize(true);
    // A tab stop of the form: the focus it gets goes to the subfile grid.
    setFocusPolicy(Qt::StrongFocus);
    m_paneCoupling = 1;
}

xfSplitterControl::~xfSplitterControl()
{
    // The grids go before the splitter's window.
    DestroyComponents();
}

int xfSplitterControl::CreateSplitter(xfFormatViewport& owner, xfFormatModel& subfile)
{
    QWidget* parent = owner.GetWindow();
    if (!parent)
        return 0;
    setParent(parent);
    setProperty("controlId", kSplitterId);
    SetModel(&subfile);
    xfBaseViewport::Create(this, &owner);
    SetFormInterface(owner.GetFormInterface());
    SetCellSize(owner.GetCellWidth(), owner.GetCellHeight());
    // Keys reach the splitter before its panes and their editors.
    qApp->installEventFilter(this);
    return 1;
}

int xfSplitterControl::addGridPane(std::unique_ptr<xfSubfileControl> grid, int row, int col, xfFormatModel* subfile,
                                   bool keepFormatId)
{
    // The grid's window is made while the model's order value names the
    // pane; the subfile grid keeps the format's own id afterwards.
    grid->SetModel(subfile);
    const int order = subfile->GetRangeWord();
    const int paneId = kSplitterId + row * 16 + col;
    subfile->SetRangeWord(paneId);
    const int made = grid->CreateGrid(subfile, this);
    subfile->SetRangeWord(order);
    if (!made)
        return 0;
    grid->setProperty("controlId", keepFormatId ? order : paneId);
    xfSubfileControl* raw = grid.get();
    insertWidget(row, raw);
    AddComponent(grid.release());
    raw->OnInitialUpdate();
    return 1;
}

int xfSplitterControl::CreateSubfilePane(int row, int col, int idealWidth, int idealHeight, xfFormatModel* subfile)
{
    (void)idealWidth;
    (void)idealHeight;
    if (!subfile)
        return 0;
    xfTrace(QStringLiteral("xfSplitterControl::CreateSubfilePane"));
    const int made = addGridPane(std::make_unique<xfSubfileControlEx>(), row, col, subfile, true);
    xfTrace(QStringLiteral("xfSplitterControl::CreateSubfilePane END"));
    return made;
}

int xfSplitterControl::CreateFiltersPane(int row, int col, int idealWidth, int idealHeight, xfFormatModel* subfile)
{
    (void)idealWidth;
    if (!subfile || !addGridPane(std::make_unique<xfFiltersGrid>(), row, col, subfile, false))
        return 0;
    m_filterHeight = idealHeight;
    return 1;
}

int xfSplitterControl::CreateChartPane(int row, int col, int idealWidth, int idealHeight, xfFormatModel* subfile)
{
    auto* model = dynamic_cast<xfSubfileModel*>(subfile);
    QWidget* parent = parentWidget();
    if (!model || !parent)
        return 1;
    // The chart stands beside the splitter, in the format's window: the
    // splitter's own panes stay the filter and subfile grids.
    const QRect area = geometry();
    const int width = qBound(0, idealWidth, area.width());
    const QRect chartRect(area.right() + 1 - width, area.top(), width, idealHeight > 0 ? idealHeight : area.height());
    auto chart = std::make_unique<xfChartControl>();
    if (!chart->Create(model, chartRect, kSplitterId + row * 16 + col, parent))
        return 1;
    setGeometry(area.adjusted(0, 0, -width, 0));
    AddComponent(chart.release());
    return 1;
}

xfChartControl* xfSplitterControl::GetChartPane() const
{
    for (int i = 0; i < GetComponentCount(); ++i)
        if (auto* chart = dynamic_cast<xfChartControl*>(GetComponent(i)))
            return chart;
    return nullptr;
}

bool xfSplitterControl::WantsChartPane(xfFormatModel& subfile)
{
    auto* model = dynamic_cast<xfSubfileModel*>(&subfile);
    xfFormatModel* reference = model ? model->GetReferenceFormat() : nullptr;
    for (xfFormatModel* format : {reference, &subfile})
        if (format
            && (format->FindField(QStringLiteral("QVGRAPHTL"), false)
                || format->FindField(QStringLiteral("QVGRAPHGRP"), false)))
            return true;
    return false;
}

xfFiltersGrid* xfSplitterControl::GetFiltersGrid() const
{
    return GetComponentCount() >= 1 ? dynamic_cast<xfFiltersGrid*>(GetComponent(0)) : nullptr;
}

xfSubfileControl* xfSplitterControl::GetSubfileGrid() const
{
    return GetComponentCount() >= 2 ? dynamic_cast<xfSubfileControl*>(GetComponent(1)) : nullptr;
}

xfSubfileModel* xfSplitterControl::GetSubfileModel() const
{
    return dynamic_cast<xfSubfileModel*>(m_model);
}

// --- the filter pane's height -------------------------------------------------------

void xfSplitterControl::SetFilterPaneHeight(int height)
{
    m_filterHeight = qMax(0, height);
    if (count() < 2)
        return;
    const int total = qMax(0, (orientation() == Qt::Vertical ? this->height() : width()) - handleWidth());
    setSizes({m_filterHeight, qMax(0, total - m_filterHeight)});
}

int xfSplitterControl::GetFilterPaneHeight() const
{
    if (count() < 2)
        return 0;
    const QList<int> s = sizes();
    // Before the window has a size the asked height stands.
    return height() > 0 && !s.isEmpty() ? s.first() : m_filterHeight;
}

void xfSplitterControl::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    // The filter pane keeps its height; the subfile pane takes the rest.
    SetFilterPaneHeight(m_filterHeight);
}

bool xfSplitterControl::FilterKey(QString& displayFile, QString& owner, QString& subfile) const
{
    xfSubfileModel* model = GetSubfileModel();
    xfFormatModel* parent = model ? model->GetParentFormat() : nullptr;
    if (!model || !parent || !jobOf(model))
        return false;
    auto* ownerFormat = dynamic_cast<xfFormatModel*>(model->GetOwnerModel());
    displayFile = parent->m_header[xfFormatModel::DisplayFileName];
    owner = ownerFormat ? ownerFormat->m_Name : parent->m_Name;
    subfile = model->m_Name;
    return true;
}

// --- coupling -------------------------------------------------------------------------

void xfSplitterControl::ForwardToFirstPane(int leftCol, bool keepLayout)
{
    xfFiltersGrid* filters = GetFiltersGrid();
    if (!filters)
        return;
    if (!keepLayout)
        filters->RecalcRows(true, false);
    else
        filters->ApplyColumnView();
    if (leftCol >= 1 && filters->GetLeftCol() != leftCol)
        filters->SetLeftCol(leftCol);
}

void xfSplitterControl::OnSubfileColumnWidth(int col, int width)
{
    if (xfFiltersGrid* filters = GetFiltersGrid(); filters && col >= 0 && col < filters->GetColCount())
        filters->SetColWidth(col, width);
}

void xfSplitterControl::OnFiltersScrolled(int leftCol)
{
    if (!m_paneCoupling)
        return;
    if (xfSubfileControl* subfile = GetSubfileGrid(); subfile && subfile->GetLeftCol() != leftCol)
        subfile->SetLeftCol(leftCol);
}

void xfSplitterControl::FocusSubfileFromFilters()
{
    xfFiltersGrid* filters = GetFiltersGrid();
    xfSubfileControl* subfile = GetSubfileGrid();
    if (!filters || !subfile)
        return;
    int row = 0;
    int col = 0;
    filters->GetCurrentCell(row, col);
    if (row <= 0)
        row = 2;
    if (col <= 0)
        col = 2;
    subfile->setFocus(Qt::TabFocusReason);
    subfile->SetCurrentCell(subfile->GetTopRow(), col, 8);
}

bool xfSplitterControl::ToggleFilterPane()
{
    xfFiltersGrid* filters = GetFiltersGrid();
    xfSubfileControl* subfile = GetSubfileGrid();
    if (!filters || !subfile)
        return false;
    int filterRow = 2;
    QString displayFile;
    QString owner;
    QString name;
    if (FilterKey(displayFile, owner, name))
        if (xfSflFilterList* saved = jobOf(GetSubfileModel())->FindSflFilter(displayFile, owner, name)) {
            filterRow = int(saved->m_rows.size()) + 2;
            if (filterRow <= 0)
                filterRow = 2;
        }
    // Every filter row has a grid row: the focus row is at most the last.
    filterRow = qMin(filterRow, xfFiltersGrid::kHeaderRows + xfFiltersGrid::kFilterRows - 1);
    const bool open = GetFilterPaneHeight() > 0;
    SetFilterPaneHeight(open ? 0 : kOpenFilterHeight);
    int row = 0;
    int col = 0;
    if (open) {
        filters->GetCurrentCell(row, col);
        if (row <= 0)
            row = 2;
        if (col <= 0)
            col = 2;
        if (filters->IsEditing())
            filters->CommitCurrentEditor();
        subfile->setFocus(Qt::OtherFocusReason);
        subfile->SetCurrentCell(subfile->GetTopRow(), col, 8);
    } else {
        subfile->GetCurrentCell(row, col);
        if (col <= 0)
            col = 2;
        filters->setFocus(Qt::OtherFocusReason);
        filters->GridView::SetCurrentCell(filterRow, col);
        filters->scrollTo(filters->Model().index(filterRow, col));
    }
    return true;
}

// --- keys and focus ---------------------------------------------------------------------

bool xfSplitterControl::preTranslateKey(QObject* target, QKeyEvent* key)
{
    if ((key->modifiers() & Qt::AltModifier) && key->key() == Qt::Key_F && count() > 1)
        return ToggleFilterPane();
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !xfGetEnvironment()->IsPivoraMode()) {
        // Enter in the filter pane: the pane's conditions become the job's
        // filter, then the key goes on and submits the screen.
        xfFiltersGrid* filters = GetFiltersGrid();
        auto* widget = qobject_cast<QWidget*>(target);
        if (filters && widget && (widget == filters || filters->isAncestorOf(widget)))
            filters->BuildFilterList();
    }
    return false;
}

int xfSplitterControl::PreTranslateMessage(const xfViewportMessage& message)
{
    (void)message;
    return 0;
}

QSplitterHandle* xfSplitterControl::createHandle()
{
    return new xfSplitterBar(orientation(), this);
}

bool xfSplitterControl::RouteControlMessage(QEvent* event, xfBaseViewport* field)
{
    auto* owner = dynamic_cast<xfFormatViewport*>(m_owner);
    return owner ? owner->RouteControlMessage(event, field) : false;
}

bool xfSplitterControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Alt+F is the filter pane's key while the focus is in the list, even
        // when the window's menu bar has a "&File" menu: taking the override
        // keeps the menu bar from opening it and the key arrives as a press.
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if ((key->modifiers() & Qt::AltModifier) && key->key() == Qt::Key_F && count() > 1 && widget
            && (widget == this || isAncestorOf(widget))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == this || isAncestorOf(widget)) && preTranslateKey(watched, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QSplitter::eventFilter(watched, event);
}

void xfSplitterControl::focusInEvent(QFocusEvent* event)
{
    QSplitter::focusInEvent(event);
    if (xfSubfileControl* subfile = GetSubfileGrid())
        subfile->setFocus(event->reason());
}

void xfSplitterControl::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    alignOnce();
}

void xfSplitterControl::alignOnce()
{
    // The first layout lines the filter grid up with the subfile grid.
    if (!m_firstLayout || count() < 2)
        return;
    m_firstLayout = 0;
    if (xfSubfileControl* subfile = GetSubfileGrid())
        ForwardToFirstPane(subfile->GetLeftCol(), false);
    SetFilterPaneHeight(m_filterHeight);
}

// --- format viewport ---------------------------------------------------------------------

int xfSplitterControl::DoDataExchange(int save)
{
    if (save) {
        const int height = GetFilterPaneHeight();
        if (xfFiltersGrid* filters = GetFiltersGrid())
            filters->BuildFilterList();
        QString displayFile;
        QString owner;
        QString name;
        if (height >= 0 && FilterKey(displayFile, owner, name))
            jobOf(GetSubfileModel())->PushSflFiltersHeight(displayFile, owner, name, height);
    }
    if (xfSubfileControl* subfile = GetSubfileGrid()) {
        if (!save)
            if (xfFiltersGrid* filters = GetFiltersGrid())
                filters->DoDataExchange(0);
        const int done = subfile->DoDataExchange(save);
        // The chart beside the grid charts the records the grid just took.
        if (!save)
            if (xfChartControl* chart = GetChartPane())
                chart->DoDataExchange(0);
        return done;
    }
    return 1;
}

void xfSplitterControl::ShowViewport()
{
    xfSubfileModel* model = GetSubfileModel();
    if (model) {
        if (model->IsVisible()) {
            show();
            QString displayFile;
            QString owner;
            QString name;
            if (FilterKey(displayFile, owner, name)) {
                const int height = jobOf(model)->FindSflFiltersHeight(displayFile, owner, name);
                if (height >= 0)
                    SetFilterPaneHeight(height);
            }
        } else {
            hide();
        }
    }
    xfFormatViewport::ShowViewport();
}

void xfSplitterControl::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    // Model notices reach the grids themselves; the pane posts nothing.
    xfBaseViewport::OnUpdate(model, message);
}

xfBaseViewport* xfSplitterControl::FindComponentByName(const QString& name) const
{
    // The panes stand for the list: the list's name and the names of its
    // record's fields answer with its grid; any other name is not here.
    auto* format = dynamic_cast<xfFormatModel*>(GetModel());
    if (!format || (format->GetModelName() != name && !format->FindField(name, false)))
        return nullptr;
    return GetSubfileGrid();
}

QChar xfSplitterControl::GetCurrentCellKeyboardShift() const
{
    const xfSubfileControl* grid = GetSubfileGrid();
    return grid ? grid->GetCurrentCellKeyboardShift() : QLatin1Char('B');
}

xfBaseViewport* xfSplitterControl::FindVisibleComponent(int orderValue) const
{
    (void)orderValue;
    return GetSubfileGrid();
}

xfBaseViewport* xfSplitterControl::FindComponentByModel(const xfBaseModel* model) const
{
    // Both grids show the subfile model: the subfile grid is its component.
    if (model && model == m_model)
        return GetSubfileGrid();
    return xfFormatViewport::FindComponentByModel(model);
}

void xfSplitterControl::PassToGridPane(bool value)
{
    if (xfSubfileControl* subfile = GetSubfileGrid())
        subfile->ShowChildViewports(value);
}

// --- registration ---------------------------------------------------------------------------

xfBaseViewport* xfCreateSplitterPane(xfFormatViewport& owner, xfFormatModel& format)
{
        auto splitter = std::make_unique<xfSplitterControl>();
        if (!splitter->CreateSplitter(owner, format))
            return nullptr;
        xfSplitterControl* raw = splitter.get();
        owner.AddComponent(splitter.release());
        raw->CreateFiltersPane(0, 0, 10, 0, &format);
        raw->CreateSubfilePane(1, 0, 10, 0, &format);
        const xfPixelRect& rect = format.GetPixelRect();
        raw->setGeometry(rect.left, rect.top, qMax(0, rect.right - rect.left), qMax(0, rect.bottom - rect.top));
        raw->SetFilterPaneHeight(0);
        // A subfile that names a chart shows it beside its grid, in the
        // right half of its rectangle.
        if (xfSplitterControl::WantsChartPane(format))
            raw->CreateChartPane(1, 1, raw->width() / 2, 0, &format);
        raw->show();
        return raw;
}

void xfRegisterSplitterPane()
{
    xfRegisterSubfileComponent(xfCreateSplitterPane);
}
