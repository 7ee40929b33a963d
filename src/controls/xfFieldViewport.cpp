/*
 * Binds a control's window to a field model and carries user actions from one to the other. Key
 * and mouse events go to the owner format viewport, while focus makes the field current and tells
 * the environment and the job. Enter, function and roll keys travel as window messages to the
 * observers of the owning format. Hovering over a field with command marks starts a timer whose
 * end launches a background search for its toolbar commands. The hover key in the job, shared by
 * the focus, hover and click code, keeps that search from starting again for the same field.
 */
#include "controls/xfFieldViewport.h"

#include "attachments/xfDocLinkDetailsDialog.h"
#include "bars/xfPopupMenu.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/xfQuovane400Message.h"
#include "host/xfQuovane400Session.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfDrawingAndFormatting.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportEvents.h"
#include "views/xfViewportHelpers.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

xfFieldViewport::xfFieldViewport()
    : xfBaseViewport(FieldViewport)
{
}

xfFieldViewport::~xfFieldViewport()
{
    // The job is reached through m_model, so its object list has to be deleted before
    // SetModel(nullptr) cuts that path.
    if (xfJobModel* job = GetJob())
        job->DeleteObjectList();
    SetModel(nullptr);
    // The timer belongs to the window and calls back into this viewport; left running, it could
    // fire after the viewport is gone.
    StopPendingCommandTimer();
}

xfFieldModel* xfFieldViewport::GetFieldModel() const
{
    // Null also when the model is of another kind, such as a format, so callers test the result
    // and not m_model.
    return m_model && m_model->GetKind() == xfBaseModel::FieldModel ? dynamic_cast<xfFieldModel*>(m_model)
                                                                      : nullptr;
}

xfFormatModel* xfFieldViewport::GetOwningFormat() const
{
    xfFieldModel* field = GetFieldModel();
    return field ? dynamic_cast<xfFormatModel*>(field->GetOwnerModel()) : nullptr;
}

xfFormatModel* xfFieldViewport::GetRecordFormat() const
{
    xfFormatModel* owner = GetOwningFormat();
    // For a field in a format nested inside a record, GetOwningFormat gives the nested format and
    // this gives the outermost one.
    return owner ? owner->GetTopFormat() : nullptr;
}

xfJobModel* xfFieldViewport::GetJob() const
{
    return m_model ? dynamic_cast<xfJobModel*>(m_model->GetJobModelLink()) : nullptr;
}

xfFormatViewport* xfFieldViewport::GetOwnerFormatViewport() const
{
    return dynamic_cast<xfFormatViewport*>(m_owner);
}

bool xfFieldViewport::HasCommandMarks() const
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return false;
    return field->m_commandMarkers[0] > 0 || field->m_commandMarkers[1] > 0 || field->m_commandMarkers[2] > 0;
}

xfFormInterface* xfFieldViewport::GetFormInterface() const
{
    xfFormatViewport* owner = GetOwnerFormatViewport();
    return owner ? owner->GetFormInterface() : nullptr;
}

// True says only that there is a field: when neither a colour nor an attribute is in effect,
// `text` and `back` keep the caller's values.
bool xfFieldViewport::ApplyConditionedColors(quint32& text, quint32& back) const
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return false;
    const xfInd99Model& indicators = field->GetConditionIndicators();
    const quint32 colour = field->GetActiveColor(indicators);
    // The column separator never changes colours.
    const quint32 attributes = field->GetActiveDisplayAttributes(indicators) & ~quint32(xfBaseModel::DspCS);
    // An explicit colour wins over the attribute style, and it touches `back` only under RI;
    // otherwise the caller's background stays.
    if (colour != 0) {
        text = colour;
        if (attributes & xfBaseModel::DspRI)
            back = field->GetBackColorFor(colour);
    } else if (attributes != 0) {
        xfGetDrawingAndFormatting()->GetControlColors(field->GetAttributeCombination(attributes), text, back);
    }
    return true;
}

void xfFieldViewport::StartToolbarCommandSearch()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    // The worker gets copies only: it never reads this window or the
    // models, and posts what it found back to this window.
    xfViewportCommandRequest request;
    if (xfFormatModel* record = GetRecordFormat()) {
        request.displayFileLibrary = record->m_header[xfFormatModel::DisplayFileLibrary];
        request.displayFileName = record->m_header[xfFormatModel::DisplayFileName];
    }
    if (xfFormatModel* format = GetOwningFormat())
        request.formatName = format->m_Name;
    request.fieldName = field->m_Name;
    request.value = field->GetValue();
    request.controlType = field->GetControlType();
    request.length = field->Def().m_Length;
    request.decimals = field->Def().m_Decimals;
    request.dataType = field->Def().m_DataType;
    // The control's own widget receives the answer, with the bound window as fallback.
    request.target = GetSelfWidget() ? GetSelfWidget() : m_window.data();
    xfStartViewportThread(request);
}

