// The xlsx writer of the Excel exports, on libxlsxwriter.
#include "queries/core/xfExcelAutomation.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "platform/LateLibrary.h"
#include "queries/core/xfWorkbookOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cstdio>
#include <map>
#include <tuple>

namespace {

// Collects cells, bold flags and column widths in memory and turns them into an xlsx file only
// when the workbook is saved or shown. The constructor makes a private folder and sets m_started;
// while that flag is 0, cell writes, SaveWorkbook() and Finish() do nothing. SaveWorkbook() and
// Finish() both go through writeFile(), which loads libxlsxwriter on first use, fills a temporary
// file and renames it over the target. The destructor calls Finish() and then uses m_savedName to
// decide whether the private folder stays.
const QString kCreateFailed = QStringLiteral("Couldn't CreateDispatch() for Excel");

// libxlsxwriter (and the zip library it brings) is loaded when a workbook is
// first written, not at every start of the client. Without it no workbook
// is written: the export reports it as it reports any workbook it cannot
// make.
struct Xlsx
{
    // The types come from the library's own header, so calls through these pointers are checked
    // like direct ones. They may be used only when `loaded` is true, since a failed load leaves
    // some or all of them null.
    decltype(&workbook_new_opt) newWorkbook = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&format_set_num_format) setNumFormat = nullptr;
    decltype(&format_set_bold) setBold = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_write_blank) writeBlank = nullptr;
    bool loaded = false;
};

const char* const kTraceName = "xfExcelAutomation";

template<typename F>
bool resolve(QLibrary& library, const char* symbol, F& to)
{
    return qv::platform::resolveLate(library, symbol, to, kTraceName);
}

// Loaded once a process and kept.
const Xlsx& xlsx()
{
    // The static initializer runs once, so a failed load is remembered too and is not tried again
    // in this process.
    static const Xlsx loaded = [] {
        Xlsx x;
        static QLibrary library;
        if (!qv::platform::loadLateLibrary(library, QV_XLSXWRITER_LIBRARY, kTraceName))
            return x;
        // The chain stops at the first symbol that is not found, so `loaded` is true only when the
        // whole table is filled.
        x.loaded = resolve(library, "workbook_new_opt", x.newWorkbook)
                   && resolve(library, "workbook_add_worksheet", x.addWorksheet)
                   && resolve(library, "workbook_add_format", x.addFormat)
                   && resolve(library, "workbook_close", x.close)
                   && resolve(library, "format_set_num_format", x.setNumFormat)
                   && resolve(library, "format_set_bold", x.setBold)
                   && resolve(library, "worksheet_set_column", x.setColumn)
                   && resolve(library, "worksheet_write_string", x.writeString)
                   && resolve(library, "worksheet_write_number", x.writeNumber)
                   && resolve(library, "worksheet_write_blank", x.writeBlank);
        return x;
    }();
    return loaded;
}

QChar thousandsSeparator()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // Without an environment the separators fall back to comma and point, the same pair the file
    // syntax uses.
    return env ? env->GetThousandsSeparator() : QLatin1Char(',');
}

QChar decimalSeparator()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    return env ? env->GetDecimalSeparator() : QLatin1Char('.');
}

QString numberFormat(int decimals, QChar thousands, QChar point)
{
    // Three decimals with comma and point give "#,##0.000"; with 0 decimals the point is left out
    // as well and "#,##0" remains.
    QString text = QStringLiteral("#") + thousands + QStringLiteral("##0");
    if (decimals > 0)
        text += point + QString(decimals, QLatin1Char('0'));
    return text;
}

} // namespace

xfExcelAutomation::xfExcelAutomation(int rows, int columns, int visible)
    : m_rows(rows), m_columns(columns), m_visible(visible)
{
    // With no rows m_started stays 0, so no folder is made and no message appears.
    if (rows > 0)
        StartExcel();
}

xfExcelAutomation::~xfExcelAutomation()
{
    // Must come before the folder check below: it may write the workbook into the private folder
    // and set m_savedName to that path.
    Finish();
    // The private folder stays only while the desktop shows a workbook from it.
    if (!m_tempFolder.isEmpty() && !m_savedName.startsWith(m_tempFolder + QLatin1Char('/')))
        QDir(m_tempFolder).removeRecursively();
}

void xfExcelAutomation::StartExcel()
{
    // The workbook is made when it is written; what must exist now is the
    // private folder an unsaved workbook goes to.
    xfGetUniqueTempFolder(m_tempFolder);
    // The destructor compares this path as a text prefix of m_savedName, so it is kept in its
    // normal form, without a trailing slash.
    if (!m_tempFolder.isEmpty())
        m_tempFolder = QDir::cleanPath(m_tempFolder);
    if (m_tempFolder.isEmpty()
        || !QFile::setPermissions(m_tempFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ExeOwner)) {
        // A folder that was made but could not be restricted to its owner is still removed by the
        // destructor, because m_savedName is empty.
        fail();
        return;
    }
    m_started = 1;
    OpenSheet();
}

