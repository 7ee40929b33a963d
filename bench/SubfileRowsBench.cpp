// Sorting and grouping a subfile of 100 000 rows: the grid regroups on every
// settings change, so this must stay well under a second.
#include "model/xfFieldModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "model/xfSubfileRows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

} // namespace

BENCHMARK_MAIN();
