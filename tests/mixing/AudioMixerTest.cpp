// The programme audio mixer: its block clock, which audio goes into each block,
// the limiter, volumes and balance, resampling and the bus controls.
#include "mixing/ZvAudioMixFilter.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/events/SoundConsoleEvents.h"
#include "mixing/ZvAudioMinExFilter.h"
#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"

#include "tests/mixing/FrameSink.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/WaitFor.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <map>
#include <set>
#include <memory>
#include <vector>

using mixtest::FrameSink;
using mixtest::SampleAt;

namespace {

ZvFrameHolder AudioFrame(int64_t channel, uint32_t timestamp, const std::vector<int16_t>& samples,
                         int rate = 48000, int channels = 2)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_AUDIO;
    f->m_llChannel = channel;
    f->m_uiTimestamp = timestamp;
    f->m_iSampleRate = rate;
    f->m_iAudioChannels = channels;
    f->m_iSampleBits = 16;
    f->AllocData(int32_t(samples.size() * 2));
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint16_t u = uint16_t(samples[i]);
        f->m_pData[2 * i] = uint8_t(u & 0xff);
        f->m_pData[2 * i + 1] = uint8_t(u >> 8);
    }
    return f;
}

ZvFrameHolder AudioFrame(int64_t channel, uint32_t timestamp, const QByteArray& pcm, int rate, int channels)
{
    ZvFrameHolder f = AudioFrame(channel, timestamp, std::vector<int16_t>(), rate, channels);
    f->AllocData(pcm.size());
    std::memcpy(f->m_pData, pcm.constData(), size_t(pcm.size()));
    return f;
}

SoundConsoleEvents::SetMixAudio MixChange(int mixIndex, std::vector<qint64> add, std::vector<qint64> remove)
{
    SoundConsoleEvents::SetMixAudio m;
    m.nMixIndex = mixIndex;
    for (qint64 c : add)
        m.listAdd.append(c);
    for (qint64 c : remove)
        m.listRemove.append(c);
    return m;
}

// A mixer "mix-0" (or another index) driven by hand against an injected clock,
// with a sink after it.
class AudioMixerTest : public ::testing::Test {
protected:
    static constexpr uint64_t kStart = 100000;
    // Sound that belongs at the start of block 0: the mix places a channel's sound kMixDelayMs
    // after its own time.
    static constexpr uint32_t kOnTime = uint32_t(kStart) - uint32_t(ZvAudioMixFilter::kMixDelayMs);

    void SetUp() override { Build(0); }
    void TearDown() override
    {
        if (mixer)
            mixer->Stop();
    }

    void Build(int index, const std::vector<int64_t>& shared = {})
    {
        if (mixer)
            mixer->Stop();
        mixer = std::make_unique<ZvAudioMixFilter>(48000, 2, 16, 1024, ZvAudioMixFilter::Clocking::Manual);
        mixer->SetName(index == 102 ? "mixapp" : "mix", index);
        for (int64_t channel : shared)
            mixer->ShareChannel(channel, "mixedtest");
        ASSERT_EQ(mixer->Start(), 0);
        mixer->AddNext(&sink);
        clock.Set(kStart);
        mixer->Clock()->Step(); // the first tick sets the start
    }

    void Emit(const SoundConsoleEvents::SetMixAudio& m) { emit EventManager::instance()->inputSetMixAudio(m); }
    void SuppressorOff(int index = 0) { emit EventManager::instance()->inputAGC(index, false); }
    void Volume(qint64 channel, float volume, bool valid, int left, int right, int kind, qint64 mix = 0)
    {
        SoundConsoleEvents::ChangeVolume v;
        v.nMixIndex = mix;
        v.nChannel = channel;
        v.fVolume = volume;
        v.bVolumeValid = valid;
        v.nLeftPercent = left;
        v.nRightPercent = right;
        v.nBalanceType = kind;
        emit EventManager::instance()->inputChangeVolume(v);
    }
    // Advances the clock to the end of block `count` (counted from the start) and
    // returns the blocks made on the way.
    std::vector<FrameSink::Arrival> RunBlocks(int count)
    {
        clock.Set(kStart + uint64_t(std::ceil(count * 1024 * 1000.0 / 48000)));
        mixer->Clock()->Step();
        return sink.Take();
    }

    platform::ManualClock clock{kStart};
    platform::ScopedTestClock scopedClock{&clock};
    FrameSink sink;
    std::unique_ptr<ZvAudioMixFilter> mixer;
};

TEST_F(AudioMixerTest, ClockEmitsWholeStampedBlocksEvenWithoutChannels)
{
    clock.Set(kStart + 21); // 1008 samples: not a block yet
    EXPECT_EQ(mixer->Clock()->Step(), 0);
    clock.Set(kStart + 22);
    EXPECT_EQ(mixer->Clock()->Step(), 1);
    // A stall of a second: the missed blocks come back to back.
    clock.Set(kStart + 1022);
    EXPECT_EQ(mixer->Clock()->Step(), 46);
    const auto blocks = sink.Take();
    ASSERT_EQ(blocks.size(), 47u);
    const uint32_t expected[] = {100000, 100021, 100042, 100064, 100085, 100106};
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(blocks[k].timestamp, expected[k]) << "block " << k;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const CFrameHolder& b = *blocks[k].frame;
        EXPECT_EQ(b.m_uiTimestamp, uint32_t(kStart + k * 1024 * 1000 / 48000));
        EXPECT_EQ(b.m_iMediaType, ZV_MEDIA_AUDIO);
        EXPECT_EQ(b.m_iLength, 4096);
        EXPECT_EQ(b.m_iSampleRate, 48000);
        EXPECT_EQ(b.m_iAudioChannels, 2);
        EXPECT_EQ(b.m_iSampleBits, 16);
        EXPECT_EQ(b.m_llChannel, 0);
        EXPECT_EQ(blocks[k].bytes, std::vector<uint8_t>(4096, 0)) << "silence passes suppressor and volume";
    }
    EXPECT_EQ(mixer->Clock()->SamplesEmitted(), 47u * 1024);
}

