/*
 * Runs the ordinary input field: it shows the model's text, follows typing in insert or overwrite
 * mode, and validates and stores the result. keyPressEvent raises m_userEditPending; OnChange then
 * sets m_modified and submits or advances when the field is full. StoreValueToModel parses the
 * text while m_modified is set. Leaving the field runs OnKillFocus, which checks it and reloads
 * adjusted values, and ValidateInput checks it at submit. A value list can stand in for the edit,
 * and calendar and calculator results are stored the same way. The color functions also serve the
 * cell edit.
 */
#include "controls/xfEditControl.h"

#include "controls/xfCalcolatrice.h"
#include "controls/xfFieldControlServices.h"
#include "controls/xfPopupCalendar.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "foundation/xfMessageBoxHook.h"
#include "model/xfDateUtils.h"
#include "model/xfEditCode.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "shell/xfDrawingAndFormatting.h"
#include "shell/xfDrawingServices.h"
#include "views/xfFormInterface.h"
#include "views/xfFormatController.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportHelpers.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFrame>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace {

constexpr quint32 kStaticEdge = 0x00020000u;
// The text last refused on leaving the field (a property of the window).
constexpr const char* kRefusedText = "qvRefusedText";

// Red is in the lowest byte: 0x000000FF gives pure red and 0x00FF0000 pure blue. The top byte is
// ignored.
QColor toColor(quint32 c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The line edit's own caret is not drawn in overwrite mode: the control
// paints its block caret instead.
class NoCaretStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // A width of 0 makes the line edit's caret invisible; other metrics come from the normal
        // style.
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Fields in overwrite mode share one style object. QWidget::setStyle takes no ownership, so the
// object is made once and given to the application as its parent. The first call therefore has to
// come after the application object exists.
QStyle* noCaretStyle()
{
    static NoCaretStyle* style = [] {
        auto* s = new NoCaretStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

// Looks the style up by the display file library of the field's record format. The result may be
// null, and paintEvent allows for that.
const xfDrawingStyle* styleOf(const xfFieldViewport& viewport)
{
    xfFormatModel* record = viewport.GetRecordFormat();
    return xfGetEnvironment()->GetDrawingStyle(record ? record->m_header[xfFormatModel::DisplayFileLibrary]
                                                      : QString());
}

} // namespace

// True for text that no condition can bring into view: DspND is set, its entry in the flag
// conditions (index 3) is empty and DspHI is off. A field with a condition there gives false,
// because its text may be shown at run time.
bool xfIsHiddenText(const xfFieldModel& field)
{
    const quint32 flags = field.GetDisplayFlags();
    return (flags & xfBaseModel::DspND) && field.GetFlagConditions().value(3).isEmpty()
           && !(flags & xfBaseModel::DspHI);
}

// The result says whether text and back are to be used. Without a field both are left untouched
// and the result is false.
bool xfComputeInputColors(const xfFieldViewport& viewport, quint32& text, quint32& back, bool plainNonDisplay)
{
    xfFieldModel* field = viewport.GetFieldModel();
    if (!field)
        return false;
    text = field->GetTextColor();
    back = field->GetBackColor();
    if (xfIsHiddenText(*field)) {
        // The text takes the format's background, so it cannot be seen.
        if (xfFormatModel* format = viewport.GetOwningFormat())
            text = back = format->GetBackColor();
        // Returning here keeps the hidden text hidden: the conditioned colors applied below could
        // give text and background different colors again.
        if (plainNonDisplay)
            return true;
    }
    return viewport.ApplyConditionedColors(text, back);
}

void xfApplyInputColors(QWidget& widget, quint32 text, quint32 back)
{
    const QColor t = toColor(text);
    const QColor b = toColor(back);
    QPalette p = widget.palette();
    // Nothing is set when the colors are already right. UpdateView and ShowViewport both come
    // through here, and setPalette would otherwise cause a change event and a repaint without
    // need.
    if (p.color(QPalette::Text) == t && p.color(QPalette::Base) == b && p.color(QPalette::Window) == b
        && p.color(QPalette::WindowText) == t)
        return;
    // The three groups get the same colors, so a disabled field or one in an inactive window keeps
    // the colors of its format instead of the system's grey.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Text, t);
        p.setColor(group, QPalette::WindowText, t);
        p.setColor(group, QPalette::Base, b);
        p.setColor(group, QPalette::Window, b);
    }
    widget.setPalette(p);
}

void xfApplyInputColors(xfFieldViewport& viewport, QWidget& widget)
{
    quint32 text = 0;
    quint32 back = 0;
    if (xfComputeInputColors(viewport, text, back, false))
        xfApplyInputColors(widget, text, back);
}

xfEditControl::xfEditControl()
{
    setMouseTracking(true);
}

xfEditControl::~xfEditControl()
{
    StopPendingCommandTimer();
    // The list was created with a reference to this control, so it is released while the control
    // is still whole.
    m_valueList.reset();
}

bool xfEditControl::isUnconditionedNonDisplayWithoutHighlight() const
{
    xfFieldModel* field = GetFieldModel();
    return field && xfIsHiddenText(*field);
}

bool xfEditControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    quint32 exStyle = field->Def().m_ExStyle;
    xfPixelRect r = field->GetPixelRect();
    // Border: none for a field whose text is never seen; else the
    // integrated look's own one-pixel frame (two pixels wider) or the
    // static edge.
    if (isUnconditionedNonDisplayWithoutHighlight()) {
        setFrame(false);
    } else if (xfGetDrawingServices().UseIntegratedLookAndFeel()) {
        setFrame(false);
        // Tells paintEvent to draw the frame, since the line edit's own frame is off in this look.
        m_drawnFrame = true;
        r.right += 2;
    } else {
        exStyle |= kStaticEdge;
        setFrame(true);
    }
    const quint32 flags = field->GetDisplayFlags();
    // A non-display field that can be typed into is masked: ShowViewport then gives it a password
    // echo. Fields with a choice of values are left out, and so are those whose protection is set
    // without a condition (index 9), since nothing can be typed there.
    if (flags & xfBaseModel::DspND) {
        const bool alwaysProtected =
            (flags & xfBaseModel::DspPR) && field->GetFlagConditions().value(9).isEmpty();
        m_maskedNonDisplay = field->GetValueList().size() <= 1 && !alwaysProtected;
    }
    // The edit never draws an underline.
    field->SetDisplayFlag(xfBaseModel::DspUL, false);
    setEditWindowStyle(*field);
    // exStyle was read before setEditWindowStyle and is written back after it, so the value chosen
    // above is the one that stands when the window is placed.
    field->DefW().m_ExStyle = exStyle;
    if (!placeControlWindow(*this, *field, owner, r))
        return false;
    // At least one position is kept, because a maximum length of 0 would let nothing be typed.
    setMaxLength(qMax(1, field->GetInputLength()));
    setTextMargins(0, 0, 0, 0);
    connect(this, &QLineEdit::textChanged, this, [this] { OnChange(); });
    // The block caret of overwrite mode is painted by this control, so a caret move needs a full
    // repaint. In insert mode the line edit looks after its own caret.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        if (!m_insertMode)
            update();
    });
    UpdateView();
    // A field with attribute 2325 starts in overwrite mode. setInsertMode also switches the style
    // and the caret, so setting m_insertMode alone would not do.
    if (field->FindAttribute(2325)) {
        setInsertMode(false);
        m_ownSelection = false;
    }
    return true;
}

