#pragma once

#include "views/xfSubfileScrollGrid.h"
#include "controls/xfFieldViewport.h"
#include "subfile/xfGridWnd.h"
#include "controls/xfFieldViewportToolbar.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEvent;
class QContextMenuEvent;
class QBrush;
class QFrame;
class QMenu;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
struct xfCommandParameter;
struct xfSyncDataField;
class xfAttribute;
class xfDrawingStyle;
class xfFieldModel;
class xfFormatModel;
class xfFormatViewport;
class xfFormInterface;
class xfJobModelLink;
class xfSubfileCell;
class xfSubfileModel;
class xfSubfileRow;
class xfSflSetting;
class xfSflSettingsBar;
class xfPopupMenu;

// One group caption of header row 0: the group text over a run of columns.
class xfSubfileCoveredHeader
{
public:
    QString m_caption;
    // The whole heading with "//" replaced by a blank.
    QString m_columnText;
    int m_firstCol = 0;
    int m_lastCol = 0;
    // 1 once the group's range is final and covered.
    int m_done = 0;
};

// Which field each cell of a multi-row record shows: a pattern of rows ×
// columns holding field numbers (or a filler value), the same for the
// header band, and the covered ranges found in both.
class xfGXCoveredCellPattern
{
public:
    xfGXCoveredCellPattern();
    ~xfGXCoveredCellPattern();

    void Init(int rows, int cols, const int* pattern, int headerRows, int headerCols, const int* headerPattern);
    // Copies the pattern and collects its covered ranges (runs of one value).
    void FillPoolWithPattern(int rows, int cols, std::vector<int>& copy, const int* pattern,
                             std::vector<GridRange>& pool);
    int GetRecordOfRow(int row) const;
    // The field number in pattern row `row` (grid row folded onto the
    // pattern) and `col`, or -1.
    int GetCellValue(int row, int col) const;
    // The 1-based pattern row of the first cell holding `value`, or -1.
    int FindValue(int value, int& row, int& col) const;
    // The grid row of `value` in `record`, or -1.
    int GetRowOfValue(int value, int record, int& row, int& col) const;
    // Whether the cell lies in a covered range; `range` receives it.
    bool GetSpan(int row, int col, GridRange& range) const;

    std::vector<int> m_pattern;
    unsigned m_rows = 1;
    unsigned m_cols = 0;
    std::vector<int> m_headerPattern;
    int m_headerRows = 0;
    int m_headerCols = 0;
    std::vector<GridRange> m_spanPool;
    std::vector<GridRange> m_headerSpanPool;
    int m_initialised = 0;
};

// The grid of a subfile format: the kit's grid window and, at the same time,
// the field viewport of the subfile model, so that the format viewport and
// the controller treat it like any other field control. It holds no cell
// values: each cell is composed from the subfile model when the kit asks
// for it and written back when the user commits it.
class xfSubfileControl : public xfGridWnd, public xfFieldViewport, public xfSubfileScrollGrid
{
    Q_OBJECT
public:
    // The empty rows a list's filler block adds after its records.
    static constexpr int kFillerRows = 200;
    // Cell controls every subfile grid registers.
    enum ControlId {
        EditControlId = 10004,
        ComboControlId = 10005,
        ImageControlId = 10006,
        DateMaskControlId = 10007,
        HeaderControlId = 10009,
        ExtComboControlId = 10015,
    };
    // Field indexes of cells that show no field.
    enum NoField { NoFieldCell = -1, PatternRowHeader = -999, PatternSpacer = -99 };

    xfSubfileControl();
    ~xfSubfileControl() override;

    // --- own virtual operations, in slot order ---
    // Alt+O: sorts the one-row layout by the column.
    void SortByColumn(int col) override;
    // A host spool file shown on the desktop: `text` is a print request
    // (`isCommand` set) or a path on the gateway.
    virtual void ViewSpoolFile(const QString& text, int isCommand);
    virtual void ResetLayoutState();
    // A query kept for the grids that answer it; 0 here.
    virtual int QueryGridState() { return 0; }
    virtual void OnGridStateChanged() {}
    virtual int CreateGrid(xfFormatModel* format, xfFormatViewport* viewport);
    virtual int WriteOptionByIndex(int index);
    virtual int WriteOptionToSelectedRows(const QString& text);
    // The look of a data cell (colours, shading, enabled state); 1 when a
    // data cell was styled.
    virtual int ApplyCellStyle(int row, int col, xfSubfileModel* model, int recordIndex, xfSubfileRow* record,
                               xfFieldModel* cell, xfFieldModel* column, CellStyle& style);
    virtual void RecalcLayout();
    virtual void RecalcFlatGridLayout();
    virtual void LoadGridRows();
    virtual void BuildLayoutMatrix();
    virtual int ApplyCellAttributes(int row, int col, xfSubfileModel* model, int recordIndex, xfSubfileRow* record,
                                    int fieldIndex, xfFieldModel* cell, xfFieldModel* column, CellStyle& style,
                                    int header);
    virtual int ApplyCellValue(int row, int col, xfSubfileModel* model, int recordIndex, xfSubfileRow* record,
                               int fieldIndex, xfFieldModel* cell, xfFieldModel* column, CellStyle& style,
                               int header);
    // A query of ten arguments kept for the grids that refine a cell's
    // drawing; 1 (draw as usual) here.
    virtual int QueryCellDrawing(int row, int col, int record, int field, xfFieldModel* cell,
                                 xfFieldModel* column, CellStyle& style, int a, int b, int c)
    {
        (void)row, (void)col, (void)record, (void)field, (void)cell, (void)column, (void)style, (void)a, (void)b,
            (void)c;
        return 1;
    }
    virtual int GetRecordIndex(int row, int col);
    virtual int GetFieldIndex(int row, int col);
    virtual void ComposeDataCellStyle(xfFieldModel* column, CellStyle& style, xfFieldModel* cell, int row);
    virtual int GetColumnWidth(xfFieldModel* field);
    virtual int FindColumnOfField(int field);
    virtual int FindCellOfField(int& row, int& col, int field, int record);
    // The first grid row of a record (its row heights), -1 when the record
    // has none.
    virtual int GetFirstRowOfRecord(int record);
    virtual int CommitCell(int row, int col);
    virtual void ResetLayout();
    virtual void OnLayoutReset() {}
    virtual int CalcTotalWidth();
    virtual void InitPatternLayout();
    virtual void InitPivoraPatternLayout();
    virtual void InitPlainPatternLayout();
    // Rows of the header band of the multi-row arrangement: records begin
    // at this grid row.
    int PatternBandRows() const;
    virtual void InitGridLayout();
    virtual void ShowChildViewports(bool visible);
    // Once shown, the grid takes over the screen lines of the fields its
    // headings are made of, and its pane stops above every format written
    // below it.
    void AdjustPaneToOverlaps();
    // Places the pane from `top` to `bottom` (pixels of the format), or
    // less where a written format below stops it; `move` places it even
    // when it stands there already.
    void PlacePane(int top, int bottom, bool move);
    // The highest row of a format written below the subfile whose widgets
    // are not made yet; 0 when none.
    int FirstWrittenRowBelow() const;
    // Chooses the cell that gets the focus and makes it current: the first
    // position-cursor cell, else the record the subfile record number names
    // (1-based `recordNumber`), else the first enterable cell in view.
    virtual void RecalcCurrentFocusCell(int fromTop, int recordNumber, int keepFocus);
    virtual void BuildContextMenu(int kind, int x, int y);

