/*
 * Opens session documents, owns them and gives each a frame and a view. The host command runs
 * first; only a document that opened joins the list, and it then gets its frame, title and first
 * display. Frames live either in the main frame's workbook or in a window of their own, depending
 * on the template's kind. The list holds the owning pointers, so a plain document pointer handed
 * out here is good only until that document is removed or the template goes.
 */
#include "shell/xfMultiDocTemplate.h"

#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfModelMessage.h"
#include "shell/xfChildFrame.h"
#include "shell/xfDoc.h"
#include "shell/xfFormView.h"
#include "shell/xfMTIFrame.h"
#include "shell/xfMainFrame.h"
#include "shell/xfWorkbook.h"

#include <QApplication>

namespace {

constexpr int kMsgNoDocument = 61700;

// Override cursors stack in Qt, so each one set needs its own restore; the destructor gives it on
// every return path.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

xfMultiDocTemplate::xfMultiDocTemplate(xfTemplateKind kind, xfMainFrame* mainFrame)
    : m_kind(kind), m_mainFrame(mainFrame)
{
}

xfMultiDocTemplate::~xfMultiDocTemplate()
{
    // The frames go with the main frame; the documents end their jobs.
    while (!m_documents.empty()) {
        // Taken off the list before its frame closes, so a RemoveDocument call during the close
        // finds nothing to delete again. The document itself dies at the end of each pass, after
        // its frame was told.
        std::unique_ptr<xfDoc> last = std::move(m_documents.back());
        m_documents.pop_back();
        if (xfChildFrame* frame = last->GetFrame())
            frame->CloseForDocument();
    }
}

void xfMultiDocTemplate::OpenDocumentFile(const QString& command, bool makeVisible)
{
    OpenSessionDocument(command, makeVisible);
}

xfDoc* xfMultiDocTemplate::OpenSessionDocument(const QString& command, bool makeVisible)
{
    xfTrace(QStringLiteral("xfMultiDocTemplate::OpenDocumentFile(%1)").arg(command));
    std::unique_ptr<xfDoc> document = NewDocument();
    WaitCursor waitCursor;
    // The host program runs before any frame or view exists.
    if (!document->OnOpenDocument(command))
        return nullptr;
    // Kept before the move, which leaves `document` empty.
    xfDoc* opened = document.get();
    m_documents.push_back(std::move(document));
    xfChildFrame* frame = CreateNewFrame(opened);
    if (!frame) {
        xfShowMessageBox(m_mainFrame, xfLoadResourceString(kMsgNoDocument), xfMbOk | xfMbIconError);
        // This destroys the document, so `opened` must not be used afterwards.
        RemoveDocument(opened);
        return nullptr;
    }
    InitialUpdateFrame(frame, opened, makeVisible);
    return opened;
}

xfChildFrame* xfMultiDocTemplate::CreateNewFrame(xfDoc* document)
{
    if (m_kind == xfTemplateKind::TopLevelSession) {
        // A window of its own with the main frame's bars around the session.
        auto* window = new xfMTIFrame;
        // Zero means success here. Failure is tested before the child frame exists, so the window
        // is all there is to delete.
        if (window->Create() != 0) {
            delete window;
            return nullptr;
        }
        auto* frame = new xfChildFrame(document);
        frame->SetView(NewView(document));
        window->SetSessionFrame(frame);
        document->SetFrame(frame);
        return frame;
    }
    xfWorkbook* workbook = m_mainFrame ? m_mainFrame->GetWorkbook() : nullptr;
    if (!workbook)
        return nullptr;
    auto* frame = new xfChildFrame(document); // the workbook takes it below
    xfFormView* view = NewView(document);
    frame->SetView(view);
    workbook->addSubWindow(frame);
    document->SetFrame(frame);
    return frame;
}

// A document opened with makeVisible false still gets its view update and title, but is neither
// activated nor given its first show.
void xfMultiDocTemplate::InitialUpdateFrame(xfChildFrame* frame, xfDoc* document, bool makeVisible)
{
    xfFormView* view = frame->GetView();
    if (view)
        view->OnInitialUpdate();
    document->SetTitle();
    if (makeVisible) {
        frame->ActivateFrame();
        if (view)
            view->OnFirstShow();
        if (auto* window = frame->IsEmbedded() ? qobject_cast<xfMTIFrame*>(frame->window()) : nullptr)
            window->FitToSession();
    }
}

std::unique_ptr<xfDoc> xfMultiDocTemplate::NewDocument()
{
    return std::make_unique<xfDoc>(this);
}

xfFormView* xfMultiDocTemplate::NewView(xfDoc* document)
{
    return new xfFormView(document);
}

xfDoc* xfMultiDocTemplate::GetDocument(int index) const
{
    return index >= 0 && index < int(m_documents.size()) ? m_documents[size_t(index)].get() : nullptr;
}

void xfMultiDocTemplate::RemoveDocument(xfDoc* document)
{
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->get() == document) {
            // Ownership moves out before the erase, so the document's destructor runs when the
            // list no longer holds it. An unknown pointer changes nothing.
            std::unique_ptr<xfDoc> gone = std::move(*it);
            m_documents.erase(it);
            return; // `gone` ends the job as it goes
        }
    }
}

xfDoc* xfMultiDocTemplate::NextDocument(const xfDoc* document) const
{
    if (m_documents.size() < 2)
        return nullptr;
    for (size_t i = 0; i < m_documents.size(); ++i)
        if (m_documents[i].get() == document)
            return m_documents[(i + 1) % m_documents.size()].get();
    return nullptr;
}
