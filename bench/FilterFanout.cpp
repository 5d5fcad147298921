// Cost per frame of fanning a frame out from a channel's input filter to 1, 4
// and 16 next filters: shared pictures, and audio blocks when half of the next
// filters ask for private copies.
#include "framework/ZVInputFilter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class CountingSink : public ZvFilter {
public:
    explicit CountingSink(bool privateCopy) : ZvFilter(privateCopy) {}
    int InputData(ZvFrameHolder& frame) override
    {
        benchmark::DoNotOptimize(frame.get());
        ++m_frames;
        return 0;
    }
    long m_frames = 0;
};

void RunFanout(benchmark::State& state, int mediaType, int length, bool halfPrivate)
{
    const int fanout = static_cast<int>(state.range(0));
    ZVInputFilter input(1, 1);
    std::vector<std::unique_ptr<CountingSink>> sinks;
    for (int i = 0; i < fanout; ++i) {
        sinks.emplace_back(new CountingSink(halfPrivate && i % 2 == 1));
        input.AddNext(sinks.back().get());
    }
    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = mediaType;
    frame->AllocData(length);
    for (auto _ : state)
        input.InputData(frame);
    state.SetItemsProcessed(state.iterations());
    state.counters["deliveries"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * fanout, benchmark::Counter::kIsRate);
}

void BM_FanoutSharedPicture(benchmark::State& state)
{
    RunFanout(state, ZV_MEDIA_VIDEO, 1920 * 1080 * 4, false);
}

// 1024 stereo 16-bit samples, the audio mixer's block size.
void BM_FanoutAudioHalfPrivate(benchmark::State& state)
{
    RunFanout(state, ZV_MEDIA_AUDIO, 1024 * 2 * 2, true);
}

} // namespace

BENCHMARK(BM_FanoutSharedPicture)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_FanoutAudioHalfPrivate)->Arg(1)->Arg(4)->Arg(16);

BENCHMARK_MAIN();