bool xfEditControl::UpdateView()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return false;
    update();
    const QString text = loadedText(*field, true);
    // Setting the same text again would still move the caret to the end and clear the selection
    // and the undo history, so it is skipped.
    if (this->text() != text)
        setText(text);
    applyColors();
    return true;
}

int xfEditControl::DoDataExchange(int save)
{
    xfFieldModel* field = GetFieldModel();
    if (save) {
        // StoreValueToModel asks for m_modified itself, so a field changed in the model alone is
        // not written again. m_storeSuppressed holds saving off after a field exit has submitted
        // Enter, until ShowViewport lowers it.
        if (field && (field->IsChanged() || m_modified) && !m_storeSuppressed)
            StoreValueToModel();
    } else {
        // A reload starts afresh. With the two marks down, leaving the field validates it again,
        // and with m_userEditPending down the new text is not taken for typing.
        m_ruleCheckA = m_ruleCheckB = false;
        m_userEditPending = false;
        UpdateView();
    }
    return 1;
}

// Thousands separators are there for display and are removed before parsing: with '.' as the
// separator, 1.234,50 becomes 1234,50. The decimal separator stays in for the model to read.
QString xfEditControl::textForParse() const
{
    QString typed = text();
    xfFieldModel* field = GetFieldModel();
    if (field && field->Def().m_DataType == QLatin1Char('N')) {
        const QChar thousands = xfGetEnvironment()->GetThousandsSeparator();
        if (!thousands.isNull())
            typed.remove(thousands);
    }
    return typed;
}

int xfEditControl::StoreValueToModel()
{
    return m_modified ? storeTypedText(textForParse()) : 0;
}

// Runs for loaded and for typed text, but loaded text goes no further than the repaint. Typing in
// overwrite mode sets m_modified and stops short of the submit and the advance, which need
// m_insertMode.
void xfEditControl::OnChange()
{
    update();
    if (!m_userEditPending)
        return;
    xfFieldModel* field = GetFieldModel();
    m_ruleCheckA = m_ruleCheckB = false;
    m_modified = 1;
    m_noAdvanceYet = true;
    if (field && field->GetControlType() == 1 && m_insertMode) {
        field->SetChangeIndicators(1);
        field->m_rulesPending = 1;
        const QString t = text();
        if (!t.isEmpty()) {
            int count = int(t.size());
            const QString code = field->Edit().m_editCode;
            // Edit codes J to Q keep one position for a minus sign. While the text has none, that
            // position is counted as taken: with an input length of 6, five digits count as 6 and
            // the field is full.
            if (code >= QLatin1String("J") && code <= QLatin1String("Q") && !t.contains(QLatin1Char('-')))
                ++count;
            if (count == field->GetInputLength()) {
                if ((field->m_checkFlags & xfFieldModel::CheckER) && field->IsAutoEnter(&field->GetConditionIndicators())
                    && m_autoEnterArmed) {
                    // Disarmed before the submit, so that one visit to the field sends Enter once.
                    // focusInEvent arms it again.
                    m_autoEnterArmed = false;
                    SubmitEnter();
                } else if (!m_advanceSuppressed && !field->m_fieldExitPending) {
                    // The Field Exit key moves the focus itself, so the automatic advance is held
                    // off while that key is being handled. Otherwise the focus would move on
                    // twice.
                    if (xfFormInterface* form = GetFormInterface()) {
                        form->MoveToNextControl();
                        m_noAdvanceYet = false;
                    }
                }
            }
        }
    }
    m_userEditPending = false;
}

void xfEditControl::refocus()
{
    setFocus(Qt::OtherFocusReason);
}

