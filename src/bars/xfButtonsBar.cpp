/*
 * Lays out a pool of buttons for a list of items, page by page, and turns a click into a command
 * message for the active job's screen. Rebuild takes the count from m_items and calls
 * LayoutButtons, which gets the cell from CalcPageSize, walks the cells and notes the visible
 * range that PageBack and PageForward start from. A click travels as an id through OnButtonCommand
 * to ExecuteItem. The drill-down bar fills itself: a model event of code 1 makes its buttons once,
 * refills m_items and rebuilds. m_buttons and m_items run parallel, so an index must mean the same
 * entry in both.
 */
#include "bars/xfButtonsBar.h"

#include "bars/xfBarButton.h"
#include "bars/xfButton.h"
#include "bars/xfButtonCells.h"
#include "bars/xfCmdSrvBar.h"
#include "bars/xfDrillDownButton.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "model/xfDrillDownModel.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfDrawingAndFormatting.h"
#include "views/xfViewportEvents.h"

#include <QPainter>

namespace {


} // namespace

xfButtonsBarViewport::xfButtonsBarViewport()
    : xfBaseViewport(PlainViewport)
{
}

xfButtonsBarViewport::~xfButtonsBarViewport() = default;

QRect xfButtonsBarViewport::ClientRect() const
{
    return m_window ? m_window->rect() : QRect();
}

void xfButtonsBarViewport::CreateButtons(int first, int count)
{
    // Only the drill-down bar makes buttons (its own kind).
    (void)first;
    (void)count;
}

xfScrollButton* xfButtonsBarViewport::CreateScrollUpButton()
{
    const QRect client = ClientRect();
    const int right = client.left() + client.width();
    auto* button = new xfScrollButton(m_window, 1);
    button->setObjectName(QString::number(IdPageBack));
    button->SetLightFace(true);
    button->setGeometry(right - kPagingButtonSize, client.top(), kPagingButtonSize, kPagingButtonSize);
    QObject::connect(button, &QPushButton::clicked, m_window, [this] { PageBack(); });
    button->show();
    button->raise();
    return button;
}

xfScrollButton* xfButtonsBarViewport::CreateScrollDownButton()
{
    const QRect client = ClientRect();
    const int right = client.left() + client.width();
    const int bottom = client.top() + client.height();
    auto* button = new xfScrollButton(m_window, 0);
    button->setObjectName(QString::number(IdPageForward));
    button->SetLightFace(true);
    // Two pixels stay free below the button: in a client 200 high it covers y 183 to 197.
    button->setGeometry(right - kPagingButtonSize, bottom - 17, kPagingButtonSize, kPagingButtonSize);
    QObject::connect(button, &QPushButton::clicked, m_window, [this] { PageForward(); });
    button->show();
    button->raise();
    return button;
}

void xfButtonsBarViewport::CreateScrollButtons()
{
    // m_pagingNeeded comes from CalcPageSize, which therefore has to run first. The pointers are
    // overwritten below, so an earlier pair must already have gone through DestroyScrollButtons.
    if (!m_window || m_items.empty() || !m_pagingNeeded)
        return;
    m_pageUp = CreateScrollUpButton();
    m_pageDown = CreateScrollDownButton();
    m_hasPaging = m_pageUp && m_pageDown;
}

void xfButtonsBarViewport::DestroyScrollButtons()
{
    // Deleted later: a paging button may be the one whose click got here.
    if (m_pageUp) {
        m_pageUp->hide();
        m_pageUp->deleteLater();
    }
    if (m_pageDown) {
        m_pageDown->hide();
        m_pageDown->deleteLater();
    }
    m_pageUp = nullptr;
    m_pageDown = nullptr;
    m_hasPaging = false;
}

void xfButtonsBarViewport::DestroyButtons()
{
    for (xfButton* button : m_buttons)
        delete button;
    m_buttons.clear();
    m_buttonsCreated = false;
}

void xfButtonsBarViewport::RemoveAllItems()
{
    m_items.clear();
}

