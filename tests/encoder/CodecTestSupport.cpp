/*
 * Makes pictures with a known mark and turns encoded video and audio back into values a test can
 * measure. A marked picture is drawn once in BGRA and converted to the wanted format; after
 * encoding, libavcodec decodes the packets into tightly packed luma planes or the samples of the
 * first channel. The brightness and frequency measurements then work on those plain arrays, while
 * the NAL scan reads the encoded bytes directly. Each decode opens its own decoder, so calls share
 * no state.
 */
#include "CodecTestSupport.h"

#include "tests/support/PacketDecoding.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include <libyuv/convert_from_argb.h>

namespace enctest {

ZvFrameHolder MarkerPicture(int width, int height, int32_t pixelFormat, uint32_t timestamp, int64_t channel)
{
    std::vector<uint8_t> bgra(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool mark = x < width / 2 && y < height / 2;
            uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
            p[0] = p[1] = p[2] = mark ? 235 : 40;
            p[3] = 255;
        }

    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = width;
    f->m_iHeight = height;
    f->m_iPixelFormat = pixelFormat;
    f->m_uiTimestamp = timestamp;
    f->m_llChannel = channel;
    // Chroma sizes round up so that an odd last column or row keeps its colour: 5x3 has 3x2 chroma
    // planes and needs 15 + 2 * 6 = 27 bytes.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    switch (pixelFormat) {
    case ZV_PIXFMT_BGRA:
        f->m_iPictureKind = ZV_PICTURE_RGB32;
        f->AllocData(int32_t(bgra.size()));
        memcpy(f->m_pData, bgra.data(), bgra.size());
        break;
    case ZV_PIXFMT_YUV420P: {
        f->m_iPictureKind = ZV_PICTURE_YUV;
        f->AllocData(width * height + 2 * cw * ch);
        uint8_t* y = f->m_pData;
        uint8_t* u = y + width * height;
        uint8_t* v = u + cw * ch;
        libyuv::ARGBToI420(bgra.data(), width * 4, y, width, u, cw, v, cw, width, height);
        break;
    }
    case ZV_PIXFMT_YUYV422:
        f->m_iPictureKind = ZV_PICTURE_YUV;
        // YUY2 stores two pixels in four bytes, so an odd width is rounded up to a full pair: 5
        // pixels take 12 bytes a row.
        f->AllocData(cw * 4 * height);
        libyuv::ARGBToYUY2(bgra.data(), width * 4, f->m_pData, cw * 4, width, height);
        break;
    default:
        throw std::runtime_error("format");
    }
    return f;
}

DecodedVideo DecodeH264(const std::vector<Bytes>& packets)
{
    zvff::CodecContextPtr ctx = zvtest::OpenDecoder(AV_CODEC_ID_H264);
    DecodedVideo out;
    zvtest::DecodePackets(ctx.get(), packets, [&](const AVFrame& frame) {
        out.width = frame.width;
        out.height = frame.height;
        Bytes luma(size_t(frame.width) * frame.height);
        // The decoder may pad its rows, so they are copied one by one; MeanLuma relies on rows
        // exactly `width` apart.
        for (int y = 0; y < frame.height; ++y)
            memcpy(&luma[size_t(y) * frame.width], frame.data[0] + y * frame.linesize[0], size_t(frame.width));
        out.lumaPlanes.push_back(std::move(luma));
    });
    // These are read after decoding because the decoder learns them from the stream's own headers.
    out.profile = ctx->profile;
    out.level = ctx->level;
    out.colorspace = ctx->colorspace;
    return out;
}

double MeanLuma(const DecodedVideo& video, size_t picture, double x0, double y0, double x1, double y1)
{
    // at() throws when fewer pictures were decoded than the test expects.
    const Bytes& luma = video.lumaPlanes.at(picture);
    // The right and bottom edges are exclusive: 0.30 to 0.45 of 320 pixels covers columns 96 to
    // 143. An empty rectangle yields 0 instead of a division by zero.
    const int ax = int(x0 * video.width), bx = int(x1 * video.width);
    const int ay = int(y0 * video.height), by = int(y1 * video.height);
    double sum = 0;
    long n = 0;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x, ++n)
            sum += luma[size_t(y) * video.width + x];
    return n ? sum / n : 0;
}

bool MarkIsUpright(const DecodedVideo& video, size_t picture)
{
    // Quarters shrunk a little so block edges and letterbox bars do not blur the averages.
    const double topLeft = MeanLuma(video, picture, 0.30, 0.10, 0.45, 0.40);
    const double topRight = MeanLuma(video, picture, 0.55, 0.10, 0.70, 0.40);
    const double bottomLeft = MeanLuma(video, picture, 0.30, 0.60, 0.45, 0.90);
    const double bottomRight = MeanLuma(video, picture, 0.55, 0.60, 0.70, 0.90);
    // The greys 235 and 40 become luma of about 218 and 50 in limited range, so 180 and 80 leave
    // room for coding loss.
    return topLeft > 180 && topRight < 80 && bottomLeft < 80 && bottomRight < 80;
}

std::vector<int> NalTypes(const Bytes& b)
{
    std::vector<int> types;
    for (size_t i = 0; i + 3 < b.size(); ++i)
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
            // The low five bits of the byte after the start code are the type: 0x65 gives 5, an
            // IDR slice. Four-byte start codes match too, through their last three bytes.
            types.push_back(b[i + 3] & 0x1F);
            i += 2;
        }
    return types;
}

DecodedAudio DecodeAdts(const std::vector<Bytes>& frames)
{
    zvff::CodecContextPtr ctx = zvtest::OpenDecoder(AV_CODEC_ID_AAC);
    DecodedAudio out;
    zvtest::DecodePackets(ctx.get(), frames, [&](const AVFrame& frame) {
        out.sampleRate = frame.sample_rate;
        out.channels = frame.ch_layout.nb_channels;
        // Planar samples keep each channel in its own array, so the first array is the first
        // channel alone.
        const auto* s = reinterpret_cast<const float*>(frame.extended_data[0]);  // fltp
        out.firstChannel.insert(out.firstChannel.end(), s, s + frame.nb_samples);
    });
    return out;
}

int DominantFrequency(const std::vector<float>& signal, int sampleRate)
{
    // Goertzel power at every 10 Hz, then refined to 1 Hz around the best.
    auto power = [&](double f) {
        const double w = 2 * M_PI * f / sampleRate, c = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (float x : signal) {
            const double s = x + c * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    };
    // A 441 Hz tone is found as 440 in the first pass and as 441 in the second, which tries 430 to
    // 450. Silence or an empty signal gives 50, since later equal powers do not replace the first.
    int best = 0;
    double bestPower = -1;
    for (int f = 50; f <= 5000; f += 10)
        if (double p = power(f); p > bestPower)
            bestPower = p, best = f;
    for (int f = best - 10; f <= best + 10; ++f)
        if (double p = power(f); p > bestPower)
            bestPower = p, best = f;
    return best;
}

} // namespace enctest
