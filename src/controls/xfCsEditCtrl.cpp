/*
 * Runs an input field drawn as one cell per character position. It loads the model's text into the
 * cells, marks typed changes and stores or validates them on request. keyPressEvent raises
 * m_userEditPending, and OnChange reads it to tell typing from text set by the program, so that a
 * reload does not mark the field modified. Leaving the field validates it; a refused value empties
 * the cells and brings the focus back. A date picked in the calendar goes into the cells, is
 * stored under m_modified and is then loaded again from the model.
 */
#include "controls/xfCsEditCtrl.h"

#include "controls/xfEditControl.h"
#include "controls/xfPopupCalendar.h"
#include "model/xfDateUtils.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "platform/MemoryStatus.h"
#include "shell/xfDrawingAndFormatting.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportHelpers.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// A status that cannot be read gives false, so a failed reading counts as enough memory.
bool shortOfMemory()
{
    qv::platform::MemoryStatus status;
    return qv::platform::ReadMemoryStatus(status) && qv::platform::IsShortOfMemory(status);
}
} // namespace

xfCsEditCtrl::xfCsEditCtrl()
{
    setMouseTracking(true);
}

xfCsEditCtrl::~xfCsEditCtrl()
{
    StopPendingCommandTimer();
}

bool xfCsEditCtrl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    // The model is bound first, because UpdateView and OnChange reach the field through
    // GetFieldModel.
    SetModel(field);
    setEditWindowStyle(*field);
    field->DefW().m_ExStyle |= 0x00020000u;
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    if (!placeControlWindow(*this, *field, owner, field->GetPixelRect()))
        return false;
    const bool numeric = field->Def().m_DataType == QLatin1Char('N');
    // The number of cells is the field's input length, the same length OnChange compares with to
    // find the field full.
    SetCells(field->GetInputLength(), numeric, numeric ? QLatin1Char('_') : QLatin1Char('.'));
    // A digit cell also takes a sign, and the decimal separator of a field
    // with decimals, so that no loaded value loses them.
    QString extras = QStringLiteral("+-");
    if (field->Def().m_Decimals > 0)
        extras += QStringLiteral(",.");
    SetDigitExtras(extras);
    SetUpperCase(!field->IsLowerCaseAllowed());
    // A textChanged raised by the first load below finds m_userEditPending still false, so a new
    // field does not start out modified.
    connect(this, &xfCellEdit::textChanged, this, [this] { OnChange(); });
    UpdateView();
    return true;
}

bool xfCsEditCtrl::UpdateView()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return false;
    update();
    const QString text = loadedText(*field, false);
    // The flag is down while SetText runs, so that the reload is not taken for typing. It then
    // gets its earlier value back, so a reload during a key press does not lose the user's edit.
    const bool pending = m_userEditPending;
    m_userEditPending = false;
    SetText(text);
    m_userEditPending = pending;
    applyColors();
    return true;
}

// A nonzero save goes from the cells to the model, zero from the model to the cells. The result is
// 1 in both cases, also when nothing had to be stored.
int xfCsEditCtrl::DoDataExchange(int save)
{
    if (save)
        storeWhenChanged();
    else
        UpdateView();
    return 1;
}

// Returns 0 and leaves the model alone while m_modified is 0, so text that was merely loaded is
// not written back.
int xfCsEditCtrl::StoreValueToModel()
{
    return m_modified ? storeTypedText(FilledText()) : 0;
}

void xfCsEditCtrl::OnChange()
{
    update();
    if (!m_userEditPending)
        return;
    m_modified = 1;
    xfFieldModel* field = GetFieldModel();
    if (field && field->GetControlType() == 1) {
        field->SetChangeIndicators(1);
        field->m_rulesPending = 1;
        // With an input length of 6, a filled text of 5 characters does nothing more here; one of
        // 6 submits, given CheckER and auto enter conditions that hold.
        const QString filled = FilledText();
        // Every change that leaves the field full submits again.
        if (!filled.isEmpty() && filled.size() == field->GetInputLength()
            && (field->m_checkFlags & xfFieldModel::CheckER) && field->IsAutoEnter(&field->GetConditionIndicators()))
            SubmitEnter();
    }
    // One key press covers one change: the flag is spent here, so text set later by the program
    // does not count as typed.
    m_userEditPending = false;
}

