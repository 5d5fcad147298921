// The live push's queues when the line cannot keep up: a send thread that never gets through (its
// server refuses the connection) takes nothing out, so the filter alone decides what is kept.
#include "RtmpTestMedia.h"

#include "core/EventManager.h"
#include "output/ZvRtmpOutputFilter.h"
#include "output/ZvRtmpSendThread.h"
#include "tests/support/LoopbackPort.h"

#include <gtest/gtest.h>

#include <vector>

using rtmptest::MakePacket;

namespace {

QString RefusedUrl()
{
    return QString("rtmp://127.0.0.1:%1/live/key").arg(zvtest::LoopbackPort::Pick());
}

// BeginLostData as the main window sees it (called on the thread that emits).
class LostDataLog {
public:
    LostDataLog()
    {
        QObject::connect(EventManager::instance(), &EventManager::BeginLostData, &m_context,
                         [this](bool lost) { m_values.push_back(lost); }, Qt::DirectConnection);
    }
    std::vector<bool> values() const { return m_values; }

private:
    QObject m_context;
    std::vector<bool> m_values;
};

struct Queues {
    std::vector<uint32_t> video;
    std::vector<uint32_t> videoKeys;  // time stamps of the key frames among them
    std::vector<uint32_t> audio;
};

// Empties the filter's queues (the send thread takes nothing while it cannot connect).
Queues Drain(ZvRtmpOutputFilter& filter)
{
    Queues q;
    while (ZvFrameHolder v = filter.PopVideoFrame()) {
        q.video.push_back(v->m_uiTimestamp);
        if (v->m_bKeyFrame)
            q.videoKeys.push_back(v->m_uiTimestamp);
    }
    while (ZvFrameHolder a = filter.PopAudioFrame())
        q.audio.push_back(a->m_uiTimestamp);
    return q;
}

void Feed(ZvRtmpOutputFilter& filter, ZvFrameHolder packet)
{
    EXPECT_EQ(filter.InputData(packet), 0);
}

// Video at 40 ms steps from 0 with key frames where `isKey` says, each followed by an audio packet
// of the same time stamp (fewer than 600 inputs in all, so no recovery report comes in between).
void FeedVideoWithAudio(ZvRtmpOutputFilter& filter, int count, bool (*isKey)(int))
{
    for (int i = 0; i < count; ++i) {
        const uint32_t ts = uint32_t(i) * 40;
        Feed(filter, MakePacket(ZV_MEDIA_VIDEO, ts, isKey(i)));
        Feed(filter, MakePacket(ZV_MEDIA_AUDIO, ts, false));
    }
}

} // namespace

TEST(RtmpOutputFilterTest, ThinsFromTheOldestHalfToTheNextKeyFrameWithTheAudioOfTheSameMoment)
{
    LostDataLog lost;
    ZvRtmpOutputFilter filter(1, RefusedUrl(), "enc", "", "", "");
    filter.SetName("rtmp", 1);
    ASSERT_EQ(filter.Start(), 0);

    // 201 video packets wait (key frames at 0 and 150); the 202nd arrives.
    FeedVideoWithAudio(filter, 201, [](int i) { return i == 0 || i == 150; });
    EXPECT_TRUE(lost.values().empty());
    ASSERT_EQ(filter.VideoQueueSize(), 201u);
    Feed(filter, MakePacket(ZV_MEDIA_VIDEO, 201 * 40, false));

    // The oldest 100 went, then up to the key frame at 150; the new packet was queued behind.
    const Queues q = Drain(filter);
    ASSERT_EQ(q.video.size(), 52u);
    EXPECT_EQ(q.video.front(), 150u * 40);
    EXPECT_EQ(q.video.back(), 201u * 40);
    EXPECT_EQ(q.videoKeys, std::vector<uint32_t>{150u * 40});
    // Audio before the first kept picture went; the packet of the same moment stayed.
    ASSERT_FALSE(q.audio.empty());
    EXPECT_EQ(q.audio.front(), 150u * 40);
    EXPECT_EQ(q.audio.size(), 51u);
    EXPECT_EQ(lost.values(), std::vector<bool>{true});
    filter.Stop();
}

TEST(RtmpOutputFilterTest, WithoutAKeyFrameEverythingWaitsForTheNextOne)
{
    LostDataLog lost;
    ZvRtmpOutputFilter filter(1, RefusedUrl(), "enc", "", "", "");
    ASSERT_EQ(filter.Start(), 0);
    FeedVideoWithAudio(filter, 201, [](int i) { return i == 0; });
    Feed(filter, MakePacket(ZV_MEDIA_VIDEO, 201 * 40, false));
    EXPECT_EQ(filter.VideoQueueSize(), 0u);
    EXPECT_EQ(filter.AudioQueueSize(), 0u);

    // Until a key frame comes, nothing is taken, audio included.
    Feed(filter, MakePacket(ZV_MEDIA_AUDIO, 202 * 40, false));
    Feed(filter, MakePacket(ZV_MEDIA_VIDEO, 203 * 40, false));
    EXPECT_EQ(filter.VideoQueueSize(), 0u);
    EXPECT_EQ(filter.AudioQueueSize(), 0u);
    Feed(filter, MakePacket(ZV_MEDIA_VIDEO, 204 * 40, true));
    Feed(filter, MakePacket(ZV_MEDIA_AUDIO, 204 * 40, false));
    Feed(filter, MakePacket(ZV_MEDIA_VIDEO, 205 * 40, false));

    const Queues q = Drain(filter);
    EXPECT_EQ(q.video, (std::vector<uint32_t>{204 * 40, 205 * 40}));
    EXPECT_EQ(q.videoKeys, std::vector<uint32_t>{204 * 40});
    EXPECT_EQ(q.audio, std::vector<uint32_t>{204 * 40});
    EXPECT_EQ(lost.values(), std::vector<bool>{true});
    filter.Stop();
}

