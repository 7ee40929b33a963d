/*
 * Shows the answer of an SQL statement, held in a field, as a subfile grid. RefreshQuery fills in
 * the statement's field references, and runStatement hands the text to the job directly or queues
 * an xfSQLThread. The viewport timer polls that run, and LoadQueryAnswer turns its result file
 * into rows or a message in the first cell. m_ranOnce, m_lastStatement and m_lastSubfileRow keep
 * an unchanged statement from running again. m_currentRun points to a run the manager owns, so it
 * is cleared when the run is given up or finished.
 */
#include "queries/xfDynamicSQLControl.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileCell.h"
#include "model/xfSubfileRow.h"
#include "model/xfSubfileRows.h"
#include "queries/core/xfDynamicSQLModel.h"
#include "queries/core/xfJobModel.h"
#include "queries/core/xfQQueryFile.h"
#include "queries/core/xfSQLThread.h"
#include "queries/core/xfSQLThreadManager.h"
#include "queries/xfSqlUpdateDlg.h"
#include "views/xfControlFactory.h"
#include "views/xfFormatViewport.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QRegularExpression>

namespace {

constexpr int kStringClearCheck = 57456;
constexpr int kStringExportExcel = 57457;
// The longest statement the chart program takes, before doubling.
constexpr int kChartStatementLimit = 4095;

xfSqlUpdateDialogRunner& dialogRunner()
{
    static xfSqlUpdateDialogRunner runner;
    return runner;
}

// The default sends the grid to its own OnExportToExcel; installing an empty function takes the
// export out of the menu.
xfDynamicSqlExcelExport& excelExport()
{
    // The statement's answer goes to a workbook as any list's selection.
    static xfDynamicSqlExcelExport exporter = [](xfDynamicSQLControl& grid) { return grid.OnExportToExcel(); };
    return exporter;
}

// The characters that end a field reference's name, as the format's own
// substitution reads them.
bool endsFieldName(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '\'': case '/': case ')': case '+': case '-': case '*': case '%':
        return true;
    default:
        return false;
    }
}

// Accepts an optional sign, digits and one decimal point or comma: -3, 12,5 and .5 pass, while an
// empty text, 1E5 or 12- do not.
bool readsAsNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    return number.match(text).hasMatch();
}

QString gatewayVersion()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    return env && env->m_serverEnvironment ? env->m_serverEnvironment->m_gatewayVersion : QString();
}

} // namespace

xfDynamicSQLControl::xfDynamicSQLControl() = default;

xfDynamicSQLControl::~xfDynamicSQLControl()
{
    xfTrace(QStringLiteral("xfDynamicSQLControl::~xfDynamicSQLControl()"));
    giveUpRun();
    xfTrace(QStringLiteral("xfDynamicSQLControl::~xfDynamicSQLControl() END"));
}

xfDynamicSQLModel* xfDynamicSQLControl::GetDynamicModel() const
{
    return dynamic_cast<xfDynamicSQLModel*>(GetModel());
}

// Needs a model and a viewport that already has a window. The grid is left hidden; DoDataExchange
// shows it when its model is displayed.
bool xfDynamicSQLControl::Create(xfDynamicSQLModel* model, xfFormatViewport* viewport)
{
    if (!model || !viewport || !viewport->GetWindow())
        return false;
    m_ownerFormat = dynamic_cast<xfFormatModel*>(viewport->GetModel());
    // The grid takes the control id of its field.
    if (model->m_ownerField)
        model->SetRangeWord(model->m_ownerField->GetRangeWord());
    if (!CreateGrid(model, viewport))
        return false;
    hide();
    return true;
}

void xfDynamicSQLControl::OnInitialUpdate()
{
    xfSubfileControlEx::OnInitialUpdate();
    xfDynamicSQLModel* model = GetDynamicModel();
    if (!model)
        return;
    // The data rows take 1.6 times the character height, 16 pixels at least.
    const QFontMetrics metrics(StandardStyle().Has(CellStyle::HasFont) ? StandardStyle().GetFont() : font());
    // A font height of 20 gives 32 pixels; a height of 9 gives 14, which the minimum raises to 16.
    m_dataRowHeight = qMax(16, int(metrics.height() * 1.6 + 0.5));
    // Columns stay where the statement puts them.
    SetColumnMovesEnabled(false);
}

