// Sorting and grouping a subfile of 100 000 rows: the grid regroups on every
// settings change, so this must stay well under a second.
#include "BenchFields.h"
#include "model/xfFieldModel.h"
#include "model/xfRowMemory.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "model/xfSubfileRows.h"
#include "platform/MemoryStatus.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

// Also the factor that turns iterations into rows for the items-per-second figures of the two
// plain sorting benchmarks.
constexpr int kRows = 100000;

// Holds the filled model together with the pointers AddRow returned, so the same row objects can
// be put back in another order without building them again for each pass.
struct Subfile
{
    Subfile()
    {
        model.AddField(qvbench::benchField("CODE", 'A', 6, 2));
        model.AddField(qvbench::benchField("AMT", 'N', 9, 10));
        // This local generator hides the member of the same name: the contents come from seed 42,
        // the shuffles from the member's seed 7. Both seeds are fixed, so every run of the program
        // starts from the same data.
        std::mt19937 random(42);
        for (int i = 0; i < kRows; ++i) {
            xfSubfileRow* row = model.AddRow(i + 1);
            // Codes run from C0000 to C0499, a remainder of 37 giving C0037. With 100 000 rows
            // that is about 200 rows per code, so sorting meets many equal keys and grouping gets
            // groups of some size.
            row->GetField(0)->SetValue(QStringLiteral("C%1").arg(random() % 500, 4, 10, QLatin1Char('0')), false);
            row->GetField(1)->SetValue(QString::number(random() % 100000), false);
            rows.push_back(row);
        }
    }
    // Undoes the order left by the previous pass; without it every pass but the first would sort
    // rows that are already in order. Each call permutes the result of the call before, so the
    // arrangement depends on how many shuffles have run.
    void shuffle()
    {
        xfSubfileRows& list = model.GetRows();
        list.RemoveSummaryRows();
        list.RemoveFolders();
        // Only the list is to be emptied here: the loop below adds the same pointers again, so the
        // row objects must outlive this call.
        list.RemoveAll();
        std::shuffle(rows.begin(), rows.end(), random);
        for (xfSubfileRow* row : rows)
            list.AddRow(row);
    }
    xfSubfileModelEx model;
    std::vector<xfSubfileRow*> rows;
    std::mt19937 random{7};
};

Subfile& subfile()
{
    // Built on the first call and then shared by the sorting benchmarks, which call this before
    // their timed loop so that filling the rows is not measured. Because it is shared, a benchmark
    // must put back whatever settings it changes.
    static Subfile s;
    return s;
}

