// Decoding a subfile answer of 1 000, 10 000 and 100 000 rows into the demo
// customer list, against a bare libxml2 parse of the same bytes:
//   - streaming decode into the models      <= 1.2 x the fastest bare parse with
//     counting callbacks (first-generation SAX, SAX2 or the text reader), at
//     10 000 and 100 000 rows; <= 2.5 x the first-generation SAX parse at 1 000
//   - header pass, then model pass           <= 3   x the same SAX parse
//   - tree decode into the models            <= 3   x xmlReadMemory + xmlFreeDoc
//   - tree decode of 100 000 rows            <= 12  x that of 10 000 rows,
//     each size timed in a fresh child process
// and, in a child process per size, the memory that decoding 10 000 and
// 100 000 rows adds, per row: at its peak <= 3 x the answer's bytes per row,
// kept by the models once the decoder is gone <= 2 x, and both the same per
// row at both sizes (within a quarter).
//
// The answers are those of the simulator's READSUBFILE, built with its own
// customer generator and row writer. Every mark is a ratio of processor
// times measured in this run; the program prints one PASS or FAIL line per
// mark and exits with 1 when one fails. "--memory-only" skips the timings,
// "--timings-only" the memory figures (for a profiler, which would follow
// the children); "--decode-once N" decodes N rows once and leaves without
// freeing them, so that a heap profiler (heaptrack) shows where the rows'
// bytes are. Every benchmark, baselines and decoders alike, runs five times
// (--benchmark_repetitions=N sets another count), the runs of the decoders
// and their baselines interleaved in random order, and its fastest run
// counts: what a busy machine adds to a run is never less than nothing.
#include "AnswerDocument.h"
#include "BenchDisplayFile.h"
#include "DemoCustomers.h"
#include "actions/DemoScreens.h"

#include "environment/xf400EnvironmentControl.h"
#include "foundation/ZDFFile.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfXmlHelpers.h"
#include "model/xfDisplayFile.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "platform/MemoryStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef QV_SOURCE_DIR
#define QV_SOURCE_DIR "."
#endif

