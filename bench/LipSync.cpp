// Lip sync and frame rate of the programme over a long run, measured as a viewer would: a clip
// with a white flash and a 40 ms beep at the same instant every period plays on channel 1 through
// the whole programme pipeline (player-1, PGM-0 and mix-0, player-0, the shared x264 + AAC
// encoder), pushed to a private nginx that records it and recorded to MP4 at once. Afterwards
// both files are decoded; each flash is paired with its beep (offset = sound minus picture).
//
// The first --warmup seconds of each file (the channel starting) are left out. Prints one JSON
// line per file:
//   offsets_ms first / last / min / max / mean   of every flash-beep pair
//   drift_ms           mean offset of the last minute minus that of the first
//   minute_means_ms    mean offset of each minute
//   fps_min / fps_max  pictures per second of the file over each whole minute
// and one line for the encoder's own video packets (fps over each minute, largest step).
//
// Usage:
//   bench_LipSync [--seconds S] [--warmup S] [--size WxH] [--fps F] [--period S] [--channels N]
//                 [--load N] [--keep FOLDER] [--verbose]
//   bench_LipSync --analyse RECORDING [--fps F] [--verbose]      (reads back a kept recording only)
// --load N runs N CPU-heavy ffmpeg encodes beside the console for the whole run (a loaded
// machine); --channels N plays the clip on N channels (1 on the programme, the rest in the mix's
// reach but off air). --keep copies the clip and both recordings to FOLDER; --verbose lists every
// pair on the standard error.
#include "bench/support/BenchArguments.h"
#include "bench/support/BenchRun.h"
#include "encoder/ZvEncoderInterfaceBuilder.h"
#include "tests/e2e/FlashBeepReader.h"
#include "tests/e2e/ProductionGraph.h"
#include "tests/support/NginxRtmpServer.h"

#include "core/ZvLogging.h"
#include "platform/ZvClock.h"
#include "platform/ZvFrameMemory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

