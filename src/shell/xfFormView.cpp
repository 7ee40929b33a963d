// The session form view: the root format viewport of a session document
// inside a scroll area, its size, activation, keys and end.
#include "shell/xfFormView.h"
#include "views/xfViewportHelpers.h"

#include "controls/xfEditControl.h"
#include "controls/xfFieldViewport.h"
#include "controls/xfStaticControl.h"
#include "bars/xfCommandBarServices.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "host/xfQuovane400Message.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModel.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfChildFrame.h"
#include "shell/xfCommandRouting.h"
#include "shell/xfDoc.h"
#include "shell/xfDrawingAndFormatting.h"
#include "shell/xfFrameTimer.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameServices.h"
#include "shell/xfMultiDocTemplate.h"
#include "shell/xfSessionServices.h"
#include "shell/xfWorkbook.h"
#include "subfile/xfSubfileControl.h"
#include "views/xfFormatController.h"
#include "views/xfPopupForm.h"

#include <QApplication>
#include <QDockWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The display file of the drag-and-drop command activation.
constexpr const char* kCommandActivationFormat = "QVCMNACTD";

// What a free session frame adds below the form it is sized to: 5 pixels
// and a 30-pixel band, and 2 more for the frame itself.
constexpr int kFreeFrameBand = 5 + 30 + 2;

constexpr int kKeepAliveKind = 2;
constexpr int kKeepAlivePeriod = 600;
constexpr int kAutoEnterKind = 4;
constexpr unsigned kViewportTimerMs = 200;

int g_openViews = 0;
QPointer<xfFormView> g_activeView;

void notifyEnvironment(xfModelMessage* message)
{
    xfGetEnvironment()->UpdateAllObservers(nullptr, message);
}

xfJobModel* jobOfView(const xfFormView* view)
{
    xfDoc* document = view ? view->GetDocument() : nullptr;
    return document ? &document->GetJobModel() : nullptr;
}

// The active session's job as the main frame's panes read it.
class FormViewJob : public xfFrameJob
{
public:
    xfJobModel* job() const { return jobOfView(g_activeView.data()); }
    QString GetJobName() const override { return job() ? job()->GetJobName() : QString(); }
    QString GetProgramName() const override
    {
        xfJobModel* j = job();
        xfFormatModel* root = j ? j->GetRootFormat() : nullptr;
        return root ? root->m_header[xfFormatModel::DisplayFileName] : QString();
    }
    bool HasCurrentFormat() const override
    {
        xfJobModel* j = job();
        return j && (j->m_currentFormat || j->GetMasterFormat());
    }
    QString GetFormatModelName() const override
    {
        xfJobModel* j = job();
        xfFormatModel* root = j ? j->GetRootFormat() : nullptr;
        return root ? root->m_Name : QString();
    }
    QString GetFormatName() const override
    {
        xfJobModel* j = job();
        if (!j)
            return QString();
        xfFormatModel* format = j->GetWindowFormat() ? j->GetWindowFormat() : j->GetMasterFormat();
        if (!format)
            format = j->m_currentFormat;
        return format ? format->m_Name : QString();
    }
    bool FindFieldValue(QString& value) const override
    {
        (void)value;
        return false;
    }
    QStringList GetObjectCaptions() const override { return {}; }
    QStringList GetObjectAlerts() const override { return {}; }
    QStringList GetMessages() const override
    {
        QStringList out;
        xfJobModel* j = job();
        xfQuovane400MessageList* list = j ? j->GetMessageList() : nullptr;
        for (int i = 0; list && i < list->GetCount(); ++i)
            out << list->GetAt(i)->m_text;
        return out;
    }
};

class FormViewServices : public xfSessionViewServices
{
public:
    int GetOpenSessionViewCount() const override { return g_openViews; }
    xfFrameJob* GetActiveJob() const override { return g_activeView && jobOfView(g_activeView) ? &m_job : nullptr; }
    bool IsFitToWindow() const override { return xfGetEnvironment()->m_MaximizeSession != 0; }

private:
    mutable FormViewJob m_job;
};

bool hasPendingAutoEnter(const xfFormatModel* format)
{
    if (!format)
        return false;
    for (const auto& event : format->GetTimerEvents())
        if (event && event->GetKind() == kAutoEnterKind)
            return true;
    return false;
}

} // namespace

void xfInstallFormViewServices()
{
    static FormViewServices services;
    xfSetSessionViewServices(&services);
}

int xfFormView::OpenViewCount()
{
    return g_openViews;
}

xfFormView* xfFormView::ActiveView()
{
    return g_activeView.data();
}