TEST(RtmpOutputFilterTest, AudioNeverStartsADrop)
{
    ZvRtmpOutputFilter filter(1, RefusedUrl(), "enc", "", "", "");
    ASSERT_EQ(filter.Start(), 0);
    for (int i = 0; i < 201; ++i)
        Feed(filter, MakePacket(ZV_MEDIA_VIDEO, uint32_t(i) * 40, i == 0));
    Feed(filter, MakePacket(ZV_MEDIA_AUDIO, 9000, false));
    EXPECT_EQ(filter.VideoQueueSize(), 201u);
    EXPECT_EQ(filter.AudioQueueSize(), 1u);
    filter.Stop();
}

TEST(RtmpOutputFilterTest, ReportsLostDataAndItsEndAfter600CleanInputs)
{
    LostDataLog lost;
    ZvRtmpOutputFilter filter(1, RefusedUrl(), "enc", "", "", "");
    ASSERT_EQ(filter.Start(), 0);
    auto feedAndDrain = [&](int count, uint32_t firstTs) {
        for (int i = 0; i < count; ++i) {
            Feed(filter, MakePacket(ZV_MEDIA_AUDIO, firstTs + uint32_t(i), false));
            Drain(filter);
        }
    };
    feedAndDrain(599, 0);
    EXPECT_TRUE(lost.values().empty());
    feedAndDrain(1, 1000);
    EXPECT_EQ(lost.values(), std::vector<bool>{false});
    feedAndDrain(700, 2000);  // the count stays at its mark
    EXPECT_EQ(lost.values(), std::vector<bool>{false});

    // A drop starts the count again: 600 further clean inputs clear the warning once more.
    for (int i = 0; i < 202; ++i)
        Feed(filter, MakePacket(ZV_MEDIA_VIDEO, 10000 + uint32_t(i) * 40, i == 0 || i == 150));
    EXPECT_EQ(lost.values(), (std::vector<bool>{false, true}));
    Drain(filter);
    feedAndDrain(599, 20000);
    EXPECT_EQ(lost.values(), (std::vector<bool>{false, true}));
    feedAndDrain(1, 30000);
    EXPECT_EQ(lost.values(), (std::vector<bool>{false, true, false}));
    filter.Stop();
}

TEST(RtmpOutputFilterTest, TakesPacketsOnlyWhileStarted)
{
    ZvRtmpOutputFilter filter(1, RefusedUrl(), "enc", "", "", "");
    ZvFrameHolder none;
    EXPECT_EQ(filter.InputData(none), 0);
    Feed(filter, MakePacket(ZV_MEDIA_VIDEO, 40, true));
    EXPECT_EQ(filter.VideoQueueSize(), 0u);
    EXPECT_EQ(filter.SendThread(), nullptr);

    filter.SetName("rtmp", 1);
    ASSERT_EQ(filter.Start(), 0);
    ASSERT_NE(filter.SendThread(), nullptr);
    EXPECT_EQ(filter.SendThread()->PushIndex(), 0);
    Feed(filter, MakePacket(ZV_MEDIA_VIDEO, 80, true));
    Feed(filter, MakePacket(ZV_MEDIA_AUDIO, 80, false));
    EXPECT_EQ(filter.VideoQueueSize(), 1u);
    EXPECT_EQ(filter.AudioQueueSize(), 1u);
    EXPECT_EQ(filter.InputData(none), 0);

    filter.Stop();
    EXPECT_EQ(filter.SendThread(), nullptr);
    EXPECT_EQ(filter.VideoQueueSize(), 0u);
    EXPECT_EQ(filter.AudioQueueSize(), 0u);
    Feed(filter, MakePacket(ZV_MEDIA_VIDEO, 120, true));
    EXPECT_EQ(filter.VideoQueueSize(), 0u);
}

TEST(RtmpOutputFilterTest, SplitsTheAddressWhenThePublisherLogsIn)
{
    const struct {
        const char* url;
        const char* user;
        const char* password;
        const char* givenName;
        const char* storedUrl;
        const char* storedName;
    } cases[] = {
        {"rtmp://h/live/key", "u", "p", "given", "rtmp://h/live", "key"},
        {"rtmp://h/live/key", "", "p", "", "rtmp://h/live", "key"},
        {"/key", "u", "", "given", "/key", ""},          // the only "/" at position 0
        {"nokey", "u", "p", "given", "nokey", ""},
        {"rtmp://h/live/key", "", "", "given", "rtmp://h/live/key", "given"},  // split at connect time
    };
    for (const auto& c : cases) {
        ZvRtmpOutputFilter filter(1, c.url, "enc", c.givenName, c.user, c.password);
        EXPECT_EQ(filter.Url(), QString(c.storedUrl)) << c.url;
        EXPECT_EQ(filter.StreamName(), QString(c.storedName)) << c.url;
    }
}
