// End-to-end throughput and latency of the production graph: N file channels (1 to 4) feed the
// programme bus (PGM-0, mix-0, player-0), one shared encoder feeds a live push and/or a recording,
// for a chosen time at a chosen picture size and frame rate. Prints one JSON line:
//
//   composed_fps / encoded_fps    programme pictures composed by PGM-0 and encoded, per second
//   frames_dropped               pictures composed in the window that never left the end point
//                                (the push when there is one, else the encoder)
//   frames_missed                pictures the programme clock should have made but did not
//   cpu_s_per_programme_s        CPU seconds (user + system, whole process) per programme second
//   peak_rss_mb                  peak resident memory of the process
//   latency_ms_median / _p95     from a picture entering its channel's input filter to the first
//                                packet made from it leaving the end point
//   channel_player_ms_median     of that: input filter to the channel player's release
//   programme_to_encoded_ms_median  of that: programme picture made to its packet leaving the encoder
//   reference_cpu_s_per_programme_s / reference_peak_rss_mb   the same figures of one plain ffmpeg
//                                doing the same work (bench/reference, run right after the console
//                                on the same inputs, size, rate, bit rate and key interval)
//   cpu_ratio / rss_ratio         console over reference
//
// Usage:
//   bench_EndToEnd [--channels N] [--size WxH] [--fps F] [--seconds S] [--warmup S]
//                  [--push rtmp://host:port/app/stream] [--record FILE.mp4|.flv|.mkv|.ts|FOLDER]
//                  [--bitrate BIT/S] [--input FILE]... [--no-reference]
// Without --input a test-pattern file with a tone is made with the ffmpeg tool (as long as the
// run) and played by every channel; a channel whose file ends plays it again from the start. At
// least one of --push and --record is needed.
//
// Push to a private server only, e.g. an nginx of its own in a temporary folder D, started with
// `nginx -p D/ -c D/nginx.conf` and stopped by its pid, with a D/nginx.conf such as:
//   daemon off; master_process off; worker_processes 1; pid D/nginx.pid; error_log D/error.log;
//   load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;
//   events { worker_connections 256; }
//   rtmp { server { listen 127.0.0.1:19935; chunk_size 4096;
//     application live { live on; record all; record_path D/rec; record_unique on; } } }
// then --push rtmp://127.0.0.1:19935/live/bench.
#include "bench/support/BenchArguments.h"
#include "bench/support/BenchRun.h"
#include "encoder/ZvEncoderInterfaceBuilder.h"
#include "tests/e2e/ProductionGraph.h"

#include "core/ZvLogging.h"
#include "framework/ZvFrameBufferPool.h"
#include "framework/ZvLatencyProbe.h"
#include "platform/ZvClock.h"
#include "platform/ZvFrameMemory.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace {

using zve2e::FrameTap;
using zve2e::GraphSettings;
using zve2e::ProductionGraph;
using zvbench::BenchArguments;
using zvbench::CpuSeconds;
using zvbench::MakeWithFfmpeg;
using zvbench::RunFor;

struct Options {
    int channels = 4;
    int width = 1280;
    int height = 720;
    int fps = 25;
    double seconds = 20;
    double warmup = 3;
    QString pushUrl;
    QString recordPath;
    int bitRate = 0;  // 0: about 0.1 bit per pixel
    QStringList inputs;
    bool reference = true;
};

Options ParseOptions(const QStringList& args)
{
    Options o;
    BenchArguments table("bench_EndToEnd [--channels 1..4] [--size WxH] [--fps F] [--seconds S] "
                         "[--warmup S] [--push URL] [--record FILE|FOLDER] [--bitrate BIT/S] [--input FILE]... "
                         "[--no-reference]");
    table.Int("--channels", &o.channels, 1, ProductionGraph::kMaxChannels);
    table.Size("--size", &o.width, &o.height, 16);
    table.Int("--fps", &o.fps, 1, 60);
    table.Double("--seconds", &o.seconds, BenchArguments::Above(0));
    table.Double("--warmup", &o.warmup, BenchArguments::AtLeast(0));
    table.Text("--push", &o.pushUrl);
    table.Text("--record", &o.recordPath);
    table.Int("--bitrate", &o.bitRate, 1, std::numeric_limits<int>::max());
    table.Texts("--input", &o.inputs);
    table.Flag("--no-reference", &o.reference, false);
    table.Parse(args);
    if (o.pushUrl.isEmpty() && o.recordPath.isEmpty())
        table.Fail("give --push, --record or both");
    if (o.bitRate == 0)
        o.bitRate = int(std::min<double>(20e6, 0.1 * o.width * o.height * o.fps));
    return o;
}

