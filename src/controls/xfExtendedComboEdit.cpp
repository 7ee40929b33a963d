/*
 * Shows a field's value in a one-line edit with a drop button, where the value is typed, stepped
 * through or picked from a list. Loading fills the items, selects those matching the field's value
 * and builds m_displayText, which the painting, the tip and the speech output share. Input changes
 * the item marks or m_typed, sets the field's changed flag and rebuilds that text; saving stores
 * the selection if something changed. While a drop-down is open it writes its marks straight into
 * this control, and ResetSECBControl ends that phase, bringing the edit back and keeping the
 * closed box until later.
 */
#include "controls/xfExtendedComboEdit.h"

#include "controls/xfButtonControl.h"
#include "controls/xfExtendedComboBox.h"
#include "controls/xfFieldControlServices.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfHostText.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormInterface.h"
#include "views/xfFormatViewport.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
const QColor kFrameColor(202, 194, 145);
const QColor kLightBack(250, 250, 245);
// Arrow colour while an item is selected; otherwise the arrow is black.
const QColor kArrowSelected(255, 128, 0);
} // namespace

xfExtendedComboEdit::xfExtendedComboEdit() = default;

xfExtendedComboEdit::~xfExtendedComboEdit() = default;

// Returns false without a field or when the window cannot be placed. The model and owner are set
// first because AdjustLayoutWidth reads both, and the width is adjusted before placing because the
// window takes the field's pixel rectangle.
bool xfExtendedComboEdit::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    field->SetDisplayFlag(xfBaseModel::DspUL, false);
    SetOwner(owner);
    ReadComboSettings(field, -1);
    AdjustLayoutWidth();
    setEditWindowStyle(*field);
    if (!placeControlWindow(*this, *field, owner, field->GetPixelRect()))
        return false;
    m_font = font();
    // Keeps the edit's own text clear of the drop button at the right.
    setTextMargins(0, 0, kButtonWidth - 2, 0);
    if (m_listSource)
        LoadValueList(field);
    // Free input: a writable edit of one value; otherwise the value is
    // picked, never typed.
    if (m_freeInput) {
        m_single = 1;
        setReadOnly(false);
        // Only typing is held to the field's length: what the edit shows
        // of a picked value may be longer.
        setMaxLength(qMax(1, field->GetInputLength()));
    } else {
        // Not read-only, so that Tab stops here as at every input field:
        // the keys that would edit the text are taken before the edit.
        setCursor(Qt::ArrowCursor);
        setAcceptDrops(false);
        setContextMenuPolicy(Qt::NoContextMenu);
    }
    BuildDisplayText(0);
    DrawBackground(0);
    showDisplayText();
    // The load itself is no user change, but a locked or default value is flagged as changed so
    // that the next save stores it.
    if (IsLockedByCondition(field) || IsDefaultValue(field))
        NotifyChanged(0);
    return true;
}

// Moves the left edge out by 4 pixels, the bottom by 1, and sets the right edge from the width in
// cells plus 2. With left 104, m_width 10 and cells of 8 pixels, left becomes 100 and right 12 * 8
// + 100 + 1 = 197. Without a positive width the rectangle stays as it is.
void xfExtendedComboEdit::AdjustLayoutWidth()
{
    xfFieldModel* field = GetFieldModel();
    xfFormatViewport* owner = GetOwnerFormatViewport();
    if (!field || !GetOwningFormat() || m_width <= 0 || !owner)
        return;
    xfPixelRect r = field->GetPixelRect();
    r.left -= 4;
    r.bottom += 1;
    r.right = int(std::trunc((m_width + 2) * owner->GetCellWidth() + r.left + 1.0));
    field->SetPixelRect(r);
    owner->ApplyFieldTrims(field);
}

void xfExtendedComboEdit::showDisplayText()
{
    // The edit already holds what the user typed; setting it again would throw the caret back to
    // the start.
    if (m_freeInput && m_typed.m_selected && text() == m_typed.m_value)
        return;
    setText(m_displayText);
    setCursorPosition(0);
}

