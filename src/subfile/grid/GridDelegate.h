#pragma once

#include "subfile/grid/CellControl.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <map>
#include <memory>

class GridModel;
class QKeyEvent;

// The delegate of every grid view: asks the model once for the cell's
// CellStyle and hands painting and editing to the CellControl registered
// under the style's control id (static text when none is).
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(QObject* parent = nullptr);
    ~GridDelegate() override;

    // Registers (or replaces) the control of `id`; the delegate owns it.
    void RegisterControl(int id, std::unique_ptr<CellControl> control);
    void UnregisterControl(int id);
    // The control of `id`, else the static text control.
    const CellControl& GetControl(int id) const;
    bool HasControl(int id) const { return m_controls.count(id) != 0; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // A view that lets an editor go marks it released: a commit the editor's
    // focus loss queued earlier reaches the views after that and is no
    // longer any view's.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    static bool IsReleased(const QWidget* editor);

    // The editor open in a cell, if any, and its control.
    QWidget* GetOpenEditor() const { return m_openEditor; }
    QString GetOpenEditorText() const;
    // The cell of the open editor (invalid when none is open).
    QModelIndex GetOpenEditorIndex() const { return m_openEditor ? QModelIndex(m_openIndex) : QModelIndex(); }

    // Keys of the open editor that the grid takes before any editor sees
    // them: the hook answers true for a key it handled.
    void SetEditorKeyHook(std::function<bool(QKeyEvent&)> hook) { m_editorKeyHook = std::move(hook); }

    // Paints one cell of `style` into `rect` (also used for covered rows the
    // view paints itself).
    void PaintCell(QPainter& painter, const QRect& rect, const CellStyle& style,
                   const QStyleOptionViewItem& option) const;

    // The grid's own marks over a cell, drawn after the cell's control has
    // painted it (corner marks, input dashes, the funnel): the cell (row,
    // column of the model) and the rectangle it was painted in, a covered
    // range's whole rectangle.
    using CellOverlay = std::function<void(QPainter&, const QRect&, const QModelIndex&, const CellStyle&)>;
    void SetCellOverlay(CellOverlay overlay) { m_cellOverlay = std::move(overlay); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    static CellStyle styleOf(const QModelIndex& index);

    std::map<int, std::unique_ptr<CellControl>> m_controls;
    mutable QPointer<QWidget> m_openEditor;
    mutable int m_openControl = 0;
    mutable QPersistentModelIndex m_openIndex;
    CellStaticText m_static;
    std::function<bool(QKeyEvent&)> m_editorKeyHook;
    CellOverlay m_cellOverlay;
};