// Returns 1 to let the submit go on and 0 to stop it with the focus back in this field. A field
// that is neither modified nor marked DspMDT passes without a check.
int xfEditControl::ValidateInput()
{
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    if (!field || !format || !field->IsDisplayed())
        return 1;
    const bool valueCheck = (field->GetDisplayFlags() & xfBaseModel::DspMDT) != 0;
    if (!(m_modified || valueCheck) || !format->IsFormatInAnswer())
        return 1;
    // While this is up OnKillFocus does not validate, so a message box that takes the focus cannot
    // start a second check of the same text. The Resume object lowers it on each way out of the
    // method.
    m_validationSuspended = true;
    struct Resume
    {
        bool& flag;
        ~Resume() { flag = false; }
    } resume{m_validationSuspended};
    if (valueCheck)
        field->m_rulesPending = 1;
    const QString typed = text();
    // A text refused on leaving the field and left as it was is checked
    // again: it never goes out unchecked.
    if (property(kRefusedText).toString() == typed && property(kRefusedText).isValid())
        field->m_rulesPending = 1;
    QString trimmed = typed;
    // Blanks at the end are dropped, while leading ones stay, since they count when the text is
    // compared with the list.
    while (!trimmed.isEmpty() && trimmed.back() == QLatin1Char(' '))
        trimmed.chop(1);
    if (trimmed.isEmpty() && (field->m_checkFlags & xfFieldModel::CheckAB))
        return 1;
    const QStringList& values = field->GetValueList();
    if (values.size() > 1) {
        // An empty model value is replaced by the list's own blank entry, which may be several
        // spaces long, so that the model holds a value that is in the list.
        if (field->GetValue().isEmpty() && valueCheck) {
            for (const QString& v : values)
                if (v.trimmed().isEmpty()) {
                    field->SetValue(v, true);
                    break;
                }
        }
        if (!values.contains(trimmed) && valueCheck) {
            reportFieldMessage(xfFormatMessageText(xfLoadResourceString(57466), {field->m_Name}));
            refocus();
            return 0;
        }
    }
    const bool a = field->FindAttribute(2032) != nullptr;
    const bool b = field->FindAttribute(2115) != nullptr;
    // These marks keep OnKillFocus from validating the field a second time. They stay up until the
    // user types again or the field is reloaded.
    m_ruleCheckA = a;
    m_ruleCheckB = b;
    const int result = field->Validate(typed, (a || b) ? 1 : 0);
    if (result != xfFieldModel::Accepted) {
        reportRefusedValue(result);
        // The edit is over, so text set by the program after the refusal does not count as typed.
        m_userEditPending = false;
        // The typed text stays, so the user corrects it instead of typing
        // it all again; it is checked again before anything goes out.
        field->m_rulesPending = 1;
        m_noAdvanceYet = false;
        refocus();
        return 0;
    }
    return 1;
}

void xfEditControl::ShowViewport()
{
    // Showing the field again permits storing after a submit. It counts as not current until the
    // focus arrives.
    m_storeSuppressed = false;
    m_current = false;
    xfFieldModel* field = GetFieldModel();
    if (field) {
        setEnabled(!field->IsProtected());
        setMaxLength(qMax(1, field->GetInputLength()));
        // A display condition that is not met settles the matter before the masking is looked at:
        // the field is hidden and disabled.
        if (!field->IsDisplayConditionMet()) {
            setEnabled(false);
            hide();
            m_shown = false;
            return;
        }
    }
    // Ordinary fields are shown by the field viewport. The steps below are for non-display fields
    // that take input.
    if (!m_maskedNonDisplay || !field) {
        xfFieldViewport::ShowViewport();
        applyColors();
        return;
    }
    xfFormatModel* format = GetOwningFormat();
    // A format without a job model shows the field even when it is not in the answer.
    if (format && (format->IsFormatInAnswer() || !format->GetJobModel())) {
        const bool displayed = field->IsDisplayed() != 0;
        // The echo follows the present state: password characters while the text is not to be
        // seen, plain text once it is displayed. If the field is also protected, there is nothing
        // to type or see, so it is hidden.
        setEchoMode(displayed ? QLineEdit::Normal : QLineEdit::Password);
        if (field->IsProtected() && !displayed) {
            hide();
            m_shown = false;
        } else {
            show();
            m_shown = true;
        }
    } else {
        hide();
        m_shown = false;
    }
    applyColors();
    update();
}

void xfEditControl::applyColors()
{
    xfApplyInputColors(*this, *this);
}

int xfEditControl::SetControlFocus()
{
    if (m_insertMode)
        return xfFieldViewport::SetControlFocus();
    // An overwrite field is never selected by the focus handling.
    if (!m_model)
        return 0;
    NotifyCurrentControl();
    setFocus(Qt::OtherFocusReason);
    // A selection left in place would make the next character replace the whole of it instead of
    // the single character under the caret.
    deselect();
    return 1;
}

int xfEditControl::OnLButtonDblClk(int x, int y)
{
    xfFieldViewport::OnLButtonDblClk(x, y);
    // In insert mode the whole text is selected, ready to be replaced. Overwrite mode works at the
    // caret and gets no selection.
    if (m_insertMode)
        selectAll();
    return 1;
}

void xfEditControl::OnDragOver(bool entering)
{
    xfTrace(QStringLiteral("xfEditControl::OnDragOver"));
    xfFieldModel* field = GetFieldModel();
    if (field && !field->IsProtected()) {
        if (entering && !m_current) {
            // Being current during a drag is a matter of looks here: paintEvent uses m_current for
            // the highlighted frame, and the focus does not move.
            m_current = true;
            update();
        } else if (!entering && m_current) {
            m_current = false;
            update();
        }
    }
    xfTrace(QStringLiteral("xfEditControl::OnDragOver END"));
}

// --- the value list ------------------------------------------------------------

