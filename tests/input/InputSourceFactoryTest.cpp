// The input-source factory's choice of class, the handle without a source, and
// the handle forwarding to a source with the base class's defaults.
#include "input/CZVInputSourceInterface.h"
#include "input/ZVInputSource.h"
#include "input/ZvInputSourceFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

ZvInputSourceInfo Descriptor(int32_t type, const char* path = "")
{
    ZvInputSourceInfo info;
    info.m_iSourceType = type;
    info.m_uiIndex = 1;
    info.m_strPath = QString::fromUtf8(path);
    return info;
}

TEST(InputSourceFactory, ChoosesTheClassFromTypeAndUrl)
{
    struct Case {
        int32_t type;
        const char* path;
        ZvInputSourceClass expected;
    };
    using C = ZvInputSourceClass;
    const Case cases[] = {
        {0, "/pictures/logo.png", C::Image},
        {1, "USB Capture HDMI", C::Device},
        {2, "/media/clip.mp4", C::File},
        {2, "rtmp://host/live/a", C::File}, // only type 3 looks at the path
        {3, "zvdc://10.0.0.2:7000/1", C::PrivateUrl},
        {3, "ZVDC://10.0.0.2:7000/1", C::PrivateUrl},
        {3, "http://host/zvdc://x/rtmp", C::PrivateUrl}, // the private scheme wins
        {3, "rtmp://host/live/stream", C::RtmpUrl},
        {3, "RTMP://host/live/stream", C::RtmpUrl},
        {3, "http://host/vod/myrtmpfile.flv", C::RtmpUrl}, // "rtmp" anywhere
        {3, "http://host/live/index.m3u8", C::Url},
        {3, "rtsp://127.0.0.1:8554/cam", C::Url},
        {3, "", C::Url},
        {5, "", C::DeckLink},
        {6, "rtmp://guest/watch", C::GuestUrl},
        {-1, "", C::None},
        {4, "/media/clip.mp4", C::None},
        {7, "", C::None},
        {1000, "", C::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZvChooseInputSourceClass(Descriptor(c.type, c.path)), c.expected)
            << "type " << c.type << " path " << c.path;
}

TEST(InputSourceHandle, WithoutASourceEveryCallIsHarmless)
{
    for (int32_t type : {-1, 4}) {
        CZVInputSourceInterface handle(Descriptor(type, "/media/clip.mp4"));
        EXPECT_FALSE(handle.HasSource());
        handle.StartService();
        handle.SetRecordSwitch(true);
        handle.SetNeedReload(true);
        handle.SetDeinterlace(true);
        handle.SetSourceSeek(3.0);
        handle.SetOption(1);
        handle.SetPlaying(false);
        handle.SetPlaySpeed(2.0);
        handle.ClearData();
        handle.StopRecord();
        EXPECT_FALSE(handle.NeedReload());
        EXPECT_FALSE(handle.GetAudioFrame());
        EXPECT_FALSE(handle.GetVideoFrame());
        EXPECT_EQ(handle.GetWidth(), 0);
        EXPECT_EQ(handle.GetHeight(), 0);
        EXPECT_FALSE(handle.IsFinished());
        EXPECT_FALSE(handle.StartRecord("/tmp/x.mp4"));
        EXPECT_DOUBLE_EQ(handle.GetDuration(), -1.0);
        EXPECT_EQ(handle.GetFrameRate(), 0);
        EXPECT_EQ(handle.GetSampleRate(), 0);
        EXPECT_EQ(handle.GetChannels(), 0);
        handle.StopService();
    }
}

TEST(InputSourceHandle, CaptureSourcesAreMadeButOpenNothingUntilStarted)
{
    for (int32_t type : {1, 5}) {
        ZvInputSourceInfo info = Descriptor(type, "USB Capture HDMI");
        info.m_strDeckLinkDevice = "Blackmagic DeckLink Mini Recorder";
        CZVInputSourceInterface handle(info);
        EXPECT_TRUE(handle.HasSource()) << "type " << type;
        EXPECT_DOUBLE_EQ(handle.GetDuration(), -1.0) << "a live input has no duration";
        EXPECT_EQ(handle.GetWidth(), 0);
        EXPECT_FALSE(handle.IsFinished());
        handle.StopService(); // stopping a source that never started is harmless
    }
}

// A source that supplies only what every source must: the rest are the base's.
class MinimalSource : public ZVInputSource {
public:
    MinimalSource(const ZvInputSourceInfo& info, int* started, int* stopped, bool* destroyed)
        : ZVInputSource(info), m_started(started), m_stopped(stopped), m_destroyed(destroyed)
    {
    }
    ~MinimalSource() override { *m_destroyed = true; }
    void StartService() override { ++*m_started; }
    void StopService() override { ++*m_stopped; }
    bool RecordSwitch() const { return m_bRecordSwitch.load(); }
    const ZvInputSourceInfo& Info() const { return m_stSourceInfo; }

private:
    int* m_started;
    int* m_stopped;
    bool* m_destroyed;
};

TEST(InputSourceHandle, ForwardsToItsSourceAndDeletesItWithoutStoppingIt)
{
    int started = 0, stopped = 0;
    bool destroyed = false;
    ZvInputSourceInfo info = Descriptor(2, "/media/clip.mp4");
    auto* source = new MinimalSource(info, &started, &stopped, &destroyed);
    info.m_strPath = "/changed.mp4"; // the source keeps its own copy
    EXPECT_EQ(source->Info().m_strPath, QString("/media/clip.mp4"));
    EXPECT_FALSE(source->RecordSwitch());

    {
        CZVInputSourceInterface handle{std::unique_ptr<ZVInputSource>(source)};
        ASSERT_TRUE(handle.HasSource());
        handle.StartService();
        EXPECT_EQ(started, 1);
        handle.SetRecordSwitch(true);
        EXPECT_TRUE(source->RecordSwitch());
        handle.SetRecordSwitch(false);
        EXPECT_FALSE(source->RecordSwitch());

        // Defaults of the base class, seen through the handle.
        EXPECT_FALSE(handle.NeedReload());
        EXPECT_FALSE(handle.GetAudioFrame());
        EXPECT_FALSE(handle.GetVideoFrame());
        EXPECT_EQ(handle.GetWidth(), 0);
        EXPECT_FALSE(handle.IsFinished());
        EXPECT_FALSE(handle.StartRecord("/tmp/x.mp4"));
        EXPECT_DOUBLE_EQ(handle.GetDuration(), -1.0);
        EXPECT_EQ(source->Open(), 0);
        EXPECT_EQ(source->Close(), 0);
        EXPECT_EQ(source->GetQueueSize(), 0);
        EXPECT_EQ(stopped, 0);
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(stopped, 0); // deleting the handle does not stop the source
}

} // namespace
