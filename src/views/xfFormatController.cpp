// The format controller: messages, keys and commands of a form.
#include "views/xfFormatController.h"
#include "shell/core/xfTextSpeaker.h"

#include "controls/xfFieldViewport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"
#include "model/xfKeyAttributes.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModel.h"
#include "platform/VirtualKeys.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatViewport.h"
#include "views/xfPopupForm.h"
#include "bars/xfStatusBar.h"
#include "environment/ui/xfMainWindowAccessors.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

using namespace qv::platform;

QString xfNoHelpText()
{
    return QStringLiteral("Questa videata non prevede help (F1).");
}

// Does nothing when the main window's status bar is not an xfStatusBar.
void xfShowStatusNote(const QString& text)
{
    // The message pane's own text: a host message shown there keeps its
    // place, and the next screen clears the note.
    if (auto* bar = qobject_cast<xfStatusBar*>(xfGetStatusBar())) {
        bar->SetPaneText(0, text);
        bar->update();
    }
}

namespace {

constexpr int kFirstFunctionKeyCommand = 9001;
constexpr int kLastFunctionKeyCommand = 9024;
constexpr quint8 kShift = 0x01;
constexpr quint8 kCtrl = 0x02;

// Records the key on the format; the model turns it into the attention
// code that travels with the request.
void setAidKey(xfFormatModel* format, int virtualKey, quint8 modifiers)
{
    if (!format)
        return;
    int key = 0;
    // Maps by distance from F1: VK_F3 is VK_F1 + 2 and becomes Qt::Key_F1 + 2. A key outside this
    // chain records 0, which replaces the key noted by an earlier press.
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        key = Qt::Key_F1 + (virtualKey - VK_F1);
    else if (virtualKey == VK_RETURN)
        key = Qt::Key_Return;
    else if (virtualKey == VK_ESCAPE)
        key = Qt::Key_Escape;
    else if (virtualKey == VK_PRIOR)
        key = Qt::Key_PageUp;
    else if (virtualKey == VK_NEXT)
        key = Qt::Key_PageDown;
    format->SetEndKey(key, (modifiers & kShift) != 0);
}

bool isFormatModel(const xfBaseModel* model)
{
    return model && model->GetKind() == xfBaseModel::FormatModel;
}


} // namespace

xfFormatController::xfFormatController() = default;

xfFormatController::~xfFormatController()
{
    if (m_watched)
        m_watched->removeEventFilter(this);
}

// The filter is taken off the old window before a new one is chosen, so the controller listens to
// one window at most. With a null or embedded viewport it watches none and relies on the owner's
// controller to pass messages on.
void xfFormatController::SetViewport(xfBaseViewport* viewport)
{
    xfViewportController::SetViewport(viewport);
    if (m_watched) {
        m_watched->removeEventFilter(this);
        m_watched = nullptr;
    }
    // Embedded viewports draw into their owner's window, whose controller
    // watches it and hands their posted messages to them.
    if (viewport && !viewport->IsEmbedded() && viewport->GetWindow()) {
        m_watched = viewport->GetWindow();
        m_watched->installEventFilter(this);
        connect(m_watched, &QObject::destroyed, this, [this] { m_watched = nullptr; });
    }
}

xfFormatViewport* xfFormatController::GetFormatViewport() const
{
    return dynamic_cast<xfFormatViewport*>(m_viewport);
}

// Null when the controller's model is of another kind; rootFormat and job build on this and return
// null as well, so callers test the result.
xfFormatModel* xfFormatController::GetFormat() const
{
    return isFormatModel(m_model) ? dynamic_cast<xfFormatModel*>(m_model) : nullptr;
}

xfFormatModel* xfFormatController::rootFormat() const
{
    xfFormatModel* format = GetFormat();
    return format ? format->GetTopFormat() : nullptr;
}

xfJobModel* xfFormatController::job() const
{
    xfFormatModel* format = GetFormat();
    return format ? dynamic_cast<xfJobModel*>(format->GetJobModelLink()) : nullptr;
}

// --- Qt entries ----------------------------------------------------------------------