void xfEditControl::ShowValueList()
{
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    if (!field || !format)
        return;
    xfFormatViewport* owner = GetOwnerFormatViewport();
    // Opening the list takes the focus, so it is not done while another control is the current one
    // and this one has no focus.
    if (owner && owner->GetCurrentControl() && owner->GetCurrentControl() != this && !hasFocus())
        return;
    // The list is made on first use and kept until CloseValueList releases it. Later calls show
    // the same one again.
    if (!m_valueList) {
        m_valueList = xfGetFieldControlServices().CreateValueList(*this, field->GetValueList());
        if (!m_valueList)
            return; // no drop-down: the field is typed into
        if (QWidget* w = m_valueList->GetWindow()) {
            w->setFont(font());
            // A narrow field gets a list four times its width, so 10 pixels become 40. A wider one
            // gets 21 pixels more, so 100 become 121.
            const int width = this->width() <= 11 ? 4 * this->width() : this->width() + 16 + 5;
            w->setGeometry(x(), y(), width, 4 * height());
        }
    }
    QWidget* w = m_valueList->GetWindow();
    if (!w)
        return;
    w->show();
    w->setEnabled(true);
    // The list takes the focus before the edit is hidden and disabled. The other way round, Qt
    // would move the focus from the hidden edit to some other widget.
    w->setFocus();
    hide();
    setEnabled(false);
    if (!field->IsDisplayed())
        w->hide();
    // The model's value is preselected if the list has it. Otherwise a DspMDT field starts without
    // a selection, so that no value is suggested, and other fields start on the first entry.
    const int index = m_valueList->FindStringExact(field->GetValue());
    if (index >= 0)
        m_valueList->SetCurSel(index);
    else
        m_valueList->SetCurSel((field->GetDisplayFlags() & xfBaseModel::DspMDT) ? -1 : 0);
}

// Finds the next entry that begins with the typed character, in either case, and wraps round at
// the end. With AA, BB and AC, typing a from entry 0 gives 2, and from entry 2 gives 0. The start
// entry is tried last, so a single match finds itself again. A start of -1 searches from the first
// entry, and -1 is returned when nothing matches.
int xfEditControl::FindValueListItem(int start, QChar typed) const
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return -1;
    const QStringList& values = field->GetValueList();
    const int n = int(values.size());
    const auto matches = [&](int i) {
        const QString& v = values.at(i);
        return !v.isEmpty() && v.at(0).toUpper() == typed.toUpper();
    };
    for (int i = start + 1; i < n; ++i)
        if (matches(i))
            return i;
    for (int i = 0; i <= start && i < n; ++i)
        if (matches(i))
            return i;
    return -1;
}

void xfEditControl::OnValueListSelect()
{
    xfFieldModel* field = GetFieldModel();
    if (!field || !m_valueList)
        return;
    field->m_rulesPending = 1;
    const int index = m_valueList->GetCurSel();
    if (index >= 0) {
        // With the flag down, setText passes OnChange without marking or submitting. The store and
        // the submit are done below instead.
        m_userEditPending = false;
        setText(m_valueList->GetItemText(index));
        update();
    }
    QString stored;
    // Without a selection the text already in the edit is stored.
    field->ParseDisplayText(stored, text());
    field->SetValue(stored, true);
    field->SetChanged(1);
    // Choosing an entry can submit Enter as a filled field does, under the same arming, so one
    // visit still sends it once.
    if (field->IsAutoEnter(&field->GetConditionIndicators()) && m_autoEnterArmed) {
        m_autoEnterArmed = false;
        SubmitEnter();
    }
}

void xfEditControl::CloseValueList()
{
    if (m_valueList) {
        if (QWidget* w = m_valueList->GetWindow())
            w->hide();
        m_valueList.reset();
    }
    // ShowValueList hid and disabled the edit; ShowViewport sets both again from the present state
    // of the field.
    ShowViewport();
}

void xfEditControl::CompleteValueListText()
{
    xfFieldModel* field = GetFieldModel();
    if (!m_valueList || !field)
        return;
    QString t = text();
    if (m_valueList->FindStringExact(t) >= 0) {
        field->SetValue(t, false);
    } else {
        while (!t.isEmpty() && m_valueList->FindStringExact(t) < 0)
            t.chop(1);
    }
    field->SetChanged(1);
}

// --- typing, caret and focus ------------------------------------------------------

void xfEditControl::UpdateCaret(bool insertMode, bool focusArrival)
{
    // Insert mode needs no block, so the width goes back to 0.
    if (insertMode) {
        m_caretWidth = 0;
        return;
    }
    const QFontMetrics metrics(font());
    m_caretWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    const QString t = text();
    // When the focus arrives inside the text, the block takes the width of the character there. If
    // the field has room left, say 3 characters of 10, the caret then moves behind the last one,
    // so that typing adds to the text instead of replacing it.
    if (focusArrival && !hasSelectedText() && cursorPosition() < t.size()) {
        m_caretWidth = metrics.horizontalAdvance(t.at(cursorPosition()));
        xfFieldModel* field = GetFieldModel();
        if (field && t.size() < field->GetInputLength()) {
            // Up while the control moves the caret or the selection itself.
            m_ownSelection = true;
            setCursorPosition(int(t.size()));
            m_ownSelection = false;
        }
    }
    update();
}

QString xfEditControl::ModeNote(bool insertMode)
{
    return insertMode ? QStringLiteral("Modalità inserimento (Ins: sovrascrittura)")
                      : QStringLiteral("Modalità sovrascrittura (Ins: inserimento)");
}

QString xfEditControl::FullFieldNote()
{
    return QStringLiteral("Campo pieno: premere Ins per sovrascrivere");
}

void xfEditControl::setInsertMode(bool insert)
{
    m_insertMode = insert;
    // The line edit's thin caret in insert mode; the block caret of our own
    // painting in overwrite mode.
    setStyle(insert ? nullptr : noCaretStyle());
    UpdateCaret(m_insertMode, false);
}

