// What delayed live costs: the disk-backed frame queue's write and read rates for 1080p BGRA
// pictures (8,294,400 bytes each; 25 a second need 207 MB/s), and what the delay filter holds in
// memory for 5 s of 1080p programme (pictures kept as YUV420P, plus the audio).
//
// The disk benchmarks write into a temporary folder below $ZV_BENCH_DELAY_FOLDER (default: the
// system temporary folder); what they measure is the path the delay uses, through the page cache
// (the queue flushes each frame to the kernel, it does not sync to the device).
//
//   bench_DelayStorage                        all of them
//   bench_DelayStorage --benchmark_filter=Disk
//
// Counters: "fps" frames a second the queue kept up with (compare with 25), bytes_per_second the
// data rate; for the memory benchmark "held_MB" the bytes the delay's queues hold and "rss_MB" how
// much the process grew while they filled.
#include "framework/ZvShareDiskRawFrameQueue.h"
#include "mixing/ZVDelayFilter.h"

#include "bench/QtBenchmarkMain.h"

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 25;
constexpr int kFrameMs = 1000 / kFps;
constexpr int kBgraBytes = kWidth * kHeight * 4;

QString BenchFolder()
{
    const QByteArray base = qgetenv("ZV_BENCH_DELAY_FOLDER");
    return base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base);
}

ZvFrameHolder BgraPicture(uint32_t timestamp)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = kWidth;
    f->m_iHeight = kHeight;
    f->m_iPictureKind = ZV_PICTURE_RGB32;
    f->m_iPixelFormat = ZV_PIXFMT_BGRA;
    f->m_uiTimestamp = timestamp;
    f->AllocData(kBgraBytes);
    for (int i = 0; i < kBgraBytes; i += 4096)
        f->m_pData[i] = uint8_t(i >> 12);
    return f;
}

// Resident memory of the process, bytes.
double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

void Report(benchmark::State& state, int64_t frames)
{
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(frames * int64_t(kBgraBytes));
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

// One second of pictures written per iteration; the files are removed outside the timing.
void BM_DiskQueueWrite1080pBgra(benchmark::State& state)
{
    QTemporaryDir dir(BenchFolder() + QStringLiteral("/zv-bench-delay-XXXXXX"));
    ZvShareDiskRawFrameQueue queue(dir.path());
    const ZvFrameHolder picture = BgraPicture(0);
    int64_t frames = 0;
    for (auto _ : state) {
        for (int k = 0; k < kFps; ++k) {
            picture->m_uiTimestamp = uint32_t(k * kFrameMs);
            if (!queue.Enqueue(picture)) {
                state.SkipWithError("the disk queue could not store a picture");
                return;
            }
        }
        frames += kFps;
        state.PauseTiming();
        queue.Clear();
        state.ResumeTiming();
    }
    Report(state, frames);
}

// One second of pictures read back per iteration, written beforehand outside the timing.
void BM_DiskQueueRead1080pBgra(benchmark::State& state)
{
    QTemporaryDir dir(BenchFolder() + QStringLiteral("/zv-bench-delay-XXXXXX"));
    ZvShareDiskRawFrameQueue queue(dir.path());
    const ZvFrameHolder picture = BgraPicture(0);
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < kFps; ++k)
            queue.Enqueue(picture);
        state.ResumeTiming();
        for (int k = 0; k < kFps; ++k)
            benchmark::DoNotOptimize(queue.Dequeue());
        frames += kFps;
    }
    Report(state, frames);
}

// The delay's steady state on disk: with 2 s held, each picture written is matched by the oldest
// one read back.
void BM_DiskQueueSteadyDelay1080pBgra(benchmark::State& state)
{
    QTemporaryDir dir(BenchFolder() + QStringLiteral("/zv-bench-delay-XXXXXX"));
    ZvShareDiskRawFrameQueue queue(dir.path());
    const ZvFrameHolder picture = BgraPicture(0);
    for (int k = 0; k < 2 * kFps; ++k)
        queue.Enqueue(picture);
    int64_t frames = 0;
    for (auto _ : state) {
        for (int k = 0; k < kFps; ++k) {
            queue.Enqueue(picture);
            benchmark::DoNotOptimize(queue.Dequeue());
        }
        frames += kFps;
    }
    Report(state, frames);
}

// 5 s of 1080p programme into the in-memory delay (nothing released yet): 125 pictures made by
// the programme mixer (BGRA, converted to YUV420P as they arrive) and 1024-sample audio blocks.
void BM_MemoryDelayHolds5s1080p(benchmark::State& state)
{
    ZvFrameHolder picture = BgraPicture(0);
    double held = 0;
    double grown = 0;
    int64_t pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto delay = std::make_unique<ZVDelayFilter>(14, 0, 10000, QString(), kWidth, kHeight, 48000, 2,
                                                     ZVDelayFilter::Release::Manual);
        const double before = ResidentBytes();
        state.ResumeTiming();
        uint32_t audioTs = 0;
        for (int k = 0; k < 5 * kFps; ++k) {
            const uint32_t ts = uint32_t(k * kFrameMs);
            picture->m_uiTimestamp = ts; // the delay keeps its own YUV420P copy
            delay->InputData(picture);
            for (; audioTs <= ts; audioTs += 1024 * 1000 / 48000) {
                ZvFrameHolder a = CreateFrameHolder();
                a->m_iMediaType = ZV_MEDIA_AUDIO;
                a->m_uiTimestamp = audioTs;
                a->m_iAudioChannels = 2;
                a->m_iSampleRate = 48000;
                a->m_iSampleBits = 16;
                a->AllocData(1024 * 4);
                delay->InputData(a);
            }
        }
        pictures += 5 * kFps;
        state.PauseTiming();
        held = double(delay->QueuedBytes());
        // Later runs reuse the memory the first one gave back: the first shows the growth.
        if (pictures == 5 * kFps)
            grown = ResidentBytes() - before;
        delay.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(pictures);
    state.counters["held_MB"] = held / 1e6;
    state.counters["rss_MB"] = grown / 1e6;
    state.counters["pictures_per_s"] = benchmark::Counter(double(pictures), benchmark::Counter::kIsRate);
}

// What one 1080p programme picture costs the programme bus player's thread that hands it to the
// delay (the YUV420P copy and queuing), in memory and on disk.
void BM_DelayTakes1080pPicture(benchmark::State& state)
{
    QTemporaryDir dir(BenchFolder() + QStringLiteral("/zv-bench-delay-XXXXXX"));
    ZVDelayFilter delay(14, int32_t(state.range(0)), 1000000, dir.path(), kWidth, kHeight, 48000, 2,
                        ZVDelayFilter::Release::Manual);
    ZvFrameHolder picture = BgraPicture(0);
    int64_t frames = 0;
    for (auto _ : state) {
        picture->m_uiTimestamp = uint32_t(frames * kFrameMs);
        delay.InputData(picture);
        if (++frames % (2 * kFps) == 0) {
            state.PauseTiming();
            delay.Stop(); // drops what is held
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(frames);
}

} // namespace

BENCHMARK(BM_DelayTakes1080pPicture)->ArgName("disk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_DiskQueueWrite1080pBgra)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();
BENCHMARK(BM_DiskQueueRead1080pBgra)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();
BENCHMARK(BM_DiskQueueSteadyDelay1080pBgra)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();
BENCHMARK(BM_MemoryDelayHolds5s1080p)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

ZV_QT_BENCHMARK_MAIN();