    // --- grid view commands (menu 2020 "SubfileActions") ---
    enum ViewCommand {
        CmdSubfileOptions = 9062,
        CmdEasyReading = 9051,
        CmdResetColumnArrangement = 9063,
        CmdResetZoom = 9223,
        CmdResetFrozenCols = 9241,
        CmdMultiRowArrangement = 9066,
        CmdDisplayAttributes = 9239,
        CmdSelectFirstRecord = 9232,
        CmdSelectLastRecord = 9233,
        CmdSelectNextRecord = 9234,
        CmdSelectPreviousRecord = 9235,
    };
    // Runs a view command; false when `id` is none of them.
    virtual bool OnViewCommand(int id);
    void OnEasyReading();
    void OnResetColumnArrangement();
    void OnResetZoom();
    void OnResetFrozenCols();
    void OnMultiRowArrangement();
    void OnDisplayAttributes();
    // The first, last, next or previous record selected and made current.
    void SelectFirstRecord();
    void SelectLastRecord();
    void SelectNextRecord();
    void SelectPreviousRecord();
    // The grid's context menu, built apart from showing it: 9062
    // (disabled), a separator, 9051 (checked while easy reading is on),
    // 9063, 9223, 9241 and 9066; each action's data is its command.
    std::unique_ptr<xfPopupMenu> BuildSubfileActionsMenu();

    // --- the context menus (xfSubfileControlMenus.cpp) ---
    // Each menu is built apart from showing it; the Show functions track it
    // at the point of the last context request (m_menuPoint).
    // The grid menu of the corner cell: menu 2020 and, each under its
    // condition, 9083, 9084, "Gerarchizzazioni", "Filtri", 9242, 9239 and
    // 9254; null without a model.
    std::unique_ptr<xfPopupMenu> BuildGridMenu();
    // The row-header menu of grid row `row`: 9200 and 9201 when the
    // record's command lists hold keys; null without a model.
    std::unique_ptr<xfPopupMenu> BuildRowHeaderMenu(int row);
    // The cell menu of data cell (row, col), which becomes the current and
    // the context cell; null when the cell holds no field of a record.
    std::unique_ptr<xfPopupMenu> BuildCellMenu(int row, int col);
    void ShowRowHeaderContextMenu(int row, int col);
    void ShowCellContextMenu(int row, int col);
    // The commands (9200) or attachment commands (9201) of the record of
    // grid row `row` that apply to it through a field of its own.
    bool BuildRowCommandsMenu(int row, int command, QMenu& menu);

    // --- the current row's commands on the command-services bar
    // (xfSubfileControlToolbarCommands.cpp) ---
    // The files and lists one load works on, copied on the user-interface
    // thread so that the worker touches no model or widget.
    struct ToolbarLoadInput
    {
        QString settingsFile;
        QString section;
        QString imageFile;
        QString commandFile;
        QString fieldName;
        // The keys of the cell's own commands and links, and of the
        // record's subfile-wide lists (attributes 2185 and 2186).
        QStringList fieldKeys[2];
        QStringList hiddenKeys[2];
        int record = -1;
        int field = -1;
    };
    // What the worker read: the cell's own lists and the subfile-wide ones.
    struct ToolbarLoadResult
    {
        QString fieldLists[2];
        QString hiddenLists[2];
        int record = -1;
        int field = -1;
    };
    // The hand-over between the timer and its worker: 0 waiting, 1 the
    // worker has the guard, 2 the user-interface thread gave up.
    struct ToolbarHandOver;
    // The toolbar timer's period and the longest wait for the worker.
    static constexpr int kToolbarDelayMs = 50;
    static constexpr int kWorkerStartWaitMs = 50;
    // Called when the current cell changes: the load runs 50 ms later on a
    // worker, or at once when "DisableCmdSrvTimer" is on.
    virtual void ScheduleToolbarCommandsLoad();
    void OnToolbarTimer();
    void KillToolbarTimer() { StopCommandLoaderTimer(); }
    // The whole load on the user-interface thread.
    void FindToolbarCommand() override;
    // The copies a load starts from; false when the grid has no current
    // record cell or no settings file.
    bool PrepareToolbarLoad(ToolbarLoadInput& input);
    // The file side of a load (any thread): the time check, the rebuilt
    // hidden lists and the four lists read.
    static ToolbarLoadResult ReadToolbarSettings(const ToolbarLoadInput& input);
    // The buttons of a load made from what was read (user-interface thread).
    void MakeToolbarButtons(const ToolbarLoadResult& result);
    // "HIDDENtime" against the image file's and the command list's times:
    // 1 unchanged, 0 changed (and the later time written).
    static int CheckCommandFilesTime(const QString& settingsFile, const QString& section, const QString& imageFile,
                                     const QString& commandFile);
    // "HIDDENcmd" (commands) or "HIDDENlink" rewritten from `keys`, each key
    // taken once with the position the old list gave it (0 when new).
    static void RebuildHiddenCommandList(const QString& settingsFile, const QString& section,
                                         const QStringList& keys, bool commands);
    static QString RebuildCommandList(const QStringList& keys, const QString& old);
    // The entries of a "key:position;" list, highest position first.
    static int ParseToolbarCommandList(const QString& text, std::vector<xfToolbarEntry>& entries);
    // The 50 places shared between the cell's fixed buttons and the
    // subfile-wide commands and attachments.
    static void SplitToolbarButtonSlots(int fixed, int first, int second, int& firstOut, int& secondOut);
    // The buttons of one subfile-wide list (0 commands, 1 attachments) for
    // grid row `row`, at most `room`.
    int AddToolbarCommandButtons(const std::vector<xfToolbarEntry>& entries, int list, int row, int room,
                                 std::vector<std::unique_ptr<xfButtonInfo>>& buttons);
    // The cell's own buttons of one list for cell (row, col).
    int BuildToolbarCommandValues(const std::vector<xfToolbarEntry>& entries, int row, int col,
                                  std::vector<std::unique_ptr<xfButtonInfo>>& buttons);
    int m_toolbarLoadBusy = 0;
    int m_toolbarLoads = 0;
    // Test builds: runs in the worker before it asks for the guard.
    static std::function<void()> s_toolbarWorkerHook;