// A test pattern with a frame counter and a tone, made with the ffmpeg tool.
QString MakeInput(const QString& folder, const Options& o, double seconds)
{
    const QString path = folder + "/input.mp4";
    const QString size = QStringLiteral("%1x%2").arg(o.width).arg(o.height);
    const QStringList args = {
        "-hide_banner", "-nostdin", "-v", "error", "-y",
        "-f", "lavfi", "-i", QStringLiteral("testsrc2=s=%1:r=%2:d=%3").arg(size).arg(o.fps).arg(seconds),
        "-f", "lavfi", "-i", QStringLiteral("sine=f=440:r=48000:d=%1").arg(seconds),
        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", QString::number(o.fps * 2),
        "-c:a", "aac", "-ar", "48000", "-ac", "2", path};
    MakeWithFfmpeg(args);
    return path;
}

int ContainerOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "flv")
        return ZvRecOutFilter::kFlv;
    if (suffix == "mkv")
        return ZvRecOutFilter::kMatroska;
    if (suffix == "ts")
        return ZvRecOutFilter::kMpegTs;
    return ZvRecOutFilter::kMp4;
}

int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double PeakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;  // kB on Linux
}

bool NotLater(uint32_t a, uint32_t b)
{
    return int32_t(a - b) <= 0;
}

// What the taps and the push report, and the latency bookkeeping. Called on the graph's threads.
//
// A channel's player releases its pictures in the order its input filter received them, and
// stamps each with the clock as it hands it to PGM-0 (and to the tap after PGM-0 in its list).
// PGM-0 stamps each programme picture with the clock reading of the snapshot it was made from,
// and that stamp travels with the picture through player-0 and the encoder to the packet. So a
// packet stamped S was made from the newest picture the programme channel's player released at
// or before S, and that picture entered the input filter at the time noted for it.
class Measurements {
public:
    explicit Measurements(bool endAtPush) : m_bEndAtPush(endAtPush) {}

    void PictureEntered(int channel)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& entered = m_entered[channel];
        entered.push_back({NowUs(), platform::timeGetTime()});
        if (entered.size() > 4096)
            entered.clear();  // a player that releases nothing; start again
    }

    void PictureReleased(int channel, uint32_t ts)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& entered = m_entered[channel];
        if (entered.empty())
            return;
        auto& released = m_released[channel];
        released.push_back({ts, entered.front().us});
        if (m_bMeasuring)
            m_queuedMs.push_back(double(int32_t(ts - entered.front().ms)));
        entered.pop_front();
        while (released.size() > 512)
            released.pop_front();
    }

    void Composed(uint32_t ts)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_composed.push_back(ts);
    }

    void Encoded(const CFrameHolder& packet)
    {
        if (packet.m_iMediaType != ZV_MEDIA_VIDEO)
            return;
        const uint32_t now = platform::timeGetTime();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_encoded.push_back(packet.m_uiTimestamp);
        if (m_bMeasuring)
            m_encodedAfterMs.push_back(double(int32_t(now - packet.m_uiTimestamp)));
        if (!m_bEndAtPush)
            EndPointLocked(packet.m_uiTimestamp);
    }

    void Sent(const CFrameHolder& packet)
    {
        if (packet.m_iMediaType != ZV_MEDIA_VIDEO)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.push_back(packet.m_uiTimestamp);
        if (m_bEndAtPush)
            EndPointLocked(packet.m_uiTimestamp);
    }

    void SetMeasuring(bool on) { m_bMeasuring = on; }

    size_t EndPointCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bEndAtPush ? m_sent.size() : m_encoded.size();
    }

    struct Result {
        size_t composed = 0;
        size_t encoded = 0;
        size_t reached = 0;
        size_t dropped = 0;
        std::vector<double> latencyMs;
        std::vector<double> queuedMs;
        std::vector<double> encodedAfterMs;
    };

    // Counts over the pictures stamped in [from, to).
    Result Window(uint32_t from, uint32_t to)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto inWindow = [&](uint32_t ts) { return NotLater(from, ts) && !NotLater(to, ts); };
        Result r;
        const std::vector<uint32_t>& end = m_bEndAtPush ? m_sent : m_encoded;
        const std::unordered_set<uint32_t> reached(end.begin(), end.end());
        for (uint32_t ts : m_composed) {
            if (!inWindow(ts))
                continue;
            ++r.composed;
            if (reached.count(ts))
                ++r.reached;
            else
                ++r.dropped;
        }
        r.encoded = size_t(std::count_if(m_encoded.begin(), m_encoded.end(), inWindow));
        r.latencyMs = m_latencyMs;
        r.queuedMs = m_queuedMs;
        r.encodedAfterMs = m_encodedAfterMs;
        return r;
    }

