/*
 * Shows a list of button descriptions on a fixed pool of buttons, for three kinds of bar that
 * differ in pool size, marks and background. Descriptions come in through AddButtonInfo and take
 * effect with RebuildButtons, which counts them and calls LayoutButtons; that sizes a cell, fills
 * the pool buttons and adds paging buttons if needed. The pool itself is made at the first resize.
 * A click goes as an id to OnButtonCommand, which sends the description's command to the active
 * job's format. After a layout the bar may ask its dock to become wide enough for the longest
 * caption.
 */
#include "bars/xfCmdSrvBar.h"

#include "bars/xfBarButton.h"
#include "bars/xfButtonCells.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfDrawingAndFormatting.h"
#include "views/xfViewportEvents.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>

namespace {

// One flag for all bars. While it is set, RebuildButtons and ResetBar leave the buttons and
// descriptions as they are; a resize still lays them out.
bool g_commandBarLock = false;

// A rectangle with the exclusive right and bottom of the layout arithmetic.
struct Box
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    QRect toRect() const { return QRect(left, top, right - left, bottom - top); }
};

} // namespace

xfCmdSrvBar::xfCmdSrvBar(QWidget* parent) : xfCmdSrvBar(CommandServicesBar, parent) {}

xfCmdSrvBar::xfCmdSrvBar(BarKind kind, QWidget* parent)
    : QWidget(parent), xfBaseViewport(PlainViewport), m_kind(kind)
{
    Init();
}

void xfCmdSrvBar::Init()
{
    // Indexed by m_kind, so the order here must follow the values of BarKind.
    static const char* const names[] = {"xfCmdSrvBar", "xfFKeysBar", "xfOptionsBar"};
    setObjectName(QLatin1String(names[m_kind]));
    m_backColour = ColourOf(xfGetStyleColourSource().SystemColour(xfColBtnFace));
    setMinimumSize(30, 30);
}

xfCmdSrvBar::~xfCmdSrvBar()
{
    DestroyScrollButtons();
    RemoveAllButtonInfos();
    DeleteButtons();
}

// --- the environment ------------------------------------------------------------

void xfCmdSrvBar::SetCommandBarLock(bool on)
{
    g_commandBarLock = on;
}

bool xfCmdSrvBar::IsCommandBarLocked()
{
    return g_commandBarLock;
}

// One flag serves the bar and the frame's viewport-button maker: the maker sets it
// once a field viewport's buttons are on the bar, a drop batch clears it so the
// next viewport makes them again.
void xfCmdSrvBar::SetViewportButtonsCreated(bool on)
{
    xfGetEnvironment()->m_standardButtonsMark = on ? 1 : 0;
}

bool xfCmdSrvBar::ViewportButtonsCreated()
{
    return xfGetEnvironment()->m_standardButtonsMark != 0;
}

// The lowest byte is red and the third is blue: 0xD4D0C8 gives red 200, green 208, blue 212. The
// top byte is ignored.
QColor xfCmdSrvBar::ColourOf(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

bool xfCmdSrvBar::IsIntegratedLook()
{
    return xfStyleIntegratedLook();
}

xfJobModel* xfCmdSrvBar::ActiveJob()
{
    return dynamic_cast<xfJobModel*>(xfGetEnvironment()->m_activeSessionJob);
}

xfFormatModel* xfCmdSrvBar::ActiveOrMainFormat(xfJobModel* job)
{
    if (!job)
        return nullptr;
    if (xfFormatModel* active = job->GetMasterFormat())
        return active;
    return job->GetRootFormat();
}

// Tries the job's window format, then its master format, then its root format, and gives null
// without a job.
xfFormatModel* xfCmdSrvBar::CommandTargetFormat(xfJobModel* job)
{
    if (!job)
        return nullptr;
    if (xfFormatModel* window = job->GetWindowFormat())
        return window;
    return ActiveOrMainFormat(job);
}

void xfCmdSrvBar::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    (void)model;
    m_job = ActiveJob();
    // An update that names nothing resets the command buttons unless a
    // field viewport has just made its own.
    if (m_kind == CommandServicesBar && !message && m_job && !ViewportButtonsCreated())
        ResetBar();
}