// --- data exchange --------------------------------------------------------------

int xfExtendedComboEdit::DoDataExchange(int save)
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return 1;
    if (save) {
        // An open list is closed first, which flags the field as changed, so its marks are part of
        // this save.
        if (m_dropDown)
            ResetSECBControl();
        retireWindow(m_retired);
        if (field->IsChanged() || m_modified) {
            StoreSelectionToModel(field);
            // Evaluation is skipped only for a field that is both protected and locked by its
            // condition, and even then not if m_reevaluateAfterStore is set.
            if (!(field->IsProtected() && IsLockedByCondition(field) && !m_reevaluateAfterStore))
                field->EvaluateConditionalAttributes(1);
        }
        return 1;
    }
    // A fresh load is not a pick from the list, so it must not lead to an automatic Enter.
    m_listChange = 0;
    if (m_freeInput) {
        m_typed.m_value = field->GetValue();
        m_typed.m_selected = 1;
    }
    // The order matters: the selection needs the loaded items, and the display text needs the
    // selection.
    LoadValueList(field);
    SelectFromValue(field);
    BuildDisplayText(0);
    // A free-input value that matches no item is shown as it is in the field instead of the built
    // text.
    setText(m_freeInput && m_typed.m_selected && !HasSelectedItem(field) ? m_typed.m_value : m_displayText);
    setCursorPosition(0);
    // Cleared before the check below, which may set it again for a locked or default value.
    field->SetChanged(0);
    if (IsLockedByCondition(field) || IsDefaultValue(field))
        NotifyChanged(0);
    DrawBackground(0);
    return 1;
}

// Only free input can fail: the text must equal an entry of the value list exactly, including
// case. An empty text or an empty value list passes. On failure the user gets a message, the focus
// returns here and the result is 0.
int xfExtendedComboEdit::ValidateInput()
{
    xfFieldModel* field = GetFieldModel();
    if (!field || !m_freeInput || text().isEmpty())
        return 1;
    const QStringList& values = field->GetValueList();
    if (values.isEmpty() || values.contains(text()))
        return 1;
    xfShowMessageBox(window(), xfFormatMessageText(xfLoadResourceString(57466), {field->m_Name}), xfMbOk);
    setFocus(Qt::OtherFocusReason);
    EditGotFocus(0);
    return 0;
}

void xfExtendedComboEdit::ShowViewport()
{
    // A field of a record the last answer did not write is not on the screen.
    if (GetFieldModel() && !xfIsRecordWritten(GetOwningFormat())) {
        setEnabled(false);
        hide();
        return;
    }
    xfFieldViewport::ShowViewport();
}

// --- the base's operations --------------------------------------------------------

int xfExtendedComboEdit::EditGotFocus(int flag)
{
    (void)flag;
    m_hasFocus = 1;
    // The check avoids asking for the focus twice, and a hidden edit does not ask while its
    // drop-down stands in its place.
    if (!hasFocus() && isVisible())
        setFocus(Qt::OtherFocusReason);
    DrawBackground(1);
    return 1;
}

// The dropped list passes null, which means this control's own field.
bool xfExtendedComboEdit::CanSelectMore(xfFieldModel* field)
{
    return SelectionLimitAllows(field ? field : GetFieldModel());
}

// Flags the field as changed in any case. Enter is submitted only if the caller asks for it, the
// user changed a mark in the list and the field has automatic Enter; typing passes 0 and so does
// not submit.
void xfExtendedComboEdit::NotifyChanged(int autoEnter)
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    field->SetChanged(1);
    if (autoEnter && m_listChange && field->IsAutoEnter(&field->GetConditionIndicators()))
        SubmitEnter();
}