bool xfPreTranslateFormMessage(xfFormatViewport& root, const xfViewportMessage& message)
{
    // With Ctrl held, the listed codes skip the shift filter only; FilterKeyMessage and
    // PreTranslateMessage still see them. The three stages run in this order and the first one
    // that takes the message ends the chain.
    if (message.message == xfWM_KEYDOWN) {
        const int code = int(message.wParam);
        const bool copyPaste = (message.modifiers & kCtrl)
                               && (code == 67 || code == 86 || code == 88 || code == 99 || code == 118 || code == 120);
        if (!copyPaste) {
            xfFormatModel* format = root.GetFormatModel();
            auto* job = format ? dynamic_cast<xfJobModel*>(format->GetJobModelLink()) : nullptr;
            if (xfFormatViewport::FilterKeyByShift(&root, code, message.ShiftDown(), job))
                return true;
        }
    }
    if (root.FilterKeyMessage(message))
        return true;
    return root.PreTranslateMessage(message) != 0;
}

// Entry for events of a single control. True means the message was consumed here, false leaves the
// event to the control. Keys pass through the form window's viewport first and reach
// HandleControlMessage only if neither the form nor the field claims them.
bool xfFormatController::RouteControlMessage(QEvent* event, xfBaseViewport* field)
{
    xfViewportMessage message;
    if (!xfMessageFromEvent(event, message))
        return false;
    // Mouse messages of a control reach it through its own route only: Qt
    // gives them to the control, not to the form around it.
    xfFormatViewport* viewport = GetFormatViewport();
    if (viewport && message.IsKey()) {
        xfFormatViewport* root = viewport->GetFormWindowViewport();
        if (xfPreTranslateFormMessage(*root, message))
            return true;
        auto* rootController = dynamic_cast<xfFormatController*>(root->GetController());
        if (rootController && rootController->FieldKeepsKey(message, field))
            return false; // the field's own window takes it unchanged
    }
    return HandleControlMessage(message, field) != 0;
}

void xfFormatController::OnViewportTimer(xfBaseViewport* target)
{
    xfFormatViewport* viewport = GetFormatViewport();
    // Starts at the root viewport, whereas DispatchToViewport starts at this controller's own. The
    // target travels as a number in the message.
    if (viewport)
        viewport->GetRootViewport()->DispatchToSubformats(xfWM_TIMER, qintptr(target), 0, 0);
}

xfFormatController* xfFormatController::controllerOf(xfBaseViewport* poster) const
{
    xfFormatViewport* viewport = GetFormatViewport();
    // A message without a poster, or posted by the own viewport, is handled by this controller
    // itself.
    if (!poster || !viewport || poster == viewport)
        return const_cast<xfFormatController*>(this);
    // Only a viewport still in this tree is asked: a posted message may
    // outlive the sub-format that posted it.
    std::vector<xfFormatViewport*> pending{viewport};
    while (!pending.empty()) {
        xfFormatViewport* v = pending.back();
        pending.pop_back();
        for (int i = 0; i < v->GetComponentCount(); ++i) {
            auto* sub = dynamic_cast<xfFormatViewport*>(v->GetComponent(i));
            if (!sub)
                continue;
            // The poster is compared as an address and not dereferenced, since it may already be
            // deleted. Its controller is fetched through the live tree, and a poster not found
            // there yields null, upon which eventFilter drops the message.
            if (sub == poster)
                return dynamic_cast<xfFormatController*>(sub->GetController());
            pending.push_back(sub);
        }
    }
    return nullptr;
}

// Serves two kinds of event on the watched window: messages posted by viewports, which go to the
// poster's controller, and raw keys and mouse events, which go through the form's translation
// chain. Everything else passes by unhandled.
bool xfFormatController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_watched || !event)
        return false;
    if (event->type() == xfWindowMessageEvent::EventType()) {
        auto* posted = static_cast<xfWindowMessageEvent*>(event);
        xfFormatController* target = controllerOf(posted->m_viewport);
        if (!target)
            return true; // its viewport is gone
        // The command id sits in the low 16 bits of wParam and the notification code in the next
        // 16: 0x00012328 splits into id 9000 and code 1.
        if (posted->m_message == xfWM_COMMAND)
            return target->OnCommand(int(posted->m_wParam & 0xFFFF), int((posted->m_wParam >> 16) & 0xFFFF)) != 0;
        xfViewportMessage message;
        message.message = posted->m_message;
        message.wParam = posted->m_wParam;
        message.lParam = posted->m_lParam;
        return target->OnViewportWndMsg(message) != 0;
    }
    auto* window = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key of a control reached the control's own route first.
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != window && window->isAncestorOf(focus))
            return false;
        break;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // A child widget under the pointer gets the event through its own route; handling it here
        // too would process one click twice.
        if (window->childAt(mouse->position().toPoint()))
            return false;
        break;
    }
    default:
        return false;
    }
    xfViewportMessage message;
    xfFormatViewport* viewport = GetFormatViewport();
    if (!viewport || !xfMessageFromEvent(event, message))
        return false;
    return xfPreTranslateFormMessage(*viewport->GetFormWindowViewport(), message);
}

