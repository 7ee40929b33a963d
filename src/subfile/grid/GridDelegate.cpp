/*
 * Paints and edits grid cells by fetching the cell's composed CellStyle from the model and passing
 * the work to the CellControl registered under its control id. createEditor notes the open editor,
 * its control id and its cell; the key filter and GetOpenEditorText work from that note. An edited
 * value goes back through setModelData, and a toggled one through editorEvent; both end in the
 * model's setData with the edit role.
 */
#include "subfile/grid/GridDelegate.h"

#include "subfile/grid/GridModel.h"
#include "subfile/grid/GridView.h"

#include <QKeyEvent>
#include <QAbstractItemModel>
#include <QEvent>
#include <QPainter>

GridDelegate::GridDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    RegisterControl(GridControlId::StaticText, std::make_unique<CellStaticText>());
    RegisterControl(GridControlId::Edit, std::make_unique<CellEdit>());
    RegisterControl(GridControlId::EditWithScroll, std::make_unique<CellEditWithScroll>());
    RegisterControl(GridControlId::CheckBox3D, std::make_unique<CellCheckBox>());
    RegisterControl(GridControlId::Header, std::make_unique<CellHeader>());
}

GridDelegate::~GridDelegate() = default;

void GridDelegate::RegisterControl(int id, std::unique_ptr<CellControl> control)
{
    // A null control is ignored and leaves an earlier registration of the id in place. Replacing a
    // control destroys the old one, so a reference from GetControl must not be kept across this
    // call.
    if (control)
        m_controls[id] = std::move(control);
}

void GridDelegate::UnregisterControl(int id)
{
    m_controls.erase(id);
}

const CellControl& GridDelegate::GetControl(int id) const
{
    const auto found = m_controls.find(id);
    // An unknown id falls back to the member m_static rather than to the map, so callers get a
    // valid control even after the static text id was unregistered.
    if (found == m_controls.end())
        return m_static;
    return *found->second;
}

CellStyle GridDelegate::styleOf(const QModelIndex& index)
{
    return index.data(GridModel::CellStyleRole).value<CellStyle>();
}

void GridDelegate::PaintCell(QPainter& painter, const QRect& rect, const CellStyle& style,
                             const QStyleOptionViewItem& option) const
{
    painter.save();
    // A style without its own font takes the view's font from the option.
    painter.setFont(style.Has(CellStyle::HasFont) ? style.GetFont() : option.font);
    GetControl(style.GetControl()).Draw(painter, rect, style, option);
    painter.restore();
    // The overlay gets its own save and restore, so it starts from the caller's painter state and
    // not from what the control left. Without a valid index there is no cell to name, and it is
    // skipped.
    if (m_cellOverlay && option.index.isValid()) {
        painter.save();
        m_cellOverlay(painter, rect, option.index, style);
        painter.restore();
    }
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A cell of a repeated covered range is painted with its range, once.
    GridRange span;
    // GridView::paintPatternSpans draws these cells later. The cast fails for the frozen overlays,
    // which are plain QTableViews, so cells there are painted one by one.
    if (const auto* view = qobject_cast<const GridView*>(option.widget);
        view && view->GetPatternSpan(index.row(), index.column(), span))
        return;
    // Controls that read their cell (images) find it through the option.
    QStyleOptionViewItem withIndex(option);
    withIndex.index = index;
    PaintCell(*painter, option.rect, styleOf(index), withIndex);
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Sizes are the grid's own (section sizes); never measured from cells.
    (void)index;
    return option.rect.size();
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    (void)option;
    const CellStyle style = styleOf(index);
    // A style is read-only until told otherwise, so a cell whose owner sets nothing opens no
    // editor.
    if (style.GetReadOnly() || !style.GetEnabled())
        return nullptr;
    QWidget* editor = GetControl(style.GetControl()).CreateEditor(parent, style);
    // A control may answer null, and then GetOpenEditorIndex reports no cell. The QPointer also
    // clears itself once the editor is deleted.
    m_openEditor = editor;
    m_openControl = style.GetControl();
    m_openIndex = index;
    return editor;
}

QString GridDelegate::GetOpenEditorText() const
{
    // The control id noted at opening is used, so a cell restyled meanwhile still has its editor
    // read by the control that made it.
    return m_openEditor ? GetControl(m_openControl).GetEditorValue(m_openEditor) : QString();
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const CellStyle style = styleOf(index);
    GetControl(style.GetControl()).SetEditorValue(editor, style);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const CellStyle style = styleOf(index);
    model->setData(index, GetControl(style.GetControl()).GetEditorValue(editor), Qt::EditRole);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    (void)index;
    // One pixel is left free at the right and bottom for the cell's grid lines: a 100 by 20 cell
    // gets a 99 by 19 editor.
    editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    const int type = event->type();
    // Other events answer false and stay with the view, so a press alone toggles nothing; the
    // release does.
    if (type != QEvent::MouseButtonRelease && type != QEvent::KeyPress)
        return false;
    const CellStyle style = styleOf(index);
    QString value;
    const CellControl& control = GetControl(style.GetControl());
    if (!control.HandleEvent(event, option.rect, style, value))
        return false;
    model->setData(index, value, Qt::EditRole);
    // The view hears of the click after setData, so it finds a stored value already in place. The
    // parent is asked, not option.widget, because a click in a frozen overlay belongs to the same
    // grid.
    if (control.IsButton())
        if (auto* view = qobject_cast<GridView*>(parent()))
            view->NotifyButtonClicked(index.row(), index.column());
    return true;
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The hook comes first, before EditorTakesAllKeys is looked at, so the grid can take a key
    // even from an editor that handles every key itself.
    if (event->type() == QEvent::KeyPress && object == m_openEditor && m_editorKeyHook
        && m_editorKeyHook(*static_cast<QKeyEvent*>(event)))
        return true;
    // Keys go straight to an editor that handles them all itself.
    if (event->type() == QEvent::KeyPress && object == m_openEditor && GetControl(m_openControl).EditorTakesAllKeys())
        return false;
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // The mark must be set before the base call, which deletes the editor later rather than at
    // once: a queued commit can still arrive with a live pointer, and IsReleased tells it apart.
    if (editor)
        editor->setProperty("qvReleasedEditor", true);
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool GridDelegate::IsReleased(const QWidget* editor)
{
    return editor && editor->property("qvReleasedEditor").toBool();
}
