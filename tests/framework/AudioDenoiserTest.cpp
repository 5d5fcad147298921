// The noise suppressor over interleaved stereo: how much of a block it runs over,
// and that each channel is processed as a signal of its own.
#include "framework/ZvAudioDenoiser.h"

#include "tests/support/ToneDetector.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <random>

namespace {

int16_t Sample(const QByteArray& pcm, int index)
{
    const auto* p = reinterpret_cast<const uint8_t*>(pcm.constData()) + index * 2;
    return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

void SetSample(QByteArray& pcm, int index, int16_t v)
{
    auto* p = reinterpret_cast<uint8_t*>(pcm.data()) + index * 2;
    p[0] = uint8_t(uint16_t(v) & 0xff);
    p[1] = uint8_t(uint16_t(v) >> 8);
}

// Runs the suppressor over `pcm` in the mixer's 4096-byte blocks.
void ProcessInBlocks(ZvAudioDenoiser& d, QByteArray& pcm)
{
    for (int off = 0; off + 4096 <= pcm.size(); off += 4096)
        d.Process(reinterpret_cast<uint8_t*>(pcm.data()) + off, 4096);
}

TEST(AudioDenoiser, RunsOverWholeFramesOnlyAndNothingBeyondTheBlock)
{
    struct Case {
        int length;
        uint64_t runs;
    } cases[] = {{0, 0}, {-4096, 0}, {2047, 0}, {2048, 2}, {4096, 4}, {4096 + 100, 4}, {8192, 8}};
    for (const Case& c : cases) {
        ZvAudioDenoiser d;
        // A guard area after the block must stay as it was.
        QByteArray buffer = zvtest::ToneDetector::Sine(1000, 0.3, 0.2);
        const QByteArray before = buffer;
        d.Process(reinterpret_cast<uint8_t*>(buffer.data()), c.length);
        EXPECT_EQ(d.RunCount(), c.runs) << "length " << c.length;
        const int processed = int(c.runs / 2) * 2048;
        EXPECT_EQ(buffer.mid(processed), before.mid(processed)) << "length " << c.length;
    }
}

TEST(AudioDenoiser, ChannelsNeverLeakIntoEachOther)
{
    // Left: a tone in noise; right: silence, then a different tone.
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 600.0);
    QByteArray pcm = zvtest::ToneDetector::Sine(1000, 0.3, 3.0);
    const int frames = pcm.size() / 4;
    for (int i = 0; i < frames; ++i) {
        SetSample(pcm, 2 * i, int16_t(std::clamp(Sample(pcm, 2 * i) + noise(rng), -32768.0, 32767.0)));
        SetSample(pcm, 2 * i + 1, 0);
    }
    ZvAudioDenoiser d;
    ProcessInBlocks(d, pcm);
    for (int i = 0; i < frames; ++i)
        ASSERT_EQ(Sample(pcm, 2 * i + 1), 0) << "right sample " << i << " picked up the left channel";

    // The right channel gets a 440 Hz tone of its own: no 1 kHz in it afterwards.
    QByteArray mixed = zvtest::ToneDetector::Sine(1000, 0.3, 3.0);
    const QByteArray right = zvtest::ToneDetector::Sine(440, 0.3, 3.0);
    for (int i = 0; i < frames; ++i)
        SetSample(mixed, 2 * i + 1, Sample(right, 2 * i + 1));
    ProcessInBlocks(d, mixed);
    const QByteArray settled = mixed.mid(mixed.size() / 2);
    const double right440 = zvtest::ToneDetector::Amplitude(settled, 2, 1, 48000, 440);
    const double right1k = zvtest::ToneDetector::Amplitude(settled, 2, 1, 48000, 1000);
    const double left440 = zvtest::ToneDetector::Amplitude(settled, 2, 0, 48000, 440);
    const double left1k = zvtest::ToneDetector::Amplitude(settled, 2, 0, 48000, 1000);
    EXPECT_GT(right440, 0.01);
    EXPECT_GT(left1k, 0.01);
    EXPECT_LT(right1k, right440 / 100);
    EXPECT_LT(left440, left1k / 100);
}

TEST(AudioDenoiser, IdenticalChannelsStayIdentical)
{
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 800.0);
    QByteArray pcm = zvtest::ToneDetector::Sine(700, 0.2, 2.0);
    for (int i = 0; i < pcm.size() / 4; ++i) {
        const int16_t v = int16_t(std::clamp(Sample(pcm, 2 * i) + noise(rng), -32768.0, 32767.0));
        SetSample(pcm, 2 * i, v);
        SetSample(pcm, 2 * i + 1, v);
    }
    const QByteArray original = pcm;
    ZvAudioDenoiser d;
    ProcessInBlocks(d, pcm);
    EXPECT_NE(pcm, original) << "the suppressor ran";
    for (int i = 0; i < pcm.size() / 4; ++i)
        ASSERT_EQ(Sample(pcm, 2 * i), Sample(pcm, 2 * i + 1)) << "sample pair " << i;
}

// The attenuation is capped at 10 dB and the automatic gain lifts the level
// again, so only a clear drop is required.
TEST(AudioDenoiser, SteadyNoiseIsSuppressed)
{
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 1500.0);
    QByteArray pcm(48000 * 4 * 4, '\0');
    for (int i = 0; i < pcm.size() / 2; ++i)
        SetSample(pcm, i, int16_t(std::clamp(noise(rng), -32768.0, 32767.0)));
    const QByteArray tailBefore = pcm.mid(pcm.size() * 3 / 4);
    ZvAudioDenoiser d;
    ProcessInBlocks(d, pcm);
    const QByteArray tailAfter = pcm.mid(pcm.size() * 3 / 4);
    for (int ch = 0; ch < 2; ++ch) {
        const double before = zvtest::ToneDetector::Rms(tailBefore, 2, ch);
        const double after = zvtest::ToneDetector::Rms(tailAfter, 2, ch);
        EXPECT_LT(after, before * 0.8) << "channel " << ch;
    }
}

} // namespace