// --- messages -------------------------------------------------------------------------

int xfFormatController::PreTranslateMessage(const xfViewportMessage& message)
{
    xfFormatViewport* viewport = GetFormatViewport();
    const int code = int(message.wParam);
    if (message.message == xfWM_SYSKEYDOWN) {
        if (code == 'Q' && viewport) {
            xfFormatViewport* root = viewport->GetRootViewport();
            // The flag stays up while the defaults are applied, the current control is set and the
            // focus moves. This branch has a single exit, so a return added in between would have
            // to lower it again.
            root->m_defaultsInProgress = 1;
            root->ApplyFieldDefaults();
            root->SetCurrentControl();
            QWidget* window = root->GetWindow();
            QWidget* focus = QApplication::focusWidget();
            // The form window takes the focus only when no popup is active and no control inside
            // it has the focus already; otherwise this would pull the focus away from the control
            // the user should land on.
            if (window && !root->HasActivePopup() && !(focus && window->isAncestorOf(focus)))
                window->setFocus(Qt::OtherFocusReason);
            root->m_defaultsInProgress = 0;
            return 1;
        }
        if (code == 'T') {
            QString title;
            xfFormInterface* form = viewport ? viewport->GetFormInterface() : nullptr;
            // The title stays empty when the viewport has no form or the form has no window;
            // SpeakText is called all the same.
            if (QWidget* window = form ? form->GetFormWindow() : nullptr)
                title = window->window()->windowTitle();
            SpeakText(title, true);
            return 1;
        }
        switch (code) {
        // These four keys count as taken even on a screen without a subfile, because
        // SendSubfileMessage reports nothing back.
        case VK_HOME: SendSubfileMessage(9232); return 1;
        case VK_END: SendSubfileMessage(9233); return 1;
        case VK_NEXT: SendSubfileMessage(9234); return 1;
        case VK_PRIOR: SendSubfileMessage(9235); return 1;
        default: break;
        }
    }
    if (FieldKeepsKey(message)) {
        // Browser and large-object fields take Enter themselves; Tab leaves
        // them for the next (Shift: previous) control.
        if (message.message == xfWM_KEYDOWN && code == VK_TAB) {
            // FieldKeepsKey is true only when there is a format viewport, so the pointer needs no
            // test of its own here. The key-up of Tab, and Enter in both directions, fall through
            // to the 0 below.
            if (xfFormInterface* form = viewport->GetFormInterface()) {
                if (message.ShiftDown())
                    form->MoveToPreviousControl();
                else
                    form->MoveToNextControl();
            }
            return 1;
        }
        return 0;
    }
    if (message.IsMouse() || message.IsKey())
        return OnViewportWndMsg(message);
    return 0;
}

// Applies to Enter and Tab alone, pressed or released, while the job's cursor is on a field of
// control type 57, of data type '6' or with a name starting "QLOB_". When the sending viewport is
// given it must also be the one holding the cursor; a null sender skips that test.
bool xfFormatController::FieldKeepsKey(const xfViewportMessage& message, const xfBaseViewport* from) const
{
    const int code = int(message.wParam);
    if ((message.message != xfWM_KEYDOWN && message.message != xfWM_KEYUP) || (code != VK_RETURN && code != VK_TAB)
        || !GetFormatViewport() || !GetFormat())
        return false;
    xfJobModel* j = job();
    if (!j || (from && from != j->GetCursorViewport()))
        return false;
    xfFieldModel* current = j->GetCursorField();
    return current
           && (current->GetControlType() == 57 || current->Def().m_DataType == QLatin1Char('6')
               || current->m_Name.startsWith(QLatin1String("QLOB_")));
}

