#pragma once

#include "views/xfBaseViewport.h"

#include <QFont>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "bars/xfCommandDrag.h"
#include "controls/xfMenuItems.h"

class QEvent;
class QMenu;
class QMimeData;
struct _xmlNode;
typedef struct _xmlNode xmlNode;
class xfCommandValues;
class xfPopupMenu;
class xfPopupMenuItemInfo;
struct xfQvCmd;
struct xfToolbarEntry;
class QMouseEvent;
class QPainter;
class QRect;
struct xfPixelRect;
class xfFieldModel;
class xfFormatModel;
class xfFormatViewport;
class xfJobModel;
class xfFormInterface;

// The viewport half of every field control (and of the subfile grid). A
// control is its Qt widget first and a field viewport second: the viewport
// binds it to one field model, shows, hides and enables it from the model,
// makes it the current control of its format, routes its key and mouse
// events to the owner format viewport's controller, presses Enter, a
// function key or a roll key for the user, and runs the 250 ms
// pending-command timer for the field under the mouse.
class xfFieldViewport : public xfBaseViewport
{
public:
    static constexpr int kPendingCommandPeriod = 250;

    xfFieldViewport();
    ~xfFieldViewport() override;

    // --- base operations ---
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;
    void SetModel(xfBaseModel* model) override;
    int CreateController() override;
    void ShowViewport() override;
    void OnSetAsCurrentControl() override;
    int ShowContextMenu(int x, int y) override;
    // Puts the field's value on the clipboard as the screen shows it (the
    // control's text while it is being typed, else the formatted value);
    // an empty value leaves the clipboard alone.
    void CopyToClipboard() override;
    int OnLButtonUp(int x, int y) override;
    int OnLButtonDblClk(int x, int y) override;
    void OnMouseMove(int flags, int x, int y) override;

    // Creates the control's window on the field's rectangle inside the
    // owner's window; false when it could not.
    virtual bool CreateControl(xfFieldModel* field, xfFormatViewport* owner)
    {
        (void)field;
        (void)owner;
        return false;
    }

    // --- own operations ---
    // A key, mouse or focus event of the control; true when it was handled
    // (consumed) by the owner's controller.
    virtual bool OnControlMessage(QEvent* event);
    virtual bool IsContextMenuMessage(QEvent* event) const;
    virtual int SetControlFocus();
    virtual int StoreValueToModel() { return 1; }
    // A choice of a button group whose choice-control field makes it
    // unavailable: keyboard navigation and the first focus skip it.
    virtual bool IsChoiceUnavailable() const { return false; }
    // The buttons a radio or check group shows, each a field viewport of
    // its own choice field; none for other controls.
    virtual std::vector<xfFieldViewport*> GetChoiceButtons() const { return {}; }
    // Posts a command to the owner format viewport's controller; 0 without
    // an owner.
    virtual int PostCommandToController(int id);
    // Operations of the field's context menu, host commands, drag and drop
    // and properties; each does nothing until its work fills it.
    virtual void SignDocument() {}
    virtual void TimestampDocument() {}
    virtual void SignAndTimestampDocument() {}
    virtual void VerifyDocumentSignature() {}
    // 9240: the stored versions of the document the field's value links to.
    virtual void ShowDocumentLinkDetails();
    virtual void ShowCalculator() {}
    virtual void ShowCalendar() {}
    virtual void ShowCommandsMenu(int x, int y, int command);
    virtual void RunSearchCommand(int x, int y, int command);
    virtual void ShowMoreInfo();
    virtual int OnMouseLeave() { return 0; }
    virtual void FindToolbarCommand();
    virtual int AttachFieldCommand();
    virtual int SubmitEnter();
    virtual int SubmitFunctionKey(int key);
    virtual int SubmitRoll(bool up);
    virtual int FindFieldCommand();
    virtual void SetModelText(const QString& text);