namespace {

const int kSizes[] = {1000, 10000, 100000};

// --- the answers --------------------------------------------------------------

// The READSUBFILE answer of the whole list: the header the simulator sends,
// the rows and the subfile values.
QByteArray subfileAnswer(int rows)
{
    using namespace qvsim;
    AnswerDocument answer;
    answer.setAction(QLatin1String(action::Proceed));
    answer.setHeader(QStringLiteral("K18"), QStringLiteral("0000000000000001"));
    answer.setHeader(QStringLiteral("KPGM18"), QStringLiteral("0000000000000001"));
    answer.setHeader(QStringLiteral("JOBNAME"), QStringLiteral("123456/TESTER/QVDEMO"));
    answer.setHeader(QStringLiteral("DSPFNAME"), QStringLiteral("CUSTLIST"));
    answer.setHeader(QStringLiteral("QVDSPFLIB"), QStringLiteral("QVDEMO"));
    answer.setHeader(QStringLiteral("MSTFMTN"), QStringLiteral("QVCUSTCTL"));
    answer.setHeader(QStringLiteral("QVQUERY"), QString());
    answer.addHeaderFormatName(QStringLiteral("QVCUSTSFL"));
    answer.setFormatsXml("<QVCUSTSFL O=\"QVCUSTSFL\">" + customerRows(generateDemoCustomers(rows), 1)
                         + subfileValues(1, rows, rows) + "</QVCUSTSFL>");
    return answer.toXml();
}

const QByteArray& answerOf(int rows)
{
    static QMap<int, QByteArray> answers;
    auto it = answers.find(rows);
    if (it == answers.end())
        it = answers.insert(rows, subfileAnswer(rows));
    return *it;
}

// --- the display file ---------------------------------------------------------

// The demo's customer list parsed from its definition, as the client keeps it.
struct DisplayFile : qvbench::BenchDisplayFile
{
    DisplayFile() : BenchDisplayFile(QStringLiteral(QV_SOURCE_DIR "/tools/gateway-sim/data/dspf/QVDEMO/CUSTLIST.xml"))
    {
        subfile = dynamic_cast<xfSubfileModel*>(root.FindFormatByName(QStringLiteral("QVCUSTSFL")));
        if (!subfile) {
            std::fprintf(stderr, "the display file has no subfile QVCUSTSFL\n");
            std::exit(2);
        }
    }
    xfSubfileModel* subfile = nullptr;
};

DisplayFile& displayFile()
{
    static DisplayFile file;
    return file;
}

// Rows of the last run are dropped outside the measured time, with the
// allocator's deferred work on their freed chunks: it merges them at its
// next request of a larger block, which would otherwise be the next decode's
// parser set-up. A block of that size asked for and given back does it here.
void dropRows(benchmark::State& state)
{
    state.PauseTiming();
    displayFile().subfile->DeleteAllRows();
    void* block = std::malloc(64 * 1024);
    benchmark::DoNotOptimize(block);
    std::free(block);
    state.ResumeTiming();
}

void checkRows(benchmark::State& state, int rows)
{
    const int got = displayFile().subfile->GetRows().GetSize();
    if (got != rows)
        state.SkipWithError(qPrintable(QStringLiteral("%1 rows decoded, %2 sent").arg(got).arg(rows)));
}

void setCounters(benchmark::State& state, int rows)
{
    const QByteArray& answer = answerOf(rows);
    state.SetBytesProcessed(int64_t(state.iterations()) * answer.size());
    state.counters["answer_bytes_per_row"] = double(answer.size()) / rows;
}

// Every benchmark starts from a consolidated heap with its free pages given
// back: a benchmark that frees a large tree (xmlFreeDoc of 100 000 rows)
// otherwise leaves the heap scattered for whichever one runs next. Untimed,
// like the teardown.
void freshHeap()
{
    malloc_trim(0);
}

// --- the baselines --------------------------------------------------------------

struct Counts
{
    long elements = 0;
    long attributes = 0;
    long characters = 0;
};

// A bare event parse with counting callbacks, set up as the event reader
// sets up its own (first-generation handlers, entities replaced).
void saxParse(const QByteArray& bytes, Counts& counts)
{
    xmlSAXHandler sax {};
    sax.startElement = [](void* ctx, const xmlChar*, const xmlChar** atts) {
        auto* c = static_cast<Counts*>(ctx);
        ++c->elements;
        for (const xmlChar** a = atts; a && a[0]; a += 2)
            ++c->attributes;
    };
    sax.endElement = [](void*, const xmlChar*) {};
    sax.characters = [](void* ctx, const xmlChar*, int length) { static_cast<Counts*>(ctx)->characters += length; };
    sax.ignorableWhitespace = sax.characters;
    sax.initialized = 1;
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.constData(), int(bytes.size()));
    *ctxt->sax = sax;
    ctxt->userData = &counts;
    ctxt->replaceEntities = 1;
    xmlParseDocument(ctxt);
    xmlFreeParserCtxt(ctxt);
}

// The same with the second-generation handlers (namespaced element events,
// attributes as pointer ranges into the input).
void sax2Parse(const QByteArray& bytes, Counts& counts)
{
    xmlSAXHandler sax {};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = [](void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
                            int attributes, int, const xmlChar**) {
        auto* c = static_cast<Counts*>(ctx);
        ++c->elements;
        c->attributes += attributes;
    };
    sax.endElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*) {};
    sax.characters = [](void* ctx, const xmlChar*, int length) { static_cast<Counts*>(ctx)->characters += length; };
    sax.ignorableWhitespace = sax.characters;
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.constData(), int(bytes.size()));
    *ctxt->sax = sax;
    ctxt->userData = &counts;
    ctxt->replaceEntities = 1;
    xmlParseDocument(ctxt);
    xmlFreeParserCtxt(ctxt);
}

// The pull parser: one read per node, elements and attributes counted and
// the text's length taken.
void readerParse(const QByteArray& bytes, Counts& counts)
{
    xmlTextReaderPtr reader = xmlReaderForMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                                 XML_PARSE_NONET | XML_PARSE_NOENT);
    if (!reader)
        return;
    while (xmlTextReaderRead(reader) == 1) {
        switch (xmlTextReaderNodeType(reader)) {
        case XML_READER_TYPE_ELEMENT:
            ++counts.elements;
            counts.attributes += xmlTextReaderAttributeCount(reader);
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            if (const xmlChar* text = xmlTextReaderConstValue(reader))
                counts.characters += long(std::strlen(reinterpret_cast<const char*>(text)));
            break;
        default:
            break;
        }
    }
    xmlFreeTextReader(reader);
}