int xfFormatController::HandleControlMessage(const xfViewportMessage& message, xfBaseViewport* field)
{
    if (message.IsMouse())
        return OnMouseEvent(message, field);
    switch (message.message) {
    case xfWM_KEYDOWN:
    case xfWM_KEYUP:
    case xfWM_CHAR:
    case xfWM_SYSKEYDOWN:
        return KeyboardEventHandler(message, field);
    case xfWM_VSCROLL:
        // The cast gives null for a sender that is not a field viewport, so OnVScroll has to
        // accept a null field.
        return OnVScroll(message.message, int(message.wParam), dynamic_cast<xfFieldViewport*>(field));
    default:
        return 0;
    }
}

int xfFormatController::OnViewportWndMsg(const xfViewportMessage& message)
{
    constexpr unsigned kSynchronizeMessage = xfPopupForm::kSynchronizeMessage;
    // A message that arrives while another is being handled here, for example from a nested event
    // loop, is refused with 0 instead of being run inside the first.
    if (m_inWndMsg)
        return 0;
    m_inWndMsg = 1;
    // A key can end this controller's own window (an answer that rebuilds
    // the screen removes the popup it belongs to): nothing of it is touched
    // once it is gone.
    QPointer<xfFormatController> self(this);
    int result = 0;
    if (message.IsMouse())
        result = OnMouseEvent(message, nullptr);
    else if (message.IsKey())
        result = KeyboardEventHandler(message, nullptr);
    else if (message.message == xfWM_TIMER)
        result = DispatchToViewport(message.message, message.wParam, message.lParam, 0);
    else if (message.message == kSynchronizeMessage) {
        // A synchronisation the environment posted to this screen's views.
        if (xfFormatViewport* viewport = GetFormatViewport(); viewport && message.lParam)
            viewport->OnSynchronize(reinterpret_cast<xfSyncInfo*>(message.lParam));
        result = 1;
    }
    // The QPointer turns null when the controller is destroyed during the handling; writing the
    // guard then would touch freed memory.
    if (self)
        m_inWndMsg = 0;
    return result;
}

int xfFormatController::OnMouseEvent(const xfViewportMessage& message, xfBaseViewport* field)
{
    xfFormatViewport* viewport = GetFormatViewport();
    if (!viewport)
        return 0;
    const QPoint point = message.screenPoint;
    xfBaseViewport* component = field;
    // Without a given field the target is looked up under the pointer, in form coordinates. With
    // the form scrolled down by 40, a click 10 pixels below the window's top edge is looked up at
    // y 50. The handlers below still receive screen coordinates.
    if (!component && viewport->GetWindow()) {
        QPoint local = viewport->GetWindow()->mapFromGlobal(point);
        const QPoint offset = viewport->GetScrollOffset();
        if (offset.x() > 0)
            local.rx() += offset.x();
        if (offset.y() > 0)
            local.ry() += offset.y();
        component = viewport->ComponentFromPoint(local);
    }
    const int x = point.x();
    const int y = point.y();
    // Remembered for OnCmdMsg, which falls back on it when the viewport has no context-menu point.
    if (message.message == xfWM_LBUTTONDOWN || message.message == xfWM_RBUTTONDOWN)
        m_lastClick = point;
    // The screen's own viewport (or its popup's) tracks a drag: a field of a
    // sub-format drawn into it is dragged from there.
    xfFormatViewport* tracker = viewport->GetFormWindowViewport();
    switch (message.message) {
    case xfWM_MOUSEMOVE:
        if (component)
            component->OnMouseMove(int(message.wParam), x, y);
        tracker->OnMouseMove(int(message.wParam), x, y);
        return 0;
    case xfWM_LBUTTONDOWN:
        // The press goes to the tracker alone. Moves and the release go to both, component first,
        // so that a drag can be followed across fields.
        tracker->OnLButtonDown(x, y);
        return 0;
    case xfWM_LBUTTONUP: {
        // The component's answer is what the caller gets; the tracker is told of the release
        // whatever that answer is.
        const int result = component ? component->OnLButtonUp(x, y) : 0;
        tracker->OnLButtonUp(x, y);
        return result;
    }
    case xfWM_LBUTTONDBLCLK:
        if (!component)
            return 0;
        component->OnLButtonDblClk(x, y);
        return 1;
    case xfWM_RBUTTONDOWN:
        if (component) {
            // The focus moves before the menu opens, so that the menu's commands find the clicked
            // field as the focused one.
            if (QWidget* window = component->GetWindow())
                window->setFocus(Qt::MouseFocusReason);
            return component->ShowContextMenu(x, y);
        }
        return viewport->ShowContextMenu(x, y);
    default:
        return 0;
    }
}