namespace {

using zve2e::FlashBeepClip;
using zve2e::FlashBeepReader;
using zve2e::FrameTap;
using zve2e::GraphSettings;
using zve2e::ProductionGraph;
using zvbench::BenchArguments;
using zvbench::CpuSeconds;
using zvbench::LoadAverage;
using zvbench::RunFor;

struct Options {
    double seconds = 600;
    double warmup = 5;
    int width = 640;
    int height = 360;
    int fps = 25;
    double period = 2.0;
    int channels = 1;
    int load = 0;
    QString keep;
    bool verbose = false;
    QString analyse;  // only read back this recording
};

Options ParseOptions(const QStringList& args)
{
    Options o;
    BenchArguments table("bench_LipSync [--seconds S] [--warmup S] [--size WxH] [--fps F] [--period S] "
                         "[--channels N] [--load N] [--keep FOLDER]");
    table.Double("--seconds", &o.seconds, BenchArguments::AtLeast(10));
    table.Double("--warmup", &o.warmup, BenchArguments::AtLeast(0));
    table.Size("--size", &o.width, &o.height, 16);
    table.Int("--fps", &o.fps, 1, 60);
    table.Double("--period", &o.period, BenchArguments::AtLeast(0.5));
    table.Int("--channels", &o.channels, 1, ProductionGraph::kMaxChannels);
    table.Int("--load", &o.load, 0, 32);
    table.Text("--keep", &o.keep);
    table.Flag("--verbose", &o.verbose);
    table.Text("--analyse", &o.analyse);
    table.Parse(args);
    return o;
}

// Pictures per second over each whole minute of a sorted list of picture times (s).
std::vector<double> PerMinuteRates(const std::vector<double>& times)
{
    std::vector<double> rates;
    if (times.size() < 2)
        return rates;
    const double start = times.front();
    for (double from = start; from + 60.0 <= times.back(); from += 60.0) {
        const auto a = std::lower_bound(times.begin(), times.end(), from);
        const auto b = std::lower_bound(times.begin(), times.end(), from + 60.0);
        rates.push_back(double(b - a) / 60.0);
    }
    return rates;
}

std::string Join(const std::vector<double>& v, int decimals)
{
    std::string s = "[";
    char buffer[32];
    for (size_t i = 0; i < v.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%s%.*f", i ? "," : "", decimals, v[i]);
        s += buffer;
    }
    return s + "]";
}

// One file's figures as a JSON line; true when the offsets and the rate meet the aims.
bool Report(const char* what, const QString& path, int fps, bool verbose, double skipS = 0)
{
    FlashBeepReader reader(path);
    // The pairs from `skipS` seconds into the file on: the channel's start (its first frames,
    // before the source's pictures and sound have both arrived) is not the show.
    std::vector<FlashBeepReader::Match> matches = reader.Offsets();
    if (!matches.empty()) {
        const double from = matches.front().pictureS + skipS;
        matches.erase(std::remove_if(matches.begin(), matches.end(),
                                     [from](const FlashBeepReader::Match& m) { return m.pictureS < from; }),
                      matches.end());
    }
    if (matches.empty()) {
        std::printf("{\"file\":\"%s\",\"error\":\"no flash and beep pairs (%zu flashes, %zu beeps)\"}\n", what,
                    reader.Flashes().size(), reader.Beeps().size());
        return false;
    }
    std::vector<double> offsets;
    for (const auto& m : matches) {
        offsets.push_back(m.offsetMs);
        if (verbose)
            std::fprintf(stderr, "%s %9.3f s %+7.1f ms\n", what, m.pictureS, m.offsetMs);
    }
    const double start = matches.front().pictureS;
    std::vector<double> minuteMeans;
    for (double from = start;; from += 60.0) {
        double sum = 0;
        int n = 0;
        for (const auto& m : matches)
            if (m.pictureS >= from && m.pictureS < from + 60.0) {
                sum += m.offsetMs;
                ++n;
            }
        if (n == 0)
            break;
        minuteMeans.push_back(sum / n);
    }
    const double minOffset = *std::min_element(offsets.begin(), offsets.end());
    const double maxOffset = *std::max_element(offsets.begin(), offsets.end());
    const double mean = std::accumulate(offsets.begin(), offsets.end(), 0.0) / double(offsets.size());
    const double drift = minuteMeans.size() >= 2 ? minuteMeans.back() - minuteMeans.front() : 0.0;
    const std::vector<double> rates = PerMinuteRates(reader.PictureTimes());
    const double fpsMin = rates.empty() ? std::nan("") : *std::min_element(rates.begin(), rates.end());
    const double fpsMax = rates.empty() ? std::nan("") : *std::max_element(rates.begin(), rates.end());
    const bool inStep = minOffset >= -40.0 && maxOffset <= 40.0 && std::fabs(drift) < 20.0;
    const bool rateExact = rates.empty() || (fpsMin >= fps - 0.01 && fpsMax <= fps + 0.01);
    std::printf("{\"file\":\"%s\",\"pairs\":%zu,\"flashes\":%zu,\"beeps\":%zu,\"offset_first_ms\":%.1f,"
                "\"offset_last_ms\":%.1f,\"offset_min_ms\":%.1f,\"offset_max_ms\":%.1f,\"offset_mean_ms\":%.1f,"
                "\"drift_ms\":%.1f,\"minute_means_ms\":%s,\"fps_min\":%.3f,\"fps_max\":%.3f,"
                "\"in_step\":%s,\"rate_exact\":%s}\n",
                what, matches.size(), reader.Flashes().size(), reader.Beeps().size(), offsets.front(),
                offsets.back(), minOffset, maxOffset, mean, drift, Join(minuteMeans, 1).c_str(), fpsMin, fpsMax,
                inStep ? "true" : "false", rateExact ? "true" : "false");
    return inStep && rateExact;
}

// The encoder's video packet stamps (ms), as they leave it.
class PacketStamps {
public:
    void Add(const ZvFrameHolder& packet)
    {
        if (packet->m_iMediaType != ZV_MEDIA_VIDEO)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stamps.push_back(packet->m_uiTimestamp);
    }
    std::vector<uint32_t> Stamps()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stamps;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stamps.size();
    }

private:
    std::mutex m_mutex;
    std::vector<uint32_t> m_stamps;
};