// --- field references -------------------------------------------------------------------

bool xfDynamicSQLControl::SubstituteStatement(const xfFormatModel& format, QString& text, int& subfileFlag, int& row)
{
    // Scans the text once and builds the result apart, so a field value that itself holds an
    // ampersand is not expanded again, and text stays unchanged when the method answers false.
    // subfileFlag and row may be set even then.
    QString out;
    out.reserve(text.size());
    bool literal = false;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) {
            // A doubled apostrophe inside a literal turns the state twice.
            literal = !literal;
            out += c;
            ++i;
            continue;
        }
        const qsizetype dot = c == QLatin1Char('&') ? text.indexOf(QLatin1Char('.'), i + 1) : -1;
        if (dot < 0) {
            out += c;
            ++i;
            continue;
        }
        // A reference runs from the ampersand over the dot to the next character that ends a name:
        // in N=&F1.QTY+1 it is &F1.QTY.
        qsizetype end = dot + 1;
        while (end < text.size() && !endsFieldName(text.at(end)))
            ++end;
        const QString reference = text.mid(i, end - i);
        QString value = reference;
        int usedSubfile = 0;
        int usedRow = row;
        const bool resolved = format.SubstituteFieldRefs(value, usedSubfile, usedRow);
        if (usedSubfile) {
            subfileFlag = 1;
            row = usedRow;
        }
        // An unresolved reference stays in the statement as written.
        if (!resolved) {
            out += reference;
            i = end;
            continue;
        }
        // Inside apostrophes the value is quoted as literal text. Outside them it becomes part of
        // the statement's syntax, so only a number is accepted and any other value stops the whole
        // statement.
        if (literal) {
            value = xfQuoteLiteralText(value);
        } else {
            value = value.trimmed();
            if (!readsAsNumber(value)) {
                xfTrace(QStringLiteral("xfDynamicSQLControl: the value of %1 is not a number; the statement is not sent")
                            .arg(reference));
                return false;
            }
        }
        out += value;
        i = end;
    }
    text = out;
    return true;
}

// --- refresh ------------------------------------------------------------------------------

void xfDynamicSQLControl::RefreshQuery()
{
    // Decides between three outcomes: run the statement, show an empty grid or leave the grid as
    // it is. A statement that reads a subfile may run again for each new row; one that does not
    // runs once, until m_ranOnce is cleared.
    xfDynamicSQLModel* model = GetDynamicModel();
    xfFormatModel* top = model ? model->GetParentFormat() : nullptr;
    auto* job = top ? dynamic_cast<xfJobModel*>(top->GetJobModel()) : nullptr;
    if (!model || !top || !job || !model->m_ownerField)
        return;
    model->ParseQueryText();
    QString text = model->m_ownerField->GetValue();
    const QString jobName = job->GetJobName();
    const QString k18 = top->m_header[xfFormatModel::JobKey];
    const QString kpgm18 = top->m_header[xfFormatModel::ProgramKey];
    int subfileFlag = 0;
    int row = -1;
    const bool safe = SubstituteStatement(*top, text, subfileFlag, row);

    bool run = false;
    if (subfileFlag) {
        // With no row found, row and m_lastSubfileRow can both be -1; then nothing runs and the
        // empty grid may be shown below.
        run = row != m_lastSubfileRow;
        m_lastSubfileRow = row;
    } else if (!m_ranOnce) {
        run = true;
        m_ranOnce = 1;
    }
    // The row or m_ranOnce is recorded above even if the substitution failed, so the timer does
    // not try the same row again and again.
    if (run && safe) {
        // Another row can yield the same text, and then the answer already asked for still holds.
        if (text != m_lastStatement)
            runStatement(text, jobName, k18, kpgm18);
        return;
    }
    if (!m_emptyGrid && !m_ranOnce) {
        m_emptyGrid = 1;
        if (text != m_lastStatement)
            ShowEmptyGrid();
    }
}

