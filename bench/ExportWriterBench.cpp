// The export writers against libxlsxwriter writing the same cells in the
// same run: six cells of the demo customer list per row (code, name, city,
// balance, date, note), 10 000 and 100 000 rows. Marks are ratios:
//   - the SpreadsheetML workbook written cell by cell through the export's
//     cell step at most 2x, and the BIFF2 sheet's Save at most 1x, of
//     libxlsxwriter's constant-memory mode;
//   - the xlsx writer at most 1.3x of libxlsxwriter's normal mode (cells in
//     any order and bold cells need it);
//   - each writer: 100 000 rows at most 12x 10 000 (the BM_*Scale runs).
#include "BenchFields.h"
#include "foundation/ZSpreadsheetMLWriter.h"
#include "foundation/xfFileHelpers.h"
#include "model/xfFieldModel.h"
#include "platform/MemoryStatus.h"
#include "queries/core/excelSheet.h"
#include "queries/core/xfExcelAutomation.h"
#include "queries/core/xfExcelExportDataModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Each balance is held twice: as text for the writer that formats a field's value, and as a double
// for the writers that take a number directly.
struct Row {
    QString code, name, city, balance, date, note;
    double balanceValue = 0;
};

// Builds the list for a given count once and keeps it, so callers can ask for it beforehand and
// leave its making out of the measured time. Adding another count to a std::map does not move the
// existing entries, so references to both sizes stay valid together.
const std::vector<Row>& rows(int count)
{
    static std::map<int, std::vector<Row>> made;
    std::vector<Row>& r = made[count];
    if (r.empty()) {
        r.reserve(size_t(count));
        // The last city has a letter outside ASCII, so the text conversions of the writers meet
        // more than plain bytes.
        static const char* const cities[] = {"Milano", "Roma", "Torino", "Napoli", "Città di Castello"};
        for (int i = 0; i < count; ++i) {
            Row row;
            row.code = QString::number(100000 + i);
            row.name = QStringLiteral("Cliente %1 S.p.A.").arg(i);
            row.city = QString::fromUtf8(cities[i % 5]);
            // Signs alternate and the amount wraps below 10 000.00: row 1 gives -0.37, row 2 gives
            // 0.74, and row 30 000 gives 1 110 000 % 1 000 000 / 100 = 1100.00. The int product i
            // * 37 would overflow above some 58 million rows.
            row.balanceValue = (i % 2 ? -1 : 1) * (i * 37 % 1000000) / 100.0;
            row.balance = QString::number(row.balanceValue, 'f', 2);
            // Days stop at 28, so every day and month pair is a real date; row 27 gives 28/04/24.
            row.date = QStringLiteral("%1/%2/24").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(1 + i % 12, 2, 10,
                                                                                           QLatin1Char('0'));
            row.note = i % 3 ? QString() : QStringLiteral("nota");
            r.push_back(row);
        }
    }
    return r;
}

QString benchFolder()
{
    // One folder serves the whole process and is removed when the static is destroyed at exit. The
    // file names are fixed, so each run of a writer replaces its previous output.
    static QTemporaryDir dir;
    return dir.path();
}

