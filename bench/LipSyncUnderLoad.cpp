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
// BM_LipSyncWithALayout plays the clip on two channels for 115 s with busy loops on every core, and
// meanwhile publishes a picture-in-picture layout (channel 2 small over the programme channel), takes
// it off and on again, and runs a 2 s wipe while it is on (see kLayoutShow); its counters are those
// of the show around the delay. A flash within the wipe is listed apart and left out of the
// counters: both channels are on the programme then, and the incoming one's sound comes only at
// the wipe's end (audio follows video there), so its flash meets the other channel's beep.
//
// BM_LipSyncAroundTheDelay plays such a clip (flashes of one picture) for 130 s with the guest linked (a guest stream
// published to the same nginx, its sound in the guest mix) and busy loops on every core (processes
// of their own), and meanwhile switches delayed live (memory, 5 s) on and off three times, once
// only just after it filled, with black screen on and off while it runs (see kShow). Every flash
// of both files must have its beep within +-40 ms, by the sound's stamps and as a player that plays
// the sound without gaps hears it, and no flash or beep may be alone (see its counters).
//
// Long (a minute or more a run): a benchmark, not a test; nothing in CI runs it.
//   bench_LipSyncUnderLoad --benchmark_repetitions=3
//   bench_LipSyncUnderLoad --benchmark_filter=seconds:30   (runs of 30 s)
//   taskset -c 4,5 bench_LipSyncUnderLoad --benchmark_filter=AroundTheDelay --benchmark_repetitions=3
// With ZV_LIPSYNC_EVENTS=1 in the environment every event's offset goes to the standard error (and,
// around the delay, every step of the show and every flash or beep alone); with ZV_LIPSYNC_STAGES=1
// the flashes and beeps at the programme bus player and the delay's output, on their own stamps.
#include "bench/QtBenchmarkMain.h"
#include "bench/support/BenchRun.h"
#include "tests/e2e/FlashBeepReader.h"
#include "tests/e2e/GuestMix.h"
#include "tests/e2e/ProductionGraph.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/SessionChildProcess.h"

#include "core/ZvLogging.h"
#include "framework/ZvInputSourceInfo.h"
#include "framework/ZvTotalFilterMap.h"
#include "guest/ZvGuestAudioLink.h"
#include "mixing/ZvAudioMixFilter.h"
#include "mixing/ZvEffectParam.h"
#include "platform/ZvClock.h"
#include "platform/ZvFrameMemory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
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