// Records the text first, so a later refresh with equal text is skipped, and clears the old rows
// before the new answer comes. A direct run loads its answer before this returns; a queued one is
// picked up by OnTimerEvent.
void xfDynamicSQLControl::runStatement(const QString& text, const QString& jobName, const QString& k18,
                                       const QString& kpgm18)
{
    xfDynamicSQLModel* model = GetDynamicModel();
    m_lastStatement = text;
    model->ResetForQuery();
    relayout();
    if (model->m_directRun == 1 && model->GetSession()) {
        RunQueryDirect(text);
        return;
    }
    giveUpRun();
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env || !env->m_queryRunner)
        return;
    auto run = std::make_unique<xfSQLThread>();
    run->m_query = text;
    run->m_job = jobName;
    run->m_k18 = k18;
    run->m_kpgm18 = kpgm18;
    // Must come before Add: the manager's Start writes these settings to the parameter file, and
    // the call also names the result file.
    run->LoadConnectionSettings();
    xfTrace(QStringLiteral("xfDynamicSQLControl: query run %1").arg(text));
    m_currentRun = env->m_queryRunner->Add(std::move(run));
}

// Only marks the run; the manager deletes it later, so the pointer is dropped at once and not read
// again.
void xfDynamicSQLControl::giveUpRun()
{
    if (m_currentRun)
        m_currentRun->m_givenUp = 1;
    m_currentRun = nullptr;
}

// Runs a statement that DoDataExchange left waiting, such as a tab page's, unless it has run since
// the last reset. A reset only clears m_ranOnce and starts nothing.
int xfDynamicSQLControl::RefreshOnDemand(bool reset)
{
    if (reset) {
        m_ranOnce = 0;
        return 1;
    }
    xfDynamicSQLModel* model = GetDynamicModel();
    if (!model || m_ranOnce || m_inExchange)
        return 1;
    model->ParseQueryText();
    if (model->m_ownerField && !model->m_ownerField->GetValue().trimmed().isEmpty())
        RefreshQuery();
    Redraw();
    return 1;
}

// Saving forgets the last statement, row and run, so the next refresh sends the statement even if
// its text is the same. Loading refreshes the query, or shows the empty grid when the field is
// blank, but only for a displayed grid that is not on a tab page.
int xfDynamicSQLControl::DoDataExchange(int save)
{
    xfDynamicSQLModel* model = GetDynamicModel();
    if (!model)
        return 1;
    if (save) {
        m_ranOnce = 0;
        m_lastStatement.clear();
        m_lastSubfileRow = -1;
        giveUpRun();
        return 1;
    }
    // Keeps an exchange from starting inside another; RefreshOnDemand and followSelectedRow test
    // the same flag.
    if (m_inExchange)
        return 1;
    m_inExchange = 1;
    m_emptyGrid = 0;
    model->ParseQueryText();
    const bool shown = model->IsDisplayed() != 0;
    if (model->m_ownerField && !model->m_ownerField->GetValue().trimmed().isEmpty()) {
        if (!m_tabPage && shown) {
            m_firstLoad = 0;
            RefreshQuery();
        }
    } else if (!m_tabPage && shown) {
        m_emptyGrid = 1;
        ShowEmptyGrid();
    }
    if (shown)
        show();
    Redraw();
    m_inExchange = 0;
    return 1;
}

// --- the run and its answer ----------------------------------------------------------------

void xfDynamicSQLControl::OnViewportTimer()
{
    xfSubfileControlEx::OnViewportTimer();
    OnTimerEvent();
    followSelectedRow();
}

// Compares the selected row on each timer step and refreshes when it has moved. The substitution
// runs on a copy of the text just to learn the row, so its result is not used; RefreshQuery
// substitutes again.
void xfDynamicSQLControl::followSelectedRow()
{
    xfDynamicSQLModel* model = GetDynamicModel();
    xfFormatModel* top = model ? model->GetParentFormat() : nullptr;
    // A tab page runs its statement when its page is chosen.
    if (!top || m_tabPage || m_inExchange || !model->m_ownerField || !model->IsDisplayed())
        return;
    QString text = model->m_ownerField->GetValue();
    if (!text.contains(QLatin1Char('&')))
        return;
    int subfileFlag = 0;
    int row = -1;
    SubstituteStatement(*top, text, subfileFlag, row);
    if (subfileFlag && row >= 0 && row != m_lastSubfileRow)
        RefreshQuery();
}