template <void (*Parse)(const QByteArray&, Counts&)>
void bareParse(benchmark::State& state)
{
    freshHeap();
    const QByteArray& answer = answerOf(int(state.range(0)));
    for (auto _ : state) {
        Counts counts;
        Parse(answer, counts);
        benchmark::DoNotOptimize(counts);
    }
    setCounters(state, int(state.range(0)));
}

void BM_Sax2Parse(benchmark::State& state)
{
    bareParse<sax2Parse>(state);
}

void BM_ReaderParse(benchmark::State& state)
{
    bareParse<readerParse>(state);
}

void BM_SaxParse(benchmark::State& state)
{
    freshHeap();
    const QByteArray& answer = answerOf(int(state.range(0)));
    for (auto _ : state) {
        Counts counts;
        saxParse(answer, counts);
        benchmark::DoNotOptimize(counts);
    }
    setCounters(state, int(state.range(0)));
}

void BM_TreeParse(benchmark::State& state)
{
    freshHeap();
    const QByteArray& answer = answerOf(int(state.range(0)));
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(answer.constData(), int(answer.size()), nullptr, nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    setCounters(state, int(state.range(0)));
}

// --- the decoders -------------------------------------------------------------------

// Runs one decode of the answer into the display file per iteration, the
// rows of the last one dropped outside the measured time.
template <class Decode>
void decodeRuns(benchmark::State& state, Decode decode)
{
    const int rows = int(state.range(0));
    const QByteArray& answer = answerOf(rows);
    DisplayFile& file = displayFile();
    file.subfile->DeleteAllRows();
    freshHeap();
    for (auto _ : state) {
        dropRows(state);
        decode(answer, file.root);
    }
    checkRows(state, rows);
    setCounters(state, rows);
}

// The controller's road: the header first, then the kept answer again into
// the models.
void headerThenModel(const QByteArray& answer, xfFormatModel& root)
{
    xfQuovane400ResponseEx response;
    response.DecodeHostResponseBuffer(answer, nullptr);
    response.DecodeHostResponseModel(&root);
}

void BM_StreamingDecode(benchmark::State& state)
{
    decodeRuns(state, [](const QByteArray& answer, xfFormatModel& root) {
        xfQuovane400ResponseEx response;
        response.DecodeHostResponseBuffer(answer, &root);
    });
}

void BM_HeaderThenModel(benchmark::State& state)
{
    decodeRuns(state, headerThenModel);
}

// The header pass alone: it stops at the format data, so its time hardly
// grows with the rows.
void BM_HeaderPass(benchmark::State& state)
{
    freshHeap();
    const int rows = int(state.range(0));
    const QByteArray& answer = answerOf(rows);
    for (auto _ : state) {
        xfQuovane400ResponseEx response;
        benchmark::DoNotOptimize(response.DecodeHostResponseBuffer(answer, nullptr));
    }
    setCounters(state, rows);
}

void treeDecode(const QByteArray& answer, xfFormatModel& root)
{
    xfQuovane400Response response;
    response.DecodeHostResponseBuffer(answer.constData(), answer.size());
    for (xmlNodePtr element = response.m_formatsElement ? response.m_formatsElement->children : nullptr; element;
         element = element->next) {
        if (element->type != XML_ELEMENT_NODE)
            continue;
        if (xfFormatModel* format = root.FindFormatByName(xfXmlGetPropW(element, "O")))
            response.DecodeFormatData(element, format);
    }
}

void BM_TreeDecode(benchmark::State& state)
{
    decodeRuns(state, treeDecode);
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int rows : kSizes)
        b->Arg(rows);
    b->Unit(benchmark::kMillisecond);
}

