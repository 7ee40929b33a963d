// A page step of the demo customer list against the gateway simulator with
// 100 000 customers, offscreen: Page Down at the last loaded row sends the
// page request, loads the answer and lays the grid out again. Measured with
// the list positioned at record 100 and at record 50 000 (the best of three
// steps each). Pass mark: the step at record 50 000 takes at most 2 times
// the step at record 100, measured in the same run.
//
// Scrolling by the scroll bar: the same list in the mode where the client
// reads the subfile's pages itself has a grid row for every customer; the
// bar dragged to the end reads the last page, then the bar is moved a screen
// at a time from record 1 to record 100 000, each screen drawn (and the
// pages not read yet read as they come into view). Pass mark: a screen of that scroll takes at most 2 times a
// page step at record 100, measured in the same run.
//
// The drag to the end: the bar of that list dragged from the first page to
// its end reads the page that ends with customer 100 000 (the customers
// between stay unread) and draws it. Pass mark: at most 2 times a page step
// at record 100, measured in the same run.
#include "BenchDisplayFile.h"
#include "OffscreenBenchMain.h"
#include "views/DemoSimSupport.h"

#include "environment/xf400EnvironmentControl.h"
#include "host/xfSystemCredentials.h"
#include "host/xfUserProfileRequest.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModel.h"
#include "subfile/xfSubfileControl.h"
#include "views/xfFormatController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Demo
{
    simtest::SimProcess sim;
    std::unique_ptr<xf400EnvironmentControl> env;
    std::unique_ptr<xfJobModel> job;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
    QString log;

    ~Demo()
    {
        viewport.reset();
        host.reset();
        job.reset();
        sim.stop();
        xfSetEnvironment(nullptr);
    }
    xfFormatController* controller() const { return dynamic_cast<xfFormatController*>(viewport->GetController()); }
    // A value put into the screen: the field model, then its control.
    bool type(const char* format, const char* field, const QString& text) const
    {
        auto* model = dynamic_cast<xfFieldModel*>(
            job->GetRootFormat()->FindFieldInFormat(QLatin1String(format), QLatin1String(field)));
        if (!model)
            return false;
        model->SetValue(text, true);
        model->SetChanged(1);
        viewport->DoDataExchange(0);
        return true;
    }
};

// The environment in fresh folders, the simulator started and the list
// shown.
bool openList(Demo& demo, const QString& root, bool readsPages = false)
{
    qvbench::isolateDemo(root, QV_GATEWAY_SIM_PATH);
    demo.env = std::make_unique<xf400EnvironmentControl>();
    xfSetEnvironment(demo.env.get());
    demo.env->SetApplicationName(QStringLiteral("QUOVANE400"));
    xfInstallSubfileGrid();
    if (!qv::test::startDemoSim(*demo.env, demo.sim, &demo.log,
                                {QStringLiteral("--demo-customers"), QStringLiteral("100000")})) {
        fprintf(stderr, "the simulator did not start\n");
        return false;
    }
    // The reading mode comes as a sign-on brings it: the demo user's
    // profile, read under the gateway's system user, has QVMODE "T".
    if (readsPages) {
        demo.env->SetSystemPassword(QStringLiteral("system"));
        // The password belongs to the gateway it was given for.
        xfBindSystemPassword(QStringLiteral("127.0.0.1:%1").arg(demo.sim.port()), true);
        xf400LoadUserProfile(QStringLiteral("127.0.0.1:%1").arg(demo.sim.port()), QStringLiteral("QVDEMO"));
        if (!demo.env->IsPivoraMode()) {
            fprintf(stderr, "the demo user's profile did not turn the reading mode on\n");
            return false;
        }
    }
    if (!qv::test::openDemoMenu(demo.job)) {
        fprintf(stderr, "the demo menu did not open\n");
        return false;
    }
    demo.viewport = std::make_unique<xfFormatViewport>();
    qv::test::showInHost(demo.host, *demo.viewport, demo.job->GetRootFormat());
    if (!demo.type("QVMENUFMT", "CHOICE", QStringLiteral("1"))) {
        fprintf(stderr, "no choice field\n");
        return false;
    }
    demo.controller()->OnEnterKey();
    QApplication::processEvents();
    // The list's control record names its subfile record, as a 5250
    // subfile control record does: Page Down pages the subfile's grid.
    if (xfFormatModel* control = demo.job->GetRootFormat()->FindFormatByName(QStringLiteral("QVCUSTCTL")))
        control->m_recordName = QStringLiteral("QVCUSTSFL");
    if (!demo.host->findChild<xfSubfileControl*>()) {
        fprintf(stderr, "no subfile grid after Enter: %s [%s] choice field %s\n",
                qPrintable(demo.job->GetRootFormat()->m_header[xfFormatModel::DisplayFileName]),
                qPrintable(demo.job->GetRootFormat()->m_answerFormats.join(QLatin1Char(','))),
                qPrintable(demo.host->findChild<QLineEdit*>(QStringLiteral("QVMENUFMTCHOICE"))
                               ? demo.host->findChild<QLineEdit*>(QStringLiteral("QVMENUFMTCHOICE"))->text()
                               : QStringLiteral("-")));
        return false;
    }
    return true;
}

// The best of three page steps with the list positioned at `record`.
double pageStepMs(Demo& demo, int record, int& shownTop)
{
    demo.type("QVCUSTCTL", "POS", QStringLiteral("#%1").arg(record));
    demo.controller()->OnEnterKey();
    demo.type("QVCUSTCTL", "POS", QString());
    QApplication::processEvents();
    xfFormatModel* subfile = demo.job->GetRootFormat()->FindFormatByName(QStringLiteral("QVCUSTSFL"));
    shownTop = subfile ? subfile->GetPagingValue(xfFormatModel::SflTopRrn) : 0;
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        demo.controller()->OnPageDown();
        QApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        best = best < 0 ? ms : qMin(best, ms);
    }
    return best;
}

