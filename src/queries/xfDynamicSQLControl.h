#pragma once

#include "subfile/xfSubfileControlEx.h"

#include <QString>

#include <functional>
#include <memory>

class QMenu;
class xfDynamicSQLModel;
class xfFieldModel;
class xfSQLThread;
class xfSqlUpdateDlg;

// The grid of a dynamic SQL field (field kind 47): a subfile grid over an
// xfDynamicSQLModel that decides when the field's statement runs, runs it
// through the environment's query runs (or directly through the job),
// watches the run on the grid's timer, loads the answer into its model and
// shows the SQL outcome in the first cell. It adds a reduced context menu,
// the chart command and, on a double click of a row header, the record
// update dialog.
class xfDynamicSQLControl : public xfSubfileControlEx
{
    Q_OBJECT
public:
    // Commands of its context menu besides the grid's own.
    enum { CmdChart = 9052, CmdClearCheck = 9083, CmdExportExcel = 9084 };

    xfDynamicSQLControl();
    ~xfDynamicSQLControl() override;

    // Attaches the model, makes the grid window a child of the viewport's
    // window on the model's rectangle (not yet visible) and hands it to the
    // viewport. False when no window could be made.
    bool Create(xfDynamicSQLModel* model, xfFormatViewport* viewport);

    void OnInitialUpdate() override;
    // Decides whether the statement runs, and runs it.
    void RefreshQuery();
    // With `reset`, the statement that ran once may run again; without,
    // the statement is read and refreshed now. 1.
    virtual int RefreshOnDemand(bool reset);
    int DoDataExchange(int save) override;
    // The watch of an external run (the grid's timer); 0.
    int OnTimerEvent();
    void LoadQueryAnswer(const QString& file);
    void RunQueryDirect(const QString& text);
    // Placeholder columns and rows while a row-dependent statement has no
    // row yet.
    void ShowEmptyGrid();

    // The context menu, built apart from showing it: the first popup of
    // the grid's menu with 9051, 9066, 9063 and 9052 as this grid rules
    // them, and 9084 when the export is offered. Each action's data is its
    // command.
    std::unique_ptr<QMenu> BuildDynamicSqlMenu();
    void BuildContextMenu(int kind, int x, int y) override;
    bool OnViewCommand(int id) override;
    // The chart program's command for the statement (with the filter of
    // the current cell when the rows are grouped); empty when the model
    // has no chart text or the user cancelled the filter choice.
    QString BuildChartCommand();
    void OnChart();
    // The filter block of the current cell; false when the user cancelled.
    bool AppendChartFilter(QString& statement);

    void DisconnectModel() override;
    void RecalcCurrentFocusCell(int fromTop, int recordNumber, int keepFocus) override;
    // Columns of this grid are not moved by dragging.
    bool StoreMoveCols(int first, int last, int destination, int flags) override;

    // The statement with the field references of `format` put in:
    // inside a quoted literal a value has every apostrophe doubled; outside
    // a literal only a value that reads as a number is put in. False when a
    // value does not fit there: the statement must not be sent.
    // `subfileFlag` and `row` tell whether, and which, subfile row was used.
    static bool SubstituteStatement(const xfFormatModel& format, QString& text, int& subfileFlag, int& row);
    // The chart text block of the filter, as the gateway version reads it
    // (numbered from "4.00" on, bracketed below).
    static QString ChartFilterBlock(const QString& gatewayVersion, int id, const QString& expression,
                                    int secondId = 0, const QString& secondExpression = QString(),
                                    const QString& secondValue = QString());
    // "CALL QVSQLCHART PARM('…')" of a statement: cut to 4095 characters
    // before its apostrophes are doubled.
    static QString ChartCommand(const QString& statement);

    xfDynamicSQLModel* GetDynamicModel() const;
    xfSQLThread* GetCurrentRun() const { return m_currentRun; }
    // The format whose field the grid shows (the answer's target).
    xfFormatModel* GetOwnerFormat() const { return m_ownerFormat; }

    int m_tabPage = 0;
    int m_ranOnce = 0;
    int m_lastSubfileRow = -1;
    QString m_lastStatement;
    int m_firstLoad = 1;
    int m_emptyGrid = 0;
    int m_dataRowHeight = 16;

protected:
    void OnLButtonDblClkRowCol(int row, int col, Qt::KeyboardModifiers modifiers) override;
    void OnViewportTimer() override;

private:
    // Gives up the pending run (its answer is never loaded) and forgets it.
    void giveUpRun();
    // Lays the grid out again from the model's columns and rows.
    void relayout();
    // Writes `text` into the first cell of the model (its first row and
    // column, made when the answer left none).
    void showOutcome(const QString& text);
    // The row-and-column layout after an answer or a reset.
    void runStatement(const QString& text, const QString& jobName, const QString& k18, const QString& kpgm18);
    // A statement that names a list's selected row runs again once another
    // row of that list is selected (checked on the grid's timer).
    void followSelectedRow();

    xfSQLThread* m_currentRun = nullptr;
    xfFormatModel* m_ownerFormat = nullptr;
    int m_inTimer = 0;
    int m_inExchange = 0;
};

// Runs the record update dialog the double click opened; the default shows
// it modally. Tests answer it without a modal loop.
using xfSqlUpdateDialogRunner = std::function<void(xfSqlUpdateDlg& dialog)>;
void xfSetSqlUpdateDialogRunner(xfSqlUpdateDialogRunner runner);

// The export of a grid to a workbook (command 9084); it answers the path
// written. The grid's own export of its selection is installed; without
// one the item is not offered.
using xfDynamicSqlExcelExport = std::function<QString(xfDynamicSQLControl& grid)>;
void xfSetDynamicSqlExcelExport(xfDynamicSqlExcelExport exporter);

// Registers the maker of kind-47 fields with the format viewports: the
// model "DSF_" + field name in the field's format (made once, kept for the
// next screens), and its grid. A second call does nothing.
void xfInstallDynamicSqlControl();