// --- virtual operations -------------------------------------------------------------

QColor xfCmdSrvBar::GetBarColor() const
{
    return ColourOf(xfGetEnvironment()->GetDrawingStyle()->m_cmdBar);
}

void xfCmdSrvBar::RebuildButtons()
{
    // Before the lock test, so that a locked bar is still repainted.
    update();
    if (IsCommandBarLocked())
        return;
    DestroyScrollButtons();
    // The count is taken only now, so descriptions added since the last rebuild do not count in
    // the layout before this point.
    m_count = int(m_infos.size());
    LayoutButtons(-1, -1);
}

// Blanks the buttons by giving them no size rather than hiding them. LayoutButtons begins with
// this, which removes what an earlier page or a longer list left behind.
void xfCmdSrvBar::ClearButtons()
{
    for (xfBarButton* button : std::as_const(m_buttons)) {
        button->setGeometry(0, 0, 0, 0);
        button->show();
        button->SetLabel(QString());
        button->SetToolTipText(QString());
        button->SetButtonIcon(QPixmap());
    }
}

void xfCmdSrvBar::ResetBar()
{
    // Stops a reset that is called again from within itself.
    if (m_resetting)
        return;
    m_resetting = true;
    if (!IsCommandBarLocked()) {
        ClearButtons();
        DestroyScrollButtons();
        RemoveAllButtonInfos();
    }
    m_resetting = false;
}

void xfCmdSrvBar::OnButtonCommand(int id)
{
    // A press lets the action it may have started register first.
    QThread::msleep(100);
    // Read after the pause: if an action is counted by then, the press is dropped and no command
    // is sent.
    if (xfGetEnvironment()->m_actionCounter.load() != 0)
        return;
    const xfButtonInfo* info = PressedButtonInfo(id);
    if (!info)
        return;
    xfJobModel* job = ActiveJob();
    xfFormatModel* target = CommandTargetFormat(job);
    if (!target)
        return;
    // The command is taken from info before the observers run, and info is not used afterwards: a
    // ResetBar during the call would free it.
    xfWindowMessage message(xfWM_COMMAND, info->m_command, 0);
    target->UpdateAllObservers(this, &message);
}

// The result still belongs to m_infos and ends with RemoveAllButtonInfos. Id 5007 means index 7,
// which must exist both in the pool and in the descriptions.
xfButtonInfo* xfCmdSrvBar::PressedButtonInfo(int id) const
{
    const int index = id - IdFirstButton;
    if (index < 0 || index > kMaxButtonIndex || index >= m_buttons.size() || !m_buttons[index]
        || index >= int(m_infos.size()))
        return nullptr;
    return m_infos[size_t(index)].get();
}

void xfCmdSrvBar::RefreshPaging()
{
    QRect cell;
    // CalcButtonCell is called for the m_pagingNeeded it sets; the cell is not used. The pair is
    // made anew for the current size and the other buttons are not moved.
    if (CalcButtonCell(cell) && m_pagingNeeded) {
        DestroyScrollButtons();
        CreateScrollButtons();
    }
}

// --- descriptions ------------------------------------------------------------------------

void xfCmdSrvBar::AddButtonInfo(std::unique_ptr<xfButtonInfo> info)
{
    // Null is turned away here because CaptionCellWidth dereferences the entries without a test.
    if (info)
        m_infos.push_back(std::move(info));
}

xfButtonInfo* xfCmdSrvBar::GetButtonInfo(int index) const
{
    return index >= 0 && index < int(m_infos.size()) ? m_infos[size_t(index)].get() : nullptr;
}

void xfCmdSrvBar::RemoveAllButtonInfos()
{
    m_infos.clear();
}