// The cores this process may run on (those `taskset` leaves it).
unsigned CoresOfThisProcess()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// One spinning thread per core the process may run on, for as long as the object lives.
class EveryCoreBusy {
public:
    EveryCoreBusy()
    {
        const unsigned cores = CoresOfThisProcess();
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

// Records the programme into `recordFolder` and pushes it to nginx, then starts the sources;
// throws when nothing reaches nginx.
void GoOnAir(zve2e::ProductionGraph& graph, zvtest::NginxRtmpServer& nginx, const QString& recordFolder)
{
    graph.StartRecording(recordFolder);
    graph.StartPush(nginx.RtmpUrl(kApp, kStream));
    graph.ConnectEncoder();
    graph.StartSources();
    if (!nginx.WaitForPublishing(kApp, kStream, 60000))
        throw std::runtime_error("nothing reached nginx");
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
        GoOnAir(graph, nginx, recordFolder);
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

// ---- Around delayed live --------------------------------------------------------------------

// What the show does, and when (seconds after the push reached nginx).
enum class Act { DelayOn, DelayOff, BlackOn, BlackOff, LayoutOn, LayoutOff, Wipe };
struct Step {
    double atS;
    Act act;
};
// Delayed live (in memory, kDelayMs) switched on and off three times, once only just after it
// filled, with black screen on and off while it runs; the show ends kShowEndS in.
constexpr int kDelayMs = 5000;
const std::vector<Step> kDelayShow = {
    {10, Act::DelayOn},  {30, Act::BlackOn},  {34, Act::BlackOff}, {46, Act::DelayOff},
    {60, Act::DelayOn},  {66, Act::DelayOff}, {80, Act::DelayOn},  {100, Act::BlackOn},
    {103, Act::BlackOff}, {112, Act::DelayOff},
};
constexpr double kShowEndS = 130;
// A layout (channel 2 small at the top right over the programme channel) published and taken off
// twice, and a 2 s wipe to the preview channel while it is on (the layout comes back over the new
// programme channel after it); both channels play the clip, so every flash has its beep whichever
// is on the programme.
const std::vector<Step> kLayoutShow = {
    {10, Act::LayoutOn}, {30, Act::LayoutOff}, {40, Act::LayoutOn}, {55, Act::Wipe},
    {75, Act::LayoutOff}, {85, Act::LayoutOn}, {105, Act::LayoutOff},
};
constexpr double kLayoutShowEndS = 115;
constexpr int kWipeMs = 2000;
// Flashes and beeps this close to the end of a file may have lost their partner to the stop.
constexpr double kFileEndS = 0.3;

const char* Name(Act act)
{
    switch (act) {
    case Act::DelayOn: return "delay on";
    case Act::DelayOff: return "delay off";
    case Act::BlackOn: return "black on";
    case Act::BlackOff: return "black off";
    case Act::LayoutOn: return "layout on";
    case Act::LayoutOff: return "layout off";
    case Act::Wipe: return "wipe";
    }
    return "?";
}

// Busy loops beside the console: shell loops, each a process in a session of its own, as the
// operator's other programs run (spinning threads of the console's own process would share its
// session, and with it its share of the machine where the scheduler shares it between sessions).
// They run on the cores the benchmark may use, and end with the object or the benchmark.
class BusyLoops {
public:
    explicit BusyLoops(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i) {
            m_loops.push_back(std::make_unique<zvtest::SessionChildProcess>());
            m_loops.back()->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            m_loops.back()->waitForStarted();
        }
    }

private:
    std::vector<std::unique_ptr<zvtest::SessionChildProcess>> m_loops;
};

// The programme's flashes as the programme bus player hands them on: delayed live goes on well
// between two flashes, so that the picture it holds while it fills is not a flash (whose beep
// would come only with the delayed programme, five seconds later).
class FlashWatch {
public:
    void Add(const ZvFrameHolder& f)
    {
        if (f->m_iMediaType != ZV_MEDIA_VIDEO || !f->m_pData || f->m_iLength <= 0)
            return;
        const bool bright = f->m_pData[(f->m_iLength / 3) & ~3] >= 128;
        m_darkSinceFlash = bright ? 0 : m_darkSinceFlash + 1;
    }
    // 0.4 to 1 s after a flash: more than a second before the next.
    bool WellBetweenFlashes() const
    {
        const int dark = m_darkSinceFlash.load();
        return dark >= kFps * 4 / 10 && dark <= kFps;
    }

private:
    std::atomic<int> m_darkSinceFlash{0};
};

// The encoder's video packet stamps, to place the show's steps on the pushed file's time line.
class PacketClock {
public:
    void Add(const ZvFrameHolder& packet)
    {
        if (packet->m_iMediaType != ZV_MEDIA_VIDEO)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started) {
            m_started = true;
            m_first = packet->m_uiTimestamp;
        }
        m_last = packet->m_uiTimestamp;
    }
    // Seconds of the encoder's time line so far.
    double NowS()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_started ? int32_t(m_last - m_first) / 1000.0 : 0.0;
    }

private:
    std::mutex m_mutex;
    bool m_started = false;
    uint32_t m_first = 0;
    uint32_t m_last = 0;
};

// With ZV_LIPSYNC_STAGES set: every flash and beep onset where a stage hands them on, on the
// stage's own stamps (ms of the console's clock; the delay's output is the programme's moved on by
// the delay), and every step of its stamps other than a picture's or a sound block's time, so that
// a flash moved against its beep is placed on one side of a stage or the other.
class StageTrace : public ZvFilter {
public:
    explicit StageTrace(const char* name) : m_name(name) {}
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame && frame->m_pData && frame->m_iLength > 0)
            Add(*frame);
        return 0;
    }
    void Print()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& line : m_lines)
            std::fprintf(stderr, "stage %s %s\n", m_name, line.c_str());
    }

