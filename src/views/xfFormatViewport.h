#pragma once

#include "model/xfBaseModel.h"
#include "views/xfBaseViewport.h"
#include "views/xfControlFactory.h"
#include "views/xfFormInterface.h"

#include <QFont>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QEvent;
class QMimeData;
class xfFieldModel;
class xfFieldViewport;
class xfFormatModel;
class xfJobModel;
class xfCommandValues;
class xfAttributeManager;
class xfPopupMenu;
class xfQvDftMap;
struct xfQvDft;
class QMenu;
class xfSyncInfo;
struct xfViewportMessage;

// The viewport of one record format. It turns a format model into a tree
// of components inside its window: embedded sub-format viewports (which
// draw into the same window), subfile panes, tab containers and one field
// control per field. Positions come from the character-cell arithmetic of
// the format's font; nothing is laid out by Qt layouts.
// The bell of the client: a tone, or the system's error sound. Tests
// install their own.
class xfBell
{
public:
    virtual ~xfBell() = default;
    virtual void Beep(int frequency, int duration);
    virtual void ErrorSound();
};
xfBell& xfGetBell();
// Null restores the default bell.
void xfSetBell(xfBell* bell);

// What a tool-tip hit test tells of the control under a point: the
// control's window stands for its id, the viewport's window owns the tip,
// and the text is asked of the control when the tip shows.
struct xfToolHitInfo
{
    QWidget* tool = nullptr;
    QWidget* owner = nullptr;
    bool textByCallback = false;
    // Not a button: the tip is centred under the point and tracked
    // (0x80000002).
    quint32 flags = 0;
};

class xfFormatViewport : public xfBaseViewport
{
public:
    // The 61-character sample a cell is measured on.
    static const char* const kCellSample;

    xfFormatViewport();
    ~xfFormatViewport() override;

    xfFormatModel* GetFormatModel() const;

    // --- base operations ---
    // Attaches the window and creates the controller when there is none.
    int Create(QWidget* window, xfBaseViewport* creator) override;
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;
    void OnInitialUpdate() override;
    int CreateController() override;
    int DoDataExchange(int save) override;
    int ValidateInput() override;
    void ShowViewport() override;
    void DisconnectModel() override;
    int OnLButtonUp(int x, int y) override;
    void SetFontSize(int command) override;
    virtual int OnButtonFieldClicked(xfFieldModel* field);

    // --- lookups ---
    virtual xfBaseViewport* FindComponentByName(const QString& name) const;
    // The component whose shown model has the order value (its control
    // id), searching shown sub-formats; none without a model.
    virtual xfBaseViewport* FindVisibleComponent(int orderValue) const;
    virtual xfBaseViewport* FindComponentByModel(const xfBaseModel* model) const;
    // The shown field component named `fieldName` in the sub-format named
    // `formatName` (names compared exactly); the fields of this viewport
    // count whatever its own name.
    virtual xfBaseViewport* FindFieldComponent(const QString& formatName, const QString& fieldName) const;
    // The scroll offset of the hosting view: an embedded viewport asks its
    // owner; any other answers (0, 0) until a scrolling form fills it.
    virtual QPoint GetScrollOffset() const;
    virtual void ScrollToComponent(xfBaseViewport* component);
    // Scrolls the hosting view back to (0, 0); an embedded viewport asks its
    // owner, the scrolling form does it.
    virtual void ScrollToOrigin();
    // The hosting view takes the size of a window format shown as its
    // screen (with the frame's margins when `margins`), then the format is
    // shown. The session view fills it; here the format is only shown.
    virtual void FitToWindowFormat(xfFormatModel* window, int margins)
    {
        (void)window;
        (void)margins;
        xfFormatViewport::ShowViewport();
    }
    // The job re-validates its drill-down list and the format tells its
    // other observers (model event 1, data 5).
    virtual void ReloadDrillDown();
    // The component under a point of the viewport's window; none when no
    // component's window holds it.
    virtual xfBaseViewport* ComponentFromPoint(const QPoint& windowPoint) const;
    // The top viewport of this tree (this one when it is the top).
    xfFormatViewport* GetRootViewport() const;
    // The viewport of the form window this one is drawn in: the popup of a
    // window record for what lies inside it, else the session's root
    // viewport. Its controller takes the keys of the controls first.
    xfFormatViewport* GetFormWindowViewport() const;
    // The control id (order value) of the component under a point of the
    // viewport's window, -1 when no component with a window is there; with
    // `info`, fills it as a tool-tip hit test.
    virtual int HitTestComponent(int x, int y, xfToolHitInfo* info) const;
    // The sub-format (not a subfile record) whose rectangle holds a point of
    // the viewport's window: left < x, top < y < bottom and, unless
    // `openRight`, x < right; null when none.
    virtual xfFormatModel* FindFormatModelAtPoint(int x, int y, bool openRight) const;
    // A drag over a point of the viewport's window: 1 when a drop would be
    // taken there (a field; a command-activation field only with a value).
    virtual int OnDragOverComponents(const QPoint& point);
    // A drop of `data` with the drop effect `effect` at a point of the
    // viewport's window: the field's answer, 0 when nothing took it.
    virtual int OnDropOnComponent(const QMimeData* data, int effect, const QPoint& point);