// The tree benchmarks run last: after a tree of 100 000 rows was built and
// freed, every later decode of this process measured 15-25 % slower, even
// from a trimmed heap, so they would tax whichever decoder came next.
BENCHMARK(BM_SaxParse)->Apply(sizes);
BENCHMARK(BM_Sax2Parse)->Apply(sizes);
BENCHMARK(BM_ReaderParse)->Apply(sizes);
BENCHMARK(BM_StreamingDecode)->Apply(sizes);
BENCHMARK(BM_HeaderThenModel)->Apply(sizes);
BENCHMARK(BM_HeaderPass)->Apply(sizes);
BENCHMARK(BM_TreeParse)->Apply(sizes);
BENCHMARK(BM_TreeDecode)->Apply(sizes);

// --- the marks ------------------------------------------------------------------------

// Keeps the processor time per iteration of the runs of every benchmark by
// its name; time() answers the fastest.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so that saved output stays plain text.
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                m_times[run.benchmark_name()].push_back(run.GetAdjustedCPUTime());
    }
    // The fastest processor time of the runs of `name`; -1 when it did not
    // run. Every timed step runs on one thread, and on a shared machine its
    // processor time is what it costs: the wall clock also counts the time
    // other programs had the processor.
    double time(const std::string& name) const
    {
        const auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty())
            return -1;
        return *std::min_element(it->second.begin(), it->second.end());
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

struct Marks
{
    int failed = 0;
    void check(const std::string& what, double value, double limit)
    {
        const bool pass = value <= limit;
        if (!pass)
            ++failed;
        std::printf("%s %-62s %7.2f (mark <= %.2f)\n", pass ? "PASS" : "FAIL", what.c_str(), value, limit);
    }
    void missing(const std::string& what)
    {
        ++failed;
        std::printf("FAIL %-62s not measured\n", what.c_str());
    }
};

void timeMarks(const RecordingReporter& reporter, Marks& marks)
{
    auto time = [&](const char* name, int rows) { return reporter.time(std::string(name) + "/" + std::to_string(rows)); };
    auto ratio = [&](const std::string& what, const char* a, int rowsA, const char* b, int rowsB, double limit) {
        const double x = time(a, rowsA);
        const double y = time(b, rowsB);
        if (x < 0 || y <= 0)
            marks.missing(what);
        else
            marks.check(what, x / y, limit);
    };
    for (int rows : kSizes) {
        const std::string n = std::to_string(rows) + " rows";
        if (rows < 10000) {
            ratio("streaming decode / SAX parse, " + n, "BM_StreamingDecode", rows, "BM_SaxParse", rows, 2.5);
        } else {
            // The floor is whichever bare parse of the three is fastest here.
            const char* floors[] = {"BM_SaxParse", "BM_Sax2Parse", "BM_ReaderParse"};
            const char* fastest = nullptr;
            for (const char* f : floors)
                if (time(f, rows) > 0 && (!fastest || time(f, rows) < time(fastest, rows)))
                    fastest = f;
            // Times in the benchmarks' unit, milliseconds.
            std::printf("fastest bare parse of %d rows: %s %.2f ms (SAX %.2f, SAX2 %.2f, text reader %.2f)\n", rows,
                        fastest ? fastest : "none", fastest ? time(fastest, rows) : -1.0, time("BM_SaxParse", rows),
                        time("BM_Sax2Parse", rows), time("BM_ReaderParse", rows));
            ratio("streaming decode / fastest bare parse, " + n, "BM_StreamingDecode", rows,
                  fastest ? fastest : "BM_SaxParse", rows, 1.2);
        }
        ratio("header pass + model pass / SAX parse, " + n, "BM_HeaderThenModel", rows, "BM_SaxParse", rows, 3.0);
        ratio("tree decode / xmlReadMemory + xmlFreeDoc, " + n, "BM_TreeDecode", rows, "BM_TreeParse", rows, 3.0);
    }
}

double processorSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// In a child process: the fastest processor time of `runs` tree decodes of
// `rows` rows, the rows dropped between them outside the measure; -1 when
// unknown. Each size starts from the same fresh process, so that the heap
// left by other benchmarks (a freed tree of 100 000 rows above all) weighs
// on neither size: the ratio of two sizes is the decoder's own growth.
// Runs `work` in a child process, a copy of this one, and answers the
// figures it sends back; every figure is -1 when the child fails.
template <size_t N, class Work>
std::array<double, N> inChild(Work work)
{
    std::array<double, N> figures;
    figures.fill(-1);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return figures;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return figures;
    }
    if (child == 0) {
        close(pipeFds[0]);
        const std::array<double, N> sent = work();
        const ssize_t written = write(pipeFds[1], sent.data(), sizeof sent);
        _exit(written == ssize_t(sizeof sent) ? 0 : 1);
    }
    close(pipeFds[1]);
    if (read(pipeFds[0], figures.data(), sizeof figures) != ssize_t(sizeof figures))
        figures.fill(-1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return figures;
}