xfFormView::xfFormView(xfDoc* document, QWidget* parent)
    : QScrollArea(parent), m_document(document)
{
    setObjectName(QStringLiteral("formView"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    m_surface = new QWidget;
    m_surface->setObjectName(QStringLiteral("formSurface"));
    m_surface->installEventFilter(this);
    setWidget(m_surface);
    viewport()->setAcceptDrops(true);
    ++g_openViews;
    if (document)
        document->AddView(this);
    // Keys of the form's controls pass here before the controller.
    qApp->installEventFilter(this);
    xfWatchTabKey();
}

xfFormView::~xfFormView()
{
    xfTrace(QStringLiteral("xfFormView::~xfFormView()"));
    qApp->removeEventFilter(this);
    if (m_document)
        m_document->RemoveView(this);
    DetachFromDocument();
    if (g_activeView == this)
        g_activeView = nullptr;
    --g_openViews;
    if (xfMainFrame* frame = MainFrame()) {
        // The bars showed this session's commands.
        xfRefreshCommandsBar();
        if (xfFrameTimer* timer = frame->GetFrameTimer())
            timer->ForgetCurrentFieldKey();
        frame->ResetSessionPanes();
    }
    if (g_openViews == 0)
        RunEndOfLastSession();
}

void xfFormView::RunEndOfLastSession()
{
    xfMainFrame* frame = MainFrame();
    if (frame)
        xfRefreshFKeysBar();
    if (frame && xfStyleIntegratedLook())
        frame->update();
    xfSessionEndServices& end = xfGetSessionEndServices();
    if (end.ClosesWithLastSession()) {
        if (end.PasswordChangeStarted())
            end.RestartClient();
        if (frame)
            QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (frame && xfGetUIEnvironment()->m_workspaceBarFlag && !m_suppressHide)
        xfShowWorkspaceWindow(!xfRecalcActiveSessionLayout());
    // In single-session operation the host job of the session is gone: the
    // keep-alive holds the gateway's side until the next session opens.
    if (frame && xfCurrentSessionConfig().QVMSM)
        frame->AddKeepAliveEvent();
}

xfMainFrame* xfFormView::MainFrame() const
{
    // The window the view is in: while the main frame itself is being
    // destroyed it no longer answers as one, and nothing is asked of it.
    return qobject_cast<xfMainFrame*>(window());
}

// ---------------------------------------------------------------------------
// Initial update and show

void xfFormView::OnInitialUpdate()
{
    xfTrace(QStringLiteral("xfFormView::OnInitialUpdate()"));
    xfFormatModel* root = m_document ? m_document->GetRootFormat() : nullptr;
    Create(m_surface, nullptr);
    SetFormInterface(this);
    if (!root)
        return;
    SetModel(root);
    if (xfStyleIntegratedLook()) {
        g_activeView = this;
        xfGetEnvironment()->m_activeSessionJob = &m_document->GetJobModel();
        xfJobMessage active(1, std::uintptr_t(static_cast<xfBaseViewport*>(this)));
        notifyEnvironment(&active);
        xfErrorMessage initialised(3);
        notifyEnvironment(&initialised);
    }
    ComputeCellSize();
    xfFormatViewport::OnInitialUpdate();
    root->AddTimerEvent(std::make_unique<xfTimerEvent>(kKeepAliveKind, 0, 0, nullptr, kKeepAlivePeriod, 1, 1));
    StartViewportTimer(kViewportTimerMs);
    m_deferredFirstShow = true;
}

void xfFormView::OnFirstShow()
{
    if (m_firstShowDone || !m_deferredFirstShow)
        return;
    xfFormatModel* root = GetFormatModel();
    if (!root)
        return;
    m_firstShowDone = true;
    if (root->m_isWindow) {
        // The answer shows a window record: the view fits itself to the
        // window, then the record named by the master format opens in a
        // popup over the view and becomes the job's selection.
        const QString masterName = root->m_header[xfFormatModel::MasterFormatName];
        xfFormatModel* record = masterName.isEmpty() ? nullptr : root->FindFormatByName(masterName);
        FitToWindowFormat(xfWindowOfMaster(*root, masterName), 1);
        if (record) {
            if (!root->m_answerFormats.contains(record->m_Name))
                root->m_answerFormats << record->m_Name;
            record->CopyHeader(*root);
            record->SetDisplayed(1);
            record->m_controllerActive = 1;
            // The popup shows the window record that holds the record (or
            // the record itself when it is the window).
            auto* window = dynamic_cast<xfFormatModel*>(record->GetOwnerModel());
            if (record->m_Type == 6 || !window || window->m_Type != 6)
                window = record;
            if (window->m_Type == 6) {
                if (window != record && !window->m_answerFormats.contains(window->m_Name))
                    window->m_answerFormats << window->m_Name;
                window->CopyHeader(*root);
                window->SetDisplayed(1);
                window->m_shownInWindow = 1;
                if (CreateMovableComponent(window, 0, 1))
                    if (auto* job = jobOfView(this)) {
                        job->m_windowFormat = window;
                        job->m_currentFormat = record;
                    }
            }
            root->SetJobSelection(record);
        }
        xfJobMessage shown(4);
        notifyEnvironment(&shown);
    } else {
        ShowViewport();
        xfJobMessage shown(5);
        notifyEnvironment(&shown);
    }
    SetCurrentControl();
    // The first key typed reaches the chosen control: the sign-on or a
    // wait box that went may have left no window active.
    xfFormatController::FocusShownScreen(this);
}

void xfFormView::ShowViewport()
{
    xfTrace(QStringLiteral("xfFormView::ShowViewport() "));
    QElapsedTimer clock;
    clock.start();
    if (m_inShow)
        return;
    m_inShow = true;
    if (GetFormatModel()) {
        CalcFormSize();
        xfFormatViewport::ShowViewport();
        ProcessDynamicAttributesOnShowViewport();
        if (m_document)
            m_document->SetTitle();
    }
    m_inShow = false;
    if (GetFormatModel()) {
        if (m_frame)
            m_frame->AttachDrillDownBar(GetFormatModel());
        ReloadDrillDown();
        // The components exist now: the surface takes their bounds.
        CalcFormSize();
    }
    ScrollToOrigin();
    xfTraceTime("xfFormView::ShowViewport(%6.3lf)", double(clock.elapsed()) / 1000.0);
    xfTrace(QStringLiteral("xfFormView::ShowViewport() END"));
}

void xfFormView::ProcessDynamicAttributesOnShowViewport()
{
    // The show and the request cycle both run it: one timed auto-Enter per
    // format is enough.
    if (hasPendingAutoEnter(GetFormatModel()))
        return;
    xfFormatViewport::ProcessDynamicAttributesOnShowViewport();
}

void xfFormView::FitToWindowFormat(xfFormatModel* window, int margins)
{
    xfTrace(QStringLiteral("xfFormView::FitToWindowFormat()"));
    xfMainFrame* main = MainFrame();
    if (window && !xfGetEnvironment()->m_MaximizeSession) {
        // The window stands where the host put it: the view reaches to its
        // right and bottom edges, so the popup sits over the view.
        // (Measured here, not stored: the popup places the window itself.)
        // A format that declares no size is a whole screen of 80 by 24.
        const int w = window->GetWidth() ? window->GetWidth() : 80;
        const int h = window->GetHeight() ? window->GetHeight() : 24;
        const xfPixelRect cells{window->GetX(), window->GetY(), window->GetX() + w, window->GetY() + h};
        xfPixelRect r;
        ConvertRect(cells, r, 1);
        const QSize form(std::max(r.right, 1), std::max(r.bottom, 1));
        m_surface->resize(form);
        m_formExtent = QRect(QPoint(0, 0), form);
        const QRect client = main && main->GetWorkbook() ? main->GetWorkbook()->viewport()->rect() : QRect();
        m_maxWidth = client.isEmpty() ? form.width() : client.width();
        m_maxHeight = client.isEmpty() ? form.height() : client.height();
        const bool workbookTabs = main && main->GetWorkbook() && main->GetWorkbook()->IsWorkbookMode();
        if (m_frame && !m_frame->isMaximized() && !workbookTabs) {
            // The frame: the view's size with the margins, plus what the
            // frame puts around the view, kept inside the document area.
            const QSize view = margins ? form + QSize(20, 30) : QSize(0, 0);
            const QSize around = m_frame->size() - size();
            const int width = std::min(view.width() + around.width(), int(m_maxWidth));
            const int height = std::min(view.height() + around.height(), int(m_maxHeight) + 17);
            m_frame->resize(std::max(width, 1), std::max(height, 1));
        }
    }
    xfFormatViewport::ShowViewport();
    if (m_document)
        m_document->SetTitle();
    xfTrace(QStringLiteral("xfFormView::FitToWindowFormat(END)"));
}

void xfFormView::FitFrameToGrownArea()
{
    // Only a frame that still has the size this view gave it: a size the
    // user chose stays.
    if (!m_frameCut || !m_frame || m_frame->size() != m_frameGiven || !GetFormatModel())
        return;
    m_frameGiven = QSize();
    CalcFormSize();
    ScrollToOrigin();
    if (QWidget* focus = QApplication::focusWidget(); focus && m_surface->isAncestorOf(focus))
        m_shownFocus = focus;
}

int xfFormView::GetFormRoomHeight() const
{
    // A hidden start sizes the main window to the form instead.
    if (!m_frame || xfCurrentSessionConfig().QVWRID)
        return 0;
    xfMainFrame* main = MainFrame();
    const QRect client = main && main->GetWorkbook() ? main->GetWorkbook()->viewport()->rect() : rect();
    const int around = m_frame->height() - height();
    const bool workbookTabs = main && main->GetWorkbook() && main->GetWorkbook()->IsWorkbookMode();
    // A maximised frame or a tab fills the area; a free frame is given the
    // form's height with its own band below it (CalcFormSize).
    const bool fills = xfGetEnvironment()->m_MaximizeSession || m_frame->isMaximized() || workbookTabs;
    return std::max(client.height() - around - (fills ? 0 : kFreeFrameBand), 0);
}

void xfFormView::CalcFormSize()
{
    xfTrace(QStringLiteral("xfFormView::CalcFormSize() "));
    xfFormatModel* format = GetFormatModel();
    if (!format || !m_frame) {
        xfTrace(QStringLiteral("xfFormView::CalcFormSize(END) "));
        return;
    }
    xf400EnvironmentControl* env = xfGetEnvironment();
    xfMainFrame* main = MainFrame();
    const QRect client = main && main->GetWorkbook() ? main->GetWorkbook()->viewport()->rect() : rect();
    // The navigation bar as the user left it for this display file.
    const bool navigation = format->GetNavbarSetting();
    if (m_frame->IsDrillDownBarShown() != navigation)
        m_frame->ShowDrillDownBar(navigation);
    xfTrace(QStringLiteral("xfFormView::CalcFormSize(1) "));
    EvaluateCurrentLayout();
    ComputeFormatRect(format);
    m_maxWidth = client.width();
    m_maxHeight = client.height();
    xfTrace(QStringLiteral("xfFormView::CalcFormSize(2) "));
    // The extent is this layout's alone: what an earlier one added (margins,
    // the bottom band) must not add up screen after screen.
    m_componentExtent = xfPixelRect{};
    xfFormatModel* layoutOwner = format->GetParentFormat() ? format->GetParentFormat() : format;
    layoutOwner->m_layoutLeft = 0;
    layoutOwner->m_layoutRight = 0;
    CalcComponentsLayout();
    const xfPixelRect& e = GetComponentExtent();
    QRect extent(QPoint(e.left, e.top), QPoint(e.right - 1, e.bottom - 1));
    xfTrace(QStringLiteral("xfFormView::CalcFormSize(3) "));
    // 133 columns on a 1024-pixel screen in the workbook keep their edge.
    const bool drillShown = m_frame->IsDrillDownBarShown();
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    const double cell = GetCellWidth();
    if (!drillShown && env->m_WorkBookMode && drawing->GetScreenWidth() == 1024 && cell > 0
        && int(double(e.right) / cell) == 133)
        extent.setRight(int(133 * cell) - 1);
    m_formExtent = extent;
    const int width = std::max(extent.right() + 1, 0);
    const int height = std::max(extent.bottom() + 1, 0);
    xfTrace(QStringLiteral("xfFormView::CalcFormSize(4) "));
    const bool hiddenStart = xfCurrentSessionConfig().QVWRID != 0;
    const int screenWidth = drawing->GetScreenWidth();
    const int screenHeight = drawing->GetScreenHeight();
    const bool workbookTabs = main && main->GetWorkbook() && main->GetWorkbook()->IsWorkbookMode();
    if (!env->m_MaximizeSession || hiddenStart) {
        // The scrolled size; a shown drill-down bar takes 12 pixels on a
        // small screen.
        int scrollHeight = height;
        if (drillShown && !env->m_MaximizeSession && screenHeight <= 768)
            scrollHeight -= 12;
        m_surface->resize(std::max(width, 1), std::max(scrollHeight, 1));
        const int d = std::min(width, int(m_maxWidth)) + (hiddenStart ? 15 : 0);
        const int g = std::min(height, int(m_maxHeight)) + (hiddenStart ? 15 : 0);
        // The frame that holds a D by G view, with the form's margins.
        const QSize around = m_frame->size() - size();
        int k = d + around.width() + 10;
        int m = g + around.height() + (hiddenStart ? 5 : kFreeFrameBand - 2);
        k = std::min(k, int(m_maxWidth));
        const int limited = std::min(m, int(m_maxHeight));
        int q = limited + (verticalScrollBar()->sizeHint().width() >= 18 ? 6 : 0);
        if (q != m) {
            if (screenWidth > 1024)
                k += 10;
            QRect status;
            if (main && main->statusBar() && main->statusBar()->isVisible())
                status = QRect(main->statusBar()->mapToGlobal(QPoint(0, 0)), main->statusBar()->size());
            const int s = q - m;
            const bool atBottom = !status.isNull() && status.bottom() + 1 == screenHeight;
            if ((atBottom && s > -11) || (!atBottom && -30 < s && s < -4))
                q += !drillShown ? 20 : (screenWidth > 1024 ? 10 : 0);
        }
        int u = k;
        if (drillShown && width < int(m_maxWidth) && !(!env->m_WorkBookMode && screenWidth == 1024))
            u = k + std::min(215, int(m_maxWidth) - width);
        if (hiddenStart) {
            // The main window itself takes the form's size.
            if (m_firstCalc)
                m_firstCalc = false;
            else if (main)
                q += main->contentsRect().top();
            if (main) {
                main->show();
                main->resize(u, q);
                if (QScreen* screen = main->screen())
                    main->move(screen->availableGeometry().center() - QPoint(u / 2, q / 2));
            }
        } else if (!m_frame->isMaximized() && !workbookTabs) {
            // Tabs fill the workbook; a free session window takes its size
            // for the first screen of the session, and later grows for a
            // larger screen: a size the user chose is kept otherwise.
            const QSize wanted(u, q + 2);
            const QSize now = m_frame->size();
            const bool first = !m_frameGiven.isValid();
            const bool larger = wanted.width() > m_frameWanted.width() || wanted.height() > m_frameWanted.height();
            if (first)
                m_frame->resize(wanted);
            else if (larger)
                m_frame->resize(now.expandedTo(wanted));
            m_frameWanted = wanted;
            if (first || m_frame->size() != now) {
                m_frameGiven = m_frame->size();
                m_frameCut = width > int(m_maxWidth) || height > int(m_maxHeight);
            }
        }
    } else {
        m_surface->resize(std::max(width, 1), std::max(height, 1));
        MoveComponents(xfPixelRect{0, 0, int(m_maxWidth), int(m_maxHeight)});
    }
    xfTrace(QStringLiteral("xfFormView::CalcFormSize(END) "));
}

// ---------------------------------------------------------------------------
// Activation

void xfFormView::OnActivateView()
{
    if (m_inActivate)
        return;
    m_inActivate = true;
    // Window formats of the other sessions go away.
    if (m_document && m_document->GetDocTemplate()) {
        xfMultiDocTemplate* t = m_document->GetDocTemplate();
        for (int i = 0; i < t->GetDocumentCount(); ++i)
            for (xfFormView* view : t->GetDocument(i)->GetViews())
                if (view != this)
                    view->HideChildViewports();
    }
    if (m_frame)
        m_frame->raise();
    if (xfMainFrame* main = MainFrame(); main && main->IsCommandBarRefreshPending()) {
        main->SetCommandBarRefreshPending(false);
        xfRefreshCommandsBar();
    }
    g_activeView = this;
    // This view's own window formats come back, the newest enabled.
    for (int i = 0; i < GetMovableComponentCount(); ++i)
        if (xfFormatViewport* popup = GetMovableComponent(i); popup && popup->GetModel())
            popup->ShowViewportTree();
    if (xfFormatModel* format = GetFormatModel()) {
        xfGetEnvironment()->m_activeSessionJob = m_document ? &m_document->GetJobModel() : nullptr;
        (void)format;
        xfJobMessage active(1, std::uintptr_t(static_cast<xfBaseViewport*>(this)));
        notifyEnvironment(&active);
        xfJobMessage four(4);
        notifyEnvironment(&four);
        xfErrorMessage three(3);
        notifyEnvironment(&three);
        xfJobMessage five(5);
        notifyEnvironment(&five);
    }
    // A hidden start sizes the main window to a form not sized yet.
    if (xfCurrentSessionConfig().QVWRID && m_formExtent.isEmpty())
        CalcFormSize();
    m_inActivate = false;
}

void xfFormView::HideChildViewports()
{
    if (m_suppressHide)
        return;
    for (int i = 0; i < GetMovableComponentCount(); ++i)
        if (xfFormatViewport* popup = GetMovableComponent(i))
            if (QWidget* w = popup->GetWindow())
                w->hide();
}

void xfFormView::ActivateNextSession()
{
    xfMultiDocTemplate* t = m_document ? m_document->GetDocTemplate() : nullptr;
    xfDoc* next = t ? t->NextDocument(m_document) : nullptr;
    if (xfChildFrame* frame = next ? next->GetFrame() : nullptr)
        frame->ActivateFrame();
}

// ---------------------------------------------------------------------------
// Closing

void xfFormView::CloseViewport()
{
    xfTrace(QStringLiteral("xfFormView::CloseViewport()"));
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (m_document && env->m_activeSessionJob == &m_document->GetJobModel())
        env->m_activeSessionJob = nullptr;
    if (g_activeView == this)
        g_activeView = nullptr;
    env->UpdateAllObservers(nullptr, nullptr);
    // The command-activation session's own refresh is not wanted once it
    // closes.
    xfFormatModel* root = m_document ? m_document->GetRootFormat() : nullptr;
    if (root && root->m_Name == QLatin1String(kCommandActivationFormat))
        if (xfMainFrame* main = MainFrame())
            main->SetCommandBarRefreshPending(false);
    StopViewportTimer();
    // The components go with the document, after the key or answer that
    // closed the viewport has finished with them.
    if (m_closePosted)
        return;
    m_closePosted = true;
    QPointer<xfDoc> document = m_document;
    QTimer::singleShot(0, qApp, [document] {
        if (document)
            document->OnCloseDocument();
    });
}

void xfFormView::CloseViewportForDropCommands()
{
    xfMultiDocTemplate* t = m_document ? m_document->GetDocTemplate() : nullptr;
    for (int i = 0; t && i < t->GetDocumentCount(); ++i) {
        xfDoc* other = t->GetDocument(i);
        xfFormatModel* root = other && other != m_document ? other->GetRootFormat() : nullptr;
        if (!root || root->m_Name != QLatin1String(kCommandActivationFormat))
            continue;
        const std::vector<xfFormView*> views = other->GetViews();
        if (!views.empty()) {
            views.front()->CloseViewport();
            return;
        }
    }
    CloseViewport();
}

void xfFormView::DetachFromDocument()
{
    StopViewportTimer();
    if (GetModel()) {
        DisconnectModel();
        DestroyComponents();
    }
    if (m_document)
        m_document->RemoveView(this);
    m_document = nullptr;
}

// ---------------------------------------------------------------------------
// Focus

QList<QWidget*> xfFormView::InputControlsInScreenOrder() const
{
    QList<QWidget*> out;
    for (QWidget* w : m_surface->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(m_surface) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        // A control that hands its focus to a part of itself (a tab folder
        // to its tab bar) is one stop; one that hands it elsewhere is not.
        if (w->focusProxy() && !w->isAncestorOf(w->focusProxy()))
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isReadOnly())
            continue;
        // Inner widgets of a control (a grid's viewport) do not count. A tab
        // folder is a stop by its bar, and the controls of its shown page
        // are stops of their own.
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p && p != m_surface; p = p->parentWidget())
            if (p->focusPolicy() & Qt::TabFocus) {
                if (qobject_cast<QTabWidget*>(p) && p->focusProxy() != w)
                    continue;
                inner = true;
                break;
            }
        if (!inner)
            out << w;
    }
    std::stable_sort(out.begin(), out.end(), [this](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(m_surface, QPoint(0, 0));
        const QPoint pb = b->mapTo(m_surface, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return out;
}

void xfFormView::MoveFocus(bool forward)
{
    const QList<QWidget*> controls = InputControlsInScreenOrder();
    if (controls.isEmpty())
        return;
    QWidget* focus = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < controls.size(); ++i)
        if (controls[i] == focus || (focus && controls[i]->isAncestorOf(focus)))
            at = i;
    qsizetype next = 0;
    if (at < 0)
        next = forward ? 0 : controls.size() - 1;
    else
        next = (at + (forward ? 1 : controls.size() - 1)) % controls.size();
    GotoControl(controls[next]);
}

void xfFormView::MoveToNextControl()
{
    MoveFocus(true);
}

void xfFormView::MoveToPreviousControl()
{
    MoveFocus(false);
}

QWidget* xfFormView::GetFormWindow() const
{
    return const_cast<xfFormView*>(this);
}

void xfFormView::RefreshDocumentTitle()
{
    if (m_document)
        m_document->SetTitle();
}

void xfFormView::GotoControl(QWidget* window)
{
    if (!window)
        return;
    window->setFocus(Qt::TabFocusReason);
    if (keepsOriginFor(window))
        return;
    // A control larger than the view (a grid) shows where it begins.
    const QWidget* surface = widget();
    if (surface && surface->isAncestorOf(window)
        && (window->width() > viewport()->width() || window->height() > viewport()->height())) {
        const QPoint origin = window->mapTo(surface, QPoint(0, 0));
        ensureVisible(origin.x(), origin.y(), 50, 50);
        return;
    }
    ensureWidgetVisible(window);
}

QPoint xfFormView::GetScrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void xfFormView::ScrollToOrigin()
{
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    m_originKept = true;
    m_shownFocus = nullptr;
}

bool xfFormView::keepsOriginFor(QWidget* window)
{
    // A screen opens at its top left, its title in sight, wherever the
    // control it gives the focus to lies; once the focus moves on to
    // another control, the view follows the focus.
    if (m_originKept && !m_shownFocus)
        m_shownFocus = window;
    if (m_originKept && window == m_shownFocus)
        return true;
    m_originKept = false;
    m_shownFocus = nullptr;
    return false;
}

void xfFormView::ScrollToComponent(xfBaseViewport* component)
{
    if (QWidget* w = component ? component->GetWindow() : nullptr; w && !keepsOriginFor(w))
        ensureWidgetVisible(w);
}

void xfFormView::focusInEvent(QFocusEvent* event)
{
    QScrollArea::focusInEvent(event);
    // The focus goes on to the current control; not to one that is leaving
    // the form (hidden while a rebuild tears it down).
    if (xfBaseViewport* current = GetCurrentControl())
        if (QWidget* w = current->GetWindow(); w && w != this && w->isVisible() && m_surface->isAncestorOf(w))
            w->setFocus(event->reason());
}

void xfFormView::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag into a session that is not the active one brings it forward.
    if (ActiveView() != this && m_frame)
        m_frame->ActivateFrame();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void xfFormView::dragMoveEvent(QDragMoveEvent* event)
{
    if ((event->modifiers() & Qt::ControlModifier) && xfPopupForm::IsTabHeld()) {
        // Ctrl+Tab over a drag goes on to the next session; nothing drops.
        ActivateNextSession();
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    if (OnDragOverComponents(event->position().toPoint() - m_surface->pos())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void xfFormView::dropEvent(QDropEvent* event)
{
    if (OnDropOnComponent(event->mimeData(), int(event->dropAction()), event->position().toPoint() - m_surface->pos()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void xfFormView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // The first show of the opening answer, once the view is on screen.
    if (m_deferredFirstShow && !m_firstShowDone)
        QTimer::singleShot(0, this, &xfFormView::OnFirstShow);
}

// ---------------------------------------------------------------------------
// Keys

bool xfFormView::TranslateKey(QObject* receiver, QKeyEvent* key)
{
    const xfSessionConfig& config = xfCurrentSessionConfig();
    // The numeric pad's decimal point types a comma.
    if (xfTranslateKeypadDecimal(receiver, key))
        return true;
    if (key->type() != QEvent::KeyPress)
        return false;
    // The keypad plus is the field exit when the session asks for it. In a
    // subfile record it moves to the next enterable cell of the records;
    // elsewhere the field's own control marks the exit and moves on.
    if (config.QVENPFE && key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier))
        if (xfSubfileControl* grid = ActiveSubfileGrid()) {
            grid->MoveToNextInputCell();
            return true;
        }
    // The editing keys are the editing commands: they walk the command
    // chain from this view like the menu's items.
    for (const auto& [keys, command] : {std::pair{QKeySequence::Copy, int(CmdCopy)},
                                        std::pair{QKeySequence::Paste, int(CmdPaste)},
                                        std::pair{QKeySequence::Cut, int(CmdCut)},
                                        std::pair{QKeySequence::Undo, int(CmdUndo)}}) {
        if (key->matches(keys)) {
            xfRouteCommand(MainFrame(), command);
            return true;
        }
    }
    // Tab and Backtab move between the input fields in screen order.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier))
            MoveToPreviousControl();
        else
            MoveToNextControl();
        return true;
    }
    return false;
}

xfSubfileControl* xfFormView::ActiveSubfileGrid() const
{
    xfJobModel* job = jobOfView(this);
    xfFormatModel* active = job ? (job->GetWindowFormat() ? job->GetWindowFormat() : job->GetMasterFormat()) : nullptr;
    if (!dynamic_cast<xfSubfileModel*>(active))
        return nullptr;
    xfBaseViewport* component = FindComponentByName(active->GetModelName());
    if (auto* grid = dynamic_cast<xfSubfileControl*>(component))
        return grid;
    // A pane of the subfile format holds its grid.
    if (auto* pane = dynamic_cast<xfFormatViewport*>(component))
        return dynamic_cast<xfSubfileControl*>(pane->FindComponentByModel(active));
    return nullptr;
}

void xfFormView::SetBackgroundPicture(const QImage& picture, int mode)
{
    m_picture = picture;
    m_pictureMode = mode;
    // The static controls take their background again: none over a
    // picture, their own colour without one.
    for (xfStaticControl* control : m_surface->findChildren<xfStaticControl*>())
        control->UpdateView();
    m_surface->update();
}

void xfFormView::PaintBackground(QPainter& painter, const QRect& area) const
{
    const QColor back = xfPopupBackground(GetFormatModel());
    if (m_picture.isNull()) {
        if (back.isValid())
            painter.fillRect(area, back);
        return;
    }
    // The part of the surface the view shows: a centred or stretched
    // picture keeps its place while the form scrolls under it.
    const QRect shown(-m_surface->pos(), viewport()->size());
    switch (m_pictureMode) {
    case 1: {
        if (back.isValid())
            painter.fillRect(area, back);
        QRect place(QPoint(0, 0), m_picture.size());
        place.moveCenter(shown.center());
        painter.drawImage(place, m_picture);
        break;
    }
    case 2:
        painter.drawImage(shown, m_picture);
        break;
    default:
        painter.drawTiledPixmap(area, QPixmap::fromImage(m_picture), area.topLeft());
        break;
    }
}

bool xfFormView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_surface && event->type() == QEvent::Paint) {
        QPainter painter(m_surface);
        PaintBackground(painter, static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
    if (event->type() == QEvent::Resize && m_frameCut && m_frame && m_frame->size() == m_frameGiven) {
        xfMainFrame* main = MainFrame();
        if (main && main->GetWorkbook() && watched == main->GetWorkbook()->viewport())
            QTimer::singleShot(0, this, &xfFormView::FitFrameToGrownArea);
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease
        && event->type() != QEvent::ShortcutOverride)
        return QScrollArea::eventFilter(watched, event);
    xfNoteTabKey(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_surface || !m_surface->isAncestorOf(widget) || !GetModel())
        return QScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride)
        return QScrollArea::eventFilter(watched, event);
    if (TranslateKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return QScrollArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Commands

xfFormatViewport* xfFormView::FindActiveFormatViewport() const
{
    xfJobModel* job = jobOfView(this);
    xfFormatModel* active = job ? (job->GetWindowFormat() ? job->GetWindowFormat() : job->GetMasterFormat()) : nullptr;
    if (!active)
        return nullptr;
    xfFormatModel* activeParent = active->GetParentFormat() ? active->GetParentFormat() : active;
    QString name = active->m_Name;
    if (!name.startsWith(QLatin1String("QV")))
        name.prepend(QLatin1String("QV"));
    // Breadth over this view's sub-format viewports, then their children.
    std::vector<const xfFormatViewport*> pending{this};
    while (!pending.empty()) {
        const xfFormatViewport* v = pending.front();
        pending.erase(pending.begin());
        for (int i = 0; i < v->GetComponentCount(); ++i) {
            auto* sub = dynamic_cast<xfFormatViewport*>(v->GetComponent(i));
            xfFormatModel* format = sub ? sub->GetFormatModel() : nullptr;
            if (!format)
                continue;
            xfFormatModel* parent = format->GetParentFormat() ? format->GetParentFormat() : format;
            if (parent == activeParent && (format->m_Name == name || format->FindFormat(name)) && sub->GetWindow())
                return sub;
            pending.push_back(sub);
        }
    }
    return nullptr;
}

namespace {

// The standard editing message to a control: the line and text edits'
// own slots (an editable combo box's line edit takes them).
bool editControl(QWidget* target, int id)
{
    if (auto* box = qobject_cast<QComboBox*>(target); box && box->lineEdit())
        target = box->lineEdit();
    if (!target)
        return false;
    const char* slot = id == xfFormView::CmdCopy    ? "copy"
                       : id == xfFormView::CmdPaste ? "paste"
                       : id == xfFormView::CmdCut   ? "cut"
                                                    : "undo";
    if (target->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(QByteArray(slot) + "()")) < 0)
        return false;
    return QMetaObject::invokeMethod(target, slot, Qt::DirectConnection);
}

// The field control that holds the keyboard focus: the focus widget
// itself or the control it is part of (a grid's cell editor).
xfFieldViewport* focusedFieldControl()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* field = dynamic_cast<xfFieldViewport*>(w))
            return field;
    return nullptr;
}

// The context commands of the field controls: the grid takes the calendar,
// the calculator and easy reading; a numeric edit field the calculator, and
// the calendar when it has six or eight digits.
// True when the focused control takes `id` (with `query` nothing runs).
bool runOnFieldControl(int id, bool query)
{
    xfFieldViewport* field = focusedFieldControl();
    if (auto* grid = dynamic_cast<xfSubfileControl*>(field)) {
        if (id != xfFormView::CmdFocus9039 && id != xfFormView::CmdCalculator && id != xfFormView::CmdEasyReading)
            return false;
        if (query)
            return true;
        if (id == xfFormView::CmdFocus9039)
            grid->ShowCalendar();
        else if (id == xfFormView::CmdCalculator)
            grid->ShowCalculator();
        else
            grid->OnViewCommand(id);
        return true;
    }
    if (auto* edit = dynamic_cast<xfEditControl*>(field); edit && id == xfFormView::CmdFocus9039) {
        if (!edit->HasCalendar() || !edit->isEnabled())
            return false;
        if (!query)
            edit->ShowCalendar();
        return true;
    }
    if (auto* edit = dynamic_cast<xfEditControl*>(field); edit && id == xfFormView::CmdCalculator) {
        const xfFieldModel* model = edit->GetFieldModel();
        if (!model || model->Def().m_DataType != QLatin1Char('N') || !edit->isEnabled())
            return false;
        if (!query)
            edit->ShowCalculator();
        return true;
    }
    return false;
}

bool sendToFocus(int id, bool query)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    xfFocusCommandEvent event(id, query);
    QCoreApplication::sendEvent(focus, &event);
    return event.isAccepted() || runOnFieldControl(id, query);
}

} // namespace

bool xfFormView::HandlesCommand(int id)
{
    switch (id) {
    case CmdUndo:
    case CmdCut:
    case CmdCopy:
    case CmdPaste:
    case CmdPrintScreen:
    case CmdNavigateBar:
    case CmdFocus9039:
    case CmdCalculator:
    case CmdEasyReading:
    case CmdChart:
        return true;
    default:
        return false;
    }
}

void xfFormView::UpdateCommandCheck(int id, QAction* action) const
{
    if (id == CmdNavigateBar) {
        action->setCheckable(true);
        action->setChecked(m_frame && m_frame->IsDrillDownBarShown());
    }
}

bool xfFormView::IsCommandEnabled(int id) const
{
    switch (id) {
    case CmdUndo:
    case CmdCut:
    case CmdCopy:
    case CmdPaste:
    case CmdPrintScreen:
        return true;
    case CmdNavigateBar:
        return m_frame != nullptr;
    case CmdChart:
        if (m_inChart)
            return false;
        if (xfFormatModel* format = GetFormatModel()) {
            xfFormatModel* parent = format->GetParentFormat() ? format->GetParentFormat() : format;
            if (!parent->m_hasSubfile)
                return false;
        }
        return sendToFocus(id, true);
    case CmdFocus9039:
    case CmdCalculator:
    case CmdEasyReading:
        // Only a control that takes the command makes it worth offering.
        return sendToFocus(id, true);
    default:
        return false;
    }
}

void xfFormView::OnCommand(int id)
{
    QWidget* focus = QApplication::focusWidget();
    switch (id) {
    case CmdUndo:
    case CmdCut:
        editControl(focus, id);
        break;
    case CmdCopy:
    case CmdPaste: {
        // The field of the job's active format that holds the cursor takes
        // the command (a copy also puts its whole shown value on the
        // clipboard); without one a subfile format's grid does; then the
        // control with the focus, unless it was that field already (a
        // second paste would paste twice).
        xfJobModel* job = jobOfView(this);
        xfFormatViewport* shown = FindActiveFormatViewport();
        xfFieldModel* field = job ? job->GetCursorField() : nullptr;
        QWidget* done = nullptr;
        xfBaseViewport* component = shown && field ? shown->FindComponentByModel(field) : nullptr;
        if (component && component->GetWindow()) {
            done = component->GetWindow();
            editControl(done, id);
            if (id == CmdCopy)
                component->CopyToClipboard();
        } else if (xfFormatModel* active = job ? (job->GetWindowFormat() ? job->GetWindowFormat()
                                                                            : job->GetMasterFormat())
                                                : nullptr;
                   active && active->IsSubfile()) {
            xfGetUIEnvironment()->SendSubfileMessage(id == CmdCopy ? 769 : 770);
        }
        if (focus && focus != done && !(done && done->isAncestorOf(focus)))
            editControl(focus, id);
        break;
    }
    case CmdPrintScreen:
        // The view's own screen, unless an installed service printed it.
        if (!xfGetDocumentCommandServices().PrintScreen(this))
            PrintScreen();
        break;
    case CmdNavigateBar:
        if (m_frame) {
            // Kept for the display file, or the size calculation that
            // follows would put the bar back as it was.
            const bool show = !m_frame->IsDrillDownBarShown();
            m_frame->ShowDrillDownBar(show);
            if (xfFormatModel* format = GetFormatModel())
                format->SetNavbarSetting(show);
            CalcFormSize();
        }
        break;
    case CmdChart:
        if (m_inChart)
            break;
        m_inChart = true;
        sendToFocus(id, false);
        m_inChart = false;
        break;
    case CmdFocus9039:
    case CmdCalculator:
    case CmdEasyReading:
        sendToFocus(id, false);
        break;
    default:
        break;
    }
}