private:
    void Add(const CFrameHolder& f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        char line[96];
        const uint32_t at = f.m_uiTimestamp;
        if (f.m_iMediaType == ZV_MEDIA_VIDEO) {
            const bool bright = f.m_pData[(f.m_iLength / 3) & ~3] >= 128;
            if (m_pictures++ > 0 && int32_t(at - m_lastPicture) != 1000 / kFps) {
                std::snprintf(line, sizeof line, "picture step %d ms at %u", int(int32_t(at - m_lastPicture)), at);
                m_lines.push_back(line);
            }
            if (bright && !m_flashOn) {
                std::snprintf(line, sizeof line, "flash %u", at);
                m_lines.push_back(line);
            }
            m_lastPicture = at;
            m_flashOn = bright;
        } else if (f.m_iMediaType == ZV_MEDIA_AUDIO) {
            const int channels = f.m_iAudioChannels > 0 ? f.m_iAudioChannels : 2;
            const int rate = f.m_iSampleRate > 0 ? f.m_iSampleRate : 48000;
            const int32_t frames = f.m_iLength / (2 * channels);
            if (m_sounds++ > 0 && std::abs(int32_t(at - m_nextSound)) > 1) {
                std::snprintf(line, sizeof line, "sound step %+d ms at %u", int(int32_t(at - m_nextSound)), at);
                m_lines.push_back(line);
            }
            m_nextSound = at + uint32_t(int64_t(frames) * 1000 / rate);
            for (int32_t i = 0; i < frames; ++i) {
                const uint8_t* p = f.m_pData + 2 * i * channels;
                const double t = double(at) + double(i) * 1000.0 / rate;
                if (std::abs(int(int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8))) < 3277)
                    continue;
                if (t - m_lastLoud >= 200.0) {
                    std::snprintf(line, sizeof line, "beep %.0f", t);
                    m_lines.push_back(line);
                }
                m_lastLoud = t;
            }
        }
    }

    const char* m_name;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    bool m_flashOn = false;
    double m_lastLoud = -1e9;
    uint32_t m_lastPicture = 0;
    uint32_t m_nextSound = 0;
    int64_t m_pictures = 0;
    int64_t m_sounds = 0;
};

// A file's flashes and beeps, paired within a second (the flashes come every kPeriodS).
struct ShowFigures {
    size_t pairs = 0;
    size_t lone = 0;      // flashes without a beep and beeps without a flash
    double worst = 0;     // by the sound's stamps
    double worstPlayed = 0;  // as a player that plays the sound without gaps hears it
    bool inAims = false;
};

double Worst(const std::vector<FlashBeepReader::Match>& matches)
{
    double worst = 0;
    for (const auto& m : matches)
        if (std::fabs(m.offsetMs) > std::fabs(worst))
            worst = m.offsetMs;
    return worst;
}

// Whether `t` (s) lies within a wipe of `steps` or the picture after it: both channels are on the
// programme then, the incoming one under the outgoing one's sound until the wipe's end (audio
// follows video there), so a flash of the incoming channel meets a beep of the other channel,
// as far off as the two channels' clips happen to lie apart, not its own.
bool DuringAWipe(double t, const std::vector<std::pair<double, Act>>& steps)
{
    return std::any_of(steps.begin(), steps.end(), [t](const auto& step) {
        return step.second == Act::Wipe && t >= step.first && t <= step.first + kWipeMs / 1000.0 + 1.0 / kFps;
    });
}

ShowFigures MeasureShow(const char* what, const QString& path, int run,
                        const std::vector<std::pair<double, Act>>& steps)
{
    const FlashBeepReader reader(path);
    std::vector<FlashBeepReader::Match> matches;
    std::vector<FlashBeepReader::Match> inWipes;
    for (const auto& m : reader.Offsets(1.0))
        (DuringAWipe(m.pictureS, steps) ? inWipes : matches).push_back(m);
    std::vector<FlashBeepReader::Match> played;
    for (const auto& m : reader.Offsets(1.0, FlashBeepReader::SoundTime::Played))
        if (!DuringAWipe(m.pictureS, steps))
            played.push_back(m);
    const double end = std::min(reader.PictureTimes().empty() ? 0.0 : reader.PictureTimes().back(),
                                reader.SoundEndS()) - kFileEndS;
    ShowFigures f;
    f.pairs = matches.size();
    f.worst = Worst(matches);
    f.worstPlayed = Worst(played);
    std::vector<std::pair<double, std::string>> lines;
    char text[96];
    for (const auto& step : steps)
        lines.push_back({step.first, std::string("-- ") + Name(step.second)});
    for (const auto& m : matches) {
        std::snprintf(text, sizeof text, "%+7.1f ms%s", m.offsetMs, std::fabs(m.offsetMs) > kAimMs ? "  OUTSIDE" : "");
        lines.push_back({m.pictureS, text});
    }
    for (const auto& m : inWipes) {
        std::snprintf(text, sizeof text, "%+7.1f ms  in the wipe (the other channel's beep)", m.offsetMs);
        lines.push_back({m.pictureS, text});
    }
    auto paired = [&](double t, bool flash) {
        auto is = [t, flash](const auto& m) { return (flash ? m.pictureS : m.soundS) == t; };
        return std::any_of(matches.begin(), matches.end(), is) || std::any_of(inWipes.begin(), inWipes.end(), is);
    };
    for (double flash : reader.Flashes())
        if (!paired(flash, true) && flash < end && !DuringAWipe(flash, steps)) {
            ++f.lone;
            lines.push_back({flash, "flash without a beep"});
        }
    for (double beep : reader.Beeps())
        if (!paired(beep, false) && beep < end && !DuringAWipe(beep, steps)) {
            ++f.lone;
            lines.push_back({beep, "beep without a flash"});
        }
    f.inAims = f.pairs > 0 && f.lone == 0 && std::fabs(f.worst) <= kAimMs && std::fabs(f.worstPlayed) <= kAimMs;
    if (qEnvironmentVariableIsSet("ZV_LIPSYNC_EVENTS")) {
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& line : lines)
            std::fprintf(stderr, "run %d %s %8.3f s %s\n", run, what, line.first, line.second.c_str());
    }
    return f;
}

