// The popup of a window record: creation, placement, caption, keys and
// closing.
#include "views/xfPopupForm.h"

#include "controls/xfEditControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "model/xfAttribute.h"
#include "model/xfAttributeList.h"
#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"
#include "shell/xfDrawingAndFormatting.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfChildFrame.h"
#include "shell/xfFormView.h"
#include "subfile/xfSubfileControl.h"
#include "views/xfPopupServices.h"
#include "views/xfViewportEvents.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

namespace {

constexpr int kCaptionAttribute = 2172;

bool isWindowRecord(const xfBaseViewport* viewport)
{
    auto* format = viewport ? dynamic_cast<xfFormatModel*>(viewport->GetModel()) : nullptr;
    return format && format->m_Type == 6;
}

// The format that holds the cursor in `job`: the format of its active
// viewport, else its current format.
xfFormatModel* activeFormat(xfJobModel* job)
{
    if (!job)
        return nullptr;
    xfViewportPlace place;
    if (job->GetActiveViewport() && xfGetJobViewportServices().Describe(job->GetActiveViewport(), place) && place.format)
        return place.format;
    return job->m_currentFormat;
}

xfPopupServices g_quietServices;
xfPopupServices* g_services = nullptr;
// Tab between its press and its release, as the popups' key filter saw it.
bool g_tabHeld = false;
// The X key code of Tab: learnt from the first Tab Qt delivers; 23 is Tab's
// on the evdev keyboards of every X server until then.
quint32 g_tabKeyCode = 23;

// The X server's key events before Qt makes key events of them: a key
// event's first byte is its kind (2 press, 3 release; the top bit marks a
// sent event), the second its key code.
class TabKeyWatch : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        const auto* bytes = static_cast<const quint8*>(message);
        const int kind = bytes[0] & 0x7f;
        if ((kind == 2 || kind == 3) && bytes[1] == g_tabKeyCode)
            g_tabHeld = kind == 2;
        return false;
    }
};

} // namespace

xfPopupServices& xfGetPopupServices()
{
    return g_services ? *g_services : g_quietServices;
}

void xfSetPopupServices(xfPopupServices* services)
{
    g_services = services;
}

QRect xfPlacePopupRect(QRect rect, const QSize& screen, const QRect& ownerClient, const QRect& frameClient,
                       bool& adjusted)
{
    // QRect's right() and bottom() are inclusive: the edges below are the
    // exclusive ones.
    const auto right = [&] { return rect.left() + rect.width(); };
    const auto bottom = [&] { return rect.top() + rect.height(); };
    if (right() > screen.width()) {
        adjusted = true;
        rect.moveLeft(ownerClient.left());
        if (right() > screen.width())
            rect.moveLeft(rect.left() - (right() - screen.width()));
    }
    if (bottom() > screen.height()) {
        adjusted = true;
        rect.moveTop(ownerClient.top() + ownerClient.height() - rect.height());
    }
    if (!frameClient.isNull() && bottom() > frameClient.top() + frameClient.height()) {
        rect.moveTop(frameClient.top() + frameClient.height() - rect.height());
        adjusted = true;
    }
    if (adjusted) {
        if (rect.left() < 0)
            rect.moveLeft(0);
        if (rect.top() < 0)
            rect.moveTop(0);
    }
    return rect;
}

