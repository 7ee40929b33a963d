#pragma once

#include "views/xfFormInterface.h"
#include "views/xfFormatViewport.h"

#include <QImage>
#include <QPointer>

#include "shell/xfDoc.h"
#include <QScrollArea>

class QAction;
class QPainter;
class xfChildFrame;
class xfDoc;
class xfMainFrame;
class xfSubfileControl;

// The view of a session document: a scrolling form that is at the same
// time the format viewport of the document's root format (the controls of
// the format live on its surface, the inner widget of the scroll area).
// It sizes itself and its frame to the format, keeps the environment told
// of the active session view, translates some keys before the controller
// sees them, and closes its document when the viewport closes. It is the
// top-level form of its viewport tree (moving the focus on and back).
class xfFormView : public QScrollArea, public xfFormatViewport, public xfFormInterface
{
    Q_OBJECT
public:
    // Commands of the view.
    enum Command {
        CmdUndo = 57643,
        CmdCut = 57635,
        CmdCopy = 57634,
        CmdPaste = 57637,
        CmdPrintScreen = 57607,
        CmdNavigateBar = 9130,
        // Commands for the control that has the focus.
        CmdFocus9039 = 9039,
        CmdCalculator = 9040,
        CmdEasyReading = 9051,
        CmdChart = 9052,
    };

    explicit xfFormView(xfDoc* document, QWidget* parent = nullptr);
    ~xfFormView() override;

    xfDoc* GetDocument() const { return m_document; }
    // The surface the format's controls are placed on.
    QWidget* GetSurface() const { return m_surface; }
    void SetFrame(xfChildFrame* frame) { m_frame = frame; }
    xfChildFrame* GetFrame() const { return m_frame; }

    // --- the viewport's operations -------------------------------------
    void OnInitialUpdate() override;
    // The first show of the answer the document opened with (once).
    void OnFirstShow();
    bool IsFirstShowDone() const { return m_firstShowDone; }
    void ShowViewport() override;
    void ProcessDynamicAttributesOnShowViewport() override;
    // Closes the document (posted, so that the key or answer that closed
    // the viewport is finished first).
    void CloseViewport() override;
    // The close of the drag-and-drop commands: the command-activation
    // screen of another session closes when one is open (the commands
    // dropped on it have been taken), else this view's.
    void CloseViewportForDropCommands();
    // Detaches the view from the document's models; the document is going.
    void DetachFromDocument();
    void GotoControl(QWidget* window) override;
    void NextControl() override { MoveToNextControl(); }
    void PrevControl() override { MoveToPreviousControl(); }
    QPoint GetScrollOffset() const override;
    void ScrollToOrigin() override;
    void ScrollToComponent(xfBaseViewport* component) override;
    // The height a whole form takes in this view without scrolling, once
    // the frame has the size the view gives it in the document area.
    int GetFormRoomHeight() const override;

    // Sizes the view (and, unless sessions are maximised, its frame) to
    // the components of the format.
    void CalcFormSize();
    // The document area grew under a frame sized for a smaller one.
    void FitFrameToGrownArea();
    // The first screen is a window: unless sessions are maximised the view
    // takes the window's place on the screen (up to its right and bottom
    // edges) and its frame that size with the margins when `margins`; then
    // the format is shown.
    void FitToWindowFormat(xfFormatModel* window, int margins) override;
    // The view became the active session view.
    void OnActivateView();
    // The session views hide their window formats.
    void HideChildViewports();
    // Activates the next session view of the template (wrapping).
    void ActivateNextSession();

    // The view's commands: editing of the focused control (copy and paste
    // of the current field), the screen print, the navigation bar and the
    // commands of the focused control. HandlesCommand: `id` is the view's
    // (its state then comes from IsCommandEnabled and UpdateCommandCheck).
    static bool HandlesCommand(int id);
    void OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    void UpdateCommandCheck(int id, QAction* action) const;

    // --- the top-level form ------------------------------------------------
    void MoveToNextControl() override;
    void MoveToPreviousControl() override;
    QWidget* GetFormWindow() const override;
    void RefreshDocumentTitle() override;
    bool HasBackgroundPicture() const override { return !m_picture.isNull(); }

    // The extent the last size calculation found (pixels).
    const QRect& GetFormExtent() const { return m_formExtent; }
    // The frame size the last screen asked for; empty before the first.
    QSize GetFrameSizeWanted() const { return m_frameWanted; }

    // The picture painted behind the form, and how: 1 centred at its size
    // over the background colour, 2 stretched over the view, any other
    // value tiled from the top left. A null picture leaves the colour.
    void SetBackgroundPicture(const QImage& picture, int mode);
    const QImage& GetBackgroundPicture() const { return m_picture; }

    // The views that are open now, and the active one.
    static int OpenViewCount();
    static xfFormView* ActiveView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // A drop target for the form's fields.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The focusable input controls of the surface in screen order (row,
    // then column).
    QList<QWidget*> InputControlsInScreenOrder() const;
    void MoveFocus(bool forward);
    // The key translations before the controller; true when the event was
    // consumed or replaced.
    bool TranslateKey(QObject* receiver, QKeyEvent* key);
    xfMainFrame* MainFrame() const;
    // The child viewport showing the job's active format (copy and paste).
    xfFormatViewport* FindActiveFormatViewport() const;
    // The grid of the job's active format when that is a subfile format.
    xfSubfileControl* ActiveSubfileGrid() const;
    void RunEndOfLastSession();
    // The format's background colour (when not the button face) and the
    // picture, painted on the surface before its controls.
    void PaintBackground(QPainter& painter, const QRect& area) const;

    QPointer<xfDoc> m_document;
    QWidget* m_surface = nullptr;
    xfChildFrame* m_frame = nullptr;
    QRect m_formExtent;
    double m_maxWidth = 0;
    double m_maxHeight = 0;
    bool m_deferredFirstShow = false;
    bool m_firstShowDone = false;
    bool m_inActivate = false;
    bool m_inShow = false;
    bool m_firstCalc = true;
    // The size the view last gave its frame (none before the session's
    // first screen sized it), and whether the document area
    // was too small then for the whole screen: while the frame keeps that
    // size (the user has not chosen another), a document area that grows,
    // as the main window's does while it opens, sizes the frame again.
    QSize m_frameGiven;
    // The frame size the last screen asked for: a larger screen grows the
    // frame even when the user chose its size.
    QSize m_frameWanted;
    bool m_frameCut = false;
    // Whether the view stays at the origin a screen's show scrolled it to,
    // and the control that screen gave the focus to (see keepsOriginFor).
    bool keepsOriginFor(QWidget* window);
    bool m_originKept = false;
    QPointer<QWidget> m_shownFocus;
    bool m_closePosted = false;
    bool m_suppressHide = false;
    bool m_inChart = false;
    QImage m_picture;
    int m_pictureMode = 0;
};

// Makes the session views the main frame's source of the open-view count
// and the active job (the session template installs it).
void xfInstallFormViewServices();