void xfButtonsBarViewport::LoadItemIcon(xfButtonInfo& item)
{
    const QString path = item.m_iconPath.section(QLatin1Char(';'), 0, 0);
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    // The first five characters are cut off for the local name, so a path must be longer:
    // /res/a.zdf becomes a.zdf in the resource directory.
    if (path.size() <= 5 || !drawing)
        return;
    const QString local = xfGetEnvironment()->GetResourceDirectory() + QLatin1Char('/') + path.mid(5);
    const QPixmap icon = drawing->LoadServerIcon(local, path, 16, 16);
    if (icon.isNull())
        return;
    item.m_icon = QVariant::fromValue(icon);
    item.m_iconKey = icon.cacheKey();
}

void xfButtonsBarViewport::Rebuild()
{
    DestroyScrollButtons();
    // Must be set before the layout: CalcPageSize sizes the cells by m_count, and an end of -1
    // stands for it.
    m_count = int(m_items.size());
    LayoutButtons(-1, -1);
}

void xfButtonsBarViewport::ShowButtons()
{
    if (!m_buttonsCreated)
        return;
    for (xfButton* button : m_buttons) {
        button->setGeometry(0, 0, 0, 0);
        button->SetCaption(QString());
        button->SetSecondText(QString());
        button->setText(QString());
        button->SetIcon(QPixmap());
    }
}

// m_count keeps its value here; until the next Rebuild, LayoutButtons skips the indices that
// m_items no longer has.
void xfButtonsBarViewport::Clear()
{
    ShowButtons();
    DestroyScrollButtons();
    RemoveAllItems();
}

QString xfButtonsBarViewport::FindButtonByWindow(int id) const
{
    for (xfButton* button : m_buttons)
        if (button->objectName() == QString::number(id))
            return button->GetSecondText().left(1020);
    return {};
}

void xfButtonsBarViewport::PageBack()
{
    LayoutButtons(std::max(m_firstVisible - m_pageStep, 0), -1);
}

void xfButtonsBarViewport::PageForward()
{
    // The next page starts with the last button that was wholly visible, so that button is seen on
    // both pages and PageBack, going back by m_pageStep, lands on the former first one.
    if (m_count >= m_lastVisible + 1)
        LayoutButtons(m_lastVisible, -1);
}

// Spreads the items over the rows that fit and holds the width between 75 and 100. A 200 x 100
// client with 25-pixel buttons has 4 rows; 10 items give 2 per row, a width of 100 and room for 8,
// so paging is wanted. The inner max keeps a client lower than one button from dividing by zero.
bool xfButtonsBarViewport::CalcPageSize(QRect& cell)
{
    m_pagingNeeded = 0;
    const QRect client = ClientRect();
    if (client.isNull() || (client.width() == 0 && client.height() == 0))
        return false;
    const int rows = client.height() / m_buttonHeight;
    const int perRow = std::max(m_count / std::max(rows, 1), 1);
    const int width = std::clamp(client.width() / perRow, 75, 100);
    if (m_count >= rows * std::max(client.width() / width, 1))
        m_pagingNeeded = 16;
    const int top = client.top() == 0 ? 1 : client.top();
    cell = QRect(client.left(), top, width, m_buttonHeight);
    return true;
}

void xfButtonsBarViewport::PositionScrollButtons(bool show)
{
    for (xfScrollButton* button : {m_pageUp.data(), m_pageDown.data()})
        if (button) {
            button->setGeometry(button->geometry());
            if (show)
                button->show();
        }
}