void xfEditControl::ToggleInsertMode()
{
    setInsertMode(!m_insertMode);
    // A selection from insert mode is reduced to a caret at its start. If it stayed, the next
    // character would replace all the selected text instead of one position.
    if (!m_insertMode && hasSelectedText()) {
        const int position = selectionStart();
        deselect();
        m_ownSelection = true;
        setCursorPosition(position);
        m_ownSelection = false;
    }
    xfShowStatusNote(ModeNote(m_insertMode));
    update();
}

bool xfEditControl::event(QEvent* event)
{
    // The field viewport sees the event first, and one it handles does not reach the line edit.
    // Until CreateControl has bound a model, events go straight to the line edit.
    if (m_model && OnControlMessage(event))
        return true;
    return QLineEdit::event(event);
}

// Tries the key against the shortcuts, Field Exit, Insert, a padded number and a full field, in
// that order; a step that takes the key returns. What is left goes to the line edit, after the
// overwrite and upper case steps have prepared it. Moving a step changes which one gets the key.
void xfEditControl::keyPressEvent(QKeyEvent* event)
{
    // Alt+D opens the calendar, Alt+X the calculator.
    if ((event->modifiers() & Qt::AltModifier) && (event->key() == Qt::Key_D || event->key() == Qt::Key_X)) {
        if (event->key() == Qt::Key_D)
            ShowCalendar();
        else
            ShowCalculator();
        return;
    }
    // Raised early because OnChange runs inside the line edit's own key handling. The Insert and
    // full field steps type nothing and lower it again.
    m_userEditPending = true;
    xfFieldModel* field = GetFieldModel();
    // The keypad plus key is Field Exit when the session asks for it: an
    // empty right-adjusted zero-filled field gets "0", and the key moves to
    // the next field.
    if (field && xfCurrentSessionConfig().QVENPFE && event->key() == Qt::Key_Plus
        && (event->modifiers() & Qt::KeypadModifier)) {
        if (text().isEmpty() && (field->m_checkFlags & xfFieldModel::CheckRZ) && !field->FindAttribute(2197)
            && !field->HasDateFormat()) {
            // setText runs with the flag down, so OnChange ignores it and the "0" is stored first.
            // OnChange is then called by hand with the flag up and the advance held off: it sets
            // the change indicators and can submit if the "0" fills the field, while the move to
            // the next field is left to the code below.
            m_userEditPending = false;
            setText(QStringLiteral("0"));
            m_modified = 1;
            StoreValueToModel();
            m_advanceSuppressed = true;
            m_userEditPending = true;
            OnChange();
            m_advanceSuppressed = false;
        }
        // Tells OnKillFocus that this key ended the input, so that Enter can follow even if the
        // field is not full.
        if (field->m_checkFlags & xfFieldModel::CheckER)
            field->m_fieldExitPending = 1;
        event->accept();
        if (xfFormInterface* form = GetFormInterface())
            form->MoveToNextControl();
        // The only input field keeps the focus: it is left and entered
        // again in place, so the exit still stores and adjusts the value.
        if (hasFocus() && m_current) {
            OnKillFocus();
            // OnKillFocus has cleared m_current although the focus did not move, so it is set
            // again from the real focus.
            m_current = hasFocus();
        }
        return;
    }
    // Insert alone switches between insert and overwrite mode, as on a
    // display station; Shift+Insert and Ctrl+Insert stay paste and copy.
    if (event->key() == Qt::Key_Insert && !(event->modifiers() & ~Qt::KeypadModifier)) {
        m_userEditPending = false;
        ToggleInsertMode();
        event->accept();
        return;
    }
    QString typed = event->text();
    // Control characters, DEL and combinations with Ctrl, Alt or Meta are not printable, so a key
    // such as Ctrl+C neither overwrites a character nor is spoken.
    const bool printable = !typed.isEmpty() && typed.at(0).unicode() >= 0x20 && typed.at(0).unicode() != 0x7F
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable && field && typeIntoNumber(*field, typed.at(0))) {
        xfSpeakCharacter(typed.at(0), field);
        if (!m_insertMode)
            UpdateCaret(m_insertMode, false);
        return;
    }
    if (printable && m_insertMode && !hasSelectedText() && text().size() >= maxLength() && !isReadOnly()) {
        // A full field in insert mode has no room for the character: the
        // length stops it, and the user learns how to type over instead.
        m_userEditPending = false;
        QApplication::beep();
        xfShowStatusNote(FullFieldNote());
        event->accept();
        return;
    }
    if (printable && !m_insertMode && !hasSelectedText() && cursorPosition() < text().size()) {
        // Overwrite: the typed character replaces the one under the caret.
        m_ownSelection = true;
        // Selecting the one character lets the line edit replace it in its normal way, and the
        // length stays the same. At the end of the text nothing is selected and the character is
        // added.
        setSelection(cursorPosition(), 1);
        m_ownSelection = false;
    }
    if (printable && field && !field->IsLowerCaseAllowed() && typed != typed.toUpper()) {
        // The text of a key event cannot be changed in place, so the line edit gets a copy with
        // the upper case character. typed follows, so that the spoken character is the one
        // entered.
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), typed.toUpper(), event->isAutoRepeat(),
                        ushort(event->count()));
        QLineEdit::keyPressEvent(&upper);
        typed = typed.toUpper();
    } else {
        QLineEdit::keyPressEvent(event);
    }
    if (printable)
        xfSpeakCharacter(typed.at(0), field);
    if (!m_insertMode)
        UpdateCaret(m_insertMode, false);
}