xfBarButton* xfCmdSrvBar::GetButton(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void xfCmdSrvBar::LoadButtonIcon(xfButtonInfo& info)
{
    QString path = info.m_iconPath.section(QLatin1Char(';'), 0, 0);
    if (path.isEmpty())
        return;
    // The name without its "/res/" prefix, in the local resource folder.
    const QString name = path.mid(5);
    const QString local = xfGetEnvironment()->GetResourceDirectory() + QLatin1Char('/') + name;
    const int size = info.m_iconSize == 16 ? 16 : info.m_iconSize;
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    if (!drawing)
        return;
    const QPixmap icon = drawing->LoadServerIcon(local, path, size, size);
    if (icon.isNull())
        return;
    info.m_icon = QVariant::fromValue(icon);
    info.m_iconKey = icon.cacheKey();
}

// --- the pool ----------------------------------------------------------------------------

void xfCmdSrvBar::CreateButtonPool()
{
    if (m_buttonsCreated)
        return;
    m_buttonsCreated = true;
    const bool integrated = IsIntegratedLook();
    // The pool does not grow: LayoutButtons skips descriptions past 24 or 50, since GetButton
    // gives null for them.
    const int size = m_kind == FunctionKeysBar ? 24 : 50;
    for (int i = 0; i < size; ++i) {
        auto* button = new xfBarButton(this);
        const int id = IdFirstButton + i;
        button->setObjectName(QString::number(id));
        button->setFlat(true);
        button->setGeometry(1, 1, 0, 0);
        switch (m_kind) {
        case CommandServicesBar:
            button->m_commandsMark = true;
            // The look is read once, when the pool is made, so these buttons keep this mark until
            // the pool is deleted and made again.
            button->m_flatMark = integrated;
            break;
        case FunctionKeysBar:
            button->m_fkeyMark = true;
            button->m_flatMark = true;
            button->setText(QStringLiteral("FK"));
            break;
        case OptionsBar:
            button->m_optionsMark = true;
            button->m_flatMark = true;
            break;
        }
        button->setVisible(m_kind == FunctionKeysBar);
        connect(button, &QPushButton::clicked, this, [this, id]() { OnButtonCommand(id); });
        m_buttons.append(button);
    }
}

void xfCmdSrvBar::DeleteButtons()
{
    // The member list is emptied before the deletion, so code that runs while the buttons go finds
    // no half-deleted entries in it. With the flag reset, the next resize makes a new pool.
    const QList<xfBarButton*> buttons = m_buttons;
    m_buttons.clear();
    qDeleteAll(buttons);
    m_buttonsCreated = false;
}

// --- layout ------------------------------------------------------------------------------

QRect xfCmdSrvBar::InnerRect() const
{
    return rect();
}

// Divides the items over the rows that fit, bounds the width and sets m_pagingNeeded. For example,
// 10 items in 400 x 100 with 25-pixel buttons and widths of 75 to 100 give 4 rows, 2 per row, 200
// cut to 100 and 4 columns: 10 is below 16, so no paging. A null rectangle returns false with
// paging off.
bool xfCmdSrvBar::CalcButtonCell(QRect& cellRect)
{
    m_pagingNeeded = 0;
    const QRect innerRect = InnerRect();
    const Box inner{innerRect.left(), innerRect.top(), innerRect.left() + innerRect.width(),
                    innerRect.top() + innerRect.height()};
    if (inner.left == 0 && inner.top == 0 && inner.right == 0 && inner.bottom == 0)
        return false;
    const int innerWidth = inner.right - inner.left;
    const int innerHeight = inner.bottom - inner.top;
    const int rows = innerHeight / m_buttonHeight;
    const int perRow = std::max(m_count / std::max(rows, 1), 1);
    const int w = innerWidth / perRow;
    // The widths in pixels are the least a button gets: a caption wider than
    // them widens every cell, so that no caption is cut.
    const int captions = CaptionCellWidth();
    // Both bounds are raised together, so they cannot cross: with 75 to 100 and a caption cell of
    // 122, both become 122 and so does the cell.
    const int least = std::max(m_minWidth, captions);
    const int most = std::max(m_maxWidth, captions);
    const int width = w > most ? most : (w < least ? least : w);
    const int cols = std::max(innerWidth / std::max(width, 1), 1);
    // Also when the buttons fit exactly; the layout then takes the paging
    // buttons away again.
    if (m_count >= rows * cols)
        m_pagingNeeded = 16;
    Box cell{inner.left, inner.top, inner.left + width, inner.top + m_buttonHeight};
    // Moves the first cell off the edge without making it smaller. The 2 pixels sideways under the
    // integrated look are added again in the wanted width and in sizeHint.
    if (inner.top == 0) {
        const int dx = IsIntegratedLook() ? 2 : 0;
        const int dy = IsIntegratedLook() ? 2 : 1;
        cell = {cell.left + dx, cell.top + dy, cell.right + dx, cell.bottom + dy};
    }
    cellRect = cell.toRect();
    return true;
}

void xfCmdSrvBar::LayoutButtons(int first, int end)
{
    // Done even when no cell can be calculated, so a bar without an area ends up with blank
    // buttons.
    ClearButtons();
    if (first == -1)
        first = 0;
    if (end == -1)
        end = m_count;
    const QRect client = rect();
    QRect cellRect;
    bool overflow = false;
    if (CalcButtonCell(cellRect)) {
        if (m_pagingNeeded) {
            DestroyScrollButtons();
            CreateScrollButtons();
        }
        const int gap = m_rowGap ? 5 : 0;
        xfButtonCells cells(cellRect, client, gap, m_buttonHeight);
        bool firstPlaced = false;
        for (int i = first; i < end; ++i) {
            xfButtonInfo* info = GetButtonInfo(i);
            xfBarButton* button = GetButton(i);
            if (!info || !button)
                continue;
            if (!info->HasIcon() && !info->m_iconPath.isEmpty())
                LoadButtonIcon(*info);
            // The pool buttons are reused for changing descriptions, so each mark is copied, false
            // ones too; otherwise a mark of the former item would remain.
            button->m_editMark = info->m_editMark;
            button->m_deleteMark = info->m_deleteMark;
            button->m_printMark = info->m_printMark;
            button->m_inquiryMark = info->m_inquiryMark;
            button->m_queryMark = info->m_queryMark;
            if (!firstPlaced) {
                m_firstVisible = i;
                firstPlaced = true;
            }
            button->setGeometry(cells.Current());
            button->show();
            button->SetButtonIcon(info->HasIcon() ? info->m_icon.value<QPixmap>() : QPixmap());
            button->SetLabel(info->m_label);
            button->SetToolTipText(info->m_toolTip);
            // Reported once, for the first button that reaches below the bar. If that is button 6
            // on a page starting at 0, the last whole button is 5 and the page step 5.
            if (cells.Advance()) {
                m_lastVisible = i - 1;
                m_pageStep = m_lastVisible - m_firstVisible;
                overflow = true;
            }
        }
    }
    // On a later page end - first is smaller than m_count, so the paging buttons stay even though
    // the rest of the list fits.
    if (!overflow && m_count == end - first)
        DestroyScrollButtons();
    if (m_pageUp)
        m_pageUp->raise();
    if (m_pageDown)
        m_pageDown->raise();
    // The least width that shows every caption whole, from the first
    // cell's left offset on.
    const int captions = CaptionCellWidth();
    // Measured again after the loop, which may have loaded icons that CalcButtonCell could not
    // count yet. Without captions this is 0, and WidenDock then does nothing.
    const int wanted = captions > 0 ? std::max(m_minWidth, captions) + (IsIntegratedLook() ? 2 : 0) : 0;
    // Widening the dock resizes the bar and brings control back here. The wanted width depends on
    // captions, icons and look but not on the bar's size, so the second pass finds it unchanged
    // and the cycle ends.
    if (wanted != m_widthWanted) {
        m_widthWanted = wanted;
        updateGeometry();
        // Put off until control is back in the event loop, so the dock is not resized in the
        // middle of this layout or a resize event. With the bar as context, the call is dropped if
        // the bar is gone by then.
        QTimer::singleShot(0, this, &xfCmdSrvBar::WidenDock);
    }
    Q_EMIT ButtonsLaidOut();
}

xfBarButton* xfCmdSrvBar::MakePagingButton(int id, const QRect& rect)
{
    auto* button = new xfBarButton(this);
    button->setObjectName(QString::number(id));
    button->setFlat(true);
    button->m_flatMark = true;
    (id == IdPageBack ? button->m_pageUpMark : button->m_pageDownMark) = true;
    button->setGeometry(rect);
    if (IsIntegratedLook()) {
        // A temporary description, used only to fetch the arrow through LoadButtonIcon. If the
        // image cannot be loaded, the button stays without an icon.
        xfButtonInfo arrow;
        arrow.m_iconPath = id == IdPageBack ? QStringLiteral("/res/arrow_up_green.zdf")
                                            : QStringLiteral("/res/arrow_down_green.zdf");
        LoadButtonIcon(arrow);
        if (arrow.HasIcon())
            button->SetButtonIcon(arrow.m_icon.value<QPixmap>());
    }
    connect(button, &QPushButton::clicked, this, [this, id]() {
        if (id == IdPageBack)
            OnPageBack();
        else
            OnPageForward();
    });
    button->show();
    button->raise();
    return button;
}

void xfCmdSrvBar::CreateScrollButtons()
{
    if (m_count <= 0 || m_pagingNeeded <= 0)
        return;
    const QRect inner = InnerRect();
    const int right = inner.left() + inner.width();
    const int top = inner.top();
    const int bottom = inner.top() + inner.height();
    const int size = kPagingButtonSize;
    m_pageUp = MakePagingButton(IdPageBack, QRect(right - size, top, size, size));
    m_pageDown = MakePagingButton(IdPageForward, QRect(right - size, bottom - 17, size, 15));
    m_hasPaging = m_pageUp && m_pageDown;
}

void xfCmdSrvBar::DestroyScrollButtons()
{
    delete m_pageUp.data();
    delete m_pageDown.data();
    m_pageUp = nullptr;
    m_pageDown = nullptr;
    m_hasPaging = false;
}

void xfCmdSrvBar::OnPageBack()
{
    LayoutButtons(std::max(m_firstVisible - m_pageStep, 0), -1);
}

void xfCmdSrvBar::OnPageForward()
{
    // The last whole button of this page becomes the first of the next. The test makes sure that
    // index still lies within the count.
    if (m_count >= m_lastVisible + 1)
        LayoutButtons(m_lastVisible, -1);
}

// --- the dock ------------------------------------------------------------------------------

QDockWidget* xfCmdSrvBar::Dock() const
{
    // Null when the parent is not a dock; the dock handling here then does nothing.
    return qobject_cast<QDockWidget*>(parentWidget());
}

void xfCmdSrvBar::RemoveFloatingClose()
{
    QDockWidget* dock = Dock();
    if (!dock)
        return;
    QDockWidget::DockWidgetFeatures features = dock->features();
    if (dock->isFloating())
        features &= ~QDockWidget::DockWidgetClosable;
    else
        features |= QDockWidget::DockWidgetClosable;
    // Set only on a real change. A docked bar gets the close feature whether or not the dock had
    // it before.
    if (features != dock->features())
        dock->setFeatures(features);
}

bool xfCmdSrvBar::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        // Follow the dock the bar is put in: a floating bar has no close.
        if (QDockWidget* dock = Dock()) {
            // The bar can be put into the same dock more than once; the unique connection and the
            // removal before installing keep one connection and one filter.
            connect(dock, &QDockWidget::topLevelChanged, this, &xfCmdSrvBar::RemoveFloatingClose,
                    Qt::UniqueConnection);
            // topLevelChanged tells only of later changes, so the present state is applied at
            // once.
            RemoveFloatingClose();
            dock->removeEventFilter(this);
            dock->installEventFilter(this);
        }
    }
    return QWidget::event(event);
}