void xfButtonsBarViewport::LayoutButtons(int first, int end)
{
    if (first == -1)
        first = 0;
    if (end == -1)
        end = m_count;
    QRect cellRect;
    if (!CalcPageSize(cellRect))
        return;
    if (m_pagingNeeded) {
        DestroyScrollButtons();
        CreateScrollButtons();
    }
    const int gap = m_rowGap ? 5 : 0;
    for (int i = 0; i < first && i < int(m_buttons.size()); ++i)
        m_buttons[size_t(i)]->hide();
    xfButtonCells cells(cellRect, ClientRect(), gap, m_buttonHeight);
    bool firstPlaced = false;
    // The loop does not stop at the overflow: later buttons are placed too, below the client area,
    // where the window clips them.
    for (int i = first; i < end; ++i) {
        if (i >= int(m_items.size()) || i >= int(m_buttons.size()))
            continue;
        xfButtonInfo& item = m_items[size_t(i)];
        xfButton* button = m_buttons[size_t(i)];
        if (!item.HasIcon() && !item.m_iconPath.isEmpty())
            LoadItemIcon(item);
        if (!firstPlaced) {
            m_firstVisible = i;
            firstPlaced = true;
        }
        button->setText(item.m_label);
        button->SetSecondText(item.m_toolTip);
        button->SetIcon(item.HasIcon() ? item.m_icon.value<QPixmap>() : QPixmap());
        button->setGeometry(cells.Current());
        button->show();
        // True for the button that first crosses the bottom, so the one before it is the last
        // whole one. In a drill-down bar 200 high the rows start at 1, 37, 73, 109, 145 and 181;
        // button 5 ends at 211, so m_lastVisible becomes 4 and, counted from 0, m_pageStep 4.
        if (cells.Advance()) {
            m_lastVisible = i - 1;
            m_pageStep = m_lastVisible - m_firstVisible;
        }
    }
    const bool overflow = cells.Overflowed();
    // CalcPageSize asks for paging already at an exact fit, so the pair goes again when the whole
    // list was laid out without overflow. On a later page end - first is less than m_count, and
    // the pair stays for the way back.
    if (!overflow && m_count == end - first)
        DestroyScrollButtons();
    // The item cells can reach the right edge, so the paging buttons have to lie on top to be seen
    // and clicked.
    if (m_pageUp)
        m_pageUp->raise();
    if (m_pageDown)
        m_pageDown->raise();
}

// Without an active job the cast yields null, CommandTargetFormat returns null for it and the
// click does nothing. The message lives on the stack, for this call only.
void xfButtonsBarViewport::ExecuteItem(int id, const xfButtonInfo& item)
{
    (void)id;
    auto* job = dynamic_cast<xfJobModel*>(xfGetEnvironment()->m_activeSessionJob);
    xfFormatModel* target = xfCmdSrvBar::CommandTargetFormat(job);
    if (!target)
        return;
    xfWindowMessage message(xfWM_COMMAND, item.m_command, 0);
    target->UpdateAllObservers(this, &message);
}

void xfButtonsBarViewport::PaintBackground(QPainter& dc)
{
    const QColor colour = xfButton::IntegratedLook()
        ? xfCmdSrvBar::ColourOf(xfGetEnvironment()->GetDrawingStyle()->GetOptionsBarColor())
        : xfCmdSrvBar::ColourOf(xfGetStyleColourSource().SystemColour(xfColBtnFace));
    dc.fillRect(ClientRect(), colour);
}

void xfButtonsBarViewport::OnResize()
{
    if (!m_sized || !m_buttonsCreated)
        return;
    DestroyScrollButtons();
    LayoutButtons(-1, -1);
}

void xfButtonsBarViewport::OnButtonCommand(int id)
{
    // Id 5003 is item 3. There can be more buttons than items, so the index is checked against
    // both lists.
    const int index = id - IdFirstButton;
    if (index < 0 || index > kMaxButtonIndex || index >= int(m_buttons.size()) || index >= int(m_items.size()))
        return;
    ExecuteItem(id, m_items[size_t(index)]);
}

// --- the bar's window ------------------------------------------------------------------

xfButtonsBar::xfButtonsBar(QWidget* parent)
    : QWidget(parent)
{
    Create(this, nullptr);
    m_sized = true;
    // A virtual call in a constructor does not reach a derived class, so this runs the viewport's
    // own version, which makes no buttons. The drill-down bar makes its buttons later, from
    // OnUpdate.
    CreateButtons(-1, -1);
}

xfButtonsBar::~xfButtonsBar()
{
    DestroyScrollButtons();
    m_items.clear();
    DestroyButtons();
}

void xfButtonsBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnResize();
}

void xfButtonsBar::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter dc(this);
    PaintBackground(dc);
}