// Wall time from a steady clock, so the writing of the file counts as well as the processor's
// work.
double seconds(const std::function<void()>& work)
{
    const auto t0 = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// libxlsxwriter writing the rows itself: the baseline.
void writeLibxlsx(int count, bool constantMemory)
{
    const QByteArray path = QFile::encodeName(benchFolder() + QStringLiteral("/base.xlsx"));
    lxw_workbook_options options{};
    // In constant-memory mode the library flushes a row once a later one begins, so cells must
    // arrive in row order, as the loop below delivers them.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    lxw_format* number = workbook_add_format(book);
    format_set_num_format(number, "#,##0.00");
    QByteArray utf8;
    lxw_row_t r = 0;
    for (const Row& row : rows(count)) {
        int c = 0;
        for (const QString* s : {&row.code, &row.name, &row.city}) {
            utf8 = s->toUtf8();
            worksheet_write_string(sheet, r, lxw_col_t(c++), utf8.constData(), text);
        }
        worksheet_write_number(sheet, r, lxw_col_t(c++), row.balanceValue, number);
        for (const QString* s : {&row.date, &row.note}) {
            utf8 = s->toUtf8();
            worksheet_write_string(sheet, r, lxw_col_t(c++), utf8.constData(), text);
        }
        ++r;
    }
    // Closing assembles the xlsx package and frees the workbook with its sheets and formats, so it
    // belongs inside the timed work.
    workbook_close(book);
}

// The SpreadsheetML workbook, each cell through the export's cell step.
void writeSpreadsheetML(int count)
{
    // The fields join no format here, so these pointers own them. One field per column is reused
    // for all rows.
    std::vector<std::unique_ptr<xfFieldModel>> fields;
    const char* names[] = {"CODE", "NAME", "CITY", "BAL", "DATE", "NOTE"};
    const char types[] = {'A', 'A', 'A', 'N', 'A', 'A'};
    for (int i = 0; i < 6; ++i)
        fields.emplace_back(qvbench::benchField(names[i], types[i], 12, i * 12));
    // Index 3 is BAL, the only numeric field; its two decimals match the number format of
    // sNumberCell2.
    fields[3]->DefW().m_Decimals = 2;
    ZSpreadsheetMLWriter writer;
    writer.Open(benchFolder() + QStringLiteral("/excexp.xml"));
    writer.StartWorkbook();
    writer.StartStyles();
    writer.StartStyle(QStringLiteral("Dft"));
    writer.AddFont(QStringLiteral("Arial"), 9, false);
    writer.EndStyle();
    writer.StartStyle(QStringLiteral("sNumberCell2"));
    writer.AddFont(QStringLiteral("Arial"), 9, false);
    writer.AddNumberFormat(QStringLiteral("#,##0.00"));
    writer.EndStyle();
    writer.EndStyles();
    writer.StartWorksheet(QStringLiteral("QVCUSTSFL"));
    writer.StartTable();
    QString text;
    QString type;
    for (const Row& row : rows(count)) {
        writer.StartRow();
        const QString* values[] = {&row.code, &row.name, &row.city, &row.balance, &row.date, &row.note};
        for (int c = 0; c < 6; ++c) {
            xfFieldModel* field = fields[size_t(c)].get();
            field->m_value = *values[c];
            xfFormatCellForExport(nullptr, field, field, text, type);
            // A cell becomes a number only if the cell step reports that type and the formatted
            // text is a plain number; otherwise the text is written as a string in the default
            // style.
            const bool number = type == QLatin1String("Number") && field->IsPlainNumber(text);
            // Columns count from 1 here, and the style names must be those declared before the
            // worksheet.
            writer.StartCell(c + 1, number ? QStringLiteral("sNumberCell2") : QStringLiteral("Dft"));
            if (number)
                writer.AddNumberData(row.balanceValue);
            else
                writer.AddStringData(text);
            writer.EndCell();
        }
        writer.EndRow();
    }
    writer.EndWorkbook();
    writer.Close();
}

// Fills the sheet cell by cell from row and column 0, then saves it; the caller's timer covers
// both steps.
void writeBiff2(int count)
{
    excelSheet sheet;
    unsigned r = 0;
    for (const Row& row : rows(count)) {
        unsigned c = 0;
        for (const QString* s : {&row.code, &row.name, &row.city})
            sheet.GetCell(r, c++).SetText(s->toLatin1());
        sheet.GetCell(r, c++).SetNumber(row.balanceValue);
        for (const QString* s : {&row.date, &row.note})
            sheet.GetCell(r, c++).SetText(s->toLatin1());
        ++r;
    }
    sheet.Save(benchFolder() + QStringLiteral("/sheet.xls"));
}

void writeAutomation(int count)
{
    // Rows and columns count from 1 in this writer, unlike the sheet above.
    xfExcelAutomation excel(count, 6, 0);
    int r = 1;
    for (const Row& row : rows(count)) {
        int c = 1;
        for (const QString* s : {&row.code, &row.name, &row.city})
            excel.WriteStringCell(*s, r, c++);
        excel.WriteDoubleCell(row.balanceValue, r, c++, 2);
        for (const QString* s : {&row.date, &row.note})
            excel.WriteStringCell(*s, r, c++);
        ++r;
    }
    // Returns to the first cell after the last row is written, which is why this writer is
    // compared with the normal mode.
    excel.SetCellBold(1, 1);
    excel.SaveWorkbook(benchFolder() + QStringLiteral("/automation.xlsx"));
}

// One writer against its baseline, both timed in the same iteration.
void against(benchmark::State& state, const std::function<void(int)>& writer, bool constantMemory, double mark)
{
    const int count = int(state.range(0));
    // Made before the loop, so that neither side pays for generating the rows.
    rows(count);
    double base = 0;
    double ours = 0;
    for (auto _ : state) {
        base += seconds([&] { writeLibxlsx(count, constantMemory); });
        const double t = seconds([&] { writer(count); });
        ours += t;
        // Only the writer's time is reported as the iteration's; the registrations need
        // UseManualTime for it to count.
        state.SetIterationTime(t);
    }
    // A ratio of sums, not a mean of ratios: baselines of 100 and 300 ms against 150 and 250 ms
    // give 400 / 400 = 1.0.
    const double ratio = base > 0 ? ours / base : 0;
    state.counters["libxlsxwriter_ms"] = 1000.0 * base / double(state.iterations());
    state.counters["writer_ms"] = 1000.0 * ours / double(state.iterations());
    state.counters["ratio"] = ratio;
    state.counters["pass_mark"] = mark;
    // The verdict is only a counter; a missed mark leaves the exit status unchanged.
    state.counters["pass"] = ratio <= mark ? 1 : 0;
}

void BM_SpreadsheetML(benchmark::State& state) { against(state, writeSpreadsheetML, true, 2.0); }
void BM_Biff2Save(benchmark::State& state) { against(state, writeBiff2, true, 1.0); }
void BM_Automation(benchmark::State& state) { against(state, writeAutomation, false, 1.3); }
BENCHMARK(BM_SpreadsheetML)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Biff2Save)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Automation)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Growth: 100 000 rows against 10 000 of the same writer.
void scale(benchmark::State& state, const std::function<void(int)>& writer)
{
    // Both lists are made first, so the small run's time holds no generation that would flatter
    // the ratio.
    rows(10000);
    rows(100000);
    double small = 0;
    double large = 0;
    for (auto _ : state) {
        small += seconds([&] { writer(10000); });
        const double t = seconds([&] { writer(100000); });
        large += t;
        state.SetIterationTime(t);
    }
    // Strictly linear growth gives 10, so the mark of 12 leaves a fifth for other costs: 50 ms
    // against 550 ms gives 11 and passes.
    const double ratio = small > 0 ? large / small : 0;
    state.counters["ratio"] = ratio;
    state.counters["pass_mark"] = 12;
    state.counters["pass"] = ratio <= 12 ? 1 : 0;
}
void BM_SpreadsheetMLScale(benchmark::State& state) { scale(state, writeSpreadsheetML); }
void BM_Biff2Scale(benchmark::State& state) { scale(state, writeBiff2); }
void BM_AutomationScale(benchmark::State& state) { scale(state, writeAutomation); }
// No Arg is given, because scale fixes both sizes itself.
BENCHMARK(BM_SpreadsheetMLScale)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Biff2Scale)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AutomationScale)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // Set before any rows or workbooks exist, so writers and baseline run under the same heap
    // policy.
    qv::platform::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the options it knows from argv; anything left over ends the program
    // before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
