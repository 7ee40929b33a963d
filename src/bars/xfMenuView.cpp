/*
 * Shows the host menu as a tree and hands a chosen command to the installed callback. Nodes loaded
 * into the view's own model become items linked both ways: the item carries its node as data and
 * the node keeps its item. The image number stored on an item is more than decoration, as it also
 * decides whether the item can be run. The drop highlight is a plain pointer to a tree item, so it
 * is reset before the tree is emptied.
 */
#include "bars/xfMenuView.h"

#include "bars/xfWorkspaceWindow.h"
#include "environment/xf400EnvironmentControl.h"
#include "model/xfBaseModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>

namespace {

xfMenuHelpServices g_quietHelp;
// Points at the quiet object from the start, so callers need no null check.
xfMenuHelpServices* g_help = &g_quietHelp;

constexpr int NodeRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;

bool isFolder(const xfMenuNode& node)
{
    return node.m_kind == QLatin1String("F") || node.m_kind == QLatin1String("H");
}

bool hasHelpDocuments(const xfMenuNode& node)
{
    return node.m_helpHolder && !node.m_helpHolder->GetHelpDocuments().empty();
}

// The pictures of the twelve images: closed and open folders, commands,
// and the same with help documents.
QIcon imageIcon(int image)
{
    QStyle* style = QApplication::style();
    // Odd numbers are the expanded form of the even number below them. Both help command numbers
    // share one picture, and plain commands take the default.
    switch (image) {
    case 0: return style->standardIcon(QStyle::SP_DirClosedIcon);
    case 1: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case 8: return style->standardIcon(QStyle::SP_DirLinkIcon);
    case 9: return style->standardIcon(QStyle::SP_DirLinkOpenIcon);
    case 10:
    case 11: return style->standardIcon(QStyle::SP_FileLinkIcon);
    default: return style->standardIcon(QStyle::SP_FileIcon);
    }
}

} // namespace

void xfMenuHelpServices::ShowHelpProperties(QWidget*, xfBaseModel*, const QString&, const QString&) {}

xfMenuHelpServices& xfGetMenuHelpServices()
{
    return *g_help;
}

void xfSetMenuHelpServices(xfMenuHelpServices* services)
{
    // Only the address is kept: an installed object must outlive its use here or be replaced
    // first.
    g_help = services ? services : &g_quietHelp;
}

xfMenuView::xfMenuView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QString::number(xfWorkspaceWindow::IdMenuTree));
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("        MENU        ")});
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
    // The lowest bit of the image number means expanded: a help folder goes from 8 to 9 here and
    // back to 8 on collapse.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { SetImage(item, ImageOf(item) | 1); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { SetImage(item, ImageOf(item) & ~1); });
}

// Members are destroyed after this body, so m_model and its nodes still exist while the items are
// cleared.
xfMenuView::~xfMenuView()
{
    // The tree's items go first: the nodes point at them.
    m_dropHighlight = nullptr;
    clear();
}

void xfMenuView::FillFromEnvironment()
{
    const QString& current = xfGetEnvironment()->m_currentMenuFile;
    if (!current.isEmpty()) {
        // The path is remembered either way, because ReloadMenu loads from m_menuFile and not from
        // the environment.
        m_model.LoadMenuFile(current);
        m_menuFile = current;
    } else {
        m_model.LoadLocalMenu(false);
        m_menuFile = m_model.GetMenuFilePath();
    }
    AddRootNodes();
}

void xfMenuView::ReloadMenu()
{
    // clear() deletes the items, so a highlight kept past it would dangle and the next
    // SetDropHighlight would write to it.
    m_dropHighlight = nullptr;
    clear();
    if (m_workspace) {
        m_workspace->ResetSearch();
        m_workspace->ForgetMatches();
    }
    m_model.LoadMenuFile(m_menuFile);
    AddRootNodes();
}

void xfMenuView::AddRootNodes()
{
    const xfMenuNodeList& roots = m_model.GetRootNodes();
    for (int i = 0; i < roots.GetSize(); ++i)
        AddMenuNode(nullptr, roots.GetAt(i));
    // Expanded only after its children are in place; the itemExpanded handler then switches its
    // image, such as 0 to 1.
    if (QTreeWidgetItem* first = topLevelItem(0))
        first->setExpanded(true);
    viewport()->update();
}

