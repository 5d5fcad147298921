/*
 * Reads interleaved signed 16-bit PCM one frame at a time, a frame being one sample per channel.
 * Two small helpers turn bytes into a frame count and a sample scaled to full scale, and the
 * measurements are built on them. The silence functions share one test that calls a frame loud as
 * soon as one of its channels exceeds the threshold. Sine writes the same layout the readers
 * expect, so its output can be measured directly. No state is kept between calls.
 */
#include "tests/support/ToneDetector.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace zvtest {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The division rounds down, so a cut frame at the end is ignored: 10 bytes of stereo count as 2
// frames. With no channels the result is 0, which also avoids dividing by zero.
qint64 FrameCount(const QByteArray& pcm, int channels)
{
    return channels > 0 ? pcm.size() / (2 * channels) : 0;
}

double Sample(const QByteArray& pcm, int channels, qint64 frame, int channel)
{
    // Frame 3, channel 1 of stereo is sample 3 * 2 + 1 = 7, which starts at byte 14. The bounds
    // are not checked here; callers keep frame and channel in range.
    const auto* p = reinterpret_cast<const uchar*>(pcm.constData()) + (frame * channels + channel) * 2;
    // Dividing by 32768 maps the lowest value to exactly -1.0 and the highest, 32767, to just
    // under 1.0.
    return qFromLittleEndian<qint16>(p) / 32768.0;
}

} // namespace

double ToneDetector::Amplitude(const QByteArray& pcm, int channels, int channel, int sampleRate, double frequencyHz)
{
    const qint64 n = FrameCount(pcm, channels);
    // A single frame is refused because the window below divides by n - 1.
    if (n < 2 || channel < 0 || channel >= channels || sampleRate <= 0)
        return 0;
    // The phase step per frame in radians: 1000 Hz at 48000 Hz gives about 0.131. It is not
    // rounded to a whole number of cycles in the buffer, so frequencies between FFT bins can be
    // measured too.
    const double w = 2 * kPi * frequencyHz / sampleRate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0;
    double s2 = 0;
    double windowSum = 0;
    for (qint64 i = 0; i < n; ++i) {
        // The weight falls to 0 at both ends and peaks in the middle, which keeps a strong tone
        // elsewhere from leaking into this frequency when the buffer cuts it in mid-cycle.
        const double hann = 0.5 - 0.5 * std::cos(2 * kPi * i / (n - 1));
        windowSum += hann;
        // The recurrence needs only its last two values, so s1 must move to s2 before s0 replaces
        // it.
        const double s0 = Sample(pcm, channels, i, channel) * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A sine of amplitude A gives a magnitude of about A * windowSum / 2, so this scaling returns
    // A whatever the length. Rounding can push the power slightly below zero, hence the clamp
    // before the root. With two frames both weights are 0 and the result is 0.
    return windowSum > 0 ? 2 * std::sqrt(std::max(0.0, power)) / windowSum : 0;
}

double ToneDetector::Rms(const QByteArray& pcm, int channels, int channel)
{
    const qint64 n = FrameCount(pcm, channels);
    if (n == 0 || channel < 0 || channel >= channels)
        return 0;
    double sum = 0;
    for (qint64 i = 0; i < n; ++i) {
        const double s = Sample(pcm, channels, i, channel);
        sum += s * s;
    }
    // The mean is not subtracted first, so a constant offset counts towards the level.
    return std::sqrt(sum / n);
}

namespace {

bool Loud(const QByteArray& pcm, int channels, qint64 frame, double threshold)
{
    for (int c = 0; c < channels; ++c) {
        if (std::fabs(Sample(pcm, channels, frame, c)) > threshold)
            return true;
    }
    return false;
}

} // namespace

QByteArray ToneDetector::TrimSilence(const QByteArray& pcm, int channels, double threshold)
{
    const qint64 n = FrameCount(pcm, channels);
    auto loud = [&](qint64 frame) { return Loud(pcm, channels, frame, threshold); };
    qint64 first = 0;
    while (first < n && !loud(first))
        ++first;
    // When no frame is loud, first has reached n, this loop does not run and first > last yields
    // an empty array. Quiet frames between the first and last loud ones are kept.
    qint64 last = n - 1;
    while (last >= first && !loud(last))
        --last;
    const int frameBytes = 2 * channels;
    return first > last ? QByteArray() : pcm.mid(int(first * frameBytes), int((last - first + 1) * frameBytes));
}

QList<QByteArray> ToneDetector::SoundingStretches(const QByteArray& pcm, int channels, int gapFrames,
                                                  double threshold)
{
    const qint64 n = FrameCount(pcm, channels);
    const int frameBytes = 2 * channels;
    QList<QByteArray> stretches;
    qint64 start = -1;    // first frame of the current stretch
    qint64 lastLoud = -1; // its last frame above the threshold
    auto close = [&] {
        if (start >= 0)
            stretches << pcm.mid(int(start * frameBytes), int((lastLoud - start + 1) * frameBytes));
        start = -1;
    };
    for (qint64 i = 0; i < n; ++i) {
        if (!Loud(pcm, channels, i, threshold)) {
            // With gapFrames 3 and the last loud frame at 10, the stretch closes at frame 13 and
            // ends with frame 10. A shorter pause leaves the stretch open, so its quiet frames
            // stay inside it.
            if (start >= 0 && i - lastLoud >= gapFrames)
                close();
            continue;
        }
        if (start < 0)
            start = i;
        lastLoud = i;
    }
    // Stores a stretch still open at the end of the data, without its quiet tail; it does nothing
    // when none is open.
    close();
    return stretches;
}

QList<QPair<qint64, qint64>> ToneDetector::SilentRuns(const QByteArray& pcm, int channels, qint64 minFrames,
                                                      double threshold)
{
    const qint64 n = FrameCount(pcm, channels);
    QList<QPair<qint64, qint64>> runs;
    qint64 start = -1;  // first frame of the current quiet run
    // The extra step at i == n counts as not quiet and so closes a run that reaches the end: with
    // 10 frames, quiet from 6 on, it stores (6, 4). The i < n test keeps that step from reading
    // past the data.
    for (qint64 i = 0; i <= n; ++i) {
        const bool quiet = i < n && !Loud(pcm, channels, i, threshold);
        if (quiet && start < 0)
            start = i;
        if (!quiet && start >= 0) {
            if (i - start >= minFrames)
                runs << qMakePair(start, i - start);
            start = -1;
        }
    }
    return runs;
}

QByteArray ToneDetector::Sine(double frequencyHz, double amplitude, double seconds, int sampleRate, int channels)
{
    const qint64 n = static_cast<qint64>(std::llround(seconds * sampleRate));
    QByteArray out(int(n * channels * 2), Qt::Uninitialized);
    auto* p = reinterpret_cast<uchar*>(out.data());
    for (qint64 i = 0; i < n; ++i) {
        const double v = amplitude * std::sin(2 * kPi * frequencyHz * i / sampleRate);
        // Clamping comes before the conversion because an amplitude above 1.0 would not fit in 16
        // bits; such a sine is flattened at +/-32767.
        const auto s = static_cast<qint16>(std::lround(std::max(-1.0, std::min(1.0, v)) * 32767));
        for (int c = 0; c < channels; ++c, p += 2)
            qToLittleEndian<qint16>(s, p);
    }
    return out;
}

} // namespace zvtest
