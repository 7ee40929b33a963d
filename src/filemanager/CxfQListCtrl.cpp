/*
 * Shows file entries in a details tree or an icon and list view, two widgets over one item model
 * and one selection model, with only one of them visible at a time. Each row keeps the pointer of
 * its entry in its first cell, and clicks, keys and selection changes are turned into calls on the
 * handler with those entries. A drag runs from BeginDrag, which collects the paths, through the
 * drag loop to EndDrag, which tells the receiving list. Desktop files dropped here leave through
 * the filesDropped signal instead.
 */
#include "filemanager/CxfQListCtrl.h"

#include "views/xfWaitCursor.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

namespace {

// Marks a drag that comes from a browser list.
const char* const kBrowserListMime = "application/x-qv400-browser-list";


} // namespace

// One of the two views of the list: drags start and drops end in the
// list control, never in the model.
template <class Base>
class CxfQListCtrlView : public Base
{
public:
    // The list control is both the Qt parent, which deletes the view, and the target of the
    // forwarded drag events.
    explicit CxfQListCtrlView(CxfQListCtrl* owner)
        : Base(owner)
        , m_owner(owner)
    {
    }

protected:
    void startDrag(Qt::DropActions) override { m_owner->StartDragFromView(); }
    void dragEnterEvent(QDragEnterEvent* event) override { m_owner->DragEntered(event); }
    // Moves get the same test as the entry, so the answer depends on where the drag comes from and
    // not on the row under the cursor.
    void dragMoveEvent(QDragMoveEvent* event) override { m_owner->DragEntered(event); }
    void dropEvent(QDropEvent* event) override { m_owner->Dropped(event); }

private:
    CxfQListCtrl* m_owner;
};

CxfQListCtrl::CxfQListCtrl(QWidget* parent)
    : QWidget(parent)
    , m_model(new QStandardItemModel(0, 4, this))
{
    m_tree = new CxfQListCtrlView<QTreeView>(this);
    m_list = new CxfQListCtrlView<QListView>(this);
    m_tree->setObjectName(QStringLiteral("detailsView"));
    m_list->setObjectName(QStringLiteral("iconView"));
    m_tree->setModel(m_model);
    m_list->setModel(m_model);
    // setModel() gives each view a selection model of its own, so the sharing has to come after
    // both calls. It keeps the selection when the view changes and lets the other methods ask the
    // tree even while it is hidden.
    m_list->setSelectionModel(m_tree->selectionModel());
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->header()->setSectionsMovable(false);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionsClickable(true);
    m_tree->setIconSize(QSize(16, 16));
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_tree), static_cast<QAbstractItemView*>(m_list)}) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->setDragEnabled(true);
        view->setAcceptDrops(true);
        view->setDragDropMode(QAbstractItemView::DragDrop);
        // The filter sees the keys before the views do, so their built-in handling of Ctrl+A or
        // Enter does not run first.
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { ActivateFirstSelected(); });
        connect(view, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
            if (m_handler)
                m_handler->OnContextMenu(GetSelectedEntries());
        });
    }
    connect(m_tree->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_handler)
            m_handler->OnColumnClick(column);
    });
    // One connection is enough for both views because they share this selection model; a second
    // one on the list would report each row twice.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CxfQListCtrl::SelectionChanged);
    SetListView(DetailsView);
}

CxfQListCtrl::~CxfQListCtrl() = default;

// A drag names the innermost widget as its source or target, often a view's viewport, so the
// search climbs from there to the list control. Null, or a widget outside any list, gives null.
CxfQListCtrl* CxfQListCtrl::FromWidget(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* list = qobject_cast<CxfQListCtrl*>(w))
            return list;
    return nullptr;
}

QAbstractItemView* CxfQListCtrl::CurrentView() const
{
    return m_view == DetailsView ? static_cast<QAbstractItemView*>(m_tree) : static_cast<QAbstractItemView*>(m_list);
}