    // --- linked views following the current record
    // (xfSubfileControlSync.cpp) ---
    // The delayed action runs this long after the last change of the
    // current record (tests shorten it).
    static int s_delayedActionMs;
    void StartDelayedActionTimer();
    void KillDelayedActionTimer();
    // Fills the job's synchronisation records with the current record's
    // values and hands their group to the environment.
    void StartSynchronization();
    // Times the delayed action ran (tests read it), and the record the
    // last change of the current record went to.
    int m_delayedActions = 0;
    int m_delayedRecord = -1;

    // --- dragging the selected rows onto command buttons
    // (xfSubfileControlDrag.cpp) ---
    // The drag document of the selected rows (the current one when none is
    // selected) for the commands that apply to their cells in column `col`
    // of grid row `row`: 0 when nothing was written, else 1 plus the
    // number of CMD elements. Its path becomes m_dragText.
    int ValidateDragCommands(int row, int col);
    // The rows a drag takes: those selected when the press began it.
    std::vector<int> DragRows() const;
    // The drag's data (null without a document): the command bar is made
    // ready for the drop (its drop buttons, no command loader).
    QMimeData* OnFillDragDataSource();
    // A press on the selection's edge may begin a drag of its rows.
    void NoteDragPress(const QPoint& point);
    void mouseMoveEvent(QMouseEvent* event) override;
    // The whole drag from grid cell (row, col): document, data, the drag
    // itself; the document is removed when it ends.
    void StartRowsDrag(int row, int col);
    // A drop of rows on data cell (row, col): the commands the cell takes
    // run, else the dragged value is pasted into an edit cell. (The grid's
    // own form of the field's drop, by cell.)
    int CompleteDnDCommands(int row, int col);
    int m_dragPending = 0;
    QPoint m_dragPressPoint;
    std::vector<int> m_dragPressRows;
    void ShowRowCommandsMenu(int row, int x, int y, int command);
    // Runs a command of the grid menu; false when `id` is none of them.
    bool OnGridMenuCommand(int id);
    // 9218, 9231, 9237: a new subfile setting in the settings bar, the
    // filter pane's filter saved, the filters reset or back to the default.
    virtual void OnAddSubfileSetting();
    virtual void OnSaveFilter();
    virtual void OnResetFilters();
    // At load, without saved settings of the job: the default subfile
    // setting of the highest priority applied, and the job's saved entry
    // of the subfile dropped.
    void ApplyDefaultSubfileSetting();
    // --- subfile settings, the settings bar and saved filters
    //     (xfSubfileControlSettings.cpp) ---
    // 7000 + n: entry n of the subfile's settings applied and kept in the
    // job for this subfile; 7200 + n: applied and opened in the settings
    // bar; 9221: back to the sort, grouping and totals the host gave.
    void OnApplySubfileSetting(int index);
    void OnEditSubfileSetting(int index);
    void OnResetSubfileSettings();
    // The settings bar's lists (the frame's bar when none is given) filled
    // from the subfile's grouping, sort and totals.
    void LoadSettingsBar(xfSflSettingsBar* bar = nullptr);
    // Items of the settings text applied as the user's own, one after the
    // other, then the rows reloaded (from the host where the list reads its
    // own pages) and shown again.
    void ApplySettingsItems(const QStringList& items, bool hostDriven = false);
    // The text a drag of column headings carries to the settings bar: the
    // selected columns, else the current cell's column.
    QString BuildHeadingsDragText(int pointedCol = -1);
    // While the settings bar shows, a drag started on a column heading
    // carries the headings to it (and moves no column); true when it ran.
    bool StartHeadingsDrag(int col);
    // 8000 + n applies, 8200 + n deletes entry n of the saved filters.
    void OnApplyFilter(int index);
    void OnDeleteFilter(int index);
    // The calendar and the calculator of the cell menu are the grid's own.
    bool OffersCalendar() const override { return true; }
    bool OffersCalculator() const override { return true; }
    // A right click, or the menu key, anywhere on the grid (its frozen
    // parts too) opens the menu of what lies under the point.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The record and field index of the cell last right-clicked.
    int m_contextRecord = -1;
    int m_contextField = -1;
    // The grid rows holding a selected cell, in order.
    std::vector<int> selectedGridRows() const;
    // Selects grid row `row` alone, scrolls it to the top and makes its
    // row header current.
    void selectRecordRow(int row);

    // --- field-viewport operations ---
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;
    void SetModel(xfBaseModel* model) override;
    void OnInitialUpdate() override;
    void ShowViewport() override;
    void OnSetAsCurrentControl() override;
    int SetControlFocus() override;
    bool OnControlMessage(QEvent* event) override;
    void ShowCalculator() override;
    void ShowCalendar() override;
    // The calendar's choice for the current cell; an invalid date empties it.
    virtual void OnCalendarDate(QDate date);

    // --- customisation on the host (xfSubfileControlCustomise.cpp) ---
    // 9242: the dialog of the number of rows the subfile shows.
    void OnSubfileSize();
    // The heading dialog of a column's field; the headers are built again
    // when it closes.
    void OnColumnHeading(xfFieldModel* field);

