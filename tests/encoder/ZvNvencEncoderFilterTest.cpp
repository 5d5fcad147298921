// The NVENC encoder filter against a driver that answers as an NVIDIA card would: parameter sets
// in front of every key packet, the audio limit, a failed start without a driver, the tail of the
// stream delivered at Stop, and upright pictures handed to the card.
#include "FakeNvidiaDriver.h"
#include "HardwareFilterTestSupport.h"

#include "encoder/ZvNvencEncoderFilter.h"
#include "tests/support/HoldGate.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

using namespace enctest;

namespace {

ZvNvencEncoderFilter::DriverLoader Loader(FakeNvencState& state)
{
    return [&state](platform::NvidiaDriverCalls& calls) {
        calls = FakeNvidiaDriver(state);
        return true;
    };
}

struct RunningNvenc {
    RunningNvenc(FakeNvencState& state, int width = 320, int height = 240)
        : filter(HwVideoParam(width, height), HwAudioParam(), Loader(state))
    {
        filter.SetName("encode-nvenc", 1);
        filter.AddNext(&sink);
    }
    ~RunningNvenc()
    {
        filter.Stop();
        filter.RemoveNext(&sink);
    }
    ZvNvencEncoderFilter filter;
    zvtest::PacketSink sink;
};

TEST(ZvNvencEncoderFilterTest, EveryKeyPacketStartsWithTheParameterSets)
{
    // What the card gives for each picture, and what must leave the filter.
    const Bytes setsA = NalUnits({7, 8}, 0xA0);
    const Bytes setsB = NalUnits({7, 8}, 0xB0);
    const Bytes idr = NalUnits({5}, 0x20);
    const Bytes slice = NalUnits({1}, 0x30);
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Step {
        Bytes produced;
        Bytes delivered;
        bool key;
    };
    const std::vector<Step> steps = {
        {join({setsA, idr}), join({setsA, idr}), true},    // carries them: kept and saved
        {slice, slice, false},
        {idr, join({setsA, idr}), true},                   // lacks them: the saved ones go in front
        {join({setsB, idr}), join({setsB, idr}), true},    // new ones replace the saved
        {join({NalUnits({7}, 0xC0), idr}), join({setsB, NalUnits({7}, 0xC0), idr}), true},  // a lone SPS is not enough
        {NalUnits({6, 1}), NalUnits({6, 1}), false},
    };
    FakeNvencState state;
    state.bitstream = [&steps](int n) { return steps[size_t(n)].produced; };
    RunningNvenc enc(state);
    ASSERT_EQ(enc.filter.Start(), 0);
    for (size_t i = 0; i < steps.size(); ++i) {
        ZvFrameHolder picture = MarkerPicture(320, 240, ZV_PIXFMT_BGRA, uint32_t(100 + i * 40));
        ASSERT_EQ(enc.filter.InputData(picture), 0);
    }
    // The ring holds 32 pictures: they all come out when the stream ends.
    ASSERT_TRUE(zvtest::WaitFor([&] { return state.Pictures() == int(steps.size()); }, 30000));
    EXPECT_EQ(enc.sink.VideoCount(), 0);
    enc.filter.Stop();

    const std::vector<ZvFrameHolder> video = enc.sink.Packets(ZV_MEDIA_VIDEO);
    ASSERT_EQ(video.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        EXPECT_EQ(Bytes(video[i]->m_pData, video[i]->m_pData + video[i]->m_iLength), steps[i].delivered);
        EXPECT_EQ(video[i]->m_bKeyFrame, steps[i].key);
        EXPECT_EQ(video[i]->m_uiTimestamp, uint32_t(100 + i * 40));
        EXPECT_EQ(video[i]->m_iWidth, 320);
    }
    EXPECT_EQ(enc.filter.SavedParameterSets(), setsB);
}

TEST(ZvNvencEncoderFilterTest, RunDeliversPicturesWithTheirSoundAndTheTailAtStop)
{
    FakeNvencState state;
    RunningNvenc enc(state, 320, 240);
    ASSERT_EQ(enc.filter.Start(), 0);
    EXPECT_TRUE(enc.filter.IsRunning());
    EXPECT_NE(ZvTotalFilterMap::GetInstance()->GetFilter("encode-nvenc", 1), nullptr);
    const int pictures = 50;
    int blocks = 0;
    FeedPicturesAndSound(enc.filter, 3000, pictures, 320, 240, 6, blocks);
    ASSERT_TRUE(enc.sink.WaitForVideo(pictures - 32));  // the ring keeps the last 32
    ASSERT_TRUE(WaitForSound(enc.filter, enc.sink, blocks));
    ASSERT_TRUE(zvtest::WaitFor([&] { return state.Pictures() == pictures; }, 30000));
    enc.filter.Stop();
    EXPECT_FALSE(enc.filter.IsRunning());

    const std::vector<ZvFrameHolder> video = enc.sink.Packets(ZV_MEDIA_VIDEO);
    ASSERT_EQ(video.size(), size_t(pictures));
    for (size_t i = 0; i < video.size(); ++i)
        EXPECT_EQ(video[i]->m_uiTimestamp, 3000u + 40 * i);
    EXPECT_TRUE(video.front()->m_bKeyFrame);
    ExpectAudioBehindLaterVideo(enc.sink.Packets());
    EXPECT_GT(enc.sink.Packets(ZV_MEDIA_AUDIO).size(), 80u);
    // The 32 pictures of the ring come out at Stop with the sound due by them.
    EXPECT_GE(AudioAfterVideo(enc.sink.Packets(), 3000u + 40 * (pictures - 32)), 50);

    // Channel 6 pictures reach the card as they are shown: first row first.
    std::lock_guard<std::mutex> lock(state.mutex);
    EXPECT_TRUE(MarkIsUpright(LumaOf(state.nv12.back().data(), 320, 240), 0));
}

// Holds the audio worker at its first frame, so audio piles up in the queue.
class HeldAudioNvenc : public ZvNvencEncoderFilter {
public:
    using ZvNvencEncoderFilter::ZvNvencEncoderFilter;
    ~HeldAudioNvenc() override
    {
        gate.Release();
        Stop();
    }
    int32_t processAudioFrame(ZvFrameHolder&) override
    {
        gate.Hold();
        return 0;
    }
    zvtest::HoldGate gate;
};

TEST(ZvNvencEncoderFilterTest, MoreThanOneMebibyteOfAudioIsRefusedWhileVideoStillGoesIn)
{
    FakeNvencState state;
    HeldAudioNvenc filter(HwVideoParam(320, 240), HwAudioParam(), Loader(state));
    ASSERT_EQ(filter.Start(), 0);
    const int samples = 48000;  // 192000 bytes a block
    uint32_t ts = 0;
    auto audio = [&] {
        ZvFrameHolder pcm = TonePcm(1000, 48000, 2, 0, samples, ts += 1000);
        return filter.InputData(pcm);
    };
    ASSERT_EQ(audio(), 0);
    ASSERT_TRUE(filter.gate.WaitUntilHeld());
    // 1048576 bytes may wait: five blocks (960000) are taken, the sixth (1152000 after it) too, then no more.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(audio(), 0) << i;
    EXPECT_EQ(audio(), -1);
    ZvFrameHolder picture = MarkerPicture(320, 240, ZV_PIXFMT_BGRA, 40);
    EXPECT_EQ(filter.InputData(picture), 0);
    ZvFrameHolder other = CreateFrameHolder();
    other->m_iMediaType = ZV_MEDIA_NONE;
    EXPECT_EQ(filter.InputData(other), -1);

    // Only video is counted by the drain accounting: the waiting audio does not hold it up.
    ASSERT_TRUE(zvtest::WaitFor([&] { return state.Pictures() == 1; }, 10000));
    filter.SetDrain(true);
    EXPECT_TRUE(filter.IsDrained());
    filter.SetDrain(false);
}

TEST(ZvNvencEncoderFilterTest, WithoutTheDriverStartFailsAndNothingRuns)
{
    zvtest::ProgramLog log;
    ZvNvencEncoderFilter real(HwVideoParam(320, 240), HwAudioParam());  // this machine has no NVIDIA driver
    ExpectFailedStart(real, "encode-nvenc-real");
    EXPECT_EQ(log.Count("open ZvNvencEncoderFilter failed."), 1);
    EXPECT_EQ(log.Count("ZvNvencEncoderFilter start failed."), 1);

    FakeNvencState old;
    old.major = 2;
    old.minor = 1;
    ZvNvencEncoderFilter tooOld(HwVideoParam(320, 240), HwAudioParam(), Loader(old));
    ExpectFailedStart(tooOld, "encode-nvenc-old");
    EXPECT_EQ(old.contextsCreated, old.contextsDestroyed);
}

} // namespace
