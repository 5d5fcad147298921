// Lip sync from the first event with every core busy: a clip with a white flash and a 40 ms beep
// at the same instant every 2 s plays on channel 1 through the whole programme pipeline (file
// source, player-1, PGM-0 and mix-0, player-0, the shared x264 + AAC encoder), pushed to a private
// nginx that records it and recorded to MP4 at once, while one spinning thread per core keeps
// every core busy. Both files are decoded afterwards and each flash is paired with its beep
// (offset = sound minus picture, ms); nothing at the start is left out, so the first event is the
// clip's first picture and first sound. Aims: every event within +-40 ms, drift within 20 ms.
//
// One iteration is one run of `seconds` (the benchmark's argument); each repetition is a fresh
// console graph and clip. Counters, for the recording (rec_) and the push (push_):
//   first_ms   offset of the first event           worst_ms  the offset farthest from 0
//   mean_ms    mean of every event                 drift_ms  mean of the last 10 events minus
//   pairs      events found                                  the mean of the first 10
//   in_aims    1 when every event is within +-40 ms and the drift within 20 ms
// and load (the load average at the end of the run).
//
// Long (a minute a run): a benchmark, not a test; nothing in CI runs it.
//   bench_LipSyncUnderLoad --benchmark_repetitions=3
//   bench_LipSyncUnderLoad --benchmark_filter=seconds:30   (runs of 30 s)
// With ZV_LIPSYNC_EVENTS=1 in the environment every event's offset goes to the standard error.
#include "bench/QtBenchmarkMain.h"
#include "bench/support/BenchRun.h"
#include "tests/e2e/FlashBeepReader.h"
#include "tests/e2e/ProductionGraph.h"
#include "tests/support/NginxRtmpServer.h"

#include "core/ZvLogging.h"
#include "platform/ZvFrameMemory.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using zve2e::FlashBeepClip;
using zve2e::FlashBeepReader;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFps = 25;
constexpr double kPeriodS = 2.0;
constexpr double kAimMs = 40.0;
constexpr double kDriftAimMs = 20.0;
constexpr size_t kDriftEvents = 10;
const QString kApp = QStringLiteral("live");
const QString kStream = QStringLiteral("lipsync");

// One spinning thread per core, for as long as the object lives.
class EveryCoreBusy {
public:
    EveryCoreBusy()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            m_threads.emplace_back([this] {
                volatile uint64_t spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~EveryCoreBusy()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

struct Figures {
    size_t pairs = 0;
    double first = NAN, worst = NAN, mean = NAN, drift = NAN;
    bool inAims = false;
};

// The offsets of a file from its first event on.
Figures Measure(const char* what, const QString& path)
{
    Figures f;
    const std::vector<FlashBeepReader::Match> matches = FlashBeepReader(path).Offsets();
    f.pairs = matches.size();
    if (matches.empty())
        return f;
    const bool list = qEnvironmentVariableIsSet("ZV_LIPSYNC_EVENTS");
    std::vector<double> offsets;
    for (const auto& m : matches) {
        offsets.push_back(m.offsetMs);
        if (list)
            std::fprintf(stderr, "%s %8.3f s %+7.1f ms\n", what, m.pictureS, m.offsetMs);
    }
    f.first = offsets.front();
    f.worst = *std::max_element(offsets.begin(), offsets.end(),
                                [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    f.mean = std::accumulate(offsets.begin(), offsets.end(), 0.0) / double(offsets.size());
    const size_t n = std::min(kDriftEvents, offsets.size());
    const double head = std::accumulate(offsets.begin(), offsets.begin() + long(n), 0.0) / double(n);
    const double tail = std::accumulate(offsets.end() - long(n), offsets.end(), 0.0) / double(n);
    f.drift = tail - head;
    f.inAims = std::fabs(f.worst) <= kAimMs && std::fabs(f.drift) <= kDriftAimMs;
    return f;
}

void Count(benchmark::State& state, const char* prefix, const Figures& f)
{
    const std::string p(prefix);
    state.counters[p + "first_ms"] = f.first;
    state.counters[p + "worst_ms"] = f.worst;
    state.counters[p + "mean_ms"] = f.mean;
    state.counters[p + "drift_ms"] = f.drift;
    state.counters[p + "pairs"] = double(f.pairs);
    state.counters[p + "in_aims"] = f.inAims ? 1 : 0;
}

// Plays the clip for `seconds` on the programme, pushed and recorded, with every core busy; the
// files the recording and nginx wrote.
QStringList PlayShow(const QString& clip, const QString& work, double seconds, zvtest::NginxRtmpServer& nginx)
{
    const QString recordFolder = work + QStringLiteral("/record");
    QDir().mkpath(recordFolder);
    zve2e::GraphSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fps = kFps;
    settings.videoBitRate = 800000;
    settings.keyFrameIntervalMs = 2000;
    QStringList files;
    {
        EveryCoreBusy busy;
        zve2e::ProductionGraph graph(settings);
        graph.AddFileChannels(1, {clip});
        graph.StartRecording(recordFolder);
        graph.StartPush(nginx.RtmpUrl(kApp, kStream));
        graph.ConnectEncoder();
        graph.StartSources();
        if (!nginx.WaitForPublishing(kApp, kStream, 60000))
            throw std::runtime_error("nothing reached nginx");
        zvbench::RunFor(int(seconds * 1000));
        graph.StopOutputs();
        files << (graph.Recording() ? graph.Recording()->RecordedFiles().value(0) : QString());
        nginx.WaitForIdle(kApp, kStream, 60000);
        graph.Shutdown();
    }
    files << nginx.RecordedFiles(kApp).value(0);
    return files;
}

void BM_LipSyncEveryCoreBusy(benchmark::State& state)
{
    const double seconds = double(state.range(0));
    for (auto _ : state) {
        QTemporaryDir work;
        zvtest::NginxRtmpServer nginx;
        try {
            const QString clip = work.path() + QStringLiteral("/flash-beep.mkv");
            FlashBeepClip::Make(clip, kWidth, kHeight, kFps, seconds + 30, kPeriodS);
            nginx.Start();
            const QStringList files = PlayShow(clip, work.path(), seconds, nginx);
            if (files.value(0).isEmpty() || files.value(1).isEmpty())
                throw std::runtime_error("the recording or the push left no file");
            state.counters["load"] = zvbench::LoadAverage();
            Count(state, "rec_", Measure("recording", files.value(0)));
            Count(state, "push_", Measure("push", files.value(1)));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}
BENCHMARK(BM_LipSyncEveryCoreBusy)
    ->ArgName("seconds")
    ->Arg(60)
    ->Arg(30)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    platform::KeepFrameMemory();  // as the console's own main does
    zvbench::PreferOffscreen();
    InitLogging(argc, argv);
    return RunBenchmarksIn<QApplication>(argc, argv);
}
