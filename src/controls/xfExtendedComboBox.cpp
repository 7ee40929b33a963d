/*
 * Lets the user mark one or several of the owner's values in a dropped list and passes each mark
 * to the owner at once. A shared event filter turns keys and mouse presses into marks;
 * SetItemSelected stores a mark in the box's model, tells the owner and drops the cached caption.
 * The filter finds its box through the drop-down that showPopup remembered last. When the list's
 * window hides, a watch object calls onCloseUp, which lets go of the owner and then tells it to
 * close up. The delegate paints from the same model and from the owner's items.
 */
#include "controls/xfExtendedComboBox.h"

#include "controls/xfExtendedComboEditBase.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "shell/xfDrawingAndFormatting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

const QColor kLineBack(239, 237, 222);

// The drop-down that dropped down last: the dropped list acts through it.
// Held so that a destroyed drop-down is never reached.
QPointer<xfExtendedComboBox>& lastDropped()
{
    static QPointer<xfExtendedComboBox> last;
    return last;
}

} // namespace

// With a decimal comma the result is "; ", otherwise ", ". Trailing blanks are cut before the one
// blank is added, so the result ends in exactly one.
QString xfListSeparator()
{
    // The locale names no list separator of its own: where the comma is the
    // decimal point, lists are separated by ";", elsewhere by ",".
    QString s = QLocale().decimalPoint() == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s + QLatin1Char(' ');
}

// The dropped list's own behaviour, one for every drop-down: it acts
// through the drop-down that dropped down last and lets every event it does
// not take go on to the list.
class xfExtendedComboListProcedure : public QObject
{
public:
    static xfExtendedComboListProcedure& instance()
    {
        static xfExtendedComboListProcedure procedure;
        return procedure;
    }

    // Returning true swallows the event; false lets the list, and the combo's own handling, have
    // it too.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        xfExtendedComboBox* d = xfExtendedComboBox::LastDropped();
        if (!d || !d->ListView())
            return false;
        QListView* list = d->ListView();
        // The filter sits on the list of each drop-down, so events from a list other than the last
        // dropped one must pass untouched.
        if (watched != list && watched != list->viewport())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return onKey(*d, *list, *static_cast<QKeyEvent*>(event));
        case QEvent::MouseMove:
            // Remembers that the mouse moved over this list since it dropped; a right release is
            // ignored until then.
            if (!d->HasMouseEntered())
                d->SetMouseEntered();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The handlers read positions in viewport coordinates, so presses on the list's own
            // frame are left to the list.
            if (watched != list->viewport())
                return false;
            return onPress(*d, *list, *static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            if (watched != list->viewport())
                return false;
            return onRelease(*d, *list, *static_cast<QMouseEvent*>(event));
        default:
            return false;
        }
    }

private:
    static void toggle(xfExtendedComboBox& d, QListView& list, int row)
    {
        // Noted before the mark changes: the owner's automatic Enter depends on the user having
        // changed something in the list.
        if (xfExtendedComboEditBase* owner = d.GetOwner())
            owner->MarkListChange();
        d.SetItemSelected(row, d.IsItemSelected(row) ? 0 : 1);
        list.viewport()->update();
    }

    static bool onKey(xfExtendedComboBox& d, QListView& list, QKeyEvent& key)
    {
        xfExtendedComboEditBase* owner = d.GetOwner();
        // Escape closes the list but does not undo: the marks were handed to the owner when they
        // were set, and the closing still reaches it through the close watch.
        if (key.key() == Qt::Key_Escape) {
            d.hidePopup();
            return true;
        }
        const QString typed = key.text();
        if (!owner || typed.size() != 1 || !typed.at(0).isPrint() || key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (typed.at(0) == QLatin1Char(' ')) {
            const int row = list.currentIndex().row();
            // With one value the old mark goes first. The toggle then finds the line unmarked and
            // sets it, so the space bar on the marked line leaves it marked.
            if (d.IsSingle())
                d.SetAllSelected(0);
            if (row >= 0)
                toggle(d, list, row);
            list.viewport()->update();
            return true;
        }
        // A letter: the next line whose description begins with it, in
        // either case, wrapping at the end.
        const QString upper = typed.toUpper();
        const QString lower = typed.toLower();
        const auto& items = owner->GetItems();
        const int n = int(items.size());
        int start = list.currentIndex().row();
        if (start < 0)
            start = 0;
        const auto matches = [&](int i) {
            const QString& text = items[size_t(i)]->m_description;
            return text.startsWith(upper) || text.startsWith(lower);
        };
        int found = -1;
        for (int i = start + 1; i < n && found < 0; ++i)
            if (matches(i))
                found = i;
        for (int i = 0; i < start && found < 0; ++i)
            if (matches(i))
                found = i;
        if (found < 0)
            return false;
        // Moves the current line without touching a mark; the space bar does the marking.
        list.setCurrentIndex(list.model()->index(found, 0));
        return true;
    }

    // A double click arrives here like a press, so two quick clicks on a line of a multi-selection
    // list toggle it twice.
    static bool onPress(xfExtendedComboBox& d, QListView& list, QMouseEvent& mouse)
    {
        xfExtendedComboEditBase* owner = d.GetOwner();
        if (mouse.button() == Qt::RightButton)
            return true; // the right button acts on its release
        if (mouse.button() != Qt::LeftButton || !owner)
            return false;
        const QPoint at = mouse.position().toPoint();
        if (!list.viewport()->rect().contains(at))
            return false;
        // Cleared before the limit check and the toggle, so with one value a press on a line ends
        // with that line marked.
        if (d.IsSingle())
            d.SetAllSelected(0);
        const QModelIndex index = list.indexAt(at);
        if (!index.isValid()) {
            list.viewport()->update();
            return false;
        }
        const int row = index.row();
        // The limit is asked only when a line is about to gain a mark; taking a mark away needs no
        // room. A refused press is swallowed, so the current line stays where it was.
        if (!d.IsItemSelected(row) && !owner->CanSelectMore(nullptr)) {
            xfMessageBox(xfLoadResourceString(57488), xfMbOk | xfMbIconWarning);
            return true;
        }
        toggle(d, list, row);
        list.setCurrentIndex(index);
        return false;
    }

    static bool onRelease(xfExtendedComboBox& d, QListView& list, QMouseEvent& mouse)
    {
        const bool inside = list.viewport()->rect().contains(mouse.position().toPoint());
        if (mouse.button() == Qt::RightButton) {
            if (d.HasMouseEntered() && d.GetOwner()) {
                // With several values, a right release ticks all lines unless all are ticked
                // already, and then clears them. Two ticked lines out of three become three, and
                // the next right release leaves none. With one value it just clears.
                bool all = true;
                for (int i = 0; i < d.count(); ++i)
                    all = all && d.IsItemSelected(i);
                d.SetAllSelected(!d.IsSingle() && !all ? 1 : 0);
                list.viewport()->update();
            }
            return true;
        }
        if (mouse.button() != Qt::LeftButton)
            return false;
        // Several values: the list stays open while the user ticks.
        return !inside || !d.IsSingle();
    }
};