// Returns 1 to let the submit go on and 0 to stop it with the focus back in this field. A field
// that is not displayed, or whose format is not in the answer, passes without a check.
int xfCsEditCtrl::ValidateInput()
{
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    if (!field || !format || !field->IsDisplayed())
        return 1;
    // With DspMDT the field is checked even if the user typed nothing.
    const bool valueCheck = (field->GetDisplayFlags() & xfBaseModel::DspMDT) != 0;
    if (!(m_modified || valueCheck) || !format->IsFormatInAnswer())
        return 1;
    const QString typed = FilledText();
    // Blank input is accepted here, ahead of the list and model checks, when CheckAB allows it.
    if (typed.trimmed().isEmpty() && (field->m_checkFlags & xfFieldModel::CheckAB))
        return 1;
    const QStringList& values = field->GetValueList();
    if (values.size() > 1 && !values.contains(field->GetValue()) && valueCheck) {
        xfShowMessageBox(window(), xfFormatMessageText(xfLoadResourceString(57466), {field->m_Name}), xfMbOk);
        setFocus(Qt::OtherFocusReason);
        return 0;
    }
    const int result = field->Validate(typed, 0);
    if (result == xfFieldModel::Accepted)
        return 1;
    // A refused text is dropped from the cells, whereas the edit control keeps it for correction.
    reportRefusedValue(result);
    SetText(QString());
    setFocus(Qt::OtherFocusReason);
    return 0;
}

void xfCsEditCtrl::applyColors()
{
    xfApplyInputColors(*this, *this);
}

// The field viewport sees the event first, and one it handles does not reach the cell edit. Events
// that arrive before CreateControl has bound a model go straight to the cell edit.
bool xfCsEditCtrl::event(QEvent* event)
{
    if (m_model && OnControlMessage(event))
        return true;
    return xfCellEdit::event(event);
}

void xfCsEditCtrl::keyPressEvent(QKeyEvent* event)
{
    // Raised before the base class handles the key, because OnChange runs inside that call.
    m_userEditPending = true;
    xfCellEdit::keyPressEvent(event);
}

void xfCsEditCtrl::focusInEvent(QFocusEvent* event)
{
    xfFieldModel* field = GetFieldModel();
    if (field) {
        xfGetUIEnvironment()->m_clickSuppress = 1;
        // Focus returning from a popup or another window finds m_current still true, so the
        // commands are not looked up again.
        if (!m_current && HasCommandMarks()) {
            xfGetUIEnvironment()->m_reentryFlag = 1;
            // A machine short of memory looks the commands up at once.
            if (xfGetEnvironment()->m_uiSwitches[2] || shortOfMemory())
                xfUpdateViewportCommandsOnFocus(this);
            else
                StartPendingCommandTimer();
        }
    }
    xfCellEdit::focusInEvent(event);
    // Set last, since the test above needs to know whether the field was current before the focus
    // arrived.
    m_current = true;
}

