// Cost of one programme audio block (1024 stereo samples at 48 kHz) with four
// mixed channels: each channel delivers one block of audio (its volume applied
// to the mixer's copy, and for 44.1 kHz channels a conversion), then the clock
// mixes, limits, optionally suppresses noise, applies the master volume and
// sends the block.
#include "bench/QtBenchmarkMain.h"
#include "core/EventManager.h"
#include "core/events/SoundConsoleEvents.h"
#include "mixing/ZvAudioMinExFilter.h"
#include "mixing/ZvAudioMixFilter.h"
#include "platform/ZvClock.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

class Discard : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        benchmark::DoNotOptimize(frame->m_pData);
        return 0;
    }
};

ZvFrameHolder Tone(int64_t channel, int rate, int samples, double hz)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_AUDIO;
    f->m_llChannel = channel;
    f->m_iSampleRate = rate;
    f->m_iAudioChannels = 2;
    f->m_iSampleBits = 16;
    f->AllocData(samples * 4);
    auto* s = reinterpret_cast<int16_t*>(f->m_pData);
    for (int i = 0; i < samples; ++i)
        s[2 * i] = s[2 * i + 1] = int16_t(12000 * std::sin(2 * M_PI * hz * i / rate));
    return f;
}

void BM_MixBlockFourChannels(benchmark::State& state)
{
    const bool resample = state.range(0) != 0;
    const bool suppressor = state.range(1) != 0;
    platform::ManualClock clock(1000);
    platform::ScopedTestClock scoped(&clock);
    ZvAudioMixFilter mixer(48000, 2, 16, 1024, ZvAudioMixFilter::Clocking::Manual);
    mixer.SetName("mix", 0x7c);
    mixer.Start();
    Discard sink;
    mixer.AddNext(&sink);
    SoundConsoleEvents::SetMixAudio add;
    add.nMixIndex = 0x7c;
    for (qint64 c = 1; c <= 4; ++c)
        add.listAdd.append(c);
    mixer.SlotsSetMixAudio(add);
    mixer.SlotsAGC(0x7c, suppressor);
    SoundConsoleEvents::ChangeVolume half;
    half.nMixIndex = 0x7c;
    half.nChannel = 2;
    half.fVolume = 0.5f;
    half.bVolumeValid = true;
    mixer.SlotsChangeVolume(half);

    const int rate = resample ? 44100 : 48000;
    const int samples = resample ? 941 : 1024;
    std::vector<ZvFrameHolder> frames;
    for (int c = 1; c <= 4; ++c)
        frames.push_back(Tone(c, rate, samples, 200.0 * c));
    mixer.Clock()->Step();
    uint64_t blocks = 0;
    for (auto _ : state) {
        const uint32_t now = uint32_t(clock.NowMs());
        for (ZvFrameHolder& f : frames) {
            f->m_uiTimestamp = now;
            mixer.InputData(f);
        }
        // Just past the end of the next block.
        ++blocks;
        clock.Set(1000 + (blocks * 1024 * 1000 + 47999) / 48000);
        mixer.Clock()->Step();
    }
    state.SetItemsProcessed(int64_t(mixer.Clock()->SamplesEmitted() / 1024));
    state.SetLabel(std::string(resample ? "44.1 kHz channels" : "48 kHz channels") +
                   (suppressor ? ", suppressor on" : ", suppressor off"));
    mixer.Stop();
}
BENCHMARK(BM_MixBlockFourChannels)
    ->ArgNames({"resample", "suppressor"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

ZV_QT_BENCHMARK_MAIN()
