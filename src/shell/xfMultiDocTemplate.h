#pragma once

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "shell/xfDocTemplates.h"
#include "shell/xfMainFrame.h"

#include <QPointer>

#include <memory>
#include <vector>

class xfChildFrame;
class xfDoc;
class xfFormView;
class xfMainFrame;

// The session template: OpenDocumentFile takes a host command where a file
// name would stand. The document runs the host program before any frame
// exists; only a document that loaded its display file gets its child
// frame (a workbook tab of the main frame, or for the top-level kind the
// client area of a window of its own, xfMTIFrame) and its form view. The
// template owns its open documents.
class xfMultiDocTemplate : public xfDocumentTemplate
{
public:
    xfMultiDocTemplate(xfTemplateKind kind, xfMainFrame* mainFrame);
    ~xfMultiDocTemplate() override;

    void OpenDocumentFile(const QString& command, bool makeVisible) override;
    // The same road, answering the document (null when none opened).
    xfDoc* OpenSessionDocument(const QString& command, bool makeVisible);

    xfTemplateKind GetKind() const { return m_kind; }
    xfMainFrame* GetMainFrame() const { return m_mainFrame; }
    int GetDocumentCount() const { return int(m_documents.size()); }
    xfDoc* GetDocument(int index) const;
    // Takes the document out of the list and deletes it.
    void RemoveDocument(xfDoc* document);

    // The document whose view follows `view`'s document in the list
    // (wrapping to the first); null with fewer than two.
    xfDoc* NextDocument(const xfDoc* document) const;

protected:
    // The document and the view the template makes (session documents
    // and form views here).
    virtual std::unique_ptr<xfDoc> NewDocument();
    virtual xfFormView* NewView(xfDoc* document);

private:
    // The child frame and the view around an opened document; null when
    // the main frame has no workbook (or a top-level window cannot be made).
    xfChildFrame* CreateNewFrame(xfDoc* document);
    void InitialUpdateFrame(xfChildFrame* frame, xfDoc* document, bool makeVisible);

    xfTemplateKind m_kind;
    QPointer<xfMainFrame> m_mainFrame;
    std::vector<std::unique_ptr<xfDoc>> m_documents;
};