double treeDecodeInChild(int rows, int runs)
{
    answerOf(rows); // built before the child starts
    return inChild<1>([&]() -> std::array<double, 1> {
        const QByteArray& answer = answerOf(rows);
        DisplayFile& file = displayFile();
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            file.subfile->DeleteAllRows();
            malloc_trim(0);
            const double start = processorSeconds();
            treeDecode(answer, file.root);
            times.push_back(processorSeconds() - start);
            if (file.subfile->GetRows().GetSize() != rows)
                times.back() = -1;
        }
        const bool failed = times.empty() || *std::min_element(times.begin(), times.end()) < 0;
        return {failed ? -1 : *std::min_element(times.begin(), times.end())};
    })[0];
}

void treeLinearityMark(Marks& marks, int runs)
{
    const double small = treeDecodeInChild(10000, runs);
    const double large = treeDecodeInChild(100000, runs);
    const std::string what = "tree decode 100 000 rows / 10 000 rows, each in a fresh process";
    if (small <= 0 || large < 0) {
        marks.missing(what);
        return;
    }
    std::printf("tree decode in a fresh process: 10 000 rows %.1f ms, 100 000 rows %.1f ms\n", small * 1e3,
                large * 1e3);
    marks.check(what, large / small, 12.0);
}

// --- memory ------------------------------------------------------------------------------

long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}

// In a child process: the peak resident memory that the decode of `rows`
// rows (header pass, then model pass) adds, in bytes; -1 when unknown.
// `keptAfter` receives what stays resident once the decoder is gone: the
// models' share of the peak, the rest being the decoder's own buffers.
double peakGrowth(int rows, double* keptAfter = nullptr)
{
    const std::array<double, 2> growth = inChild<2>([&]() -> std::array<double, 2> {
        const QByteArray& answer = answerOf(rows);
        DisplayFile& file = displayFile();
        std::array<double, 2> figures {-1, -1};
        // Free heap pages go back to the system, and writing 5 to clear_refs
        // starts the peak afresh from what is resident now.
        malloc_trim(0);
        if (std::ofstream("/proc/self/clear_refs") << "5") {
            const long before = statusKiB("VmRSS");
            headerThenModel(answer, file.root);
            const long peak = statusKiB("VmHWM");
            malloc_trim(0);
            const long kept = statusKiB("VmRSS");
            if (before >= 0 && peak >= 0 && kept >= 0 && file.subfile->GetRows().GetSize() == rows) {
                figures[0] = double(peak - before) * 1024.0;
                figures[1] = double(kept - before) * 1024.0;
            }
        }
        return figures;
    });
    if (keptAfter)
        *keptAfter = growth[1];
    return growth[0];
}

struct MemoryFigures
{
    static constexpr int rowsOf[2] = {10000, 100000};
    double growth[2] = {-1, -1};
    double kept[2] = {-1, -1};
};

// Measured first, while this process has decoded nothing yet.
MemoryFigures measureMemory()
{
    MemoryFigures figures;
    for (int i = 0; i < 2; ++i) {
        const int rows = MemoryFigures::rowsOf[i];
        answerOf(rows); // built before the child starts measuring
        double kept = -1;
        figures.growth[i] = peakGrowth(rows, &kept);
        figures.kept[i] = kept;
        std::printf("memory: %d rows, answer %.0f bytes a row, peak growth %.0f bytes a row, "
                    "kept by the models after the decode %.0f bytes a row\n",
                    rows, double(answerOf(rows).size()) / rows, figures.growth[i] / rows, kept / rows);
    }
    std::fflush(stdout);
    return figures;
}