// Tells the drop-down when its dropped list closes, however it closes.
class xfExtendedComboCloseWatch : public QObject
{
public:
    explicit xfExtendedComboCloseWatch(xfExtendedComboBox* box)
        : QObject(box)
        , m_box(box)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        (void)watched;
        // The hide event comes after a choice, after Escape and after a click elsewhere, so one
        // check covers each way of closing.
        if (event->type() == QEvent::Hide)
            m_box->onCloseUp();
        return false;
    }

private:
    xfExtendedComboBox* m_box;
};

xfExtendedComboBox::xfExtendedComboBox(QWidget* parent, xfExtendedComboEditBase* owner)
    : QComboBox(parent)
    , m_owner(owner)
{
    setEditable(false);
    // A plain dropped list with a scroll bar, never a menu over the field.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("xfExtendedComboList"));
    // The delegate gives all lines the same height, which lets the list measure one line instead
    // of each.
    m_list->setUniformItemSizes(true);
    setView(m_list);
    setItemDelegate(new xfExtendedComboDelegate(this));
    m_list->setItemDelegate(itemDelegate());
    // After the combo's own filters: ours see the list's events first.
    m_list->installEventFilter(&xfExtendedComboListProcedure::instance());
    m_list->viewport()->installEventFilter(&xfExtendedComboListProcedure::instance());
    // Without tracking, mouse moves would be reported only while a button is held, and the right
    // button would have no effect until then.
    m_list->viewport()->setMouseTracking(true);
    // This has to follow setView, which moves the list into the popup's own window; earlier,
    // window() would give a different window.
    m_list->window()->installEventFilter(new xfExtendedComboCloseWatch(this));
}

xfExtendedComboBox::~xfExtendedComboBox()
{
    // Cleared first, so a hide event during destruction finds no owner to call in onCloseUp.
    m_owner = nullptr;
    // The list goes with the box's base part, after this object stopped
    // being a drop-down: its last events must not reach the shared filter.
    if (m_list) {
        m_list->removeEventFilter(&xfExtendedComboListProcedure::instance());
        m_list->viewport()->removeEventFilter(&xfExtendedComboListProcedure::instance());
    }
    if (lastDropped().data() == this)
        lastDropped().clear();
}

xfExtendedComboBox* xfExtendedComboBox::LastDropped()
{
    return lastDropped().data();
}

void xfExtendedComboBox::SetFlags(bool single, bool showValue, bool showDescription, bool titleMode)
{
    m_single = single;
    m_showValue = showValue;
    m_showDescription = showDescription;
    m_titleMode = titleMode;
}

// Appends the line, so `index` must be the row it lands on; otherwise the mark goes to another
// line or is refused.
void xfExtendedComboBox::AddItem(const QString& text, int index, int selected)
{
    addItem(text);
    SetItemSelected(index, selected);
}

