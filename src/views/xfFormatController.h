#pragma once

#include "views/xfController.h"
#include "views/xfViewportEvents.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class xfBaseViewport;
class xfFieldViewport;
class xfFormatModel;
class xfFormatViewport;
class xfJobModel;
class xfKeyAttributes;
class xfQuovane400ResponseEx;
class xfSubfileModel;

// The controller half of every format viewport: the single place where the
// keys and commands of a form become host requests. It watches the
// viewport's window (an event filter: messages posted to the window and keys
// and mouse messages that reach the window itself), receives the key and
// mouse messages of the field controls through the owner viewport, finds
// the function-key definition a key or a bar command stands for and hands
// it to the submission, moves the focus between rows with the arrows and
// runs the format menu's commands.
//
// The request cycle, the format stack, the page rolls and the showing of a
// format are operations of their own works (each in its own source file).
class xfFormatController : public QObject, public xfViewportController
{
    Q_OBJECT
public:
    xfFormatController();
    ~xfFormatController() override;

    void SetViewport(xfBaseViewport* viewport) override;
    xfFormatViewport* GetFormatViewport() const;
    // The format model behind the viewport; null when none is bound.
    xfFormatModel* GetFormat() const;

    // --- Qt entries ---
    // A key or mouse event of a field control: the form's pre-translation,
    // then the control message; true when consumed.
    bool RouteControlMessage(QEvent* event, xfBaseViewport* field) override;
    void OnViewportTimer(xfBaseViewport* target) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // --- messages ---
    virtual int PreTranslateMessage(const xfViewportMessage& message);
    virtual int HandleControlMessage(const xfViewportMessage& message, xfBaseViewport* field);
    virtual int OnViewportWndMsg(const xfViewportMessage& message);
    virtual int OnMouseEvent(const xfViewportMessage& message, xfBaseViewport* field);
    virtual int KeyboardEventHandler(const xfViewportMessage& message, xfBaseViewport* field);
    virtual int DispatchToViewport(unsigned message, qintptr target, qintptr a, qintptr b);
    static bool IsToolTipNotify(int code) { return code == -530; }
    // The component a tool tip with this control id belongs to (its
    // order value); false when none.
    virtual int OnToolTipText(int controlId);
    // Commands of the function-key bar, the tool bar and the menus: the
    // plain command dispatch and the command routing of the format menu.
    // 0 when the command is left to the window.
    virtual int OnCommand(int id, int code);
    virtual int OnCmdMsg(int id, int code);

    // --- keys ---
    virtual int OnEnterKey();
    virtual int OnRefreshKey();
    // Commands 9001 to 9024 (F1 to F24); `handled` is set when a key
    // definition took the command.
    int OnFunctionKeyCommand(int id, int& handled);
    int SubmitDefault() { return Submit(-1, 0, 0); }
    void ScrollViewToOrigin(xfFormatViewport* viewport);
    void EndSubfileWheelScrolling();

    // --- the request cycle and what follows from an answer ---
    virtual int Submit(int key, int modifiers, int keyValue);
    virtual int ProcessResponse(xfQuovane400ResponseEx& answer);
    virtual int DoRequest(xfFormatModel* format, xfQuovane400ResponseEx& answer, const QString& action);
    virtual int DoActionProceed(xfQuovane400ResponseEx& answer);
    virtual int DoActionNewFormat(xfQuovane400ResponseEx& answer);
    virtual int DoActionRewind(xfQuovane400ResponseEx& answer);
    virtual int DoActionQuit(xfQuovane400ResponseEx& answer);
    virtual int DoErrorNotification(xfQuovane400ResponseEx& answer);
    virtual int DoManageError(xfQuovane400ResponseEx& answer);
    virtual void ResetViewport(xfFormatViewport* viewport);
    virtual int NewFullScreenFormat(xfQuovane400ResponseEx& answer, xfFormatModel* format, xfFormatViewport* viewport);
    virtual int GoBackToFullScreenFormat(xfQuovane400ResponseEx& answer);
    // Window answers open, reopen or rewind popups (xfFormatControllerWindow.cpp).
    // Opens the answer's window in a popup over `viewport`; the master
    // record, or null.
    virtual xfFormatModel* NewWindowFormat(xfQuovane400ResponseEx& answer, xfFormatModel* format,
                                           xfFormatViewport* viewport, xfFormatViewport** popup, int load);
    // Opens a window of the display stack again; the popup's viewport, or
    // this controller's viewport when no popup was opened.
    virtual xfFormatViewport* ReloadWindowFormat(xfQuovane400ResponseEx& answer);
    virtual int GoBackToWindowFormat(xfQuovane400ResponseEx& answer);
    // A window record lives in a popup: the popup closes and the owner
    // viewport's controller runs handler 1 (proceed), 2 (new format), 3
    // (back to a full screen) or 4 (back to a window) with the answer.
    // False when this format is not in a popup.
    virtual bool HandOverToOwner(xfQuovane400ResponseEx& answer, int handler);
    // A window answer for the window this popup shows: loaded in place and
    // shown again; 0 when the answer's master record is not in this window.
    virtual int ProceedInWindow(xfQuovane400ResponseEx& answer);
    // The newest display-stack entry below the answer's own whose flag is
    // "N" (a full screen); -1 when none.
    static int LocateFirstValidFullScreen(const QStringList& stack);
    virtual void RebuildWrittenSubformats(const QStringList& names);
    // After a screen: the keyboard focus in the control the screen chose
    // (its current control, else its window), in the newest popup over
    // `viewport` when one is shown, inside an active window.
    static void FocusShownScreen(xfFormatViewport* viewport);
    virtual void CreateWrittenSubformats(const QStringList& names);
    virtual void SetStatusFields(xfFormatModel* format);
    virtual void SetDspinfoFields(xfFormatModel* format);
    virtual void CancelDynamicAttributeTimers(xfFormatModel* format);
    // The please-wait box around a display-file load (not shown with
    // QVELCAR); tests watch the texts here.
    virtual void ShowWaitText(const QString& text);
    virtual void HideWait();
    // Leaves the queued key and mouse events of the window unapplied
    // (QVENCBU).
    virtual void DiscardPendingInput();
    // Pages in the rest of the subfiles the answer writes that are shown
    // complete, or up to their row limit, one request a page, and shows
    // them again.
    virtual void CompleteSubfiles(xfQuovane400ResponseEx& answer);
    // --- page rolls and subfile scrolling ---
    virtual int OnPageDown();
    virtual int OnPageUp();
    virtual int Roll(xfFormatModel* subfile, const QString& action, int flag);
    virtual int OnVScroll(unsigned message, int code, xfFieldViewport* subfile);
    // Page Down (`down`) or Page Up after the format checks of OnPageDown
    // and OnPageUp.
    int pageKey(bool down);
    // The subfile grid of a subfile component (the grid, or the pane that
    // holds it); null when none.
    xfFieldViewport* findSubfileGrid(xfBaseViewport* component) const;
    // The re-show after a roll: values into the controls, the written
    // records shown, the records the roll's answer no longer writes hidden.
    void reshowRolled(xfSubfileModel* subfile, const QStringList& writtenBefore);
    // --- services of other works ---
    // Queues a text for speech (`repeat`: also when it equals the last one).
    virtual void SpeakText(const QString& text, bool repeat);
    // Subfile messages 9232 to 9235 (first, last, next, previous row) to the
    // subfile of the active session view.
    virtual void SendSubfileMessage(int id);
    // The subfile grid of `component` leaves its mouse-wheel scroll mode.
    virtual void EndWheelScrolling(xfBaseViewport* component);