bool xfFieldViewport::placeControlWindow(QWidget& window, xfFieldModel& field, xfFormatViewport* owner,
                                         const xfPixelRect& rect)
{
    // The owner is set before its window is checked, so it stays set even when the call returns
    // false.
    SetOwner(owner);
    QWidget* parent = owner ? owner->GetWindow() : nullptr;
    if (!parent)
        return false;
    // Created hidden: the window is shown when the viewport is shown.
    window.hide();
    window.setParent(parent);
    // Named as the display file names the field: format name, field name.
    xfFormatModel* format = GetOwningFormat();
    // The format comes from the bound model, not from `field`, so SetModel has to come first or
    // the name lacks its format part. Format "REC1" and field "CUST" give "REC1CUST", the same
    // form as the job's hover key.
    window.setObjectName(format ? format->m_Name + field.m_Name : field.m_Name);
    // The control id the display file gives the field (tests and tools read it).
    window.setProperty("controlId", field.GetRangeWord());
    // The right and bottom edges are exclusive: left 10 and right 110 make a width of 100.
    window.setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    Create(&window, owner);
    CreateController();
    window.setFont(GetFieldFont(owner));
    return true;
}

QString xfFieldViewport::loadedText(xfFieldModel& field, bool formatSeveral)
{
    QString text = field.GetValue();
    m_modified = 0;
    const QStringList& values = field.GetValueList();
    if (values.size() == 1) {
        m_modified = 1;
        field.SetDisplayFlag(xfBaseModel::DspPR, true);
        // The single permitted value is returned as it stands, without FormatValue, and replaces
        // whatever the model holds in the display.
        return values.first();
    }
    if (values.isEmpty() || formatSeveral) {
        QString shown;
        field.FormatValue(shown, text, -1);
        return shown;
    }
    return text;
}

int xfFieldViewport::storeTypedText(const QString& typed)
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return 0;
    QString stored;
    // The screen form is parsed back to the stored form first; the model never receives the typed
    // text itself from here.
    field->ParseDisplayText(stored, typed);
    m_modified = 0;
    field->SetValue(stored, true);
    field->SetChanged(1);
    return 1;
}

void xfFieldViewport::storeWhenChanged()
{
    xfFieldModel* field = GetFieldModel();
    // Either flag is enough. StoreValueToModel is virtual and its base version stores nothing, so
    // a control with typed text has to override it.
    if (field && (field->IsChanged() || m_modified))
        StoreValueToModel();
}

void xfFieldViewport::reportRefusedValue(int result)
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    QString message;
    field->GetValidationMessage(result, message);
    // A result for which the model has no text is passed over silently.
    if (!message.isEmpty())
        reportFieldMessage(message);
}

void xfFieldViewport::reportFieldMessage(const QString& text)
{
    xf400EnvironmentControl* environment = xfGetEnvironment();
    if (!environment)
        return;
    // Observers get the address of this local object as an integer, so they may use it only during
    // the call and must not keep it.
    xfQuovane400Message shown(0, 30, text);
    xfErrorMessage cleared(2);
    // The clearing message goes out first; sent after the new one, it would wipe it.
    environment->UpdateAllObservers(nullptr, &cleared);
    xfErrorMessage message(1, reinterpret_cast<std::uintptr_t>(&shown));
    environment->UpdateAllObservers(nullptr, &message);
}

void xfFieldViewport::drawCornerMarks(QPainter& dc, const QRect& client, unsigned marks) const
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    // Both the mask and the field decide: with marks 9 (MarkCommands and MarkSearch) only the two
    // right-hand corners can be drawn, each if its own condition holds.
    if ((marks & MarkCommands) && field->m_commandMarkers[0] > 0)
        drawing->DrawTopRightMark(dc, client, false);
    if ((marks & MarkAttachments) && field->m_commandMarkers[1] > 0)
        drawing->DrawTopLeftMark(dc, client, false);
    if ((marks & MarkMoreInfo) && field->m_commandMarkers[2] > 0)
        drawing->DrawBottomLeftMark(dc, client, false);
    // The search mark has no counter; the presence of attribute 2187 is enough.
    if ((marks & MarkSearch) && field->FindAttribute(2187))
        drawing->DrawBottomRightMark(dc, client, false);
}

