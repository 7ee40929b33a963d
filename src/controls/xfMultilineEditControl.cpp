/*
 * Shows a model field in a multi-line text box and takes the typed text back to the model.
 * CreateControl binds the field, settles limit, edge and password state, and loads the text
 * through UpdateView. Key presses and pastes set m_userEditPending before Qt changes the text; the
 * textChanged signal then runs OnChange, which marks the field modified when that flag is set.
 * StoreValueToModel writes nothing unless the field is marked so. In a password field Qt paints
 * the real text transparent and paintEvent draws asterisks over it.
 */
#include "controls/xfMultilineEditControl.h"

#include "controls/xfEditControl.h"
#include "controls/xfFieldControlServices.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "shell/xfDrawingAndFormatting.h"
#include "views/xfFormInterface.h"
#include "views/xfFormatViewport.h"

#include <QContextMenuEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace {
constexpr quint32 kStaticEdge = 0x00020000u;
} // namespace

xfMultilineEditControl::xfMultilineEditControl()
{
    setMouseTracking(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

xfMultilineEditControl::~xfMultilineEditControl()
{
    StopPendingCommandTimer();
}

// Qt holds a line break as one '\n', so adding the number of breaks makes each count two: "ab\ncd"
// has 5 characters and counts 6.
int xfMultilineEditControl::CountedLength(const QString& text)
{
    return int(text.size() + text.count(QLatin1Char('\n')));
}

bool xfMultilineEditControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    const bool hidden = xfIsHiddenText(*field);
    const bool readOnly = field->GetControlType() == 48;
    quint32 exStyle = field->Def().m_ExStyle;
    if (!hidden && !readOnly)
        exStyle |= kStaticEdge;
    m_edge = (exStyle & kStaticEdge) != 0;
    quint32 style = 0x44010044u;
    const quint32 flags = field->GetDisplayFlags();
    // A non-display flag that depends on a condition does not make a password box, since the
    // condition may not hold. The state is settled once, when the control is created.
    m_password = (flags & xfBaseModel::DspND) && field->GetFlagConditions().value(3).isEmpty();
    if (m_password)
        style |= 0x0020u;
    if (!field->IsLowerCaseAllowed())
        style |= 0x0008u;
    field->SetDisplayFlag(xfBaseModel::DspUL, false);
    field->DefW().m_Style = style;
    field->DefW().m_ExStyle = exStyle;
    setFrameShape(m_edge ? QFrame::Panel : QFrame::NoFrame);
    setFrameShadow(QFrame::Sunken);
    if (!placeControlWindow(*this, *field, owner, field->GetPixelRect()))
        return false;
    m_limit = field->GetInputLength();
    setReadOnly(readOnly);
    document()->setDocumentMargin(0);
    // Connected before the first UpdateView, so loading the initial text also reaches OnChange;
    // m_userEditPending is still false then and the load is not taken for typing.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { OnChange(); });
    UpdateView();
    return true;
}

bool xfMultilineEditControl::UpdateView()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return false;
    QString shown;
    field->FormatValue(shown, field->GetValue(), -1);
    // setPlainText resets the cursor and the undo history, so it is skipped when the box already
    // shows this text.
    if (toPlainText() != shown)
        setPlainText(shown);
    // Has to follow the load: a key that changes no text, such as an arrow, can leave
    // m_userEditPending set, and OnChange would then mark the loaded text as modified.
    m_modified = 0;
    applyColors();
    return true;
}

int xfMultilineEditControl::DoDataExchange(int save)
{
    if (save)
        storeWhenChanged();
    else
        UpdateView();
    return 1;
}

// Answers 0 without touching the model when the user has changed nothing since the last load.
int xfMultilineEditControl::StoreValueToModel()
{
    return m_modified ? storeTypedText(toPlainText()) : 0;
}