QString xfPopupCaption(xfFormatModel* window, bool& anyCaption)
{
    anyCaption = false;
    QString caption;
    if (!window)
        return caption;
    for (xfBaseModel* member : window->GetMembers()) {
        auto* record = dynamic_cast<xfFormatModel*>(member);
        if (!record || !window->IsFormatInAnswer(record->m_Name))
            continue;
        const xfAttributeList& attributes = record->GetAttributes();
        for (qsizetype i = 0; i < attributes.GetSize(); ++i) {
            const xfAttribute* attribute = attributes.GetAt(i);
            if (!attribute || attribute->m_identifier != kCaptionAttribute)
                continue;
            anyCaption = true;
            QString condition, value, event;
            attribute->SplitRule(condition, value, event);
            if (!condition.isEmpty() && !record->GetConditionIndicators().EvaluateCondition(condition))
                continue;
            if (value.left(6).toUpper() == QLatin1String("*FKEY:"))
                break;
            if (value.startsWith(QLatin1Char('&'))) {
                // Field names may be kept without their record's prefix.
                const QString name = value.mid(1).trimmed();
                xfBaseModel* field = record->FindField(name, false);
                if (!field && name.startsWith(record->m_Name) && name.size() > record->m_Name.size())
                    field = record->FindField(name.mid(record->m_Name.size()), false);
                caption = field ? field->GetValueText() : QString();
            } else {
                caption = value;
            }
            break;
        }
    }
    return caption;
}

bool xfTranslateKeypadDecimal(QObject* receiver, QKeyEvent* key)
{
    if (!xfCurrentSessionConfig().QVENPTV || !(key->modifiers() & Qt::KeypadModifier))
        return false;
    if (key->key() != Qt::Key_Period && key->key() != Qt::Key_Comma && key->key() != Qt::Key_Delete)
        return false;
    if (key->text() == QLatin1String(","))
        return false;
    QKeyEvent comma(key->type(), Qt::Key_Comma, key->modifiers() & ~Qt::KeypadModifier, QStringLiteral(","),
                    key->isAutoRepeat(), ushort(key->count()));
    QApplication::sendEvent(receiver, &comma);
    return true;
}

QColor xfPopupBackground(const xfFormatModel* window)
{
    if (!window)
        return QColor();
    const quint32 back = window->GetBackColor();
    if (back == xfGetStyleColourSource().SystemColour(xfColBtnFace))
        return QColor();
    return QColor(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF));
}

xfPopupForm::xfPopupForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("popupForm"));
    setModal(false);
    setSizeGripEnabled(false);
    // The popup is a drop target for its fields.
    setAcceptDrops(true);
    // Keys of the popup's controls pass here first.
    qApp->installEventFilter(this);
}

xfPopupForm::~xfPopupForm()
{
    m_destroying = true;
    qApp->removeEventFilter(this);
    if (m_windowFormat && GetModel() == m_windowFormat)
        m_windowFormat->m_shownInWindow = 0;
    if (m_ownsModel && m_windowFormat) {
        // Destroyed without CloseViewport (with its parent window): the
        // popup's own display-file model still goes with it, once nothing
        // of the popup observes it.
        xfFormatModel* top = m_windowFormat->GetTopFormat();
        m_windowFormat = nullptr;
        m_ownsModel = 0;
        RemoveMovableComponents();
        DisconnectModel();
        DestroyComponents();
        std::unique_ptr<xfFormatModel> owned(top);
    }
}