bool xfCmdSrvBar::eventFilter(QObject* watched, QEvent* event)
{
    // In frame mode the function keys are the screen's own road: their bar
    // cannot be closed.
    if (event->type() == QEvent::Close && watched == Dock() && m_kind == FunctionKeysBar
        && xfCurrentSessionConfig().QVWRID) {
        // Ignoring the event refuses the close, and returning true keeps the dock from handling
        // it.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- events ---------------------------------------------------------------------------------

void xfCmdSrvBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pool is made at the first resize. Descriptions counted by a RebuildButtons before that
    // had no buttons to go on, so with a count above 0 the method continues to the layout below.
    if (!m_buttonsCreated) {
        CreateButtonPool();
        if (m_count == 0)
            return;
    }
    if (!m_relayout)
        return;
    DestroyScrollButtons();
    // Goes back to the first page, since the page bounds were found for the old size.
    LayoutButtons(-1, -1);
}

QSize xfCmdSrvBar::minimumSizeHint() const
{
    return QSize(30, 30);
}

QSize xfCmdSrvBar::sizeHint() const
{
    // One cell and the offset of the first cell on each side.
    const int offset = IsIntegratedLook() ? 2 : 0;
    return QSize(std::max(m_maxWidth, CaptionCellWidth()) + 2 * offset, m_buttonHeight + 4);
}

// The 2 pixels make up for the narrower later cells: a widest caption of 120 gives 122, so the
// first button has 122 and its neighbours 120. A result of 0 leaves m_minWidth and m_maxWidth
// alone in charge.
int xfCmdSrvBar::CaptionCellWidth() const
{
    const bool accent = m_kind != CommandServicesBar;
    int widest = 0;
    // Both limits are needed: ResetBar empties m_infos but leaves m_count as it was.
    for (int i = 0; i < m_count && i < int(m_infos.size()); ++i) {
        const xfButtonInfo& info = *m_infos[size_t(i)];
        const int icon = info.HasIcon() ? info.m_icon.value<QPixmap>().width() : 0;
        widest = std::max(widest, xfBarButton::WidthForCaption(info.m_label, icon, accent, false));
    }
    // Every later button of a row is 2 pixels narrower than the cell.
    return widest > 0 ? widest + 2 : 0;
}

// Runs from a timer, so the dock may have been hidden or moved since it was asked for. It only
// widens: a dock already wide enough keeps its size.
void xfCmdSrvBar::WidenDock()
{
    QDockWidget* dock = Dock();
    if (!dock || dock->isHidden() || m_widthWanted == 0)
        return;
    // The dock's frame and title around the bar.
    const int around = dock->width() - width();
    // A floating dock shares no column and is resized by itself: with a dock of 130 around a bar
    // of 120, a wanted 150 makes it 160.
    if (dock->isFloating()) {
        if (dock->width() < m_widthWanted + around)
            dock->resize(m_widthWanted + around, dock->height());
        return;
    }
    // Docked at a side the column widens, to what its widest bar wants
    // (the bars of one column share its width); above or below, the
    // buttons flow into more columns instead.
    auto* frame = qobject_cast<QMainWindow*>(dock->parentWidget());
    const Qt::DockWidgetArea area = frame ? frame->dockWidgetArea(dock) : Qt::NoDockWidgetArea;
    if (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea)
        return;
    // The frame cannot be null here, as that gives NoDockWidgetArea and has returned above. Docks
    // of the same area with the same x count as one column.
    int wanted = 0;
    QList<QDockWidget*> column;
    for (QDockWidget* other : frame->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* bar = qobject_cast<xfCmdSrvBar*>(other->widget());
        if (!bar || other->isHidden() || other->isFloating() || frame->dockWidgetArea(other) != area
            || other->x() != dock->x())
            continue;
        column << other;
        wanted = std::max(wanted, bar->m_widthWanted + around);
    }
    // Every dock of the column gets the same width, so they do not ask for different ones.
    if (dock->width() < wanted)
        frame->resizeDocks(column, QList<int>(column.size(), wanted), Qt::Horizontal);
}

void xfCmdSrvBar::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter dc(this);
    if (IsIntegratedLook() && xfCurrentSessionConfig().QVWRID) {
        // Frame mode: the bars are one flat colour, as the frame around them.
        dc.fillRect(rect(), GetBarColor());
    } else if (IsIntegratedLook()) {
        // Runs from top to bottom over the current height, so it is built anew at each paint.
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, GetBarColor());
        gradient.setColorAt(1, ColourOf(xfGetEnvironment()->GetDrawingStyle()->m_ctrlBarGrd2));
        dc.fillRect(rect(), gradient);
    } else if (m_kind == CommandServicesBar) {
        dc.fillRect(InnerRect(), m_backColour);
    } else {
        // The larger rectangle is clipped to the widget, so the grey reaches all its edges.
        dc.fillRect(rect().adjusted(-5, -5, 5, 5), QColor(212, 212, 212));
    }
}