bool xfFieldViewport::isEnabledInput() const
{
    xfFieldModel* field = GetFieldModel();
    return field && field->GetControlType() == 1 && m_window && m_window->isEnabled();
}

void xfFieldViewport::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    (void)model;
    (void)message;
    DoDataExchange(0);
    m_modified = 0;
}

void xfFieldViewport::SetModel(xfBaseModel* model)
{
    xfBaseViewport::SetModel(model);
    // The field's command settings are loaded by the host-command work.
}

int xfFieldViewport::CreateController()
{
    return InstallController(xfMakeFieldController(*this));
}

void xfFieldViewport::ShowViewport()
{
    if (m_model && m_window) {
        // A field that is not displayed is neither shown nor enabled.
        const bool displayed = m_model->IsDisplayed() != 0;
        // A protected field can be visible but disabled. isEnabledInput then gives false, so such
        // a field reacts to hovering and clicks like an output field.
        m_window->setEnabled(displayed && !m_model->IsProtected());
    }
    xfBaseViewport::ShowViewport();
}

int xfFieldViewport::OnLButtonDblClk(int x, int y)
{
    (void)x;
    (void)y;
    ShowMoreInfo();
    return 1;
}

// --- message routing ---------------------------------------------------------

bool xfFieldViewport::IsContextMenuMessage(QEvent* event) const
{
    return event && event->type() == QEvent::ContextMenu;
}

bool xfFieldViewport::OnControlMessage(QEvent* event)
{
    // Without an owner even a FocusIn is dropped, so the control does not become current.
    xfFormatViewport* owner = GetOwnerFormatViewport();
    if (!owner || !event)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return owner->RouteControlMessage(event, this);
    case QEvent::FocusIn:
        // Focus is noted but reported as unhandled, so that the widget can still do its own focus
        // work.
        OnSetAsCurrentControl();
        return false;
    default:
        return false;
    }
}

// --- current control ------------------------------------------------------------

void xfFieldViewport::OnSetAsCurrentControl()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    xfFormatModel* format = GetOwningFormat();
    xfJobModel* job = GetJob();
    // Recording the focused field as the hovered one keeps a later mouse move over it from
    // starting the command timer.
    if (job && format)
        job->m_hoverKey = format->m_Name + field->m_Name;
    xfUpdateViewportCommandsOnFocus(this);
    if (xfFormatViewport* owner = GetOwnerFormatViewport()) {
        if (!format)
            return;
        // Tested before NotifyCurrentControl sets this viewport as the format's cursor viewport.
        if (job && job->GetCursorViewport())
            owner->ScrollToComponent(this);
    }
    NotifyCurrentControl();
}

void xfFieldViewport::NotifyCurrentControl()
{
    if (!m_model)
        return;
    xfFormatModel* format = nullptr;
    xfFieldModel* field = GetFieldModel();
    if (field)
        format = GetOwningFormat();
    else if (m_model->GetKind() == xfBaseModel::FormatModel)
        format = dynamic_cast<xfFormatModel*>(m_model);
    if (!format)
        return;
    xfJobModelLink* job = format->GetJobModel();
    QString activeName;
    const bool hasActive = job && job->GetActiveViewportFormatName(activeName);
    // A viewport bound to a format has no cursor field to compare, so for it the active format
    // name alone decides.
    const bool cursorHere = !field || (job && job->GetCursorField() == field);
    // Nothing is sent when the control is current already; repeated focus events end here.
    if (cursorHere && hasActive && activeName == format->m_Name)
        return;
    // The format's active viewport is the owner that contains the control; the control itself
    // stands in only without one.
    format->SetActiveViewport(GetOwnerFormatViewport() ? static_cast<xfBaseViewport*>(GetOwnerFormatViewport()) : this);
    if (field)
        format->SetCursorViewport(this);
    // The second argument tells observers how to read the pointer in the third: 1 for a field
    // model, 3 for a format model.
    xfModelEventMessage message(7, field ? 1 : 3, std::uintptr_t(m_model));
    xfGetEnvironment()->UpdateAllObservers(this, &message);
    if (auto* jobModel = dynamic_cast<xfBaseModel*>(job))
        jobModel->UpdateAllObservers(this, &message);
}

int xfFieldViewport::SetControlFocus()
{
    if (!m_window || !m_model)
        return 0;
    // Called directly because setFocus sends no focus event when the widget already has the focus
    // or its window is inactive. A focus event that does follow finds the field current and is not
    // announced twice.
    NotifyCurrentControl();
    m_window->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(m_window.data()))
        edit->selectAll();
    return 1;
}