// Loads the answer once the process has ended. m_inTimer stops a nested timer call, and
// m_currentRun is cleared first, so the load starts with no run pending.
int xfDynamicSQLControl::OnTimerEvent()
{
    if (m_inTimer || !m_currentRun)
        return 0;
    m_inTimer = 1;
    if (m_currentRun->IsFinished()) {
        xfSQLThread* run = m_currentRun;
        m_currentRun = nullptr;
        if (xfDynamicSQLModel* model = GetDynamicModel())
            model->ResetForQuery();
        if (!run->m_resultFile.isEmpty() && QFile::exists(run->m_resultFile))
            LoadQueryAnswer(run->m_resultFile);
        else
            relayout();
        // Set last: the manager may delete the run once it is marked done, and LoadQueryAnswer
        // reads the file name by reference from it.
        run->m_done = 1;
    }
    m_inTimer = 0;
    return 0;
}

void xfDynamicSQLControl::RunQueryDirect(const QString& text)
{
    xfDynamicSQLModel* model = GetDynamicModel();
    xfFormatModel* top = model ? model->GetParentFormat() : nullptr;
    auto* job = top ? dynamic_cast<xfJobModel*>(top->GetJobModel()) : nullptr;
    if (!job)
        return;
    QString file;
    xfGetTempFileName(file, QStringLiteral("@SQ"));
    if (job->RunSqlExportJob(top ? top : model, text, file, nullptr) == 1)
        LoadQueryAnswer(file);
}

// Puts a message in the first cell of the first row. A grid without columns or rows is reset
// first; if there is still no cell, the text is dropped.
void xfDynamicSQLControl::showOutcome(const QString& text)
{
    xfDynamicSQLModel* model = GetDynamicModel();
    if (!model)
        return;
    if (model->GetFormatFieldCount() == 0 || model->GetAllRows().GetSize() == 0)
        model->ResetForQuery();
    xfSubfileRow* row = model->GetAllRows().GetSize() > 0 ? model->GetRow(0) : nullptr;
    xfFieldModel* cell = row ? row->GetField(0) : nullptr;
    if (cell)
        cell->SetValue(text, true);
}

void xfDynamicSQLControl::LoadQueryAnswer(const QString& file)
{
    xfDynamicSQLModel* model = GetDynamicModel();
    if (!model)
        return;
    model->ResetForQuery();
    xfQQueryFile answer;
    xfFormatModel* target = m_ownerFormat ? m_ownerFormat : model->GetParentFormat();
    if (!answer.Load(file, target, 0, model->m_Name)) {
        showOutcome(QStringLiteral("SQL timer expired"));
        relayout();
        return;
    }
    xfRemoveFile(file, false);
    QString message;
    QString sqlMessage = answer.m_sqlMessage;
    // Codes -104 and -204 get a text of their own when the answer has none: -204 with query Q
    // reads SQL MESSAGE:SQL UNDEFINED NAME ERROR:-204. QUERY:Q.
    if (!answer.m_sqlCode.isEmpty() && answer.m_sqlCode != QLatin1String("0")) {
        if (sqlMessage.isEmpty() && answer.m_sqlCode == QLatin1String("-104"))
            sqlMessage = QStringLiteral("SQL SINTAX ERROR");
        else if (sqlMessage.isEmpty() && answer.m_sqlCode == QLatin1String("-204"))
            sqlMessage = QStringLiteral("SQL UNDEFINED NAME");
        message = QStringLiteral("SQL MESSAGE:%1 ERROR:%2. QUERY:%3").arg(sqlMessage, answer.m_sqlCode, answer.m_queryText);
    } else if (answer.m_sqlCode == QLatin1String("0") && sqlMessage == QLatin1String("NO QUERY RESULTS")) {
        message = QStringLiteral("INTERACTIVE SQL MESSAGE:%1 TEXT:%2").arg(answer.m_sqlCode, sqlMessage);
    }
    // Rows win over a message: with one record or more the message is not shown.
    if (answer.m_recordCount == 0 && !message.isEmpty())
        showOutcome(message);
    if (answer.m_sqlCode == QLatin1String("0") && !model->m_settingsText.isEmpty())
        model->ApplyAttributeText(model->m_settingsText);
    m_easyReading = 1;
    relayout();
}

