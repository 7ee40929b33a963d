// Sorting and grouping a subfile of 100 000 rows: the grid regroups on every
// settings change, so this must stay well under a second.
#include "model/xfFieldModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "model/xfSubfileRows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr int kRows = 100000;

xfFieldModel* field(const char* name, char type, int length, int x)
{
    auto* f = new xfFieldModel(QString::fromLatin1(name), QLatin1Char(type));
    f->m_Length = length;
    f->m_Width = length;
    f->m_XPos = x;
    f->m_YPos = 5;
    return f;
}

struct Subfile
{
    Subfile()
    {
        model.AddField(field("CODE", 'A', 6, 2));
        model.AddField(field("AMT", 'N', 9, 10));
        std::mt19937 random(42);
        for (int i = 0; i < kRows; ++i) {
            xfSubfileRow* row = model.AddRow(i + 1);
            row->GetField(0)->SetValue(QStringLiteral("C%1").arg(random() % 500, 4, 10, QLatin1Char('0')), false);
            row->GetField(1)->SetValue(QString::number(random() % 100000), false);
            rows.push_back(row);
        }
    }
    void shuffle()
    {
        xfSubfileRows& list = model.GetRows();
        list.RemoveSummaryRows();
        list.RemoveFolders();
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
        rows.m_folderMode = 0;
        rows.Sort({QStringLiteral("CODE")});
        rows.GroupBy({QStringLiteral("CODE")});
        rows.InsertFolders();
        benchmark::DoNotOptimize(rows.GetSize());
        state.PauseTiming();
        rows.RemoveFolders();
        rows.m_folderMode = -1;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortAndGroupRows)->Unit(benchmark::kMillisecond);

// The pass mark: sorting, grouping and inserting the folders of the rows
// takes at most 1.5 times a std::stable_sort of the same keys (the values of
// the group field taken out of the rows), both timed in the same iteration.
void BM_SortGroupFoldersAgainstStableSort(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Subfile& s = subfile();
    double modelSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        s.shuffle();
        xfSubfileRows& rows = s.model.GetRows();
        std::vector<QString> keys;
        keys.reserve(size_t(rows.GetSize()));
        for (int i = 0; i < rows.GetSize(); ++i)
            keys.push_back(rows.GetAt(i)->GetField(0)->GetValue());

        const auto t0 = Clock::now();
        std::stable_sort(keys.begin(), keys.end(),
                         [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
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
    const double ratio = baselineSeconds > 0 ? modelSeconds / baselineSeconds : 0;
    state.counters["stable_sort_ms"] = 1000.0 * baselineSeconds / double(state.iterations());
    state.counters["model_ms"] = 1000.0 * modelSeconds / double(state.iterations());
    state.counters["ratio"] = ratio;
    state.counters["pass_mark"] = 1.5;
    state.counters["pass"] = ratio <= 1.5 ? 1 : 0;
}
BENCHMARK(BM_SortGroupFoldersAgainstStableSort)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