// One memory figure against the answer's bytes per row at both sizes, and
// its linearity: the same per row at both (within a quarter).
void memoryMark(const char* what, const double (&bytes)[2], double limit, Marks& marks)
{
    double perRow[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        const int rows = MemoryFigures::rowsOf[i];
        const double answerPerRow = double(answerOf(rows).size()) / rows;
        const std::string name = std::string(what) + " per row / answer bytes per row, " + std::to_string(rows) + " rows";
        if (bytes[i] < 0) {
            marks.missing(name);
            continue;
        }
        perRow[i] = bytes[i] / rows;
        marks.check(name, perRow[i] / answerPerRow, limit);
    }
    const std::string alike = std::string(what) + " per row, larger / smaller of 10 000 and 100 000 rows";
    if (perRow[0] > 0 && perRow[1] > 0)
        marks.check(alike, perRow[1] > perRow[0] ? perRow[1] / perRow[0] : perRow[0] / perRow[1], 1.25);
    else
        marks.missing(alike);
}

void memoryMarks(const MemoryFigures& figures, Marks& marks)
{
    memoryMark("peak memory", figures.growth, 3.0, marks);
    memoryMark("memory kept", figures.kept, 2.0, marks);
}

} // namespace

int main(int argc, char** argv)
{
    // The client's heap policy, as the decoders run under it.
    qv::platform::KeepFreedMemory();
    QTemporaryDir root;
    qvbench::isolate(root.path());
    QCoreApplication app(argc, argv);
    xfSetEnvironment(nullptr);
    xfSetXmlUtf8Mode(1);

    bool memoryOnly = false;
    bool timingsOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory-only") == 0)
            memoryOnly = true;
        if (std::strcmp(argv[i], "--timings-only") == 0) {
            timingsOnly = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            --i;
            continue;
        }
        if (std::strcmp(argv[i], "--decode-once") == 0 && i + 1 < argc) {
            const int rows = std::atoi(argv[i + 1]);
            const QByteArray& answer = answerOf(rows);
            headerThenModel(answer, displayFile().root);
            std::printf("%d rows decoded\n", displayFile().subfile->GetRows().GetSize());
            std::fflush(stdout);
            _exit(0);
        }
    }

    const MemoryFigures memory = timingsOnly ? MemoryFigures {} : measureMemory();
    Marks marks;
    if (!memoryOnly) {
        // Before the benchmarks, whose heap the children would inherit.
        treeLinearityMark(marks, 3);
        // Unless the command line says otherwise: five runs of each
        // benchmark, those of a decoder and of its baseline interleaved in
        // random order, so that a slow spell of a shared machine falls on
        // both sides of a ratio alike.
        std::vector<char*> args(argv, argv + argc);
        const auto given = [&args](const char* option) {
            return std::any_of(args.begin(), args.end(),
                               [option](const char* a) { return std::strncmp(a, option, std::strlen(option)) == 0; });
        };
        char fiveRuns[] = "--benchmark_repetitions=5";
        char interleaved[] = "--benchmark_enable_random_interleaving=true";
        if (!given("--benchmark_repetitions"))
            args.push_back(fiveRuns);
        if (!given("--benchmark_enable_random_interleaving"))
            args.push_back(interleaved);
        const bool filtered = given("--benchmark_filter");
        int count = int(args.size());
        args.push_back(nullptr);
        benchmark::Initialize(&count, args.data());
        RecordingReporter reporter;
        if (filtered) {
            benchmark::RunSpecifiedBenchmarks(&reporter);
        } else {
            // One size at a time, smallest first: the heap a large answer
            // leaves behind would weigh on the runs of a small one. The
            // tree benchmarks by themselves, last (see above).
            for (int rows : kSizes)
                benchmark::RunSpecifiedBenchmarks(
                    &reporter,
                    "BM_(SaxParse|Sax2Parse|ReaderParse|StreamingDecode|HeaderThenModel|HeaderPass)/" + std::to_string(rows) + "$");
            benchmark::RunSpecifiedBenchmarks(&reporter, "BM_Tree");
        }
        benchmark::Shutdown();
        std::printf("\n");
        timeMarks(reporter, marks);
    }
    if (!timingsOnly)
        memoryMarks(memory, marks);
    std::printf("%s: %d mark(s) failed\n", marks.failed ? "FAIL" : "PASS", marks.failed);
    return marks.failed ? 1 : 0;
}