    // --- the field's properties, clipboard, linked file, help and screen
    // customisation (xfFieldViewportOperations.cpp) ---
    // 9041: the properties dialog; its value stays hidden while the value
    // is not displayed.
    void ShowProperties() override;
    // 9043: the clipboard's text (at most 4097 characters) into the field:
    // an input control replaces its selection and gives its whole text,
    // any other control takes the text itself; the model stores it parsed
    // and marks the field changed.
    void PasteFromClipboard() override;
    // 9207 (0): "Gestione Help" of the field; 9211 (1): its help file to
    // the help agent.
    void ShowHelp(int kind) override;
    // F1 that no key of the screen takes opens the field's help, when the
    // field has help pages; otherwise the key stays unhandled.
    int OnUnhandledFunctionKey(int key, int modifiers) override;
    // 9046: the file the field links to, saved where the user chooses.
    virtual void SaveAs();
    // 9049: the file the field links to, handed to the mail agent.
    virtual void SendByMail();
    // 9243, 9248, 9247, 9249: an attribute rule written on the host for
    // the field, the definition refreshed, the format regenerated (not for
    // a title) and Enter pressed, so that the host redraws the screen.
    virtual void SetAsTitle();
    virtual void SetAsOption();
    virtual void SetAsCommand();
    virtual void IgnoreField();
    // The field's link: attribute 2202's text (the value of the field it
    // names, else the text itself), else the field's value.
    QString GetLinkText();
    // Whether the field's link is one "Salva con Nome" and "Invia a" can
    // serve (a web link or a server path).
    bool HasFileLink();
    // Whether the value must stay off screen and off the clipboard:
    // non-display in effect, or the field not displayed.
    virtual bool IsValueHidden() const;
    // The customisation's attribute writes; 0 when nothing was written.
    int WriteCustomization(int attribute, bool regenerate);

    // --- host commands of the field -------------------------------------
    // The environment's command lists a field draws on.
    enum CommandListKind { HostCommands, DocumentLinks, MoreInfoCommands, DragDropCommands };
    static const std::vector<xfQvCmd*>& CommandList(int which);
    static const xfQvCmd* FindCommandByKey(const QString& key);
    // QVSCMD and QVDBLNKS of the current session configuration.
    static bool HostCommandsOn();
    static bool DocumentLinksOn();
    // Whether the operation behind command `id` is built for this control:
    // an entry whose work is still quiet is greyed.
    virtual bool OffersCommand(int id) const;
    // Which pieces a control's context menu holds besides the shared ones,
    // and how far right of the click it opens.
    struct ContextMenuParts {
        bool search = false;
        bool calendar = false;
        bool calculator = false;
        bool copy = true;
        bool paste = false;
        bool design = true;
        // The entries of the file the field's value links to.
        bool links = true;
        int offset = 10;
    };
    virtual ContextMenuParts GetContextMenuParts() const { return {}; }
    virtual bool OffersSearchCommands() const { return false; }
    virtual bool OffersCalendar() const { return false; }
    virtual bool OffersCalculator() const { return false; }
    // The context menu's entries, built apart from showing it.
    virtual void BuildContextMenu(xfPopupMenu& menu);
    // The menu's host entries: more information, the commands and the
    // links the field has; true when one was added.
    bool AddHostCommandEntries(xfPopupMenu& menu);
    // The same for `field`, whose more-information command `moreInfo`
    // finds (asked only when the entry may show).
    bool AddHostCommandEntries(xfPopupMenu& menu, const xfFieldModel& field,
                               const std::function<const xfQvCmd*()>& moreInfo);
    // 9039 and 9040, each when asked for.
    void AddCalendarEntries(QMenu& menu, bool calendar, bool calculator);
    // 9046, and 9049 when the component table knows a mail agent.
    void AddFileLinkEntries(QMenu& menu);
    // 9041 (unless QVELPRO), the Help popup (9211 when the field has help
    // documents, 9207) and, under QVELCID with `copy`, 9042 and with
    // `paste` 9043.
    void AddPropertiesAndHelpEntries(QMenu& menu, const xfFieldModel& field, bool copy, bool paste);
    // The commands (9200) or links (9201) menu of the field: its matched
    // commands become the job's pending command values.
    void BuildCommandsMenu(QMenu& menu, int command);
    // True when the definition's library and display files allow the
    // field's display file and a parameter fits the field (with
    // `valueTaking`, only parameters that take a value).
    bool FieldAppliesTo(const xfQvCmd& command, bool valueTaking) const;
    std::unique_ptr<xfCommandValues> FillCommandValues(const xfQvCmd& command) const;
    int MatchCommandToField(const xfQvCmd& command, xfCommandValues& values, bool check);
    void AddCommandValues(xfJobModel* job, std::unique_ptr<xfCommandValues> values, const xfQvCmd& command);
    void ClearJobToolbarButtons();
    void DestroyMenuIcons();
    // The field's search and put entries (9202 to 9205); 1 when any was
    // added.
    int AddCommandMenuItems(QMenu& menu, xfFieldModel* field, bool subMenu, const QString* searchText,
                            const QString* label);
    static void ParsePutCommand(const QString& text, QString& put, QString& argument);
    // The text a search command 9202 to 9205 puts into a field.
    static QString BuildSearchText(int command, const QString& put, const QString& text, int inputLength);
    // The click command of an image button; 1 when handled.
    int ExecuteClickCommand(const QString& text);
    // Takes the field's value as it stands now (a typed text is stored
    // first) into `values`, a command of this field; false when the
    // command no longer applies.
    bool RefreshCommandValues(xfCommandValues& values);
    // The text the control shows (an edit's typed text), else the value.
    virtual QString GetWindowText() const;
    // The last menu this field opened (while it is open).
    QMenu* GetLastMenu() const { return m_lastMenu; }