// The programme's picture size, how many channels play the clip (1 on the programme, 2 on
// preview, the rest in the mix's reach but off air), and how many busy loops run per core.
struct ShowSize {
    int width = kWidth;
    int height = kHeight;
    int channels = 1;
    unsigned loopsPerCore = 1;
};

// Plays the clip on the programme, pushed and recorded, with the guest linked and busy loops on
// every core, through the show's steps until `endS`; the files the recording and nginx wrote, and
// where each step lies on the encoder's time line.
QStringList PlayShow(const QString& clip, const QString& work, zvtest::NginxRtmpServer& nginx, const ShowSize& size,
                     const std::vector<Step>& show, double endS, std::vector<std::pair<double, Act>>& steps)
{
    const QString recordFolder = work + QStringLiteral("/record");
    QDir().mkpath(recordFolder);
    zvtest::MediaFixtures media;
    zvtest::MediaFixtures::VideoParams guestClip;
    guestClip.width = 640;
    guestClip.height = 360;
    guestClip.seconds = 20;
    guestClip.toneHz = 700;
    const QString guestStream = QStringLiteral("guest");
    zvtest::FfmpegStreamer guestPublisher;
    guestPublisher.Start(media.Video(QStringLiteral("guest.mp4"), guestClip), nginx.RtmpUrl(kApp, guestStream));
    if (!nginx.WaitForPublishing(kApp, guestStream, 60000))
        throw std::runtime_error("the guest did not reach nginx");
    zve2e::GraphSettings settings;
    settings.width = size.width;
    settings.height = size.height;
    settings.fps = kFps;
    settings.videoBitRate = 800000;
    settings.keyFrameIntervalMs = 2000;
    const bool stages = qEnvironmentVariableIsSet("ZV_LIPSYNC_STAGES");
    QStringList files;
    {
        zve2e::GuestMix guestMix;
        BusyLoops busy(size.loopsPerCore * CoresOfThisProcess());
        zve2e::ProductionGraph graph(settings);
        graph.AddFileChannels(size.channels, {clip});
        FlashWatch watch;
        zve2e::FrameTap programmeTap([&watch](const ZvFrameHolder& f) { watch.Add(f); });
        graph.ProgrammePlayer()->AddNext(&programmeTap);
        StageTrace programmeStage("programme"), delayStage("delay");
        if (stages)
            graph.ProgrammePlayer()->AddNext(&programmeStage);
        PacketClock packets;
        zve2e::FrameTap packetTap([&packets](const ZvFrameHolder& p) { packets.Add(p); });
        graph.AddEncoderTap(&packetTap);
        GoOnAir(graph, nginx, recordFolder);
        ZvInputSourceInfo guest;
        guest.m_strPath = nginx.RtmpUrl(kApp, guestStream);
        guest.m_iSourceType = ZV_SOURCE_GUEST;
        auto link = std::make_unique<ZvGuestAudioLink>(1, QStringLiteral("嘉宾一"), guest);
        QElapsedTimer clock;
        clock.start();
        auto until = [&clock](double s) {
            const qint64 left = qint64(s * 1000) - clock.elapsed();
            if (left > 0)
                zvbench::RunFor(int(left));
        };
        for (const Step& step : show) {
            until(step.atS);
            switch (step.act) {
            case Act::DelayOn:
                while (!watch.WellBetweenFlashes())
                    zvbench::RunFor(5);
                if (!graph.StartDelay(0, kDelayMs, work + QStringLiteral("/delay")))
                    throw std::runtime_error("delayed live did not start");
                if (stages)
                    graph.DelayInput()->AddNext(&delayStage);
                break;
            case Act::DelayOff:
                graph.StopDelay();
                break;
            case Act::BlackOn:
                graph.SetBlackScreen(true);
                break;
            case Act::BlackOff:
                graph.SetBlackScreen(false);
                break;
            case Act::LayoutOn:
                graph.PublishLayout(2);
                break;
            case Act::LayoutOff:
                graph.TakeLayoutOff();
                break;
            case Act::Wipe:
                graph.AutoCut(kWipeMs, ZvEffectParam::kWipe, 1);
                break;
            }
            steps.push_back({packets.NowS(), step.act});
            if (stages)
                std::fprintf(stderr, "stage step %s at %u\n", Name(step.act), platform::timeGetTime());
        }
        until(endS);
        link.reset();
        graph.StopOutputs();
        files << (graph.Recording() ? graph.Recording()->RecordedFiles().value(0) : QString());
        nginx.WaitForIdle(kApp, kStream, 60000);
        if (stages) {
            graph.ProgrammePlayer()->RemoveNext(&programmeStage);
            graph.DelayInput()->RemoveNext(&delayStage);
            programmeStage.Print();
            delayStage.Print();
        }
        graph.Shutdown();
    }
    files << nginx.RecordedFiles(kApp).filter(kStream).value(0);
    return files;
}