bool xfEditControl::typeIntoNumber(xfFieldModel& field, QChar typed)
{
    // A display station takes what a numeric field shows as the number
    // being typed: the blanks of its right adjustment are no characters, a
    // lone zero (the empty value shown) is no digit, so typing at any place
    // of " 0" or " 5" goes on with the number instead of finding the field
    // full. The value is right-adjusted again when the field is left.
    if (field.Def().m_DataType != QLatin1Char('N') || hasSelectedText())
        return false;
    if (!typed.isDigit() && !QStringLiteral("+-.,").contains(typed))
        return false;
    const QString shown = text();
    // Text without padding that is not a lone zero is left to the normal key handling.
    if (!shown.contains(QLatin1Char(' ')) && shown != QLatin1String("0"))
        return false;
    QString number;
    int position = 0;
    const int caret = cursorPosition();
    // Collects the characters without the blanks and counts those before the caret, which gives
    // the caret's place in the bare number. For two blanks followed by 12 with the caret between 1
    // and 2, position is 1; typing 5 then gives 152 with the caret after the 5.
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i) == QLatin1Char(' '))
            continue;
        if (i < caret)
            ++position;
        number += shown.at(i);
    }
    // The lone zero gives way to the typed character: 7 typed into " 0" gives 7, not 07 or 70.
    if (number == QLatin1String("0")) {
        number.clear();
        position = 0;
    }
    if (number.size() >= maxLength())
        return false;
    number.insert(position, typed);
    // Raised so that setText counts as typing: OnChange marks the field and may submit or advance
    // from inside that call.
    m_userEditPending = true;
    setText(number);
    setCursorPosition(position + 1);
    return true;
}

void xfEditControl::focusInEvent(QFocusEvent* event)
{
    // While this is up OnKillFocus returns at once. Opening the value list below takes the focus
    // away again, and that must not count as leaving the field.
    m_inSetFocus = true;
    QLineEdit::focusInEvent(event);
    // Arriving by Tab selects the whole text in Qt. Overwrite mode drops the selection but keeps
    // the caret where it was.
    if (!m_insertMode && hasSelectedText()) {
        const int position = cursorPosition();
        deselect();
        setCursorPosition(position);
    }
    xfFieldModel* field = GetFieldModel();
    if (field) {
        // A new visit to the field may send Enter again.
        m_autoEnterArmed = true;
        xfGetUIEnvironment()->m_clickSuppress = 1;
        xfGetFieldControlServices().ClearPendingStatusText();
        // Focus coming back from a menu or another window finds m_current still true and does not
        // start the command lookup again.
        if (!m_current && HasCommandMarks()) {
            xfGetUIEnvironment()->m_reentryFlag = 1;
            if (xfGetEnvironment()->m_uiSwitches[2])
                xfUpdateViewportCommandsOnFocus(this);
            else
                StartPendingCommandTimer();
        }
        m_current = true;
        // An input field with a choice of values is worked through its list, which takes the place
        // of the edit.
        if (field->GetValueList().size() > 1 && !field->IsProtected())
            ShowValueList();
        xfSpeakFieldContents(xfSpokenFieldText(text(), *field), field);
    }
    UpdateCaret(m_insertMode, true);
    m_inSetFocus = false;
}

void xfEditControl::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A menu (the menu bar's keyboard navigation too) or another window
    // taking the focus for a while is not leaving the field.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason
        || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    OnKillFocus();
}

// Ends the visit to the field: validates the text, stores and reloads it where its shown form may
// change, and queues what has to wait until the focus has moved. It returns at once if the field
// is not current, is just receiving the focus or is already being left. keyPressEvent also calls
// it directly when Field Exit finds no other field to go to.
void xfEditControl::OnKillFocus()
{
    if (!m_current || m_inSetFocus || m_inKillFocus)
        return;
    m_inKillFocus = true;
    m_current = false;
    StopPendingCommandTimer();
    xfFieldModel* field = GetFieldModel();
    if (field) {
        const QString typed = text();
        bool valid = true;
        // The check is left out after ValidateInput has set a rule mark, and while a submit check
        // or an open calendar suspends it. valid then stays true, so the text can still be stored
        // below.
        if (!m_ruleCheckA && !m_ruleCheckB && !m_validationSuspended) {
            const int result = field->Validate(typed, 1);
            if (result != xfFieldModel::Accepted) {
                valid = false;
                reportRefusedValue(result);
                // The refused text stays for the user to correct; the next
                // Tab may leave it, the submit checks it again.
                setProperty(kRefusedText, typed);
                m_userEditPending = false;
                // Back once the focus change has ended.
                QMetaObject::invokeMethod(this, [this] { refocus(); }, Qt::QueuedConnection);
                // A refused value calls the exit off, so it does not lead to Enter when the field
                // is left later.
                field->m_fieldExitPending = 0;
            }
        }
        if (valid) {
            const quint32 checks = field->m_checkFlags;
            const bool numeric = field->Def().m_DataType == QLatin1Char('N');
            const bool rightAdjusted = (checks & xfFieldModel::CheckRB)
                                       || ((checks & xfFieldModel::CheckRZ) && (!xfGetEnvironment()->m_uiSwitches[0] || numeric));
            const bool exitPending = field->m_fieldExitPending != 0;
            if (rightAdjusted || exitPending) {
                // Storing first and reloading second makes the edit show the value as the model
                // has adjusted it. In the other order the typed text would be lost.
                StoreValueToModel();
                DoDataExchange(0);
                xfFormInterface* form = GetFormInterface();
                if (form && (!m_noAdvanceYet || exitPending)) {
                    // Worked out now and captured by value, because the queued step runs after
                    // m_fieldExitPending has been cleared and after a return of the focus may have
                    // armed auto enter again.
                    const bool enter = (checks & xfFieldModel::CheckER)
                                       && field->IsAutoEnter(&field->GetConditionIndicators())
                                       && (field->m_padded || exitPending) && m_autoEnterArmed;
                    // Back to this field once the focus change has ended;
                    // a field made full by the padding then submits Enter.
                    QMetaObject::invokeMethod(
                        this,
                        [this, exitPending, enter] {
                            if (xfFormInterface* f = GetFormInterface())
                                f->MoveToPreviousControl();
                            if (!enter)
                                return;
                            // OnChange submits for typed changes in insert mode, so both flags are
                            // put up for this one call. m_insertMode is set directly, not through
                            // setInsertMode, so that the style and the caret stay as they are.
                            const bool insert = m_insertMode;
                            m_insertMode = true;
                            m_userEditPending = true;
                            OnChange();
                            m_insertMode = insert;
                            // Holds off a further store by DoDataExchange until the field is shown
                            // again.
                            if (exitPending)
                                m_storeSuppressed = true;
                            m_autoEnterArmed = false;
                        },
                        Qt::QueuedConnection);
                }
            } else if (numeric && m_modified) {
                // A number typed from the left is shown right-adjusted, as
                // the model formats it, once the field is left.
                StoreValueToModel();
                DoDataExchange(0);
            }
            // The exit is used up, so the next time the field is left starts without it.
            field->m_fieldExitPending = 0;
        }
    }
    m_noAdvanceYet = true;
    m_inKillFocus = false;
}