// Rebuilds the column layout and the grid around the model's present columns. Updates are locked
// meanwhile, and the former lock state is put back, so a grid locked before stays locked.
void xfDynamicSQLControl::relayout()
{
    xfDynamicSQLModel* model = GetDynamicModel();
    if (!model)
        return;
    const bool locked = IsLockUpdate();
    SetLockUpdate(true);
    model->BuildColumnLayout();
    HideCols(1, qMax(1, GetColCount() - 1), false);
    if (m_flatArrangement)
        InitGridLayout();
    else
        InitPatternLayout();
    RecalcLayout();
    AdjustGridWindow();
    SetLockUpdate(locked);
    Redraw();
}

// Fills the model with blank cells sized from the format: a width of 80 gives nine columns, A0 to
// A8, of length 10, and a height of 24 gives 48 rows.
void xfDynamicSQLControl::ShowEmptyGrid()
{
    xfDynamicSQLModel* model = GetDynamicModel();
    if (!model)
        return;
    model->ResetForQuery();
    model->DeleteAll();
    const xfFormatModel* format = m_ownerFormat ? m_ownerFormat : model->GetParentFormat();
    const int width = format ? format->GetWidth() : 80;
    const int height = format ? format->GetHeight() : 24;
    for (int i = 0; i <= width / 10; ++i) {
        auto* column = new xfFieldModel(QStringLiteral("A%1").arg(i), QLatin1Char('A'));
        column->DefW().m_Length = 10;
        column->DefW().m_ControlType = 2;
        model->AddField(column);
    }
    for (int r = 0; r < 2 * height; ++r) {
        xfSubfileRow* row = model->AddRow(r + 1);
        for (int c = 0; row && c < row->GetFieldCount(); ++c)
            row->GetField(c)->SetValue(QString(), true);
    }
    m_easyReading = 0;
    relayout();
}

// --- context menu and chart ------------------------------------------------------------------

std::unique_ptr<QMenu> xfDynamicSQLControl::BuildDynamicSqlMenu()
{
    xfDynamicSQLModel* model = GetDynamicModel();
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("SubfileActions"));
    const auto add = [&](int id, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setData(id);
        return action;
    };
    add(CmdSubfileOptions, QStringLiteral("Opzioni Subfile"))->setEnabled(false);
    menu->addSeparator();
    QAction* easy = add(CmdEasyReading, QStringLiteral("Lettura Facilitata"));
    easy->setCheckable(true);
    if (model && model->m_easyReadingOverride > 0)
        easy->setChecked(false);
    else
        easy->setChecked(m_easyReading != 0);
    add(CmdResetColumnArrangement, QStringLiteral("Reset disposizione colonne"))->setEnabled(false);
    add(CmdMultiRowArrangement, QStringLiteral("Disposizione su più righe"))->setEnabled(false);
    add(CmdChart, QStringLiteral("Grafico"))->setEnabled(model && !model->m_chartText.isEmpty());
    // The profile's switch that lets lists go to a workbook rules this
    // grid's export as any list's.
    if (excelExport() && xfCurrentSessionConfig().QVENEXC)
        add(CmdExportExcel, xfLoadResourceString(kStringExportExcel));
    (void)kStringClearCheck;
    return menu;
}

void xfDynamicSQLControl::BuildContextMenu(int kind, int x, int y)
{
    (void)kind;
    // The popup call returns at once, so the menu must outlive this method: it leaves the unique
    // pointer and deletes itself on closing.
    QMenu* menu = BuildDynamicSqlMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { OnViewCommand(action->data().toInt()); });
    menu->popup(QPoint(x, y));
}