int xfPopupForm::CreatePopup(xfFormatModel* format, xfFormatViewport* owner)
{
    xfTrace(QStringLiteral("xfPopupForm::CreatePopup()"));
    m_windowFormat = format;
    if (!format)
        return 0;
    format->GetUserSetting();
    // The window: bound to the window format, its controller given the model.
    SetModel(format);
    if (!Create(this, owner))
        return 0;
    // The popup is the form of its fields, not the session view under it.
    SetFormInterface(this);
    // The initial dialog set-up.
    format->m_shownInWindow = 1;
    ComputeCellSize();
    OnInitialUpdate();
    if (owner && owner->GetWindow()) {
        xfFormatViewport* root = owner->GetRootViewport() ? owner->GetRootViewport() : owner;
        const xfPixelRect cells{format->GetX(), format->GetY(), format->GetX() + format->GetWidth(),
                                format->GetY() + format->GetHeight()};
        xfPixelRect pixels;
        root->ConvertRect(cells, pixels, 1);
        const QPoint origin = owner->GetWindow()->mapToGlobal(QPoint(0, 0));
        move(QPoint(pixels.left, pixels.top) + origin);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
    xfTrace(QStringLiteral("xfPopupForm::CreatePopup(END)"));
    return 1;
}

void xfPopupForm::ShowViewport()
{
    xfTrace(QStringLiteral("xfPopupForm::ShowViewport()"));
    m_shownOnce = true;
    // Placement is against the first owner that is not itself a window.
    xfFormatViewport* placementOwner = dynamic_cast<xfFormatViewport*>(GetOwner());
    while (placementOwner && isWindowRecord(placementOwner))
        placementOwner = dynamic_cast<xfFormatViewport*>(placementOwner->GetOwner());
    if (!placementOwner)
        placementOwner = dynamic_cast<xfFormatViewport*>(GetOwner());
    if (!m_windowFormat)
        return;
    xfFormatViewport::ShowViewport();
    xfFormatModel* root = m_windowFormat->GetTopFormat();
    root->m_layoutLeft = 0;
    root->m_layoutRight = 0;
    // A window shown again (an answer in place) is measured afresh.
    m_componentExtent = xfPixelRect{};
    if (placementOwner && placementOwner->GetWindow())
        placeWindow(placementOwner);
    setCaption();
    if (m_dynamicAttributesAllowed)
        ProcessDynamicAttributesOnShowViewport();
    if (!isVisible())
        show();
    // The integrated look draws the popup's background itself: the whole
    // window is drawn again (queued, so a show that a paint started does
    // not paint inside its own paint).
    if (xfGetEnvironment()->m_integratedLook)
        update();
    xfTrace(QStringLiteral("xfPopupForm::ShowViewport(END)"));
}

void xfPopupForm::placeWindow(xfFormatViewport* placementOwner)
{
    (void)placementOwner;
    CalcComponentsLayout();
    const xfPixelRect& extent = GetComponentExtent();
    const int w = std::max(extent.right - extent.left, 1);
    const int h = std::max(extent.bottom - extent.top, 1);
    // The format's position is in the direct owner's client coordinates.
    auto* owner = dynamic_cast<xfFormatViewport*>(GetOwner());
    QWidget* ownerWindow = owner && owner->GetWindow() ? owner->GetWindow() : placementOwner->GetWindow();
    const xfPixelRect& position = m_windowFormat->GetPixelRect();
    QRect r(ownerWindow->mapToGlobal(QPoint(extent.left + position.left, extent.top + position.top)), QSize(w, h));
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    QSize screen(drawing ? drawing->GetScreenWidth() : 0, drawing ? drawing->GetScreenHeight() : 0);
    if (screen.isEmpty())
        if (QScreen* s = QGuiApplication::primaryScreen())
            screen = s->geometry().size();
    const QRect ownerClient(ownerWindow->mapToGlobal(QPoint(0, 0)), ownerWindow->size());
    QRect frameClient;
    if (xfGetEnvironment()->m_WorkBookMode)
        if (auto* frame = qobject_cast<QMainWindow*>(ownerWindow->window()); frame && frame->centralWidget())
            frameClient = QRect(frame->centralWidget()->mapToGlobal(QPoint(0, 0)), frame->centralWidget()->size());
    const QRect placed = xfPlacePopupRect(r, screen, ownerClient, frameClient, m_rectangleAdjusted);
    // The popup never grows past its layout.
    setMaximumSize(placed.size());
    setGeometry(placed);
    if (!isVisible())
        show();
}

void xfPopupForm::setCaption()
{
    bool any = false;
    QString caption = xfPopupCaption(m_windowFormat, any);
    if (!any)
        m_windowFormat->GetTitleText(caption);
    setWindowTitle(caption);
}

void xfPopupForm::CloseViewport()
{
    xfTrace(QStringLiteral("xfPopupForm::CloseViewport()"));
    if (xfFormatModel* format = m_windowFormat) {
        format->m_shownInWindow = 0;
        DisconnectModel();
        m_windowFormat = nullptr;
        if (m_ownsModel) {
            // The popup's own display-file model goes with it.
            m_ownsModel = 0;
            std::unique_ptr<xfFormatModel> owned(format->GetTopFormat());
        }
    }
    StopViewportTimer();
    // A hidden window keeps no focus: the window under it takes it when
    // its owner enables it again.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    hide();
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        main->update();
    xfTrace(QStringLiteral("xfPopupForm::CloseViewport(End)"));
}

void xfPopupForm::GotoControl(QWidget* window)
{
    if (window)
        window->setFocus(Qt::TabFocusReason);
}

void xfPopupForm::NextControl()
{
    focusNextChild();
}

void xfPopupForm::PrevControl()
{
    focusPreviousChild();
}

void xfPopupForm::closeEvent(QCloseEvent* event)
{
    // Only CloseViewport closes a popup.
    event->ignore();
}

void xfPopupForm::paintEvent(QPaintEvent* event)
{
    // The window format's background, unless it is the desktop's own.
    if (const QColor back = xfPopupBackground(m_windowFormat); back.isValid()) {
        QPainter painter(this);
        painter.fillRect(rect(), back);
    }
    QDialog::paintEvent(event);
    if (!m_shownOnce) {
        m_dynamicAttributesAllowed = false;
        ShowViewport();
        m_dynamicAttributesAllowed = true;
    }
}

bool xfPopupForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && GetModel() && toolTip(static_cast<QHelpEvent*>(event)))
            return true;
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    xfNoteTabKey(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || !GetModel())
        return QDialog::eventFilter(watched, event);
    if (xfTranslateKeypadDecimal(watched, key))
        return true;
    if (event->type() == QEvent::KeyPress && fieldExitKey(watched, key))
        return true;
    if (event->type() == QEvent::KeyPress && popupKey(key))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool xfPopupForm::fieldExitKey(QObject* receiver, QKeyEvent* key)
{
    if (!xfCurrentSessionConfig().QVENPFE || key->key() != Qt::Key_Plus || !(key->modifiers() & Qt::KeypadModifier))
        return false;
    auto* format = dynamic_cast<xfFormatModel*>(GetModel());
    xfFormatModel* active = activeFormat(format ? dynamic_cast<xfJobModel*>(format->GetJobModelLink()) : nullptr);
    if (!active)
        return false;
    if (active->m_Type == 2) {
        // In a subfile record: the next input cell of that subfile's grid.
        xfBaseViewport* component = FindComponentByName(active->m_Name);
        auto* grid = dynamic_cast<xfSubfileControl*>(component);
        if (!grid)
            if (auto* pane = dynamic_cast<xfFormatViewport*>(component))
                grid = dynamic_cast<xfSubfileControl*>(pane->FindComponentByModel(active));
        if (grid)
            grid->MoveToNextInputCell();
        return true;
    }
    // Elsewhere the key is Tab: an edit field does its own Field Exit and
    // moves on through this form; any other control just moves on.
    if (qobject_cast<xfEditControl*>(receiver))
        return false;
    NextControl();
    return true;
}

