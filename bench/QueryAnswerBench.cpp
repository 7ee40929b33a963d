// Reading query answers of 1 000, 10 000 and 100 000 demo customers into the
// model of a dynamic SQL grid, against a bare libxml2 parse of the same
// bytes:
//   - xfQQueryFile::Load                  <= 3  x xmlReadMemory + xmlFreeDoc
//   - 100 000 rows                        <= 12 x 10 000 rows
//   - peak memory growth per row          <= 4  x the answer's bytes per row,
//     alike per row (within a quarter) at 10 000 and 100 000 rows.
//
// The answers are those of the simulator's SQL program, built with its own
// customer generator and document writer. Times are processor times, each
// the fastest of five runs, the loads and their baselines interleaved.
// Memory is counted as the subfile benchmark counts it (the heap's bytes in
// use and the row memory's): what the rows keep after the load, plus the
// parsed tree the load holds while it fills them (measured on its own).
// The program prints one PASS or FAIL line per mark and exits with 1 when
// one fails.
#include "DemoCustomers.h"
#include "SqlAnswer.h"

#include "model/xfFormatModel.h"
#include "model/xfRowMemory.h"
#include "platform/MemoryStatus.h"
#include "queries/core/xfDynamicSQLModel.h"
#include "queries/core/xfQQueryFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

namespace {

const int kSizes[] = {1000, 10000, 100000};
constexpr int kRuns = 5;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The answer of `rows` customers, as bytes and as the file the load reads.
struct Answer
{
    QByteArray bytes;
    QString path;
};

const Answer& answerOf(int rows)
{
    static std::map<int, Answer> answers;
    auto it = answers.find(rows);
    if (it == answers.end()) {
        Answer a;
        const QString statement = QString::fromLatin1("SELECT * FROM ") + QLatin1String(qvsim::kDemoCustomerTable);
        a.bytes = qvsim::customerAnswerDocument(statement, qvsim::generateDemoCustomers(rows));
        a.path = folder().path() + QStringLiteral("/answer%1.xml").arg(rows);
        QFile f(a.path);
        if (!f.open(QIODevice::WriteOnly) || f.write(a.bytes) != a.bytes.size()) {
            std::fprintf(stderr, "the answer file cannot be written\n");
            std::exit(2);
        }
        it = answers.emplace(rows, a).first;
    }
    return it->second;
}

double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A grid inside its format, as the format viewport makes it.
struct Grid
{
    Grid()
    {
        auto made = std::make_unique<xfDynamicSQLModel>();
        made->SetName(QStringLiteral("DSF_SQL"));
        model = made.get();
        format.AddFormat(made.release());
    }
    xfFormatModel format;
    xfDynamicSQLModel* model = nullptr;
};

// Loads the answer into a fresh grid; the processor seconds of the load.
double timedLoad(int rows)
{
    const Answer& a = answerOf(rows);
    auto grid = std::make_unique<Grid>();
    xfQQueryFile answer;
    const double start = processorSeconds();
    const int loaded = answer.Load(a.path, &grid->format, 0, QStringLiteral("DSF_SQL"));
    const double seconds = processorSeconds() - start;
    if (loaded != 1 || grid->model->GetAllRows().GetSize() != rows)
        return -1;
    return seconds;
}

double timedParse(int rows)
{
    const Answer& a = answerOf(rows);
    const double start = processorSeconds();
    xmlDocPtr doc = xmlReadMemory(a.bytes.constData(), int(a.bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlFreeDoc(doc);
    return processorSeconds() - start;
}

size_t heapInUse()
{
    return mallinfo2().uordblks + xfRowMemory::UsedBytes();
}

// The peak growth of one load of `rows`, in bytes: the rows it keeps and the
// parsed tree it holds meanwhile.
double peakGrowth(int rows)
{
    const Answer& a = answerOf(rows);
    malloc_trim(0);
    size_t before = heapInUse();
    xmlDocPtr doc = xmlReadMemory(a.bytes.constData(), int(a.bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    const double tree = double(heapInUse()) - double(before);
    xmlFreeDoc(doc);
    malloc_trim(0);
    before = heapInUse();
    auto grid = std::make_unique<Grid>();
    xfQQueryFile answer;
    if (answer.Load(a.path, &grid->format, 0, QStringLiteral("DSF_SQL")) != 1
        || grid->model->GetAllRows().GetSize() != rows)
        return -1;
    const double kept = double(heapInUse()) - double(before);
    return kept + tree;
}

struct Marks
{
    int failed = 0;
    void check(const std::string& what, double value, double limit)
    {
        const bool pass = value >= 0 && value <= limit;
        failed += pass ? 0 : 1;
        std::printf("%s: %s %.2f (mark %.2f)\n", pass ? "PASS" : "FAIL", what.c_str(), value, limit);
    }
};

void BM_LoadAnswer(benchmark::State& state)
{
    const int rows = int(state.range(0));
    double best = -1;
    for (auto _ : state) {
        const double t = timedLoad(rows);
        if (t >= 0 && (best < 0 || t < best))
            best = t;
        state.SetIterationTime(t < 0 ? 0 : t);
    }
    state.counters["rows"] = rows;
    state.counters["best_ms"] = best * 1e3;
}
BENCHMARK(BM_LoadAnswer)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(kRuns)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void marks()
{
    Marks m;
    std::map<int, double> loads;
    for (int rows : kSizes) {
        answerOf(rows);
        double load = -1;
        double parse = -1;
        for (int run = 0; run < kRuns; ++run) {
            const bool parseFirst = run % 2 == 0;
            double p = parseFirst ? timedParse(rows) : -1;
            const double l = timedLoad(rows);
            if (!parseFirst)
                p = timedParse(rows);
            if (l >= 0 && (load < 0 || l < load))
                load = l;
            if (parse < 0 || p < parse)
                parse = p;
        }
        loads[rows] = load;
        std::printf("%d rows: load %.1f ms, bare parse %.1f ms\n", rows, load * 1e3, parse * 1e3);
        m.check("load / bare parse, " + std::to_string(rows) + " rows", load < 0 || parse <= 0 ? -1 : load / parse, 3.0);
    }
    m.check("load of 100 000 rows / 10 000 rows",
            loads[10000] > 0 && loads[100000] >= 0 ? loads[100000] / loads[10000] : -1, 12.0);
    double perRow[2] = {-1, -1};
    const int memorySizes[2] = {10000, 100000};
    for (int i = 0; i < 2; ++i) {
        const int rows = memorySizes[i];
        const double growth = peakGrowth(rows);
        const double answerPerRow = double(answerOf(rows).bytes.size()) / rows;
        perRow[i] = growth < 0 ? -1 : growth / rows;
        std::printf("memory: %d rows, answer %.0f bytes a row, peak growth %.0f bytes a row\n", rows, answerPerRow,
                    perRow[i]);
        m.check("peak memory per row / answer bytes per row, " + std::to_string(rows) + " rows",
                perRow[i] < 0 ? -1 : perRow[i] / answerPerRow, 4.0);
    }
    m.check("peak memory per row, larger / smaller of 10 000 and 100 000 rows",
            perRow[0] > 0 && perRow[1] > 0 ? std::max(perRow[0], perRow[1]) / std::min(perRow[0], perRow[1]) : -1,
            1.25);
    std::fflush(stdout);
    if (m.failed)
        std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    qv::platform::KeepFreedMemory();
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    xmlInitParser();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    marks();
    return 0;
}
