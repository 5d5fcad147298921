#pragma once
// Measures tones in interleaved signed 16-bit PCM (the system's internal
// sound format is 48 kHz stereo s16): the amplitude at one frequency by the
// Goertzel algorithm (no FFT needed), the RMS level, and sine generation.
// Amplitudes are fractions of full scale: a full-scale sine measures ~1.0,
// ffmpeg's default sine source (1/8 scale) ~0.125. Pure functions.
//
//   double at1k = zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000);
//   double at440 = zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 440);
//   EXPECT_GT(at1k, 10 * at440);
#include <QByteArray>
#include <QList>
#include <QPair>

namespace zvtest {

class ToneDetector
{
public:
    // Amplitude of `frequencyHz` in one channel (0-based), Hann-windowed.
    static double Amplitude(const QByteArray& pcm, int channels, int channel, int sampleRate, double frequencyHz);
    // RMS of one channel as a fraction of full scale (a full-scale sine: ~0.707).
    static double Rms(const QByteArray& pcm, int channels, int channel);
    // The PCM with leading and trailing frames whose samples all stay at or
    // below `threshold` (fraction of full scale) removed.
    static QByteArray TrimSilence(const QByteArray& pcm, int channels, double threshold = 0.01);
    // The stretches of sound: the parts of the PCM between runs of at least `gapFrames` frames
    // whose samples all stay at or below `threshold`, in order. A sound output that runs dry for a
    // moment leaves such a run in a recording, and the sound goes on after it at another phase.
    static QList<QByteArray> SoundingStretches(const QByteArray& pcm, int channels, int gapFrames,
                                               double threshold = 0.01);
    // The runs of at least `minFrames` frames whose samples all stay at or below `threshold`, in
    // order, as (first frame, frame count): where a recording holds silence.
    static QList<QPair<qint64, qint64>> SilentRuns(const QByteArray& pcm, int channels, qint64 minFrames,
                                                   double threshold = 0.01);
    // A sine of the given amplitude in every channel.
    static QByteArray Sine(double frequencyHz, double amplitude, double seconds, int sampleRate = 48000,
                           int channels = 2);
};

} // namespace zvtest