void xfMultilineEditControl::OnChange()
{
    update();
    if (!m_userEditPending)
        return;
    m_modified = 1;
    m_noAdvanceYet = true;
    xfFieldModel* field = GetFieldModel();
    if (field && field->GetControlType() == 45) {
        field->SetChangeIndicators(1);
        const QString text = toPlainText();
        // The box is full when the counted length equals the input length. With length 10,
        // "abcd\nefgh" has 9 characters, counts 10 and moves on.
        if (!text.isEmpty() && CountedLength(text) == field->GetInputLength()) {
            if (xfFormInterface* form = GetFormInterface()) {
                form->MoveToNextControl();
                m_noAdvanceYet = false;
            }
        }
    }
    // The flag covers a single change; the next key press or paste sets it again.
    m_userEditPending = false;
}

void xfMultilineEditControl::applyColors()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    quint32 text = field->GetTextColor();
    quint32 back = field->GetBackColor();
    // A read-only box takes the bar colour of its library's drawing style as background when there
    // is one, and the field's conditions are applied over that. An input box gets its colours from
    // the shared input rules, and keeps its palette when they answer false.
    if (isReadOnly()) {
        xfFormatModel* record = GetRecordFormat();
        if (const xfDrawingStyle* style = xfGetEnvironment()->GetDrawingStyle(
                record ? record->m_header[xfFormatModel::DisplayFileLibrary] : QString()))
            back = style->GetBarColor();
        ApplyConditionedColors(text, back);
    } else if (!xfComputeInputColors(*this, text, back, true)) {
        return;
    }
    xfApplyInputColors(*this, text, back);
    if (m_password) {
        // The real text is never painted: the masked painting draws a '*'
        // for each character.
        QPalette p = palette();
        // Done after xfApplyInputColors, so that this palette is the one that stays. Selected text
        // is painted with a role of its own and has to be made transparent too.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Text, Qt::transparent);
            p.setColor(group, QPalette::HighlightedText, Qt::transparent);
        }
        setPalette(p);
    }
}

int xfMultilineEditControl::roomLeft() const
{
    // Qt gives the breaks inside a selection as paragraph separators; turned back into '\n' they
    // count two, as in the full text. With limit 10, a text counting 9 and a selection counting 3,
    // the room is 4.
    const QString selected = textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return m_limit - CountedLength(toPlainText()) + CountedLength(selected);
}

bool xfMultilineEditControl::event(QEvent* event)
{
    // Events that arrive before CreateControl has bound a model go straight to Qt.
    if (m_model && OnControlMessage(event))
        return true;
    return QPlainTextEdit::event(event);
}

bool xfMultilineEditControl::viewportEvent(QEvent* event)
{
    // Mouse events arrive at the box's viewport: the owner sees them first.
    if (m_model && event->type() != QEvent::FocusIn && OnControlMessage(event))
        return true;
    return QPlainTextEdit::viewportEvent(event);
}

void xfMultilineEditControl::keyPressEvent(QKeyEvent* event)
{
    // A password never reaches the clipboard: copy and cut do nothing, as
    // in the single-line password field.
    if (m_password && (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut))) {
        event->accept();
        return;
    }
    // Set for keys that may change nothing as well; OnChange decides when the text really changes.
    m_userEditPending = true;
    QString typed = event->text();
    // Qt reports these keys as "\r", which would fail the printable test below; as "\n" the break
    // is checked against the limit and counts two.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        typed = QStringLiteral("\n");
    // Control characters, Delete (0x7F) and combinations with Ctrl, Alt or Meta are not typed
    // text, so neither the limit nor the upper-casing applies to them.
    const bool printable = !typed.isEmpty() && (typed.at(0).unicode() >= 0x20 || typed == QLatin1String("\n"))
                           && typed.at(0).unicode() != 0x7F
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable && !isReadOnly() && m_limit > 0 && CountedLength(typed) > roomLeft()) {
        event->accept(); // the text limit stops it
        return;
    }
    xfFieldModel* field = GetFieldModel();
    if (printable && field && !field->IsLowerCaseAllowed() && typed != typed.toUpper()) {
        // Qt inserts the text carried by the event, so the capital letter needs an event of its
        // own.
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), typed.toUpper(), event->isAutoRepeat(),
                        ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&upper);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData* xfMultilineEditControl::createMimeDataFromSelection() const
{
    // Copy, drag and the selection clipboard all take their data here.
    if (m_password)
        return new QMimeData;
    return QPlainTextEdit::createMimeDataFromSelection();
}