// Creates the drop-down at the first call and reuses it while it is open. With `show` 0 the box
// replaces the edit, which is hidden and disabled until ResetSECBControl brings it back.
void xfExtendedComboEdit::ShowDropDownList(int show, xfFieldModel* field, xfFormatModel* format)
{
    if (!field || !format || IsLockedByCondition(field) || !parentWidget())
        return;
    const QRect edit = geometry();
    if (!m_dropDown) {
        retireWindow(m_retired);
        // Without a set row count the list shows up to 10 lines, and a single line becomes 2: 25
        // items give 10 rows, one item gives 2.
        int rows = m_rows > 0 ? m_rows : qMin(int(m_items.size()), 10);
        if (rows == 1)
            rows = 2;
        auto* box = new xfExtendedComboBox(parentWidget(), this);
        box->setObjectName(objectName() + QStringLiteral("DropDown"));
        box->setProperty("controlId", format->GetNextControlId());
        box->setFont(font());
        // The box lies 4 pixels higher than the edit and beneath it in stacking order, so the edit
        // stays visible on top.
        box->setGeometry(edit.x(), edit.y() - 4, edit.width(), (rows + 1) * edit.height());
        box->stackUnder(this);
        box->SetFlags(m_single, m_showValue, m_showDescription, m_titleMode);
        box->setMaxVisibleItems(rows);
        m_dropDown = box;
        const int extent = FillDropDown(*box, QFontMetrics(font()));
        // Kept on the box because the geometry below is worked out on each call, also when the box
        // already exists.
        m_dropDown->setProperty("rows", rows);
        m_dropDown->setProperty("extent", extent);
    }
    xfExtendedComboBox* box = m_dropDown;
    if (!show) {
        hide();
        setEnabled(false);
        box->show();
        box->setEnabled(true);
        box->setFocus();
    }
    box->showPopup();
    // The list drops under the edit, as wide as its longest line, and stays
    // inside the main window with 15 pixels to spare.
    QWidget* list = box->view()->window();
    const int rows = box->property("rows").toInt();
    const int width = box->property("extent").toInt() + 62;
    // Measured after showPopup, when the list has its lines and its window a size. The frame is
    // what the window needs beyond the viewport.
    const int rowHeight = qMax(1, box->view()->sizeHintForRow(0));
    const int frame = list->height() - box->view()->viewport()->height();
    QPoint at = mapToGlobal(QPoint(0, height()));
    const QRect main = window()->geometry();
    // Shifts the list left if it would pass the window's right edge. With x 900, width 200 and a
    // right edge of 1000 it moves by 1100 - 1000 + 15 = 115 to 785 and ends at 985.
    if (at.x() + width > main.right() + 1)
        at.rx() -= at.x() + width - (main.right() + 1) + 15;
    // Replaces the size chosen by showPopup: 10 rows of 19 pixels and a frame of 2 give a height
    // of 192.
    list->setGeometry(at.x(), at.y(), width, rows * rowHeight + qMax(0, frame));
}

void xfExtendedComboEdit::DrawDropButton()
{
    update();
}

// Schedules a repaint, in which paintEvent draws background, text and button together; the drawing
// methods below work the same way. A field whose record was not written is hidden instead.
int xfExtendedComboEdit::DrawBackground(int focused)
{
    (void)focused;
    if (GetFieldModel() && !xfIsRecordWritten(GetOwningFormat())) {
        hide();
        return 1;
    }
    update();
    return 1;
}

int xfExtendedComboEdit::DrawDisplayText(const QRect& rect, int inverted)
{
    (void)rect;
    (void)inverted;
    update();
    return 1;
}

int xfExtendedComboEdit::DrawFrame()
{
    update();
    return 1;
}

// Called by the dropped list before it toggles a line; the next load resets it.
void xfExtendedComboEdit::MarkListChange()
{
    m_listChange = 1;
}

int xfExtendedComboEdit::HasListChange()
{
    return m_listChange;
}

