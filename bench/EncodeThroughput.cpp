// Encode throughput of the software encoder at the programme sizes the default settings use:
// the x264 back-end alone (I420 in), the picture scaling in front of it, the whole filter (BGRA
// and PCM in, packets out) and the AAC back-end.
#include "encoder/FaacEncoder.h"
#include "encoder/X264Encoder.h"
#include "encoder/ZvX264EncoderFilter.h"
#include "framework/ZvFilter.h"

#include <benchmark/benchmark.h>

#include <libyuv/convert.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

namespace {

constexpr int kVariants = 16;

// BGRA pictures with a gradient, a moving box and light grain, so the encoder meets motion and
// detail as in a programme rather than a still picture.
std::vector<std::vector<uint8_t>> MakeBgraPictures(int width, int height)
{
    std::vector<std::vector<uint8_t>> pictures(kVariants, std::vector<uint8_t>(size_t(width) * height * 4));
    std::mt19937 random(1);
    for (int v = 0; v < kVariants; ++v) {
        uint8_t* p = pictures[v].data();
        const int boxX = (v * width / kVariants) % (width - width / 4), boxY = height / 3;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, p += 4) {
                const bool box = x >= boxX && x < boxX + width / 4 && y >= boxY && y < boxY + height / 4;
                const int grain = int(random() % 16);
                p[0] = uint8_t(box ? 230 : (x * 255 / width + grain) & 0xFF);
                p[1] = uint8_t(box ? 40 : (y * 255 / height + grain) & 0xFF);
                p[2] = uint8_t(box ? 90 : ((x + y) * 127 / (width + height) + grain) & 0xFF);
                p[3] = 255;
            }
    }
    return pictures;
}

std::vector<std::vector<uint8_t>> MakeI420Pictures(int width, int height)
{
    std::vector<std::vector<uint8_t>> out;
    for (const auto& bgra : MakeBgraPictures(width, height)) {
        std::vector<uint8_t> i420(size_t(width) * height * 3 / 2);
        uint8_t* y = i420.data();
        uint8_t* u = y + width * height;
        uint8_t* v = u + width * height / 4;
        libyuv::ARGBToI420(bgra.data(), width * 4, y, width, u, width / 2, v, width / 2, width, height);
        out.push_back(std::move(i420));
    }
    return out;
}

// The bit rates the two default settings use at their sizes, and the full-HD rate of a push.
int BitRateFor(int width) { return width >= 1920 ? 2500000 : width >= 1280 ? 900000 : 600000; }

