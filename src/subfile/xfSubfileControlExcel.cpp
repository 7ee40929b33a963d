// The grid's two Excel commands: the selection copied into a workbook (the
// xlsx writer, or a small BIFF file when no spreadsheet program of the
// automation's age is installed), or the host's own export of the subfile
// as a SpreadsheetML workbook when the whole list is wanted.
#include "subfile/xfSubfileControl.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfEnvironmentHelpers.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileCell.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "queries/core/excelSheet.h"
#include "queries/core/xfExcelAutomation.h"
#include "queries/core/xfExcelExportDataModel.h"
#include "queries/core/xfFormatExportDataModel.h"
#include "queries/core/xfJobModel.h"
#include "queries/core/xfWorkbookOpener.h"
#include "subfile/xfSplitterControl.h"
#include "views/xfWaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <algorithm>
#include <array>

namespace {

constexpr int kNonDisplayIndex = 3;

// The spreadsheet versions the two local roads stand for: below 9 the
// program writes its own small file; from 11 on the host can export a
// whole list itself.
constexpr int kFirstAutomationVersion = 9;
constexpr int kFirstHostExportVersion = 11;

// Sorted grid rows or columns as ranges of neighbours.
std::vector<std::pair<int, int>> rangesOf(std::vector<int> items)
{
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    std::vector<std::pair<int, int>> ranges;
    for (int item : items) {
        if (!ranges.empty() && ranges.back().second + 1 == item)
            ranges.back().second = item;
        else
            ranges.push_back({item, item});
    }
    return ranges;
}

bool traceOn()
{
    const xf400EnvironmentControl* env = xfGetEnvironment();
    return env && env->m_TraceEnabled;
}

// A BIFF file names no code page: the spreadsheet programs read its 8-bit
// texts as Windows-1252, which the desktop's own encoding (UTF-8) is not.
QByteArray biffText(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    if (!encoder.isValid())
        return text.toLatin1();
    QByteArray bytes = encoder.encode(text);
    return encoder.hasError() ? text.toLatin1() : bytes;
}

void trace(const QString& format, const QString& value)
{
    // Built only for a trace that is on: this runs for every cell.
    if (traceOn())
        xfTrace(format.arg(value));
}

} // namespace

std::vector<int> xfSubfileControl::ExcelExportRows() const
{
    std::vector<int> rows;
    for (const auto& [first, last] : rangesOf(selectedGridRows()))
        for (int row = qMax(first, 1); row <= last && row <= kMaxExcelExportRows; ++row)
            rows.push_back(row);
    if (rows.size() > size_t(kMaxExcelExportRows))
        rows.resize(size_t(kMaxExcelExportRows));
    return rows;
}

std::vector<std::pair<int, int>> xfSubfileControl::SelectedColumnRanges() const
{
    std::vector<int> columns;
    if (QItemSelectionModel* selection = selectionModel())
        for (const QModelIndex& index : selection->selectedIndexes())
            columns.push_back(index.column());
    return rangesOf(std::move(columns));
}

std::vector<std::pair<int, int>> xfSubfileControl::ExcelExportColumnRanges()
{
    const std::vector<std::pair<int, int>> ranges = SelectedColumnRanges();
    // Column 0 holds the row headers; in the tree layout the level columns
    // after it hold no fields either.
    int first = 1;
    auto* extended = dynamic_cast<xfSubfileModelEx*>(GetSubfileModel());
    if (extended && extended->GetFolderMode() == 1 && extended->GetLevelColumnCount() > 0)
        first = extended->GetLevelColumnCount() + 1;
    std::vector<std::pair<int, int>> out;
    for (auto [start, end] : ranges) {
        start = qMax(start, first);
        if (start <= end)
            out.push_back({start, end});
    }
    return out;
}

bool xfSubfileControl::IsWholeGridSelected()
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection || GetRowCount() <= 0 || GetColCount() <= 0)
        return false;
    // Every record row of the list, each whole: the rows from the first
    // record to the last one selected as one range.
    int firstRecordRow = -1;
    int lastRecordRow = -1;
    for (int row = 0; row < GetRowCount(); ++row) {
        if (GetRecordIndex(row, 1) < 0)
            continue;
        if (firstRecordRow < 0)
            firstRecordRow = row;
        lastRecordRow = row;
    }
    if (firstRecordRow < 0)
        return false;
    const std::vector<std::pair<int, int>> rows = rangesOf(selectedGridRows());
    if (rows.empty() || rows.front().first > firstRecordRow || rows.front().second < lastRecordRow)
        return false;
    for (int row = firstRecordRow; row <= lastRecordRow; ++row)
        if (!selection->isRowSelected(row, QModelIndex()))
            return false;
    return true;
}

