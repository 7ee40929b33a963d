// The drop-down of a filter cell: the distinct cities of the loaded rows of
// a customer list, collected with a set of the values seen. Pass mark: from
// 100 000 rows it takes at most 15 times as long as from 10 000 rows,
// measured in the same run (the best of five each).
#include "BenchFields.h"
#include "OffscreenBenchMain.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "subfile/xfFiltersGrid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

const char* const kCities[] = {"ROMA",    "MILANO", "TORINO",  "NAPOLI",  "BOLOGNA", "FIRENZE", "GENOVA",
                               "BARI",    "PALERMO", "VENEZIA", "VERONA", "PADOVA",  "TRIESTE", "PARMA",
                               "MODENA",  "BRESCIA", "CATANIA", "MESSINA", "PRATO",   "LIVORNO"};

// The best of five fillings of the city list from `records` rows, in
// milliseconds; `distinct` receives the list's length.
double measure(int records, qsizetype& distinct)
{
    auto root = std::make_unique<xfFormatModel>();
    root->m_Name = QStringLiteral("BENCH%1").arg(records);
    auto* subfile = new xfSubfileModelEx;
    subfile->SetName(QStringLiteral("QVSFL01"));
    root->AddFormat(subfile);
    subfile->m_noSaving = 1;
    subfile->AddField(qvbench::benchField("CODE", 'A', 6, 2));
    subfile->AddField(qvbench::benchField("NAME", 'A', 30, 10));
    subfile->AddField(qvbench::benchField("CITY", 'A', 15, 42));
    for (int i = 0; i < records; ++i) {
        xfSubfileRow* row = subfile->AddRow(i + 1);
        row->GetField(0)->SetValue(QString::number(100000 + i), false);
        row->GetField(1)->SetValue(QStringLiteral("CLIENTE %1").arg(i), false);
        row->GetField(2)->SetValue(QString::fromLatin1(kCities[(i * 7) % 20]), false);
    }
    subfile->BuildColumnTable();

    double best = -1;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QStringList list = xfFiltersGrid::CollectColumnValues(subfile, QStringLiteral("CITY"));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        distinct = list.size();
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

void BM_FilterComboCities(benchmark::State& state)
{
    double small = 0;
    double large = 0;
    qsizetype distinct = 0;
    for (auto _ : state) {
        small = measure(10000, distinct);
        large = measure(100000, distinct);
    }
    const double ratio = small > 0 ? large / small : 0;
    state.counters["ms_10000"] = small;
    state.counters["ms_100000"] = large;
    state.counters["distinct"] = double(distinct);
    state.counters["ratio"] = ratio;
    state.counters["pass_mark"] = 15;
    state.counters["pass"] = ratio <= 15 && distinct == 20 ? 1 : 0;
}
BENCHMARK(BM_FilterComboCities)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qvbench::runOffscreenBenchmarks(argc, argv);
}
