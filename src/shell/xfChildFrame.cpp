/*
 * Holds a session document's form view and drill-down bar in one MDI sub-window or, after EmbedIn,
 * as the whole content of a window of its own. Activation comes in through ActivateFrame or a
 * window state change and ends in OnActivated, which records the frame in the UI environment and
 * passes the activation to the view. Closing runs both ways: a close by the user asks the document
 * and then closes it, while CloseForDocument comes from the document and asks nothing.
 * m_closingForDocument keeps these two paths from calling each other again.
 */
#include "shell/xfChildFrame.h"

#include "bars/xfButtonsBar.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfTrace.h"
#include "shell/xfDoc.h"
#include "shell/xfDrawingAndFormatting.h"
#include "shell/xfFormView.h"
#include "shell/xfMTIFrame.h"
#include "shell/xfMainFrame.h"
#include "shell/xfWorkbook.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>

xfChildFrame::xfChildFrame(xfDoc* document, QWidget* parent)
    : QMdiSubWindow(parent), m_document(document)
{
    setObjectName(QStringLiteral("childFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Caption, system menu, minimise and maximise boxes; no sizing border.
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("frameClient"));
    auto* layout = new QHBoxLayout(m_client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The drill-down bar docks at the right edge and starts hidden.
    m_drillDownBar = new xfDrillDownBar(m_client);
    m_drillDownBar->setObjectName(QStringLiteral("Drill Down Bar"));
    m_drillDownBar->setFixedWidth(kDrillDownWidth);
    m_drillDownBar->hide();
    layout->addWidget(m_drillDownBar);
    setWidget(m_client);
    connect(this, &QMdiSubWindow::windowStateChanged, this, &xfChildFrame::OnStateChanged);
    SetFrameIcons();
}

xfChildFrame::~xfChildFrame()
{
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    // Another frame may have been activated since, so the pointer is cleared only while it still
    // names this one; left as it is, it would dangle after the delete on close.
    if (ui->m_lastActiveChildFrame == this)
        ui->m_lastActiveChildFrame = nullptr;
}

void xfChildFrame::SetView(xfFormView* view)
{
    m_view = view;
    view->setParent(m_client);
    view->SetFrame(this);
    // Index 0 puts the view left of the bar, and stretch 1 gives it all the width the fixed bar
    // leaves.
    static_cast<QHBoxLayout*>(m_client->layout())->insertWidget(0, view, 1);
}

void xfChildFrame::ShowDrillDownBar(bool show)
{
    m_drillDownBar->setVisible(show);
}

void xfChildFrame::AttachDrillDownBar(xfFormatModel* format)
{
    if (m_drillDownBar->GetModel() != format)
        m_drillDownBar->SetModel(format);
}

bool xfChildFrame::IsDrillDownBarShown() const
{
    // isHidden tells the bar's own state: a bar shown inside a frame that is itself not visible
    // still counts as shown, which isVisible would deny.
    return !m_drillDownBar->isHidden();
}

bool xfChildFrame::SetFrameIcons()
{
    const QString& logoPath = xfGetUIEnvironment()->m_logoPath;
    if (!logoPath.startsWith(QLatin1Char('/')))
        return false;
    const QString local = xfWorkbookClientWnd::LocalLogosFile(logoPath);
    if (local.isEmpty() || !QFileInfo::exists(local))
        return false;
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    const QPixmap small = drawing->LoadIconFromFile(local, 16, 16, false);
    const QPixmap large = drawing->LoadIconFromFile(local, 32, 32, false);
    // Both sizes or none.
    if (small.isNull() || large.isNull())
        return false;
    QIcon icon;
    icon.addPixmap(small);
    icon.addPixmap(large);
    setWindowIcon(icon);
    return true;
}

void xfChildFrame::EmbedIn(QMainWindow* window)
{
    // Set before the window flags and the parent change, so that a state change on the way already
    // finds the frame embedded and does not maximise it.
    m_embedded = true;
    setWindowFlags(Qt::FramelessWindowHint);
    window->setCentralWidget(this);
    window->setWindowTitle(windowTitle());
    window->setWindowIcon(windowIcon());
}

void xfChildFrame::changeEvent(QEvent* event)
{
    QMdiSubWindow::changeEvent(event);
    if (m_embedded && event->type() == QEvent::WindowTitleChange)
        window()->setWindowTitle(windowTitle());
}

void xfChildFrame::ActivateFrame(Qt::WindowStates requested)
{
    m_firstActivation = false;
    if (m_embedded) {
        show();
        if (auto* main = qobject_cast<xfMainFrame*>(window()))
            main->ActivateFrame(requested);
        OnActivated();
        return;
    }
    if (xfGetEnvironment()->m_MaximizeSession)
        showMaximized();
    else if (requested & Qt::WindowMaximized)
        showMaximized();
    else if (requested & Qt::WindowMinimized)
        showMinimized();
    else
        show();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
}

void xfChildFrame::OnStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    // Counts only the step from inactive to active. A change from active to active and maximised,
    // as showMaximized below can cause, returns here and does not activate the view again.
    if (!(newState & Qt::WindowActive) || (oldState & Qt::WindowActive))
        return;
    // Every activation shows a maximised session maximised.
    if (!m_embedded && xfGetEnvironment()->m_MaximizeSession && !(newState & Qt::WindowMaximized))
        showMaximized();
    OnActivated();
}

void xfChildFrame::OnActivated()
{
    xfGetUIEnvironment()->m_lastActiveChildFrame = this;
    if (xfStyleIntegratedLook()) {
        const void* style = xfGetEnvironment()->GetDrawingStyle();
        // Compared by address only. The first activation just remembers the style; with style A
        // kept, an activation under B raises m_styleRedraws to 1 and repaints the frame and its
        // children.
        if (style != m_lastStyle) {
            if (m_lastStyle) {
                ++m_styleRedraws;
                update();
                for (QWidget* child : findChildren<QWidget*>())
                    child->update();
            }
            m_lastStyle = style;
        }
    }
    if (m_view)
        m_view->OnActivateView();
}

void xfChildFrame::CloseForDocument()
{
    // Flag and null pointer must be in place before close(), since closeEvent runs inside it and
    // would otherwise ask the document. WA_DeleteOnClose deletes later, from the event loop, so
    // the members can still be read after close().
    m_closingForDocument = true;
    m_document = nullptr;
    close();
    // The session window of its own goes with its session.
    if (auto* window = m_embedded ? qobject_cast<xfMTIFrame*>(this->window()) : nullptr)
        window->CloseWithoutAsking();
}

QSize xfChildFrame::sizeHint() const
{
    const QSize wanted = m_view ? m_view->GetFrameSizeWanted() : QSize();
    if (!wanted.isEmpty())
        return wanted;
    // A frame the form has not sized (the tabs fill the workbook) keeps
    // the size it has.
    return isMaximized() || size().isEmpty() ? QMdiSubWindow::sizeHint() : size();
}

void xfChildFrame::closeEvent(QCloseEvent* event)
{
    if (m_closingForDocument || !m_document) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    xfTrace(QStringLiteral("xfChildFrame::closeEvent()"));
    // The main window's close asked once for all its documents.
    auto* main = qobject_cast<xfMainFrame*>(window());
    const bool mainClosing = main && main->IsClosing();
    if (!mainClosing && !m_document->CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    // Closing the document closes this frame through CloseForDocument.
    xfDoc* document = m_document;
    // Set first because OnCloseDocument can re-enter closeEvent; the nested call then takes the
    // short way out instead of asking a second time. CloseForDocument also clears m_document,
    // hence the local copy.
    m_closingForDocument = true;
    document->OnCloseDocument();
    QMdiSubWindow::closeEvent(event);
}