TEST_F(AudioMixerTest, ClockStampsAcrossThe32BitWrapAndFromAZeroReading)
{
    struct Case {
        uint64_t start;
        uint32_t second;
    } cases[] = {{(uint64_t(1) << 32) - 10, 11}, {0, 21}};
    for (const Case& c : cases) {
        ZvAudioMixFilter m(48000, 2, 16, 1024, ZvAudioMixFilter::Clocking::Manual);
        m.SetName("mix", 7);
        m.Start();
        FrameSink s;
        m.AddNext(&s);
        clock.Set(c.start);
        m.Clock()->Step();
        clock.Set(c.start + 43);
        EXPECT_EQ(m.Clock()->Step(), 2);
        const auto blocks = s.Take();
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(blocks[0].timestamp, uint32_t(c.start));
        EXPECT_EQ(blocks[1].timestamp, c.second);
        EXPECT_EQ(blocks[0].channel, 7) << "blocks carry the mixer's own index";
        m.Stop();
    }
}

TEST_F(AudioMixerTest, FramesAreSplitAcrossBlocks)
{
    SuppressorOff();
    Emit(MixChange(0, {1}, {}));
    // 1500 stereo samples (6000 bytes) of 1000, then 2048 of 2000.
    ZvFrameHolder early = AudioFrame(1, kOnTime, std::vector<int16_t>(3000, 1000));
    mixer->InputData(early);
    ZvFrameHolder first = AudioFrame(1, kOnTime, std::vector<int16_t>(3000, 1000));
    ZvFrameHolder second = AudioFrame(1, kOnTime + 31, std::vector<int16_t>(4096, 2000));
    mixer->SlotsNotifyMixAudioClearData(0, 1);
    EXPECT_EQ(mixer->QueuedFrames(1), 0);
    mixer->InputData(first);
    mixer->InputData(second);

    const auto blocks = RunBlocks(2);
    ASSERT_EQ(blocks.size(), 2u);
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_EQ(SampleAt(blocks[0].bytes, i), 1000) << i;
    // The second block: the remaining 1904 bytes (952 samples), then 2192 bytes
    // of the next frame.
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_EQ(SampleAt(blocks[1].bytes, i), i < 952 ? 1000 : 2000) << i;
    EXPECT_EQ(mixer->QueuedFrames(1), 1);
    EXPECT_EQ(first->m_iReadOffset, 0) << "the players' frame is not touched";
}

TEST_F(AudioMixerTest, AFrameWithNothingLeftToReadIsSkipped)
{
    SuppressorOff();
    Emit(MixChange(0, {1}, {}));
    struct Case {
        int32_t readOffset;
        int32_t length;
    } bad[] = {{5000, 4096}, {-8, 4096}, {4096, 4096}, {0, 0}};
    for (const Case& c : bad) {
        ZvFrameHolder f = AudioFrame(1, kOnTime, std::vector<int16_t>(2048, 9999));
        f->m_iReadOffset = c.readOffset;
        f->m_iLength = c.length;
        mixer->InputData(f);
    }
    ZvFrameHolder good = AudioFrame(1, kOnTime, std::vector<int16_t>(2048, 300));
    mixer->InputData(good);
    const auto blocks = RunBlocks(1);
    ASSERT_EQ(blocks.size(), 1u);
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_EQ(SampleAt(blocks[0].bytes, i), 300) << i;
}

TEST_F(AudioMixerTest, AudioOlderThanTheBlockBy300MsIsDropped)
{
    SuppressorOff();
    Emit(MixChange(0, {1}, {}));
    ZvFrameHolder stale = AudioFrame(1, uint32_t(kStart - 301), std::vector<int16_t>(2048, 500));
    ZvFrameHolder stale2 = AudioFrame(1, uint32_t(kStart - 400), std::vector<int16_t>(2048, 500));
    mixer->InputData(stale);
    mixer->InputData(stale2);
    const auto blocks = RunBlocks(1);
    ASSERT_EQ(blocks.size(), 1u);
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_EQ(SampleAt(blocks[0].bytes, i), 0) << i;
    EXPECT_EQ(mixer->QueuedFrames(1), 0);
}

// A channel's sound as the mix receives it: `frames` frames of `perFrame` stereo samples from
// sample `first` on, stamped with the time of their first sample (sample 0 at `zero`), each
// sample holding its own index.
std::vector<ZvFrameHolder> CountingSound(int64_t channel, uint32_t zero, int first, int frames, int perFrame)
{
    std::vector<ZvFrameHolder> out;
    for (int f = 0; f < frames; ++f) {
        const int from = first + f * perFrame;
        std::vector<int16_t> samples;
        for (int n = from; n < from + perFrame; ++n) {
            samples.push_back(int16_t(n));
            samples.push_back(int16_t(n));
        }
        out.push_back(AudioFrame(channel, zero + uint32_t(int64_t(from) * 1000 / 48000), samples));
    }
    return out;
}