    // --- row actions (xfSubfileControlRowActions.cpp) ---
    // A double click: the row header picks the record's default option and
    // presses Enter; a data cell opens what it links to.
    void OnLButtonDblClkRowCol(int row, int col, Qt::KeyboardModifiers modifiers) override;
    // The kit's notice that the check box of a cell was clicked: the
    // record's value switches between the field's on and off values.
    void OnClickedButtonRowCol(int row, int col) override;
    // The object behind an image cell's icon: a host command ("#KEY") or a
    // field value ("[format.]field=value"), then Enter or a function key.
    // 1 when something ran.
    int ExecuteImageCellObject(const QString& object, int row, int col, const QString& image, xfFieldModel* field,
                               xfFieldModel* cell);
    // A click on a strip of icon codes: the code under `screenPoint` runs
    // its object.
    void OnIconCodeClick(const QString& value, int row, int col, const QPoint& screenPoint, xfFieldModel* field,
                         xfFieldModel* cell);
    // 9202-9205 on the cell of the last context click: the field's put
    // command writes its value and presses its key.
    void SetFieldCommandValue(int command);
    void RunSearchCommand(int x, int y, int command) override { (void)x, (void)y, SetFieldCommandValue(command); }
    // The values of host command `definition` for data cell (row, col)
    // made the job's pending command values; false when it does not apply.
    bool AddCellCommandValues(const struct xfQvCmd& definition, int row, int col);
    // 9206: the first more-information command that applies to the cell.
    void ShowMoreInfo() override;
    // The function key a put command's key text presses (9000 + n), 0 for
    // Enter (no key, "ENTER" or "*ENTER"); blanks around it do not count.
    static int PutCommandKey(const QString& key);
    // The file a gateway path is kept in inside `folder`: its base name,
    // with ".gif" when it has no extension; empty for a name that is none.
    static QString SpoolLocalFile(const QString& folder, const QString& path);
    // The select-all state the corner click toggles.
    int m_selectAll = 0;
    // Times the row actions showed the wait cursor.
    static int s_waitCursorShown;
    int SubmitFunctionKey(int key) override;
    // Enter, told to the format that owns the subfile.
    int SubmitEnter() override;
    int OnLButtonDblClk(int x, int y) override;
    void CopyToClipboard() override;
    void PasteFromClipboard() override;
    int ShowContextMenu(int x, int y) override;
    int DoDataExchange(int save) override;
    int ValidateInput() override;
    int TimerEventExecute(xfModelMessage* event) override;
    QWidget* GetSelfWidget() override { return this; }

    // --- the cell's properties, linked files, signing and commands
    // (xfSubfileControlFileOps.cpp) ---
    // 9041: the properties of the current cell's field; its value stays
    // hidden where the record does not display it.
    void ShowProperties() override;
    // 9046, 9049: the files the current column's cells link to, over the
    // selected records (the current one when one or none is selected).
    void SaveAs() override;
    void SendByMail() override;
    // 9225 to 9227: the current cell's document signed (kind 0),
    // time-stamped (1) or both (2).
    void SignDocument() override { SignDocumentOfKind(0); }
    void TimestampDocument() override { SignDocumentOfKind(1); }
    void SignAndTimestampDocument() override { SignDocumentOfKind(2); }
    // The current cell's document handed to the signer program: 0 sign,
    // 1 time-stamp, 2 both.
    virtual void SignDocumentOfKind(int kind);
    // The root certificates brought up to date from the gateway before a
    // check; only certificates whose fingerprint the settings trust.
    virtual void RefreshRootCertificates();

    // --- the Excel exports (xfSubfileControlExcel.cpp) ---
    // 9084: the selected rows and columns into a workbook the desktop's
    // spreadsheet program opens; with the whole list selected and the host
    // able to, the host's export of it. The path written, empty when none.
    QString OnExportToExcel();
    // 9254: the host's export of the whole list, its selected columns; then
    // the format goes on as after Enter when the list is in a pane of it.
    QString OnExportSubfileToExcel();
    // The most grid rows the local exports copy.
    static constexpr int kMaxExcelExportRows = 99998;
    enum ExcelValueKind { ExcelEmpty, ExcelText, ExcelNumber };
    // The selected grid rows in order, from row 1 on.
    std::vector<int> ExcelExportRows() const;
    // The selected grid columns as ranges, and the same without the row
    // headers and tree level columns that hold no field.
    std::vector<std::pair<int, int>> SelectedColumnRanges() const;
    std::vector<std::pair<int, int>> ExcelExportColumnRanges();
    // Every record row selected whole.
    bool IsWholeGridSelected();

    // --- the attachments check (xfSubfileControlAttachments.cpp) ---
    // 9082: asks which attachment command to check and marks the records
    // that have a document for it.
    void OnCheckAttachments();
    // 9083: the marks of the last check cleared.
    void OnClearAttachmentMarks();
    // The check of the command last chosen, run again over the records in
    // view (a click on the corner while marks are shown).
    void RepeatAttachmentCheck();
    // The attachment commands the fields of the first record accept: their
    // keys and, for each, the name of the first field that accepts it.
    void CollectAttachmentKeyFields(QStringList& keys, QHash<QString, QString>& fields);
    // The check menu of the collected commands that apply to the first
    // record, built apart from showing it (entries carry their toolbar id).
    void BuildAttachmentCheckMenu(QStringList& keys, const QHash<QString, QString>& fields, QMenu& menu);
    // Builds the check menu and shows it at the bottom-right corner of the
    // grid's corner cell; the entry chosen runs the check.
    void ChooseAttachmentCommand(QStringList& keys, QHash<QString, QString>& fields);
    // The check menu's answer: the id is kept; one of 15000-15999 runs the
    // check. A dismissed menu answers nothing.
    void OnAttachmentCommandChosen(int id);
    // One line per record in view: the command's first two parameters as
    // the record fills them, or "INVALID" where the command does not apply.
    QStringList BuildAttachmentCheckLines(const QHash<QString, QString>& fields, int id);
    // The first record in view and the last one whose first row is in view.
    int FirstRecordInView();
    int LastRecordInView();
    // Asks the host which records in view have a document for command `id`
    // and marks them.
    void RunAttachmentCheck(const QHash<QString, QString>& fields, int id);
    // The part of a command text the check sends: from its first literal
    // up to the third one (a doubled apostrophe stays inside its literal).
    static QString AttachmentCheckLine(const QString& command);
    // 9240: the stored versions of the current cell's document.
    void ShowDocumentLinkDetails() override;
    // The check menu last built (read by tests; it goes when it closes).
    QPointer<QMenu> m_attachmentMenu;
    // The selection kinds the grid allows: all (255), or only 16 while the
    // marks of a check are shown.
    int m_selectionFlags = 255;
    // 9228: the signature-verification component started on the current
    // cell's document; nothing without the component.
    void VerifyDocumentSignature() override;
    // 9200, 9201: the commands (or attachment commands) that apply to the
    // cell under the last context-menu point; nothing on a header row.
    void ShowCommandsMenu(int x, int y, int command) override;
    // The commands menu of data cell (row, col), built apart from showing
    // it; false on a header row or a cell of no field.
    bool BuildCellCommandsMenu(int row, int col, int command, QMenu& menu);
    // Whether the host command's library and display files admit the
    // grid's display file (and it takes parameters).
    bool CommandServesDisplayFile(const xfQvCmd& definition) const;
    // The values of a host command for the grid's format, with `found` as
    // its parameter values and `fieldName` as its field.
    std::unique_ptr<xfCommandValues> NewGridCommandValues(const xfQvCmd& definition, const QString& fieldName,
                                                                const QStringList& found);
    // With the link option on: the index of the first field command that
    // applies to the current cell, the list's size when none does.
    int FindFieldCommand() override;
    bool OffersCommand(int id) const override;
    // Whether the cell's value is not displayed on its record.
    bool IsCellValueHidden(xfFieldModel* cell, xfFieldModel* column, xfSubfileRow* record);
    // The grid rows a multi-record operation works on.
    std::vector<int> OperationRows();
    // The link of `field` (a column) in each record the operation works on.
    QStringList SelectedLinks();