// --- submissions -----------------------------------------------------------------

int xfFieldViewport::sendWindowMessage(unsigned message, qintptr wParam, qintptr lParam)
{
    xfFormatModel* format = GetOwningFormat();
    if (!format)
        return 0;
    xfWindowMessage wm(message, wParam, lParam);
    // The observers run before this returns, so the message can live on the stack. The result 1
    // means it was sent, not that anyone handled it.
    format->UpdateAllObservers(this, &wm);
    return 1;
}

int xfFieldViewport::SubmitEnter()
{
    if (m_submitGuard || !GetOwningFormat())
        return 0;
    // Set before sending, because the observers run inside the call and could submit again. While
    // it is set, SubmitEnter and SubmitFunctionKey both return 0.
    m_submitGuard = 1;
    return sendWindowMessage(xfWM_KEYDOWN, xfVK_RETURN, 0);
}

int xfFieldViewport::SubmitFunctionKey(int key)
{
    if (m_submitGuard || !GetOwningFormat())
        return 0;
    m_submitGuard = 1;
    // Accepts a key number or a complete command id: key 3 is sent as xfEnterCommand + 3, while a
    // value from xfEnterCommand up goes out unchanged.
    return sendWindowMessage(xfWM_COMMAND, key >= xfEnterCommand ? key : key + xfEnterCommand, 0);
}

int xfFieldViewport::SubmitRoll(bool up)
{
    // Rolls neither test nor set the submit guard, and the result is 0 even when the message was
    // sent.
    sendWindowMessage(xfWM_KEYDOWN, up ? xfVK_PRIOR : xfVK_NEXT, 0);
    return 0;
}

int xfFieldViewport::PostCommandToController(int id)
{
    xfFormatViewport* owner = GetOwnerFormatViewport();
    // The command goes to the controller that speaks for the screen: a
    // record shown inside another format hands it up to the format of the
    // display (or of its window), whose header carries the job's keys.
    while (owner) {
        xfFormatModel* format = owner->GetFormatModel();
        auto* up = dynamic_cast<xfFormatViewport*>(owner->GetOwner());
        // With format A shown inside B inside C, the climb goes from A to B to C, and ends earlier
        // at a format of type 6 or one without a parent.
        if (!format || !up || !format->GetParentFormat() || format->m_Type == 6)
            break;
        owner = up;
    }
    if (!owner || !owner->GetWindow())
        return 0;
    // Posted rather than sent, so the command runs after the current event is finished. Qt deletes
    // the event; this viewport's address travels in it without ownership.
    QCoreApplication::postEvent(owner->GetWindow(),
                                new xfWindowMessageEvent(xfWM_COMMAND, id, qintptr(this), owner));
    return 1;
}

void xfFieldViewport::SetModelText(const QString& text)
{
    xfFieldModel* field = GetFieldModel();
    // An empty text is ignored, so this cannot clear a field. Unlike storeTypedText, it stores the
    // text unparsed and without notification.
    if (!field || text.isEmpty())
        return;
    field->SetValue(text, false);
    field->SetChanged(1);
}

// --- hover, click and the pending-command timer ------------------------------------

void xfFieldViewport::OnMouseMove(int flags, int x, int y)
{
    (void)flags;
    (void)x;
    (void)y;
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    if (field->GetControlType() == 1 && !HasCommandMarks()) {
        xfFormatViewport* owner = GetOwnerFormatViewport();
        if (owner && owner->GetCurrentControl() == this)
            xfRefreshCmdSrvBar();
    }
    // Typing fields do not react to hovering.
    if (isEnabledInput())
        return;
    xfFormatModel* format = GetOwningFormat();
    xfJobModel* job = GetJob();
    if (!format || !job)
        return;
    const QString key = format->m_Name + field->m_Name;
    xf400UIEnvironmentControl* env = xfGetUIEnvironment();
    // Moves within one field stop here; otherwise each of them would restart the timer and it
    // would not run out while the mouse moves.
    if (env->m_clickSuppress || key == job->m_hoverKey)
        return;
    // Recorded for fields without marks too, so going from one field to another and back counts as
    // a new hover.
    job->m_hoverKey = key;
    if (HasCommandMarks()) {
        env->m_reentryFlag = 1;
        xfRefreshCmdSrvBar();
        StartPendingCommandTimer();
    }
}