void ReportEncoder(const std::vector<uint32_t>& stamps, int fps)
{
    if (stamps.size() < 2)
        return;
    std::vector<double> times;
    uint32_t largestStep = 0;
    for (size_t i = 0; i < stamps.size(); ++i) {
        times.push_back(double(int32_t(stamps[i] - stamps.front())) / 1000.0);
        if (i > 0)
            largestStep = std::max(largestStep, stamps[i] - stamps[i - 1]);
    }
    const std::vector<double> rates = PerMinuteRates(times);
    const double overall = double(stamps.size() - 1) / times.back();
    std::printf("{\"file\":\"encoder\",\"pictures\":%zu,\"fps_overall\":%.4f,\"fps_per_minute\":%s,"
                "\"largest_step_ms\":%u,\"frame_ms\":%.2f}\n",
                stamps.size(), overall, Join(rates, 3).c_str(), largestStep, 1000.0 / fps);
}


// Where a flash and its beep are on each stage's own stamps (ms of the console's clock): the
// pictures and sound a player hands on are tapped, each flash found by the brightness of the
// middle of the picture and each beep by its first loud sample after a quiet stretch. Pairing
// them per stage shows which stage moves the sound against the picture.
class StageTrace {
public:
    explicit StageTrace(const char* name) : m_name(name), m_tap([this](const ZvFrameHolder& f) { Add(f); }) {}
    FrameTap* Tap() { return &m_tap; }

    void Add(const ZvFrameHolder& f)
    {
        if (!f->m_pData || f->m_iLength <= 0)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started) {
            m_started = true;
            m_origin = f->m_uiTimestamp;
        }
        const double at = double(int32_t(f->m_uiTimestamp - m_origin));
        if (f->m_iMediaType == ZV_MEDIA_VIDEO) {
            // A byte a third of the way in: inside the luma plane of a planar picture, a pixel
            // of a packed one; a flash is white, the rest black.
            const bool bright = f->m_pData[(f->m_iLength / 3) & ~3] >= 128;
            if (bright && !m_flashOn)
                m_flashes.push_back(at);
            m_flashOn = bright;
        } else if (f->m_iMediaType == ZV_MEDIA_AUDIO) {
            const int channels = f->m_iAudioChannels > 0 ? f->m_iAudioChannels : 2;
            const int rate = f->m_iSampleRate > 0 ? f->m_iSampleRate : 48000;
            const int32_t frames = f->m_iLength / (2 * channels);
            for (int32_t i = 0; i < frames; ++i) {
                const uint8_t* p = f->m_pData + 2 * i * channels;
                const int v = int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
                const double t = at + double(i) * 1000.0 / rate;
                if (std::abs(v) >= 3277) {
                    if (t - m_lastLoud >= 200.0)
                        m_beeps.push_back(t);
                    m_lastLoud = t;
                }
            }
        }
    }

    // Offsets (sound minus picture, ms) of each flash with its nearest beep within 500 ms.
    std::vector<std::pair<double, double>> Pairs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::pair<double, double>> pairs;
        for (double flash : m_flashes) {
            double best = std::nan("");
            for (double beep : m_beeps)
                if (std::isnan(best) || std::fabs(beep - flash) < std::fabs(best - flash))
                    best = beep;
            if (!std::isnan(best) && std::fabs(best - flash) <= 500.0)
                pairs.push_back({flash / 1000.0, best - flash});
        }
        return pairs;
    }

    void Report(double skipS, bool verbose)
    {
        std::vector<std::pair<double, double>> pairs = Pairs();
        std::vector<double> offsets;
        const double from = pairs.empty() ? 0 : pairs.front().first + skipS;
        for (const auto& p : pairs)
            if (p.first >= from) {
                offsets.push_back(p.second);
                if (verbose)
                    std::fprintf(stderr, "%s %9.3f s %+7.1f ms\n", m_name, p.first, p.second);
            }
        if (offsets.empty()) {
            std::printf("{\"stage\":\"%s\",\"error\":\"no pairs\"}\n", m_name);
            return;
        }
        std::printf("{\"stage\":\"%s\",\"pairs\":%zu,\"offset_min_ms\":%.1f,\"offset_max_ms\":%.1f,"
                    "\"offset_mean_ms\":%.1f}\n",
                    m_name, offsets.size(), *std::min_element(offsets.begin(), offsets.end()),
                    *std::max_element(offsets.begin(), offsets.end()),
                    std::accumulate(offsets.begin(), offsets.end(), 0.0) / double(offsets.size()));
    }

