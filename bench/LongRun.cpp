// A long run of the whole production: 4 file channels on the programme bus with a cut every
// minute, one shared encoder feeding a live push to a private nginx and an MP4 recording that
// splits into files, for a given time. Prints one JSON line:
//
//   rss_mb_after_warmup / rss_mb_end   resident memory once warmed up and at the end
//   rss_growth_pct                     growth between the two
//   composed_fps / pictures_composed   programme pictures composed in the measured time
//   pictures_dropped                   of those, the ones that never left the push
//   push_thinning_events               times the push queue had to drop pictures
//   av_offset_ms_start / _end          audio minus video of the pushed stream, read back from
//                                      nginx's recording: median over the flashes and beeps of
//                                      the first and the last minute
//   av_drift_ms                        end minus start
//   recorded_files                     MP4 files the recording made (split size --split-mb)
//   load_1m_start / load_1m_end        the machine's load average at both ends
//
// The channels play a test pattern that flashes white on one picture every 2 s with a 1 kHz
// beep starting at the same moment; the offset of each beep from its flash in the pushed stream
// is the audio/video offset at that moment.
//
// Usage:
//   bench_LongRun [--seconds S] [--warmup S] [--channels 1..4] [--size WxH] [--fps F]
//                 [--split-mb MB] [--cut-every S] [--window S] [--keep-push FILE.flv]
//                 [--every S]   (a progress line on standard error every S seconds: time, resident
//                                memory, pictures composed and dropped so far, thinning, load)
//   bench_LongRun --analyse FILE [--window S] [--timeline] [--flashes]   (only the offsets of a
//                 recording; --timeline adds the offset of every minute on standard error,
//                 --flashes every flash with the time since the one before and its beep's offset,
//                 to see at which moments the offset moves)
// The nginx is started here, in a temporary folder, on a free loopback port, and stopped at the
// end; its recording is read back and removed with the folder.
#include "bench/support/BenchArguments.h"
#include "bench/support/BenchRun.h"
#include "tests/e2e/ProductionGraph.h"

#include "core/ZvLogging.h"
#include "encoder/ZvEncoderInterfaceBuilder.h"
#include "framework/ZvLatencyProbe.h"
#include "platform/ZvClock.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <limits>
#include <mutex>
#include <vector>