void BM_PageRollStep(benchmark::State& state)
{
    QTemporaryDir folder;
    Demo demo;
    if (!folder.isValid() || !openList(demo, folder.path())) {
        state.SkipWithError("the demo list did not open");
        return;
    }
    double near = 0;
    double deep = 0;
    int nearTop = 0;
    int deepTop = 0;
    for (auto _ : state) {
        near = pageStepMs(demo, 100, nearTop);
        deep = pageStepMs(demo, 50000, deepTop);
    }
    state.counters["top_100"] = nearTop;
    state.counters["top_50000"] = deepTop;
    const double ratio = near > 0 ? deep / near : 0;
    state.counters["step_ms_100"] = near;
    state.counters["step_ms_50000"] = deep;
    state.counters["ratio"] = ratio;
    // Every step is a page request (three at each place).
    const int requests = simtest::countRequests(demo.log, QStringLiteral("ROLLNEXT"));
    state.counters["page_requests"] = requests;
    state.counters["pass_mark"] = 2;
    state.counters["pass"] = near > 0 && ratio <= 2 && requests == 6 && deepTop == 50000 ? 1 : 0;
}
BENCHMARK(BM_PageRollStep)->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor of the page-reading marks: one page step at record 100 of the
// list the host pages (-1, the benchmark skipped, when the list did not open).
double pageStepAtRecord100(benchmark::State& state)
{
    QTemporaryDir folder;
    Demo demo;
    if (!folder.isValid() || !openList(demo, folder.path())) {
        state.SkipWithError("the demo list did not open");
        return -1;
    }
    int top = 0;
    return pageStepMs(demo, 100, top);
}

// The demo list's grid where the grid reads its own pages (null, the
// benchmark skipped, when it did not open).
xfSubfileControl* pageReadingGrid(benchmark::State& state, Demo& demo, const QTemporaryDir& folder)
{
    if (!folder.isValid() || !openList(demo, folder.path(), true)) {
        state.SkipWithError("the demo list did not open in the page-reading mode");
        return nullptr;
    }
    auto* grid = demo.host->findChild<xfSubfileControl*>();
    if (!grid || !grid->GetSubfileModel()) {
        state.SkipWithError("no subfile model");
        return nullptr;
    }
    return grid;
}

void BM_ScrollBarScreens(benchmark::State& state)
{
    const double step = pageStepAtRecord100(state);
    if (step < 0)
        return;
    QTemporaryDir folder;
    Demo demo;
    xfSubfileControl* grid = pageReadingGrid(state, demo, folder);
    if (!grid)
        return;
    xfSubfileModel* model = grid->GetSubfileModel();
    QScrollBar* bar = grid->verticalScrollBar();
    double loadMs = 0;
    double screenMs = 0;
    int screens = 0;
    for (auto _ : state) {
        // The drag to the end reads the last page.
        QElapsedTimer clock;
        clock.start();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        loadMs = double(clock.nsecsElapsed()) / 1e6;
        bar->setValue(0);
        QApplication::processEvents();
        // Then a screen at a time, each one drawn.
        screens = 0;
        clock.restart();
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            grid->viewport()->repaint();
            ++screens;
        }
        screenMs = screens > 0 ? double(clock.nsecsElapsed()) / 1e6 / screens : 0;
    }
    const int last = grid->LastVisibleRecord();
    state.counters["grid_rows"] = grid->GetRowCount();
    state.counters["loaded"] = model->GetLoadedRowCount();
    state.counters["last_shown"] = last;
    state.counters["load_ms"] = loadMs;
    state.counters["screens"] = screens;
    state.counters["screen_ms"] = screenMs;
    state.counters["step_ms_100"] = step;
    const double ratio = step > 0 ? screenMs / step : 0;
    state.counters["ratio"] = ratio;
    state.counters["pass_mark"] = 2;
    state.counters["pass"] = step > 0 && screens > 0 && ratio <= 2 && last == 100000 ? 1 : 0;
}
BENCHMARK(BM_ScrollBarScreens)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DragToTheEnd(benchmark::State& state)
{
    const double step = pageStepAtRecord100(state);
    if (step < 0)
        return;
    QTemporaryDir folder;
    Demo demo;
    xfSubfileControl* grid = pageReadingGrid(state, demo, folder);
    if (!grid)
        return;
    xfSubfileModel* model = grid->GetSubfileModel();
    QScrollBar* bar = grid->verticalScrollBar();
    const int before = simtest::countRequests(demo.log, QStringLiteral("READSUBFILE"));
    double dragMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        grid->viewport()->repaint();
        dragMs = double(clock.nsecsElapsed()) / 1e6;
    }
    const int reads = simtest::countRequests(demo.log, QStringLiteral("READSUBFILE")) - before;
    const int last = grid->LastVisibleRecord();
    state.counters["read_requests"] = reads;
    state.counters["loaded"] = model->GetLoadedRowCount();
    state.counters["last_shown"] = last;
    state.counters["drag_ms"] = dragMs;
    state.counters["step_ms_100"] = step;
    const double ratio = step > 0 ? dragMs / step : 0;
    state.counters["ratio"] = ratio;
    state.counters["pass_mark"] = 2;
    state.counters["pass"] = step > 0 && ratio <= 2 && reads == 1 && last == 100000 ? 1 : 0;
}
BENCHMARK(BM_DragToTheEnd)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qvbench::runOffscreenBenchmarks(argc, argv);
}