private:
    struct Release {
        uint32_t ts;
        int64_t enteredUs;
    };

    void EndPointLocked(uint32_t ts)
    {
        if (!m_bMeasuring)
            return;
        ZvMainConfiguration* config = main_configuration();
        if (!config)
            return;
        auto it = m_released.find(config->m_iPGMIndex.load());
        if (it == m_released.end())
            return;
        const Release* source = nullptr;
        for (auto r = it->second.rbegin(); r != it->second.rend(); ++r)
            if (NotLater(r->ts, ts)) {
                source = &*r;
                break;
            }
        if (!source || source->enteredUs <= m_lastSourceUs)
            return;  // a picture already counted, made again by the programme clock
        m_lastSourceUs = source->enteredUs;
        m_latencyMs.push_back((NowUs() - source->enteredUs) / 1000.0);
    }

    const bool m_bEndAtPush;
    std::atomic<bool> m_bMeasuring{false};
    std::mutex m_mutex;  // guards everything below
    struct Entry {
        int64_t us;   // steady clock
        uint32_t ms;  // the graph's millisecond clock
    };
    std::map<int, std::deque<Entry>> m_entered;
    std::vector<double> m_queuedMs;  // input filter to the channel player's release
    std::vector<double> m_encodedAfterMs;  // programme snapshot to the encoder's packet
    std::map<int, std::deque<Release>> m_released;
    std::vector<uint32_t> m_composed;
    std::vector<uint32_t> m_encoded;
    std::vector<uint32_t> m_sent;
    std::vector<double> m_latencyMs;
    int64_t m_lastSourceUs = 0;
};

void PacketSent(void* context, const CFrameHolder& packet)
{
    static_cast<Measurements*>(context)->Sent(packet);
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return std::nan("");
    std::sort(v.begin(), v.end());
    const size_t k = size_t(std::ceil(p * double(v.size()))) - (p > 0 ? 1 : 0);
    return v[std::min(k, v.size() - 1)];
}

// One plain ffmpeg doing the same work (bench/reference): its JSON line, empty when it failed.
QByteArray RunReference(const Options& o, const QStringList& inputs, int keyFrameIntervalMs)
{
    QStringList args;
    for (int i = 0; i < o.channels; ++i)
        args << "--input" << inputs[i % inputs.size()];
    args << "--size" << QStringLiteral("%1x%2").arg(o.width).arg(o.height) << "--fps" << QString::number(o.fps)
         << "--seconds" << QString::number(o.seconds) << "--bitrate" << QString::number(o.bitRate) << "--keyint-ms"
         << QString::number(keyFrameIntervalMs) << "--audio-bitrate" << QString::number(GraphSettings().audioBitRate);
    QProcess reference;
    reference.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reference.start(QStringLiteral(ZV_BENCH_DIR "/reference"), args);
    if (!reference.waitForFinished(int(o.seconds * 10000) + 120000) || reference.exitCode() != 0)
        return {};
    return reference.readAllStandardOutput().trimmed();
}

// The number after "key": in a one-line JSON object; NaN when absent.
double JsonNumber(const QByteArray& json, const char* key)
{
    const QByteArray pattern = QByteArray("\"") + key + "\":";
    const int at = json.indexOf(pattern);
    if (at < 0)
        return std::nan("");
    bool ok = false;
    const QByteArray rest = json.mid(at + pattern.size());
    int end = 0;
    while (end < rest.size() && (std::isdigit(uchar(rest[end])) || rest[end] == '.' || rest[end] == '-'))
        ++end;
    const double v = rest.left(end).toDouble(&ok);
    return ok ? v : std::nan("");
}

} // namespace

