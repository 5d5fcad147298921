// Sample-rate and channel conversion of interleaved 16-bit PCM: sizes, the tone
// that comes out, and the open/close life of a converter.
#include "framework/FFmpegAudioResampler.h"

#include "tests/support/ToneDetector.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cmath>
#include <memory>

namespace {

struct ConversionCase {
    const char* name;
    int inRate, inChannels, outRate, outChannels;
    double amplitude; // of the 0.5 input tone in every output channel
};

// Feeds `seconds` of a 1 kHz sine in blocks of 1024 input samples and collects
// everything that comes out.
QByteArray Convert(FFmpegAudioResampler& r, const ConversionCase& c, double seconds, int* maxBlockOut,
                   int* failedCalls)
{
    const QByteArray input = zvtest::ToneDetector::Sine(1000, 0.5, seconds, c.inRate, c.inChannels);
    const int blockBytes = 1024 * c.inChannels * 2;
    QByteArray output;
    *maxBlockOut = 0;
    *failedCalls = 0;
    for (int off = 0; off + blockBytes <= input.size(); off += blockBytes) {
        uint8_t* out = nullptr;
        int32_t outLength = 0;
        if (!r.resample(reinterpret_cast<const uint8_t*>(input.constData()) + off, blockBytes, out, outLength)) {
            ++*failedCalls;
            continue;
        }
        std::unique_ptr<uint8_t[]> owned(out);
        *maxBlockOut = std::max(*maxBlockOut, int(outLength));
        output.append(reinterpret_cast<const char*>(out), outLength);
    }
    return output;
}

class ResamplerConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ResamplerConversion, KeepsTheToneAndTheDurationWithinTheBlockCapacity)
{
    const ConversionCase c = GetParam();
    FFmpegAudioResampler r;
    ASSERT_TRUE(r.open(c.inRate, c.inChannels, c.outRate, c.outChannels));
    int maxBlockOut = 0;
    int failed = 0;
    const double seconds = 2.0;
    const QByteArray out = Convert(r, c, seconds, &maxBlockOut, &failed);
    EXPECT_EQ(failed, 0);

    // One block of 1024 input samples never yields more than the buffer the
    // converter is given: 1024 x out/in + 256 samples per channel.
    const int capacitySamples = int(int64_t(1024) * c.outRate / c.inRate + 256);
    EXPECT_LE(maxBlockOut, capacitySamples * c.outChannels * 2);
    EXPECT_EQ(out.size() % (c.outChannels * 2), 0);

    // Whole blocks only went in; the converter may hold back a few samples.
    const int blocks = int(seconds * c.inRate) / 1024;
    const double expectedSamples = double(blocks) * 1024 * c.outRate / c.inRate;
    const double gotSamples = double(out.size()) / (c.outChannels * 2);
    EXPECT_NEAR(gotSamples, expectedSamples, 64.0);

    // The tone is 1 kHz at the new rate in every output channel. The default
    // layouts spread mono into both stereo channels at -3 dB; stereo folds
    // into mono as the mean of the two channels.
    const int frameBytes = c.outChannels * 2;
    const QByteArray settled = out.mid(out.size() / frameBytes / 4 * frameBytes);
    for (int ch = 0; ch < c.outChannels; ++ch) {
        EXPECT_NEAR(zvtest::ToneDetector::Amplitude(settled, c.outChannels, ch, c.outRate, 1000), c.amplitude, 0.02)
            << "channel " << ch;
        EXPECT_LT(zvtest::ToneDetector::Amplitude(settled, c.outChannels, ch, c.outRate, 1100), 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ResamplerConversion,
                         ::testing::Values(ConversionCase{"Stereo44k1ToStereo48k", 44100, 2, 48000, 2, 0.5},
                                           ConversionCase{"Mono48kToStereo48k", 48000, 1, 48000, 2, 0.5 * M_SQRT1_2},
                                           ConversionCase{"Stereo48kToMono22k05", 48000, 2, 22050, 1, 0.5},
                                           ConversionCase{"Mono32kToStereo48k", 32000, 1, 48000, 2, 0.5 * M_SQRT1_2}),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(AudioResampler, OpenOnAnOpenConverterKeepsItsSettingsUntilClosed)
{
    FFmpegAudioResampler r;
    EXPECT_FALSE(r.isOpen());
    ASSERT_TRUE(r.open(44100, 2, 48000, 2));
    EXPECT_TRUE(r.open(22050, 1, 48000, 2));
    EXPECT_EQ(r.inRate(), 44100);
    EXPECT_EQ(r.inChannels(), 2);

    // Still converting stereo 44.1 kHz: 4096 bytes are 1024 stereo samples.
    const QByteArray stereo = zvtest::ToneDetector::Sine(1000, 0.5, 0.1, 44100, 2);
    uint8_t* out = nullptr;
    int32_t outLength = 0;
    ASSERT_TRUE(r.resample(reinterpret_cast<const uint8_t*>(stereo.constData()), 4096, out, outLength));
    delete[] out;
    EXPECT_LE(outLength, 1370 * 4);

    r.close();
    EXPECT_FALSE(r.isOpen());
    ASSERT_TRUE(r.open(22050, 1, 48000, 2));
    EXPECT_EQ(r.inRate(), 22050);
    EXPECT_EQ(r.inChannels(), 1);
}

TEST(AudioResampler, RefusesWhatItCannotConvert)
{
    FFmpegAudioResampler r;
    const QByteArray pcm(4096, '\0');
    uint8_t* out = nullptr;
    int32_t outLength = -1;
    EXPECT_FALSE(r.resample(reinterpret_cast<const uint8_t*>(pcm.constData()), pcm.size(), out, outLength))
        << "a closed converter converts nothing";
    EXPECT_EQ(out, nullptr);

    EXPECT_FALSE(r.open(0, 2, 48000, 2));
    EXPECT_FALSE(r.open(44100, 0, 48000, 2));
    EXPECT_FALSE(r.isOpen());

    ASSERT_TRUE(r.open(44100, 2, 48000, 2));
    EXPECT_FALSE(r.resample(reinterpret_cast<const uint8_t*>(pcm.constData()), 3, out, outLength))
        << "less than one stereo sample";
    EXPECT_FALSE(r.resample(nullptr, 4096, out, outLength));
    EXPECT_EQ(out, nullptr);
}

} // namespace
