#pragma once
// Shared steps of the hardware encoder-filter tests: settings, feeding pictures with the PCM due
// by them, and the checks every member must pass (packet order, a failed start that leaves
// nothing running).
#include "CodecTestSupport.h"

#include "encoder/ZvEncoderFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "tests/support/PacketSink.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

namespace enctest {

inline ZvVideoEncoderParam HwVideoParam(int width, int height, int keyIntervalMs = 2000, bool zeroLatency = true,
                                        const char* profile = "main")
{
    ZvVideoEncoderParam v;
    v.Width = width;
    v.Height = height;
    v.BitRate = 900000;
    v.Fps = 25;
    v.KeyFrameInterval = keyIntervalMs;
    v.ZeroLatency = zeroLatency;
    v.H264Profile = profile;
    return v;
}

inline ZvAudioEncoderParam HwAudioParam()
{
    ZvAudioEncoderParam a;
    a.SampleRate = 48000;
    a.Channels = 2;
    a.Bitrate = 96000;
    return a;
}

// Feeds `pictures` marker pictures 40 ms apart from `start` (each followed by the 1024-sample PCM
// blocks due by then); adds the number of PCM blocks to `blocks`. Every frame must be accepted.
inline void FeedPicturesAndSound(ZvEncoderFilter& filter, uint32_t start, int pictures, int width, int height,
                                 int64_t channel, int& blocks)
{
    int64_t samples = 0;
    for (int i = 0; i < pictures; ++i) {
        ZvFrameHolder picture = MarkerPicture(width, height, ZV_PIXFMT_BGRA, start + uint32_t(i * 40), channel);
        ASSERT_EQ(filter.InputData(picture), 0);
        while (samples * 1000 / 48000 < int64_t(i + 1) * 40) {
            ZvFrameHolder pcm = TonePcm(1000, 48000, 2, samples, 1024, start + uint32_t(samples * 1000 / 48000));
            ASSERT_EQ(filter.InputData(pcm), 0);
            samples += 1024;
            ++blocks;
        }
    }
}

// Waits until the sound of `blocks` PCM blocks has been encoded (delivered or waiting for a later
// picture), so a Stop drops none of it; the AAC encoder keeps its last two blocks.
inline bool WaitForSound(ZvEncoderFilter& filter, zvtest::PacketSink& sink, int blocks)
{
    return zvtest::WaitFor(
        [&] { return int(sink.Packets(ZV_MEDIA_AUDIO).size()) + filter.PendingAudioCount() >= blocks - 2; }, 30000);
}

// Every audio packet follows a video packet whose time stamp is not earlier than its own.
inline void ExpectAudioBehindLaterVideo(const std::vector<ZvFrameHolder>& packets)
{
    bool haveVideo = false;
    uint32_t lastVideo = 0;
    for (size_t i = 0; i < packets.size(); ++i) {
        const CFrameHolder& p = *packets[i];
        if (p.m_iMediaType == ZV_MEDIA_VIDEO) {
            haveVideo = true;
            lastVideo = p.m_uiTimestamp;
            continue;
        }
        ASSERT_TRUE(haveVideo) << "audio packet " << i << " before any video";
        EXPECT_LE(int32_t(p.m_uiTimestamp - lastVideo), 0) << "audio " << p.m_uiTimestamp << " after " << lastVideo;
    }
}

// Audio packets sent after the video packet stamped `videoTs`: the sound due by pictures that
// left the encoder only at Stop must follow them out, not be dropped with the codecs.
inline int AudioAfterVideo(const std::vector<ZvFrameHolder>& packets, uint32_t videoTs)
{
    int count = 0;
    bool seen = false;
    for (const ZvFrameHolder& p : packets) {
        if (p->m_iMediaType == ZV_MEDIA_VIDEO && p->m_uiTimestamp == videoTs)
            seen = true;
        else if (seen && p->m_iMediaType == ZV_MEDIA_AUDIO)
            ++count;
    }
    return count;
}

// A filter whose codecs did not open: Start -1, not running, not registered, refusing input.
inline void ExpectFailedStart(ZvEncoderFilter& filter, const char* name)
{
    filter.SetName(name, 1);
    EXPECT_EQ(filter.Start(), -1);
    EXPECT_FALSE(filter.IsRunning());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(name, 1), nullptr);
    ZvFrameHolder picture = MarkerPicture(320, 240, ZV_PIXFMT_BGRA, 40);
    EXPECT_EQ(filter.InputData(picture), -1);
    filter.Stop();
    EXPECT_FALSE(filter.IsRunning());
}

// The luma plane of an NV12 picture (its first width × height bytes) as a decoded picture, so the
// mark checks of CodecTestSupport apply.
inline DecodedVideo LumaOf(const uint8_t* nv12, int width, int height)
{
    DecodedVideo video;
    video.width = width;
    video.height = height;
    video.lumaPlanes.emplace_back(nv12, nv12 + size_t(width) * height);
    return video;
}

} // namespace enctest