void BM_X264Encode(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool zeroLatency = state.range(2) != 0;
    auto pictures = MakeI420Pictures(width, height);
    X264Encoder encoder;
    if (!encoder.open(width, height, 25, BitRateFor(width), 2000, "main", zeroLatency, true)) {
        state.SkipWithError("x264 does not open");
        return;
    }
    int64_t pts = 0, bytes = 0;
    ZvEncodedVideo out;
    for (auto _ : state) {
        uint8_t* base = pictures[size_t(pts) % kVariants].data();
        ZvVideoPicture in;
        in.planes[0] = base;
        in.planes[1] = base + width * height;
        in.planes[2] = in.planes[1] + width * height / 4;
        in.strides[0] = width;
        in.strides[1] = in.strides[2] = width / 2;
        in.pts = pts++ * 40;
        if (encoder.encode(in, out) == 0)
            bytes += out.length;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["kbit/s@25"] = benchmark::Counter(pts ? double(bytes) * 8 * 25 / 1000 / pts : 0);
}
BENCHMARK(BM_X264Encode)
    ->ArgNames({"w", "h", "zerolatency"})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 1})
    ->Args({1280, 720, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)  // past x264's start-up, whose held-back pictures would flatter the first calls
    ->UseRealTime();

// Scaling into the encoder's I420 picture: same size (BGRA and YUY2 conversion) and 1080p fitted
// into 720p.
void BM_Scale(benchmark::State& state)
{
    const int inWidth = int(state.range(0)), inHeight = int(state.range(1));
    const int outWidth = int(state.range(2)), outHeight = int(state.range(3));
    ZvVideoEncoderParam video;
    video.Width = outWidth;
    video.Height = outHeight;
    ZvAudioEncoderParam audio;
    ZvX264EncoderFilter filter(video, audio);
    auto pictures = MakeBgraPictures(inWidth, inHeight);
    ZvFrameHolder in = CreateFrameHolder();
    in->m_iMediaType = ZV_MEDIA_VIDEO;
    in->m_iWidth = inWidth;
    in->m_iHeight = inHeight;
    in->m_iPixelFormat = ZV_PIXFMT_BGRA;
    in->AllocData(int32_t(pictures[0].size()));
    memcpy(in->m_pData, pictures[0].data(), pictures[0].size());
    ZvFrameHolder out;
    for (auto _ : state) {
        filter.Scale(in, out);
        benchmark::DoNotOptimize(out->m_pData[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Scale)
    ->ArgNames({"inw", "inh", "w", "h"})
    ->Args({1280, 720, 1280, 720})
    ->Args({1920, 1080, 1920, 1080})
    ->Args({1920, 1080, 1280, 720})
    ->Unit(benchmark::kMicrosecond);

// Counts video packets and lets the benchmark wait for them.
class CountingOutput : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame->m_iMediaType == ZV_MEDIA_VIDEO) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_video;
            m_cond.notify_all();
        }
        return 0;
    }
    bool WaitFor(int64_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::seconds(60), [&] { return m_video >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int64_t m_video = 0;
};

// The whole filter as the programme drives it: BGRA pictures of the programme size and 40 ms of
// PCM per picture in, H.264 and AAC packets out; the input stays at most 8 pictures ahead.
void BM_EncoderFilter(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    ZvVideoEncoderParam video;
    video.Width = width;
    video.Height = height;
    video.BitRate = BitRateFor(width);
    video.Fps = 25;
    video.KeyFrameInterval = 2000;
    video.ZeroLatency = true;
    video.H264Profile = "main";
    ZvAudioEncoderParam audio;
    audio.SampleRate = 48000;
    audio.Channels = 2;
    audio.Bitrate = 96000;
    ZvX264EncoderFilter filter(video, audio);
    CountingOutput output;
    filter.AddNext(&output);
    if (filter.Start() != 0) {
        state.SkipWithError("encoder does not start");
        return;
    }
    auto pictures = MakeBgraPictures(width, height);
    std::vector<uint8_t> silence(1920 * 4, 0);
    int64_t fed = 0;
    for (auto _ : state) {
        ZvFrameHolder picture = CreateFrameHolder();
        picture->m_iMediaType = ZV_MEDIA_VIDEO;
        picture->m_iWidth = width;
        picture->m_iHeight = height;
        picture->m_iPixelFormat = ZV_PIXFMT_BGRA;
        picture->m_uiTimestamp = uint32_t(fed * 40 + 40);
        picture->AllocData(int32_t(pictures[0].size()));
        memcpy(picture->m_pData, pictures[size_t(fed) % kVariants].data(), pictures[0].size());
        filter.InputData(picture);
        ZvFrameHolder pcm = CreateFrameHolder();
        pcm->m_iMediaType = ZV_MEDIA_AUDIO;
        pcm->m_iAudioChannels = 2;
        pcm->m_iSampleRate = 48000;
        pcm->m_uiTimestamp = picture->m_uiTimestamp;
        pcm->AllocData(int32_t(silence.size()));
        filter.InputData(pcm);
        ++fed;
        // x264's frame threads hold some pictures back; stay a bounded distance ahead of them.
        if (fed > 32 && !output.WaitFor(fed - 32)) {
            state.SkipWithError("encoder stalled");
            break;
        }
    }
    filter.Stop();
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncoderFilter)
    ->ArgNames({"w", "h"})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)
    ->UseRealTime();

void BM_AacEncode(benchmark::State& state)
{
    FaacEncoder encoder;
    if (!encoder.open(48000, 2, 96000)) {
        state.SkipWithError("AAC does not open");
        return;
    }
    std::vector<int16_t> pcm(1024 * 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(8000 * std::sin(double(i / 2) * 2 * M_PI * 1000 / 48000));
    for (auto _ : state) {
        EncodedAudioFrameList frames;
        encoder.encode(reinterpret_cast<const uint8_t*>(pcm.data()), int32_t(pcm.size() * 2), frames);
        benchmark::DoNotOptimize(frames);
    }
    // Access units per second; 46.9 of them make one second of 48 kHz audio.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AacEncode)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
