// Start-up: from the process start to the first screen painted, the client
// signing on silently to the gateway simulator on loopback (password on
// standard input, the demo application) with a warm disk cache and a home
// folder the client has used once. The floor, in the same run: a bare Qt
// Widgets program that opens one window and makes one plain HTTP request to
// the same simulator. Each is started five times, alternately; the best of
// each counts. Pass mark: the client at most 2 times the floor. Where the
// client's time goes comes from the moments it notes when the variable
// QV_STARTUP_MARK names a file: process start to main, environment load,
// sign-on requests, first screen.
#include "common/SimHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <optional>

namespace {

qint64 monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// One start, its moments in nanoseconds from the process start.
struct Start
{
    qint64 main = 0;
    qint64 environment = 0;
    qint64 signOn = 0;
    qint64 painted = 0;
};

// Starts a program and waits for the line of moments it writes into `mark`;
// then ends it. Nothing when it ended first or took longer than a minute.
std::optional<Start> timedStart(const QString& program, const QStringList& args, const QByteArray& input,
                                const QProcessEnvironment& env, const QString& mark)
{
    QFile::remove(mark);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const qint64 started = monotonicNs();
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    if (!input.isEmpty()) {
        process.write(input);
        process.waitForBytesWritten(10000);
    }
    process.closeWriteChannel();
    const qint64 deadline = started + qint64(60) * 1000000000;
    while (!QFile::exists(mark) && monotonicNs() < deadline && process.state() == QProcess::Running)
        QThread::usleep(500);
    QFile file(mark);
    const bool read = file.open(QIODevice::ReadOnly);
    const QByteArray line = read ? file.readAll().trimmed() : QByteArray();
    process.kill();
    process.waitForFinished(10000);
    if (line.isEmpty())
        return std::nullopt;
    QHash<QByteArray, qint64> at;
    for (const QByteArray& item : line.split(' ')) {
        const qsizetype eq = item.indexOf('=');
        if (eq > 0)
            at.insert(item.left(eq), item.mid(eq + 1).toLongLong());
    }
    const auto since = [&](const char* key) { return at.value(key) > 0 ? at.value(key) - started : 0; };
    Start s;
    s.main = since("main");
    s.environment = since("environment");
    s.signOn = since("signon");
    s.painted = since("painted");
    if (s.painted <= 0)
        return std::nullopt;
    return s;
}

void BM_StartUp(benchmark::State& state)
{
    simtest::SimProcess sim;
    QString error;
    QTemporaryDir dir;
    if (!dir.isValid() || !sim.start({}, &error)) {
        state.SkipWithError(qPrintable(QStringLiteral("no simulator: ") + error));
        return;
    }
    // A home of its own, as the walks give the client.
    const QString home = dir.filePath(QStringLiteral("home"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QList<std::pair<QString, QString>> folders {
        {QStringLiteral("HOME"), QString()},          {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("c")},
        {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("d")}, {QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("k")},
        {QStringLiteral("TMPDIR"), QStringLiteral("t")},   {QStringLiteral("QV_MACHINE_ROOT"), QStringLiteral("m")},
        {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("r")}};
    for (const auto& [name, sub] : folders) {
        const QString path = sub.isEmpty() ? home : home + QLatin1Char('/') + sub;
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(name, path);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString mark = dir.filePath(QStringLiteral("mark"));
    env.insert(QStringLiteral("QV_STARTUP_MARK"), mark);

    const QString client = QStringLiteral(QV_CLIENT_PATH);
    const QStringList clientArgs {QStringLiteral("--password-stdin"), QStringLiteral("/H127.0.0.1:%1").arg(sim.port()),
                                  QStringLiteral("/UQVDEMO"), QStringLiteral("/AQVDEMO")};
    const QString floor = QStringLiteral(QV_STARTUP_FLOOR_PATH);
    // The request the client makes first, with the user's credentials.
    QString url = sim.displayUrl(QStringLiteral("ACTION=GETSRVENV"));
    url.replace(QLatin1String("://"), QLatin1String("://QVDEMO:demo@"));
    const QStringList floorArgs {mark, url};

    std::optional<Start> bestClient;
    std::optional<Start> bestFloor;
    for (auto _ : state) {
        // The first of each warms the disk cache and the client's home (its
        // first sign-on downloads the styles and texts it keeps).
        for (int run = 0; run < 6; ++run) {
            const std::optional<Start> c = timedStart(client, clientArgs, "demo\n", env, mark);
            const std::optional<Start> f = timedStart(floor, floorArgs, QByteArray(), env, mark);
            if (!c || !f) {
                state.SkipWithError(!c ? "the client painted no screen" : "the floor program painted nothing");
                return;
            }
            if (run == 0)
                continue;
            if (!bestClient || c->painted < bestClient->painted)
                bestClient = c;
            if (!bestFloor || f->painted < bestFloor->painted)
                bestFloor = f;
        }
    }
    const double clientMs = ms(bestClient->painted);
    const double floorMs = ms(bestFloor->painted);
    const double ratio = floorMs > 0 ? clientMs / floorMs : 0;
    std::printf("start-up: to the first screen painted %.1f ms (process start to main %.1f, environment load %.1f, "
                "sign-on requests %.1f, first screen %.1f), floor %.1f ms: %.2f (mark <= 2.00)\n",
                clientMs, ms(bestClient->main), ms(bestClient->environment - bestClient->main),
                ms(bestClient->signOn - bestClient->environment), ms(bestClient->painted - bestClient->signOn), floorMs,
                ratio);
    state.counters["client_ms"] = clientMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ratio;
    state.counters["pass_mark"] = 2;
    state.counters["pass"] = ratio > 0 && ratio <= 2 ? 1 : 0;
}
BENCHMARK(BM_StartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QV_GATEWAY_SIM", QV_GATEWAY_SIM_PATH);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