// Turns a pressed key into a row move, a page move or a submit. 1 means the key was taken, 0 that
// others may still use it. The aid key is recorded before anything else is decided, so it is noted
// even for keys that end up doing nothing, such as Escape.
int xfFormatController::KeyboardEventHandler(const xfViewportMessage& message, xfBaseViewport* field)
{
    xfFormatModel* format = GetFormat();
    const quint8 modifiers = message.modifiers;
    const int code = int(message.wParam);
    if (format && format->m_Type != 2)
        EndSubfileWheelScrolling();
    const bool down = message.message == xfWM_KEYDOWN || message.message == xfWM_SYSKEYDOWN;
    if (!down || !format) {
        // Neither the desktop's help nor its menu bar reacts to F1 and F10.
        if ((message.message == xfWM_KEYUP || message.message == xfWM_SYSKEYUP) && (code == VK_F1 || code == VK_F10))
            return 1;
        return 0;
    }
    setAidKey(format->GetTopFormat(), code, modifiers);
    xfFormatViewport* viewport = GetFormatViewport();
    // A sub-format drawn into its form's window sends no screen of its own:
    // its keys (a subfile's Enter reaches its control record's viewport)
    // are the form window's.
    if (viewport && (format->m_Name.startsWith(QLatin1String("DSF_")) || viewport->IsEmbedded())) {
        xfFormatViewport* root = viewport->GetFormWindowViewport();
        // The form window's own viewport must not forward to itself: the comparison with viewport
        // is what ends this recursion.
        auto* rootController = root != viewport ? dynamic_cast<xfFormatController*>(root->GetController()) : nullptr;
        if (rootController)
            return rootController->KeyboardEventHandler(message, field);
    }
    switch (code) {
    case VK_RETURN:
        OnEnterKey();
        return 1;
    case VK_ESCAPE:
        return 1;
    case VK_PRIOR:
        return OnPageUp();
    case VK_NEXT:
        return OnPageDown();
    case VK_UP:
        return navigateRows(field, false);
    case VK_DOWN:
        return navigateRows(field, true);
    case VK_BROWSER_REFRESH:
        OnRefreshKey();
        return 1;
    default:
        break;
    }
    // F13 to F24 are not looked up here although setAidKey knows them; the upper twelve function
    // commands are expressed as Shift with F1 to F12, as in OnFunctionKeyCommand.
    if (code < VK_F1 || code > VK_F12)
        return 0;
    xfFormatModel* current = nullptr;
    // Function keys are looked up under 5000 plus the virtual key code: F3 has code 114 and is
    // searched as 5114. A null current afterwards means there is no master record, and the key is
    // swallowed.
    xfKeyAttributes* key = FindActiveKey(5000 + code, modifiers, current);
    if (!current)
        return 1;
    if (!key) {
        int handled = viewport ? viewport->OnUnhandledFunctionKey(code, modifiers) : 0;
        // The field the user is on may have help of its own.
        xfBaseViewport* current = field ? field : (viewport ? viewport->GetCurrentControl() : nullptr);
        if (!handled && current && current != viewport)
            handled = current->OnUnhandledFunctionKey(code, modifiers);
        // F1 where neither the screen nor the field has help: the user learns
        // it, rather than pressing a key that seems dead.
        if (!handled && code == VK_F1 && modifiers == 0)
            xfShowStatusNote(xfNoHelpText());
        return 1;
    }
    // The key's assignments are applied to the master record before its event is looked at, so a
    // key that does not submit can still change values. If they cannot be applied, nothing is
    // sent.
    if (!current->ApplyKeyAssignments(key->m_keyList))
        return 1;
    if (key->m_event != QLatin1String("SUBMIT"))
        return 1;
    xfFormatModel* root = format->GetTopFormat();
    // Only a status of 0 is replaced, so one set earlier survives until the request.
    if (root->m_pendingStatus == 0)
        root->m_pendingStatus = 2;
    return Submit(5000 + code, modifiers, key->m_commandAttention);
}