    // --- toolbar commands of the field -----------------------------------
    int LoadCommandSettings(bool force);
    int CompareCommandFileTimes(const QString& imageFile, xfFieldModel* field);
    void BuildToolbarButtons(xfFieldModel* field);
    // The per-user settings file of the field's commands and its section.
    QString GetCommandSettingsFile() const { return m_settingsFile; }
    QString GetCommandSettingsSection() const { return m_settingsSection; }

    // Makes the field the current field of its format and tells the
    // environment and the job.
    void NotifyCurrentControl();
    void StartPendingCommandTimer();
    void StopPendingCommandTimer();
    bool IsPendingCommandTimerRunning() const { return !m_pendingTimer.isNull(); }
    // The 250 ms timer fired: the timer stops and the search for the
    // field's toolbar commands starts.
    virtual void OnPendingCommandTimer()
    {
        StopPendingCommandTimer();
        StartToolbarCommandSearch();
    }
    // The font of `format` (or of the owner), else of the display file's
    // drawing style.
    QFont GetFieldFont(xfFormatViewport* format) const;
    // Whether the field's window keeps overlapping siblings out of its
    // drawing. The emulator screen of a host terminal format clears it on
    // the fields beside it; Qt never draws the windows of a form over each
    // other, so the choice is kept for the drawing code only. Embedded
    // viewports, frames (38) and group boxes (39) keep it.
    void SetClipSiblings(bool on);
    bool GetClipSiblings() const { return m_clipSiblings; }