void xfEditControl::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter dc(this);
    xfFieldModel* field = GetFieldModel();
    if (m_drawnFrame && field && !xfIsHiddenText(*field)) {
        const xfDrawingStyle* style = styleOf(*this);
        // Without a drawing style both colors are 0, which toColor turns into black.
        const quint32 frame = style ? style->m_windowFrame : 0;
        const quint32 focus = style ? style->m_highlight : frame;
        // With QVENCUR on, the current field gets the highlight color, drawn one pixel further in
        // than the normal frame.
        if (xfCurrentSessionConfig().QVENCUR && m_current) {
            dc.setPen(toColor(focus));
            dc.drawRect(rect().adjusted(1, 1, -2, -2));
        } else {
            dc.setPen(toColor(frame));
            // The outline drawn by drawRect reaches one pixel beyond the rectangle's width and
            // height, hence the -1: a field of 100 by 20 pixels uses 99 by 19, and its right and
            // bottom lines stay inside the widget.
            dc.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    drawCornerMarks(dc, rect(), AllMarks);
    // The block caret of overwrite mode, painted over the character it
    // stands on.
    if (!m_insertMode && hasFocus()) {
        const QRect line = cursorRect();
        const QFontMetrics metrics(font());
        const int height = metrics.height();
        // Falls back to the width of a zero when UpdateCaret has not set one.
        const int width = m_caretWidth > 0 ? m_caretWidth : metrics.horizontalAdvance(QLatin1Char('0'));
        const QRect block(line.center().x() - (line.width() > 1 ? 0 : 0), line.center().y() - height / 2, width, height);
        // Combining with white by exclusive or inverts the pixels below, so the character under
        // the block stays in view in inverted colors.
        dc.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        dc.fillRect(block, Qt::white);
    }
}

void xfEditControl::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // The click may have moved the caret, so the block is worked out and painted again.
    if (!m_insertMode)
        UpdateCaret(m_insertMode, false);
}

void xfEditControl::mouseDoubleClickEvent(QMouseEvent*)
{
    // The double click reaches the field through its format's controller;
    // the edit itself selects nothing.
}

void xfEditControl::contextMenuEvent(QContextMenuEvent* event)
{
    // Mouse buttons reach the field through its format's controller; only
    // the keyboard's menu key arrives here.
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowContextMenu(event->globalPos().x(), event->globalPos().y());
}

namespace {

// A field with a date format is read and written by it when the session
// has a date order.
bool usesDateFormat(const xfFieldModel& field)
{
    return field.HasDateFormat() && xfCurrentSessionConfig().QVFMTD >= 0;
}

// The date format as the date joiner knows it (the zero-padding forms).
int joinType(const xfFieldModel& field)
{
    const int type = field.Settings().m_dateType;
    // Types 1 to 9 become 11 to 19, so 3 gives 13. Zero, negative types and those from 10 up are
    // passed on unchanged.
    return type > 0 && type < 10 ? type + 10 : type;
}

// The date a field of 6 or 8 digits holds: by its date format, else its
// shown text read as DDMMYY or DDMMYYYY. Invalid when it holds none.
QDate calendarStartDate(xfFieldModel& field, const QString& shown)
{
    int day = 0;
    int month = 0;
    int year = 0;
    if (usesDateFormat(field)) {
        QString d, m, y;
        // Reads the model's value by the field's date type; the shown text plays no part in this
        // branch.
        xfSplitDate(field.GetValue(), d, m, y, field.Settings().m_dateType, false);
        day = d.toInt();
        month = m.toInt();
        year = y.size() <= 2 ? xfExpandTwoDigitYear(y.toInt()) : y.toInt();
    } else {
        // A plain number has no edit width: its text is as long as the field.
        const int width = field.GetEditWidth() > 0 ? field.GetEditWidth() : field.Def().m_Length;
        if (shown.isEmpty() || shown.size() != width)
            return {};
        QString digits;
        field.ParseDisplayText(digits, shown);
        const int length = field.Def().m_Length;
        // A number loses its leading zero, so one missing digit is put back: 50324 in a field of
        // length 6 becomes 050324, day 5 of month 3. If more digits are missing, there is no date.
        if (digits.size() == length - 1)
            digits.prepend(QLatin1Char('0'));
        if (digits.size() != length)
            return {};
        day = digits.mid(0, 2).toInt();
        month = digits.mid(2, 2).toInt();
        year = digits.mid(4).toInt();
        if (length == 6)
            year = xfExpandTwoDigitYear(year);
    }
    if (!xfIsValidDate(day, month, year))
        return {};
    return QDate(year, month, day);
}

} // namespace