    // --- the kit's cell requests ---
    bool GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type) override;
    bool StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type) override;
    // The kit's style-only request of a data cell in the one-row layout.
    virtual void ApplyStyleOnly(int row, int col, CellStyle& style);

    // --- headers and covered cells ---
    virtual void BuildColumnHeaders();
    void ResetCoveredHeaders();
    void FitCaption(QString& caption, int widthPixels, int widthChars);
    QString GetFieldHeading(xfFieldModel* field);
    // The text the header builder set in header row 0 or 1 of a column.
    QString GetHeaderText(int row, int col) const;
    // The width in characters after ":W" of `name`'s entry in a field
    // order ("NAME:W30;..."), -1 when the order has no entry for it.
    static int SavedWidth(const QString& order, const QString& name);
    bool StoreMoveCols(int first, int last, int destination, int flags) override;
    bool OnTrackColWidthEnd(int col, int width) override;

    // --- cell values ---
    QString ReadCellTextFile(xfFieldModel* cell);
    void OnModifyCell(int row, int col);
    int IsFieldOptionInEffect(unsigned bit, int condition, xfFieldModel* cell, xfFieldModel* column,
                              xfSubfileRow* record, int strict, int mustHold);
    int LoadRowMarksFromFile(const QString& path);
    int GetCellFieldModel(const std::vector<xfCommandParameter>& rule, int row, int col, QStringList& values,
                          const QString* fieldName, int rangeTest, int noDefault);
    virtual void ApplyOptionAttribute(xfFieldModel* column, xfSubfileRow* record);

    // --- cell styles: shading, display attributes, option 2016 ---
    // The shading rule of a grid row `row` (the row the one-row layout
    // gives a record; in the multi-row layout `rowsPerRecord` rows make a
    // record) with the groups A and B of attribute 640 (-1 when absent).
    static bool IsShadedGridRow(int row, int rowsPerRecord, int groupA, int groupB);
    // Whether grid row `row` of this grid is a shaded one (easy reading
    // decides whether the shading shows).
    bool IsShadedRow(int row);
    // The row the shading rule reads for grid row `row`: the grid row as
    // the one-row layout numbers its records.
    virtual int GetShadingRow(int row) { return row; }
    // The colour a data cell of `record` in grid row `row` starts from,
    // before its display attributes: the shading of easy reading here.
    virtual QColor RowInterior(int row, int col, xfSubfileModel* model, xfSubfileRow* record);
    // Sets the indicator the attribute's value part names on the record;
    // with a field, marks the record's cell of that field changed.
    void ApplyOptionValue(const xfAttribute* attribute, xfSubfileRow* record, xfFieldModel* field);
    // The kit's composition of a cell's full style: the cell's own style
    // (the kit's standard style under it), the captions of header cells
    // that got none, the selection's pattern and the colour of negative
    // numbers.
    void ComposeStyleRowCol(int row, int col, CellStyle& style, bool applyStandard);
    void ComposeCellStyle(int row, int col, CellStyle& style) override;
    // The QVENINP background of an input cell: a vertical gradient between
    // the drawing style's "BARGRDHCLR" and "GRIDSTDCLR", top to bottom for
    // "A", bottom to top for "D"; false (nothing set) for any other value.
    static bool InputCellGradient(const QString& setting, const QColor& bar, const QColor& grid, QBrush& brush);
    virtual bool FindNextInputCell(int& row, int& col, bool continuing);
    virtual bool FindPreviousInputCell(int& row, int& col);

    // --- cell editors and the popup calculator ---
    // The case rule of a character typed into the current cell: upper case
    // unless the field allows lower case. `speak` echoes it through the
    // speech (never for a cell that is not displayed on its record).
    QChar ApplyCellCaseRule(QChar typed, bool speak);
    // Whether the keyboard shift of the current cell's field refuses the
    // key, as an entry field of that shift would (digits only, and so on).
    bool RefusedByKeyboardShift(const QKeyEvent& key) const;
    // A key of the open cell `editor` that is the grid's goes through the
    // grid's key processing (cell moves, Tab to the next field, Enter and
    // the function keys to the host); Esc first closes the editor and gives
    // the cell its value back.
    void PassEditorKey(QLineEdit& editor, const QKeyEvent& key);
    // Scrolls the current cell into view.
    void ShowCurrentCell();
    // Checks the text an editor gives back for (row, col) when the user
    // `changed` it: a refused value shows the field's message once,
    // empties the editor and keeps the cell current; false then, and the
    // model keeps its value.
    bool ValidateEditorText(int row, int col, const QString& text, bool changed);
    // Text set into the mask cell (row, col) of `style` (a paste): refused
    // on a read-only cell; cut to the cell's maximum length and fitted to
    // its mask (refused when it does not fit); a text that is not empty
    // is stored into the record (marked changed), shown by an editor open
    // on the cell, and the cell counts as modified.
    bool SetMaskCellText(int row, int col, const QString& text, const CellStyle& style);
    // Writes a calculator result into the cell that is current now.
    void ApplyCalculatorResult(const QString& formatted);

