// Cost of a log statement: below the minimum level (one comparison, nothing
// formatted) and written to the buffered INFO file.
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

struct LogSetUp {
    explicit LogSetUp(const char* level)
    {
        SetExeDirectoryForTesting(folder.path().toStdString());
        std::ofstream(folder.filePath("config.ini").toStdString()) << "[config]\nmin_log_level=" << level << "\n";
        char program[] = "bench_LoggingBench";
        char* argv[] = {program, nullptr};
        InitLogging(1, argv);
    }
    ~LogSetUp() { SetExeDirectoryForTesting(std::string()); }
    QTemporaryDir folder;
};

struct Probe {
    void Suppressed(int value) { ZVLOG_INFO("suppressed %d %s", value, "text"); }
    void Written(int value) { ZVLOG_WARNING("written %d %s", value, "text"); }
};

void BM_SuppressedStatement(benchmark::State& state)
{
    LogSetUp setUp("warning");
    Probe probe;
    int i = 0;
    for (auto _ : state)
        probe.Suppressed(++i);
}
BENCHMARK(BM_SuppressedStatement);

void BM_WrittenStatement(benchmark::State& state)
{
    LogSetUp setUp("info");
    Probe probe;
    int i = 0;
    for (auto _ : state)
        probe.Written(++i);
    ZvFlushLogs();
}
BENCHMARK(BM_WrittenStatement);

} // namespace

BENCHMARK_MAIN();