// Switches between the tree and the list widget and sets up the latter for its three modes. A
// value outside the range from IconView to ListView leaves the current view as it is.
void CxfQListCtrl::SetListView(int view)
{
    if (view < IconView || view > ListView)
        return;
    // Has to be read before m_view changes, since CurrentView() follows m_view.
    const bool hadFocus = CurrentView()->hasFocus();
    m_view = view;
    switch (view) {
    case IconView:
        m_list->setViewMode(QListView::IconMode);
        m_list->setIconSize(QSize(32, 32));
        m_list->setMovement(QListView::Static);
        m_list->setWrapping(true);
        m_list->setFlow(QListView::LeftToRight);
        m_list->setGridSize(QSize(80, 64));
        break;
    case SmallIconView:
        m_list->setViewMode(QListView::ListMode);
        m_list->setIconSize(QSize(16, 16));
        m_list->setGridSize(QSize(160, 20));
        m_list->setWrapping(true);
        m_list->setFlow(QListView::LeftToRight);
        break;
    case ListView:
        m_list->setViewMode(QListView::ListMode);
        m_list->setIconSize(QSize(16, 16));
        // An invalid size turns the grid of the icon modes off, so the items take their own size.
        m_list->setGridSize(QSize());
        m_list->setWrapping(true);
        m_list->setFlow(QListView::TopToBottom);
        break;
    default:
        break;
    }
    // List and icon views arrange themselves again when the view changes.
    m_list->setResizeMode(QListView::Adjust);
    // QListView switches dragging and dropping off when its movement is made static, as the icon
    // case does, so they are enabled again after the switch.
    m_list->setDragDropMode(QAbstractItemView::DragDrop);
    m_tree->setVisible(view == DetailsView);
    m_list->setVisible(view != DetailsView);
    if (hadFocus)
        CurrentView()->setFocus();
    // Focus given to the control itself goes to the view now visible.
    setFocusProxy(CurrentView());
}

// The constructor has already made the model's four columns, so this only sets the heading and
// width of one of them, 0 to 3.
void CxfQListCtrl::InsertColumn(int column, const QString& heading, int width)
{
    m_model->setHeaderData(column, Qt::Horizontal, heading);
    m_model->setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    m_tree->setColumnWidth(column, width);
}

void CxfQListCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_tree->setGeometry(rect());
    m_list->setGeometry(rect());
}

void CxfQListCtrl::DeleteAllItems()
{
    // Removing the rows keeps the columns and headings, which clear() would drop. The entries are
    // not deleted, as the model holds only their addresses.
    m_model->removeRows(0, m_model->rowCount());
}

int CxfQListCtrl::GetItemCount() const
{
    return m_model->rowCount();
}

int CxfQListCtrl::InsertItem(int row, const QString& name, const QIcon& icon, int imageIndex,
                             CxfQFileManagerListItem* entry)
{
    // A row out of range is moved to the nearest end: with 3 rows, 10 becomes 3 and appends, and
    // -1 becomes 0. The caller gets the row really used.
    row = std::clamp(row, 0, m_model->rowCount());
    QList<QStandardItem*> items;
    auto* first = new QStandardItem(icon, name);
    // The address is stored as a plain number and not owned: the entry must live as long as its
    // row.
    first->setData(QVariant::fromValue(quintptr(entry)), EntryRole);
    first->setData(imageIndex, ImageRole);
    first->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    items << first;
    // The other three cells are made empty now, because SetItemText ignores a cell that has no
    // item.
    for (int c = 1; c < 4; ++c) {
        auto* cell = new QStandardItem;
        cell->setFlags(first->flags());
        items << cell;
    }
    m_model->insertRow(row, items);
    return row;
}

void CxfQListCtrl::SetItemText(int row, int column, const QString& text)
{
    if (QStandardItem* item = m_model->item(row, column))
        item->setText(text);
}

QString CxfQListCtrl::GetItemText(int row, int column) const
{
    const QStandardItem* item = m_model->item(row, column);
    return item ? item->text() : QString();
}

CxfQFileManagerListItem* CxfQListCtrl::GetItemData(int row) const
{
    const QStandardItem* item = m_model->item(row, 0);
    return item ? reinterpret_cast<CxfQFileManagerListItem*>(item->data(EntryRole).value<quintptr>()) : nullptr;
}

void CxfQListCtrl::SetItemSelected(int row, bool selected)
{
    const QModelIndex index = m_model->index(row, 0);
    if (!index.isValid())
        return;
    // The whole row is selected because selectedRows() counts only rows with every column
    // selected. A newly selected row is reported to the handler just like one the user clicked.
    m_tree->selectionModel()->select(index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                QItemSelectionModel::Rows);
}