// An index outside the list returns false and changes nothing. The box keeps any nonzero mark as
// 1, while the owner gets the value as passed.
bool xfExtendedComboBox::SetItemSelected(int index, int selected)
{
    if (index < 0 || index >= count())
        return false;
    setItemData(index, selected ? 1 : 0, MarkRole);
    if (m_owner)
        m_owner->SetItemSelected(index, selected);
    m_captionValid = false;
    update();
    if (m_list)
        m_list->viewport()->update();
    return true;
}

void xfExtendedComboBox::SetAllSelected(int selected)
{
    for (int i = 0; i < count(); ++i)
        SetItemSelected(i, selected);
}

// An index outside the list has no data and counts as not selected.
bool xfExtendedComboBox::IsItemSelected(int index) const
{
    return itemData(index, MarkRole).toInt() != 0;
}

QString xfExtendedComboBox::GetWindowText()
{
    if (m_titleMode)
        return QStringLiteral("Prova menu");
    // The caption is joined once and reused until SetItemSelected marks it invalid. With a decimal
    // comma, ticked lines A and C give "A; C".
    if (!m_captionValid) {
        QStringList ticked;
        for (int i = 0; i < count(); ++i)
            if (IsItemSelected(i))
                ticked << itemText(i);
        m_caption = ticked.join(xfListSeparator());
        m_captionValid = true;
    }
    return m_caption;
}

int xfExtendedComboBox::VisibleRows() const
{
    if (!m_list || count() == 0)
        return 0;
    // Whole lines only: a viewport of 105 pixels with lines of 20 gives 5. A list without a usable
    // line height gives 0.
    const int row = m_list->sizeHintForRow(0);
    return row > 0 ? m_list->viewport()->height() / row : 0;
}

void xfExtendedComboBox::showPopup()
{
    // Both are set before the base shows the list, because the shared filter may get the list's
    // first events during that call.
    lastDropped() = this;
    m_mouseEntered = false;
    QComboBox::showPopup();
}

void xfExtendedComboBox::onCloseUp()
{
    if (!m_owner)
        return;
    // The owner is let go before it is called: closing hides the popup and the box again, and a
    // second hide event must not start another close.
    xfExtendedComboEditBase* owner = m_owner;
    m_owner = nullptr;
    owner->ResetSECBControl();
}

// --- drawing ---------------------------------------------------------------------

xfExtendedComboDelegate::xfExtendedComboDelegate(xfExtendedComboBox* box)
    : QStyledItemDelegate(box)
    , m_box(box)
{
}

// The 2 extra pixels are the free row above and below the mark: a font height of 16 with leading 1
// gives a line of 19 and a mark of 17.
QSize xfExtendedComboDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    (void)index;
    const QFontMetrics metrics(m_box->font());
    return QSize(option.rect.width(), metrics.height() + metrics.leading() + 2);
}

void xfExtendedComboDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QRect item = option.rect;
    const QFontMetrics metrics(m_box->font());
    painter->setFont(m_box->font());
    painter->fillRect(item, kLineBack);
    // The line splits into 20 pixels for icons, a square mark and the text. With left 0 and a mark
    // size of 17, the icons take 0 to 19, the mark 20 to 36 and the text starts at 37.
    const int markSize = metrics.height() + metrics.leading();
    const QRect icons(item.left(), item.top(), 20, item.height());
    const QRect mark(item.left() + 20, item.top() + 1, markSize, item.height() - 2);
    QRect text = item;
    text.setLeft(mark.right() + 1);
    QStyleOptionButton button;
    button.rect = mark;
    button.state = QStyle::State_Enabled
                   | (index.data(xfExtendedComboBox::MarkRole).toInt() ? QStyle::State_On : QStyle::State_Off);
    QStyle* style = m_box->style();
    style->drawPrimitive(m_box->IsSingle() ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                         &button, painter, m_box);
    // Icon codes come from the owner's items, not from the model, so a box that has let go of its
    // owner draws none. The row is checked because the two lists are separate.
    if (xfExtendedComboEditBase* owner = m_box->GetOwner()) {
        const auto& items = owner->GetItems();
        if (index.row() < int(items.size()) && !items[size_t(index.row())]->m_code.isEmpty())
            xfGetDrawingAndFormatting()->DrawIconCodes(items[size_t(index.row())]->m_code, icons.left(), icons.top(),
                                                       icons.right() + 1, icons.bottom() + 1, *painter);
    }
    // This is the list's highlighted line, which is independent of the mark drawn in front.
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->fillRect(text, selected ? palette.color(QPalette::Highlight) : kLineBack);
    painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::WindowText));
    const QString shown = metrics.elidedText(QLatin1Char(' ') + index.data(Qt::DisplayRole).toString(),
                                             Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (selected && (option.state & QStyle::State_HasFocus)) {
        QStyleOptionFocusRect focus;
        focus.rect = text;
        focus.state = QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_box);
    }
    painter->restore();
}