bool xfPopupForm::event(QEvent* event)
{
    if (event->type() == xfWindowMessageEvent::EventType()) {
        auto* posted = static_cast<xfWindowMessageEvent*>(event);
        if (posted->m_message == kSynchronizeMessage) {
            if (posted->m_lParam)
                OnSynchronize(reinterpret_cast<xfSyncInfo*>(posted->m_lParam));
            return true;
        }
    }
    return QDialog::event(event);
}

bool xfPopupForm::popupKey(QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::AltModifier && key->key() == Qt::Key_Q) {
        // The field defaults of the window's format, then back to the popup.
        m_defaultsDialogOpen = 1;
        ApplyFieldDefaults();
        m_defaultsDialogOpen = 0;
        activateWindow();
        return true;
    }
    if (mods == Qt::AltModifier && key->key() == Qt::Key_T) {
        xfGetPopupServices().SpeakText(windowTitle(), false);
        return true;
    }
    if ((mods & Qt::ControlModifier) && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && GetOwner()) {
        // The session view under the popups hides its window formats and
        // the main window takes the keys; the key goes on.
        if (xfFormView* view = GetSessionView()) {
            view->HideChildViewports();
            view->window()->activateWindow();
        }
    }
    return false;
}

void xfPopupForm::ShowHelp(int kind)
{
    if (!m_windowFormat)
        return;
    if (kind == 0) {
        // The help properties of the format under the mouse.
        ShowHelpAt(mapFromGlobal(QCursor::pos()));
        return;
    }
    xfGetPopupServices().OpenFormatHelp(m_windowFormat);
}