TEST_F(AudioMixerTest, EachChannelIsPlacedByItsTimeSoADryRunNeverDelaysTheSoundForGood)
{
    // Block k starts with the sound of its own time minus the mix delay, whatever the channel's
    // deliveries did before: a channel that ran dry (its frames came after their blocks were
    // made) skips what it can no longer play in time, instead of playing everything from then
    // on two blocks late.
    SuppressorOff();
    Emit(MixChange(0, {1}, {}));
    for (auto& f : CountingSound(1, kOnTime, 0, 3, 1024))
        mixer->InputData(f);
    auto blocks = RunBlocks(3);
    ASSERT_EQ(blocks.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(SampleAt(blocks[size_t(k)].bytes, 0), k * 1024, 48) << "block " << k;

    blocks = RunBlocks(5);  // two blocks without sound: the frames for them come late
    ASSERT_EQ(blocks.size(), 2u);
    for (auto& f : CountingSound(1, kOnTime, 3 * 1024, 5, 1024))
        mixer->InputData(f);
    blocks = RunBlocks(6);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_NEAR(SampleAt(blocks[0].bytes, 0), 5 * 1024, 48) << "not 3 x 1024: the dry run left no delay";
    EXPECT_GE(mixer->QueuedFrames(1), 2) << "frames 6 and 7 wait for their blocks";
    EXPECT_LE(mixer->QueuedFrames(1), 3) << "frames 3 and 4 are gone";
}

TEST_F(AudioMixerTest, AChannelTakenOutPlaysWhatItReleasedAndTheNewOneTakesOverThere)
{
    // A cut at kStart + 22: what channel 1 released before it is heard until kMixDelayMs after
    // it, where the sound channel 2 releases from the cut on begins. Nothing is cut short,
    // nothing overlaps.
    SuppressorOff();
    Emit(MixChange(0, {1}, {}));
    for (auto& f : CountingSound(1, kOnTime, 0, 4, 1024))
        mixer->InputData(f);
    ASSERT_EQ(RunBlocks(1).size(), 1u);
    Emit(MixChange(0, {2}, {1, 2, 3, 4}));
    EXPECT_EQ(mixer->MixedChannels(), (std::vector<int64_t>{2}));
    // Channel 2 counts from 10000; its first frame is released at the cut.
    for (auto& f : CountingSound(2, uint32_t(kStart + 22 - 10000 * 1000 / 48000), 10000, 4, 1024))
        mixer->InputData(f);
    const auto blocks = RunBlocks(4);
    ASSERT_EQ(blocks.size(), 3u);
    // Block k is stamped at its first sample's whole millisecond; the switch falls in the block
    // holding kStart + 22 + kMixDelayMs, that many samples after the block's stamp.
    const int switchMs = 22 + ZvAudioMixFilter::kMixDelayMs;
    const int block = switchMs * 48 / 1024;
    const int switchSample = 1024 * block + (switchMs - block * 1024 / 48) * 48;  // counted from kStart
    for (int s : {1024, switchSample - 1, switchSample, switchSample + 1, 4 * 1024 - 1}) {
        const auto& bytes = blocks[size_t(s / 1024 - 1)].bytes;
        const int expected = s < switchSample ? s : 10000 + s - switchSample;
        EXPECT_EQ(SampleAt(bytes, size_t(2 * (s % 1024))), expected) << "sample " << s << " from the start";
    }
}

TEST_F(AudioMixerTest, SoundAheadOfItsSlotStartsLaterInTheBlock)
{
    SuppressorOff();
    Emit(MixChange(0, {2}, {}));
    for (auto& f : CountingSound(2, kOnTime + 10, 0, 2, 1024))  // 10 ms ahead: 480 samples
        mixer->InputData(f);
    const auto blocks = RunBlocks(1);
    ASSERT_EQ(blocks.size(), 1u);
    for (size_t i = 0; i < 2 * 480; ++i)
        ASSERT_EQ(SampleAt(blocks[0].bytes, i), 0) << i;
    EXPECT_EQ(SampleAt(blocks[0].bytes, 2 * 481), 1);
    EXPECT_EQ(SampleAt(blocks[0].bytes, 2047), 1023 - 480);
}

TEST_F(AudioMixerTest, SumsAreLimitedWithARecoveringGain)
{
    SuppressorOff();
    Emit(MixChange(0, {1, 2}, {}));
    std::vector<int16_t> samples(2048, 8000);
    samples[0] = 20000;
    samples[4] = -20000;
    samples[5] = -8000;
    ZvFrameHolder one = AudioFrame(1, kOnTime, samples);
    ZvFrameHolder two = AudioFrame(2, kOnTime, samples);
    mixer->InputData(one);
    mixer->InputData(two);
    const auto blocks = RunBlocks(1);
    ASSERT_EQ(blocks.size(), 1u);
    // Sums 40000, 16000, 16000, 16000, -40000, -16000: the first clips and lowers
    // the gain to 32767/40000, which recovers by 1/32 of the gap per sample.
    const int16_t want[] = {32767, 13197, 13284, 13369, -32768, -15603};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(SampleAt(blocks[0].bytes, i), want[i]) << i;
    EXPECT_GE(SampleAt(blocks[0].bytes, 2047), 15999) << "the gain has nearly recovered by the end";
    EXPECT_LE(SampleAt(blocks[0].bytes, 2047), 16000);
}

TEST_F(AudioMixerTest, ChannelVolumeGoesOnTheMixersOwnCopy)
{
    SuppressorOff();
    Emit(MixChange(0, {1}, {}));
    Volume(1, 0.5f, true, 100, 100, 0);
    ZvFrameHolder shared = AudioFrame(1, kOnTime, std::vector<int16_t>(2048, 1000));
    const std::vector<uint8_t> before(shared->m_pData, shared->m_pData + shared->m_iLength);
    mixer->InputData(shared);
    EXPECT_EQ(std::vector<uint8_t>(shared->m_pData, shared->m_pData + shared->m_iLength), before);
    const auto blocks = RunBlocks(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(SampleAt(blocks[0].bytes, 0), 500);
    EXPECT_EQ(SampleAt(blocks[0].bytes, 2047), 500);
}

TEST_F(AudioMixerTest, MasterBalanceAndVolumeShapeTheBlock)
{
    SuppressorOff();
    Emit(MixChange(0, {1}, {}));
    struct Case {
        float volume;
        bool valid;
        int left, right, kind;
        int16_t wantLeft, wantRight;
    } cases[] = {
        {1.0f, false, 100, 0, 1, 1000, 0},     // right balance 0 silences every odd sample
        {2.0f, true, 100, 100, 0, 2000, 0},    // the volume changes, the balance stays
        {1.0f, false, 50, 100, 2, 1000, 0},    // left balance 50 with the stored volume 2
    };
    for (const Case& c : cases) {
        Volume(0, c.volume, c.valid, c.left, c.right, c.kind);
        ZvFrameHolder f = AudioFrame(1, uint32_t(clock.NowMs()) - ZvAudioMixFilter::kMixDelayMs,
                                     std::vector<int16_t>(2048, 1000));
        mixer->InputData(f);
        clock.Advance(22);
        mixer->Clock()->Step();
        const auto blocks = sink.Take();
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(SampleAt(blocks.back().bytes, 100), c.wantLeft) << "kind " << c.kind;
        EXPECT_EQ(SampleAt(blocks.back().bytes, 101), c.wantRight) << "kind " << c.kind;
    }
}

TEST_F(AudioMixerTest, VolumeRecordsMergeByKind)
{
    struct Step {
        float volume;
        bool valid;
        int left, right, kind;
        float wantVolume;
        int wantLeft, wantRight;
    } steps[] = {
        {1.0f, false, 40, 70, 2, 1.0f, 40, 70},   // a new channel keeps the whole record
        {0.3f, false, 10, 10, 0, 1.0f, 40, 70},   // no valid volume, no balance kind: nothing
        {0.3f, true, 10, 10, 0, 0.3f, 40, 70},
        {1.0f, false, 90, 20, 1, 0.3f, 40, 20},   // right balance only
        {1.0f, false, 55, 20, 2, 0.3f, 55, 20},   // left balance only
    };
    EXPECT_EQ(mixer->GetVolume(3).fVolume, 1.0f);
    EXPECT_EQ(mixer->GetVolume(3).nLeftPercent, 100);
    for (const Step& s : steps) {
        Volume(3, s.volume, s.valid, s.left, s.right, s.kind);
        const auto v = mixer->GetVolume(3);
        EXPECT_EQ(v.fVolume, s.wantVolume);
        EXPECT_EQ(v.nLeftPercent, s.wantLeft);
        EXPECT_EQ(v.nRightPercent, s.wantRight);
    }
    Volume(3, 0.9f, true, 1, 1, 2, /*mix*/ 102);
    EXPECT_EQ(mixer->GetVolume(3).fVolume, 0.3f) << "another mixer's record";
    mixer->Stop();
    EXPECT_EQ(mixer->GetVolume(3).fVolume, 1.0f) << "Stop drops the volume settings";
    mixer.reset();
}

TEST_F(AudioMixerTest, MixSelectionRemovesBeforeItAddsAndHonoursTheMixerIndex)
{
    Emit(MixChange(0, {1, 2}, {}));
    EXPECT_EQ(mixer->MixedChannels(), (std::vector<int64_t>{1, 2}));
    ZvFrameHolder f = AudioFrame(1, kStart, std::vector<int16_t>(2048, 1));
    mixer->InputData(f);
    mixer->InputData(f);
    EXPECT_EQ(mixer->QueuedFrames(1), 2);
    ZvFrameHolder other = AudioFrame(4, kStart, std::vector<int16_t>(2048, 1));
    mixer->InputData(other);
    EXPECT_EQ(mixer->QueuedFrames(4), -1) << "channels outside the mix are ignored";

    // A channel named in both lists starts again empty.
    Emit(MixChange(0, {1}, {1, 2, 3, 4}));
    EXPECT_EQ(mixer->MixedChannels(), (std::vector<int64_t>{1}));
    EXPECT_EQ(mixer->QueuedFrames(1), 0);

    Emit(MixChange(102, {3}, {1}));
    emit EventManager::instance()->inputAGC(102, false);
    emit EventManager::instance()->NotifyMixAudioClearData(102, 1);
    EXPECT_EQ(mixer->MixedChannels(), (std::vector<int64_t>{1})) << "an event for another mixer";
    EXPECT_TRUE(mixer->IsPreprocessOn());
    emit EventManager::instance()->inputAGC(0, false);
    EXPECT_FALSE(mixer->IsPreprocessOn());

    mixer->InputData(f);
    emit EventManager::instance()->NotifyMixAudioClearData(0, 1);
    EXPECT_EQ(mixer->QueuedFrames(1), 0);

    Build(102);
    Emit(MixChange(102, {3}, {}));
    EXPECT_EQ(mixer->MixedChannels(), (std::vector<int64_t>{3}));
}

// A channel retrying a stream that keeps failing clears its empty queue at every attempt: only a
// clear that drops sound is logged.
TEST_F(AudioMixerTest, AClearIsLoggedOnlyWhenItDropsSound)
{
    zvtest::ProgramLog log;
    Emit(MixChange(0, {1}, {}));
    for (int attempt = 0; attempt < 20; ++attempt)
        emit EventManager::instance()->NotifyMixAudioClearData(0, 1);
    EXPECT_EQ(log.Count(QStringLiteral("clear 1  pstQueue"), ZV_LOG_WARNING), 0);
    ZvFrameHolder f = AudioFrame(1, kStart, std::vector<int16_t>(2048, 1));
    mixer->InputData(f);
    emit EventManager::instance()->NotifyMixAudioClearData(0, 1);
    EXPECT_EQ(mixer->QueuedFrames(1), 0);
    EXPECT_EQ(log.Count(QStringLiteral("clear 1  pstQueue"), ZV_LOG_WARNING), 1);
}

TEST_F(AudioMixerTest, QueueInTheMixFormatStopsGrowingBeyondOneSecond)
{
    Emit(MixChange(0, {1}, {}));
    for (uint32_t k = 0; k < 150; ++k) {
        ZvFrameHolder f = AudioFrame(1, uint32_t(kStart + 10 * k), std::vector<int16_t>(960, 1));
        mixer->InputData(f);
    }
    // Frames stamped +0 .. +1010 ms: the last one went in with a span of 1000.
    EXPECT_EQ(mixer->QueuedFrames(1), 102);
}

TEST_F(AudioMixerTest, OtherFormatsAreResampledAndAFormatChangeReopensTheConverter)
{
    SuppressorOff();
    Emit(MixChange(0, {2}, {}));
    const QByteArray mono = zvtest::ToneDetector::Sine(1000, 0.5, 1.0, 44100, 1);
    const QByteArray stereo32k = zvtest::ToneDetector::Sine(1000, 0.5, 1.0, 32000, 2);
    QByteArray firstHalf, secondHalf;
    // 10 ms frames stamped with the clock, one block step after each.
    for (int k = 0; k < 100; ++k) {
        const bool second = k >= 50;
        const QByteArray& src = second ? stereo32k : mono;
        const int bytes = second ? 320 * 4 : 441 * 2;
        ZvFrameHolder f = AudioFrame(2, uint32_t(clock.NowMs()), src.mid((k % 50) * bytes, bytes),
                                     second ? 32000 : 44100, second ? 2 : 1);
        mixer->InputData(f);
        clock.Advance(10);
        mixer->Clock()->Step();
        for (const auto& a : sink.Take())
            (second ? secondHalf : firstHalf).append(reinterpret_cast<const char*>(a.bytes.data()), int(a.bytes.size()));
    }
    // Mono spreads into both channels at -3 dB; the 32 kHz stereo part keeps 0.5.
    const QByteArray a = firstHalf.mid(4096 * 4, 4096 * 10);
    const QByteArray b = secondHalf.mid(4096 * 6, 4096 * 10);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_NEAR(zvtest::ToneDetector::Amplitude(a, 2, ch, 48000, 1000), 0.5 * M_SQRT1_2, 0.03) << ch;
        EXPECT_NEAR(zvtest::ToneDetector::Amplitude(b, 2, ch, 48000, 1000), 0.5, 0.03) << ch;
        EXPECT_LT(zvtest::ToneDetector::Amplitude(b, 2, ch, 48000, 1000 * 32000.0 / 44100), 0.03) << ch;
    }
}

TEST_F(AudioMixerTest, SuppressorTakesSteadyNoiseDownWhenOnAndPassesItWhenOff)
{
    // Steady white noise (a fixed sequence) at about -21 dBFS RMS, 1024-sample blocks for 1.5 s.
    std::vector<int16_t> noise(size_t(70) * 2048);
    uint32_t seed = 12345;
    for (int16_t& s : noise) {
        seed = seed * 1664525u + 1013904223u;
        s = int16_t(int32_t(seed >> 16) % 5001 - 2500);
    }
    auto rms = [](const int16_t* p, size_t n) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i)
            sum += double(p[i]) * p[i];
        return std::sqrt(sum / double(n));
    };
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "suppressor on" : "suppressor off");
        Build(0);
        sink.Take();
        emit EventManager::instance()->inputAGC(0, on);
        Emit(MixChange(0, {1}, {}));
        std::vector<int16_t> out;
        for (int k = 0; k < 70; ++k) {
            ZvFrameHolder f = AudioFrame(1, uint32_t(clock.NowMs()),
                                         std::vector<int16_t>(noise.begin() + k * 2048, noise.begin() + (k + 1) * 2048));
            mixer->InputData(f);
            clock.Advance(22);
            mixer->Clock()->Step();
            for (const auto& a : sink.Take()) {
                const auto* p = reinterpret_cast<const int16_t*>(a.bytes.data());
                out.insert(out.end(), p, p + a.bytes.size() / 2);
            }
        }
        ASSERT_GE(out.size(), size_t(40) * 2048);
        // The last second, once the suppressor has learnt the noise. With its gain control on
        // beside it, steady noise ends about 3 dB down; off, the mix passes it unchanged.
        const size_t tail = size_t(30) * 2048;
        const double in = rms(noise.data() + noise.size() - tail, tail);
        const double got = rms(out.data() + out.size() - tail, tail);
        if (on)
            EXPECT_LT(got, 0.8 * in) << "the noise was not suppressed: " << got << " of " << in;
        else
            EXPECT_NEAR(got, in, 0.05 * in) << "the noise was changed with the suppressor off";
    }
}