    xfFieldModel* GetFieldModel() const;
    // The format that directly contains the field.
    xfFormatModel* GetOwningFormat() const;
    // The record format whose answer values the field shows.
    xfFormatModel* GetRecordFormat() const;
    xfJobModel* GetJob() const;
    xfFormatViewport* GetOwnerFormatViewport() const;
    // The field's three marker counts: host commands, attachments, further
    // information.
    bool HasCommandMarks() const;
    // The top-level form of the owner's tree; none in a plain viewport.
    xfFormInterface* GetFormInterface() const;
    // The colours (0x00BBGGRR) the field's display attributes give over
    // `text` and `back`: the conditioned colour (with its reverse partner
    // under RI), else the colour style of the conditioned attributes other
    // than CS. False without a model.
    bool ApplyConditionedColors(quint32& text, quint32& back) const;
    // Starts the background search for the field's toolbar commands (the
    // pending-command timer fired).
    void StartToolbarCommandSearch();

    // --- drag and drop of commands ---------------------------------------
    // A field dragged onto another field runs the drag-and-drop commands
    // the two share in one host batch; without a shared command a value
    // dropped on an input field is typed into it. What travels is a CMDS
    // document in a private file (see xfCommandDrag) named by m_dragText.
    // The drag document of this field: its value and the commands it
    // offers; 1 when a document was written.
    virtual int BeginDrag();
    // The number of CMD elements written.
    int BuildDragDocument();
    // FIELD (ENV_DATA, ENV_TIME) of `field` under `parent`; 1 when written.
    int WriteDragData(const QStringList* values, xmlNode* parent, xfFieldModel* field, int number);
    // The drag's data for the document (null without one); the caller owns it.
    QMimeData* FillDragDataSource() const;
    // The path of a drag this process started becomes m_dragText; anything
    // else (another program, a plain text or path) is refused.
    bool ReadDropData(const QMimeData* data);
    // Reads and deletes the document; the number of commands read.
    int ParseDnDCommands(std::vector<xfDnDCommands>& commands, QString& data, qint64& seconds, int& milliseconds);
    // A drop at the screen point: the shared commands run, else the value
    // is typed (a drop within 300 ms of the drag's start is a click).
    int CompleteDnDCommands(int x, int y);
    // Chooses among the dropped commands (a menu when they are several)
    // and runs the rows of the chosen one, at most 100; the chosen id or 0.
    int OnDropCommands(std::vector<std::unique_ptr<xfDnDCommandValues>>& values, int x, int y);
    // Sends the batch through the job (a secondary command), then the
    // command's after-key to the screen.
    virtual void ExecuteDnDCommands(const std::vector<xfDnDCommandValues*>& batch);
    // The drop-target highlight while a drag is over the field; controls
    // draw it their way.
    virtual void OnDragOver(bool entering);
    // The format's road to the highlight: noted here, shown by OnDragOver.
    void SetDragHighlight(bool on)
    {
        m_dragHighlight = on;
        OnDragOver(on);
    }
    // The field is a command field of the command-activation screen.
    bool IsCommandActivationField() const;
    // Picks one of the distinct dropped commands from `menu` at `at`; the
    // chosen id, 0 for none. Tests answer it.
    virtual int ChooseDropCommand(QMenu& menu, const QPoint& at);
    // Tests answer the menu of dropped commands without a modal loop; an
    // empty chooser restores the menu.
    static void SetDropCommandChooser(std::function<int(QMenu& menu, const QPoint& at)> chooser);
    bool IsDragHighlighted() const { return m_dragHighlight; }
    const QString& GetLastBatchText() const { return m_lastBatchText; }
    const QString& GetLastWaitText() const { return m_lastWaitText; }
    static constexpr int kMaxDroppedCommands = 100;
    // The drag-to-drop time rule: more than 300 ms between the document's
    // time (s, m) and now (S, M).
    static bool DragTimeElapsed(qint64 s, int m, qint64 S, int M);