namespace {

using zve2e::FrameTap;
using zve2e::GraphSettings;
using zve2e::ProductionGraph;
using zvbench::BenchArguments;
using zvbench::CpuSeconds;
using zvbench::LoadAverage;
using zvbench::MakeWithFfmpeg;
using zvbench::RunFor;

constexpr double kFlashPeriodS = 2.0;

struct Options {
    double seconds = 1800;
    double warmup = 60;
    int channels = 4;
    int width = 1280;
    int height = 720;
    int fps = 25;
    int splitMb = 64;
    double cutEvery = 60;
    double window = 60;
    double every = 0;  // a progress line on standard error this often (seconds), 0 for none
    QString analyse;  // only read the marks of this file
    QString keepPush; // copy nginx's recording of the push here
    bool timeline = false;  // with --analyse: the offset of every minute
    bool flashes = false;   // with --analyse: every flash, its distance from the last, its offset
};

Options ParseOptions(const QStringList& args)
{
    Options o;
    BenchArguments table("bench_LongRun [--seconds S] [--warmup S] [--channels 1..4] [--size WxH] "
                         "[--fps F] [--split-mb MB] [--cut-every S] [--window S] [--every S] "
                         "[--keep-push FILE.flv]");
    table.Double("--seconds", &o.seconds, BenchArguments::AtLeast(10));
    table.Double("--warmup", &o.warmup, BenchArguments::AtLeast(0));
    table.Int("--channels", &o.channels, 1, ProductionGraph::kMaxChannels);
    table.Size("--size", &o.width, &o.height, 64);
    table.Int("--fps", &o.fps, 5, 60);
    table.Int("--split-mb", &o.splitMb, 1, std::numeric_limits<int>::max());
    table.Double("--cut-every", &o.cutEvery, BenchArguments::AtLeast(0));
    table.Text("--keep-push", &o.keepPush);
    table.Flag("--timeline", &o.timeline);
    table.Flag("--flashes", &o.flashes);
    table.Text("--analyse", &o.analyse);
    table.Double("--window", &o.window, BenchArguments::AtLeast(10));
    table.Double("--every", &o.every, BenchArguments::AtLeast(0));
    table.Parse(args);
    return o;
}

double RssMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Two minutes of test pattern with a white picture and a 50 ms beep every 2 s.
QString MakeInput(const QString& folder, const Options& o)
{
    const QString path = folder + "/flash-beep.mp4";
    const int period = int(kFlashPeriodS * o.fps);
    const QStringList args = {
        "-hide_banner", "-nostdin", "-v", "error", "-y",
        "-f", "lavfi", "-i",
        QStringLiteral("testsrc2=s=%1x%2:r=%3:d=120,drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:"
                       "enable='eq(mod(n\\,%4)\\,0)'")
            .arg(o.width).arg(o.height).arg(o.fps).arg(period),
        "-f", "lavfi", "-i",
        QStringLiteral("aevalsrc=exprs='if(lt(mod(t\\,%1)\\,0.05)\\,0.8*sin(2*PI*1000*t)\\,0)':s=48000:d=120")
            .arg(kFlashPeriodS),
        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", QString::number(o.fps),
        "-c:a", "aac", "-ar", "48000", "-ac", "2", path};
    MakeWithFfmpeg(args);
    return path;
}

// A private nginx with the RTMP module recording everything published to "live".
class PrivateNginx {
public:
    explicit PrivateNginx(const QString& folder) : m_folder(folder)
    {
        QDir().mkpath(RecordFolder());
        QDir().mkpath(folder + "/tmp");
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        QFile conf(folder + "/nginx.conf");
        conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QTextStream s(&conf);
        s << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
          << "pid " << folder << "/nginx.pid;\nlock_file " << folder << "/nginx.lock;\n"
          << "error_log " << folder << "/error.log warn;\n"
          << "load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
          << "events { worker_connections 64; }\n"
          << "rtmp { server { listen 127.0.0.1:" << m_port << "; chunk_size 4096;\n"
          << "  application live { live on; record all; record_path " << RecordFolder()
          << "; record_unique on; } } }\n";
        s.flush();
        conf.close();
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start("/usr/sbin/nginx", {"-p", folder + "/", "-c", folder + "/nginx.conf", "-e",
                                            folder + "/error.log"});
        if (!m_process.waitForStarted(10000)) {
            std::fprintf(stderr, "nginx did not start\n");
            std::exit(1);
        }
        for (int waited = 0;; waited += 50) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200))
                break;
            if (waited > 10000) {
                std::fprintf(stderr, "nginx does not listen on %d\n", m_port);
                std::exit(1);
            }
            RunFor(50);
        }
    }
    ~PrivateNginx() { Stop(); }

    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString Url(const QString& stream) const { return QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(m_port).arg(stream); }
    QString RecordFolder() const { return m_folder + "/record"; }
    QStringList Recordings() const
    {
        QStringList out;
        for (const QString& name : QDir(RecordFolder()).entryList({"*.flv"}, QDir::Files, QDir::Name))
            out << RecordFolder() + "/" + name;
        return out;
    }

private:
    QString m_folder;
    quint16 m_port = 0;
    QProcess m_process;
};

// Programme pictures against the pictures the push sent, counted while measuring. The push sends
// its pictures in the order they were composed, so a sent picture settles every composed one
// before it: reached when it is the same, dropped when it was skipped.
class DropCounter {
public:
    void Composed(uint32_t ts)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bCounting) {
            m_waiting.push_back(ts);
            ++m_composed;
        }
    }
    void Sent(const CFrameHolder& packet)
    {
        if (packet.m_iMediaType != ZV_MEDIA_VIDEO)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint32_t ts = packet.m_uiTimestamp;
        while (!m_waiting.empty() && int32_t(m_waiting.front() - ts) < 0) {
            m_waiting.pop_front();
            ++m_dropped;
        }
        if (!m_waiting.empty() && m_waiting.front() == ts)
            m_waiting.pop_front();
    }
    void SetCounting(bool on)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bCounting = on;
    }
    // Composed while counting; dropped including those still unsent at the end.
    std::pair<int64_t, int64_t> Totals()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_composed, m_dropped + int64_t(m_waiting.size())};
    }

private:
    std::mutex m_mutex;
    bool m_bCounting = false;
    std::deque<uint32_t> m_waiting;
    int64_t m_composed = 0;
    int64_t m_dropped = 0;
};

void PacketSent(void* context, const CFrameHolder& packet)
{
    static_cast<DropCounter*>(context)->Sent(packet);
}