void BM_SortRows(benchmark::State& state)
{
    Subfile& s = subfile();
    for (auto _ : state) {
        state.PauseTiming();
        s.shuffle();
        state.ResumeTiming();
        // AMT decides the order among the roughly 200 rows that share a code.
        s.model.GetRows().Sort({QStringLiteral("CODE"), QStringLiteral("AMT")});
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortRows)->Unit(benchmark::kMillisecond);

void BM_SortAndGroupRows(benchmark::State& state)
{
    Subfile& s = subfile();
    for (auto _ : state) {
        state.PauseTiming();
        s.shuffle();
        state.ResumeTiming();
        xfSubfileRows& rows = s.model.GetRows();
        // The folder mode is set before the folders are inserted and returns to -1 after the pass,
        // so the next user of the shared rows finds it as before.
        rows.m_folderMode = 0;
        rows.Sort({QStringLiteral("CODE")});
        // Grouping follows a sort on the same field, which has brought the rows of one code next
        // to each other.
        rows.GroupBy({QStringLiteral("CODE")});
        rows.InsertFolders();
        benchmark::DoNotOptimize(rows.GetSize());
        // Taking the folders out again is clean-up, so it stays outside the measured time.
        state.PauseTiming();
        rows.RemoveFolders();
        rows.m_folderMode = -1;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortAndGroupRows)->Unit(benchmark::kMillisecond);

// Memory of the rows: a customer list shaped as the demo application's
// (six fields; the answer sends record number, packed indicators, change
// mark and the six values per row), rows built and filled as the answer
// decoders do. Pass mark: the heap growth per row is at most 4 times the
// answer's bytes per row, and the same per row at 10 000 and 100 000 rows.
struct CustomerValues
{
    QString option, code, name, city, balance, date;
};

CustomerValues customer(int i)
{
    static const char* names[] = {"ROSSI FORNITURE SPA", "BIANCHI & FIGLI SRL", "L'ALIMENTARE VERDI", "NERI TRASPORTI"};
    static const char* cities[] = {"MILANO", "TORINO", "ROMA", "NAPOLI", "BOLOGNA"};
    return {QStringLiteral(" "),
            QString::number(100000 + i),
            QString::fromLatin1(names[i % 4]) + QLatin1Char(' ') + QString::number(i % 97),
            QString::fromLatin1(cities[i % 5]),
            QString::number(double(i % 100000) / 7.0, 'f', 2),
            QStringLiteral("%1/%2/2%3").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(i % 10)};
}

// The row as the simulator writes it into a READSUBFILE answer.
qsizetype answerBytes(int i)
{
    const CustomerValues v = customer(i);
    // The tag name is written twice, so short values are mostly markup: the one-blank option takes
    // 38 bytes. Escaping counts too, as the & in a name becomes five characters.
    const auto element = [](const char* name, const char* o, const QString& value) {
        return QStringLiteral("<%1 O=\"%2\">%3</%1>").arg(QLatin1String(name), QLatin1String(o), value.toHtmlEscaped());
    };
    const QString row = QStringLiteral("<QVROW>") + element("QVCUSTSFLRRN", "QVCUSTSFLRRN", QString::number(i + 1))
        + element("QVCUSTSFLIND99", "QVCUSTSFLIND99", QString(25, QLatin1Char('0')))
        + element("QVCUSTSFLREADC", "QVCUSTSFLREADC", QStringLiteral(" ")) + element("QVCUSTSFLOPT", "OPT", v.option)
        + element("QVCUSTSFLCODE", "CODE", v.code) + element("QVCUSTSFLNAME", "NAME", v.name)
        + element("QVCUSTSFLCITY", "CITY", v.city) + element("QVCUSTSFLBAL", "BAL", v.balance)
        + element("QVCUSTSFLDATE", "DATE", v.date) + QStringLiteral("</QVROW>");
    return row.toUtf8().size();
}

xfFieldModel* customerField(const char* name, char type, int length, int decimals, int x)
{
    xfFieldModel* f = qvbench::benchField(name, type, length, x);
    f->DefW().m_Decimals = decimals;
    f->DefW().m_ControlType = 3;
    return f;
}

// Measures the growth in used bytes while the rows are built and filled, and divides it by the
// size of the answer that would carry the same rows.
void BM_RowMemory(benchmark::State& state)
{
    const int count = int(state.range(0));
    double perRow = 0;
    double answerPerRow = 0;
    for (auto _ : state) {
        auto model = std::make_unique<xfSubfileModelEx>();
        model->AddField(customerField("QVCUSTSFLOPT", 'A', 1, 0, 2));
        model->AddField(customerField("QVCUSTSFLCODE", 'N', 6, 0, 5));
        model->AddField(customerField("QVCUSTSFLNAME", 'A', 30, 0, 13));
        model->AddField(customerField("QVCUSTSFLCITY", 'A', 15, 0, 44));
        model->AddField(customerField("QVCUSTSFLBAL", 'N', 11, 2, 60));
        model->AddField(customerField("QVCUSTSFLDATE", 'L', 10, 0, 69));
        const QByteArray indicators(25, '0');
        // The answer is sized before the first reading, so its temporary strings are gone by then
        // and do not count as row memory. The model and its six fields also exist already and are
        // left out of the growth.
        qint64 answer = 0;
        for (int i = 0; i < count; ++i)
            answer += answerBytes(i);
        malloc_trim(0);
        // The heap's bytes in use and those of the row memory, which holds
        // the rows, their cells and their lists.
        const size_t before = mallinfo2().uordblks + xfRowMemory::UsedBytes();
        for (int i = 0; i < count; ++i) {
            const CustomerValues v = customer(i);
            xfSubfileRow* row = model->AddRow(i + 1);
            row->m_indicators.LoadIndicators(indicators, true);
            row->m_status = QLatin1Char(' ');
            // The order must match that of the AddField calls above, since c serves both as the
            // field's index and as the index into this array.
            const QString* values[] = {&v.option, &v.code, &v.name, &v.city, &v.balance, &v.date};
            for (int c = 0; c < 6; ++c) {
                xfFieldModel* cell = row->GetField(c);
                if (cell->m_commandMarkers[0] < 0)
                    cell->ApplyCommandActivation();
                cell->SetMText(QString());
                cell->SetValue(*values[c], true);
            }
        }
        // Read while the model still owns its rows; it is released at the end of the pass.
        const size_t after = mallinfo2().uordblks + xfRowMemory::UsedBytes();
        perRow = double(after - before) / count;
        answerPerRow = double(answer) / count;
        benchmark::DoNotOptimize(model->GetRowCount());
    }
    state.counters["bytes_per_row"] = perRow;
    state.counters["answer_bytes_per_row"] = answerPerRow;
    state.counters["ratio"] = perRow / answerPerRow;
    state.counters["pass_mark"] = 4;
    state.counters["pass"] = perRow / answerPerRow <= 4 ? 1 : 0;
}
BENCHMARK(BM_RowMemory)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The pass mark: sorting, grouping and inserting the folders of the rows
// takes at most 1.5 times a std::stable_sort of the same keys (the values of
// the group field taken out of the rows), both timed in the same iteration.
void BM_SortGroupFoldersAgainstStableSort(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // Timing is manual here, so the shuffle and the copying of keys need no pausing: only the span
    // given to SetIterationTime counts.
    Subfile& s = subfile();
    double modelSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        s.shuffle();
        xfSubfileRows& rows = s.model.GetRows();
        // The keys are taken after the shuffle and in list order, so both sorts start from the
        // same arrangement.
        std::vector<QString> keys;
        keys.reserve(size_t(rows.GetSize()));
        for (int i = 0; i < rows.GetSize(); ++i)
            keys.push_back(rows.GetAt(i)->GetField(0)->GetValue());

        const auto t0 = Clock::now();
        std::stable_sort(keys.begin(), keys.end(),
                         [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
        // One reading ends the baseline and starts the model's part, so nothing falls between the
        // two spans.
        const auto t1 = Clock::now();
        rows.m_folderMode = 0;
        rows.Sort({QStringLiteral("CODE")});
        rows.GroupBy({QStringLiteral("CODE")});
        rows.InsertFolders();
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(keys.data());
        benchmark::DoNotOptimize(rows.GetSize());
        baselineSeconds += std::chrono::duration<double>(t1 - t0).count();
        modelSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
        rows.RemoveFolders();
        rows.m_folderMode = -1;
    }
    // A ratio of totals, not a mean of ratios: baselines of 20 and 30 ms against 25 and 40 ms give
    // 65 / 50 = 1.3, which passes. Both sums start at zero on each call of the function.
    const double ratio = baselineSeconds > 0 ? modelSeconds / baselineSeconds : 0;
    state.counters["stable_sort_ms"] = 1000.0 * baselineSeconds / double(state.iterations());
    state.counters["model_ms"] = 1000.0 * modelSeconds / double(state.iterations());
    state.counters["ratio"] = ratio;
    state.counters["pass_mark"] = 1.5;
    state.counters["pass"] = ratio <= 1.5 ? 1 : 0;
}
BENCHMARK(BM_SortGroupFoldersAgainstStableSort)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

// The rows are sorted under the client's heap policy.
int main(int argc, char** argv)
{
    // Comes before the benchmarks run, and so before subfile() allocates its rows on first use.
    qv::platform::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so whatever remains is a mistyped option and ends
    // the program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
