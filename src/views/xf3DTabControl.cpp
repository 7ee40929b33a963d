/*
 * Builds a tab folder whose pages each hold a dynamic SQL grid, paints its strip, and decides when
 * a page's statement runs. xfCreateTabFolder makes the container, places it and selects tab 0
 * without a query; the first load through DoDataExchange then reaches OnTabSelected, which runs
 * the active page's statement. Two members carry the state: m_currentTab is the tab whose
 * statement last ran, with -1 forcing a new run, and m_creating mutes the tab-change signal while
 * code, not the user, changes the tabs. Pages and grids are components of their viewports, so they
 * are taken down before the Qt widgets around them.
 */
#include "views/xf3DTabControl.h"

#include "controls/xfButtonControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfColourValue.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfDynamicSQLModel.h"
#include "queries/xfDynamicSQLControl.h"
#include "views/xfControlFactory.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>
#include <QStackedWidget>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

QColor colourOf(quint32 c)
{
    return QColor(xfGetRValue(c), xfGetGValue(c), xfGetBValue(c));
}

// Null without an environment, so callers need a palette colour to fall back on.
const xfDrawingStyle* drawingStyle()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    return env ? env->GetDrawingStyle() : nullptr;
}

QColor barColour(const QWidget& widget)
{
    const xfDrawingStyle* style = drawingStyle();
    return style ? colourOf(style->GetBarColor()) : widget.palette().color(QPalette::Window);
}

QFont tabFont(int weight)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // Sized in pixels because the strip's paddings and minimum height are pixel counts too.
    font.setPixelSize(13);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

// --- the strip ---------------------------------------------------------------------------

xf3DTabCtrl::xf3DTabCtrl(QWidget* parent)
    : QTabBar(parent)
    , m_activeFont(tabFont(600))
    , m_inactiveFont(tabFont(400))
{
    setDrawBase(false);
    setExpanding(false);
}

void xf3DTabCtrl::SetTabFonts(const QFont& active, const QFont& inactive)
{
    m_activeFont = active;
    m_inactiveFont = inactive;
    updateGeometry();
    update();
}

QColor xf3DTabCtrl::LightenedColor(const QColor& highlight)
{
    // Qt's HSL scale is 0-255 where the system's is 0-240.
    const QColor hsl = highlight.toHsl();
    // Converted to the 0-240 scale, raised, cut, and converted back: 51 becomes 48, then 148, then
    // 157 on Qt's scale, while 255 becomes 240, is cut to 240 and returns as 255. Hue and
    // lightness stay as they were.
    const int saturation240 = qMin(240, hsl.hslSaturation() * 240 / 255 + 100);
    return QColor::fromHsl(hsl.hslHue(), saturation240 * 255 / 240, hsl.lightness()).toRgb();
}

QSize xf3DTabCtrl::tabSizeHint(int index) const
{
    // Each tab is measured with the active font, selected or not, so choosing a tab does not
    // change its width. The 6 on the left and the 19 for an icon (16 pixels and a gap of 3) must
    // match the offsets in drawTabLabel: a 40-pixel label needs 58, or 77 with an icon.
    const QFontMetrics metrics(m_activeFont);
    const int width = 6 + metrics.horizontalAdvance(tabText(index)) + 12 + (tabIcon(index).isNull() ? 0 : 19);
    return {width, qMax(metrics.height() + 10, 22)};
}

void xf3DTabCtrl::paintEvent(QPaintEvent* event)
{
    // Painted off screen and copied in one piece.
    QPixmap buffer(size());
    QPainter dc(&buffer);
    const QRect client = rect();
    const QColor light = LightenedColor(palette().color(QPalette::Light));
    dc.fillRect(client, barColour(*this));
    // The order makes the layers: inactive tabs first, then the band and the black line over their
    // feet, and the active tab last so that it breaks the line. In a strip 30 high the band covers
    // rows 28 and 29 and the line is row 27.
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex())
            drawTab(dc, i);
    dc.fillRect(QRect(client.left(), client.bottom() - 1, client.width(), 2), barColour(*this));
    dc.setPen(Qt::black);
    dc.drawLine(client.left(), client.bottom() - 2, client.right(), client.bottom() - 2);
    // An active tab outside the exposed area can be left out of the buffer, since Qt clips the
    // copy below to that area.
    if (currentIndex() >= 0 && tabRect(currentIndex()).intersects(event->rect()))
        drawTab(dc, currentIndex());
    (void)light;
    // The painter has to let go of the pixmap before the pixmap is drawn from.
    dc.end();
    QPainter screen(this);
    screen.drawPixmap(0, 0, buffer);
}