int xfFormatController::DispatchToViewport(unsigned message, qintptr target, qintptr a, qintptr b)
{
    xfFormatViewport* viewport = GetFormatViewport();
    return viewport ? viewport->DispatchToSubformats(message, target, a, b) : 0;
}

int xfFormatController::OnToolTipText(int controlId)
{
    xfFormatViewport* viewport = GetFormatViewport();
    if (!controlId || !viewport)
        return 0;
    return viewport->FindVisibleComponent(controlId) ? 1 : 0;
}

// --- key definitions -----------------------------------------------------------------

bool xfFormatController::isKeyActive(const xfKeyAttributes& key, xfFormatModel& record)
{
    if (key.m_condition == QLatin1String("*DIS"))
        return false;
    if (key.m_condition.isEmpty())
        return true;
    const xfInd99Model* indicators = record.GetIndicators();
    return indicators && indicators->EvaluateCondition(key.m_condition);
}

xfFormatModel* xfFormatController::currentRecord() const
{
    // The answer's header, with the master record's name, is kept on the
    // root format of the display file.
    xfFormatModel* root = rootFormat();
    return root ? root->FindFormatByName(root->m_header[xfFormatModel::MasterFormatName]) : nullptr;
}

// The master record's definition comes first, then those of the other formats in member order,
// provided they are in the answer, not hidden and not windows. current remains the master record
// even when the key is found in another format, so callers apply the assignments there. A null
// result with a non-null current means that no active key exists.
xfKeyAttributes* xfFormatController::FindActiveKey(int key, quint8 modifiers, xfFormatModel*& current) const
{
    current = currentRecord();
    if (!current)
        return nullptr;
    if (xfKeyAttributes* found = current->FindKeyAttribute(key, modifiers); found && isKeyActive(*found, *current))
        return found;
    xfFormatModel* root = rootFormat();
    for (xfBaseModel* member : root->GetMembers()) {
        auto* child = isFormatModel(member) ? dynamic_cast<xfFormatModel*>(member) : nullptr;
        if (!child || child->IsHidden() || child->m_isWindow || !root->IsFormatInAnswer(child->m_Name))
            continue;
        if (xfKeyAttributes* found = child->FindKeyAttribute(key, modifiers); found && isKeyActive(*found, *child))
            return found;
    }
    return nullptr;
}

int xfFormatController::OnFunctionKeyCommand(int id, int& handled)
{
    // Stays 0 unless the key reaches Submit, which tells OnCommand to offer the id to OnCmdMsg
    // instead of trusting the return value.
    handled = 0;
    xfFormatModel* format = GetFormat();
    if (!format || id < kFirstFunctionKeyCommand || id > kLastFunctionKeyCommand)
        return 0;
    xfTraceFormat("OnCommand() - FMT = %s", qPrintable(format->m_Name));
    // Ids 9001 to 9012 are F1 to F12 and 9013 to 9024 the same keys with Shift. Id 9015 gives n =
    // 2 with Shift, hence key 5114, the number KeyboardEventHandler builds for F3.
    const int n = id <= 9012 ? id - 9001 : id - 9013;
    const quint8 modifiers = id > 9012 ? kShift : 0;
    const int key = 5112 + n;
    xfFormatModel* current = nullptr;
    xfKeyAttributes* found = FindActiveKey(key, modifiers, current);
    if (!found || !current->ApplyKeyAssignments(found->m_keyList) || found->m_event != QLatin1String("SUBMIT"))
        return 0;
    xfFormatModel* root = format->GetTopFormat();
    if (root->m_pendingStatus == 0)
        root->m_pendingStatus = 2;
    // A command arrives without a key press, so the aid key that KeyboardEventHandler would have
    // recorded is set here, before the submit reads the format.
    setAidKey(root, VK_F1 + n, modifiers);
    handled = 1;
    return Submit(key, modifiers, found->m_commandAttention);
}

int xfFormatController::OnEnterKey()
{
    const int result = Submit(VK_RETURN, 0, 0);
    // Auto-Enter 999 on the new screen asks for one more Enter at once.
    xfJobModel* j = result ? job() : nullptr;
    if (j && j->m_statusFormat && j->m_statusFormat->m_attribute605 == 999) {
        // Cleared before the repeated Enter, so the recursion goes on only if a later answer sets
        // 999 again. The caller receives the result of the first submit.
        j->m_statusFormat->m_attribute605 = 0;
        OnEnterKey();
    }
    return result;
}