    // --- component factory ---
    virtual int CreateNamedComponents(const QStringList& names);
    virtual int CreateComponents();
    virtual void RefreshSubformats();
    virtual int CreateComponent(xfFormatModel* child);
    // The component of a sub-format by its kind (a sub-format, a subfile, a
    // window's frame, a tab folder); 1 when one was made. `keepBelowPanes`
    // first moves a sub-format below subfile panes placed earlier.
    int CreateComponentOfKind(xfFormatModel* child, bool keepBelowPanes);
    virtual xfFormatViewport* CreateSubformatViewport(xfFormatModel* child);
    virtual xfBaseViewport* CreateSubfileComponent(xfFormatModel* child);
    // The subfile pane of a subfile format: placed and sized on the screen
    // (its left field, its width, how far it may reach down), created by
    // the registered subfile pane maker and added to the components.
    virtual xfBaseViewport* CreateSplitterSubfile(xfFormatModel* subfile);
    // How far down the subfile may reach: the input formats written below
    // it on the screen stop it (and the ones not created yet move down to
    // the screen's foot); with none it reaches the screen rows.
    virtual void FitSubfileBottom(int& bottom, xfFormatModel* container, bool inWindow, xfFormatModel* subfile);
    // The rows of the screen the format stands on (member m_screenRows).
    virtual void ComputeScreenRows(bool inWindow, int bottom, xfFormatModel* subfile);
    // Whether the format (or one of its sub-formats) has a shown field that
    // takes input; a tab folder counts and may raise the format's height.
    virtual bool HasInputFields(xfFormatModel* format);
    // Appends a format to the row list and narrows `limit` to where it
    // would fit at the screen's foot.
    virtual void AddFormatBelow(int& limit, xfFormatModel* format);
    // Before a format's component is made: a format that would stand
    // inside a subfile pane placed earlier moves down below it.
    void KeepBelowSubfilePanes(xfFormatModel* format);
    // True when the format shows any field, input or output, itself or in
    // a shown sub-format.
    static bool WritesText(xfFormatModel* format);
    // What the screen-row rule reads of the desktop: the height of the
    // main window's document area, the screen's size and horizontal
    // density, the system's major version and the owner format's font size.
    struct ScreenMetrics
    {
        int documentHeight = 0;
        int screenWidth = 0;
        int screenHeight = 0;
        int majorVersion = 6;
        int dpiX = 96;
        int fontSize = 0;
        // The height the hosting view shows a whole form in without
        // scrolling (0: no view says) and one screen row's height in pixels.
        int roomHeight = 0;
        double cellHeight = 0;
    };
    virtual ScreenMetrics GetScreenMetrics() const;
    // The pixels above a form's first row and the band below its last one.
    static constexpr int kFormTopMargin = 3;
    static constexpr int kFormBottomBand = 30;
    // The rows of a display screen that declares no size.
    static constexpr int kDisplayScreenRows = 24;
    // The height, in pixels, that the view hosting this viewport's tree
    // gives a whole form without scrolling; 0 when no view says.
    virtual int GetFormRoomHeight() const;
    virtual xfBaseViewport* CreateTabComponent(xfFormatModel* child);
    virtual int CreateField(xfFieldModel* field);
    virtual int CreateEditControl(xfFieldModel* field);
    virtual int CreateComboBoxControl(xfFieldModel* field);
    virtual int CreateEditMaskControl(xfFieldModel* field);
    virtual int CreateStaticTextControl(xfFieldModel* field);
    virtual int CreateButtonControl(xfFieldModel* field);
    virtual int CreateImageOrBrowserControl(xfFieldModel* field);
    virtual int CreateStaticBtnImageControl(xfFieldModel* field);
    virtual int CreateStaticFrameControl(xfFieldModel* field);
    virtual int CreateGroupboxControl(xfFieldModel* field);
    virtual int CreateCheckBoxControl(xfFieldModel* field);
    virtual int CreatePushButtonGroup(xfFieldModel* field);
    virtual int CreateRadioButtonGroup(xfFieldModel* field);
    virtual int CreateCheckButtonGroup(xfFieldModel* field);
    virtual int CreateMultilineEditControl(xfFieldModel* field);
    virtual int CreateStaticHyperlink(xfFieldModel* field);
    virtual int CreateStaticScroll(xfFieldModel* field);
    virtual int CreateDynamicSQLControl(xfFieldModel* field);
    virtual int CreateStaticSWFGraphControl(xfFieldModel* field);
    virtual int CreateStaticCallControl(xfFieldModel* field);
    virtual int CreateDateMaskControl(xfFieldModel* field);
    virtual int CreateCsEditCtrl(xfFieldModel* field);
    virtual int CreateExtendedComboEdit(xfFieldModel* field);
    virtual int CreateStaticLobControl(xfFieldModel* field);
    virtual int CreateStaticFileBrowserControl(xfFieldModel* field);
    virtual int CreateButtonXP(xfFieldModel* field);

