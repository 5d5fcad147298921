// The AMD VCE encoder filter with a stand-in plug-in in the program's folder: what it asks the
// plug-in for, a failed start without the plug-in, and a whole run (NV12 pictures handed over,
// packets with their sound, the tail delivered at Stop).
#include "HardwareFilterTestSupport.h"
#include "VcePluginFolder.h"

#include "encoder/ZvIAMDVCEEncoderFilter.h"

#include <gtest/gtest.h>

using namespace enctest;

namespace {

TEST(ZvIAMDVCEEncoderFilterTest, WithoutThePluginStartFailsAndNothingRuns)
{
    VcePluginFolder folder;
    testing::internal::CaptureStdout();
    ZvIAMDVCEEncoderFilter filter(HwVideoParam(320, 240), HwAudioParam());
    ExpectFailedStart(filter, "encode-amd");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Encoder.VCE.DllNotFound"), std::string::npos);
    EXPECT_EQ(folder.Log().Count("create VCE encoder failed."), 1);
}

TEST(ZvIAMDVCEEncoderFilterTest, AsksThePluginForTheSettingsEncoder)
{
    struct Case {
        int width, height, keyIntervalMs;
        int matrix, keySeconds;
    };
    const Case cases[] = {
        {1280, 720, 2000, 1, 2}, {1280, 480, 900, 1, 0}, {1024, 577, 500, 1, 0},
        {1024, 576, 3000, 6, 3}, {640, 360, 0, 6, 0},
    };
    for (const Case& c : cases) {
        VcePluginFolder folder;
        folder.Install(ZV_VCE_PLUGIN_MFT);
        FakeVceControl* control = folder.Control(ZV_VCE_PLUGIN_MFT);
        testing::internal::CaptureStdout();
        ZvIAMDVCEEncoderFilter filter(HwVideoParam(c.width, c.height, c.keyIntervalMs, false, "baseline"), HwAudioParam());
        ASSERT_EQ(filter.Start(), 0);
        filter.Stop();
        testing::internal::GetCapturedStdout();
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(control->colour.fullRange, 0);
        EXPECT_EQ(control->colour.primaries, 1);
        EXPECT_EQ(control->colour.transfer, 13);
        EXPECT_EQ(control->colour.matrix, c.matrix);
        EXPECT_EQ(control->keySeconds, c.keySeconds);
        EXPECT_EQ(control->fps, 25);
        EXPECT_EQ(control->width, c.width);
        EXPECT_EQ(control->height, c.height);
        EXPECT_EQ(control->depth, 8);
        EXPECT_EQ(control->kbps, 900);
        EXPECT_EQ(control->maxKbps, 900);
        EXPECT_STREQ(control->profile, "baseline");
        EXPECT_FALSE(control->zeroLatency);
        EXPECT_EQ(control->released, 1);
    }
}

TEST(ZvIAMDVCEEncoderFilterTest, RunDeliversPicturesWithTheirSoundAndTheTailAtStop)
{
    VcePluginFolder folder;
    folder.Install(ZV_VCE_PLUGIN_MFT);
    FakeVceControl* control = folder.Control(ZV_VCE_PLUGIN_MFT);
    control->latency = 3;
    control->keyEvery = 10;
    testing::internal::CaptureStdout();
    ZvIAMDVCEEncoderFilter filter(HwVideoParam(320, 240), HwAudioParam());
    zvtest::PacketSink sink;
    filter.SetName("encode-amd-run", 1);
    filter.AddNext(&sink);
    ASSERT_EQ(filter.Start(), 0);
    EXPECT_TRUE(filter.IsRunning());
    EXPECT_NE(ZvTotalFilterMap::GetInstance()->GetFilter("encode-amd-run", 1), nullptr);

    const int pictures = 40;
    int blocks = 0;
    FeedPicturesAndSound(filter, 500, pictures, 640, 480, 6, blocks);
    // The plug-in holds three pictures back; the 37th comes out once the 40th went in.
    ASSERT_TRUE(sink.WaitForVideo(pictures - 3));
    ASSERT_TRUE(WaitForSound(filter, sink, blocks));
    filter.Stop();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(filter.IsRunning());
    EXPECT_EQ(control->submitted, pictures);
    // The plug-in's picture: letterboxed to the encode size, upright, NV12 of the stated length.
    EXPECT_EQ(control->lastLength, 320 * 240 + 160 * 120 * 2);
    EXPECT_TRUE(MarkIsUpright(LumaOf(control->lastPicture, 320, 240), 0));
    EXPECT_EQ(control->endOfStream, 1);
    EXPECT_EQ(control->released, 1);

    const std::vector<ZvFrameHolder> video = sink.Packets(ZV_MEDIA_VIDEO);
    ASSERT_EQ(video.size(), size_t(pictures));
    for (size_t i = 0; i < video.size(); ++i) {
        EXPECT_EQ(video[i]->m_uiTimestamp, 500u + 40 * i);
        EXPECT_EQ(video[i]->m_bKeyFrame, i % 10 == 0) << i;
        EXPECT_EQ(video[i]->m_iWidth, 320);
        EXPECT_EQ(video[i]->m_iHeight, 240);
    }
    ExpectAudioBehindLaterVideo(sink.Packets());
    EXPECT_GT(sink.Packets(ZV_MEDIA_AUDIO).size(), 60u);
    // The three pictures held back until Stop take their sound with them.
    EXPECT_GE(AudioAfterVideo(sink.Packets(), 500u + 40 * (pictures - 3)), 2);
    filter.RemoveNext(&sink);
}

} // namespace