int xfFormatController::OnRefreshKey()
{
    return Submit(VK_BROWSER_REFRESH, 0, 0);
}

// --- rows --------------------------------------------------------------------------------

int xfFormatController::navigateRows(xfBaseViewport* field, bool down)
{
    xfFormatViewport* viewport = GetFormatViewport();
    xfFormatModel* format = GetFormat();
    // Subfile formats (type 2) and messages without a field are left alone, so the arrow key stays
    // free for other handling.
    if (!viewport || !format || format->m_Type == 2 || !field)
        return 0;
    auto* model = field->GetKind() == xfBaseViewport::FieldViewport ? dynamic_cast<xfFieldModel*>(field->GetModel())
                                                                    : nullptr;
    if (!model || model->GetControlType() == 45 || model->GetControlType() == 48)
        return 0; // multi-line edits keep their arrows
    xfFormatModel* owner = format->GetTopFormat();
    const int left = model->GetPixelRect().left;
    const unsigned order = unsigned(model->GetRangeWord());
    // The search state lives on the top format and is reset once, before the first search. The
    // starting left edge is stored with it.
    owner->m_navBestOrder = 0;
    owner->m_navBestRow = 0;
    owner->m_navBestLeft = left;
    xfFormatViewport* root = viewport->GetRootViewport();
    const int row = format->GetY() + model->GetYPos() - 1;
    auto search = [&](xfFormatViewport* in) {
        return down ? in->FindControlBelow(row, left, order) : in->FindControlAbove(row, left, order);
    };
    if (xfBaseViewport* hit = search(root)) {
        root->GotoControl(hit->GetWindow());
        return 1;
    }
    int result = 0;
    // Reached only when the root viewport has no hit. Popups that do not contain this controller's
    // format are skipped, so the cursor does not jump into an unrelated window.
    for (int i = 0; i < root->GetMovableComponentCount(); ++i) {
        xfFormatViewport* popup = root->GetMovableComponent(i);
        xfFormatModel* popupFormat = popup ? popup->GetFormatModel() : nullptr;
        if (!popupFormat || !popupFormat->FindFormat(format->m_Name))
            continue;
        if (xfBaseViewport* hit = search(popup)) {
            root->GotoControl(hit->GetWindow());
            result = 1;
        }
    }
    return result;
}

// --- commands ------------------------------------------------------------------------

int xfFormatController::OnCommand(int id, int code)
{
    xfFormatViewport* viewport = GetFormatViewport();
    if (code != 0)
        return OnCmdMsg(id, code);
    if (id == 9000) {
        Submit(-1, 0, 0);
        return 1;
    }
    if (id >= kFirstFunctionKeyCommand && id <= kLastFunctionKeyCommand) {
        int handled = 0;
        const int result = OnFunctionKeyCommand(id, handled);
        return handled ? result : OnCmdMsg(id, code);
    }
    if (id == 9029 && viewport) {
        // The window definition kept beside the program opens over the
        // viewport's owner (the screen under a popup), or the viewport.
        auto* owner = dynamic_cast<xfFormatViewport*>(viewport->GetOwner());
        if (xf400EnvironmentControl* env = xfGetEnvironment())
            (owner ? owner : viewport)
                ->CreateMovableComponentFromFile(QDir(env->GetProgramDirectory()).filePath(QStringLiteral("qvwindow.xml")));
        return 1;
    }
    if (id == 9208 && viewport) {
        viewport->ShowVideoCustomization();
        return 1;
    }
    if (id == 9209 && viewport) {
        viewport->ManageFieldDefaults();
        return 1;
    }
    // The whole range from 15000 to 15999 belongs to toolbar commands and is reported as taken
    // even without a viewport.
    if (id >= 15000 && id <= 15999) {
        if (viewport)
            viewport->ExecuteToolbarCommand(id);
        return 1;
    }
    return OnCmdMsg(id, code);
}

