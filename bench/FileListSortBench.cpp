// Sorting a file-manager listing of 20 000 entries by each column, against
// a std::sort of the same column's keys in the same run (mark: at most 3
// times its processor time), and a check that the order equals the
// selection sort of the listing's own comparison on 500 entries.
#include "filemanager/core/CxfQFileManagerList.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Builds a repeatable pseudo-random file listing and uses it twice. The order check comes first:
// for each column and direction, a small listing sorted by the list class is compared with a
// selection sort driven by the list's own Compare. The benchmarks then time the list's Sort and a
// std::sort of the bare keys over one shared set of entries. A reporter keeps the best time under
// each benchmark's name, and main looks those names up to form the ratio per column. Failures of
// both parts add up to the exit status.
constexpr int kEntries = 20000;
// Column ids as Sort takes them, not positions: the key benchmark reads 1 as size, 2 as time, 3 as
// user, 99 as folder and any other value as name.
const int kColumns[] = {0, 1, 2, 3, 99};

// The entries of a listing, owned here and lent to the lists that sort them.
std::vector<std::unique_ptr<CxfQFileManagerListItem>> makeEntries(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<std::unique_ptr<CxfQFileManagerListItem>> items;
    items.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<CxfQFileManagerListItem>();
        // The index makes each name unique, while 40 users and 450 folders over 20 000 entries
        // leave many equal keys in those columns.
        item->SetName(QStringLiteral("Entry_%1_%2.txt").arg(random.bounded(1000000)).arg(i));
        item->SetType(random.bounded(5) == 0 ? QStringLiteral("D") : QStringLiteral("F"));
        // Widened before multiplying: the product can come close to 2^33, past 32 bits.
        item->SetSize(quint64(random.bounded(1u << 30)) * quint64(random.bounded(8) + 1));
        item->SetTime(1500000000 + random.bounded(100000000));
        item->SetUser(QStringLiteral("user%1").arg(random.bounded(40)));
        item->SetFolder(QStringLiteral("/home/folder%1/sub%2").arg(random.bounded(50)).arg(random.bounded(9)));
        items.push_back(std::move(item));
    }
    return items;
}

const std::vector<std::unique_ptr<CxfQFileManagerListItem>>& entries()
{
    // Built on the first call and kept until the program ends, so the pointers lent to the lists
    // stay valid.
    static const auto items = makeEntries(kEntries, 20261215);
    return items;
}

void BM_ListSort(benchmark::State& state)
{
    const int column = int(state.range(0));
    for (auto _ : state) {
        // Each iteration needs a new unsorted list; filling it stays off the clock.
        state.PauseTiming();
        CxfQFileManagerList list(0, 0);
        for (const auto& item : entries())
            list.Add(item.get());
        state.ResumeTiming();
        list.Sort(column);
        benchmark::DoNotOptimize(list.GetAt(0));
    }
}

// The same column's keys, sorted by std::sort with the same comparison of
// values (texts without regard to case).
void BM_StdSortKeys(benchmark::State& state)
{
    const int column = int(state.range(0));
    // Just one of the two vectors is filled, depending on the column; the other stays empty.
    std::vector<quint64> numbers;
    std::vector<QString> texts;
    for (const auto& item : entries()) {
        switch (column) {
        case 1: numbers.push_back(item->GetSize()); break;
        case 2: numbers.push_back(quint64(item->GetTime())); break;
        case 3: texts.push_back(item->GetUser()); break;
        case 99: texts.push_back(item->GetFolder()); break;
        default: texts.push_back(item->GetName()); break;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        // std::sort works in place, so each iteration starts from a fresh copy of the unsorted
        // keys.
        std::vector<quint64> n = numbers;
        std::vector<QString> t = texts;
        state.ResumeTiming();
        // An empty number vector means a text column, since the listing itself is never empty.
        if (!n.empty())
            std::sort(n.begin(), n.end());
        else
            std::sort(t.begin(), t.end(), [](const QString& a, const QString& b) {
                return QString::compare(a, b, Qt::CaseInsensitive) < 0;
            });
        benchmark::DoNotOptimize(n.data());
        benchmark::DoNotOptimize(t.data());
    }
}

void columns(benchmark::internal::Benchmark* b)
{
    // The argument becomes part of the benchmark's name, such as BM_ListSort/99, which main uses
    // to find its time.
    for (int column : kColumns)
        b->Arg(column);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ListSort)->Apply(columns);
BENCHMARK(BM_StdSortKeys)->Apply(columns);

// Keeps the fastest processor time of the runs of every benchmark.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                // Repetitions arrive as separate runs of one name; -1 marks a name with no time
                // yet. Aggregates such as the mean are filtered out above.
                double& best = m_times.try_emplace(run.benchmark_name(), -1).first->second;
                const double t = run.GetAdjustedCPUTime();
                if (best < 0 || t < best)
                    best = t;
            }
    }
    double time(const std::string& name) const
    {
        const auto it = m_times.find(name);
        return it == m_times.end() ? -1 : it->second;
    }

private:
    std::map<std::string, double> m_times;
};

// The selection sort from the end, by the listing's comparison.
bool orderEqualsSelectionSort(int column, int ascending)
{
    // The seed depends on the column alone, so both directions sort the same entries.
    const auto items = makeEntries(500, quint32(7 + column));
    std::vector<CxfQFileManagerListItem*> reference;
    CxfQFileManagerList list(0, 0);
    for (const auto& item : items) {
        reference.push_back(item.get());
        list.Add(item.get());
    }
    for (size_t i = reference.size() - 1; i >= 1; --i) {
        // Only a result above zero moves the choice, so among equal entries the lowest index is
        // taken.
        size_t best = 0;
        for (size_t j = 1; j <= i; ++j)
            if (CxfQFileManagerList::Compare(*reference[best], *reference[j], column, ascending) > 0)
                best = j;
        std::swap(reference[i], reference[best]);
    }
    list.SetAscending(ascending);
    list.Sort(column);
    // Compares pointers, not keys: equal entries in a different order also fail.
    for (size_t i = 0; i < reference.size(); ++i)
        if (list.GetAt(int(i)) != reference[i])
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (int column : kColumns)
        for (int ascending : {1, 0}) {
            const bool same = orderEqualsSelectionSort(column, ascending);
            failed += same ? 0 : 1;
            std::printf("%s order of column %d, %s, equals the selection sort on 500 entries\n",
                        same ? "PASS" : "FAIL", column, ascending ? "ascending" : "descending");
        }

    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleaved[] = "--benchmark_enable_random_interleaving=true";
    // Appended after the caller's arguments, so these values win over the same flags given
    // earlier.
    args.push_back(repetitions);
    args.push_back(interleaved);
    int count = int(args.size());
    // The closing null is added after counting, as argv has it: with no arguments, count is 3 and
    // the vector holds 4.
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (int column : kColumns) {
        const std::string arg = "/" + std::to_string(column);
        const double list = reporter.time("BM_ListSort" + arg);
        const double keys = reporter.time("BM_StdSortKeys" + arg);
        // A benchmark left out by a filter has no time and counts as a failure; the test on keys
        // also prevents a division by zero.
        if (list < 0 || keys <= 0) {
            ++failed;
            std::printf("FAIL sort of %d entries by column %d not measured\n", kEntries, column);
            continue;
        }
        const double ratio = list / keys;
        const bool pass = ratio <= 3.0;
        failed += pass ? 0 : 1;
        std::printf("%s listing sort / std::sort of the keys, column %-3d %6.2f (mark <= 3.00)\n",
                    pass ? "PASS" : "FAIL", column, ratio);
    }
    return failed ? 1 : 0;
}