// Ends the drop-down phase, called by the closing box or by a save. Without an open drop-down it
// still enables the edit, shows it if the field is displayed and takes the focus.
void xfExtendedComboEdit::ResetSECBControl()
{
    if (m_dropDown && !m_closing) {
        // NotifyChanged may submit Enter, and a save on that path calls this method again; the
        // flag makes that nested call skip the block.
        m_closing = 1;
        // Marked lines win over typed text. With nothing marked, the typed value stays.
        if (SelectedCount() > 0) {
            m_typed.m_selected = 0;
            m_typed.m_value.clear();
        }
        NotifyChanged(1);
        BuildDisplayText(0);
        DrawBackground(0);
        setText(m_displayText);
        setCursorPosition(0);
        // The box must forget this control before it is hidden, or its hide event would call back
        // here.
        m_dropDown->ForgetOwner();
        if (m_dropDown->view()->isVisible())
            m_dropDown->hidePopup();
        m_dropDown->hide();
        // The closed box is parked in m_retired instead of being given up now, because this code
        // can run inside that box's own hide event. The box parked by the previous close goes to
        // retireWindow first.
        retireWindow(m_retired);
        m_retired = m_dropDown;
        m_dropDown.clear();
    }
    setEnabled(true);
    if (GetFieldModel() && GetFieldModel()->IsDisplayed())
        show();
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
    m_closing = 0;
}

// Builds the tip variant in m_displayText, copies it and builds the normal text again, since
// painting and speech read the same member.
QString xfExtendedComboEdit::GetTipText()
{
    BuildDisplayText(1);
    QString tip = m_displayText;
    BuildDisplayText(0);
    if (tip.size() > kMaxTipLength)
        tip.truncate(kMaxTipLength);
    return tip;
}

// --- keys and mouse -----------------------------------------------------------------

bool xfExtendedComboEdit::event(QEvent* event)
{
    if (m_model && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out so that arrows on the numeric keypad work like the others.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && mods == Qt::NoModifier
            && onStep(key->key() == Qt::Key_Down))
            return true;
        const QString typed = key->text();
        const bool character = typed.size() == 1 && typed.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier));
        // Delete and printable characters are handled here and reported as taken, so neither
        // OnControlMessage nor the edit's own event handling sees them first.
        if (key->key() == Qt::Key_Delete || character) {
            keyPressEvent(key);
            return true;
        }
    }
    if (m_model && event->type() == QEvent::ToolTip) {
        const QString tip = GetTipText();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), xfPlainToolTip(tip), this);
        return true;
    }
    if (m_model && OnControlMessage(event))
        return true;
    return QLineEdit::event(event);
}

// Returns false if the step does not apply: with an open list, several values or free input, the
// key goes on to the normal handling.
bool xfExtendedComboEdit::onStep(bool down)
{
    xfFieldModel* field = GetFieldModel();
    if (m_dropDown || !field || !m_single || m_freeInput)
        return false;
    if (!m_keyCycling) {
        // The keys leave the field.
        if (xfFormInterface* form = GetFormInterface())
            down ? form->MoveToNextControl() : form->MoveToPreviousControl();
        else
            focusNextPrevChild(down);
        return true;
    }
    // With key cycling the arrows change the value in place instead of moving to another field.
    down ? SelectNext(field) : SelectPrevious(field);
    BuildDisplayText(0);
    DrawBackground(0);
    showDisplayText();
    return true;
}

void xfExtendedComboEdit::keyPressEvent(QKeyEvent* event)
{
    xfFieldModel* field = GetFieldModel();
    if (!field) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        // The edit removes its character first, so text() below gives what is left. Without free
        // input, Delete empties the whole value.
        if (m_freeInput)
            QLineEdit::keyPressEvent(event);
        NotifyChanged(0);
        m_typed.m_selected = 1;
        m_typed.m_value = m_freeInput ? text() : QString();
        ClearSelectionMarks();
        BuildDisplayText(0);
        DrawBackground(0);
        if (!m_freeInput)
            showDisplayText();
        return;
    }
    const QString typed = event->text();
    if (typed.size() != 1 || !typed.at(0).isPrint()) {
        // A picked value is never edited: only the caret moves.
        static const Qt::Key moving[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
        if (m_freeInput || std::find(std::begin(moving), std::end(moving), event->key()) != std::end(moving))
            QLineEdit::keyPressEvent(event);
        else
            event->ignore();
        return;
    }
    if (m_freeInput) {
        // Upper case unless the field allows lower case.
        const QString shown = field->IsLowerCaseAllowed() ? typed : typed.toUpper();
        // The edit inserts the text of the event, so a copy with the converted text is passed. It
        // has to run before onCharacter, which reads the finished text.
        QKeyEvent cased(event->type(), event->key(), event->modifiers(), shown);
        QLineEdit::keyPressEvent(&cased);
    }
    onCharacter(typed.at(0));
}

