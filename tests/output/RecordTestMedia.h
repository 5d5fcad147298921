#pragma once
// Media for the recording tests: real H.264/AAC packets made by the software encoder filter from
// pictures that carry their frame number (readable with MediaFixtures::ReadFrameCode after
// decoding) and a sine tone, plus checks of what a recording holds.
#include "core/ZvEncoderSetting.h"
#include "framework/CFrameHolder.h"
#include "tests/support/PacketSink.h"
#include "tests/support/SyntheticFrames.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

class ZvEncoderFilter;

namespace rectest {

struct ClipOptions {
    int width = 320;
    int height = 240;
    int fps = 25;
    int keyFrameMs = 1000;
    int bitRate = 400000;
    int sampleRate = 48000;
    int channels = 2;
    int audioBitRate = 96000;
    int toneHz = 1000;
    uint32_t firstTs = 100000;  // time stamp of picture 0, ms
};

ZvVideoEncoderParam VideoParam(const ClipOptions& o);
ZvAudioEncoderParam AudioParam(const ClipOptions& o);

// A grey BGRA picture, first row first, with `frameNumber` coded in its bottom eighth.
ZvFrameHolder CodedPicture(int width, int height, int frameNumber, uint32_t timestamp);
// `samples` samples per channel of a sine tone (amplitude 0.3) from sample `first` on.
inline ZvFrameHolder TonePcm(int frequencyHz, int sampleRate, int channels, int64_t first, int samples,
                             uint32_t timestamp)
{
    return zvtest::TonePcm(frequencyHz, sampleRate, channels, first, samples, timestamp, 0.3 * 32767);
}

// Feeds a running encoder filter as the programme does: picture after picture with the tone a
// little ahead, pacing itself on the packets `pacer` (linked after the encoder) receives.
class EncoderFeeder {
public:
    EncoderFeeder(ZvEncoderFilter& encoder, zvtest::PacketSink& pacer, const ClipOptions& o);
    // Feeds pictures (and their sound) until `pacer` has received `videoPackets` video packets.
    // The codec holds a few pictures back, so a few more pictures than that go in.
    void FeedUntil(int videoPackets);

private:
    ZvEncoderFilter& m_encoder;
    zvtest::PacketSink& m_pacer;
    ClipOptions m_options;
    int m_next = 0;
    int64_t m_samples = 0;
};

// Encodes pictures and their sound: the packets of the first `pictures` pictures (each with the
// sound that follows it), real packets in the encoder's delivery order.
std::vector<ZvFrameHolder> EncodeClip(const ClipOptions& o, int pictures);

// Deep copies of the packets; from video packet number `fromVideo` on (counting video packets
// from 0), every packet whose time stamp is at least that picture's is stamped `shiftMs` later.
std::vector<ZvFrameHolder> Restamp(const std::vector<ZvFrameHolder>& packets, int fromVideo, int64_t shiftMs);
// The packets from video packet number `fromVideo` on (with the audio that follows it).
std::vector<ZvFrameHolder> FromVideo(const std::vector<ZvFrameHolder>& packets, int fromVideo);

// What `ffmpeg -v error -i <path> -f null -` prints; empty for a clean file.
QString DecodeErrors(const QString& path);
// The frame numbers of every decoded picture, in order (-1 where unreadable).
QVector<int> FrameCodes(const QString& path);
// True when the numbers are n, n+1, n+2, ...
bool Consecutive(const QVector<int>& codes);

} // namespace rectest