    // --- components ---
    // Takes ownership of `component` and appends it; this viewport becomes
    // its owner and its master is this viewport's master (or this one).
    // 0 for null.
    virtual int AddComponent(xfBaseViewport* component);
    // Removes `component` from the list and deletes it.
    virtual int RemoveMovableComponent(xfBaseViewport* component);
    virtual void DestroyComponents();
    virtual void DestroyAllComponentsWindow();
    // When the keyboard focus is in one of this viewport's components (or
    // their popups), moves it to the form window that stays, and makes the
    // viewports above forget such a component as their current control: a
    // component is hidden or destroyed only without the focus, so that Qt
    // never passes the focus along to a widget that is going.
    void MoveFocusOffComponents();
    // Clears the created marks of all component models, recursively.
    virtual void ResetMovableComponents();
    // A control's key or mouse event, passed to the controller.
    virtual bool RouteControlMessage(QEvent* event, xfBaseViewport* field);
    // A message of the form, before it is dispatched: the controller's
    // pre-translation; 0 without a controller.
    virtual int PreTranslateMessage(const xfViewportMessage& message);
    // Keys and mouse messages aimed at a hosted editor component that takes
    // its own accelerators; no component of the client does, so nothing is
    // consumed.
    virtual int FilterKeyMessage(const xfViewportMessage& message);
    // 1 when the key `virtualKey`, typed with Shift down or up, must be
    // refused by the keyboard shift of the field (or subfile cell) that holds
    // the cursor in `job`'s active (else current) format.
    static int FilterKeyByShift(xfFormatViewport* viewport, int virtualKey, bool shiftDown, xfJobModel* job);
    // The nearest enabled input field on a lower (higher) screen row, by
    // order value; `row` is a screen row, `left` and `orderValue` are the
    // starting field's. The search keeps its best so far in the root
    // format's navigation memory, which the caller resets.
    virtual xfBaseViewport* FindControlBelow(int row, int left, unsigned orderValue);
    virtual xfBaseViewport* FindControlAbove(int row, int left, unsigned orderValue);
    // --- window formats shown as popups over this viewport ---
    // The popups, oldest first; only the newest is enabled. A popup in the
    // list belongs to this viewport; one closed or removed is parked in
    // the job until the job ends.
    int GetMovableComponentCount() const;
    xfFormatViewport* GetMovableComponent(int index) const;
    // Whether a popup is shown over this viewport now.
    bool HasActivePopup() const;
    // Opens `format` (a window record) as a popup over this viewport; the
    // popup's viewport, or null when its window could not be made.
    virtual xfFormatViewport* CreateMovableComponent(xfFormatModel* format, int ownsModel, int showNow);
    // A display-file definition on the local disk as a window format whose
    // model the popup owns; not shown yet.
    virtual xfFormatViewport* CreateMovableComponentFromFile(const QString& path);
    // Closes the popup and its window, then enables the one below.
    virtual void DestroyMovableComponent(xfFormatViewport* popup);
    virtual void SetMovableComponentOwner(xfFormatViewport* popup);
    // Takes the popup off the list and parks it in the job; nothing is
    // enabled.
    virtual void RemoveComponent(xfFormatViewport* popup);
    // Closes every popup, oldest first (each one's own popups before it).
    virtual void RemoveMovableComponents();
    virtual void EnableTopComponent(int enable);
    virtual void EnableOwnerWindow();
    virtual void HideViewportTree();
    virtual void ShowViewportTree();
    // Prints the client area of this viewport's window on one page.
    virtual void PrintScreen();
    // --- toolbar commands (15000 to 15999) of the format ---
    // Runs the command with that id: the job's pending command values are
    // searched first (their use is counted), then its drill-down models.
    virtual void ExecuteToolbarCommand(int id);
    // The command values of `id`; `pending` tells which list holds them.
    const xfCommandValues* FindToolbarCommandValues(int id, bool& pending) const;
    void CountToolbarCommandUse(const xfCommandValues& values);
    void RunToolbarCommand(const xfCommandValues& values);
    void RunHostToolbarCommand(const xfCommandValues& values);
    void RunLocalToolbarCommand(const xfCommandValues& values);
    // The timer dispatch to the viewport a timer belongs to: runs the due
    // timer events of its format; non-zero when the timer was this
    // viewport's or one below it.
    virtual int DispatchToSubformats(unsigned message, qintptr target, qintptr a, qintptr b);
    // The auto-Enter value of the job's status format (1 to 998 seconds)
    // becomes a timer event driven by the 200 ms viewport timer.
    void ProcessDynamicAttributesOnShowViewport() override;
    // Kind 4 (auto-Enter) posts Enter, kind 6 the refresh key, kind 2 keeps
    // the host job alive; non-zero when the event is finished.
    int TimerEventExecute(xfModelMessage* event) override;
    virtual int OnKeepAliveTimer();
    // Chooses the control that takes the focus when the format is shown:
    // the highest cursor priority, the first one on ties.
    virtual void FindInitialControl();

