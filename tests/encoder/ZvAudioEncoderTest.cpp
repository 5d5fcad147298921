// The guest-link audio encoder: AAC sent at once, the 200-frame queue, start failures.
#include "CodecTestSupport.h"

#include "encoder/ZvAudioEncoder.h"
#include "framework/ZvTotalFilterMap.h"
#include "tests/support/HoldGate.h"
#include "tests/support/PacketSink.h"

#include <gtest/gtest.h>

using zvtest::PacketSink;

namespace {

// The stream format the encoder must produce, whatever format comes in. Two channels open the
// codec; the last test passes 7 to make that fail.
ZvAudioEncoderParam Param(int channels = 2)
{
    ZvAudioEncoderParam a;
    a.SampleRate = 48000;
    a.Channels = channels;
    a.Bitrate = 96000;
    return a;
}

// An output that holds the encoder's thread inside its first delivery until released.
class HoldingSink : public ZvFilter {
public:
    int InputData(ZvFrameHolder&) override
    {
        // Runs on the encoder's thread, so blocking here stops it from taking more frames off the
        // queue.
        m_gate.Hold();
        return 0;
    }
    bool WaitUntilHolding() { return m_gate.WaitUntilHeld(); }
    void Release() { m_gate.Release(); }

private:
    zvtest::HoldGate m_gate;
};

TEST(ZvAudioEncoderTest, SendsEveryAccessUnitAtOnceAsTheInputTone)
{
    ZvAudioEncoder encoder(Param());
    PacketSink sink;
    encoder.SetName("guest-audio", 1);
    encoder.AddNext(&sink);
    ASSERT_EQ(encoder.Start(), 0);
    // The filter can be found under its name and number only between Start and Stop; the lookup
    // after Stop must give null.
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("guest-audio", 1), &encoder);

    for (int i = 0; i < 50; ++i) {
        // 1024 samples at 48000 Hz last 21.33 ms. The integer division gives offsets 0, 21, 42,
        // 64, so neighbouring stamps differ by 21 or 22, which is what the packets are checked for
        // below.
        ZvFrameHolder pcm = enctest::TonePcm(1000, 48000, 2, int64_t(i) * 1024, 1024, uint32_t(3000 + i * 1024 / 48));
        ASSERT_EQ(encoder.InputData(pcm), 0);
        if (i == 10) {  // a picture on the way is ignored
            ZvFrameHolder picture = enctest::MarkerPicture(64, 48, ZV_PIXFMT_BGRA, 3200);
            ASSERT_EQ(encoder.InputData(picture), 0);
        }
    }
    // 50 x 1024 samples: the codec's priming holds one unit back.
    ASSERT_TRUE(sink.WaitForPackets(49));
    encoder.Stop();
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("guest-audio", 1), nullptr);

    const std::vector<ZvFrameHolder> packets = sink.Packets();
    std::vector<enctest::Bytes> frames;
    for (size_t i = 0; i < packets.size(); ++i) {
        const CFrameHolder& p = *packets[i];
        EXPECT_EQ(p.m_iMediaType, ZV_MEDIA_AUDIO);
        EXPECT_EQ(p.m_iAudioChannels, 2);
        EXPECT_EQ(p.m_iSampleRate, 48000);
        if (i > 0) {
            const uint32_t step = p.m_uiTimestamp - packets[i - 1]->m_uiTimestamp;
            EXPECT_TRUE(step == 21 || step == 22) << step;
        }
        frames.emplace_back(p.m_pData, p.m_pData + p.m_iLength);
    }
    enctest::DecodedAudio decoded = enctest::DecodeAdts(frames);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_NEAR(enctest::DominantFrequency(decoded.firstChannel, 48000), 1000, 3);
}

