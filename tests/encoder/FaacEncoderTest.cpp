// The AAC back-end: ADTS frames that a real decoder plays back as the input tone.
#include "CodecTestSupport.h"

#include "encoder/FaacEncoder.h"

#include <gtest/gtest.h>

using enctest::Bytes;

namespace {

// Copies each frame's bytes into a vector of its own, in order, because DecodeAdts takes plain
// byte vectors rather than the encoder's frame objects.
std::vector<Bytes> ToBytes(const EncodedAudioFrameList& frames)
{
    std::vector<Bytes> out;
    for (const auto& f : frames)
        out.emplace_back(f->data, f->data + f->length);
    return out;
}

// Each row lets a different limit decide. In the third, 16000 / 8 + 4000 = 6000 would pass half
// the sampling rate, so 4000 wins.
TEST(FaacEncoderTest, BandwidthFollowsTheBitRate)
{
    struct Case {
        int rate, bitRate, bandwidth;
    };
    const Case cases[] = {
        {48000, 96000, 16000},   // 96000 / 8 + 4000
        {44100, 320000, 20000},  // min(22050, 44000) capped at 20000
        {8000, 16000, 4000},     // half the rate
        {48000, 0, 4000},        // 0 / 8 + 4000
    };
    for (const Case& c : cases)
        EXPECT_EQ(FaacEncoder::BandwidthFor(c.rate, c.bitRate), c.bandwidth) << c.rate << " " << c.bitRate;
}

TEST(FaacEncoderTest, OpenRejectsWhatAacCannotCarry)
{
    FaacEncoder encoder;
    EXPECT_FALSE(encoder.open(48000, 7, 96000));
    EXPECT_FALSE(encoder.open(48000, 0, 96000));
    EXPECT_FALSE(encoder.open(47000, 2, 96000));  // no AAC sampling-frequency index
    // Checked after three refused opens in a row, so a refusal must not leave the encoder half
    // open.
    EXPECT_FALSE(encoder.IsOpen());
    EXPECT_TRUE(encoder.open(48000, 2, 96000));
    EXPECT_TRUE(encoder.open(8000, 1, 16000));  // a second open replaces the first
}

TEST(FaacEncoderTest, ShortInputStaysStaged)
{
    FaacEncoder encoder;
    ASSERT_TRUE(encoder.open(48000, 2, 96000));
    std::vector<uint8_t> pcm(100, 0);
    EncodedAudioFrameList frames;
    // 100 bytes are 25 stereo samples of 16 bits, far short of the 1024 samples (4096 bytes) in an
    // AAC frame, so the call yields no frame and keeps the bytes for the next one.
    EXPECT_EQ(encoder.encode(pcm.data(), 100, frames), 0);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(encoder.StagedBytes(), 100);
}

struct ToneCase {
    int rate, channels, bitRate, hz;
};

// GoogleTest finds this by its name and prints the case in words instead of as raw bytes.
void PrintTo(const ToneCase& c, std::ostream* os)
{
    *os << c.rate << " Hz " << c.channels << " ch " << c.hz << " Hz tone";
}

class FaacToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(FaacToneTest, DecodesBackToTheInputTone)
{
    const ToneCase c = GetParam();
    FaacEncoder encoder;
    ASSERT_TRUE(encoder.open(c.rate, c.channels, c.bitRate));

    // One second in blocks of an awkward size (not a multiple of a codec frame).
    EncodedAudioFrameList frames;
    // 1024 is not a multiple of 700, so frame boundaries fall inside blocks and the encoder has to
    // carry the remainder from one call to the next.
    const int block = 700;
    for (int64_t first = 0; first < c.rate; first += block) {
        ZvFrameHolder pcm = enctest::TonePcm(c.hz, c.rate, c.channels, first, block, 0);
        encoder.encode(pcm->m_pData, pcm->m_iLength, frames);
    }
    // At 48000 Hz this asks for more than 46 - 3 = 43 frames. The margin covers sound the encoder
    // still holds, since the test never flushes it.
    ASSERT_GT(frames.size(), size_t(c.rate / 1024 - 3));
    for (const auto& f : frames) {
        // A whole ADTS frame: sync word, and the length field equals the frame's length.
        ASSERT_GE(f->length, 7);
        EXPECT_EQ(f->data[0], 0xFF);
        // The mask keeps the last four sync bits and the two layer bits, which must be 0. It
        // ignores the MPEG version and the CRC flag, so 0xF1 and 0xF9 both pass.
        EXPECT_EQ(f->data[1] & 0xF6, 0xF0);
        // The 13-bit length spans three bytes: two bits, eight bits, three bits. A length of 300
        // is stored as 0, 37 and 4, and (37 << 3) | 4 gives 300 again.
        const int adtsLength = ((f->data[3] & 3) << 11) | (f->data[4] << 3) | (f->data[5] >> 5);
        EXPECT_EQ(adtsLength, f->length);
        EXPECT_EQ(f->channels, c.channels);
        EXPECT_EQ(f->sampleRate, c.rate);
        EXPECT_EQ(f->bitsPerSample, 16);
        // encode is given only bytes and a length, no time stamp, so its frames carry 0.
        EXPECT_EQ(f->timestamp, 0);
    }

    enctest::DecodedAudio decoded = enctest::DecodeAdts(ToBytes(frames));
    EXPECT_EQ(decoded.sampleRate, c.rate);
    EXPECT_EQ(decoded.channels, c.channels);
    ASSERT_GT(decoded.firstChannel.size(), size_t(c.rate / 2));
    EXPECT_NEAR(enctest::DominantFrequency(decoded.firstChannel, c.rate), c.hz, 3);
}

INSTANTIATE_TEST_SUITE_P(Tones, FaacToneTest,
                         ::testing::Values(ToneCase{48000, 2, 96000, 1000}, ToneCase{44100, 1, 64000, 440},
                                           ToneCase{8000, 1, 16000, 300}),
                         [](const ::testing::TestParamInfo<ToneCase>& info) {
                             // Test names must be unique and may not hold spaces or punctuation,
                             // so the name is built from the rate and channel count alone.
                             return std::to_string(info.param.rate) + "Hz_" + std::to_string(info.param.channels) + "ch";
                         });

} // namespace