    int GetComponentCount() const { return int(m_components.size()); }
    xfBaseViewport* GetComponent(int index) const;

    // --- layout ---
    virtual int ComputeCellSize();
    virtual QFont GetViewportFont() const;
    // Cells to pixels: flag 1 converts, flag 0x10 leaves out the 3-pixel
    // margin. Answers 0.
    virtual int ConvertRect(const xfPixelRect& cells, xfPixelRect& pixels, int flags);
    virtual void ApplyFieldTrims(xfFieldModel* field);
    virtual void EvaluateCurrentLayout();
    virtual void CalcComponentsLayout();
    virtual void MoveComponents(const xfPixelRect& extent);
    // The format's cell rectangle in pixels, into its model.
    void ComputeFormatRect(xfFormatModel* format);
    // A field's cell rectangle in pixels, into its model; `creating` adds
    // the column-1 shift of window formats.
    void ComputeFieldRect(xfFieldModel* field, bool creating);
    double GetCellWidth() const { return m_cellWidth; }
    double GetCellHeight() const { return m_cellHeight; }
    void SetCellSize(double width, double height)
    {
        m_cellWidth = width;
        m_cellHeight = height;
    }
    const xfPixelRect& GetComponentExtent() const { return m_componentExtent; }

    // --- focus ---
    virtual void GotoControl(QWidget* window) { (void)window; }
    virtual void NextControl() {}
    virtual void PrevControl() {}
    xfBaseViewport* GetCurrentControl() const { return m_currentControl; }
    void SetCurrentControl(xfBaseViewport* control) { m_currentControl = control; }
    // Puts the cursor on the current control: its window takes the focus.
    virtual void SetCurrentControl();