// The format changes between two frames with no restart, so the encoder has to follow the format
// of each frame it is given.
TEST(ZvAudioEncoderTest, OtherRatesAndChannelCountsAreConvertedFirst)
{
    // The link delivers 44100 Hz mono, then switches to 32000 Hz stereo; the stream stays 48000 Hz
    // stereo and carries both tones.
    ZvAudioEncoder encoder(Param());
    PacketSink sink;
    encoder.AddNext(&sink);
    ASSERT_EQ(encoder.Start(), 0);
    uint32_t ts = 0;
    // 1024 samples last about 23 ms at 44100 Hz and exactly 32 ms at 32000 Hz, hence the two steps
    // of ts.
    for (int i = 0; i < 40; ++i, ts += 23) {
        ZvFrameHolder pcm = enctest::TonePcm(440, 44100, 1, int64_t(i) * 1024, 1024, ts);
        ASSERT_EQ(encoder.InputData(pcm), 0);
    }
    for (int i = 0; i < 40; ++i, ts += 32) {
        ZvFrameHolder pcm = enctest::TonePcm(1500, 32000, 2, int64_t(i) * 1024, 1024, ts);
        ASSERT_EQ(encoder.InputData(pcm), 0);
    }
    // 40 x 1024 at 44100 and 40 x 1024 at 32000 make about 2.2 s at 48000 Hz.
    ASSERT_TRUE(sink.WaitForPackets(95));
    encoder.Stop();
    std::vector<enctest::Bytes> frames;
    for (const auto& p : sink.Packets())
        frames.emplace_back(p->m_pData, p->m_pData + p->m_iLength);
    enctest::DecodedAudio decoded = enctest::DecodeAdts(frames);
    EXPECT_EQ(decoded.sampleRate, 48000);
    EXPECT_EQ(decoded.channels, 2);
    // The first tone makes about 44600 samples at 48000 Hz and the second 61440, so the change
    // falls before the middle, near 53000. The first window may therefore end with a little of the
    // second tone, which 440 Hz outweighs. The second starts 9600 samples past the middle, clear
    // of the change. The margins at both ends also leave out the codec's start and finish.
    const size_t half = decoded.firstChannel.size() / 2;
    const std::vector<float> first(decoded.firstChannel.begin() + 4800, decoded.firstChannel.begin() + half - 4800);
    const std::vector<float> second(decoded.firstChannel.begin() + half + 9600, decoded.firstChannel.end() - 4800);
    EXPECT_NEAR(enctest::DominantFrequency(first, 48000), 440, 3);
    EXPECT_NEAR(enctest::DominantFrequency(second, 48000), 1500, 3);
}

TEST(ZvAudioEncoderTest, QueueTakesTwoHundredAndOneFramesWhileTheThreadIsHeld)
{
    ZvAudioEncoder encoder(Param());
    HoldingSink sink;
    encoder.AddNext(&sink);
    ASSERT_EQ(encoder.Start(), 0);
    // Two codec frames make the first access unit; its delivery holds the thread.
    for (int i = 0; i < 2; ++i) {
        ZvFrameHolder pcm = enctest::TonePcm(1000, 48000, 2, int64_t(i) * 1024, 1024, uint32_t(i * 21));
        ASSERT_EQ(encoder.InputData(pcm), 0);
    }
    // Counting may begin only once the thread is stuck in the sink; before that it could still
    // take frames away and the count would vary.
    ASSERT_TRUE(sink.WaitUntilHolding());

    ZvFrameHolder pcm = enctest::TonePcm(1000, 48000, 2, 0, 1024, 100);
    int accepted = 0;
    // Only accepted frames are counted. The bound of 1000 ends the loop if the queue never
    // refuses.
    while (encoder.InputData(pcm) == 0)
        ASSERT_LE(++accepted, 1000);
    EXPECT_EQ(accepted, 201);  // with 200 waiting one more is still taken

    // 201 frames are still waiting, so the encoder cannot report itself drained yet.
    encoder.SetDrain(true);
    EXPECT_FALSE(encoder.IsDrained());
    // The thread must be let go before Stop, as it is still inside the sink's InputData. The sink
    // is declared after the encoder and so destroyed before it, which is why the thread has to be
    // finished by then.
    sink.Release();
    encoder.Stop();
}

TEST(ZvAudioEncoderTest, CodecThatDoesNotOpenMeansNotRunning)
{
    ZvAudioEncoder encoder(Param(7));
    // Named before Start, so the lookup below shows that a failed start leaves no entry under that
    // name.
    encoder.SetName("guest-audio-broken", 1);
    EXPECT_EQ(encoder.Start(), -1);
    EXPECT_FALSE(encoder.IsRunning());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("guest-audio-broken", 1), nullptr);
    ZvFrameHolder pcm = enctest::TonePcm(1000, 48000, 2, 0, 1024, 0);
    // Without a running thread a frame is refused and not queued.
    EXPECT_EQ(encoder.InputData(pcm), -1);
}

} // namespace
