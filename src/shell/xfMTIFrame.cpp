/*
 * Wraps a single session in a top-level window built on the main frame's code. SetSessionFrame()
 * has to come before FitToSession(), which does nothing without a session. Activation passes down
 * from the window to the session; on closing, closeEvent() asks the user unless m_noQuestion is
 * set, then closes the session along with the window.
 */
#include "shell/xfMTIFrame.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfTrace.h"
#include "shell/xfChildFrame.h"

#include <QCloseEvent>
#include <QScreen>

xfMTIFrame::xfMTIFrame(QWidget* parent)
    : xfMainFrame(parent, Kind::TopLevelSession)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

xfMTIFrame::~xfMTIFrame() = default;

void xfMTIFrame::SetSessionFrame(xfChildFrame* frame)
{
    m_session = frame;
    frame->EmbedIn(this);
}

void xfMTIFrame::FitToSession()
{
    QWidget* client = centralWidget();
    if (!m_session || !client || isMaximized() || isFullScreen())
        return;
    const QSize wanted = m_session->sizeHint();
    if (wanted.isEmpty())
        return;
    // What surrounds the client area is kept: an 800x550 window with a 780x450 client and a wanted
    // size of 900x600 becomes 920x700.
    QSize size = this->size() + (wanted - client->size());
    if (QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() - (frameGeometry().size() - this->size()));
    resize(size);
}

xfChildFrame* xfMTIFrame::GetSessionFrame() const
{
    return m_session.data();
}

void xfMTIFrame::CloseWithoutAsking()
{
    // Set first, because close() runs closeEvent() before it returns.
    m_noQuestion = true;
    close();
}

xfMenuNode* xfMTIFrame::FindMenuCommand(const QString&) const
{
    return nullptr;
}

void xfMTIFrame::ToggleWorkspace() {}

void xfMTIFrame::changeEvent(QEvent* event)
{
    xfMainFrame::changeEvent(event);
    // The window's activation is its session's.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_session && !IsClosing())
        m_session->OnActivated();
}

void xfMTIFrame::closeEvent(QCloseEvent* event)
{
    xfTrace(QStringLiteral("xfMTIFrame::closeEvent()"));
    SetClosing(true);
    SavePlacement();
    // The user closes the window while its session still runs: the same
    // warning as the main frame's.
    const bool sessionOpen = !m_noQuestion && m_session && m_session->GetDocument();
    if (sessionOpen && !xfGetUIEnvironment()->m_confirmDocumentClose && !ConfirmUnexpectedClose()) {
        SetClosing(false);
        event->ignore();
        return;
    }
    SaveBarPositions();
    // Takes just this frame off the list; the main frame's own closeEvent() removes all observers.
    xfGetEnvironment()->RemoveObserver(this);
    StopTimer();
    // The session ends with its window (its frame closes the document).
    if (m_session && m_session->GetDocument())
        m_session->close();
    event->accept();
}