int xfFormatController::OnCmdMsg(int id, int code)
{
    // Refuses a command issued while another is still running, for instance from a dialog that the
    // first one opened.
    if (m_inCmdMsg)
        return 0;
    m_inCmdMsg = 1;
    int result = 0;
    xfFormatViewport* viewport = GetFormatViewport();
    // The design commands act where the format menu was opened.
    const QPoint click = viewport && viewport->GetLastContextPoint().x() >= 0 ? viewport->GetLastContextPoint()
                                                                              : m_lastClick;
    if (code == 0 && viewport) {
        // Assumes the id is taken; only the last branch withdraws that. Id 1 matches no branch and
        // so counts as taken without any action, while 9269 without a format falls through to the
        // last branch and returns 0.
        result = 1;
        if (id == 9041) {
            // the format's Properties entry is taken
        } else if (id == 9207 || id == 9211) {
            viewport->ShowHelp(id == 9211 ? 1 : 0);
        } else if (id >= 9212 && id <= 9217) {
            ScrollViewToOrigin(viewport);
            // The command id itself is passed on as the size choice, so SetFontSize has to
            // understand the ids 9212 to 9217.
            viewport->SetFontSize(id);
        } else if (id == 9252) {
            viewport->SetFormatPosition(click.x(), click.y());
        } else if (id == 9254) {
            viewport->ResetTitles(click.x(), click.y());
        } else if (id == 9255) {
            viewport->ResetCommands(click.x(), click.y());
        } else if (id == 9256) {
            viewport->ResetOptions(click.x(), click.y());
        } else if (id == 9257) {
            viewport->ResetIgnoredFields(click.x(), click.y());
        } else if (id == 9269 && GetFormat()) {
            xfFormatModel* root = GetFormat()->GetTopFormat();
            root->SetUserSettingOn(!root->IsUserSettingOn());
        } else if (id != 1) {
            result = 0;
        }
    } else if (id == 1) {
        result = 1;
    }
    m_inCmdMsg = 0;
    return result;
}

void xfFormatController::ScrollViewToOrigin(xfFormatViewport* viewport)
{
    // Before fonts change and new formats show, a scrolled form goes back
    // to its origin.
    if (!viewport)
        return;
    const QPoint offset = viewport->GetScrollOffset();
    if (offset.x() > 0 || offset.y() > 0)
        viewport->ScrollToOrigin();
}

void xfFormatController::EndSubfileWheelScrolling()
{
    xfFormatViewport* viewport = GetFormatViewport();
    xfFormatModel* root = rootFormat();
    if (!viewport || !root)
        return;
    // Walks the formats named in the answer, not the viewport's components. A name that has no
    // component gives a null model, which isFormatModel rejects, and that same test makes the
    // static_cast below valid.
    for (const QString& name : root->m_answerFormats) {
        xfBaseViewport* component = viewport->FindComponentByName(name);
        xfBaseModel* model = component ? component->GetModel() : nullptr;
        if (isFormatModel(model) && static_cast<xfFormatModel*>(model)->m_Type == 2)
            EndWheelScrolling(component);
    }
}

// --- operations of other works: quiet until they are filled -----------------------------

void xfFormatController::SpeakText(const QString& text, bool repeat)
{
    xfSpeakText(text, repeat ? 1 : 0);
}

void xfFormatController::SendSubfileMessage(int id)
{
    // The subfile of the screen: the controller's own format when it is a
    // subfile, else the first shown subfile format of the job's window
    // format or, without one, of the format's screen.
    xfFormatModel* format = GetFormat();
    if (!format)
        return;
    xfSubfileModel* target = dynamic_cast<xfSubfileModel*>(format);
    if (!target) {
        auto* job = dynamic_cast<xfJobModel*>(format->GetJobModelLink());
        xfFormatModel* screen = job && job->GetWindowFormat() ? job->GetWindowFormat() : format->GetTopFormat();
        // The loop ends at the first subfile that qualifies, so with several on one screen the
        // earliest member gets the message.
        for (qsizetype i = 0; screen && !target && i < screen->GetMembers().GetCount(); ++i) {
            auto* subfile = dynamic_cast<xfSubfileModel*>(screen->GetMembers().GetAt(i));
            // A subfile the screen names as shown, or one on show.
            if (subfile && (screen->IsShownFormatName(subfile->m_Name) || subfile->IsVisible()))
                target = subfile;
        }
    }
    if (!target)
        return;
    // The message lives on the stack, so observers may use it during the call but must not keep
    // its address.
    xfSubfileMessage message(id);
    target->UpdateAllObservers(nullptr, &message);
}

void xfFormatController::EndWheelScrolling(xfBaseViewport* component)
{
    (void)component;
}
