/*
 * Turns synthetic pictures and a sine tone into encoded packets, and FLV tag bodies back into
 * counts of decoded pictures and samples. Each encoding call opens its own encoders and derives
 * its time stamps from the caller's start time and local counters, so no stream state carries over
 * between calls. Encoded bytes are copied into packets through one shared helper. The decoding
 * functions open a decoder with the configuration in the first body, then feed it the remaining
 * bodies without their FLV headers.
 */
#include "RtmpTestMedia.h"

#include "encoder/FaacEncoder.h"
#include "encoder/X264Encoder.h"
#include "tests/support/PacketDecoding.h"
#include "tests/support/SyntheticFrames.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace rtmptest {

namespace {

ZvFrameHolder PacketOf(int32_t mediaType, uint32_t ts, bool key, const uint8_t* data, int length)
{
    ZvFrameHolder p = CreateFrameHolder();
    p->m_iMediaType = mediaType;
    p->m_uiTimestamp = ts;
    p->m_bKeyFrame = key;
    p->AllocData(length);
    // An empty byte vector may give a null data pointer, which memcpy must not receive even for
    // zero bytes.
    if (length > 0)
        memcpy(p->m_pData, data, size_t(length));
    return p;
}

} // namespace

std::vector<ZvFrameHolder> EncodePackets(int width, int height, int fps, double seconds,
                                         uint32_t firstTs, int keyIntervalMs)
{
    X264Encoder video;
    if (!video.open(width, height, fps, 600000, keyIntervalMs, "main", true, true))
        throw std::runtime_error("x264 does not open");
    FaacEncoder audio;
    if (!audio.open(48000, 2, 96000))
        throw std::runtime_error("AAC does not open");

    std::vector<ZvFrameHolder> out;
    std::deque<ZvFrameHolder> pendingAudio;
    // Planar 4:2:0 in one buffer: full-size luma, then two quarter-size chroma planes. At 160x120
    // they start at 0, 19200 and 24000, and the total is 28800 bytes. Width and height must be
    // even for these offsets and strides to fit.
    Bytes picture(size_t(width) * height * 3 / 2);
    const int frames = int(seconds * fps);
    // At 25 fps each picture brings 1920 samples per channel, exactly its 40 ms. The division
    // truncates, so a rate that does not divide 48000 makes the sound slightly shorter than the
    // pictures.
    const int samplesPerFrame = 48000 / fps;
    int64_t sample = 0;
    int64_t aacUnits = 0;
    for (int i = 0; i < frames; ++i) {
        const uint32_t ts = firstTs + uint32_t(i * 1000 / fps);
        // A bright bar moving over a grey picture, so every frame differs.
        memset(picture.data(), 90, size_t(width) * height);
        // Chroma 128 is neutral, so the picture has no colour.
        memset(picture.data() + size_t(width) * height, 128, size_t(width) * height / 2);
        // The bar wraps by its left edge only and is clipped at the right: at width 320, picture
        // 39 starts it at 312 and shows 8 columns, and picture 40 starts again at 0.
        const int bar = (i * 8) % width;
        for (int y = 0; y < height; ++y)
            for (int x = bar; x < std::min(width, bar + 16); ++x)
                picture[size_t(y) * width + x] = 235;
        ZvVideoPicture in;
        in.planes[0] = picture.data();
        in.planes[1] = picture.data() + size_t(width) * height;
        in.planes[2] = in.planes[1] + size_t(width) * height / 4;
        in.strides[0] = width;
        in.strides[1] = in.strides[2] = width / 2;
        in.pts = ts;
        ZvEncodedVideo encoded;

        std::vector<int16_t> pcm(size_t(samplesPerFrame) * 2);
        // The sample counter runs on across pictures, which keeps the sine free of jumps at the
        // buffer borders.
        for (int s = 0; s < samplesPerFrame; ++s, ++sample)
            pcm[size_t(s) * 2] = pcm[size_t(s) * 2 + 1] =
                int16_t(8000 * std::sin(2 * M_PI * 1000.0 * double(sample) / 48000.0));
        EncodedAudioFrameList units;
        audio.encode(reinterpret_cast<const uint8_t*>(pcm.data()), int(pcm.size() * 2), units);
        for (const auto& unit : units) {
            // Computed from the unit count rather than by adding a rounded step, so truncation
            // never accumulates: offsets run 0, 21, 42, 64.
            const uint32_t ats = firstTs + uint32_t(aacUnits * 1024 * 1000 / 48000);
            ++aacUnits;
            pendingAudio.push_back(PacketOf(ZV_MEDIA_AUDIO, ats, false, unit->data, unit->length));
        }

        // Without a video packet the audio already made stays pending and follows the next picture
        // that comes out.
        if (video.encode(in, encoded) != 0)
            continue;
        // The stamp is the one the encoder returns with the data, not the time of the picture just
        // put in.
        ZvFrameHolder packet = PacketOf(ZV_MEDIA_VIDEO, uint32_t(encoded.pts), encoded.key, encoded.data,
                                        encoded.length);
        packet->m_iWidth = width;
        packet->m_iHeight = height;
        out.push_back(packet);
        // With audio pending at 0, 21, 42 and 64, pictures at 0, 40 and 80 give the order V0 A0
        // V40 A21 V80 A42 A64. On equal stamps video comes first.
        while (!pendingAudio.empty() && pendingAudio.front()->m_uiTimestamp <= packet->m_uiTimestamp) {
            out.push_back(pendingAudio.front());
            pendingAudio.pop_front();
        }
    }
    // Audio still pending here is left out, so no audio packet is later than the last picture.
    return out;
}