bool xfDynamicSQLControl::OnViewCommand(int id)
{
    switch (id) {
    case CmdChart: OnChart(); return true;
    case CmdExportExcel:
        if (excelExport())
            excelExport()(*this);
        return true;
    case CmdResetColumnArrangement:
    case CmdMultiRowArrangement: return true;
    default: return xfSubfileControlEx::OnViewCommand(id);
    }
}

// Sets the brackets by gateway version: from 4.00 on the block stands in angle brackets with
// question marks, before that in square ones, as in [630=CITY;]. A second id of 0 leaves the
// second part out.
QString xfDynamicSQLControl::ChartFilterBlock(const QString& version, int id, const QString& expression, int secondId,
                                              const QString& secondExpression, const QString& secondValue)
{
    const bool numbered = xfCompareVersions(version, QStringLiteral("4.00")) >= 0;
    if (secondId == 0)
        return numbered ? QStringLiteral("<?%1=%2;?>").arg(id).arg(expression)
                        : QStringLiteral("[%1=%2;]").arg(id).arg(expression);
    return numbered ? QStringLiteral("<?%1=%2;%3=%4<%5>;?>").arg(id).arg(expression).arg(secondId).arg(secondExpression, secondValue)
                    : QStringLiteral("[%1=%2;%3=%4<%5>;]").arg(id).arg(expression).arg(secondId).arg(secondExpression, secondValue);
}

// The cut at the limit comes before quoting, so it cannot split a doubled apostrophe; the quoted
// text may be longer than the limit.
QString xfDynamicSQLControl::ChartCommand(const QString& statement)
{
    return QStringLiteral("CALL QVSQLCHART PARM('%1')").arg(xfQuoteLiteralText(statement.left(kChartStatementLimit)));
}

// Appends a filter on the current cell's column. The answer true also covers the cases where
// nothing is added: no current cell, no data row or a column the chart text already names.
bool xfDynamicSQLControl::AppendChartFilter(QString& statement)
{
    xfDynamicSQLModel* model = GetDynamicModel();
    int row = -1;
    int col = -1;
    if (!model || !GetCurrentCell(row, col))
        return true;
    const int record = GetRecordIndex(row, col);
    xfFieldModel* column = columnField(col);
    xfSubfileRow* data = record >= 0 ? model->GetRow(record) : nullptr;
    if (!data || !column)
        return true;
    const QString expression = column->m_Name;
    // A column the chart text names in 615 is not offered.
    const qsizetype at = model->m_chartText.indexOf(QLatin1String("615="));
    if (at >= 0) {
        const qsizetype end = model->m_chartText.indexOf(QLatin1Char(';'), at);
        // Skips the four characters of 615= and reads up to the semicolon: 615=CITY;X gives CITY,
        // from 8 - 0 - 4 characters. Without a semicolon the rest of the text counts.
        if (model->m_chartText.mid(at + 4, end < 0 ? -1 : end - at - 4) == expression)
            return true;
    }
    const QString block = ChartFilterBlock(gatewayVersion(), 630, expression);
    if (!block.isEmpty())
        statement += QStringLiteral("  ") + block;
    return true;
}

// Empty when there is no chart text or owner field, which OnChart takes as nothing to run. The
// filter is added only while grouping is active.
QString xfDynamicSQLControl::BuildChartCommand()
{
    xfDynamicSQLModel* model = GetDynamicModel();
    if (!model || model->m_chartText.isEmpty() || !model->m_ownerField)
        return QString();
    QString statement = model->m_ownerField->GetValue();
    if (model->IsGroupingActive() && !AppendChartFilter(statement))
        return QString();
    return ChartCommand(statement);
}

void xfDynamicSQLControl::OnChart()
{
    const QString command = BuildChartCommand();
    xfDynamicSQLModel* model = GetDynamicModel();
    xfFormatModel* top = model ? model->GetParentFormat() : nullptr;
    auto* job = top ? dynamic_cast<xfJobModel*>(top->GetJobModel()) : nullptr;
    if (command.isEmpty() || !job)
        return;
    // The chart runs for the screen the grid is on when the job has no
    // format of its own in hand.
    if (!job->m_currentFormat)
        job->m_currentFormat = m_ownerFormat;
    job->RunSecondaryCommand(command, false);
}

// --- grid hooks -----------------------------------------------------------------------------