QList<int> CxfQListCtrl::GetSelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_tree->selectionModel()->selectedRows(0))
        rows << index.row();
    // The selection model lists rows in the order of its ranges; sorted, rows chosen as 5 and then
    // 2 come out as 2, 5.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::unique_ptr<CxfQFileManagerList> CxfQListCtrl::GetSelectedEntries() const
{
    auto list = std::make_unique<CxfQFileManagerList>(0, 0);
    for (int row : GetSelectedRows())
        if (CxfQFileManagerListItem* entry = GetItemData(row))
            list->Add(entry);
    return list;
}

// Leaves the ".." row out of the selection but counts it in the result: with 5 rows, one of them
// "..", 4 are selected and 5 is returned.
int CxfQListCtrl::SelectAll()
{
    QItemSelection selection;
    const int count = m_model->rowCount();
    for (int row = 0; row < count; ++row) {
        const CxfQFileManagerListItem* entry = GetItemData(row);
        if (entry && entry->GetName() == QLatin1String(".."))
            continue;
        selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    }
    // A single call replaces the old selection, which also drops a ".." selected before, and
    // raises one change notice instead of one for each row.
    m_tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    return count;
}

void CxfQListCtrl::OnDropFiles(const QStringList& paths)
{
    if (!m_handler)
        return;
    for (const QString& path : paths)
        m_handler->OnFileDropped(path);
}

// Takes the topmost selected row: with rows 2 and 5 selected, the entry of row 2 is activated.
void CxfQListCtrl::ActivateFirstSelected()
{
    const QList<int> rows = GetSelectedRows();
    if (rows.isEmpty() || !m_handler)
        return;
    xfWaitCursor wait;
    m_handler->OnItemActivated(GetItemData(rows.first()));
}

// Reports only rows that have just become selected; those selected before and those deselected are
// passed over.
void CxfQListCtrl::SelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    if (!m_handler)
        return;
    QList<int> rows;
    // The selection yields an index for each of a row's four cells; keeping column 0 reports the
    // row once.
    for (const QModelIndex& index : selected.indexes())
        if (index.column() == 0)
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    // Reporting in ascending order matters to a receiver that keeps the last call: in a file
    // chooser, files 2 to 4 selected at once leave the path of row 4 in the edit.
    for (int row : rows)
        if (CxfQFileManagerListItem* entry = GetItemData(row))
            m_handler->OnItemSelected(entry);
}