// --- the drill-down bar ------------------------------------------------------------------

xfDrillDownBar::xfDrillDownBar(QWidget* parent)
    : xfButtonsBar(parent)
{
    m_buttonHeight = 30;
}

// This has to happen here and not in the base destructor, where a virtual RemoveAllItems would no
// longer reach the version that takes the models away from the buttons.
xfDrillDownBar::~xfDrillDownBar()
{
    // The buttons let their models go before the models can.
    RemoveAllItems();
}

xfDrillDownButton* xfDrillDownBar::GetDrillDownButton(int index) const
{
    return index >= 0 && index < int(m_buttons.size()) ? static_cast<xfDrillDownButton*>(m_buttons[size_t(index)])
                                                       : nullptr;
}

void xfDrillDownBar::CreateButtons(int first, int count)
{
    if (!GetModel() || m_buttonsCreated)
        return;
    if (first == -1)
        first = 0;
    if (count == -1)
        count = kMaxButtons;
    // count serves as the end index: 0 and 50 give the ids 5000 to 5049.
    for (int i = first; i < count; ++i) {
        auto* button = new xfDrillDownButton(this);
        const int id = IdFirstButton + i;
        button->setObjectName(QString::number(id));
        button->setGeometry(1, 1, 0, 0);
        button->hide();
        button->SetBar(this);
        connect(button, &QPushButton::clicked, this, [this, id] { OnButtonCommand(id); });
        m_buttons.push_back(button);
    }
    m_buttonsCreated = true;
}

// Makes a single column: in a client 200 wide the cell is 199, a second one beside it would end at
// 398, and xfButtonCells starts a new row instead.
bool xfDrillDownBar::CalcPageSize(QRect& cell)
{
    m_pagingNeeded = 0;
    const QRect client = ClientRect();
    if (client.isNull() || (client.width() == 0 && client.height() == 0))
        return false;
    if (m_count >= client.height() / m_buttonHeight)
        m_pagingNeeded = 16;
    const int width = client.width() < 76 ? 75 : client.width() - 1;
    const int top = client.top() == 0 ? 1 : client.top();
    cell = QRect(client.left(), top, width, m_buttonHeight);
    return true;
}

// Hides the buttons as well, because the next layout shows only those that have an item again.
void xfDrillDownBar::RemoveAllItems()
{
    for (xfButton* button : m_buttons) {
        static_cast<xfDrillDownButton*>(button)->SetModel(nullptr);
        button->hide();
    }
    m_items.clear();
}

void xfDrillDownBar::Rebuild()
{
    // Only a rebuild marks the buttons; a resize or a page turn goes straight to LayoutButtons and
    // marks none.
    for (size_t i = 0; i < m_buttons.size() && i < m_items.size(); ++i)
        static_cast<xfDrillDownButton*>(m_buttons[i])->MarkForQuery();
    xfButtonsBar::Rebuild();
}

void xfDrillDownBar::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    if (!message || message->GetMessageID() != xfModelMessage::ModelEventMessage
        || static_cast<xfCodedMessage*>(message)->m_code != 1)
        return;
    auto* format = dynamic_cast<xfFormatModel*>(model);
    if (!format)
        return;
    std::vector<xfDrillDownModel*> valid;
    if (auto* job = dynamic_cast<xfJobModel*>(format->GetJobModelLink()))
        for (const auto& entry : job->GetDrillDownModels())
            if (entry->m_stateWord2 == 1 && entry->m_valid)
                valid.push_back(entry.get());
    // The buttons are made with the first drill-down to show: a session
    // without any has none.
    if (!valid.empty())
        CreateButtons(-1, -1);
    // Clears the old models first, so that buttons beyond a now shorter list keep none. Valid
    // entries past the last button are dropped.
    RemoveAllItems();
    for (size_t next = 0; next < valid.size() && next < m_buttons.size(); ++next) {
        static_cast<xfDrillDownButton*>(m_buttons[next])->SetModel(valid[next]);
        m_items.push_back(valid[next]->m_button);
    }
    Rebuild();
}