TEST(AudioMixerThread, OwnClockThreadSendsConsecutiveBlocks)
{
    ZvAudioMixFilter mixer(48000, 2, 16, 1024);
    mixer.SetName("mix", 0x30);
    FrameSink sink;
    mixer.AddNext(&sink);
    ASSERT_EQ(mixer.Start(), 0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return sink.Count() >= 5; }, 10000));
    mixer.Stop();
    const auto blocks = sink.Take();
    ASSERT_GE(blocks.size(), 5u);
    for (size_t k = 0; k < blocks.size(); ++k)
        EXPECT_EQ(uint32_t(blocks[k].timestamp - blocks[0].timestamp), uint32_t(k * 1024 * 1000 / 48000)) << k;
}

// A channel's part goes out on the mix's own clock thread while a player delivers from its thread
// and the part's listener is linked and unlinked from another (a sound recording started and
// stopped), and the mix changes: the listener gets whole blocks of the channel while it is linked,
// none once its unlink has returned.
TEST(AudioMixerThread, AChannelsPartGoesOutWhilePlayersDeliverAndListenersComeAndGo)
{
    ZvAudioMixFilter mixer(48000, 2, 16, 1024);
    mixer.SetName("mix", 0x31);
    mixer.ShareChannel(1, "mixedthread");
    ASSERT_EQ(mixer.Start(), 0);
    std::atomic<bool> stop{false};
    std::thread player([&] {
        for (int i = 0; !stop; ++i) {
            for (int64_t channel : {1, 2}) {
                ZvFrameHolder frame =
                    AudioFrame(channel, platform::timeGetTime(), std::vector<int16_t>(1920, int16_t(100 * channel)));
                mixer.InputData(frame);
            }
            platform::Sleep(20);
        }
    });
    ZvFilter* part = mixer.SharedChannel(1);
    for (int round = 0; round < 6; ++round) {
        FrameSink sink;
        part->AddNext(&sink);
        SoundConsoleEvents::SetMixAudio change;
        change.nMixIndex = 0x31;
        change.listAdd.append(round % 2 == 0 ? 1 : 2);
        change.listRemove = {1, 2};
        mixer.SlotsSetMixAudio(change);
        EXPECT_TRUE(zvtest::WaitFor([&] { return sink.Count() >= 5; }, 10000)) << "round " << round;
        part->RemoveNext(&sink);
        const auto blocks = sink.Take();
        for (const auto& b : blocks) {
            EXPECT_EQ(b.channel, 1);
            EXPECT_EQ(b.bytes.size(), 4096u);
        }
        EXPECT_EQ(sink.Count(), 0u) << "a block after the unlink";
    }
    stop = true;
    player.join();
    mixer.Stop();
}

} // namespace