QString xfSubfileControl::ExcelCellValue(const NavigationCell& cell, int& kind)
{
    kind = ExcelText;
    xfSubfileModel* model = GetSubfileModel();
    xfFieldModel* field = cell.cell ? cell.cell : cell.column;
    if (!model || !field)
        return QString();
    if (IsFieldOptionInEffect(xfBaseModel::DspND, kNonDisplayIndex, cell.cell, cell.column, cell.row, 1, 1)) {
        kind = ExcelEmpty;
        return QString();
    }
    const QString value = field->GetValue();
    const QChar type = cell.column->Def().m_DataType;
    auto* own = dynamic_cast<xfSubfileCell*>(cell.cell);
    // Types the edit leaves alone (dates, times) keep their text, as the
    // grid shows them.
    QString text = value;
    if (type == QLatin1Char('%')) {
        if (value.isEmpty())
            text = QStringLiteral(" ");
        else
            model->FormatCellValue(text, value, 0, cell.column, own);
    } else if (type == QLatin1Char('#') && value.startsWith(QLatin1Char('#'))) {
        text = value;
    } else {
        model->FormatCellValue(text, value, 0, cell.column, own);
        if (type == QLatin1Char('N')) {
            qsizetype lead = 0;
            while (lead < text.size() && text.at(lead).isSpace())
                ++lead;
            text = text.mid(lead);
        }
    }
    if (field->IsPlainNumber(text))
        kind = ExcelNumber;
    return text;
}

template<typename Heading, typename Value>
void xfSubfileControl::WalkExcelExport(const std::vector<int>& rows, const std::vector<std::pair<int, int>>& columns,
                                       Heading&& heading, Value&& value)
{
    xfSubfileModel* model = GetSubfileModel();
    int sheetColumn = 0;
    for (const auto& [first, last] : columns) {
        for (int col = first; col <= last && col < GetColCount(); ++col, ++sheetColumn) {
            bool headed = false;
            int sheetRow = 0;
            for (int row : rows) {
                NavigationCell cell;
                if (!GetNavigationCell(row, col, cell) || !cell.cell)
                    continue;
                if (xfSubfileModel::IsGroupRow(cell.row) && model->m_rowListMode != 1)
                    continue;
                trace(QStringLiteral("Excel Field: %1"), cell.column->m_Name);
                if (!headed) {
                    headed = true;
                    heading(sheetColumn, cell);
                }
                int kind = ExcelText;
                const QString text = ExcelCellValue(cell, kind);
                value(sheetRow, sheetColumn, cell, text, kind);
                trace(QStringLiteral("Excel Field end: %1"), cell.column->m_Name);
                ++sheetRow;
            }
        }
    }
}

QString xfSubfileControl::OnExportToExcel()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return QString();
    xfWaitCursor wait;
    const int version = xfGetExcelVersion();
    xf400EnvironmentControl* env = xfGetEnvironment();
    const bool hostPossible = env && env->IsPivoraMode() && !model->m_Name.startsWith(QLatin1String("DSF_"))
                              && IsWholeGridSelected();
    if (hostPossible && version >= kFirstHostExportVersion)
        return ExportThroughHost(false);
    // The local roads copy whole grid rows, one per record.
    if (!IsFlatArrangement() || selectedGridRows().empty())
        return QString();
    if (version < kFirstAutomationVersion)
        return ExportToBiffFile();
    return ExportThroughAutomation();
}

QString xfSubfileControl::ExportThroughAutomation()
{
    xfSubfileModel* model = GetSubfileModel();
    xfTrace(QStringLiteral("Inizio Esportazione"));
    const std::vector<int> rows = ExcelExportRows();
    const std::vector<std::pair<int, int>> columns = ExcelExportColumnRanges();
    xfExcelAutomation book(GetRowCount(), GetColCount(), 1);
    WalkExcelExport(
        rows, columns,
        [&](int sheetColumn, const NavigationCell& cell) {
            book.SetColumnWidth(cell.column->Def().m_Length + 1, 1, sheetColumn + 1);
            book.WriteStringCell(GetFieldHeading(cell.column), 1, sheetColumn + 1);
            book.SetCellBold(1, sheetColumn + 1);
        },
        [&](int sheetRow, int sheetColumn, const NavigationCell& cell, QString text, int kind) {
            const int r = sheetRow + 2;
            const int c = sheetColumn + 1;
            xfFieldModel* field = cell.cell;
            if (kind == ExcelNumber) {
                trace(QStringLiteral("Excel write double: %1"), text);
                book.WriteDoubleCell(field->GetNumber(), r, c, cell.column->Def().m_Decimals);
                return;
            }
            if (kind == ExcelText && field->GetControlType() == 6 && field->HasDateFormat()
                && !field->m_dateSeparator.isNull())
                text = xfSeparatedShortDate(text, field->m_dateSeparator);
            trace(cell.column->Def().m_DataType == QLatin1Char('N') ? QStringLiteral("Excel write numeric string: %1")
                                                                     : QStringLiteral("Excel write string: %1"),
                  text);
            book.WriteStringCell(text, r, c);
        });
    (void)model;
    xfTrace(QStringLiteral("Fine Esportazione"));
    // The workbook goes to the desktop's spreadsheet program; its name is
    // the one the writer gave it.
    book.Finish();
    return book.GetSavedName();
}