void xfExcelAutomation::OpenSheet()
{
    // Only a hint that saves reallocations: cellAt() grows the table past m_rows when a later row
    // is written.
    m_cells.reserve(size_t(qMax(0, m_rows)));
}

void xfExcelAutomation::fail()
{
    // Clearing the flag makes cellAt() refuse further cells and keeps Finish() from trying again,
    // so the user gets this message once per object.
    m_started = 0;
    m_cells.clear();
    xfMessageBox(kCreateFailed, xfMbOk);
}

QString xfExcelAutomation::GetCellAddress(int row, int column)
{
    // Letters of the column in base 26 without a zero (A..Z, AA..ZZ, AAA..).
    QString letters;
    // Taking 1 off before each division is what makes 26 come out as Z and not as A followed by a
    // zero. Column 28 gives 27 % 26 = 1, so B, then 27 / 26 = 1, so A in front: "AB".
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

QString xfExcelAutomation::GetNumberFormat(int decimals)
{
    return numberFormat(decimals, thousandsSeparator(), decimalSeparator());
}

QString xfExcelAutomation::FileNumberFormat(int decimals)
{
    return numberFormat(decimals, QLatin1Char(','), QLatin1Char('.'));
}

xfExcelAutomation::Cell* xfExcelAutomation::cellAt(int row, int column)
{
    // Excel's own limits: 1 048 576 rows, 16 384 columns.
    if (!m_started || row < 1 || column < 1 || row > 1048576 || column > 16384)
        return nullptr;
    // The table is ragged: rows grow to the highest one touched and each row to its own widest
    // cell. Growing may move the cells, so a returned pointer is good only until the next call.
    if (m_cells.size() < size_t(row))
        m_cells.resize(size_t(row));
    std::vector<Cell>& cells = m_cells[size_t(row) - 1];
    if (cells.size() < size_t(column))
        cells.resize(size_t(column));
    return &cells[size_t(column) - 1];
}

void xfExcelAutomation::WriteStringCell(const QString& text, int row, int column)
{
    if (Cell* cell = cellAt(row, column)) {
        // The bold flag is not touched, so a cell made bold before its text arrives, or written
        // twice, stays bold.
        cell->kind = 1;
        cell->text = text;
        cell->value = 0.0;
    }
}

void xfExcelAutomation::WriteDoubleCell(double value, int row, int column, int decimals)
{
    // Checked here as well as in cellAt(), so that an object that was not started writes no trace
    // lines either.
    if (!m_started)
        return;
    xfTraceFormat("Write Double Cell: %f", value);
    if (Cell* cell = cellAt(row, column)) {
        cell->kind = 2;
        cell->text.clear();
        cell->value = value;
        // Bounded before the narrowing cast, as the count becomes the length of the zero run in
        // the number format: -1 is kept as 0 and 40 as 30.
        cell->decimals = std::int16_t(qBound(0, decimals, 30));
    }
    xfTrace(QStringLiteral("Write double Cell end"));
}

void xfExcelAutomation::SetColumnWidth(int width, int row, int column)
{
    Q_UNUSED(row);
    if (!m_started || column < 1 || column > 16384)
        return;
    // Columns skipped over get 0.0, which writeFile() reads as "no width set" and leaves at the
    // default.
    if (m_widths.size() < size_t(column))
        m_widths.resize(size_t(column), 0.0);
    // A width of 10 is stored as 11 and one of 200 as 138. The last call for a column wins,
    // whichever row it names.
    m_widths[size_t(column) - 1] = qMin(width + 1, kMaxColumnWidth);
}

double xfExcelAutomation::GetColumnWidth(int column) const
{
    return column >= 1 && size_t(column) <= m_widths.size() ? m_widths[size_t(column) - 1] : 0.0;
}

void xfExcelAutomation::SetCellBold(int row, int column)
{
    // On a cell never written this leaves kind 0 with bold set, which writeFile() writes as a
    // blank formatted cell.
    if (Cell* cell = cellAt(row, column))
        cell->bold = 1;
}

bool xfExcelAutomation::writeFile(const QString& path)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // A new private name beside the target, renamed over it once whole.
    const QString temporary = xfCreateUniqueTempFile(folder, QStringLiteral("@XL"));
    if (temporary.isEmpty())
        return false;
    // Held in a local because options.tmpdir only points into it; it has to outlive the close()
    // call further down.
    const QByteArray tempDir = QFile::encodeName(m_tempFolder.isEmpty() ? folder : m_tempFolder);
    lxw_workbook_options options{};
    // With constant_memory off the library keeps the sheet data in memory until close().
    options.constant_memory = LXW_FALSE;
    options.tmpdir = const_cast<char*>(tempDir.constData());
    const Xlsx& lib = xlsx();
    // A missing library and a refused workbook end in the same branch: the temporary file goes,
    // the user is told and the object stops. The later failures in this method only answer false
    // and leave m_started set.
    lxw_workbook* book = lib.loaded ? lib.newWorkbook(QFile::encodeName(temporary).constData(), &options) : nullptr;
    if (!book) {
        QFile::remove(temporary);
        fail();
        return false;
    }
    lxw_worksheet* sheet = lib.addWorksheet(book, nullptr);
    bool good = sheet != nullptr;

    // One format per kind of cell: text or number of n decimals, bold or not.
    std::map<std::tuple<int, int, int>, lxw_format*> formats;
    // Formats belong to the workbook and are shared between cells, so a large sheet needs only a
    // few. Decimals enter the key for numbers alone: two bold numbers of 2 decimals share one
    // format, while text cells differ only by bold.
    auto formatOf = [&](const Cell& cell) {
        const auto key = std::make_tuple(int(cell.kind), cell.kind == 2 ? int(cell.decimals) : 0, int(cell.bold));
        auto it = formats.find(key);
        if (it != formats.end())
            return it->second;
        lxw_format* format = lib.addFormat(book);
        // Kind 0 reaches this only for a bold blank cell; its decimals are 0, so it gets "#,##0".
        const QByteArray pattern =
            cell.kind == 1 ? QByteArrayLiteral("@") : FileNumberFormat(cell.decimals).toLatin1();
        lib.setNumFormat(format, pattern.constData());
        if (cell.bold)
            lib.setBold(format);
        formats.emplace(key, format);
        return format;
    };

    // Library columns count from 0, as the vectors do, so index c is passed on unchanged; the
    // shift from 1 was made when the width was stored.
    for (size_t c = 0; good && c < m_widths.size(); ++c)
        if (m_widths[c] > 0)
            good = lib.setColumn(sheet, lxw_col_t(c), lxw_col_t(c), m_widths[c], nullptr) == LXW_NO_ERROR;
    QByteArray utf8;
    // The first error ends both loops through `good`, and the file is then dropped as a whole
    // instead of being delivered with cells missing.
    for (size_t r = 0; good && r < m_cells.size(); ++r) {
        const std::vector<Cell>& cells = m_cells[r];
        for (size_t c = 0; good && c < cells.size(); ++c) {
            const Cell& cell = cells[c];
            if (cell.kind == 1) {
                utf8 = cell.text.toUtf8();
                good = lib.writeString(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(), formatOf(cell))
                       == LXW_NO_ERROR;
            } else if (cell.kind == 2) {
                good = lib.writeNumber(sheet, lxw_row_t(r), lxw_col_t(c), cell.value, formatOf(cell))
                       == LXW_NO_ERROR;
            } else if (cell.bold) {
                good = lib.writeBlank(sheet, lxw_row_t(r), lxw_col_t(c), formatOf(cell)) == LXW_NO_ERROR;
            }
        }
    }
    // Called even after an error, because close() is also what releases the workbook with its
    // sheet and formats.
    const lxw_error closed = lib.close(book);
    if (!good || closed != LXW_NO_ERROR) {
        QFile::remove(temporary);
        return false;
    }
    // Done before the rename, so the file is already limited to its owner when it appears under
    // its final name.
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // rename() replaces an earlier file in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

QString xfExcelAutomation::SaveWorkbook(const QString& fileName)
{
    if (!m_started || fileName.isEmpty())
        return QString();
    QString name = fileName;
    // "Report.xls" becomes "Report.xlsx", "Report.xlsx" stays, and "Report" or "Report.txt" gets
    // ".xlsx" added.
    if (name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        name += QLatin1Char('x');
    else if (!name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        name += QStringLiteral(".xlsx");
    if (!writeFile(name))
        return QString();
    // Finish() opens this file as it stands and does not write again, so cells changed after the
    // save do not reach it.
    m_savedName = name;
    return name;
}

void xfExcelAutomation::Finish()
{
    if (!m_started || m_finished)
        return;
    // Set before any work, so a call by the owner followed by the one in the destructor shows the
    // workbook only once.
    m_finished = 1;
    if (!m_visible)
        return;
    QString path = m_savedName;
    if (path.isEmpty()) {
        path = QDir(m_tempFolder).filePath(QStringLiteral("Workbook.xlsx"));
        if (!writeFile(path))
            return;
        // Naming a file inside m_tempFolder is what keeps the destructor from deleting the folder
        // while the desktop opens the workbook.
        m_savedName = path;
    }
    xfOpenWorkbook(path, QString::fromLatin1(kXlsxMimeType));
}