    // Enter and Tab in a browser or large-object field holding the cursor:
    // the field's own window takes them. `from` is the control the key came
    // through, when one did: another control (a list the user clicked, which
    // does not take the cursor field) handles its keys as usual.
    bool FieldKeepsKey(const xfViewportMessage& message, const xfBaseViewport* from = nullptr) const;

    // The key definition (key number, modifier byte) active on the current
    // record or on a written record of the screen; null when none. `current`
    // is the current record.
    xfKeyAttributes* FindActiveKey(int key, quint8 modifiers, xfFormatModel*& current) const;
    // The key definitions are active when their condition holds on the
    // record's indicators and is not "*DIS".
    static bool isKeyActive(const xfKeyAttributes& key, xfFormatModel& record);

protected:
    // The record of the last answer's master record name (MSTFMTN).
    xfFormatModel* currentRecord() const;
    xfFormatModel* rootFormat() const;
    xfJobModel* job() const;
    // Up (false) or Down (true) from the field of `field`; 1 when the focus
    // moved.
    int navigateRows(xfBaseViewport* field, bool down);
    // The controller of the viewport that posted a window message, when it
    // still belongs to this controller's tree.
    xfFormatController* controllerOf(xfBaseViewport* poster) const;

    int m_inWndMsg = 0;
    int m_inCmdMsg = 0;
    // The screen point of the last button press (the format menu's
    // commands act there).
    QPoint m_lastClick;
    QObject* m_watched = nullptr;
    std::unique_ptr<QWidget> m_waitBox;
    // Input events queued while a request ran, dropped at the next turn.
    bool m_discardInput = false;
};

// The form's pre-translation of a message, as the session's form and the
// popup forms do before a message is dispatched: a key press refused by the
// keyboard shift of the cursor field is discarded (Ctrl+C, Ctrl+V and
// Ctrl+X pass), keys for a hosted editor go to it, and the root viewport's
// controller pre-translates the rest. True when the message is consumed.
bool xfPreTranslateFormMessage(xfFormatViewport& root, const xfViewportMessage& message);

// Fetches and shows the job's pending host messages for a format (the job
// log after a program error). Quiet until the job-message window installs
// its retriever.
void xfSetHostMessagesRetriever(std::function<void(xfFormatModel*)> retriever);
void xfRetrieveHostMessages(xfFormatModel* format);
// Whether the user is asked before a job's messages are fetched after the
// job ended on error: gateways before release "4.0.0.1" ask (releases
// compare part by part as numbers).
bool xfAskBeforeJobLog();

// Runs the queue of actions an answer carried for the status format. Quiet
// until the environment's action queue installs its runner.
void xfSetActionQueueRunner(std::function<void(xfFormatModel*, xfQuovane400ResponseEx&)> runner);

// The note of F1 on a screen that has no help, and the status bar's way of
// showing such a note (the message pane, until the next screen).
QString xfNoHelpText();
void xfShowStatusNote(const QString& text);