TEST_F(AudioMixerTest, SoundAfterAGapInAChannelIsPlayedWithItsOwnTimeNotDropped)
{
    // A network channel whose stream came late (it stood still, or cannot keep real time) hands
    // on its sound with a gap in the stamps: the frames after it go with the pictures of their own
    // time. Placed by the sample count as if there were no gap, they would lie in the past and be
    // dropped until the count caught up. Every frame delivered must be heard, whole, but the first
    // after a gap: late alone, it is taken for a late release and placed by the count (as the
    // sound of a player that a busy machine held up for a moment must be, to stay unbroken).
    SuppressorOff();
    Emit(MixChange(0, {1}, {}));
    struct Case {
        const char* what;
        int gapMs;    // a gap after every `soundMs` of sound
        int soundMs;
    } cases[] = {
        {"gaps of 200 ms", 200, 1000},
        {"gaps of 450 ms", 450, 1000},
        {"a stream at four fifths of real time", 200, 800},
    };
    const double frameMs = 1024 * 1000.0 / 48000;
    uint64_t start = kStart;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Emit(MixChange(0, {1}, {1}));  // the channel starts again, empty
        std::map<int, int> heard;      // frame number -> samples heard
        std::set<int> firstAfterGap;
        int delivered = 0;
        double next = 0;               // release time of the next frame, ms from the row's start
        for (int ms = 0; ms < 3300; ++ms) {
            clock.Set(start + uint64_t(ms));
            if (ms >= next && ms < 3000) {
                ZvFrameHolder frame =
                    AudioFrame(1, uint32_t(start + ms), std::vector<int16_t>(2048, int16_t(1000 + delivered)));
                mixer->InputData(frame);
                ++delivered;
                next += frameMs;
                const int sinceGap = int(next) % (c.soundMs + c.gapMs);
                if (sinceGap >= c.soundMs) {
                    next += c.gapMs - (sinceGap - c.soundMs);
                    firstAfterGap.insert(delivered);
                }
            }
            mixer->Clock()->Step();
            for (auto& b : sink.Take())
                for (int i = 0; i < 1024; ++i) {
                    const int v = SampleAt(b.bytes, i);
                    if (v >= 1000)
                        ++heard[v - 1000];
                }
        }
        start += 4000;
        int whole = 0;
        for (int f = 0; f < delivered; ++f)
            whole += heard[f] == 1024 || firstAfterGap.count(f) > 0;
        EXPECT_EQ(whole, delivered) << "frames heard whole";
        EXPECT_GE(firstAfterGap.size(), 2u);
    }
}

