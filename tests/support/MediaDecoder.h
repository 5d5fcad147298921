#pragma once
// Decodes what a file or stream holds into pictures and PCM with the ffmpeg
// tool, for checks on content: which colour or frame number a picture shows,
// which tone a sound holds. Blocking; throws std::runtime_error with
// ffmpeg's stderr on failure. Callable from any thread.
//
//   QVector<QImage> frames = zvtest::MediaDecoder::VideoFrames(path, 10);
//   int n = zvtest::MediaFixtures::ReadFrameCode(frames[3]);
//   QImage f = zvtest::MediaDecoder::VideoFrame(path, 12);
//   QByteArray pcm = zvtest::MediaDecoder::AudioPcm(path);   // s16le 48 kHz stereo
//   double a = zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000);
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

namespace zvtest {

class MediaDecoder
{
public:
    // The first maxFrames decoded pictures of the first video stream, in
    // decoding order with no frame dropped or repeated, as RGB32 images at
    // the stream's size (or scaled to `size` when valid).
    // inputArgs go before
    // the input (e.g. {"-ss", "1"} or RTMP options).
    static QVector<QImage> VideoFrames(const QString& input, int maxFrames, QSize size = QSize(),
                                       const QStringList& inputArgs = QStringList(), int timeoutMs = 60000);
    // Picture number `index` (0-based); throws when the stream is shorter.
    static QImage VideoFrame(const QString& input, int index, QSize size = QSize(), int timeoutMs = 60000);
    // The first audio stream as interleaved signed 16-bit little-endian PCM
    // at the given rate and channel count; maxSeconds <= 0 decodes it all.
    static QByteArray AudioPcm(const QString& input, int sampleRate = 48000, int channels = 2,
                               double maxSeconds = 0, const QStringList& inputArgs = QStringList(),
                               int timeoutMs = 60000);
};

} // namespace zvtest