int main(int argc, char** argv)
{
    platform::KeepFrameMemory();  // as the console's own main does
    zvbench::PreferOffscreen();
    QApplication app(argc, argv);
    ZvEncoderInterfaceBuilder::Register();  // as the console does before it makes the encoder registry
    const Options o = ParseOptions(app.arguments());
    InitLogging(argc, argv);

    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    QStringList inputs = o.inputs;
    if (inputs.isEmpty())
        inputs << MakeInput(work.path(), o, o.seconds + o.warmup + 8);

    GraphSettings settings;
    settings.width = o.width;
    settings.height = o.height;
    settings.fps = o.fps;
    settings.videoBitRate = o.bitRate;
    settings.keyFrameIntervalMs = 2000;

    const bool push = !o.pushUrl.isEmpty();
    Measurements measurements(push);
    const ZvLatencyProbe::Observer observer{&PacketSent, &measurements};
    if (push)
        ZvLatencyProbe::SetPacketSentObserver(&observer);

    QString recordFolder;
    QString recordFile;
    int container = ZvRecOutFilter::kMp4;
    if (!o.recordPath.isEmpty()) {
        if (QFileInfo(o.recordPath).isDir() || QFileInfo(o.recordPath).suffix().isEmpty()) {
            recordFolder = o.recordPath;
            QDir().mkpath(recordFolder);
        } else {
            recordFile = QFileInfo(o.recordPath).absoluteFilePath();
            QDir().mkpath(QFileInfo(recordFile).absolutePath());
            recordFolder = work.path() + "/record";
            QDir().mkpath(recordFolder);
            container = ContainerOf(recordFile);
        }
    }

    QStringList recorded;
    Measurements::Result result;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double loadAverage = std::nan("");
    {
        std::vector<std::unique_ptr<FrameTap>> taps;  // outlive the graph that delivers to them
        ProductionGraph graph(settings);
        graph.AddFileChannels(o.channels, inputs);
        for (int i = 1; i <= o.channels; ++i) {
            auto entered = std::make_unique<FrameTap>([&measurements, i](const ZvFrameHolder& f) {
                if (f->m_iMediaType == ZV_MEDIA_VIDEO)
                    measurements.PictureEntered(i);
            });
            graph.ChannelInput(i)->AddNext(entered.get());
            taps.push_back(std::move(entered));
        }
        for (int i = 1; i <= o.channels; ++i) {
            // After PGM-0 in the player's list: it sees the picture as PGM-0 got it.
            auto released = std::make_unique<FrameTap>([&measurements, i](const ZvFrameHolder& f) {
                if (f->m_iMediaType == ZV_MEDIA_VIDEO)
                    measurements.PictureReleased(i, f->m_uiTimestamp);
            });
            graph.ChannelPlayer(i)->AddNext(released.get());
            taps.push_back(std::move(released));
        }
        auto composed = std::make_unique<FrameTap>([&measurements](const ZvFrameHolder& f) {
            if (f->m_iMediaType == ZV_MEDIA_VIDEO)
                measurements.Composed(f->m_uiTimestamp);
        });
        graph.ProgrammeMixer()->AddNext(composed.get());
        taps.push_back(std::move(composed));
        auto encoded = std::make_unique<FrameTap>([&measurements](const ZvFrameHolder& f) { measurements.Encoded(*f); });
        graph.AddEncoderTap(encoded.get());
        taps.push_back(std::move(encoded));
        if (!recordFolder.isEmpty())
            graph.StartRecording(recordFolder, container);
        if (push)
            graph.StartPush(o.pushUrl);
        graph.ConnectEncoder();
        graph.StartSources();

        QTimer restart;
        QObject::connect(&restart, &QTimer::timeout, [&graph] { graph.RestartFinishedSources(); });
        restart.start(200);

        // Warm up until packets reach the end point, then for the warm-up time.
        for (int waited = 0; measurements.EndPointCount() == 0; waited += 100) {
            if (waited > 30000) {
                std::fprintf(stderr, "no packet reached the %s within 30 s\n", push ? "push" : "encoder");
                return 1;
            }
            RunFor(100);
        }
        RunFor(int(o.warmup * 1000));

        measurements.SetMeasuring(true);
        const uint32_t from = platform::timeGetTime();
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        RunFor(int(o.seconds * 1000));
        const uint32_t to = platform::timeGetTime();
        cpuSeconds = CpuSeconds() - cpu0;
        loadAverage = zvbench::LoadAverage();
        wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        measurements.SetMeasuring(false);
        RunFor(2000);  // pictures of the window still on their way

        restart.stop();
        graph.StopOutputs();
        result = measurements.Window(from, to);
        if (graph.Recording())
            recorded = graph.Recording()->RecordedFiles();
        graph.Shutdown();
    }
    ZvLatencyProbe::SetPacketSentObserver(nullptr);

    if (!recordFile.isEmpty() && !recorded.isEmpty()) {
        QFile::remove(recordFile);
        if (!QFile::rename(recorded.front(), recordFile) && !QFile::copy(recorded.front(), recordFile))
            std::fprintf(stderr, "could not move the recording to %s\n", qPrintable(recordFile));
        recorded.front() = recordFile;
    }

    // The programme time the console produced in the window: its encoded pictures.
    const double programmeSeconds = result.encoded > 0 ? double(result.encoded) / o.fps : wallSeconds;
    const double cpuPerProgramme = cpuSeconds / programmeSeconds;
    const double peakRss = PeakRssMb();
    double referenceCpu = std::nan(""), referenceRss = std::nan("");
    if (o.reference) {
        // The reference runs as ffmpeg runs on its own: without the console's memory settings,
        // which a child would inherit (huge pages off).
        prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
        const QByteArray line = RunReference(o, inputs, settings.keyFrameIntervalMs);
        if (line.isEmpty()) {
            std::fprintf(stderr, "bench/reference did not run\n");
        } else {
            std::fprintf(stderr, "%s\n", line.constData());
            referenceCpu = JsonNumber(line, "cpu_s_per_programme_s");
            referenceRss = JsonNumber(line, "peak_rss_mb");
        }
    }

    const double expected = wallSeconds * o.fps;
    std::printf("{\"channels\":%d,\"width\":%d,\"height\":%d,\"fps\":%d,\"seconds\":%.2f,\"push\":%s,"
                "\"record\":%s,\"video_bitrate\":%d,\"composed_fps\":%.2f,\"encoded_fps\":%.2f,"
                "\"frames_composed\":%zu,\"frames_dropped\":%zu,\"frames_missed\":%ld,"
                "\"cpu_s_per_programme_s\":%.3f,\"peak_rss_mb\":%.1f,\"latency_end_point\":\"%s\","
                "\"latency_samples\":%zu,\"latency_ms_median\":%.1f,\"latency_ms_p95\":%.1f,"
                "\"channel_player_ms_median\":%.1f,\"programme_to_encoded_ms_median\":%.1f,"
                "\"reference_cpu_s_per_programme_s\":%.3f,\"reference_peak_rss_mb\":%.1f,\"cpu_ratio\":%.3f,"
                "\"rss_ratio\":%.3f,\"load_average\":%.1f}\n",
                o.channels, o.width, o.height, o.fps, wallSeconds, push ? "true" : "false",
                recorded.isEmpty() ? "false" : "true", o.bitRate, result.composed / wallSeconds,
                result.encoded / wallSeconds, result.composed, result.dropped,
                std::max(0L, long(std::lround(expected)) - long(result.composed)), cpuPerProgramme, peakRss,
                push ? "push" : "encoder", result.latencyMs.size(), Percentile(result.latencyMs, 0.5),
                Percentile(result.latencyMs, 0.95), Percentile(result.queuedMs, 0.5),
                Percentile(result.encodedAfterMs, 0.5), referenceCpu, referenceRss, cpuPerProgramme / referenceCpu,
                peakRss / referenceRss, loadAverage);
    for (const QString& f : recorded)
        std::fprintf(stderr, "recorded %s\n", qPrintable(f));
    // What of the peak is pictures: the picture arrays alive at once at most (queues, mixers,
    // encoder input), beside the codecs' own memory and the libraries.
    std::fprintf(stderr, "pictures alive at most: %.1f MB\n", ZvFrameBufferPool::PeakLiveBytes() / 1048576.0);
    return 0;
}
