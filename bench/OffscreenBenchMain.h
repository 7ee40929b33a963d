#pragma once

#include "platform/MemoryStatus.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace qvbench {

// The main of a benchmark that shows widgets: the client's heap policy, the
// offscreen platform, an application object, then the registered benchmarks.
inline int runOffscreenBenchmarks(int argc, char** argv)
{
    qv::platform::KeepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace qvbench