void xfMultilineEditControl::insertFromMimeData(const QMimeData* source)
{
    m_userEditPending = true;
    // A limit of zero means no limit here. It must not reach the trimming below, where roomLeft
    // would never be positive and the whole text would be cut away.
    if (!source || !source->hasText() || m_limit <= 0) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // A "\r\n" line end would count three, one for '\r' and two for '\n'; without the '\r' it
    // counts two.
    text.remove(QLatin1Char('\r'));
    xfFieldModel* field = GetFieldModel();
    if (field && !field->IsLowerCaseAllowed())
        text = text.toUpper();
    // Cuts from the end until the rest fits. With room 4, "abc\nd" counts 6, "abc\n" counts 5, and
    // "abc" is what goes in.
    while (!text.isEmpty() && CountedLength(text) > roomLeft())
        text.chop(1);
    // Replaces the selection, which roomLeft has already counted as free.
    insertPlainText(text);
}

void xfMultilineEditControl::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    // With "DisableSelMulti" the box never selects its whole text.
    if (xfGetEnvironment()->m_uiSwitches[6] && textCursor().hasSelection()) {
        QTextCursor c = textCursor();
        c.clearSelection();
        setTextCursor(c);
    }
    if (xfFieldModel* field = GetFieldModel())
        xfSpeakFieldContents(xfSpokenFieldText(toPlainText(), *field), field);
}

void xfMultilineEditControl::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    QPainter dc(viewport());
    if (m_password) {
        // One '*' over each character, where the character would stand.
        const xfFieldModel* field = GetFieldModel();
        quint32 text = field ? field->GetTextColor() : 0;
        quint32 back = 0;
        if (field)
            xfComputeInputColors(*this, text, back, true);
        // Colours hold red in the low byte, then green, then blue: 0x0000FF is pure red.
        dc.setPen(QColor(int(text & 0xFF), int((text >> 8) & 0xFF), int((text >> 16) & 0xFF)));
        dc.setFont(font());
        const QFontMetrics metrics(font());
        for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
            const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
            if (box.top() > viewport()->height())
                break;
            const QTextLayout* layout = block.layout();
            // A block's length includes its separator, so "abc" has length 4 and gets three
            // asterisks.
            for (int i = 0; i < block.length() - 1; ++i) {
                // A wrapped block has several lines; the position comes from the one that holds
                // this character.
                const QTextLine line = layout->lineForTextPosition(i);
                if (!line.isValid())
                    continue;
                const qreal x = box.left() + line.cursorToX(i);
                const qreal y = box.top() + line.y() + line.ascent();
                dc.drawText(QPointF(x, y), QStringLiteral("*"));
            }
        }
    }
    // Drawn last, so that the marks lie over the text and the asterisks.
    drawCornerMarks(dc, viewport()->rect(), MarkCommands | MarkAttachments);
}

void xfMultilineEditControl::contextMenuEvent(QContextMenuEvent* event)
{
    // Mouse buttons reach the field through its format's controller; only
    // the keyboard's menu key arrives here.
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowContextMenu(event->globalPos().x(), event->globalPos().y());
}

xfFieldViewport::ContextMenuParts xfMultilineEditControl::GetContextMenuParts() const
{
    ContextMenuParts parts;
    const xfFieldModel* field = GetFieldModel();
    // An enabled numeric field of length 6 or 8 gets both calendar and calculator; one of length 5
    // gets the calculator alone.
    if (field && field->Def().m_DataType == QLatin1Char('N') && isEnabled()) {
        parts.calendar = field->Def().m_Length == 6 || field->Def().m_Length == 8;
        parts.calculator = true;
    }
    parts.copy = false;
    parts.design = false;
    parts.offset = 0;
    return parts;
}