// Adds the node and, depth first, its whole subtree; a null parent makes it a top-level item. A
// null node is skipped.
void xfMenuView::AddMenuNode(QTreeWidgetItem* parent, xfMenuNode* node)
{
    if (!node)
        return;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, node->m_label);
    // Stored as void*, so NodeOf must cast back to exactly this pointer type.
    item->setData(0, NodeRole, QVariant::fromValue(static_cast<void*>(node)));
    const bool help = hasHelpDocuments(*node);
    SetImage(item, isFolder(*node) ? (help ? ImageHelpFolder : ImageFolder) : (help ? ImageHelpCommand : ImageCommand));
    // A node remembers one item only: adding the same node again makes ItemOf return the newer
    // one.
    node->m_treeItem = item;
    for (int i = 0; i < node->m_children.GetSize(); ++i)
        AddMenuNode(item, node->m_children.GetAt(i));
}

void xfMenuView::SetImage(QTreeWidgetItem* item, int image)
{
    item->setData(0, ImageRole, image);
    item->setIcon(0, imageIcon(image));
}

xfMenuNode* xfMenuView::NodeOf(const QTreeWidgetItem* item)
{
    return item ? static_cast<xfMenuNode*>(item->data(0, NodeRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* xfMenuView::ItemOf(const xfMenuNode* node)
{
    return node ? static_cast<QTreeWidgetItem*>(node->m_treeItem) : nullptr;
}

int xfMenuView::ImageOf(const QTreeWidgetItem* item)
{
    // A missing item gives -1, which matches no image, so RunItem rejects it without a null check
    // of its own.
    return item ? item->data(0, ImageRole).toInt() : -1;
}

bool xfMenuView::RunItem(QTreeWidgetItem* item)
{
    const int image = ImageOf(item);
    // False for folders, for no item and while no callback is installed; the double click then
    // goes on to expanding.
    if ((image != ImageCommand && image != ImageHelpCommand) || !m_run)
        return false;
    m_run(NodeOf(item), m_userData);
    return true;
}

int xfMenuView::RunSelectedItem()
{
    return RunItem(currentItem()) ? 1 : 0;
}

void xfMenuView::ExpandParents(QTreeWidgetItem* item)
{
    // The walk ends at the first expanded ancestor, so collapsed ones above it stay collapsed.
    for (QTreeWidgetItem* parent = item ? item->parent() : nullptr; parent && !parent->isExpanded();
         parent = parent->parent())
        parent->setExpanded(true);
}

void xfMenuView::SetDropHighlight(QTreeWidgetItem* item)
{
    if (m_dropHighlight) {
        // An empty value removes the item's own colour, so it is drawn with the tree's normal
        // colours again.
        m_dropHighlight->setData(0, Qt::BackgroundRole, QVariant());
        m_dropHighlight->setData(0, Qt::ForegroundRole, QVariant());
    }
    m_dropHighlight = item;
    if (item) {
        item->setBackground(0, palette().brush(QPalette::Highlight));
        item->setForeground(0, palette().brush(QPalette::HighlightedText));
    }
}

void xfMenuView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A command runs; a folder only expands as the tree does it.
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // Running is tried first, and the accepted event does not reach the base class.
    if (RunItem(item)) {
        event->accept();
        return;
    }
    if (item && item->childCount() > 0 && event->button() == Qt::LeftButton) {
        item->setExpanded(!item->isExpanded());
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void xfMenuView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        xfMenuNode* node = NodeOf(item);
        // A right press is consumed even when no help is shown, so it never changes the current
        // item.
        if (node && node->m_helpHolder && !node->m_shortcut.isEmpty())
            xfGetMenuHelpServices().ShowHelpProperties(this, node->m_helpHolder.get(), node->m_library,
                                                      node->m_shortcut);
        event->accept();
        return;
    }
    // Read before the base class handles the press, since that may move the current item. Only a
    // press on the item that was already current highlights it.
    QTreeWidgetItem* selected = currentItem();
    QTreeWidget::mousePressEvent(event);
    if (item && item == selected)
        SetDropHighlight(item);
}