    // --- the top-level form ---
    // The form of this tree: this viewport's own, else its master's.
    xfFormInterface* GetFormInterface() const;
    void SetFormInterface(xfFormInterface* form) { m_form = form; }

    // --- host service programs and screen synchronisation ---
    // Writes the lines as fixed 256-byte host-coded records, puts them on
    // the IFS, has the job call the host's service program over them and
    // fetches its output file into `localOutput`. A failed upload stops
    // there. False when a step failed (the output file is then missing or
    // left as it was).
    virtual bool RunHostServiceProgram(const QStringList& lines, const QString& localOutput);
    // Replays a synchronisation record on this screen: the key before, then
    // each field value followed by the key after.
    virtual void OnSynchronize(xfSyncInfo* record);

    // --- the format's context menu, screen design and field defaults ---
    // The menu of a right click outside the fields: the design commands
    // (with the design setting), help, the font sizes and the drag and
    // drop switch; it opens 10 pixels right of the click and its command
    // goes to the controller. The click (screen point) is kept for the
    // design commands.
    int ShowContextMenu(int x, int y) override;
    // The menu's entries, built apart from showing it.
    virtual void BuildContextMenu(xfPopupMenu& menu);
    // 0: the help properties of the format under the last right click; 1:
    // the format's help (a window record without help of its own shows its
    // screen's).
    void ShowHelp(int kind) override;
    // Moves the record under the screen point to the row the position
    // dialog asks for (999 puts it back where the display file has it),
    // then submits the screen with Enter.
    void SetFormatPosition(int x, int y) override;
    // Delete the user's titles, commands, options or ignored fields of
    // this format on the host, have the host rebuild it and submit the
    // screen under the point with Enter.
    void ResetTitles(int x, int y) override;
    void ResetCommands(int x, int y) override;
    void ResetOptions(int x, int y) override;
    void ResetIgnoredFields(int x, int y) override;
    virtual void ResetFieldPlacements(int x, int y);
    // 9209: the saved sets of field values of the screen, one chosen and
    // applied.
    void ManageFieldDefaults() override;
    // 9208: the screen's values saved as a set of field defaults, through
    // the customisation key dialog (kind 4).
    void ShowVideoCustomization() override;
    // Alt+Q: one saved set is applied at once, among several the user
    // chooses.
    virtual void ApplyFieldDefaults();
    // Loads the sets of this screen's key into `map`; the map's answer.
    int BuildDefaultsKey(xfQvDftMap& map);
    // The values of `set` from the host into the screen's fields.
    void ApplyDefaultSet(const QString& key, const xfQvDft& set);
    // "Gestione Defaults" over the sets of `map`: the chosen set's index,
    // -1 when the user chose none.
    int chooseDefaultSet(xfQvDftMap& map, xfFormatModel* root);
    // FindFormatModelAtPoint for a screen point.
    xfFormatModel* FindFormatModelAtScreenPoint(int x, int y, bool openRight) const;
    QPoint GetLastContextPoint() const { return m_lastContextPoint; }
    // --- dragging a field onto another ---
    // The session view's and a popup's viewport remember the field a left
    // press hit (screen point and rectangle, on the master); leaving that
    // field with the button held starts the drag of its document, once.
    int OnLButtonDown(int x, int y) override;
    void OnMouseMove(int flags, int x, int y) override;
    virtual void StartDrag(int x, int y);
    // Runs the drag of `data` (copy only); tests count it.
    virtual void RunDrag(QMimeData* data);
    void ClearSubformatDragHighlights();
    // The field control under a screen point, or null.
    xfFieldViewport* FieldAtScreenPoint(const QPoint& point) const;
    // The format menu while it is open.
    QMenu* GetLastContextMenu() const;

