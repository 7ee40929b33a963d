#pragma once

#include "filemanager/CxfQFileManagerEventHandler.h"

#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <memory>

class QAbstractItemView;
class QDropEvent;
class QMimeData;
class QItemSelection;
class QItemSelectionModel;
class QListView;
class QStandardItemModel;
class QTreeView;

// The list of a file browser. One model of the listing is shown either as
// icons, small icons or a list (a QListView) or as details (a QTreeView with
// the columns name, size, time and user); both views share the selection.
// Every row keeps its entry. Clicks, keys, drags and drops become calls of
// the browser's event handler; without a handler they are dropped.
class CxfQListCtrl : public QWidget
{
    Q_OBJECT
public:
    enum View { IconView = 0, DetailsView = 1, SmallIconView = 2, ListView = 3 };
    // The item-data role of column 0 that holds the row's entry.
    static constexpr int EntryRole = Qt::UserRole + 1;
    // The role that holds the row's image index (the browser's image list).
    static constexpr int ImageRole = Qt::UserRole + 2;

    explicit CxfQListCtrl(QWidget* parent = nullptr);
    ~CxfQListCtrl() override;

    void SetEventHandler(CxfQFileManagerEventHandler* handler) { m_handler = handler; }
    CxfQFileManagerEventHandler* GetEventHandler() const { return m_handler; }
    void EnableDrag(int on) { m_dragEnabled = on ? 1 : 0; }
    int IsDragEnabled() const { return m_dragEnabled; }
    // Whether files dragged from the desktop are taken (filesDropped).
    void DragAcceptFiles(bool accept) { m_acceptFiles = accept; }
    // The rows are host (IFS) entries: a drag of them carries the program's
    // own data only, never file URLs that the desktop would take for local
    // files.
    void SetHostEntries(bool host) { m_hostEntries = host; }
    bool AcceptsFiles() const { return m_acceptFiles; }

    // 0 icons, 1 details, 2 small icons, 3 list.
    void SetListView(int view);
    int GetListView() const { return m_view; }
    // Sets the heading of `column` (0 to 3) and its width in pixels.
    void InsertColumn(int column, const QString& heading, int width);

    // Rows.
    void DeleteAllItems();
    int GetItemCount() const;
    // Inserts a row at `row` with the name, its image and its entry.
    int InsertItem(int row, const QString& name, const QIcon& icon, int imageIndex,
                   CxfQFileManagerListItem* entry);
    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    CxfQFileManagerListItem* GetItemData(int row) const;
    void SetItemSelected(int row, bool selected);
    QList<int> GetSelectedRows() const;

    // A new list that does not own its entries: the entries of the selected
    // rows in list order (rows without an entry are skipped).
    std::unique_ptr<CxfQFileManagerList> GetSelectedEntries() const;
    // Selects every row whose entry is not named ".."; the row count.
    virtual int SelectAll();
    // Files dropped from the desktop: the handler's OnFileDropped once per
    // path, in order.
    void OnDropFiles(const QStringList& paths);

    // Drags. BeginDrag collects the dragged paths from the handler (only
    // with drag enabled, a handler and a selection); EndDrag finishes a drag
    // released over `target`: another browser list with a handler is told
    // with an empty path, anything else only ends the drag.
    bool BeginDrag();
    void EndDrag(QWidget* target);
    int IsDragging() const { return m_dragging; }
    const QStringList& GetDraggedPaths() const { return m_draggedPaths; }
    // The picture moved during a drag: the selected visible rows.
    QPixmap MakeDragImage() const;
    // What a drag started now carries (after BeginDrag): the marker of a
    // browser list with the dragged paths, one a line, and for local
    // entries their file URLs as well.
    QMimeData* MakeDragData() const;
    // The paths of a browser list's drag data.
    static QStringList DraggedPathsOf(const QMimeData* mime);

    // The view shown now (the details tree or the list view).
    QAbstractItemView* CurrentView() const;
    QTreeView* DetailsViewWidget() const { return m_tree; }
    QListView* ListViewWidget() const { return m_list; }
    QStandardItemModel* Model() const { return m_model; }

    // The list control that holds `widget` (one of its views or their
    // viewports), or null.
    static CxfQListCtrl* FromWidget(QWidget* widget);

signals:
    // Desktop files dropped while DragAcceptFiles is on.
    void filesDropped(const QStringList& paths);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class> friend class CxfQListCtrlView;
    void ActivateFirstSelected();
    void StartDragFromView();
    void DragEntered(QDropEvent* event);
    void Dropped(QDropEvent* event);
    void SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

    CxfQFileManagerEventHandler* m_handler = nullptr;
    int m_dragEnabled = 1;
    int m_dragging = 0;
    QStringList m_draggedPaths;
    bool m_acceptFiles = false;
    bool m_hostEntries = false;
    int m_view = DetailsView;
    QStandardItemModel* m_model = nullptr;
    QTreeView* m_tree = nullptr;
    QListView* m_list = nullptr;
};