void xfPopupForm::ShowHelpAt(const QPoint& point)
{
    if (!m_windowFormat)
        return;
    // With no format under the point there is nothing to describe.
    if (xfFormatModel* format = FindFormatModelAtPoint(point.x(), point.y(), false))
        xfGetPopupServices().ShowHelpProperties(*this, format);
}

xfFormView* xfPopupForm::GetSessionView() const
{
    xfBaseViewport* top = GetOwner();
    if (!top)
        return nullptr;
    while (top->GetOwner())
        top = top->GetOwner();
    return dynamic_cast<xfFormView*>(top);
}

void xfNoteTabKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Tab is held from its press to its release.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        if (event->type() == QEvent::KeyPress || !key->isAutoRepeat())
            g_tabHeld = event->type() == QEvent::KeyPress;
        if (key->nativeScanCode() > 0 && key->nativeScanCode() < 256)
            g_tabKeyCode = key->nativeScanCode();
    }
}

void xfNoteNativeTabKey(const QByteArray& eventType, const void* message)
{
    // An X key event's first byte is its kind (2 press, 3 release; the top
    // bit marks a sent event), the second its key code.
    if (eventType != "xcb_generic_event_t" || !message)
        return;
    const auto* bytes = static_cast<const quint8*>(message);
    const int kind = bytes[0] & 0x7f;
    if ((kind == 2 || kind == 3) && bytes[1] == g_tabKeyCode)
        g_tabHeld = kind == 2;
}

bool xfSwitchSessionOnDragOver(QDragMoveEvent* event, const xfBaseViewport* from)
{
    if (!(event->modifiers() & Qt::ControlModifier) || !xfPopupForm::IsTabHeld())
        return false;
    const xfBaseViewport* top = from;
    while (top && top->GetOwner())
        top = top->GetOwner();
    if (auto* view = const_cast<xfFormView*>(dynamic_cast<const xfFormView*>(top))) {
        view->ActivateNextSession();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    return true;
}

void xfWatchTabKey()
{
    static TabKeyWatch* watch = nullptr;
    if (watch || !QCoreApplication::instance() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    watch = new TabKeyWatch;
    QCoreApplication::instance()->installNativeEventFilter(watch);
}

bool xfPopupForm::IsTabHeld()
{
    return g_tabHeld;
}

bool xfPopupForm::toolTip(QHelpEvent* help)
{
    xfToolHitInfo info;
    if (OnToolHitTest(mapFromGlobal(help->globalPos()), &info) < 0) {
        // No control there: no tip.
        QToolTip::hideText();
        help->ignore();
        return true;
    }
    // The text is asked of the control: its own tip text, else the control
    // answers the tip itself.
    const QString text = info.tool->toolTip();
    if (text.isEmpty())
        return false;
    QToolTip::showText(help->globalPos(), text, info.tool);
    return true;
}

void xfPopupForm::dragEnterEvent(QDragEnterEvent* event)
{
    // The session the popup belongs to comes to the front.
    if (xfFormView* view = GetSessionView()) {
        if (xfChildFrame* frame = view->GetFrame())
            frame->ActivateFrame();
        else
            view->window()->activateWindow();
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void xfPopupForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (xfSwitchSessionOnDragOver(event, this))
        return;
    if (OnDragOverComponents(event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void xfPopupForm::dropEvent(QDropEvent* event)
{
    if (OnDropOnComponent(event->mimeData(), int(event->dropAction()), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}