std::vector<ZvFrameHolder> EncodeAacPackets(double seconds, uint32_t firstTs)
{
    FaacEncoder audio;
    if (!audio.open(48000, 2, 96000))
        throw std::runtime_error("AAC does not open");
    const int samples = int(seconds * 48000);
    std::vector<int16_t> pcm(size_t(samples) * 2);
    for (int s = 0; s < samples; ++s)
        pcm[size_t(s) * 2] = pcm[size_t(s) * 2 + 1] = int16_t(8000 * std::sin(2 * M_PI * 1000.0 * s / 48000.0));
    EncodedAudioFrameList units;
    // The whole tone goes in with one call, and the size is in bytes: two per 16-bit sample, both
    // channels counted.
    audio.encode(reinterpret_cast<const uint8_t*>(pcm.data()), int(pcm.size() * 2), units);
    std::vector<ZvFrameHolder> out;
    int64_t n = 0;
    for (const auto& unit : units) {
        out.push_back(PacketOf(ZV_MEDIA_AUDIO, firstTs + uint32_t(n * 1024 * 1000 / 48000), false,
                               unit->data, unit->length));
        out.back()->m_iAudioChannels = 2;
        out.back()->m_iSampleRate = 48000;
        ++n;
    }
    return out;
}

std::vector<ZvFrameHolder> Shifted(const std::vector<ZvFrameHolder>& packets, uint32_t offset)
{
    std::vector<ZvFrameHolder> out;
    for (const auto& p : packets) {
        // The stamp changes on a copy, so the caller can still compare against the original
        // packets.
        ZvFrameHolder copy = CopyFrameHolder(p);
        copy->m_uiTimestamp += offset;
        out.push_back(copy);
    }
    return out;
}

ZvFrameHolder MakePacket(int32_t mediaType, uint32_t timestamp, bool key, const Bytes& bytes)
{
    return PacketOf(mediaType, timestamp, key, bytes.data(), int(bytes.size()));
}

ZvFrameHolder BgraPicture(int width, int height, int index, uint32_t timestamp)
{
    ZvFrameHolder f = zvtest::BgraFrame(width, height, timestamp);
    const int bar = (index * 8) % width;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = f->m_pData + (size_t(y) * width + x) * 4;
            const bool lit = x >= bar && x < bar + 16;
            p[0] = lit ? 230 : 60;
            p[1] = lit ? 230 : 90;
            p[2] = lit ? 230 : 120;
            p[3] = 255;
        }
    return f;
}

ZvFrameHolder TonePcm(int64_t first, int samples, uint32_t timestamp)
{
    return zvtest::TonePcm(1000, 48000, 2, first, samples, timestamp, 8000.0);
}

int DecodeFlvVideo(const std::vector<Bytes>& bodies, int* width, int* height)
{
    // In an FLV video body byte 1 is the AVC packet type, where 0 marks the sequence header. The
    // decoder configuration follows the five header bytes: frame type and codec, packet type, and
    // a three-byte composition time.
    if (bodies.empty() || bodies[0].size() < 5 || bodies[0][1] != 0)
        throw std::runtime_error("no AVC sequence header first");
    zvff::CodecContextPtr ctx = zvtest::OpenDecoder(AV_CODEC_ID_H264, Bytes(bodies[0].begin() + 5, bodies[0].end()));
    std::vector<Bytes> frames;
    for (size_t i = 1; i < bodies.size(); ++i)
        frames.emplace_back(bodies[i].begin() + 5, bodies[i].end());
    int pictures = 0;
    zvtest::DecodePackets(ctx.get(), frames, [&](const AVFrame& f) {
        // The size outputs are optional and end up with the last picture's values; if nothing is
        // decoded they keep what the caller put there.
        ++pictures;
        if (width)
            *width = f.width;
        if (height)
            *height = f.height;
    });
    return pictures;
}

int DecodeFlvAudio(const std::vector<Bytes>& bodies, int* sampleRate, int* channels)
{
    // The AAC header is only two bytes, with the packet type again in byte 1. The minimum of four
    // leaves room for a two-byte AudioSpecificConfig.
    if (bodies.empty() || bodies[0].size() < 4 || bodies[0][1] != 0)
        throw std::runtime_error("no AAC sequence header first");
    zvff::CodecContextPtr ctx = zvtest::OpenDecoder(AV_CODEC_ID_AAC, Bytes(bodies[0].begin() + 2, bodies[0].end()));
    std::vector<Bytes> frames;
    for (size_t i = 1; i < bodies.size(); ++i)
        frames.emplace_back(bodies[i].begin() + 2, bodies[i].end());
    int samples = 0;
    zvtest::DecodePackets(ctx.get(), frames, [&](const AVFrame& f) {
        // libavcodec counts nb_samples per channel, so stereo does not double the total.
        samples += f.nb_samples;
        if (sampleRate)
            *sampleRate = f.sample_rate;
        if (channels)
            *channels = f.ch_layout.nb_channels;
    });
    return samples;
}

} // namespace rtmptest