// Flash and beep times (seconds) of a stretch of a recording.
struct Marks {
    std::vector<double> flashes;
    std::vector<double> beeps;
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return std::nan("");
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Reads the recording once from its start; decodes pictures and sound only inside the windows
// [0, window) and [duration - window, duration) of its time line.
bool ReadMarks(const QString& path, double window, Marks& start, Marks& end, double& duration)
{
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return false;
    avformat_find_stream_info(fmt, nullptr);
    // The file was written to the end: its last time stamp, found in a first pass over the packets.
    int64_t firstMs = -1, lastMs = 0;
    {
        AVPacket* p = av_packet_alloc();
        while (av_read_frame(fmt, p) >= 0) {
            const AVStream* st = fmt->streams[p->stream_index];
            if (p->pts != AV_NOPTS_VALUE) {
                const int64_t ms = av_rescale_q(p->pts, st->time_base, AVRational{1, 1000});
                if (firstMs < 0 || ms < firstMs)
                    firstMs = ms;
                lastMs = std::max(lastMs, ms);
            }
            av_packet_unref(p);
        }
        av_packet_free(&p);
    }
    duration = (lastMs - std::max<int64_t>(firstMs, 0)) / 1000.0;
    avformat_close_input(&fmt);
    if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return false;
    avformat_find_stream_info(fmt, nullptr);

    const int vi = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int ai = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (vi < 0 || ai < 0) {
        avformat_close_input(&fmt);
        return false;
    }
    auto open = [&](int index) {
        const AVCodec* codec = avcodec_find_decoder(fmt->streams[index]->codecpar->codec_id);
        AVCodecContext* c = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(c, fmt->streams[index]->codecpar);
        c->thread_count = 2;
        avcodec_open2(c, codec, nullptr);
        return c;
    };
    AVCodecContext* vdec = open(vi);
    AVCodecContext* adec = open(ai);
    const double t0 = std::max<int64_t>(firstMs, 0) / 1000.0;
    const double endFrom = t0 + duration - window;
    auto windowOf = [&](double t) -> Marks* {
        if (t - t0 < window)
            return &start;
        if (t >= endFrom)
            return &end;
        return nullptr;
    };

    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool videoOn = false;      // decoding pictures (from a key picture inside a window)
    bool lastWasFlash = false;
    int quietMs = 1000;        // sound below the beep level just before
    while (av_read_frame(fmt, pkt) >= 0) {
        const AVStream* st = fmt->streams[pkt->stream_index];
        const double t = pkt->pts == AV_NOPTS_VALUE ? -1 : pkt->pts * av_q2d(st->time_base);
        Marks* marks = t >= 0 ? windowOf(t) : nullptr;
        if (pkt->stream_index == vi) {
            if (!marks) {
                if (videoOn)
                    avcodec_flush_buffers(vdec);
                videoOn = false;
            } else if (videoOn || (pkt->flags & AV_PKT_FLAG_KEY)) {
                videoOn = true;
                avcodec_send_packet(vdec, pkt);
                while (avcodec_receive_frame(vdec, frame) == 0) {
                    const int64_t pts = frame->best_effort_timestamp;
                    const double ft = pts == AV_NOPTS_VALUE ? t : pts * av_q2d(st->time_base);
                    // Mean brightness of every 8th sample of every 8th row.
                    int64_t sum = 0, n = 0;
                    for (int y = 0; y < frame->height; y += 8)
                        for (int x = 0; x < frame->width; x += 8, ++n)
                            sum += frame->data[0][y * frame->linesize[0] + x];
                    const bool flash = n > 0 && sum / n > 200;
                    Marks* fm = windowOf(ft);
                    if (flash && !lastWasFlash && fm)
                        fm->flashes.push_back(ft);
                    lastWasFlash = flash;
                }
            }
        } else if (pkt->stream_index == ai && marks) {
            avcodec_send_packet(adec, pkt);
            while (avcodec_receive_frame(adec, frame) == 0) {
                const int64_t pts = frame->best_effort_timestamp;
                const double ft = pts == AV_NOPTS_VALUE ? t : pts * av_q2d(st->time_base);
                const int rate = frame->sample_rate > 0 ? frame->sample_rate : 48000;
                const int block = rate / 1000;
                const auto* left = reinterpret_cast<const float*>(frame->extended_data[0]);
                if (frame->format != AV_SAMPLE_FMT_FLTP)
                    continue;
                for (int b = 0; b + block <= frame->nb_samples; b += block) {
                    double energy = 0;
                    for (int i = b; i < b + block; ++i)
                        energy += double(left[i]) * left[i];
                    const double rms = std::sqrt(energy / block);
                    // The mix lowers the level (about -14 dB full scale here): thresholds well below it.
                    if (rms > 0.03 && quietMs >= 300) {
                        if (Marks* am = windowOf(ft + double(b) / rate))
                            am->beeps.push_back(ft + double(b) / rate);
                    }
                    quietMs = rms < 0.01 ? quietMs + 1 : 0;
                }
            }
        }
        av_packet_unref(pkt);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&vdec);
    avcodec_free_context(&adec);
    avformat_close_input(&fmt);
    return true;
}

// Audio minus video of every flash that has a beep within half a period; median in ms.
double OffsetMs(const Marks& m, int* pairs)
{
    std::vector<double> offsets;
    for (double f : m.flashes) {
        double best = 1e9;
        for (double b : m.beeps)
            if (std::fabs(b - f) < std::fabs(best))
                best = b - f;
        if (std::fabs(best) < kFlashPeriodS / 2)
            offsets.push_back(best * 1000);
    }
    *pairs = int(offsets.size());
    return Median(offsets);
}

// Every flash on standard error: its time, the time since the flash before (2 s but where the
// picture jumped: a cut between channels out of step, a file starting again) and the offset of
// its nearest beep.
void PrintFlashes(const Marks& m)
{
    double previous = std::nan("");
    for (double f : m.flashes) {
        double best = 1e9;
        for (double b : m.beeps)
            if (std::fabs(b - f) < std::fabs(best))
                best = b - f;
        std::fprintf(stderr, "flash %9.3f s  after %7.3f s  offset %7.1f ms\n", f, f - previous,
                     std::fabs(best) < kFlashPeriodS / 2 ? best * 1000 : std::nan(""));
        previous = f;
    }
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::PreferOffscreen();
    QApplication app(argc, argv);
    const Options o = ParseOptions(app.arguments());
    InitLogging(argc, argv);
    ZvEncoderInterfaceBuilder::Register();  // as the console does before it makes the encoder registry

    if (!o.analyse.isEmpty()) {
        Marks start, end;
        double duration = 0;
        int pairsStart = 0, pairsEnd = 0;
        if (!ReadMarks(o.analyse, o.window, start, end, duration))
            return 1;
        const double a = OffsetMs(start, &pairsStart);
        const double b = OffsetMs(end, &pairsEnd);
        // With --timeline: the offset of every minute of the whole recording on standard error.
        if (o.timeline || o.flashes) {
            Marks all, none;
            double total = 0;
            ReadMarks(o.analyse, 1e9, all, none, total);
            if (o.flashes)
                PrintFlashes(all);
            const double t0 = all.flashes.empty() ? 0 : all.flashes.front();
            for (double from = t0; o.timeline && from < t0 + total; from += 60) {
                Marks minute;
                for (double f : all.flashes)
                    if (f >= from && f < from + 60)
                        minute.flashes.push_back(f);
                for (double beep : all.beeps)
                    if (beep >= from - 1 && beep < from + 61)
                        minute.beeps.push_back(beep);
                int pairs = 0;
                const double offset = OffsetMs(minute, &pairs);
                std::fprintf(stderr, "minute %3d: offset %7.1f ms (%d pairs)\n", int((from - t0) / 60), offset, pairs);
            }
        }
        std::printf("{\"seconds\":%.1f,\"flashes\":[%zu,%zu],\"beeps\":[%zu,%zu],\"av_offset_ms_start\":%.1f,"
                    "\"av_offset_ms_end\":%.1f,\"av_pairs_start\":%d,\"av_pairs_end\":%d}\n",
                    duration, start.flashes.size(), end.flashes.size(), start.beeps.size(), end.beeps.size(), a, b,
                    pairsStart, pairsEnd);
        return 0;
    }

    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString input = MakeInput(work.path(), o);
    const QString recordFolder = work.path() + "/record";
    QDir().mkpath(recordFolder);
    PrivateNginx nginx(work.path() + "/nginx");

    GraphSettings settings;
    settings.width = o.width;
    settings.height = o.height;
    settings.fps = o.fps;
    settings.videoBitRate = int(std::min<double>(8e6, 0.08 * o.width * o.height * o.fps));
    settings.keyFrameIntervalMs = 2000;

    DropCounter drops;
    const ZvLatencyProbe::Observer observer{&PacketSent, &drops};
    ZvLatencyProbe::SetPacketSentObserver(&observer);
    std::atomic<int> thinning{0};
    QObject context;
    QObject::connect(EventManager::instance(), &EventManager::BeginLostData, &context,
                     [&thinning](bool lost) { thinning += lost ? 1 : 0; }, Qt::DirectConnection);

    double rssWarm = 0, rssEnd = 0, cpu = 0, wall = 0;
    const double loadStart = LoadAverage();
    QStringList recorded;
    {
        FrameTap composed([&drops](const ZvFrameHolder& f) {
            if (f->m_iMediaType == ZV_MEDIA_VIDEO)
                drops.Composed(f->m_uiTimestamp);
        });
        ProductionGraph graph(settings);
        graph.AddFileChannels(o.channels, {input});
        graph.ProgrammeMixer()->AddNext(&composed);
        graph.StartRecording(recordFolder, ZvRecOutFilter::kMp4, uint64_t(o.splitMb) * 1024 * 1024);
        graph.StartPush(nginx.Url("longrun"));
        graph.ConnectEncoder();
        graph.StartSources();

        QTimer restart;
        QObject::connect(&restart, &QTimer::timeout, [&graph] { graph.RestartFinishedSources(); });
        restart.start(200);
        QTimer cut;
        QObject::connect(&cut, &QTimer::timeout, [&graph, &o] {
            const int p = graph.Config()->m_iPGMIndex.load();
            graph.CutToProgramme(p % o.channels + 1);
        });
        if (o.cutEvery > 0 && o.channels > 1)
            cut.start(int(o.cutEvery * 1000));
        QTimer progress;
        const auto began = std::chrono::steady_clock::now();
        QObject::connect(&progress, &QTimer::timeout, [&drops, &thinning, began] {
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            const auto sofar = drops.Totals();
            std::fprintf(stderr, "t=%.0fs rss_mb=%.1f composed=%lld unsent=%lld thinning=%d load=%.2f\n", t,
                         RssMb(), static_cast<long long>(sofar.first), static_cast<long long>(sofar.second),
                         thinning.load(), LoadAverage());
        });
        if (o.every > 0)
            progress.start(int(o.every * 1000));

        RunFor(int(o.warmup * 1000));
        rssWarm = RssMb();
        drops.SetCounting(true);
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        RunFor(int(o.seconds * 1000));
        drops.SetCounting(false);
        cpu = CpuSeconds() - cpu0;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        rssEnd = RssMb();
        RunFor(3000);  // the last pictures on their way out

        cut.stop();
        restart.stop();
        graph.StopOutputs();
        if (graph.Recording())
            recorded = graph.Recording()->RecordedFiles();
        graph.Shutdown();
    }
    ZvLatencyProbe::SetPacketSentObserver(nullptr);
    const double loadEnd = LoadAverage();
    RunFor(2000);  // nginx closes the recording of the ended publish
    nginx.Stop();

    Marks start, end;
    double pushedS = 0;
    const QStringList pushed = nginx.Recordings();
    int pairsStart = 0, pairsEnd = 0;
    double offsetStart = std::nan(""), offsetEnd = std::nan("");
    if (!pushed.isEmpty() && ReadMarks(pushed.back(), o.window, start, end, pushedS)) {
        offsetStart = OffsetMs(start, &pairsStart);
        offsetEnd = OffsetMs(end, &pairsEnd);
    } else {
        std::fprintf(stderr, "no readable recording of the push\n");
    }
    const auto totals = drops.Totals();
    if (!o.keepPush.isEmpty() && !pushed.isEmpty()) {
        QFile::remove(o.keepPush);
        QFile::copy(pushed.back(), o.keepPush);
    }

    std::printf("{\"seconds\":%.1f,\"channels\":%d,\"width\":%d,\"height\":%d,\"fps\":%d,"
                "\"video_bitrate\":%d,\"rss_mb_after_warmup\":%.1f,\"rss_mb_end\":%.1f,"
                "\"rss_growth_pct\":%.2f,\"composed_fps\":%.2f,\"pictures_composed\":%lld,\"pictures_dropped\":%lld,"
                "\"push_thinning_events\":%d,\"av_offset_ms_start\":%.1f,\"av_offset_ms_end\":%.1f,"
                "\"av_drift_ms\":%.1f,\"av_pairs_start\":%d,\"av_pairs_end\":%d,\"pushed_seconds\":%.1f,"
                "\"push_recordings\":%d,\"recorded_files\":%d,\"cpu_s_per_s\":%.2f,"
                "\"load_1m_start\":%.2f,\"load_1m_end\":%.2f}\n",
                wall, o.channels, o.width, o.height, o.fps, settings.videoBitRate, rssWarm, rssEnd,
                rssWarm > 0 ? (rssEnd - rssWarm) * 100 / rssWarm : 0.0, wall > 0 ? totals.first / wall : 0.0,
                static_cast<long long>(totals.first),
                static_cast<long long>(totals.second), thinning.load(), offsetStart, offsetEnd,
                offsetEnd - offsetStart, pairsStart, pairsEnd, pushedS, int(pushed.size()), int(recorded.size()),
                wall > 0 ? cpu / wall : 0.0, loadStart, loadEnd);
    return 0;
}