protected:
    void commitData(QWidget* editor) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void drawHeaderMarks(QPainter& painter, int row, int col, const QRect& rect, xfSubfileModel& model);
    void drawMarkIcon(QPainter& painter, const QRect& rect, const QString& name);
    // One of the client's own icons (":/icons/ICON_<id>") at `size`: centred
    // in `rect`, or at `offset` from its top-left corner.
    void drawResourceIcon(QPainter& painter, const QRect& rect, int id, const QSize& size,
                          const QPoint& offset = QPoint(-1, -1));
    // Set while an editor's text is checked (one message per refusal).
    int m_checkingEditor = 0;

public:

    // --- current cell and navigation ---
    // The kit's first placement of the current cell.
    virtual void OnInitCurrentCell(int row, int col);
    // A new current cell: the format, the model and the speech are told.
    virtual void OnMovedCurrentCell(int row, int col);
    // The kit's current-cell operation with its flags (2 and 4 redraw at
    // once, 8 scrolls the cell into view); the requested cell is kept as
    // the current grid row and column even when it lies beyond the grid
    // (answered with 1, nothing changed).
    int SetCurrentCell(int row, int col, int flags);
    void SetCurrentCell(int row, int col) override;
    // The form's field exit inside the subfile.
    void MoveToNextInputCell();
    // Tab and the arrow keys of a subfile with a parent format; true when
    // the key was consumed.
    virtual bool ProcessKeys(QKeyEvent* key);
    void DrawCurrentCellFrame(QPainter& painter, const QRect& rect);
    void ShowHelp(int view) override;
    QChar GetCurrentCellKeyboardShift() const override;
    // The text a cell is spoken as: "NULL" when it is not displayed on its
    // record, else its formatted value ("0" or "NULL" when that is empty).
    QString SpokenCellText(int row, int col);
    // A cell the user may type into (`placing`: kind 5 counts too).
    bool IsEnterableCell(int row, int col, bool placing);
    // The help of a field: `view` opens it in the help agent, otherwise its
    // help properties.
    virtual void OpenFieldHelp(int view, xfFieldModel* field);

    // --- layout ---
    int CalcFontSize();
    void MeasureCharCell(int& width, int& height);
    void SetCharCellSize(int& width, int& height);
    int AdjustGridWindow();
    void LayoutRecordRows(int first);
    void ApplyCustomRowHeights(const QString& fieldNames);
    void GetVisibleRowCount(int& topRecord, int& visibleRecords, bool clamp);
    void NotifyModelOfVisibleRange(int record, int value);
    void SyncFilterGrid(int leftCol, bool keepLayout);
    void SetFrozenCols(int cols, int headerCols) override;
    QRect GetFrozenColsLineRect();
    void PlaceFrozenColsLine();
    void SetTopRow(int record) override;
    // --- page rolls of the format controller ---
    bool ShowsRecords() const override;
    // The user's moves of the vertical scroll bar that reach the last
    // loaded row go to the format controller as a line down, which may
    // ask the host for the next page.
    void ConnectRollScrolling();
    // A vertical scroll (`code` 0 line up, 1 line down) for the format's
    // controller, which rolls the subfile at the ends of the loaded rows.
    void SendScrollToController(int code);
    int LoadedRecordCount() const override;
    int FirstVisibleRecord() const override;
    int LastVisibleRecord() const override;
    bool IsFlatArrangement() const override { return m_flatArrangement != 0; }
    void ScrollToPosition(int position) override;
    bool ScrollToRecordNumber(int rrn) override;
    // Scrolls to the top record of the host's answer where the list reads
    // its own pages; false where it does not apply.
    bool ScrollToAnswerTopRecord();
    void RefocusAfterScroll(int fromTop, int recordNumber, int keepFocus) override
    {
        RecalcCurrentFocusCell(fromTop, recordNumber, keepFocus);
    }
    void UpdateGrid(int mode, int flag) override
    {
        (void)mode;
        (void)flag;
        Redraw();
    }
    void SetZoom(int percent) override;

    // --- other operations ---
    void RefreshBackgroundColor();
    void UpdateCurrentRecordPosition();
    int ReadFirstLineFromFile(const QString& path, QString& text);
    // `found` holds 1 for every entry of the rule found so far (0 when
    // not); the parent format may fill further entries and their values.
    bool MatchCommandFields(const std::vector<xfCommandParameter>& rule, std::vector<int>& found, QStringList& values,
                            int mode, int firstThreshold, int secondThreshold);
    xfFormInterface* GetFormView();
    void RemoveSummaryRows();
    // Applies a saved subfile setting (sort, grouping and totals loaded from
    // the host) to the subfile; the grid is reloaded and shown again unless
    // m_deferRefresh is set. 0 when nothing was applied.
    int ApplySubfileSettings(xfSflSetting* setting);
    void ClearSyncEntryValues(std::vector<xfSyncDataField>& entries);
    // Empties the job's stack of saved subfile states.
    void ClearSubfileStateStack();
    void StopCommandLoaderTimer();
    // The host commands of the list that attribute 2185 (commands) or 2186
    // (attachment commands) selects which apply to the record but not to a
    // visible field of their own: their keys and, for each key, the name of
    // the field it applies to. The first adds to the lists, the second
    // starts them afresh; both set the list's state.
    void CollectCommandFields(int attribute, QStringList& keys, QHash<QString, QString>& fields);
    void CollectCommandFieldMap(int attribute, QStringList& keys, QHash<QString, QString>& fields);
    // 1 when the name was appended, 0 when the list held it already.
    static int AddNameToList(const QString& name, QStringList& list);
    static void DropNameFromList(const QString& name, QStringList& list);
    bool MatchesRecordNumberAttribute();
    // --- the grid's own marks (xfSubfileControlMarks.cpp) ---
    // One corner mark of a cell: 1 top right (red), 2 top left (green), 3
    // bottom right (orange), 4 bottom left (blue).
    void DrawCellCornerMark(QPainter& painter, const QRect& rect, int kind, const QString& text);
    // Closes a tip a cell of the grid opened.
    void HideCellTip();
    // The marks over a cell its control has drawn, in `rect` (the whole
    // covered range): the header band's group rules, funnel and record
    // command marks; the current cell's frame; the corner marks of the
    // column's commands and the dash under an input cell.
    void DrawCellImages(QPainter& painter, int row, int col, const QRect& rect, const CellStyle& style);
    // Whether a press at `point` (viewport) in cell (row, col) may start a
    // drag of the selection: 5 it may (or the point is on a field's header
    // cell), 6 on the selection's resize corner, 0 not.
    int HitTestSelectionEdge(const QPoint& point, int row, int col, const QRect& rect);
    // Rows of the header band (before the first record's row).
    int HeaderBandRows() const;
    // The list of the simple combo cell that is current was closed by a
    // click elsewhere with `text` in its edit: on a field that presses
    // Enter by itself (CHECK(ER)) the text goes into the record and Enter
    // is pressed.
    void OnComboListLeft(const QString& text);
    // Whether the field of cell (row, col) presses Enter by itself for its
    // record (CHECK(ER)).
    bool IsAutoEnterCell(int row, int col);
    // The cell editor open in the current cell (a combo cell's edit too).
    class xfSubfileCellEditor* openCellEditor();
    // The answer of the last press's hit test; a drag of the selected
    // records may start from it when it is 5.
    int m_dragMayStart = 0;
    // The kit's drag of the selection and its resize corner.
    int m_selectionDrag = 1;
    int m_selectionResizeCorner = 0;
    void ApplyFormatFont();

    xfSubfileModel* GetSubfileModel() const;
    xfFormatModel* GetFormatModelOfGrid() const { return m_formatModel; }
    xfFormatViewport* GetFormatViewport() const { return m_formatViewport; }

    // The extended combo cell control (owned by the delegate).
    class xfSubfileExtComboControlEx* m_extCombo = nullptr;

    // --- members, in the order the grid sets them ---
    int m_cmdLoaderTimer = 0;
    // The command-field lists of attributes 2185 (index 0) and 2186 (1), the
    // mark that they are built, and each list's state: 0 not collected yet,
    // 1 keys found, 2 none.
    QStringList m_commandKeys[2];
    QHash<QString, QString> m_commandFields[2];
    int m_commandFieldsBuilt = 0;
    int m_commandListState[2] = {0, 0};
    // The attachments check: set once it has marked the records, and the
    // commands it collected (command key → the name of the field each
    // applies to).
    int m_attachmentMarks = 0;
    QHash<QString, QString> m_attachmentMarksMap;
    // What the check's menu answered last: the toolbar id (15000 to 15999)
    // of the command chosen, 0 when it was closed without a choice.
    int m_attachmentCommandId = 0;
    int m_layoutInProgress = 0;
    int m_notify = 1;
    int m_charWidth = 0;
    int m_charHeight = 0;
    int m_defaultRowHeight = 16;
    int m_visibleRows = 0;
    QObject* m_ownedObject = nullptr;
    int m_ownsObject = 0;
    std::vector<std::unique_ptr<xfSubfileCoveredHeader>> m_coveredHeaders;
    QString m_pendingGroupCaption;
    // The texts of header rows 0 and 1 by grid column, set by the header
    // builder.
    std::vector<QString> m_headerTexts[2];
    int m_buildingHeaders = 0;
    int m_shown = 0;
    int m_trackedColWidth = -1;
    int m_colWidthTracking = 0;
    int m_colDrag = 0;
    int m_initialUpdateRunning = 0;
    int m_keyboardSelection = 0;
    int m_easyReading = 1;
    int m_flatArrangement = 1;
    int m_patternBlock = 0;
    QStringList m_patternNames;
    xfGXCoveredCellPattern m_coveredPattern;
    std::vector<int> m_recordPattern;
    std::vector<int> m_headerPattern;
    int m_rowsPerRecord = 0;
    int m_patternCols = 0;
    int m_patternCounters[3] = {0, 0, 0};
    int m_currentRecord = -1;
    int m_currentField = -1;
    int m_currentRow = -1;
    int m_currentCol = -1;
    int m_headerRowCount = 0;
    int m_delayedActionTimer = 0;
    // How the current cell is framed: "Thin Border.", "Thick Border.",
    // "No Border.", anything else an inverted frame of 2 pixels.
    QString m_currentCellFrame;
    int m_reportingMove = 0;
    QColor m_backgroundColor;
    std::unique_ptr<QFrame> m_frozenColsLine;
    // Shown in the trace and kept while the first show is pending.
    int m_firstShow = 1;
    int m_selecting = 0;
    int m_scrolling = 0;
    QPoint m_dropPoint;
    QPoint m_menuPoint;
    int m_hasFocus = 0;
    int m_lastKey = 0;
    int m_clipboardFlags = 0;
    int m_exchangeRunning = 0;
    int m_cellHooksQuiet = 0;
    int m_relayout = 0;
    int m_validating = 0;
    int m_validationState = 0;
    int m_emptiedByFilter = 0;
    // Set while a caller applies a setting and reloads the grid itself.
    int m_deferRefresh = 0;
    // The menu the last context request opened and the text last dropped.
    enum MenuKind { NoMenu = 0, GridMenu = 1, ColumnMenu = 2, RecordMenu = 3, CellMenu = 4 };
    int m_menuKind = NoMenu;
    QString m_droppedText;