void xfDynamicSQLControl::OnLButtonDblClkRowCol(int row, int col, Qt::KeyboardModifiers modifiers)
{
    xfDynamicSQLModel* model = GetDynamicModel();
    // A double click in column 0 opens the update dialog for that record, but not while a run is
    // pending, as its answer would replace the rows being edited.
    if (model && col == 0 && row > 0 && !m_currentRun) {
        const int record = GetRecordIndex(row, 1);
        xfSubfileRow* data = record >= 0 && record < model->GetRows().GetSize() ? model->GetRow(record) : nullptr;
        if (data && !xfSubfileModel::IsGroupRow(data)) {
            xfSqlUpdateDlg dialog(m_formatViewport ? m_formatViewport->GetWindow() : this);
            dialog.SetModel(model, record);
            if (dialogRunner())
                dialogRunner()(dialog);
            else
                dialog.exec();
            Redraw();
        }
    }
    xfSubfileControlEx::OnLButtonDblClkRowCol(row, col, modifiers);
}

// Gives up the run and clears the created flags first, while GetDynamicModel still finds the
// model, then lets the base class disconnect it.
void xfDynamicSQLControl::DisconnectModel()
{
    giveUpRun();
    if (xfDynamicSQLModel* model = GetDynamicModel()) {
        model->SetComponentCreated(0);
        if (model->m_ownerField)
            model->m_ownerField->SetComponentCreated(0);
    }
    xfSubfileControlEx::DisconnectModel();
}

void xfDynamicSQLControl::RecalcCurrentFocusCell(int fromTop, int recordNumber, int keepFocus)
{
    (void)fromTop, (void)recordNumber, (void)keepFocus;
    SetCurrentCell(1, 1);
}

bool xfDynamicSQLControl::StoreMoveCols(int first, int last, int destination, int flags)
{
    (void)first, (void)last, (void)destination, (void)flags;
    return false;
}

// --- registration ---------------------------------------------------------------------------

void xfSetSqlUpdateDialogRunner(xfSqlUpdateDialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

void xfSetDynamicSqlExcelExport(xfDynamicSqlExcelExport exporter)
{
    excelExport() = std::move(exporter);
}

namespace {

// Builds model and grid for one field and answers 1, or 0 when no format is found or the grid
// cannot be created. The created flags are set only at the end, after the viewport has taken the
// control.
int createDynamicSqlControl(xfFormatViewport& owner, xfFieldModel& field)
{
    // The grid's model is a record of the field's own format, beside the
    // field: that is where the screen's subfile commands look for it.
    auto* format = dynamic_cast<xfFormatModel*>(field.GetOwnerModel());
    if (!format)
        format = dynamic_cast<xfFormatModel*>(owner.GetModel());
    if (!format)
        return 0;
    const QString name = QStringLiteral("DSF_") + field.m_Name;
    // A screen shown again keeps its model: the rows stay until the
    // statement runs again.
    xfDynamicSQLModel* model = nullptr;
    for (int i = 0; i < format->GetMembers().GetCount() && !model; ++i)
        if (auto* member = dynamic_cast<xfDynamicSQLModel*>(format->GetMembers().GetAt(i)); member && member->m_Name == name)
            model = member;
    if (!model) {
        auto made = std::make_unique<xfDynamicSQLModel>();
        made->SetName(name);
        made->m_ownerField = &field;
        model = made.get();
        format->AddFormat(made.release());
        model->ResetForQuery();
    }
    // Set for a reused model too, since the field may be a new object.
    model->m_ownerField = &field;
    model->SetPixelRect(field.GetPixelRect());
    model->SetDisplayed(1);
    auto control = std::make_unique<xfDynamicSQLControl>();
    if (!control->Create(model, &owner))
        return 0;
    xfDynamicSQLControl* raw = control.get();
    owner.AddComponent(control.release());
    raw->OnInitialUpdate();
    model->SetComponentCreated(1);
    field.SetComponentCreated(1);
    return 1;
}

} // namespace

// Registers the factory once; later calls do nothing.
void xfInstallDynamicSqlControl()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    xfRegisterDynamicSqlControl(createDynamicSqlControl);
}