    int m_screenRows = 35;
    // Formats met below a subfile while its bottom is fitted (empty
    // outside FitSubfileBottom).
    std::vector<xfFormatModel*> m_rowList;
    int m_defaultsDialogOpen = 0;
    // Set while the field defaults are applied from the keyboard.
    int m_defaultsInProgress = 0;
    int m_ownsModel = 0;
    int m_currentOrderValue = 0;
    int m_dragStart[2] = {-1, -1};
    int m_dragRect[4] = {0, 0, 0, 0};
    double m_scaleReferences[2] = {0, 0};

protected:
    struct Component
    {
        std::unique_ptr<xfBaseViewport> viewport;
        QPointer<QWidget> widget; // the component's own widget, when it is one
        bool isWidget = false;
        Component() = default;
        Component(Component&&) = default;
        Component& operator=(Component&&) = default;
        // The component's viewport, or null when it is a control whose
        // widget Qt destroyed already (its window went first).
        xfBaseViewport* live() const { return isWidget && widget.isNull() ? nullptr : viewport.get(); }
        // Such a control is not deleted a second time.
        ~Component()
        {
            if (isWidget && widget.isNull())
                (void)viewport.release();
        }
    };
    // Runs a factory entry: construct, trim, create and add.
    enum class Trims { WhenWide, None, Always, Frame, AddFirst, ExtendedCombo };
    int makeFieldControl(xfControlClass cls, xfFieldModel* field, Trims trims);
    void calcLayout(xfFormatViewport* target, bool& rightTaken, bool& leftTaken);
    // The row searches of the arrows (`below`: Down).
    xfBaseViewport* findControlOnRows(int row, int left, unsigned orderValue, bool below);

    std::vector<Component> m_components;
    // The control that has or last had the cursor; it may be a control of
    // a sub-format that a rebuild destroyed.
    xfViewportPointer<xfBaseViewport> m_currentControl;
    // Set once the viewport's destruction has begun.
    bool m_destroying = false;
    // The bell of a shown format that brought host messages.
    void ringBell();
    // The fields of this format and of its sub-formats let the emulator
    // screen beside them draw over them (subfile records and formats not
    // shown keep theirs).
    void ClearFieldClipSiblings();
    xfPixelRect m_componentExtent;
    double m_cellWidth = 7.0;
    double m_cellHeight = 0;
    // The viewport's font while CreateComponents makes its controls: every
    // field asks for it, and reading it means a look into the user's font
    // settings file.
    std::optional<QFont> m_buildFont;
    xfFormInterface* m_form = nullptr;
    // The popups of window formats (see CreateMovableComponent).
    // A popup is a window of its own, a child of the opener's window; the
    // guard tells when Qt has destroyed it with its parent.
    struct Movable
    {
        xfFormatViewport* viewport = nullptr;
        QPointer<QWidget> window;
        xfFormatViewport* live() const { return window ? viewport : nullptr; }
    };
    std::vector<Movable> m_movable;
    // Takes the popup off the list; false when it was not there.
    bool takeMovable(xfFormatViewport* popup);
    // The format menu's last click and the menu while it is open.
    void resetCustomization(int x, int y, int (xfAttributeManager::*reset)());
    QPoint m_lastContextPoint{-1, -1};
    QPointer<QMenu> m_lastContextMenu;
};

// The key of a screen's saved field-value sets: the display-file name and
// the written records' names (without a leading "QV"), each "%-10.10s". A
// record is put before the first listed name greater than it; one not
// smaller than every listed name stays out (hosts keep sets under keys
// built so).
QString xfDefaultsKeyOf(const QString& displayFile, const QStringList& records);
// The key of the screen `format` belongs to (its root's file and records).
QString xfBuildDefaultsKey(xfFormatModel* format);

// The cell size of a measured sample extent (61 characters wide, one line
// high): width = cx / 61; height = cy x 1.6, raised to the next whole number
// when its fraction is one half or more.
void xfCellSizeFromExtent(double cx, double cy, double& cellWidth, double& cellHeight);

// The texts a toolbar command sends, its values substituted; false when a
// value is refused (the command then does not run). A query for a gateway
// from "5.0.0.2" on carries its pre and post texts in tags.
bool xfBuildQueryCommandText(const xfCommandValues& values, const QString& gateway, QString& text);
bool xfBuildHostCommandText(const xfCommandValues& values, QString& text);
// A PC command: an address the desktop opens (`target`), or a program
// (looked up on PATH unless it starts with "/") and its arguments.
bool xfBuildLocalCommand(const xfCommandValues& values, QString& target, QString& program, QStringList& arguments);