private:
    const char* m_name;
    FrameTap m_tap;
    std::mutex m_mutex;
    bool m_started = false;
    uint32_t m_origin = 0;
    bool m_flashOn = false;
    double m_lastLoud = -1e9;
    std::vector<double> m_flashes;
    std::vector<double> m_beeps;
};

} // namespace

int main(int argc, char** argv)
{
    platform::KeepFrameMemory();  // as the console's own main does
    zvbench::PreferOffscreen();
    QApplication app(argc, argv);
    ZvEncoderInterfaceBuilder::Register();  // as the console does before it makes the encoder registry
    const Options o = ParseOptions(app.arguments());
    InitLogging(argc, argv);
    if (!o.analyse.isEmpty()) {
        try {
            Report("file", o.analyse, o.fps, o.verbose, o.warmup);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }

    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString clip = work.path() + "/flash-beep.mkv";
    try {
        FlashBeepClip::Make(clip, o.width, o.height, o.fps, o.seconds + o.warmup + 30, o.period);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fflush(stdout);

    std::vector<std::unique_ptr<QProcess>> load;
    for (int i = 0; i < o.load; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25",
                  "-t", QString::number(o.seconds + o.warmup + 120), "-c:v", "libx264", "-preset", "medium",
                  "-threads", "1", "-f", "null", "-"});
        load.push_back(std::move(p));
    }

    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    const QString recordFolder = work.path() + "/record";
    QDir().mkpath(recordFolder);

    GraphSettings settings;
    settings.width = o.width;
    settings.height = o.height;
    settings.fps = o.fps;
    settings.videoBitRate = 800000;
    settings.keyFrameIntervalMs = 2000;

    PacketStamps stamps;
    FrameTap tap([&stamps](const ZvFrameHolder& p) { stamps.Add(p); });
    StageTrace channelStage("channel"), programmeStage("programme");
    QStringList recorded;
    double loadBefore = LoadAverage(), loadAfter = 0;
    double cpu = 0;
    {
        ProductionGraph graph(settings);
        graph.AddFileChannels(o.channels, {clip});
        graph.AddEncoderTap(&tap);
        graph.ChannelPlayer(1)->AddNext(channelStage.Tap());
        graph.ProgrammePlayer()->AddNext(programmeStage.Tap());
        graph.StartRecording(recordFolder);
        graph.StartPush(nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("lipsync")));
        graph.ConnectEncoder();
        graph.StartSources();
        if (!nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("lipsync"), 30000)) {
            std::fprintf(stderr, "nothing reached nginx\n");
            return 1;
        }
        const double cpu0 = CpuSeconds();
        const double total = o.seconds + o.warmup;
        QTimer queues;
        if (o.verbose) {
            // Where frames wait, once a second.
            QObject::connect(&queues, &QTimer::timeout, [&graph] {
                ZVPlayerFilter* in = graph.ChannelPlayer(1);
                ZVPlayerFilter* out = graph.ProgrammePlayer();
                std::fprintf(stderr, "queued: player-1 audio %u ms video %u ms | mix-0 %d frames | player-0 audio %u ms"
                             " video %u ms | PGM pairs %d | encoder aac %d\n",
                             in->GetAudioQueueSpan(), in->GetVideoQueueSpan(), graph.ProgrammeMix()->QueuedFrames(1),
                             out->GetAudioQueueSpan(), out->GetVideoQueueSpan(), graph.ProgrammeMixer()->PendingPairs(),
                             graph.Encoder() ? dynamic_cast<ZvEncoderFilter*>(graph.Encoder()->GetFilter())
                                                   ->PendingAudioCount()
                                             : -1);
            });
            queues.start(1000);
        }
        for (double done = 0; done < total; done += 10) {
            RunFor(int(std::min(10.0, total - done) * 1000));
            if (int(done) % 60 == 50)
                std::fprintf(stderr, "%.0f s of %.0f, load %.1f\n", done + 10, total, LoadAverage());
        }
        queues.stop();
        cpu = CpuSeconds() - cpu0;
        loadAfter = LoadAverage();
        graph.StopOutputs();
        recorded = graph.Recording() ? graph.Recording()->RecordedFiles() : QStringList();
        nginx.WaitForIdle(QStringLiteral("live"), QStringLiteral("lipsync"), 30000);
        graph.Shutdown();
    }
    for (auto& p : load) {
        p->kill();
        p->waitForFinished(5000);
    }

    const QStringList pushed = nginx.RecordedFiles(QStringLiteral("live"));
    std::printf("{\"run\":{\"seconds\":%.0f,\"size\":\"%dx%d\",\"fps\":%d,\"channels\":%d,\"extra_load\":%d,"
                "\"load_average_before\":%.1f,\"load_average_after\":%.1f,\"cpu_s_per_programme_s\":%.3f}}\n",
                o.seconds, o.width, o.height, o.fps, o.channels, o.load, loadBefore, loadAfter,
                cpu / (o.seconds + o.warmup));
    bool good = true;
    try {
        Report("clip", clip, o.fps, false);
        if (recorded.isEmpty()) {
            std::printf("{\"file\":\"mp4\",\"error\":\"no recording\"}\n");
            good = false;
        } else {
            good = Report("mp4", recorded.front(), o.fps, o.verbose, o.warmup) && good;
        }
        if (pushed.isEmpty()) {
            std::printf("{\"file\":\"nginx\",\"error\":\"nginx recorded nothing\"}\n");
            good = false;
        } else {
            good = Report("nginx", pushed.front(), o.fps, o.verbose, o.warmup) && good;
        }
    } catch (const std::exception& e) {
        std::printf("{\"error\":\"%s\"}\n", e.what());
        good = false;
    }
    ReportEncoder(stamps.Stamps(), o.fps);
    channelStage.Report(o.warmup, o.verbose);
    programmeStage.Report(o.warmup, o.verbose);
    if (!o.keep.isEmpty()) {
        QDir().mkpath(o.keep);
        // QFile::copy keeps a file already there: an earlier run's would pass for this one's.
        auto keep = [&o](const QString& from, const QString& name) {
            QFile::remove(o.keep + name);
            if (!QFile::copy(from, o.keep + name))
                std::fprintf(stderr, "could not keep %s\n", qPrintable(o.keep + name));
        };
        keep(clip, "/flash-beep.mkv");
        if (!recorded.isEmpty())
            keep(recorded.front(), "/programme.mp4");
        if (!pushed.isEmpty())
            keep(pushed.front(), "/pushed.flv");
    }
    std::printf("%s\n", good ? "lip sync and frame rate: within the aims" : "lip sync or frame rate: OUTSIDE the aims");
    return 0;
}
