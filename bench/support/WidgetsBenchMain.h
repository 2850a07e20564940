#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

namespace corvane {

// The main function of a widgets benchmark: runs the benchmarks inside a Qt application on the
// offscreen platform (unless another one is asked for).
inline int runWidgetsBenchmarks(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace corvane