protected:
    // The pieces of a data cell the navigation looks at.
    struct NavigationCell
    {
        int record = -1;
        int field = -1;
        xfSubfileRow* row = nullptr;
        xfFieldModel* cell = nullptr;
        xfFieldModel* column = nullptr;
        // The field whose host-command marks the cell carries: the answer
        // works them out on the cells (copies of the column's field), the
        // column's own stand where a cell has none.
        const xfFieldModel* Marked() const;
    };
    // A cell of a record row (folder and summary rows only in row-list
    // mode 1) whose column field exists and which the kit may make current.
    bool GetNavigationCell(int row, int col, NavigationCell& out);
    // The local exports' walk of the selected cells: `heading` once per
    // sheet column that gets a value, `value` for each cell.
    template<typename Heading, typename Value>
    void WalkExcelExport(const std::vector<int>& rows, const std::vector<std::pair<int, int>>& columns,
                         Heading&& heading, Value&& value);
    QString ExportThroughAutomation();
    QString ExportToBiffFile();
    QString ExportThroughHost(bool selectedColumnsOnly);
    // The text a cell is exported with, and its ExcelValueKind.
    QString ExcelCellValue(const NavigationCell& cell, int& kind);
    bool IsProtectedCell(const NavigationCell& cell);
    bool IsMultiLineModel();
    // Whether any cell of the list can position the cursor or be entered,
    // judged by the columns (and the fields the first record's cells were
    // copied from); a record's own display attributes make every cell count.
    static void ColumnsThatCanTakeFocus(xfSubfileModel& model, bool& positionCursor, bool& enterable);
    // The multi-row pattern handed to the covered-cell pattern and the
    // kit's covered cells and span index.
    void applyPattern(bool withHeader);
    // Widens the columns of pattern row `patternRow` so that each field's
    // run is as wide as the field.
    void widenPatternColumns(int patternRow, bool pivora);
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // The one-second delayed action after the current record changed ends
    // in OnDelayedAction (the linked subfiles follow there; quiet here).
    void timerEvent(QTimerEvent* event) override;
    virtual void OnDelayedAction();

    // --- the kit's hooks ---
    void OnViewportTimer() override;
    void OnScrolled() override;
    // Rows of a list paged by its visible range were read from the host
    // behind the `before` rows loaded so far.
    void OnRowsArrived(int before);
    void OnLButtonClickedRowCol(int row, int col, Qt::KeyboardModifiers modifiers) override;
    bool OnStartMoveCols(int col, Qt::KeyboardModifiers modifiers) override;
    bool OnTrackColWidth(int col) override;
    bool OnTrackColWidthMove(int col, int width) override;
    bool OnWheelSteps(int steps) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