void xfCsEditCtrl::focusOutEvent(QFocusEvent* event)
{
    xfCellEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason || !m_current)
        return;
    // Cleared before the check, so that a further focus loss while the message is up returns at
    // the test above.
    m_current = false;
    StopPendingCommandTimer();
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    const int result = field->Validate(FilledText(), 1);
    if (result != xfFieldModel::Accepted) {
        reportRefusedValue(result);
        SetText(QString());
        // Back once the focus change has ended.
        QMetaObject::invokeMethod(this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        return;
    }
    const quint32 checks = field->m_checkFlags;
    const bool numeric = field->Def().m_DataType == QLatin1Char('N');
    // CheckRB applies to both kinds of data. CheckRZ does too while m_uiSwitches[0] is off; with
    // the switch on it applies to numeric fields alone.
    if ((checks & xfFieldModel::CheckRB)
        || ((checks & xfFieldModel::CheckRZ) && (!xfGetEnvironment()->m_uiSwitches[0] || numeric))) {
        // The store has to come before the reload, which would otherwise replace the typed text
        // with the old value.
        StoreValueToModel();
        DoDataExchange(0);
    }
}

void xfCsEditCtrl::paintEvent(QPaintEvent* event)
{
    xfCellEdit::paintEvent(event);
    QPainter dc(this);
    // Drawn after the cells so that the marks lie on top of them.
    drawCornerMarks(dc, rect().adjusted(-2, -2, 2, 2), AllMarks);
}

void xfCsEditCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // Mouse buttons reach the field through its format's controller; only
    // the keyboard's menu key arrives here.
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowContextMenu(event->globalPos().x(), event->globalPos().y());
}

// --- context menu and calendar ------------------------------------------------------

bool xfCsEditCtrl::OffersCalendar() const
{
    const xfFieldModel* field = GetFieldModel();
    return field && field->Def().m_DataType == QLatin1Char('N')
           && (field->Def().m_Length == 6 || field->Def().m_Length == 8);
}

xfFieldViewport::ContextMenuParts xfCsEditCtrl::GetContextMenuParts() const
{
    ContextMenuParts parts;
    parts.search = isEnabled();
    parts.calendar = isEnabled() && OffersCalendar();
    parts.paste = true;
    parts.design = false;
    return parts;
}

// The placeholders are removed first, so a partly filled field comes out too short and gives an
// invalid date. With length 6, 050324 is read as day 5, month 3 and year 24, which is then
// expanded; with length 8, 05032024 carries its full year.
QDate xfCsEditCtrl::CalendarStartDate(const QString& typed, int length)
{
    QString text = typed;
    text.remove(QLatin1Char('_'));
    if (text.isEmpty() || text.size() != length || (length != 6 && length != 8))
        return {};
    const int day = text.left(2).toInt();
    const int month = text.mid(2, 2).toInt();
    int year = text.mid(4).toInt();
    if (length == 6)
        year = xfExpandTwoDigitYear(year);
    if (!xfIsValidDate(day, month, year))
        return {};
    return QDate(year, month, day);
}

void xfCsEditCtrl::ShowCalendar()
{
    xfFieldModel* field = GetFieldModel();
    if (!field || !OffersCalendar() || !isEnabled())
        return;
    // The guarded pointer makes a date picked after the control is gone do nothing.
    QPointer<xfCsEditCtrl> self(this);
    xfOpenPopupCalendar(this, mapToGlobal(QPoint(0, height())),
                        CalendarStartDate(DisplayText(), field->Def().m_Length), [self](QDate date) {
                            if (self)
                                self->OnCalendarDate(date);
                        });
}

// An invalid date empties the cells, unlike in the date mask control, which ignores it.
void xfCsEditCtrl::OnCalendarDate(QDate date)
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    QString text;
    if (date.isValid()) {
        const int year = date.year();
        // 9 March 2024 becomes 090324 in a field of length 6 and 09032024 in one of length 8. A
        // year such as 1998 is shortened to 98.
        text = QString::asprintf("%02d%02d", date.day(), date.month())
               + (field->Def().m_Length == 6 ? QString::asprintf("%02d", year >= 2000 ? year - 2000 : year - 1900)
                                             : QString::number(year));
    }
    SetText(text);
    // Filling the cells from here is not typing, so the mark is set by hand. Without it
    // StoreValueToModel would return 0 and the reload would bring the old value back.
    m_modified = 1;
    StoreValueToModel();
    DoDataExchange(0);
}