TEST_F(AudioMixerTest, ALateReleaseKeepsTheChannelsCountAndAStreamThatStoodStillStartsItAgain)
{
    // A player stamps each frame with the time it releases it. One that a busy machine held up
    // releases what fell due meanwhile at once when it goes on, and then keeps time again: those
    // frames belong where the sample count puts them, and the sound must go on unbroken from
    // the first whose place has not passed (taken for a gap, each would start the count at its
    // late stamp, on top of the one before, and the sound would break again and again). A stream
    // that stood still hands on every frame after it late by as much, a frame's length apart:
    // from the second late frame the count starts again at the stamps, so the sound is heard
    // whole at its own time (placed by the count, it would lie in the past and be dropped until
    // the count caught up).
    const double frameMs = 1024 * 1000.0 / 48000;
    constexpr int kFrames = 40;
    constexpr int kLate = 20;  // the first frame released late
    struct Case {
        const char* what;
        double lateMs;          // frame kLate released so late, with every frame due meanwhile
        bool allLater;          // and every frame after it too (the stream stood still)
        std::set<int> broken;   // frames that may not be heard whole
        int unbrokenFrom;       // no silence inside the sound from this frame on
    } cases[] = {
        // Each frame's place in the mix comes 41 ms after its own time (its block is made then).
        {"a player held up 35 ms", 35, false, {}, 0},
        {"a player held up 100 ms", 100, false, {kLate, kLate + 1, kLate + 2}, kLate + 3},
        {"a stream that stood still 200 ms", 200, true, {kLate}, kLate + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(0);
        SuppressorOff();
        Emit(MixChange(0, {1}, {}));
        // Frame f's own time puts it into block f; it is released at its own time plus `extra`.
        std::vector<uint32_t> release;
        for (int f = 0; f < kFrames; ++f) {
            const double own = kOnTime + f * frameMs;
            const double heldTo = kOnTime + kLate * frameMs + c.lateMs;
            const bool held = f >= kLate && (c.allLater || own < heldTo);
            release.push_back(uint32_t(std::ceil(held ? std::max(own + (c.allLater ? c.lateMs : 0), heldTo) : own)));
        }
        std::vector<int> out;  // the left samples of every block made
        int next = 0;
        for (uint32_t now = kOnTime; now < kStart + 1500; ++now) {
            clock.Set(now < kStart ? kStart : now);
            while (next < kFrames && release[size_t(next)] <= now) {
                ZvFrameHolder frame = AudioFrame(1, release[size_t(next)], std::vector<int16_t>(2048, int16_t(1000 + next)));
                mixer->InputData(frame);
                ++next;
            }
            mixer->Clock()->Step();
            for (auto& b : sink.Take())
                for (size_t i = 0; i < b.bytes.size() / 2; i += 2)
                    out.push_back(SampleAt(b.bytes, i));
        }
        std::map<int, int> heard;  // frame -> stereo samples heard
        for (int v : out)
            if (v >= 1000)
                ++heard[v - 1000];
        for (int f = 0; f < kFrames; ++f) {
            if (c.broken.count(f) == 0)
                EXPECT_EQ(heard[f], 1024) << "frame " << f << " (released " << release[size_t(f)] - kOnTime << ")";
        }
        const auto from = std::find_if(out.begin(), out.end(), [&](int v) { return v >= 1000 + c.unbrokenFrom; });
        const auto last = std::find_if(out.rbegin(), out.rend(), [](int v) { return v >= 1000; }).base();
        ASSERT_TRUE(from < last);
        EXPECT_EQ(std::count(from, last, 0), 0) << "samples of silence inside the sound from frame " << c.unbrokenFrom;
    }
}

// What the mix takes of a channel, as its sound recording gets it: block by block, at the blocks'
// times, the channel's own part of the programme (after its volume), silence where the mix took
// nothing of it, the same whether the channel is in the programme or not. Channel 1's frames are
// released (and stamped) as a row says; frame f holds 2000 + 2f at full volume, 1000 + f at the
// volume of 0.5 it is given. Channel 2, mixed in the second run, holds 7.
TEST_F(AudioMixerTest, WhatTheMixTakesOfAChannelIsItsPartOfTheProgrammeOnTheProgrammeOrNot)
{
    const double frameMs = 1024 * 1000.0 / 48000;
    constexpr int kFrames = 60;
    struct Case {
        const char* what;
        std::function<double(int)> release;  // ms after kOnTime that frame f is released
    } cases[] = {
        {"on time", [&](int f) { return f * frameMs; }},
        // At half of real time the sound comes in pieces: 400 ms of it, then 400 ms of nothing.
        {"half of real time, in pieces", [&](int f) { return f * frameMs + 400.0 * int(f * frameMs / 400); }},
        // A player held up 100 ms releases what fell due meanwhile at once, then keeps time.
        {"a player held up 100 ms", [&](int f) { return std::max(f * frameMs, f >= 20 ? 20 * frameMs + 100 : 0.0); }},
        // Released 400 ms at a time, each batch stamped with the moment it goes: most of every
        // batch lies too far in the past for the mix.
        {"batches of 400 ms", [&](int f) { return 400.0 * (1 + int(f * frameMs / 400)); }},
    };
    // The programme's and channel 1's part, left samples, block after block.
    struct Heard {
        std::vector<int> programme;
        std::vector<int> part;
    };
    auto play = [&](const Case& c, bool oneMixed) {
        Build(0, {1});
        FrameSink partSink;
        mixer->SharedChannel(1)->AddNext(&partSink);
        SuppressorOff();
        Volume(1, 0.5f, true, 100, 100, 0);
        Emit(MixChange(0, {oneMixed ? 1 : 2}, {}));
        Heard heard;
        int next = 0;
        for (uint32_t now = kOnTime; now < kStart + 2500; ++now) {
            clock.Set(now < kStart ? kStart : now);
            while (next < kFrames && kOnTime + uint32_t(std::ceil(c.release(next))) <= now) {
                ZvFrameHolder frame = AudioFrame(1, now, std::vector<int16_t>(2048, int16_t(2000 + 2 * next)));
                mixer->InputData(frame);
                ++next;
            }
            if (!oneMixed && (now - kOnTime) % 20 == 0) {
                ZvFrameHolder steady = AudioFrame(2, now, std::vector<int16_t>(1920, 7));
                mixer->InputData(steady);
            }
            mixer->Clock()->Step();
            for (auto& b : sink.Take())
                for (size_t i = 0; i < b.bytes.size() / 2; i += 2)
                    heard.programme.push_back(SampleAt(b.bytes, i));
            for (auto& b : partSink.Take()) {
                EXPECT_EQ(b.channel, 1);
                for (size_t i = 0; i < b.bytes.size() / 2; i += 2)
                    heard.part.push_back(SampleAt(b.bytes, i));
            }
        }
        mixer->SharedChannel(1)->RemoveNext(&partSink);
        return heard;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Heard on = play(c, true);
        ASSERT_EQ(on.part.size(), on.programme.size()) << "a part for every block";
        EXPECT_TRUE(on.part == on.programme) << "on the programme, its part is the programme";
        const auto sounding = std::count_if(on.part.begin(), on.part.end(), [](int v) { return v >= 1000; });
        EXPECT_GT(sounding, 1024 * 10);
        const Heard off = play(c, false);
        EXPECT_TRUE(off.part == on.part) << "off the programme, its part is what the programme would take";
        EXPECT_EQ(std::count_if(off.programme.begin(), off.programme.end(), [](int v) { return v != 7 && v != 0; }), 0)
            << "channel 1 is not in the programme";
        EXPECT_EQ(std::count(off.part.begin(), off.part.end(), 7), 0) << "channel 2 is not in channel 1's part";
    }
}

// A channel's part goes on unbroken as a cut brings the channel into the mix and another takes
// it out again: every sample once, in order, none lost where the programme goes from one channel
// to the other.
TEST_F(AudioMixerTest, AChannelsPartGoesOnUnbrokenAsItJoinsAndLeavesTheMix)
{
    Build(0, {1});
    FrameSink partSink;
    mixer->SharedChannel(1)->AddNext(&partSink);
    SuppressorOff();
    Emit(MixChange(0, {2}, {}));
    std::vector<int> part;
    int released = 0;  // frames of channel 1 released so far
    for (uint32_t now = kOnTime; now < kStart + 1500; ++now) {
        clock.Set(now < kStart ? kStart : now);
        while (kOnTime + uint32_t(released * 1024 * 1000 / 48000) <= now) {
            for (auto& f : CountingSound(1, kOnTime, released * 1024, 1, 1024))
                mixer->InputData(f);
            ++released;
        }
        if (now == kStart + 400)
            Emit(MixChange(0, {1}, {1, 2, 3, 4}));
        if (now == kStart + 900)
            Emit(MixChange(0, {2}, {1, 2, 3, 4}));
        mixer->Clock()->Step();
        for (auto& b : partSink.Take())
            for (size_t i = 0; i < b.bytes.size() / 2; i += 2)
                part.push_back(SampleAt(b.bytes, i));
    }
    mixer->SharedChannel(1)->RemoveNext(&partSink);
    ASSERT_GT(part.size(), 48000u);
    // The count (each sample its own index) from the first sample on, one by one.
    const auto first = std::find_if(part.begin(), part.end(), [](int v) { return v != 0; });
    ASSERT_TRUE(first != part.end());
    int breaks = 0;
    for (auto it = first + 1; it != part.end(); ++it)
        breaks += *it != int16_t(*(it - 1) + 1);
    EXPECT_EQ(breaks, 0);
}
