// Cost of a log statement: below the minimum level (one comparison, nothing
// formatted), written to the buffered INFO file, and a statement that repeats (ZvRepeatedLog)
// while it is only counted, from one thread and from four at once.
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"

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
    void Repeated(int value) { ZVLOG_WARNING_REPEATED("repeated %d %s", value, "text"); }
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

// One line a second; every other occurrence is counted. The log is set up once for all threads.
LogSetUp* g_repeatedSetUp = nullptr;

void RepeatedSetUp(const benchmark::State&)
{
    g_repeatedSetUp = new LogSetUp("info");
}

void RepeatedTearDown(const benchmark::State&)
{
    ZvFlushLogs();
    delete g_repeatedSetUp;
    g_repeatedSetUp = nullptr;
}

void BM_RepeatedStatementCounted(benchmark::State& state)
{
    Probe probe;
    int i = 0;
    for (auto _ : state)
        probe.Repeated(++i);
}
BENCHMARK(BM_RepeatedStatementCounted)->Setup(RepeatedSetUp)->Teardown(RepeatedTearDown)->Threads(1)->Threads(4);

} // namespace

BENCHMARK_MAIN();