void xf3DTabCtrl::drawTab(QPainter& dc, int index) const
{
    const QRect tab = tabRect(index);
    const bool active = index == currentIndex();
    QRect fill = tab;
    if (active) {
        // The active tab reaches one pixel further down, over the line.
        fill.setBottom(fill.bottom() + 1);
        QLinearGradient gradient(fill.topLeft(), fill.bottomLeft());
        gradient.setColorAt(0, palette().color(QPalette::Light));
        gradient.setColorAt(1, palette().color(QPalette::Button));
        dc.fillRect(fill, gradient);
    } else {
        dc.fillRect(fill, LightenedColor(palette().color(QPalette::Light)));
    }
    // The outline of a top tab: left, top and right edges.
    dc.setPen(palette().color(QPalette::Dark));
    // The bottom edge stays open, so the active tab runs into the page below it.
    dc.drawLine(tab.bottomLeft(), tab.topLeft());
    dc.drawLine(tab.topLeft(), tab.topRight());
    dc.drawLine(tab.topRight(), tab.bottomRight());
    drawTabLabel(dc, index, tab);
}

void xf3DTabCtrl::drawTabLabel(QPainter& dc, int index, const QRect& tab) const
{
    const bool active = index == currentIndex();
    const QFont& font = active ? m_activeFont : m_inactiveFont;
    dc.setFont(font);
    const QFontMetrics metrics(font);
    const QString label = tabText(index);
    const QSize size(metrics.horizontalAdvance(label), metrics.height());
    int x = tab.left() + 6;
    // Text and icon are both centred on the tab's middle: in a tab 22 high, a text 16 high starts
    // 3 pixels below the top, as the icon does.
    const int y = tab.top() + tab.height() / 2 - size.height() / 2;
    if (!tabIcon(index).isNull()) {
        tabIcon(index).paint(&dc, QRect(x, tab.top() + tab.height() / 2 - 8, 16, 16));
        x += 19;
    }
    // The label is clipped to the tab, or to the focus frame when there is one, so a long text
    // cannot run into the next tab or over the frame.
    QRect clip = tab;
    if (active && hasFocus()) {
        clip = tab.adjusted(2, 2, -3, -1);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = clip;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &dc, this);
    }
    if (!isTabEnabled(index)) {
        dc.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    } else if (active) {
        dc.setPen(palette().color(QPalette::WindowText));
    } else {
        const xfDrawingStyle* style = drawingStyle();
        dc.setPen(style ? colourOf(style->m_ctrlGrpBx) : palette().color(QPalette::WindowText));
    }
    // Saved and restored so that the clip does not carry over to the tabs drawn after this one.
    dc.save();
    dc.setClipRect(clip);
    dc.drawText(QRect(QPoint(x, y), size), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    dc.restore();
}

// --- a page ------------------------------------------------------------------------------

xfTabDialog::xfTabDialog() = default;

xfTabDialog::~xfTabDialog()
{
    // The grid goes with the page's components before the widget goes.
    MoveFocusOffComponents();
    DestroyComponents();
}

bool xfTabDialog::CreatePage(xfFormatModel* model, xfFormatViewport* owner)
{
    if (!owner || !owner->GetWindow())
        return false;
    SetOwner(owner);
    setParent(owner->GetWindow());
    setObjectName(QStringLiteral("tabPage"));
    setFont(owner->GetWindow()->font());
    SetModel(model);
    // Named explicitly, the base version just records this widget as the page's window.
    xfBaseViewport::Create(this, owner);
    SetFormInterface(owner->GetFormInterface());
    SetCellSize(owner->GetCellWidth(), owner->GetCellHeight());
    return true;
}

void xfTabDialog::ShowViewport()
{
    // The tab window shows the active page and hides the others: the page
    // only shows its grid.
    const bool embedded = IsEmbedded();
    // With the embedded flag set, xfBaseViewport::ShowViewport leaves the window's visibility
    // alone; the earlier flag is put back afterwards.
    SetEmbedded(true);
    xfFormatViewport::ShowViewport();
    SetEmbedded(embedded);
}

void xfTabDialog::KeepGridAt(QWidget* grid, const QRect& rect)
{
    // Both members are set before the filter is installed, because eventFilter compares the grid's
    // geometry with them.
    m_grid = grid;
    m_gridRect = rect;
    if (grid) {
        grid->setGeometry(rect);
        grid->installEventFilter(this);
    }
}

bool xfTabDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Putting the grid back raises move or resize events of its own; by then the geometry equals
    // m_gridRect, so the filter does not go round again. The event itself is still passed on.
    if (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        && m_grid->geometry() != m_gridRect)
        m_grid->setGeometry(m_gridRect);
    return QWidget::eventFilter(watched, event);
}