// One iteration: a fresh clip and nginx, the show played through, both files measured. Counters
// per file (rec_, push_): pairs; lone (flashes without a beep and beeps without a flash); worst_ms
// by the sound's stamps and played_worst_ms as a player that plays the sound without gaps hears
// it; in_aims (every flash within +-40 ms of its beep both ways, and none alone).
void RunShow(benchmark::State& state, const ShowSize& size, const std::vector<Step>& show, double endS)
{
    static int run = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        zvtest::NginxRtmpServer nginx;
        try {
            const QString clip = work.path() + QStringLiteral("/flash-beep.mkv");
            // Flashes of one picture, as long as the beep: black screen goes on and off at a
            // picture's boundary, and a flash of two pictures split there would leave its second
            // picture alone, rightly silent (the clip's beep is over by then).
            FlashBeepClip::Make(clip, size.width, size.height, kFps, endS + 60, kPeriodS, 1);
            nginx.Start();
            std::vector<std::pair<double, Act>> steps;
            const QStringList files = PlayShow(clip, work.path(), nginx, size, show, endS, steps);
            if (files.value(0).isEmpty() || files.value(1).isEmpty())
                throw std::runtime_error("the recording or the push left no file");
            state.counters["load"] = zvbench::LoadAverage();
            ++run;
            for (const char* what : {"rec", "push"}) {
                const ShowFigures f = MeasureShow(what, files.value(what[0] == 'r' ? 0 : 1), run, steps);
                const std::string p = std::string(what) + "_";
                state.counters[p + "pairs"] = double(f.pairs);
                state.counters[p + "lone"] = double(f.lone);
                state.counters[p + "worst_ms"] = f.worst;
                state.counters[p + "played_worst_ms"] = f.worstPlayed;
                state.counters[p + "in_aims"] = f.inAims ? 1 : 0;
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

// Lip sync with delayed live switched on and off, black screen on and off while it runs, the
// guest linked and busy loops on every core (arguments: the picture height, 16:9; the channels
// playing the clip; busy loops per core).
void BM_LipSyncAroundTheDelay(benchmark::State& state)
{
    ShowSize size;
    size.height = int(state.range(0));
    size.width = size.height * 16 / 9;
    size.channels = int(state.range(1));
    size.loopsPerCore = unsigned(state.range(2));
    RunShow(state, size, kDelayShow, kShowEndS);
}
BENCHMARK(BM_LipSyncAroundTheDelay)
    ->ArgNames({"height", "channels", "loops_per_core"})
    ->Args({360, 1, 1})
    ->Args({720, 4, 1})
    ->Args({720, 4, 3})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Lip sync with a layout published and taken off and a wipe while it is on (kLayoutShow), the
// guest linked and busy loops on every core (arguments: the picture height, 16:9; busy loops per
// core). Both channels play the clip.
void BM_LipSyncWithALayout(benchmark::State& state)
{
    ShowSize size;
    size.height = int(state.range(0));
    size.width = size.height * 16 / 9;
    size.channels = 2;
    size.loopsPerCore = unsigned(state.range(1));
    RunShow(state, size, kLayoutShow, kLayoutShowEndS);
}
BENCHMARK(BM_LipSyncWithALayout)
    ->ArgNames({"height", "loops_per_core"})
    ->Args({720, 1})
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
