// The conversion steps every FFmpeg input shares: decoded pictures of any pixel
// format to packed I420 (or BGRA), decoded audio of any sample format, rate and
// layout to 48 kHz stereo signed 16-bit.
#include "input/ZvAudioConverter.h"
#include "input/ZvFFmpegPtr.h"
#include "input/ZvPictureConverter.h"
#include "tests/support/ToneDetector.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/samplefmt.h>
}

#include <QByteArray>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// ---------------------------------------------------------------------------
// Pictures

// A picture of one colour in the given format; `yuv` is used by YUV and grey
// formats, `rgb` by RGB formats. Rows get extra padding beyond the width.
zvff::FramePtr SolidPicture(AVPixelFormat format, int width, int height, const uint8_t yuv[3], const uint8_t rgb[3])
{
    zvff::FramePtr frame = zvff::MakeFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 64), 0);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (desc->flags & AV_PIX_FMT_FLAG_RGB) {
        const int bpp = av_get_bits_per_pixel(desc) / 8;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = frame->data[0] + y * frame->linesize[0];
            for (int x = 0; x < width; ++x) {
                uint8_t* px = row + x * bpp;
                px[desc->comp[0].offset] = rgb[0];
                px[desc->comp[1].offset] = rgb[1];
                px[desc->comp[2].offset] = rgb[2];
                if (desc->nb_components == 4)
                    px[desc->comp[3].offset] = 255;
            }
        }
        return frame;
    }
    // Planar or semi-planar YUV / grey: fill each component in its plane.
    for (int c = 0; c < desc->nb_components; ++c) {
        const AVComponentDescriptor& comp = desc->comp[c];
        const int w = c == 0 ? width : AV_CEIL_RSHIFT(width, desc->log2_chroma_w);
        const int h = c == 0 ? height : AV_CEIL_RSHIFT(height, desc->log2_chroma_h);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = frame->data[comp.plane] + y * frame->linesize[comp.plane];
            for (int x = 0; x < w; ++x)
                row[x * comp.step + comp.offset] = yuv[c];
        }
    }
    return frame;
}

struct Planes {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
};

Planes I420Planes(const uint8_t* data, int width, int height)
{
    const uint8_t* u = data + width * height;
    return {data, u, u + (width / 2) * (height / 2)};
}