bool xfTabDialog::RouteControlMessage(QEvent* event, xfBaseViewport* field)
{
    auto* owner = dynamic_cast<xfFormatViewport*>(m_owner);
    return owner ? owner->RouteControlMessage(event, field) : false;
}

int xfTabDialog::PreTranslateMessage(const xfViewportMessage& message)
{
    auto* owner = dynamic_cast<xfFormatViewport*>(m_owner);
    return owner ? owner->PreTranslateMessage(message) : 0;
}

// --- the folder --------------------------------------------------------------------------

xf3DTabControl::xf3DTabControl()
    : xfFormatViewport()
{
    // The strip is the integrated one when that look is on; the page area
    // shows only the active page.
    if (xfUseIntegratedLook())
        setTabBar(new xf3DTabCtrl(this));
    setTabPosition(QTabWidget::North);
    setDocumentMode(false);
    // Qt also emits this signal when code adds, removes or selects tabs; m_creating keeps those
    // changes from running a statement.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_creating)
            OnTabSelected(index);
    });
}

xf3DTabControl::~xf3DTabControl()
{
    RemoveMovableComponents();
    MoveFocusOffComponents();
    if (m_model)
        DisconnectModel();
    m_pageControls.clear();
    // The pages are the tab window's widgets and the container's components:
    // the components go first, with their grids.
    m_creating = true;
    // removeTab takes a page out of the tab window without deleting it, so the pages are still
    // whole when DestroyComponents deals with them. It also changes the current tab, hence the
    // flag above.
    while (count() > 0)
        removeTab(0);
    DestroyComponents();
}

bool xf3DTabControl::CreateTabWindow(xfFormatModel& folder, xfFormatViewport& owner)
{
    // Checked before anything is bound, so a failed call leaves the models and the owner
    // untouched.
    QWidget* parent = owner.GetWindow();
    if (!parent)
        return false;
    SetModel(&folder);
    SetOwner(&owner);
    setParent(parent);
    setObjectName(folder.m_Name);
    setProperty("controlId", folder.GetNextControlId());
    setFocusPolicy(Qt::TabFocus);
    xfBaseViewport::Create(this, &owner);
    SetFormInterface(owner.GetFormInterface());
    SetCellSize(owner.GetCellWidth(), owner.GetCellHeight());
    setFont(parent->font());
    return true;
}

xfDynamicSQLControl* xf3DTabControl::GetPageControl(int index) const
{
    // Null for an index without a page, such as the -1 that currentIndex gives for an empty
    // folder, and also for a grid deleted since, because the entries are QPointers.
    return index >= 0 && index < int(m_pageControls.size()) ? m_pageControls[size_t(index)].data() : nullptr;
}

int xf3DTabControl::CreateComponents()
{
    xfFormatModel* folder = GetFormatModel();
    if (!folder)
        return 0;
    ComputeCellSize();
    const int type = folder->m_Type;
    if (type != 1 && type != 4 && type != 6 && type != 7 && type != 11)
        return 0;
    // Walked as a copy, so the loop does not depend on the folder's own list staying unchanged
    // while components are made.
    std::vector<xfBaseModel*> members;
    for (xfBaseModel* m : folder->GetMembers())
        members.push_back(m);
    int count = 0;
    for (xfBaseModel* child : members) {
        if (child->IsComponentCreated())
            continue;
        // Counts each member whose component was not yet created, including hidden fields and
        // other kinds that get no page here.
        ++count;
        auto* field = dynamic_cast<xfFieldModel*>(child);
        if (field && field->GetControlType() == 47 && !field->IsHidden())
            CreateDynamicSQLControl(field);
    }
    return count;
}

int xf3DTabControl::CreateComponent(xfFormatModel* child)
{
    if (!GetFormatModel() || !child)
        return 0;
    // A folder's members are made whether or not the answer named them,
    // and none is moved below subfile panes as a screen's are.
    return CreateComponentOfKind(child, false);
}