bool xfEditControl::HasCalendar() const
{
    const xfFieldModel* field = GetFieldModel();
    // Six digits hold a date with a two-digit year and eight one with a four-digit year.
    // ShowCalendar opens nothing for other lengths.
    return field && field->Def().m_DataType == QLatin1Char('N')
           && (field->Def().m_Length == 6 || field->Def().m_Length == 8);
}

void xfEditControl::ShowCalendar()
{
    xfFieldModel* field = GetFieldModel();
    if (!field || !HasCalendar() || !isEnabled())
        return;
    // Leaving the field for the calendar does not validate it.
    m_validationSuspended = true;
    // The guarded pointer lets a date that arrives after the control is gone be dropped.
    QPointer<xfEditControl> self(this);
    QFrame* popup = xfOpenPopupCalendar(this, mapToGlobal(QPoint(0, height())),
                                        calendarStartDate(*field, text()), [self](QDate date) {
                                            if (self)
                                                self->OnCalendarDate(date);
                                        });
    // A calendar closed without a date leaves the field to its checks again.
    connect(popup, &QObject::destroyed, this, [this] { m_validationSuspended = false; });
}

// An invalid date leaves shown empty, so the field is emptied and that is stored.
void xfEditControl::OnCalendarDate(QDate date)
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    QString shown;
    if (date.isValid()) {
        const int year = date.year();
        const QString d = QString::asprintf("%02d", date.day());
        const QString m = QString::asprintf("%02d", date.month());
        const QString y = field->Def().m_Length == 6 ? QString::asprintf("%02d", year >= 2000 ? year - 2000 : year - 1900)
                                                     : QString::number(year);
        if (usesDateFormat(*field)) {
            QString joined;
            // The parts go in without leading zeros, since joinType picks the padding form.
            // FormatValue then turns the joined date into the text the field shows.
            xfJoinDateParts(joinType(*field), joined, QString::number(year), QString::number(date.month()),
                            QString::number(date.day()));
            field->FormatValue(shown, joined, 0);
        } else {
            // Without a date format the session's order decides. In a field of length 8, 9 March
            // 2024 becomes 03092024 for case 2, 20240309 for case 0 and 09032024 otherwise; with
            // length 6 the year is 24.
            switch (xfCurrentSessionConfig().QVFMTD) {
            case 2: shown = m + d + y; break; // *MDY
            case 0: shown = y + m + d; break; // *YMD
            default: shown = d + m + y; break; // *DMY
            }
        }
    }
    setText(shown);
    // Text set by the program is not marked by OnChange, so the mark and the change indicators are
    // set by hand. StoreValueToModel would return 0 without the mark.
    m_modified = 1;
    field->SetChangeIndicators(1);
    StoreValueToModel();
    DoDataExchange(0);
    m_validationSuspended = false;
}

void xfEditControl::ShowCalculator()
{
    xfFieldModel* field = GetFieldModel();
    if (!field || field->Def().m_DataType != QLatin1Char('N') || !isEnabled())
        return;
    const int length = field->Def().m_Length;
    const int decimals = field->Def().m_Decimals;
    // Starts from the text in the edit, so a number typed but not yet stored is carried into the
    // calculator.
    const double value = xfParseEditedNumber(text(), length, decimals, xfGetEnvironment()->GetDecimalSeparator());
    auto* calculator = new xfCalcolatrice(this);
    calculator->SetTarget(
        [this](const QString& formatted) {
            xfFieldModel* target = GetFieldModel();
            if (!target)
                return;
            QString shown;
            target->FormatValue(shown, formatted, 0);
            const QChar thousands = xfGetEnvironment()->GetThousandsSeparator();
            shown.remove(thousands.isNull() ? QLatin1Char(',') : thousands);
            setText(shown);
            // Changed by the program: the field's change indicators go on
            // and the text is stored.
            m_modified = 1;
            target->SetChangeIndicators(1);
            StoreValueToModel();
        },
        length, decimals);
    // The rectangle is in screen coordinates and covers the field, which gives the calculator its
    // place.
    calculator->Popup(QRect(mapToGlobal(QPoint(0, 0)), size()), value);
}

// --- the context menu ---------------------------------------------------------------

bool xfEditControl::OffersCalculator() const
{
    const xfFieldModel* field = GetFieldModel();
    return field && field->Def().m_DataType == QLatin1Char('N');
}

xfFieldViewport::ContextMenuParts xfEditControl::GetContextMenuParts() const
{
    ContextMenuParts parts;
    const xfFieldModel* field = GetFieldModel();
    // While the value list is open the edit itself is disabled, so isEnabled alone would take the
    // entries away from a field in use.
    const bool open = isEnabled() || (m_valueList && m_valueList->GetWindow() && m_valueList->GetWindow()->isVisible());
    parts.search = open;
    if (field && field->Def().m_DataType == QLatin1Char('N') && open) {
        const bool dated = usesDateFormat(*field);
        const int length = field->Def().m_Length;
        // A field read by a date format offers the calendar at whatever length and no calculator.
        // A plain number offers the calculator, and with 6 or 8 digits the calendar too.
        parts.calendar = dated || length == 6 || length == 8;
        parts.calculator = !dated;
    }
    parts.paste = true;
    parts.design = false;
    return parts;
}
