#pragma once

#include <QIcon>
#include <QMenu>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;
class QStyle;
class QStyleOptionMenuItem;

// The item data of one owner-drawn popup item: its caption, an icon-code
// string (drawn by the drawing object) and an icon used when there are no
// icon codes. The icon is not owned.
class xfPopupMenuItemInfo
{
public:
    QString m_text;
    QString m_iconCodes;
    QIcon m_icon;
};

// What the menu passes to MeasureItem and DrawItem for one item.
struct xfMeasureItemStruct
{
    const xfPopupMenuItemInfo* itemData = nullptr;
    int itemWidth = 0;
    int itemHeight = 0;
};

struct xfDrawItemStruct
{
    xfPopupMenuItemInfo* itemData = nullptr;
    QPainter* painter = nullptr;
    QRect rect;
    bool selected = false;
    // The menu's own style and its option for the item: with them the item
    // is drawn as the menu draws its other items (text column, highlight),
    // with the item's icon codes as its icon.
    const QStyle* style = nullptr;
    const QStyleOptionMenuItem* option = nullptr;
    const QWidget* widget = nullptr;
};

// Draws an icon-code string into a rectangle. The drawing object installs
// it; without one icon codes draw nothing.
using xfIconCodesPainter = std::function<void(QPainter&, const QRect&, const QString&)>;
void xfSetPopupIconCodesPainter(xfIconCodesPainter painter);

// A context menu whose owner-drawn items carry an xfPopupMenuItemInfo: each
// item is as wide as 7 pixels per character plus one and one menu line
// high, painted in the menu colours (the highlight colours while selected)
// with its icon codes or icon on the left. Plain actions may be mixed in
// and keep the menu's own look. The caller owns the item infos and frees
// them after the menu is gone.
class xfPopupMenu : public QMenu
{
    Q_OBJECT
public:
    explicit xfPopupMenu(QWidget* parent = nullptr);
    ~xfPopupMenu() override;

    // Appends an owner-drawn item (MF_OWNERDRAW) for `info`.
    QAction* AppendOwnerDrawnItem(xfPopupMenuItemInfo* info);
    // The item info of an owner-drawn action, else null.
    static xfPopupMenuItemInfo* ItemInfo(const QAction* action);

    virtual void MeasureItem(xfMeasureItemStruct& item);
    virtual void DrawItem(xfDrawItemStruct& item);

    // The height of one menu line and the small-icon size the items use.
    static int MenuLineHeight();
    static int SmallIconSize();
};