int xf3DTabControl::CreateDynamicSQLControl(xfFieldModel* field)
{
    xfFormatModel* folder = GetFormatModel();
    // The result is 1 on each path, so it does not tell whether a page was made;
    // GetPageControlCount does.
    const xfDynamicSqlMaker& maker = xfFindDynamicSqlControl();
    if (!folder || !field || !maker)
        return 1;
    // The grid is 15 pixels narrower and 2 shorter than the field's cells.
    const int x = field->GetXPos();
    const int y = field->GetYPos();
    const int w = field->GetWidth();
    const int h = field->GetHeight();
    xfPixelRect r;
    ConvertRect(xfPixelRect{x, y, x + w, y + h}, r, 17);
    // A converted rectangle ending at 400 and 200 becomes one ending at 385 and 198. The trimmed
    // rectangle is stored in the field and later copied to the grid's model.
    r.right -= kGridRightTrim;
    r.bottom -= kGridBottomTrim;
    field->SetPixelRect(r);
    if (xfFormatModel* root = folder->GetParentFormat())
        root->m_hasSubfile = 1;

    // Held by the unique_ptr until AddComponent, so each early return below also destroys the
    // half-made page.
    auto page = std::make_unique<xfTabDialog>();
    page->SetMaster(m_master ? m_master : this);
    // The page stands on the folder while its grid is made, so that the
    // grid answers for the folder's field; then it shows the grid's model.
    if (!page->CreatePage(folder, this) || !maker(*page, *field) || page->GetComponentCount() == 0)
        return 1;
    // The maker adds its grid to the page's components, so the last one is the grid just made.
    auto* control = dynamic_cast<xfDynamicSQLControl*>(page->GetComponent(page->GetComponentCount() - 1));
    xfDynamicSQLModel* model = control ? control->GetDynamicModel() : nullptr;
    if (!model)
        return 1;
    control->m_tabPage = 1;
    // The start moves back by one and the extent grows by one, which leaves the far edge in place:
    // x 5 with width 20 becomes 4 with 21, and both end at 25.
    model->SetX(x - 1);
    model->SetY(y - 1);
    model->SetWidth(w + 1);
    model->SetHeight(h + 1);
    model->SetDisplayed(field->IsVisible() ? 1 : 0);
    model->SetPixelRect(field->GetPixelRect());
    page->SetModel(model);
    // The trim can push the right or bottom edge past the left or top one in a very small field;
    // the size then stops at 0.
    page->KeepGridAt(control, QRect(r.left, r.top, qMax(0, r.right - r.left), qMax(0, r.bottom - r.top)));
    xfTabDialog* raw = page.get();
    AddComponent(page.release());
    // The first tab added becomes current at once and raises the signal before its grid is in
    // m_pageControls, so the signal is muted here.
    m_creating = true;
    addTab(raw, field->GetDescription());
    m_creating = false;
    // Added together with the tab and after the last early return, which keeps control i matched
    // to tab i.
    m_pageControls.emplace_back(control);
    return 1;
}

void xf3DTabControl::ActivateFirstTab()
{
    makeFonts();
    // m_currentTab is left at -1 on purpose of the later load: OnTabSelected(0) then still sees a
    // new tab and runs its statement.
    m_creating = true;
    if (count() > 0)
        setCurrentIndex(0);
    m_creating = false;
}

void xf3DTabControl::makeFonts()
{
    if (!m_fontsMade) {
        m_fontsMade = true;
        // The cast gives null for Qt's standard strip, which keeps its own fonts.
        if (auto* strip = qobject_cast<xf3DTabCtrl*>(tabBar()))
            strip->SetTabFonts(tabFont(600), tabFont(400));
        update();
    }
}

int xf3DTabControl::OnTabSelected(int index)
{
    makeFonts();
    // From the signal the tab is already current and this is skipped. A direct call selects it
    // here, muted so that the signal does not re-enter this method.
    if (index >= 0 && index < count() && currentIndex() != index) {
        m_creating = true;
        setCurrentIndex(index);
        m_creating = false;
    }
    // Stops a second run for the same tab. After ActivateFirstTab the first load compares 0 with
    // -1 and runs; the next load compares 0 with 0 and does nothing until a save has reset
    // m_currentTab.
    if (index == m_currentTab)
        return 0;
    m_currentTab = index;
    if (xfDynamicSQLControl* control = GetPageControl(index)) {
        xfTrace(QStringLiteral("xf3DTabControl::OnTabSelected(%1)").arg(index));
        control->RefreshQuery();
    }
    return 0;
}

int xf3DTabControl::DoDataExchange(int save)
{
    // After a request the next load runs the active page's statement again.
    if (save)
        m_currentTab = -1;
    // The components go first, so that the fields are loaded before the statement below runs. A
    // component that returns 0 ends the loop, but the tab selection still follows and the result
    // stays 1.
    for (int i = 0; i < GetComponentCount(); ++i)
        if (xfBaseViewport* c = GetComponent(i); c && !c->DoDataExchange(save))
            break;
    if (!save)
        OnTabSelected(currentIndex());
    return 1;
}