public:
    // The cell under a screen point, frozen parts included.
    bool cellAtGlobal(const QPoint& global, int& row, int& col) const;

protected:
    // A run over the columns that sizes them: while one lasts, the saved
    // column order that each column's width looks into is read from the
    // user's grid settings once, not once a column.
    class ColumnOrderRun
    {
    public:
        explicit ColumnOrderRun(xfSubfileControl& control) : m_control(control) { ++m_control.m_columnOrderRuns; }
        ~ColumnOrderRun()
        {
            if (--m_control.m_columnOrderRuns == 0)
                m_control.m_columnOrder.reset();
        }
        ColumnOrderRun(const ColumnOrderRun&) = delete;
        ColumnOrderRun& operator=(const ColumnOrderRun&) = delete;

    private:
        xfSubfileControl& m_control;
    };
    // The saved column order of `model` (GetFieldsOrder), kept for the
    // run under way.
    QString columnOrder(xfSubfileModel& model);
    int m_columnOrderRuns = 0;
    std::optional<QString> m_columnOrder;

    // Text may be dropped on a data cell whose field exists, while no column
    // is moved or sized.
    bool canDropAt(const QPoint& global);

    // The window-message routing: true when the grid handled the event.
    virtual bool OnWndMsg(QEvent* event);
    // The owning format: the parent format, else the enclosing one.
    xfFormatModel* owningFormat() const;
    // The colours of a record's row header: a record with attachments is
    // marked; otherwise the options bar's colour under the integrated look.
    void ApplyRecordHeaderStyle(xfSubfileRow* record, CellStyle& style);
    // A colour 0x00BBGGRR; the drawing style of a format's display file.
    static QColor colourOf(quint32 bgr);
    static xfDrawingStyle* styleOf(xfFormatModel* format);
    // Writes text typed into a cell back to the record's field when the
    // cell may be written (with `needModified`, only after an edit marked
    // it); 1 when the record changed.
    int writeCellText(int row, int col, const QString& typed, bool needModified);
    // The field model shown in grid column `col` (1-based), or null.
    xfFieldModel* columnField(int col) const;
    static bool isColumnShown(xfFieldModel* field);
    // The window of the grid, created as a child of the viewport's window
    // on the format's rectangle (shared with the filter grid).
    int OnCreateGridWindow(xfFormatModel* format, xfFormatViewport* viewport);
    int formatFontSize() const;
    // The grid's font at the size the layout gives it.
    QFont gridFont();
    void measureCell(const QString& sample, int& width, int& height);
    bool isUnderWideParent() const;
    // The height the images of a record ask for (0: none taller than the
    // default row and `current`).
    int imageRowHeight(int recordIndex, xfSubfileRow* record, int current);
    bool hasCurrentDataCell();
    void cutCells();
    // The job's saved filter and settings of this subfile, at load.
    void applySavedFilter();
    void applySavedSettings();

    xfFormatModel* m_formatModel = nullptr;
    xfFormatViewport* m_formatViewport = nullptr;
    // The mouse-wheel mode read at the initial update ("N", "", "P", "1",
    // "2" or another value); null while no wheel handling is attached.
    QString m_wheelMode;
    bool m_wheelAttached = false;
};

// Makes subfile formats show as grids: registers the subfile component of
// the format viewports (an xfSubfileControlEx on the subfile's rectangle)
// and adds the grid's side of the subfile and format services (the rows of
// a subfile changed; the current row of a subfile), forwarding everything
// else to the services installed before. Called at start-up after the
// environment installed its services; a second call does nothing.
void xfInstallSubfileGrid();

// Opens the display-attributes dialog of a subfile for its grid (modal);
// until one is installed the command does nothing.
using xfSubfileAttributesDialogOpener = std::function<void(xfSubfileModel& model, xfSubfileControl& grid)>;
void xfSetSubfileAttributesDialogOpener(xfSubfileAttributesDialogOpener opener);
// The saved filters' commands (8000 + n applies, 8200 + n deletes entry n of
// the format's filter list); the grid installs xfRunSavedFilterCommand, tests
// may put their own in its place (null: the grid takes them and does
// nothing).
using xfSavedFilterCommand = std::function<void(xfSubfileControl& grid, int id)>;
void xfSetSavedFilterCommand(xfSavedFilterCommand command);
// The saved filters' own work (installed with the grid): 8000 + n applies,
// 8200 + n deletes.
void xfRunSavedFilterCommand(xfSubfileControl& grid, int id);
// The job model and the key (display file, owner format) under which the
// job keeps a subfile's saved filter and settings.
xfJobModelLink* xfSubfileJobLink(xfSubfileModel* model);
bool xfSubfileStateKey(xfSubfileModel* model, QString& displayFile, QString& owner);