    int m_modified = 0;
    int m_submitGuard = 0;
    int m_dragAbilities[4] = {0, 0, 0, 0};
    QString m_settingsFile;
    QString m_settingsSection;
    QString m_dragText;
    QString m_imageFile;
    QString m_commandList;
    QString m_linkList;

protected:
    // Places the control's own `window` for `field` inside the owner's
    // window: hidden, named after format and field, with the field's
    // control id and `rect` (pixels), bound to this viewport, with its
    // controller and the field's font. False without an owner window.
    bool placeControlWindow(QWidget& window, xfFieldModel& field, xfFormatViewport* owner, const xfPixelRect& rect);
    // The window style of a single-line input window (child, visible, tab
    // stop, auto-scroll), upper case unless the field allows lower case.
    static void setEditWindowStyle(xfFieldModel& field);
    // The text a load shows: with exactly one valid value that value (then
    // modified is set, so that it is stored at the next submit, and the
    // field is protected); with several the model's text, formatted when
    // `formatSeveral`; with none the formatted text. Clears modified first.
    QString loadedText(xfFieldModel& field, bool formatSeveral);
    // The typed text through the model's parse into the model: modified
    // cleared, the value set with notification and marked changed.
    int storeTypedText(const QString& typed);
    // The save half of a data exchange: StoreValueToModel when the model's
    // changed flag or modified is set.
    void storeWhenChanged();
    // Shows the model's message for a refused value, when it has one, as
    // reportFieldMessage does.
    void reportRefusedValue(int result);
    // Tells a refused value where the host's messages show (the message
    // pane of the status bar and the output bar's message line): no box
    // stops the typing, and the cursor stays in the field.
    static void reportFieldMessage(const QString& text);
    // The corner marks of the field over `client`: red top-right for host
    // commands, green top-left for attachments, blue bottom-left for
    // further information, orange bottom-right for search commands; only
    // those in `marks`.
    enum CornerMark : unsigned { MarkCommands = 1, MarkAttachments = 2, MarkMoreInfo = 4, MarkSearch = 8, AllMarks = 15 };
    void drawCornerMarks(QPainter& dc, const QRect& client, unsigned marks) const;

    // Sends a window message through the field's owning format to the
    // viewports that observe it; 0 when the field has no owning format.
    int sendWindowMessage(unsigned message, qintptr wParam, qintptr lParam);
    bool isEnabledInput() const;

    QPointer<QTimer> m_pendingTimer;
    bool m_clipSiblings = true;

    // Host commands: the menu tree of the last commands menu, the item
    // data of the owner-drawn entries of the last menu (they live until
    // the next menu is built) and the menu that is open.
    bool MatchModeHolds(const xfQvCmd& command, xfCommandValues& values, std::vector<int>& matched);
    const xfQvCmd* FirstMoreInfoCommand(std::unique_ptr<xfCommandValues>* values);
    int MarkMatchedButtons(std::vector<xfToolbarEntry>& entries, int which);
    void trackMenu(QMenu* menu, const QPoint& at);
    xfMenuItems m_menuItems;
    std::vector<std::unique_ptr<xfPopupMenuItemInfo>> m_menuItemData;
    QPointer<QMenu> m_lastMenu;
    // Drag and drop of commands.
    void resetDragState();
    bool m_dragHighlight = false;
    // The rows of the chosen command that were dropped (the batch runs at
    // most 100 of them).
    int m_droppedTotal = -1;
    QString m_lastBatchText;
    QString m_lastWaitText;
};

// The parameters of a host command as the field models match them.
struct xfCommandParameter;
std::vector<xfCommandParameter> xfCommandRule(const xfQvCmd& command);

// The search command of a field: attribute 2187 trimmed of "/" and blanks;
// a text with "*" as it stands, else the command text of the command whose
// identifier it names.
void xfResolveFieldCommandAlias(xfFieldModel* field, QString& text);

// What an image button's click command does.
struct xfClickAction
{
    enum Kind { FieldValue, FunctionKey, Printer, SubfileMessage, Service, Workspace, ReportExport, PostIt, Roll,
                NewSession, Enter, Nothing };
    Kind kind = Enter;
    int value = 0; // the command id, message, service, or 1 for a roll up
};
xfClickAction xfClassifyClickCommand(const QString& text);