int xfFieldViewport::OnLButtonUp(int x, int y)
{
    xf400UIEnvironmentControl* env = xfGetUIEnvironment();
    // A release at the recorded click point is ignored.
    if (env->m_lastClickPoint == QPoint(x, y))
        return 0;
    if (isEnabledInput())
        return 0;
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    xfJobModel* job = GetJob();
    if (!field || !format || !job)
        return 0;
    // A click on the field already hovered switches hover reactions off; a click on another field
    // switches them on and treats it as hovered at once.
    if (format->m_Name + field->m_Name == job->m_hoverKey) {
        env->m_clickSuppress = 1;
    } else {
        // Cleared before the call, since OnMouseMove returns early while the flag is set.
        env->m_clickSuppress = 0;
        OnMouseMove(0, x, y);
    }
    return 0;
}

void xfFieldViewport::StartPendingCommandTimer()
{
    // Dropping the old timer makes every start count the full period again.
    StopPendingCommandTimer();
    if (!m_window || m_pendingTimer)
        return;
    auto* timer = new QTimer(m_window);
    timer->setInterval(kPendingCommandPeriod);
    // The window is the connection's context, so the callback ends with the window.
    QObject::connect(timer, &QTimer::timeout, m_window, [this] { OnPendingCommandTimer(); });
    timer->start();
    m_pendingTimer = timer;
}

void xfFieldViewport::StopPendingCommandTimer()
{
    if (!m_pendingTimer)
        return;
    m_pendingTimer->stop();
    // OnPendingCommandTimer calls this from the timer's own timeout signal, where deleting it
    // directly would destroy the sender. Clearing the pointer makes IsPendingCommandTimerRunning
    // false at once.
    m_pendingTimer->deleteLater();
    m_pendingTimer.clear();
}

QFont xfFieldViewport::GetFieldFont(xfFormatViewport* format) const
{
    // The fonts are tried in order: the given format, the owner, the drawing style of the record's
    // library, and last font kind 8.
    if (!format)
        format = GetOwnerFormatViewport();
    if (format)
        return format->GetViewportFont();
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    if (xfFormatModel* record = GetRecordFormat()) {
        const xfDrawingStyle* style =
            xfGetEnvironment()->GetDrawingStyle(record->m_header[xfFormatModel::DisplayFileLibrary]);
        if (style)
            return drawing->GetFontByKind(style->m_fontSize);
    }
    return drawing->GetFontByKind(8);
}

void xfFieldViewport::SetClipSiblings(bool on)
{
    // Only switching off can be refused; without a field the type counts as 0 and only an embedded
    // viewport refuses.
    if (!on) {
        const xfFieldModel* field = GetFieldModel();
        const int type = field ? field->GetControlType() : 0;
        if (IsEmbedded() || type == 38 || type == 39)
            return;
    }
    m_clipSiblings = on;
}

void xfFieldViewport::setEditWindowStyle(xfFieldModel& field)
{
    // Bit 0x0008 forces upper case: a field that does not allow lower case gets 0x44010088.
    field.DefW().m_Style = 0x44010080u | (field.IsLowerCaseAllowed() ? 0u : 0x0008u);
}

void xfFieldViewport::CopyToClipboard()
{
    xfFieldModel* field = GetFieldModel();
    QWidget* window = GetWindow();
    // A value the screen does not show stays off the clipboard too.
    if (!field || !window || IsValueHidden())
        return;
    QString shown;
    // displayText gives what the edit shows, so an echo mode that masks the typing is respected.
    if (auto* line = qobject_cast<QLineEdit*>(window))
        shown = line->displayText();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(window))
        shown = text->toPlainText();
    else
        field->FormatValue(shown, field->GetValue(), -1);
    // The blanks that pad a host field to its length (and align a number)
    // are no part of the value: pasted elsewhere they would push the value
    // over the field's length or past a numeric field's check.
    shown = shown.trimmed();
    if (shown.isEmpty())
        return;
    // Trimming came first, so the limit counts from the first character that is not blank; of 5000
    // characters the first 4097 are kept.
    QGuiApplication::clipboard()->setText(shown.left(4097));
}

void xfFieldViewport::ShowDocumentLinkDetails()
{
    xfFieldModel* field = GetFieldModel();
    auto* format = field ? dynamic_cast<xfFormatModel*>(field->GetOwnerModel()) : nullptr;
    auto* session = format ? dynamic_cast<xfQuovane400Session*>(format->GetTopFormat()->GetSession()) : nullptr;
    // The field's value itself names the document here, not the link text of attribute 2202. With
    // another kind of session nothing happens.
    if (session)
        xfShowDocumentLinkDetails(session, field->GetValue(), GetWindow());
}
