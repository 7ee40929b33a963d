// The subfile grid of 100, 10 000 and 100 000 records, offscreen: (a) the
// layout and the first grab, (b) the top row at the middle record and a
// grab, (c) after the model's sort, the relayout and a grab, (d) after
// grouping by a field of 50 values, the relayout and a grab. The model's
// own sort and grouping are measured apart and left out of (c) and (d).
// Customer cards (records over two lines, as the demo's cards): (e) the
// two-line layout and the first grab, (f) grouping by a field of 50
// values, the relayout and a grab.
// Pass marks: at 100 000 records each of (a) to (e) stays within 2 times
// the same step at 100 records, and (f) within 3 times a std::stable_sort
// of the same 100 000 keys, measured in the same run (the best of three
// each).
#include "BenchFields.h"
#include "OffscreenBenchMain.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/xfFormatViewport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include <map>
#include <memory>

namespace {

struct Times
{
    // Steps (a) to (f) in milliseconds, and the model's sort and grouping.
    std::array<double, 6> steps{};
    // A std::stable_sort of the grouping keys of (f).
    double keySort = 0;
    double modelSort = 0;
    double modelGroup = 0;
};

double elapsedMs(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// The relayout and a grab, less the model's regrouping that the relayout
// runs on the rows it was given (timed again on the same, already ordered
// rows at once).
double relayoutAndGrab(xfSubfileControlEx& grid, xfSubfileModelEx& subfile, QWidget& host)
{
    QElapsedTimer clock;
    clock.start();
    grid.RecalcFlatGridLayout();
    const double relayout = elapsedMs(clock);
    clock.start();
    subfile.RefreshGrouping();
    const double model = elapsedMs(clock);
    grid.RecalcFlatGridLayout();
    clock.start();
    (void)host.grab();
    return qMax(0.0, relayout - model) + elapsedMs(clock);
}

// The grid of `subfile` in `host`, as a format viewport makes it.
xfSubfileControlEx* showGrid(xfFormatModel& root, xfSubfileModelEx* subfile, QWidget& host, xfFormatViewport& viewport)
{
    host.setGeometry(0, 0, 800, 600);
    viewport.Create(&host, nullptr);
    viewport.SetModel(&root);
    auto* grid = new xfSubfileControlEx;
    grid->SetModel(subfile);
    grid->CreateGrid(subfile, &viewport);
    host.show();
    return grid;
}

// The first layout, the records and the first grab.
double layoutAndGrab(xfSubfileControlEx& grid, QWidget& host)
{
    QElapsedTimer clock;
    clock.start();
    grid.OnInitialUpdate();
    grid.DoDataExchange(0);
    grid.ShowViewport();
    (void)host.grab();
    return elapsedMs(clock);
}

// The cards: option, code, name and a status image on the first line,
// city, picture and group on the second; the host asks for two lines.
void measureCards(int records, Times& times)
{
    auto root = std::make_unique<xfFormatModel>();
    root->m_Name = QStringLiteral("CARDS%1").arg(records);
    root->m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QGPL");
    auto* subfile = new xfSubfileModelEx;
    subfile->SetName(QStringLiteral("QVCARDSFL"));
    root->AddFormat(subfile);
    subfile->SetPixelRect({0, 40, 780, 560});
    subfile->SetDisplayed(1);
    subfile->m_noSaving = 1;
    const auto field = [&](const char* name, int length, int x, int y, int kind) {
        xfFieldModel* f = qvbench::benchField(name, 'A', length, x);
        f->DefW().m_YPos = y;
        f->DefW().m_ControlType = kind;
        subfile->AddField(f);
    };
    field("OPT", 1, 2, 1, 1);
    field("CODE", 6, 5, 1, 2);
    field("NAME", 30, 13, 1, 2);
    field("ICON", 30, 44, 1, 35);
    field("CITY", 15, 5, 2, 2);
    field("PICT", 40, 21, 2, 35);
    field("GRP", 4, 62, 2, 2);
    std::vector<QString> keys;
    keys.reserve(size_t(records));
    for (int i = 0; i < records; ++i) {
        xfSubfileRow* row = subfile->AddRow(i + 1);
        row->GetField(1)->SetValue(QString::number(1000 + i), false);
        row->GetField(2)->SetValue(QStringLiteral("CLIENTE %1").arg(i), false);
        row->GetField(3)->SetValue(QStringLiteral("OK.ZDF:Cliente in regola"), false);
        row->GetField(4)->SetValue(QStringLiteral("CITTA %1").arg(i % 13), false);
        row->GetField(6)->SetValue(QStringLiteral("G%1").arg(i % 50, 2, 10, QLatin1Char('0')), false);
        keys.push_back(row->GetField(6)->GetValue());
    }
    subfile->BuildColumnTable();
    subfile->m_flatOverride = 1;

    QWidget host;
    xfFormatViewport viewport;
    xfSubfileControlEx* grid = showGrid(*root, subfile, host, viewport);

    QElapsedTimer clock;
    // (e) The two-line layout and the first grab.
    times.steps[4] = layoutAndGrab(*grid, host);

    // (f) Grouped by a field of 50 values (one row a record), the
    // relayout and a grab; against a stable sort of the same keys.
    clock.start();
    std::stable_sort(keys.begin(), keys.end());
    times.keySort = elapsedMs(clock);
    subfile->m_flatOverride = 0;
    subfile->m_groupFieldNames = QStringList{QStringLiteral("GRP")};
    subfile->m_orderFieldNames = QStringList{QStringLiteral("GRP")};
    subfile->SetFolderMode(0);
    clock.start();
    grid->ResetLayoutState();
    subfile->BuildColumnTable();
    grid->InitGridLayout();
    grid->RecalcLayout();
    (void)host.grab();
    times.steps[5] = elapsedMs(clock);
    delete grid;
}

Times measure(int records)
{
    Times times;
    auto root = std::make_unique<xfFormatModel>();
    root->m_Name = QStringLiteral("BENCH%1").arg(records);
    root->m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QGPL");
    auto* subfile = new xfSubfileModelEx;
    subfile->SetName(QStringLiteral("QVSFL01"));
    root->AddFormat(subfile);
    subfile->SetPixelRect({0, 40, 780, 560});
    subfile->SetDisplayed(1);
    subfile->m_noSaving = 1;
    subfile->AddField(qvbench::benchField("CODE", 'A', 6, 2));
    subfile->AddField(qvbench::benchField("NAME", 'A', 30, 10));
    subfile->AddField(qvbench::benchField("CITY", 'A', 15, 42));
    subfile->AddField(qvbench::benchField("GRP", 'A', 4, 58));
    subfile->AddField(qvbench::benchField("BAL", 'N', 11, 64));
    for (int i = 0; i < records; ++i) {
        xfSubfileRow* row = subfile->AddRow(i + 1);
        row->GetField(0)->SetValue(QString::number(100000 + (i * 7919) % 900000), false);
        row->GetField(1)->SetValue(QStringLiteral("CLIENTE %1").arg(i), false);
        row->GetField(2)->SetValue(QStringLiteral("CITTA %1").arg(i % 13), false);
        row->GetField(3)->SetValue(QStringLiteral("G%1").arg(i % 50, 2, 10, QLatin1Char('0')), false);
        row->GetField(4)->SetValue(QString::number(i % 10007), false);
    }
    subfile->BuildColumnTable();

    QWidget host;
    xfFormatViewport viewport;
    xfSubfileControlEx* grid = showGrid(*root, subfile, host, viewport);

    QElapsedTimer clock;
    // (a) Layout and the first grab.
    times.steps[0] = layoutAndGrab(*grid, host);

    // (b) The middle record at the top.
    clock.start();
    grid->SetTopRow(records / 2);
    (void)host.grab();
    times.steps[1] = elapsedMs(clock);

    // (c) The model's sort, measured apart, then the relayout.
    subfile->m_orderFieldNames = QStringList{QStringLiteral("CODE")};
    clock.start();
    subfile->RefreshGrouping();
    times.modelSort = elapsedMs(clock);
    // The rows stay sorted; the relayout does not sort them again.
    subfile->m_orderFieldNames.clear();
    times.steps[2] = relayoutAndGrab(*grid, *subfile, host);

    // (d) Grouping by a field of 50 values, measured apart, then the
    // relayout.
    subfile->m_groupFieldNames = QStringList{QStringLiteral("GRP")};
    subfile->m_orderFieldNames = QStringList{QStringLiteral("GRP")};
    subfile->SetFolderMode(0);
    clock.start();
    subfile->RefreshGrouping();
    times.modelGroup = elapsedMs(clock);
    subfile->m_orderFieldNames.clear();
    times.steps[3] = relayoutAndGrab(*grid, *subfile, host);

    delete grid;
    measureCards(records, times);
    return times;
}

// One pass over the three sizes; the counters give each step per size and
// the ratio of 100 000 records to 100 records.
void BM_SubfileGridSteps(benchmark::State& state)
{
    // Each size three times, each step's best kept: what the grid costs,
    // not what the machine was busy with meanwhile.
    constexpr int kRuns = 3;
    std::map<int, Times> results;
    for (auto _ : state) {
        for (int records : {100, 10000, 100000}) {
            Times best = measure(records);
            for (int run = 1; run < kRuns; ++run) {
                const Times next = measure(records);
                for (size_t s = 0; s < best.steps.size(); ++s)
                    best.steps[s] = qMin(best.steps[s], next.steps[s]);
                best.modelSort = qMin(best.modelSort, next.modelSort);
                best.modelGroup = qMin(best.modelGroup, next.modelGroup);
                best.keySort = qMin(best.keySort, next.keySort);
            }
            results[records] = best;
        }
    }
    static const char* names[] = {"a_layout", "b_middle", "c_sorted", "d_grouped", "e_cards", "f_cards_grouped"};
    bool pass = true;
    for (int s = 0; s < 5; ++s) {
        for (const auto& [records, times] : results)
            state.counters[std::string(names[s]) + "_ms_" + std::to_string(records)] = times.steps[size_t(s)];
        // A floor of one millisecond keeps timer noise on a tiny base from
        // deciding the mark.
        const double base = qMax(1.0, results[100].steps[size_t(s)]);
        const double ratio = results[100000].steps[size_t(s)] / base;
        state.counters[std::string(names[s]) + "_ratio"] = ratio;
        pass = pass && ratio <= 2.0;
    }
    // (f): the grouped cards against a stable sort of their keys.
    for (const auto& [records, times] : results)
        state.counters[std::string(names[5]) + "_ms_" + std::to_string(records)] = times.steps[5];
    const double sortRatio = results[100000].steps[5] / qMax(0.001, results[100000].keySort);
    state.counters["f_cards_grouped_sort_ratio"] = sortRatio;
    state.counters["key_sort_ms_100000"] = results[100000].keySort;
    pass = pass && sortRatio <= 3.0;
    state.counters["model_sort_ms_100000"] = results[100000].modelSort;
    state.counters["model_group_ms_100000"] = results[100000].modelGroup;
    state.counters["pass_mark"] = 2;
    state.counters["pass"] = pass ? 1 : 0;
}
BENCHMARK(BM_SubfileGridSteps)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qvbench::runOffscreenBenchmarks(argc, argv);
}
