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
// Memory is counted as the subfile benchmark counts it, the heap's bytes in
// use and the row memory's, at their peak during the load: the heap's is
// followed allocation by allocation (this program stands in front of the C
// library's allocator and counts every block it hands out and takes back,
// as the heap counts them, while a load is measured), so that whatever the
// load holds for a while, its parser's buffers included, counts as well as
// what the rows keep. The row memory only grows while rows are added: its
// bytes after the load are its peak.
// The program prints one PASS or FAIL line per mark and exits with 1 when
// one fails; "--load-once N" loads N rows once and prints its processor
// seconds.
#include "DemoCustomers.h"
#include "SqlAnswer.h"

#include "model/xfFormatModel.h"
#include "model/xfRowMemory.h"
#include "platform/MemoryStatus.h"
#include "queries/core/xfDynamicSQLModel.h"
#include "queries/core/xfQQueryFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

// --- the heap's peak ----------------------------------------------------------

// The C library's own allocator, which the functions below stand in front
// of: every block of the process (Qt's, libxml2's, ours) passes through them.
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* block);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// The heap's bytes in use since counting began (a block as the heap counts
// it: its usable bytes and its size word) and their peak. Counting is on only
// while a load's memory is measured, so that it weighs on no timing.
std::atomic<bool> g_counting{false};
std::atomic<long long> g_inUse{0};
std::atomic<long long> g_peak{0};

long long blockBytes(void* block)
{
    return block ? (long long)(malloc_usable_size(block) + sizeof(size_t)) : 0;
}

void counted(void* block)
{
    if (!block || !g_counting.load(std::memory_order_relaxed))
        return;
    const long long now = g_inUse.fetch_add(blockBytes(block), std::memory_order_relaxed) + blockBytes(block);
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed))
        ;
}

void uncounted(void* block)
{
    // A block made before counting began and freed while it runs lowers
    // the figure below its start: the peak is then, if anything, too high.
    if (block && g_counting.load(std::memory_order_relaxed))
        g_inUse.fetch_sub(blockBytes(block), std::memory_order_relaxed);
}

void* aligned(size_t alignment, size_t size)
{
    void* block = __libc_memalign(alignment, size);
    counted(block);
    return block;
}

} // namespace

extern "C" {
void* malloc(size_t size) noexcept
{
    void* block = __libc_malloc(size);
    counted(block);
    return block;
}
void free(void* block) noexcept
{
    uncounted(block);
    __libc_free(block);
}
void* calloc(size_t count, size_t size) noexcept
{
    void* block = __libc_calloc(count, size);
    counted(block);
    return block;
}
void* realloc(void* block, size_t size) noexcept
{
    uncounted(block);
    void* moved = __libc_realloc(block, size);
    // A failed reallocation leaves the block as it was.
    counted(moved ? moved : (size ? block : nullptr));
    return moved;
}
void* memalign(size_t alignment, size_t size) noexcept
{
    return aligned(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    return aligned(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) noexcept
{
    void* block = aligned(alignment, size);
    if (!block && size)
        return ENOMEM;
    *out = block;
    return 0;
}
void* valloc(size_t size) noexcept
{
    return aligned(size_t(sysconf(_SC_PAGESIZE)), size);
}
void* pvalloc(size_t size) noexcept
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return aligned(page, (size + page - 1) / page * page);
}
}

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

// The peak growth of one load of `rows`, in bytes: the heap's peak during
// the load and the row memory the rows took. `kept` receives what is still
// in use once the load is over, `rowMemoryTaken` the row memory's part.
double peakGrowth(int rows, double* kept, double* rowMemoryTaken)
{
    const Answer& a = answerOf(rows);
    malloc_trim(0);
    const double rowMemoryBefore = double(xfRowMemory::UsedBytes());
    const size_t heapBefore = mallinfo2().uordblks;
    g_inUse = 0;
    g_peak = 0;
    g_counting = true;
    auto grid = std::make_unique<Grid>();
    xfQQueryFile answer;
    const int loaded = answer.Load(a.path, &grid->format, 0, QStringLiteral("DSF_SQL"));
    g_counting = false;
    const double rowMemory = double(xfRowMemory::UsedBytes()) - rowMemoryBefore;
    if (loaded != 1 || grid->model->GetAllRows().GetSize() != rows)
        return -1;
    *kept = double(mallinfo2().uordblks) - double(heapBefore) + rowMemory;
    *rowMemoryTaken = rowMemory;
    return double(g_peak.load()) + rowMemory;
}

// The processor seconds of one load of `rows` in a fresh process (this
// program run again with "--load-once"); -1 when unknown. Shown beside the
// growth mark, not part of it: in this process the loads of 10 000 rows
// find the row memory's kept blocks (16 MiB) ready, while those of 100 000
// rows fault most of their pages in afresh; a fresh process gives both
// sizes memory the process never touched, as a user's first answer finds
// it.
double loadInFreshProcess(int rows)
{
    QProcess run;
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-once"), QString::number(rows)});
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = run.readAllStandardOutput().split('\n').value(0).toDouble(&ok);
    return ok ? seconds : -1;
}

// The fastest of `kRuns` loads of each size, each in a fresh process, the
// sizes interleaved.
std::map<int, double> loadsInFreshProcesses()
{
    std::map<int, double> fastest{{10000, -1}, {100000, -1}};
    for (int run = 0; run < kRuns; ++run) {
        for (auto& [rows, best] : fastest) {
            const double t = loadInFreshProcess(rows);
            if (t >= 0 && (best < 0 || t < best))
                best = t;
        }
    }
    return fastest;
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

void marks(const std::map<int, double>& fresh)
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
    const double small = fresh.at(10000);
    const double large = fresh.at(100000);
    std::printf("(for comparison, each load in a fresh process: 10 000 rows %.1f ms, 100 000 rows %.1f ms, "
                "ratio %.2f)\n",
                small * 1e3, large * 1e3, small > 0 && large >= 0 ? large / small : -1.0);
    double perRow[2] = {-1, -1};
    const int memorySizes[2] = {10000, 100000};
    for (int i = 0; i < 2; ++i) {
        const int rows = memorySizes[i];
        double kept = -1;
        double rowMemory = -1;
        const double growth = peakGrowth(rows, &kept, &rowMemory);
        const double answerPerRow = double(answerOf(rows).bytes.size()) / rows;
        perRow[i] = growth < 0 ? -1 : growth / rows;
        std::printf("memory: %d rows, answer %.0f bytes a row, peak growth %.0f bytes a row (row memory %.0f), "
                    "kept after the load %.0f bytes a row\n",
                    rows, answerPerRow, perRow[i], rowMemory / rows, kept / rows);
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
    // "--load-once N" loads N rows once and prints the processor seconds
    // it took: the fresh process of the comparison, or a profiler's run.
    if (argc == 3 && std::strcmp(argv[1], "--load-once") == 0) {
        const double seconds = timedLoad(std::atoi(argv[2]));
        std::printf("%.9f\n", seconds);
        return seconds < 0 ? 1 : 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::map<int, double> fresh = loadsInFreshProcesses();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    marks(fresh);
    return 0;
}