void xf3DTabControl::ShowViewport()
{
    xfFormatModel* folder = GetFormatModel();
    auto* record = folder ? dynamic_cast<xfFormatModel*>(folder->GetOwnerModel()) : nullptr;
    // The folder has no say in its own visibility: it shows only while the record that owns it, a
    // different format, is written.
    if (folder && record && record != folder && xfIsRecordWritten(record)) {
        show();
        xfFormatViewport::ShowViewport();
        return;
    }
    // Focus is moved while the folder is still visible, because hiding a focused widget makes Qt
    // choose the next one itself.
    MoveFocusOffComponents();
    hide();
}

bool xf3DTabControl::RouteControlMessage(QEvent* event, xfBaseViewport* field)
{
    auto* owner = dynamic_cast<xfFormatViewport*>(m_owner);
    return owner ? owner->RouteControlMessage(event, field) : false;
}

void xf3DTabControl::RefreshQueriesForField(const QString& name)
{
    xfDynamicSQLControl* control = GetPageControl(currentIndex());
    xfDynamicSQLModel* model = control ? control->GetDynamicModel() : nullptr;
    if (!model || !model->m_ownerField)
        return;
    // Only the field's text is upper-cased, so the name is expected in upper case already.
    const QString text = model->m_ownerField->GetValue().toUpper();
    const QString full = QStringLiteral("&%1.").arg(name);
    // For the name "F1CUST" the patterns are "&F1CUST." and "&CUST."; the closing dot keeps
    // "&CUST." from matching a longer name such as "&CUSTNO.".
    const QString shorter = QStringLiteral("&%1.").arg(name.mid(2));
    if (text.contains(full) || text.contains(shorter)) {
        // The statement must run again even when it ran for this tab.
        control->RefreshOnDemand(true);
        control->RefreshQuery();
    }
}

void xf3DTabControl::paintEvent(QPaintEvent* event)
{
    // With the integrated look the bands around the page area take the bar
    // colour; the page area itself is the page's own.
    if (qobject_cast<xf3DTabCtrl*>(tabBar())) {
        QPainter dc(this);
        QRegion bands(rect());
        // The direct QStackedWidget child is the one QTabWidget keeps its pages in. Cutting it and
        // the strip out of the region leaves just the surrounding bands to be filled.
        if (QWidget* pages = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
            bands -= pages->geometry();
        bands -= tabBar()->geometry();
        dc.setClipRegion(bands);
        dc.fillRect(rect(), barColour(*this));
        return;
    }
    QTabWidget::paintEvent(event);
}

// --- the maker ---------------------------------------------------------------------------

xfBaseViewport* xfCreateTabFolder(xfFormatViewport& owner, xfFormatModel& folder)
{
    // Owned here until the owner takes it as a component, so a failed CreateTabWindow destroys it
    // on return.
    auto container = std::make_unique<xf3DTabControl>();
    if (!container->CreateTabWindow(folder, owner))
        return nullptr;
    xf3DTabControl* raw = container.get();
    owner.AddComponent(container.release());
    raw->OnInitialUpdate();
    // The folder's rectangle, with the strip's height below it.
    const xfPixelRect& r = folder.GetPixelRect();
    // A folder from top 100 to bottom 300 gets a window 230 high: 200 for the rectangle and 30 for
    // the strip.
    raw->setGeometry(r.left, r.top, qMax(0, r.right - r.left),
                     qMax(0, r.bottom - r.top) + xf3DTabControl::kStripHeight);
    // Tab 0 is the active one; its statement runs with the screen's first
    // load, when the page's field holds the answer's statement.
    raw->ActivateFirstTab();
    return raw;
}

void xfApplyToTabComponents(xfFormatViewport& viewport, const QString& name)
{
    // A record not shown holds no folder to re-run; the display file's own
    // top format is never shown itself.
    xfFormatModel* format = viewport.GetFormatModel();
    // Visibility is tested only for a format that has a parent; a top format is walked even when
    // it is not visible.
    if (!format || (format->GetParentFormat() && !format->IsVisible()))
        return;
    for (int i = 0; i < viewport.GetComponentCount(); ++i) {
        auto* sub = dynamic_cast<xfFormatViewport*>(viewport.GetComponent(i));
        xfFormatModel* model = sub ? sub->GetFormatModel() : nullptr;
        if (!model || model->m_Type == 2)
            continue;
        if (auto* folder = dynamic_cast<xf3DTabControl*>(sub)) {
            if (folder->GetComponentCount() > 0)
                folder->RefreshQueriesForField(name);
            // A folder's pages are not walked themselves; only its active page can run again,
            // through the call above.
            continue;
        }
        xfApplyToTabComponents(*sub, name);
    }
}