void xfExtendedComboEdit::onCharacter(QChar typed)
{
    xfFieldModel* field = GetFieldModel();
    if (typed == QLatin1Char(' ') && !m_freeInput) {
        OpenDropDown(1, field, GetOwningFormat());
        return;
    }
    NotifyChanged(0);
    m_typed.m_selected = 1;
    if (m_freeInput || !m_single) {
        // Free input has the new character in the edit already. A refused text is replaced by the
        // last accepted one: if 12 was accepted and 12X is not, the edit goes back to 12.
        const QString now = m_freeInput ? text() : m_typed.m_value;
        const bool accepted = IsAcceptedText(now, field);
        if (accepted)
            m_typed.m_value = now;
        ClearSelectionMarks();
        BuildDisplayText(0);
        DrawBackground(0);
        if (!accepted && m_freeInput)
            setText(m_typed.m_value);
        else if (!m_freeInput)
            showDisplayText();
    } else {
        const QChar wanted = field->IsLowerCaseAllowed() ? typed : typed.toUpper();
        const int n = int(m_items.size());
        int first = -1;
        for (int i = 0; i < n && first < 0; ++i)
            if (m_items[size_t(i)]->m_selected)
                first = i;
        // Starts behind the first selected item and wraps round to include it, so repeating a key
        // walks through the matches. With values A1, B1, A2 and A1 selected, A picks A2 and the
        // next A returns to A1.
        const int start = first < 0 ? 0 : first + 1;
        const auto matches = [&](int i) { return m_items[size_t(i)]->m_value.startsWith(wanted); };
        int found = -1;
        for (int i = start; i < n && found < 0; ++i)
            if (matches(i))
                found = i;
        for (int i = 0; i < start && i < n && found < 0; ++i)
            if (matches(i))
                found = i;
        if (found >= 0) {
            ClearSelectionMarks();
            m_items[size_t(found)]->m_selected = 1;
            NotifyChanged(0);
            BuildDisplayText(0);
            DrawBackground(0);
            showDisplayText();
        }
    }
    if (m_freeInput)
        DrawDropButton();
}

void xfExtendedComboEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    xfFieldModel* field = GetFieldModel();
    if (!field || event->button() != Qt::LeftButton || IsLockedByCondition(field))
        return;
    const bool hadFocus = m_hasFocus;
    const bool onButton = event->position().x() >= width() - kButtonWidth;
    // With free input the button opens the list and the text takes the caret. For a single picked
    // value the button opens the list, while a click on the text cycles the value. In title mode
    // or with several values, a click anywhere opens the list unless input is free.
    if (!m_titleMode && m_single) {
        if (m_freeInput) {
            if (onButton)
                OpenDropDown(1, field, GetOwningFormat());
        } else if (onButton) {
            OpenDropDown(1, field, GetOwningFormat());
        } else {
            CycleOnClick(field);
            DrawBackground(0);
            showDisplayText();
        }
    } else if (!m_freeInput || onButton) {
        OpenDropDown(1, field, GetOwningFormat());
    }
    if (!hadFocus && !m_dropDown)
        EditGotFocus(0);
}

void xfExtendedComboEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    EditSetFocus();
    // Speaks the built display text, so m_displayText has to be current before the focus arrives.
    if (xfFieldModel* field = GetFieldModel())
        xfSpeakFieldContents(m_displayText, field);
}