TEST(PictureConverter, EveryPixelFormatBecomesI420OfTheSameColour)
{
    const uint8_t yuv[3] = {100, 80, 200};
    const uint8_t red[3] = {255, 0, 0};
    const uint8_t redYuv[3] = {81, 90, 240}; // limited-range BT.601
    struct Case {
        AVPixelFormat format;
        const uint8_t* expected;
    };
    const Case cases[] = {
        {AV_PIX_FMT_YUV420P, yuv}, {AV_PIX_FMT_NV12, yuv},  {AV_PIX_FMT_YUV422P, yuv},
        {AV_PIX_FMT_YUV444P, yuv}, {AV_PIX_FMT_YUYV422, yuv}, {AV_PIX_FMT_RGB24, redYuv},
        {AV_PIX_FMT_BGRA, redYuv}, {AV_PIX_FMT_RGBA, redYuv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(av_get_pix_fmt_name(c.format));
        ZvPictureConverter converter(ZvPictureConverter::Target::I420, ZvPictureConverter::Quality::Point);
        zvff::FramePtr picture = SolidPicture(c.format, 64, 48, yuv, red);
        auto out = converter.Convert(picture.get(), 64, 48);
        ASSERT_TRUE(out);
        const Planes p = I420Planes(out.get(), 64, 48);
        for (int i : {0, 31, 64 * 48 - 1})
            EXPECT_NEAR(p.y[i], c.expected[0], 3) << "Y at " << i;
        for (int i : {0, 17, 32 * 24 - 1}) {
            EXPECT_NEAR(p.u[i], c.expected[1], 3) << "U at " << i;
            EXPECT_NEAR(p.v[i], c.expected[2], 3) << "V at " << i;
        }
    }
}

TEST(PictureConverter, CameraFormatsBecomeBgraOrPackedYuvOfTheSameColour)
{
    // The capture targets, from the formats cameras deliver (one-pass paths) and one
    // that goes through the general scaler; both must agree.
    const uint8_t yuv[3] = {100, 80, 200};
    const uint8_t rgb[3] = {213, 58, 1}; // the same colour, limited-range BT.601
    const AVPixelFormat formats[] = {AV_PIX_FMT_YUYV422, AV_PIX_FMT_UYVY422, AV_PIX_FMT_NV12, AV_PIX_FMT_YUV420P,
                                     AV_PIX_FMT_YUV422P};
    for (AVPixelFormat format : formats) {
        SCOPED_TRACE(av_get_pix_fmt_name(format));
        zvff::FramePtr picture = SolidPicture(format, 64, 48, yuv, rgb);
        ZvPictureConverter toBgra(ZvPictureConverter::Target::BGRA, ZvPictureConverter::Quality::Point);
        auto bgra = toBgra.Convert(picture.get(), 64, 48);
        ASSERT_TRUE(bgra);
        for (int i : {0, 100, 64 * 48 - 1}) {
            EXPECT_NEAR(bgra[i * 4], rgb[2], 4) << "blue at " << i;
            EXPECT_NEAR(bgra[i * 4 + 1], rgb[1], 4) << "green at " << i;
            EXPECT_NEAR(bgra[i * 4 + 2], rgb[0], 4) << "red at " << i;
            EXPECT_EQ(bgra[i * 4 + 3], 255) << "alpha at " << i;
        }
        ZvPictureConverter toYuy2(ZvPictureConverter::Target::YUY2, ZvPictureConverter::Quality::Point);
        EXPECT_EQ(ZvPictureConverter::BufferSize(ZvPictureConverter::Target::YUY2, 64, 48), 64 * 48 * 2);
        auto packed = toYuy2.Convert(picture.get(), 64, 48);
        ASSERT_TRUE(packed);
        for (int pair : {0, 7, 32 * 48 - 1}) {
            EXPECT_NEAR(packed[pair * 4], yuv[0], 2) << "Y0 of pair " << pair;
            EXPECT_NEAR(packed[pair * 4 + 1], yuv[1], 2) << "U of pair " << pair;
            EXPECT_NEAR(packed[pair * 4 + 2], yuv[0], 2) << "Y1 of pair " << pair;
            EXPECT_NEAR(packed[pair * 4 + 3], yuv[2], 2) << "V of pair " << pair;
        }
    }
}

TEST(PictureConverter, ScalesToTheRequestedSizeAndPacksOddSizes)
{
    const uint8_t yuv[3] = {60, 110, 150};
    struct Case {
        int inW, inH, outW, outH;
    };
    const Case cases[] = {{64, 48, 32, 24}, {32, 24, 64, 48}, {33, 25, 33, 25}, {64, 48, 33, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inW << "x" << c.inH << " -> " << c.outW << "x" << c.outH);
        ZvPictureConverter converter(ZvPictureConverter::Target::I420, ZvPictureConverter::Quality::Point);
        zvff::FramePtr picture = SolidPicture(AV_PIX_FMT_YUV420P, c.inW, c.inH, yuv, yuv);
        auto out = converter.Convert(picture.get(), c.outW, c.outH);
        ASSERT_TRUE(out);
        const int size = ZvPictureConverter::BufferSize(ZvPictureConverter::Target::I420, c.outW, c.outH);
        EXPECT_EQ(size, c.outW * c.outH * 3 / 2);
        const Planes p = I420Planes(out.get(), c.outW, c.outH);
        EXPECT_EQ(p.y[0], 60);
        EXPECT_EQ(p.y[c.outW * c.outH - 1], 60);
        const int chroma = (c.outW / 2) * (c.outH / 2);
        EXPECT_EQ(p.u[chroma - 1], 110);
        EXPECT_EQ(p.v[chroma - 1], 150);
        // Bytes past the three planes (odd sizes) are zero, never left over memory.
        for (const uint8_t* b = p.v + chroma; b < out.get() + size; ++b)
            EXPECT_EQ(*b, 0);
    }
}

TEST(PictureConverter, KeepsWorkingWhenTheSourcePictureChanges)
{
    const uint8_t yuv[3] = {120, 128, 128};
    const uint8_t green[3] = {0, 255, 0};
    ZvPictureConverter converter(ZvPictureConverter::Target::BGRA, ZvPictureConverter::Quality::FastBilinear);
    zvff::FramePtr a = SolidPicture(AV_PIX_FMT_YUV420P, 64, 48, yuv, yuv);
    zvff::FramePtr b = SolidPicture(AV_PIX_FMT_RGB24, 40, 30, yuv, green);
    for (AVFrame* picture : {a.get(), b.get(), a.get()}) {
        auto out = converter.Convert(picture, picture->width, picture->height);
        ASSERT_TRUE(out);
        const uint8_t* px = out.get() + (picture->width * picture->height - 1) * 4; // last pixel, BGRA
        EXPECT_EQ(px[3], 255);
        if (picture == b.get()) {
            EXPECT_NEAR(px[1], 255, 2);
            EXPECT_NEAR(px[0], 0, 2);
            EXPECT_NEAR(px[2], 0, 2);
        } else {
            EXPECT_NEAR(px[0], px[1], 2); // grey
            EXPECT_NEAR(px[1], px[2], 2);
        }
    }
    // Nothing to convert: no picture, or a target size that is not positive.
    EXPECT_FALSE(converter.Convert(nullptr, 64, 48));
    EXPECT_FALSE(converter.Convert(a.get(), 0, 48));
}

// ---------------------------------------------------------------------------
// Audio

// One block of a sine, amplitude 0.5 in every channel, in the given format.
zvff::FramePtr SineBlock(AVSampleFormat format, int rate, int channels, int samples, int64_t firstSample,
                         double hz)
{
    zvff::FramePtr frame = zvff::MakeFrame();
    frame->format = format;
    frame->sample_rate = rate;
    frame->nb_samples = samples;
    av_channel_layout_default(&frame->ch_layout, channels);
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    const bool planar = av_sample_fmt_is_planar(format);
    const int bytes = av_get_bytes_per_sample(format);
    for (int ch = 0; ch < channels; ++ch) {
        for (int i = 0; i < samples; ++i) {
            const double s = 0.5 * std::sin(2 * M_PI * hz * static_cast<double>(firstSample + i) / rate);
            uint8_t* dst = planar ? frame->extended_data[ch] + i * bytes
                                  : frame->extended_data[0] + (i * channels + ch) * bytes;
            switch (av_get_packed_sample_fmt(format)) {
            case AV_SAMPLE_FMT_U8: *dst = static_cast<uint8_t>(128 + s * 127); break;
            case AV_SAMPLE_FMT_S16: *reinterpret_cast<int16_t*>(dst) = static_cast<int16_t>(s * 32767); break;
            case AV_SAMPLE_FMT_S32: *reinterpret_cast<int32_t*>(dst) = static_cast<int32_t>(s * 2147483647.0); break;
            case AV_SAMPLE_FMT_FLT: *reinterpret_cast<float*>(dst) = static_cast<float>(s); break;
            case AV_SAMPLE_FMT_DBL: *reinterpret_cast<double*>(dst) = s; break;
            default: ADD_FAILURE() << "format not covered"; break;
            }
        }
    }
    return frame;
}

// Converts `seconds` of a 1 kHz sine in blocks of 1024 samples and returns the PCM.
QByteArray ConvertSine(ZvAudioConverter& converter, AVSampleFormat format, int rate, int channels, double seconds)
{
    QByteArray pcm;
    const int64_t total = static_cast<int64_t>(seconds * rate);
    for (int64_t at = 0; at < total; at += 1024) {
        zvff::FramePtr block = SineBlock(format, rate, channels, 1024, at, 1000);
        ZvAudioConverter::Block out = converter.Convert(block.get());
        if (out.samples == 0)
            continue;
        EXPECT_EQ(out.bytes, out.samples * 4);
        pcm.append(reinterpret_cast<const char*>(out.data.get()), out.bytes);
    }
    return pcm;
}

TEST(AudioConverter, EveryFormatRateAndLayoutBecomes48kStereo16Bit)
{
    struct Case {
        AVSampleFormat format;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {AV_SAMPLE_FMT_S16, 48000, 2},  {AV_SAMPLE_FMT_S16, 44100, 1}, {AV_SAMPLE_FMT_FLTP, 48000, 2},
        {AV_SAMPLE_FMT_FLTP, 44100, 6}, {AV_SAMPLE_FMT_S32P, 96000, 2}, {AV_SAMPLE_FMT_U8, 22050, 2},
        {AV_SAMPLE_FMT_DBL, 8000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << av_get_sample_fmt_name(c.format) << " " << c.rate << " Hz "
                                        << c.channels << " ch");
        ZvAudioConverter converter;
        const QByteArray pcm = ConvertSine(converter, c.format, c.rate, c.channels, 0.5);
        const int samples = pcm.size() / 4;
        // All of it comes out, less what the resampler still holds.
        EXPECT_LE(samples, 24000 + 1024);
        EXPECT_GE(samples, 24000 - 1024 * 48000 / c.rate - 64);
        for (int ch = 0; ch < 2; ++ch) {
            const double tone = zvtest::ToneDetector::Amplitude(pcm, 2, ch, 48000, 1000);
            EXPECT_GT(tone, 0.2) << "channel " << ch;
            EXPECT_GT(tone, 20 * zvtest::ToneDetector::Amplitude(pcm, 2, ch, 48000, 1500)) << "channel " << ch;
        }
    }
}

TEST(AudioConverter, AFormatChangeMidStreamGetsANewResampler)
{
    ZvAudioConverter converter;
    const QByteArray first = ConvertSine(converter, AV_SAMPLE_FMT_S16, 44100, 1, 0.3);
    const QByteArray second = ConvertSine(converter, AV_SAMPLE_FMT_FLTP, 32000, 2, 0.3);
    for (const QByteArray& pcm : {first, second}) {
        EXPECT_NEAR(pcm.size() / 4, 0.3 * 48000, 2100);
        EXPECT_GT(zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000), 0.2);
    }
}

TEST(AudioConverter, BlocksWithoutSamplesOrRateAreDropped)
{
    ZvAudioConverter converter;
    zvff::FramePtr noRate = SineBlock(AV_SAMPLE_FMT_S16, 48000, 2, 1024, 0, 1000);
    noRate->sample_rate = 0;
    zvff::FramePtr empty = SineBlock(AV_SAMPLE_FMT_S16, 48000, 2, 1024, 0, 1000);
    empty->nb_samples = 0;
    EXPECT_EQ(converter.Convert(nullptr).samples, 0);
    EXPECT_EQ(converter.Convert(noRate.get()).samples, 0);
    EXPECT_EQ(converter.Convert(empty.get()).samples, 0);
    // A good block after them converts normally.
    zvff::FramePtr good = SineBlock(AV_SAMPLE_FMT_S16, 48000, 2, 1024, 0, 1000);
    EXPECT_GT(converter.Convert(good.get()).samples, 0);
}

} // namespace
