/*
 * Lets a QMenu hold items that are measured and painted by the menu's own virtual methods.
 * AppendOwnerDrawnItem ties the caller's item info to an action by storing its address in a
 * property. A private style installed by the constructor catches the menu's size and draw
 * requests, finds the info again and calls MeasureItem or DrawItem. Actions without an info go on
 * to the base style. The infos are read at each paint, so they must outlive the menu's use of
 * them.
 */
#include "bars/xfPopupMenu.h"

#include "environment/ui/xfNonClientMetrics.h"
#include "environment/xfDrawingStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

xfIconCodesPainter& iconCodesPainter()
{
    // A function-local static is built on first use, so the painter can be installed even during
    // static initialisation. It is shared by all popup menus.
    static xfIconCodesPainter painter;
    return painter;
}

QColor systemColour(int index)
{
    // The red channel is in the low byte: 0x00D77800 becomes red 0, green 120, blue 215.
    const quint32 c = xfGetStyleColourSource().SystemColour(index);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

const char* const kItemInfoProperty = "xfPopupMenuItemInfo";

// Hands the menu's owner-drawn items to the menu's MeasureItem and
// DrawItem, as the window that owns a menu does with its measure and draw
// messages; every other element keeps the application's style.
class OwnerDrawStyle : public QProxyStyle
{
public:
    explicit OwnerDrawStyle(xfPopupMenu* menu)
        : QProxyStyle(QApplication::style()->name())
        , m_menu(menu)
    {
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_MenuItem && widget == m_menu) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                // The style option carries no action, so the item is found by its caption. When
                // two items share a caption the first is taken.
                if (const QAction* action = ownerDrawnWithText(item->text)) {
                    xfMeasureItemStruct m;
                    m.itemData = xfPopupMenu::ItemInfo(action);
                    m_menu->MeasureItem(m);
                    return QSize(m.itemWidth, m.itemHeight);
                }
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuItem && widget == m_menu) {
            // While drawing, the item's rectangle is known, so the action is found by position and
            // equal captions cannot be mixed up.
            const QAction* action = m_menu->actionAt(option->rect.center());
            if (xfPopupMenuItemInfo* info = xfPopupMenu::ItemInfo(action)) {
                xfDrawItemStruct d;
                d.itemData = info;
                d.painter = painter;
                d.rect = option->rect;
                d.selected = (option->state & State_Selected) != 0;
                // The base style is handed on rather than this one: DrawItem asks it for
                // CE_MenuItem, and this style would call DrawItem again without end.
                d.style = baseStyle();
                d.option = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
                d.widget = widget;
                m_menu->DrawItem(d);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    const QAction* ownerDrawnWithText(const QString& text) const
    {
        for (const QAction* a : m_menu->actions())
            if (xfPopupMenu::ItemInfo(a) && a->text() == text)
                return a;
        return nullptr;
    }
    xfPopupMenu* m_menu;
};

} // namespace

void xfSetPopupIconCodesPainter(xfIconCodesPainter painter)
{
    // An empty function takes the painter away again; DrawItem tests for that before each call.
    iconCodesPainter() = std::move(painter);
}

xfPopupMenu::xfPopupMenu(QWidget* parent)
    : QMenu(parent)
{
    auto* style = new OwnerDrawStyle(this);
    // setStyle does not take ownership, so the menu is made the parent and deletes the style with
    // itself.
    style->setParent(this);
    setStyle(style);
}

xfPopupMenu::~xfPopupMenu() = default;

QAction* xfPopupMenu::AppendOwnerDrawnItem(xfPopupMenuItemInfo* info)
{
    // The caption is copied into the action here, but DrawItem paints the info's m_text. A null
    // info gives an item without caption that ItemInfo reports as not owner-drawn.
    QAction* action = addAction(info ? info->m_text : QString());
    action->setProperty(kItemInfoProperty, QVariant::fromValue(reinterpret_cast<quintptr>(info)));
    return action;
}

xfPopupMenuItemInfo* xfPopupMenu::ItemInfo(const QAction* action)
{
    if (!action)
        return nullptr;
    // An action without the property yields an invalid variant, whose value is 0, and so a null
    // pointer.
    return reinterpret_cast<xfPopupMenuItemInfo*>(action->property(kItemInfoProperty).value<quintptr>());
}

int xfPopupMenu::MenuLineHeight()
{
    // The height of a menu line: the menu font's line with the usual margins.
    return QFontMetrics(xfSystemMenuFont()).height() + 6;
}

int xfPopupMenu::SmallIconSize()
{
    return QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
}

void xfPopupMenu::MeasureItem(xfMeasureItemStruct& item)
{
    const int characters = item.itemData ? int(item.itemData->m_text.size()) : 0;
    item.itemHeight = MenuLineHeight();
    // The caption "Copy" gives 7 * (4 + 1) = 35 pixels, whatever the font; an item without data
    // gets 7.
    item.itemWidth = 7 * (characters + 1);
}

void xfPopupMenu::DrawItem(xfDrawItemStruct& item)
{
    if (!item.painter || !item.itemData)
        return;
    QPainter& p = *item.painter;
    xfPopupMenuItemInfo& info = *item.itemData;
    // The result is written back to the caller's info, which is why the item data is not const
    // here. Painting again finds nothing left to replace.
    info.m_iconCodes.replace(QLatin1Char('%'), QLatin1Char('#'));
    // With a style and an option the item is drawn by the style from a changed copy of the option;
    // without either it is painted by hand further down.
    if (item.style && item.option) {
        QStyleOptionMenuItem option(*item.option);
        option.text = info.m_text;
        const int size = SmallIconSize();
        if (!info.m_iconCodes.isEmpty() && iconCodesPainter()) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter icon(&pixmap);
            iconCodesPainter()(icon, QRect(0, 0, size, size), info.m_iconCodes);
            // The painter must be finished before the pixmap is handed to the icon.
            icon.end();
            option.icon = QIcon(pixmap);
        } else {
            option.icon = info.m_icon;
        }
        // The icon column is only ever widened, so captions stay aligned with items that already
        // asked for more room.
        option.maxIconWidth = qMax(option.maxIconWidth, size);
        // The menu colours of the system, as an owner-drawn item has them.
        option.palette.setColor(QPalette::Highlight, systemColour(xfColHighlight));
        option.palette.setColor(QPalette::HighlightedText, systemColour(xfColHighlightText));
        option.palette.setColor(QPalette::Window, systemColour(xfColMenu));
        option.palette.setColor(QPalette::Button, systemColour(xfColMenu));
        option.palette.setColor(QPalette::Text, Qt::black);
        option.palette.setColor(QPalette::ButtonText, Qt::black);
        option.palette.setColor(QPalette::WindowText, Qt::black);
        // The background is filled first, since the style draws on top of it.
        p.fillRect(item.rect, systemColour(item.selected ? xfColHighlight : xfColMenu));
        item.style->drawControl(QStyle::CE_MenuItem, &option, &p, item.widget);
        return;
    }
    const QColor back = systemColour(item.selected ? xfColHighlight : xfColMenu);
    const QColor text = item.selected ? systemColour(xfColHighlightText) : QColor(Qt::black);
    // The pen set below belongs to the caller's painter, so its state is saved and put back.
    p.save();
    p.fillRect(item.rect, back);
    p.setPen(text);
    QRect textRect = item.rect;
    // The icon's width is kept free even when the item has no icon, so the captions line up.
    textRect.setLeft(textRect.left() + SmallIconSize());
    if (!info.m_iconCodes.isEmpty()) {
        if (iconCodesPainter())
            iconCodesPainter()(p, item.rect, info.m_iconCodes);
    } else if (!info.m_icon.isNull()) {
        info.m_icon.paint(&p, QRect(item.rect.topLeft(), QSize(12, 12)));
    }
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, info.m_text);
    p.restore();
}
