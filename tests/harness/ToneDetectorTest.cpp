// The tone measure tells a tone from its neighbours in each channel and
// reports its amplitude as a fraction of full scale.
#include "tests/support/ToneDetector.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

// Interleaves a left and a right mono block into stereo.
QByteArray Stereo(const QByteArray& left, const QByteArray& right)
{
    QByteArray out;
    for (int i = 0; i + 1 < left.size() && i + 1 < right.size(); i += 2)
        out.append(left.mid(i, 2)).append(right.mid(i, 2));
    return out;
}

} // namespace

TEST(ToneDetectorTest, MeasuresEachChannelsToneAndIgnoresOthers)
{
    const QByteArray pcm = Stereo(ToneDetector::Sine(1000, 0.5, 0.5, 48000, 1), ToneDetector::Sine(440, 0.25, 0.5, 48000, 1));
    EXPECT_NEAR(ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000), 0.5, 0.01);
    EXPECT_NEAR(ToneDetector::Amplitude(pcm, 2, 1, 48000, 440), 0.25, 0.01);
    EXPECT_LT(ToneDetector::Amplitude(pcm, 2, 0, 48000, 440), 0.005);
    EXPECT_LT(ToneDetector::Amplitude(pcm, 2, 1, 48000, 1000), 0.005);
    // A near neighbour (5% off) is already well apart.
    EXPECT_LT(ToneDetector::Amplitude(pcm, 2, 0, 48000, 1050), 0.05);
    EXPECT_NEAR(ToneDetector::Rms(pcm, 2, 0), 0.5 / std::sqrt(2.0), 0.005);
    EXPECT_NEAR(ToneDetector::Rms(pcm, 2, 1), 0.25 / std::sqrt(2.0), 0.005);
}

TEST(ToneDetectorTest, TrimsSilenceAroundTheSound)
{
    const QByteArray silence(4800 * 4, '\0');  // 0.1 s of stereo silence
    const QByteArray tone = ToneDetector::Sine(1000, 0.5, 0.25);
    const QByteArray trimmed = ToneDetector::TrimSilence(silence + tone + silence, 2);
    // Sine starts at a zero crossing, so the first sample or so counts as silence.
    EXPECT_NEAR(trimmed.size(), tone.size(), 16);
    EXPECT_TRUE(ToneDetector::TrimSilence(silence, 2).isEmpty());
    EXPECT_EQ(ToneDetector::Amplitude(QByteArray(), 2, 0, 48000, 1000), 0.0);
}

TEST(ToneDetectorTest, CutsASoundThatStopsForAMomentIntoItsStretches)
{
    // A tone whose output ran dry twice: it goes on after each pause half a cycle later, so
    // measured as one piece the parts partly cancel.
    const QByteArray tone = ToneDetector::Sine(1000, 0.5, 0.3);  // 300 cycles
    const int half = 24 * 4;                                     // half a cycle: 24 stereo frames
    const QByteArray pause(int(0.0395 * 48000) * 4, '\0');
    const QByteArray shortPause(half, '\0');                     // shorter than a gap: no cut
    const QByteArray pcm = tone + pause + tone.mid(half) + shortPause + tone.mid(half) + pause + tone;
    EXPECT_LT(ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000), 0.45);

    const QList<QByteArray> stretches = ToneDetector::SoundingStretches(pcm, 2, 48);
    ASSERT_EQ(stretches.size(), 3);
    // Each stretch runs from its first to its last sample above the threshold (a sine starts and
    // ends near a zero crossing, so a sample or so at each end counts as quiet).
    EXPECT_NEAR(stretches[0].size(), tone.size(), 16);
    EXPECT_NEAR(stretches[1].size(), 2 * (tone.size() - half) + shortPause.size(), 16);
    EXPECT_NEAR(stretches[2].size(), tone.size(), 16);
    for (const QByteArray& s : stretches)
        EXPECT_NEAR(ToneDetector::Amplitude(s, 2, 0, 48000, 1000), 0.5, 0.02);
    EXPECT_TRUE(ToneDetector::SoundingStretches(pause, 2, 48).isEmpty());
}