void xfExtendedComboEdit::focusOutEvent(QFocusEvent* event)
{
    m_hasFocus = 0;
    QLineEdit::focusOutEvent(event);
    DrawBackground(0);
}

void xfExtendedComboEdit::enterEvent(QEnterEvent* event)
{
    QLineEdit::enterEvent(event);
    xfFieldModel* field = GetFieldModel();
    // The flag limits the repaint to the first entry, and a protected field shows no hover at all.
    if (m_hover || !field || field->IsProtected())
        return;
    m_hover = 1;
    DrawBackground(0);
}

void xfExtendedComboEdit::leaveEvent(QEvent* event)
{
    QLineEdit::leaveEvent(event);
    OnMouseLeave();
}

// Returns 1 if a hover ended and 0 if there was none to end.
int xfExtendedComboEdit::OnMouseLeave()
{
    if (!m_hover)
        return 0;
    m_hover = 0;
    DrawBackground(0);
    return 1;
}

// --- painting ------------------------------------------------------------------------

QColor xfExtendedComboEdit::backgroundColor() const
{
    // Hovering swaps the two colours, and title mode reverses the swap: a normal field is light
    // until the mouse enters, while a title is light only under the mouse.
    return bool(m_hover) == bool(m_titleMode) ? kLightBack : palette().color(QPalette::Button);
}

void xfExtendedComboEdit::paintEvent(QPaintEvent* event)
{
    xfFieldModel* field = GetFieldModel();
    // Builds the text once more at the first paint, so that it matches the state at the time the
    // control appears.
    if (m_firstPaint) {
        m_firstPaint = 0;
        BuildDisplayText(0);
        if (!m_freeInput)
            showDisplayText();
    }
    const QRect client = rect();
    const bool protectedField = field && field->IsProtected();
    const auto drawArrow = [&](QPainter& dc) {
        dc.setPen(HasSelectedItem(field) ? kArrowSelected : QColor(Qt::black));
        const int right = client.right();
        const int m = client.top() + client.height() / 2 - 1;
        // Three shrinking lines form a downward triangle: with right at 99 they span 92 to 97, 93
        // to 96 and 94 to 95.
        dc.drawLine(right - 7, m, right - 2, m);
        dc.drawLine(right - 6, m + 1, right - 3, m + 1);
        dc.drawLine(right - 5, m + 2, right - 4, m + 2);
        dc.setPen(m_hover ? kFrameColor : QColor(Qt::white));
        dc.drawLine(right - kButtonWidth, client.top() + (m_freeInput ? 1 : 2), right - kButtonWidth, client.bottom());
    };
    if (m_freeInput) {
        // The edit paints itself first; the painter is opened afterwards so that the arrow lands
        // on top.
        QLineEdit::paintEvent(event);
        QPainter dc(this);
        if (!protectedField)
            drawArrow(dc);
        return;
    }
    QPainter dc(this);
    const QColor back = backgroundColor();
    dc.fillRect(client, back);
    dc.setPen(kFrameColor);
    // An outline drawn with a pen reaches one pixel past the rectangle's size, so it is made
    // smaller to keep the right and bottom edges visible.
    dc.drawRect(client.adjusted(0, 0, -1, -1));
    if (!protectedField)
        drawArrow(dc);
    // A protected field has no button, so its text may run almost to the right edge.
    QRect textRect = client.adjusted(4, 2, protectedField ? -2 : -kButtonWidth + 2 - 4, 0);
    const QFontMetrics metrics(font());
    // In a field narrower than an average character no text is drawn.
    if (textRect.width() >= metrics.maxWidth() || textRect.width() >= metrics.averageCharWidth()) {
        dc.setPen(palette().color(QPalette::Text));
        dc.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    metrics.elidedText(m_displayText, Qt::ElideNone, textRect.width()));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame ends before the drop button.
        focus.rect = client.adjusted(3, 3, -kButtonWidth, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &dc, this);
    }
}