QString xfSubfileControl::ExportToBiffFile()
{
    // A new private folder holds the file until the user has seen it; the
    // name is made unique there, then given the extension the desktop
    // knows the type by.
    const QString folder = xfFormatExportDataModel::MakeExportFolder();
    if (folder.isEmpty())
        return QString();
    QString path;
    {
        QTemporaryFile reserve(QDir(folder).filePath(QStringLiteral("qvlXXXXXX.tmp")));
        reserve.setAutoRemove(false);
        if (!reserve.open())
            return QString();
        const QString reserved = QFileInfo(reserve.fileName()).fileName().toLower();
        path = QDir(folder).filePath(reserved.left(reserved.size() - 4) + QStringLiteral(".xls"));
        reserve.close();
        if (!xfRenameFile(reserve.fileName(), path)) {
            QFile::remove(reserve.fileName());
            return QString();
        }
    }
    excelSheet sheet;
    WalkExcelExport(
        ExcelExportRows(), ExcelExportColumnRanges(),
        [&](int sheetColumn, const NavigationCell& cell) {
            sheet.GetCell(0, unsigned(sheetColumn)).SetText(biffText(GetFieldHeading(cell.column)));
        },
        [&](int sheetRow, int sheetColumn, const NavigationCell& cell, const QString& text, int kind) {
            excelCell& out = sheet.GetCell(unsigned(sheetRow + 1), unsigned(sheetColumn));
            if (kind == ExcelNumber)
                out.SetNumber(cell.cell->GetNumber());
            else
                out.SetText(biffText(text));
        });
    if (!sheet.Save(path)) {
        QFile::remove(path);
        return QString();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    xfOpenWorkbook(path, QString::fromLatin1(kSpreadsheetMLMimeType));
    return path;
}

QString xfSubfileControl::ExportThroughHost(bool selectedColumnsOnly)
{
    xfSubfileModel* model = GetSubfileModel();
    xfFormatModel* parent = model ? model->GetParentFormat() : nullptr;
    xfJobModel* job = GetJob();
    if (!parent || !job)
        return QString();
    xfModelSession* session = parent->GetSession();
    if (!session)
        session = job->GetSession();
    if (!session)
        return QString();
    if (selectedColumnsOnly) {
        // The job's current list is the one its subfile download asks for.
        job->SetActiveViewport(this);
        job->m_currentFormat = model;
    }
    const QString folder = xfFormatExportDataModel::MakeExportFolder();
    if (folder.isEmpty())
        return QString();
    {
        xfFormatExportDataModel writer;
        writer.SetSession(session, false);
        if (selectedColumnsOnly)
            writer.WriteSubfileExportHeader(folder, job);
        else
            writer.WriteExportFiles(folder, job);
        writer.SetSession(nullptr, false);
    }
    xfExcelExportDataModel excel;
    excel.SetSession(session, false);
    excel.SetSubfileName(model->m_Name);
    QString written;
    if (excel.LoadHostData(folder)) {
        const std::vector<std::pair<int, int>> selected = SelectedColumnRanges();
        for (const auto& [first, last] : selected)
            excel.AddSelectedColumns(unsigned(first), unsigned(last));
        if (selectedColumnsOnly) {
            // The headings of the selected columns, in the list's order
            // (grid column 0 holds the row headers).
            std::array<bool, xfExcelExportDataModel::kMaxExportedColumns> marked{};
            for (const auto& [first, last] : selected)
                for (int c = qMax(first, 1); c <= last && c < int(marked.size()); ++c)
                    marked[size_t(c)] = true;
            QStringList headings;
            const int* table = model->GetDisplayColumnTable();
            for (int i = 0; table && i < model->GetDisplayColumnCount(); ++i) {
                if (i + 1 >= int(marked.size()) || !marked[size_t(i + 1)])
                    continue;
                xfFieldModel* field = model->GetColumnCellField(table[i]);
                const QString heading = field ? field->GetColumnHeading() : QString();
                headings << (heading.isEmpty() ? QStringLiteral("-") : heading);
            }
            excel.SetFallbackHeadings(headings);
        }
        if (xfFormatModel* current = job->GetMasterFormat() ? job->GetMasterFormat() : parent->GetTopFormat()) {
            QString title;
            current->GetTitleText(title);
            excel.SetTitle(title);
        }
        excel.WriteSpreadsheetML();
        written = excel.GetWrittenFile();
    }
    excel.SetSession(nullptr, false);
    return written;
}

QString xfSubfileControl::OnExportSubfileToExcel()
{
    if (xfGetExcelVersion() < kFirstHostExportVersion)
        return QString();
    QString written;
    {
        xfWaitCursor wait;
        written = ExportThroughHost(true);
    }
    // A list in a pane of its format: the format goes on as after Enter.
    if (dynamic_cast<xfSplitterControl*>(GetFormatViewport()))
        SubmitEnter();
    return written;
}