bool CxfQListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_tree || watched == m_list)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier) {
            if (m_handler)
                m_handler->OnRefresh();
            // The key is consumed even without a handler, so it does not reach the view.
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            if (m_handler)
                m_handler->OnDeleteKey(GetSelectedEntries());
            return true;
        }
        // Handled here because the view's own select-all would include the ".." row.
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            SelectAll();
            return true;
        }
        // Enter on the numeric keypad carries the keypad modifier, which is therefore let through;
        // with Ctrl, Alt or Shift the key goes on to the view.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            ActivateFirstSelected();
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride && (watched == m_tree || watched == m_list)) {
        // Every key the list knows is the list's, before any shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F5 || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Return ||
            key->key() == Qt::Key_Enter || (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier))) {
            // Accepting the override makes Qt send the key as an ordinary key press, which the
            // branch above then handles.
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Paints the visible selected rows on white at their relative places. Rows at y 20 and 60, each 20
// high, give an image 60 high with the second row at y 40 and a white gap between them.
QPixmap CxfQListCtrl::MakeDragImage() const
{
    QAbstractItemView* view = CurrentView();
    QWidget* port = view->viewport();
    const QRect client = port->rect();
    QRect united;
    QList<QRect> rects;
    for (int row : GetSelectedRows()) {
        QRect r = view->visualRect(m_model->index(row, 0));
        if (m_view == DetailsView)
            r = r.united(view->visualRect(m_model->index(row, m_model->columnCount() - 1)));
        r.setLeft(std::max(r.left(), 0));
        // right() is the last pixel inside the rectangle, so a viewport 200 wide ends at 199.
        r.setRight(std::min(r.right(), client.width() - 1));
        // Rows scrolled out of the viewport are skipped, as there is nothing on screen to copy.
        if (!r.isValid() || !r.intersects(client))
            continue;
        rects << r;
        united = united.united(r);
    }
    if (united.isEmpty())
        return QPixmap();
    QPixmap image(united.size());
    image.fill(Qt::white);
    QPainter painter(&image);
    for (const QRect& r : std::as_const(rects))
        painter.drawPixmap(r.topLeft() - united.topLeft(), port->grab(r));
    return image;
}

bool CxfQListCtrl::BeginDrag()
{
    if (!m_dragEnabled || !m_handler || GetSelectedRows().isEmpty())
        return false;
    m_dragging = 1;
    // The handler adds to the list it is given, so paths of an earlier drag must go first.
    // MakeDragData reads the result afterwards.
    m_draggedPaths.clear();
    m_handler->CollectSelectedPaths(m_draggedPaths);
    return true;
}

QMimeData* CxfQListCtrl::MakeDragData() const
{
    auto* mime = new QMimeData;
    // Local file URLs let other programs take the files; with m_hostEntries set, the paths travel
    // only in the list's own format.
    if (!m_hostEntries) {
        QList<QUrl> urls;
        for (const QString& path : std::as_const(m_draggedPaths))
            urls << QUrl::fromLocalFile(path);
        mime->setUrls(urls);
    }
    mime->setData(QString::fromLatin1(kBrowserListMime), m_draggedPaths.join(QLatin1Char('\n')).toUtf8());
    return mime;
}

QStringList CxfQListCtrl::DraggedPathsOf(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(kBrowserListMime)))
        return {};
    return QString::fromUtf8(mime->data(QString::fromLatin1(kBrowserListMime))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void CxfQListCtrl::StartDragFromView()
{
    if (!BeginDrag())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeDragData());
    const QPixmap image = MakeDragImage();
    if (!image.isNull()) {
        drag->setPixmap(image);
        // The hot spot is the cursor's offset from the first selected row: a cursor at (50, 70)
        // over a row at (0, 60) gives (50, 10), so the image stays under the mouse where it was
        // picked up.
        drag->setHotSpot(CurrentView()->viewport()->mapFromGlobal(QCursor::pos()) -
                         CurrentView()->visualRect(m_model->index(GetSelectedRows().first(), 0)).topLeft());
    }
    // Blocks until the button is released, and only then is the target known. Only copying is
    // offered, so no row is removed here after a drop.
    drag->exec(Qt::CopyAction);
    EndDrag(qobject_cast<QWidget*>(drag->target()));
}

void CxfQListCtrl::EndDrag(QWidget* target)
{
    if (!m_dragging)
        return;
    CxfQListCtrl* list = FromWidget(target);
    // The empty path tells the receiver that the drag came from a list. The paths are cleared only
    // after this call, so they still exist while the receiver works.
    if (list && list != this && list->m_handler)
        list->m_handler->OnFileDropped(QString());
    m_dragging = 0;
    m_draggedPaths.clear();
}

void CxfQListCtrl::DragEntered(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    const bool fromList = mime && mime->hasFormat(QString::fromLatin1(kBrowserListMime));
    // source() is null for a drag from another program, so the list format alone is not enough to
    // be accepted.
    CxfQListCtrl* source = FromWidget(qobject_cast<QWidget*>(event->source()));
    // Another browser list may drop here (its drag ends over this list);
    // desktop files only while they are accepted.
    if ((fromList && source && source != this) || (!fromList && m_acceptFiles && mime && mime->hasUrls())) {
        // The action is fixed to copy whatever the source proposes, so a desktop file is not moved
        // away.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void CxfQListCtrl::Dropped(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!mime) {
        event->ignore();
        return;
    }
    // Tested before the URLs, because a drag from a list can carry file URLs too and would
    // otherwise be taken for a desktop drop.
    if (mime->hasFormat(QString::fromLatin1(kBrowserListMime))) {
        // The dragging list finishes the drag (EndDrag) once it knows where.
        CxfQListCtrl* source = FromWidget(qobject_cast<QWidget*>(event->source()));
        if (source && source != this)
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    if (!m_acceptFiles || !mime->hasUrls()) {
        event->ignore();
        return;
    }
    QStringList paths;
    // URLs that name no local file, such as web addresses, are left out, so the list sent on can
    // be empty.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit filesDropped(paths);
}
