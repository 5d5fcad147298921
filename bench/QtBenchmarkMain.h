#pragma once
// The entry of a benchmark program whose code needs a Qt application (the event bus, queued
// signals): ZV_QT_BENCHMARK_MAIN() in place of BENCHMARK_MAIN() creates a QCoreApplication, then
// runs the benchmarks the command line selects.
#include "encoder/ZvEncoderInterfaceBuilder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

// The benchmarks in an application of the given kind (a QApplication where pictures are drawn
// with fonts, as the console's titles are).
template <typename Application>
int RunBenchmarksIn(int argc, char** argv)
{
    Application app(argc, argv);
    ZvEncoderInterfaceBuilder::Register();  // as the console does before it makes the encoder registry
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int RunBenchmarksInQtApplication(int argc, char** argv)
{
    return RunBenchmarksIn<QCoreApplication>(argc, argv);
}

#define ZV_QT_BENCHMARK_MAIN()                            \
    int main(int argc, char** argv)                       \
    {                                                     \
        return RunBenchmarksInQtApplication(argc, argv);  \
    }
