// A live push from its output filter through the send thread to a loopback RTMP server: packets
// interleaved by time on a time line that starts at 0 with every connection, reconnection after
// the server cuts the line, a server that stops reading (queue thinning, a clean restart at a key
// frame, a Stop that does not hang), and the reports on the event bus.
#include "LoopbackRtmpServer.h"
#include "RtmpTestMedia.h"
#include "ScopedPushProject.h"

#include "core/EventManager.h"
#include "core/events/OutputEvents.h"
#include "output/ZvRtmpOutputFilter.h"
#include "output/ZvRtmpSendThread.h"
#include "platform/ZvClock.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace rtmptest;

namespace {

void FeedAll(ZvFilter& filter, const std::vector<ZvFrameHolder>& packets)
{
    for (auto p : packets)
        filter.InputData(p);
}

std::vector<RtmpMessage> Frames(const std::vector<RtmpMessage>& messages, int connection)
{
    std::vector<RtmpMessage> out;
    for (const auto& m : messages)
        if (m.connection == connection && (m.IsVideo() || m.IsAudio()) && !m.IsSequenceHeader())
            out.push_back(m);
    return out;
}

int CountVideoFrames(const std::vector<RtmpMessage>& messages, int connection)
{
    int n = 0;
    for (const auto& m : Frames(messages, connection))
        n += m.IsVideo();
    return n;
}

// Synthetic packets much larger than the encoder makes (64 KiB pictures), so that a server that
// stops reading blocks the sender after a few dozen: video at 40 ms steps from firstTs with a key
// frame (carrying SPS and PPS) every `keyEvery` pictures, each followed by the ADTS frames due.
std::vector<ZvFrameHolder> FatPackets(int pictures, uint32_t firstTs, int keyEvery = 25)
{
    std::vector<ZvFrameHolder> out;
    int64_t aac = 0;
    for (int i = 0; i < pictures; ++i) {
        const uint32_t ts = firstTs + uint32_t(i) * 40;
        const bool key = i % keyEvery == 0;
        Bytes frame = key ? Bytes{0, 0, 0, 1, 0x67, 0x4D, 0x00, 0x1F, 0xAA, 0, 0, 0, 1, 0x68, 0xEE, 0x3C, 0x80, 0, 0, 0, 1, 0x65}
                          : Bytes{0, 0, 0, 1, 0x41};
        frame.resize(frame.size() + 64 * 1024, 0x5A);
        out.push_back(MakePacket(ZV_MEDIA_VIDEO, ts, key, frame));
        for (;; ++aac) {
            const uint32_t ats = firstTs + uint32_t(aac * 1024 * 1000 / 48000);
            if (ats > ts)
                break;
            Bytes adts{0xFF, 0xF1, 0x4C, 0x80, 0x00, 0x1F, 0xFC};
            adts.resize(200, 0x21);
            out.push_back(MakePacket(ZV_MEDIA_AUDIO, ats, false, adts));
        }
    }
    return out;
}

// Event-bus reports of the push, recorded on whichever thread emits them.
class PushReports {
public:
    PushReports()
    {
        auto* bus = EventManager::instance();
        QObject::connect(bus, &EventManager::inputRtmpConnectInfo, &m_context,
                         [this](const OutputEvents::RtmpConnectInfo& info) {
                             std::lock_guard<std::mutex> lock(m_mutex);
                             m_connectInfo.push_back(info);
                         }, Qt::DirectConnection);
        QObject::connect(bus, &EventManager::inputCheckoutActivity, &m_context,
                         [this] { ++m_activityChecks; }, Qt::DirectConnection);
        QObject::connect(bus, &EventManager::outputGetRtmpSpeed, &m_context,
                         [this](double rate, int index) {
                             std::lock_guard<std::mutex> lock(m_mutex);
                             m_rates.emplace_back(rate, index);
                         }, Qt::DirectConnection);
        QObject::connect(bus, &EventManager::BeginLostData, &m_context,
                         [this](bool lost) { if (lost) ++m_lost; }, Qt::DirectConnection);
    }
    std::vector<OutputEvents::RtmpConnectInfo> ConnectInfo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_connectInfo;
    }
    std::vector<std::pair<double, int>> Rates()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rates;
    }
    int ActivityChecks() const { return m_activityChecks.load(); }
    int Lost() const { return m_lost.load(); }

private:
    QObject m_context;
    std::mutex m_mutex;
    std::vector<OutputEvents::RtmpConnectInfo> m_connectInfo;
    std::vector<std::pair<double, int>> m_rates;
    std::atomic<int> m_activityChecks{0};
    std::atomic<int> m_lost{0};
};

} // namespace

TEST(RtmpSendThreadTest, SendsOnlyWithBothKindsQueuedOlderFirstOnAConnectionTimeLine)
{
    ScopedPushProject project("enc1", 320, 240);
    const auto packets = EncodePackets(320, 240, 25, 2.0, 5000);
    std::vector<ZvFrameHolder> video, audio;
    for (const auto& p : packets)
        (p->m_iMediaType == ZV_MEDIA_VIDEO ? video : audio).push_back(p);

    PushReports reports;
    LoopbackRtmpServer server;
    ZvRtmpOutputFilter filter(1, server.Url("live", "cam"), "enc1", "", "", "");
    ASSERT_EQ(filter.Start(), 0);
    ASSERT_TRUE(server.WaitForPublish(10000));

    // Video alone waits, however many steps pass; the step reports go on.
    FeedAll(filter, video);
    ASSERT_TRUE(zvtest::WaitFor([&] { return reports.ConnectInfo().size() >= 2; }, 10000));
    EXPECT_EQ(server.MediaMessages().size(), 1u);  // the metadata
    EXPECT_EQ(reports.ConnectInfo().back().iIndex, 0);
    EXPECT_EQ(reports.ConnectInfo().back().iReconnectCount, 1);
    EXPECT_EQ(reports.ConnectInfo().back().llSendBytes, 0);

    FeedAll(filter, audio);
    // Everything goes out but the last picture: it waits for a packet of each kind behind it.
    ASSERT_TRUE(server.WaitFor([&](const std::vector<RtmpMessage>& all) {
        return CountVideoFrames(all, 1) == int(video.size()) - 1;
    }, 10000));
    const auto frames = Frames(server.Messages(), 1);

    // One time line from 0: the encoder's times less the first one, older first, video on a tie.
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames.front().IsVideo());
    EXPECT_EQ(frames.front().timestamp, 0u);
    size_t v = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].IsVideo())
            EXPECT_EQ(frames[i].timestamp, video[v++]->m_uiTimestamp - 5000);
        if (i == 0)
            continue;
        EXPECT_GE(frames[i].timestamp, frames[i - 1].timestamp) << "message " << i;
        if (frames[i].timestamp == frames[i - 1].timestamp)
            EXPECT_FALSE(frames[i].IsVideo() && frames[i - 1].IsAudio()) << "message " << i;
    }
    filter.Stop();
}

TEST(RtmpSendThreadTest, ReconnectsAfterTheServerCutsTheLineAndStartsANewTimeLine)
{
    ScopedPushProject project("enc1", 160, 120);
    const auto first = EncodePackets(160, 120, 25, 2.0, 10000);
    const auto second = Shifted(first, 2000);
    LoopbackRtmpServer server;
    ZvRtmpOutputFilter filter(1, server.Url("live", "cam"), "enc1", "", "", "");
    ASSERT_EQ(filter.Start(), 0);
    FeedAll(filter, first);
    ASSERT_TRUE(server.WaitFor([](const std::vector<RtmpMessage>& all) { return CountVideoFrames(all, 1) > 10; }, 10000));

    // The failure shows at the next send; the stream goes on meanwhile.
    server.CutClient();
    FeedAll(filter, second);
    ASSERT_TRUE(server.WaitForPublish(10000, 2));
    ASSERT_TRUE(server.WaitFor([](const std::vector<RtmpMessage>& all) { return CountVideoFrames(all, 2) > 10; }, 10000));

    std::vector<RtmpMessage> media;
    for (const auto& m : server.MediaMessages())
        if (m.connection == 2)
            media.push_back(m);
    ASSERT_FALSE(media.empty());
    EXPECT_EQ(media.front().type, 18);  // metadata again
    bool videoSeen = false, audioSeen = false;
    for (const auto& m : media) {
        if (m.IsVideo() && !videoSeen) {
            EXPECT_TRUE(m.IsSequenceHeader());
            videoSeen = true;
        }
        if (m.IsAudio() && !audioSeen) {
            EXPECT_TRUE(m.IsSequenceHeader());
            audioSeen = true;
        }
    }
    EXPECT_TRUE(videoSeen && audioSeen);
    // The new connection's time line starts again near 0 although the stream is seconds in.
    const auto frames = Frames(server.Messages(), 2);
    ASSERT_FALSE(frames.empty());
    EXPECT_LT(frames.front().timestamp, 100u);
    EXPECT_EQ(filter.SendThread()->ConnectionState(), 0);
    filter.Stop();
}

TEST(RtmpSendThreadTest, AServerThatStopsReadingThinsTheQueueAndTheStreamResumesAtAKeyFrame)
{
    ScopedPushProject project("enc1", 320, 240);
    PushReports reports;
    LoopbackRtmpServer server;
    ZvRtmpOutputFilter filter(1, server.Url("live", "cam"), "enc1", "", "", "");
    ASSERT_EQ(filter.Start(), 0);
    // A few pictures go through (the time line starts at 1000), then the server stops reading.
    FeedAll(filter, FatPackets(5, 1000));
    ASSERT_TRUE(server.WaitFor([](const std::vector<RtmpMessage>& all) { return CountVideoFrames(all, 1) >= 4; }, 10000));
    server.SetReading(false);

    // Far more than the line takes: the queue is thinned and the operator is told.
    FeedAll(filter, FatPackets(400, 1200));
    ASSERT_TRUE(zvtest::WaitFor([&] { return reports.Lost() > 0; }, 10000));
    EXPECT_LE(filter.VideoQueueSize(), ZvRtmpOutputFilter::kVideoQueueLimit + 1);

    server.SetReading(true);
    // A short tail, starting with a key frame; all but its last picture go out.
    const uint32_t tailStart = 1200 + 400 * 40;
    FeedAll(filter, FatPackets(10, tailStart));
    ASSERT_TRUE(server.WaitFor([&](const std::vector<RtmpMessage>& all) {
        for (const auto& m : all)
            if (m.IsVideo() && m.timestamp == tailStart - 1000 + 8 * 40)
                return true;
        return false;
    }, 20000));

    // On the wire: video times keep rising, pictures are missing, and every picture after a gap
    // is a key frame; audio does not reach back behind it.
    const auto frames = Frames(server.Messages(), 1);
    std::vector<RtmpMessage> video;
    for (const auto& m : frames)
        if (m.IsVideo())
            video.push_back(m);
    ASSERT_GT(video.size(), 2u);
    EXPECT_LT(video.size(), 5u + 400u + 9u);
    int gaps = 0;
    for (size_t i = 1; i < video.size(); ++i) {
        ASSERT_GT(video[i].timestamp, video[i - 1].timestamp);
        if (video[i].timestamp - video[i - 1].timestamp > 40) {
            ++gaps;
            EXPECT_TRUE(video[i].IsKeyFrame()) << "first picture after a gap at " << video[i].timestamp;
            bool after = false;
            for (const auto& m : frames) {
                if (m.IsVideo() && m.timestamp == video[i].timestamp)
                    after = true;
                else if (after && m.IsAudio() && m.timestamp < video[i].timestamp && m.timestamp > video[i - 1].timestamp)
                    ADD_FAILURE() << "audio at " << m.timestamp << " from the dropped stretch";
            }
        }
    }
    EXPECT_GE(gaps, 1);
    filter.Stop();
}

TEST(RtmpSendThreadTest, StopReturnsWhileTheServerStillDoesNotRead)
{
    ScopedPushProject project("enc1", 320, 240);
    LoopbackRtmpServer server;
    server.StallAfterPublish(true);
    auto filter = std::make_unique<ZvRtmpOutputFilter>(1, server.Url("live", "cam"), "enc1", "", "", "");
    ASSERT_EQ(filter->Start(), 0);
    ASSERT_TRUE(server.WaitForPublish(10000));
    const auto packets = FatPackets(200, 1000);
    FeedAll(*filter, packets);
    // The send loop is stuck on the full socket: most pictures are still queued.
    ASSERT_TRUE(zvtest::WaitFor([&] { return filter->VideoQueueSize() > 0; }, 10000));
    filter->Stop();
    EXPECT_EQ(filter->SendThread(), nullptr);
    filter.reset();
}

TEST(RtmpSendThreadTest, ReportsTheRateOfEachFourSecondPeriodOnThePlatformClock)
{
    platform::ManualClock clock(100000);
    platform::ScopedTestClock useClock(&clock);
    ScopedPushProject project("enc1", 160, 120);
    const auto packets = EncodePackets(160, 120, 25, 1.0, 0);
    PushReports reports;
    LoopbackRtmpServer server;
    ZvRtmpOutputFilter filter(4, server.Url("live", "cam"), "enc1", "", "", "");
    ASSERT_EQ(filter.Start(), 0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return reports.Rates().size() == 1; }, 10000));
    EXPECT_EQ(reports.Rates()[0], std::make_pair(0.0, 3));

    std::vector<ZvFrameHolder> video, audio;
    for (const auto& p : packets)
        (p->m_iMediaType == ZV_MEDIA_VIDEO ? video : audio).push_back(p);
    FeedAll(filter, packets);
    ASSERT_TRUE(server.WaitFor([&](const std::vector<RtmpMessage>& all) {
        return CountVideoFrames(all, 1) == int(video.size()) - 1;
    }, 10000));
    // The bytes of the packets that reached the server, per kind in queue order.
    auto bytesOnTheWire = [&] {
        int64_t bytes = 0;
        size_t v = 0, a = 0;
        for (const auto& m : Frames(server.Messages(), 1))
            bytes += m.IsVideo() ? video[v++]->m_iLength : audio[a++]->m_iLength;
        return bytes;
    };
    // Settled: the last picture waits alone and everything sent has arrived.
    ASSERT_TRUE(zvtest::WaitFor([&] {
        return filter.VideoQueueSize() == 0 && bytesOnTheWire() == filter.SendThread()->SentBytes();
    }, 10000));
    EXPECT_EQ(reports.Rates().size(), 1u);  // the clock has not moved

    const int64_t bytes = filter.SendThread()->SentBytes();
    clock.Advance(4000);
    ASSERT_TRUE(zvtest::WaitFor([&] { return reports.Rates().size() == 2; }, 10000));
    ASSERT_EQ(filter.SendThread()->SentBytes(), bytes);
    EXPECT_DOUBLE_EQ(reports.Rates()[1].first, double(bytes) * 8 / 4000);
    EXPECT_EQ(reports.Rates()[1].second, 3);
    filter.Stop();
}

TEST(RtmpSendThreadTest, RetriesARefusedConnectionAndReportsEachAttempt)
{
    const QString refused = QString("rtmp://127.0.0.1:%1/live/key").arg(zvtest::LoopbackPort::Pick());
    for (int index : {1, 90}) {
        PushReports reports;
        ZvRtmpOutputFilter filter(index + 1, refused, "enc1", "", "", "");
        ASSERT_EQ(filter.Start(), 0);
        ASSERT_TRUE(zvtest::WaitFor([&] {
            const auto info = reports.ConnectInfo();
            return !info.empty() && info.back().iReconnectCount >= 3;
        }, 10000));
        filter.Stop();
        // Each failed attempt is reported as it happens; the step reports between the paced
        // attempts repeat the count.
        const auto info = reports.ConnectInfo();
        int attempts = 0;
        for (size_t i = 0; i < info.size(); ++i) {
            EXPECT_EQ(info[i].iIndex, index);
            EXPECT_TRUE(info[i].iReconnectCount == attempts || info[i].iReconnectCount == attempts + 1)
                << "report " << i << ": " << info[i].iReconnectCount << " after " << attempts;
            attempts = info[i].iReconnectCount;
            EXPECT_EQ(info[i].llSendBytes, 0);
        }
        EXPECT_EQ(info.front().iReconnectCount, 1);
        // The live activity is checked before each attempt of a main push only.
        if (index < 90)
            EXPECT_GE(reports.ActivityChecks(), attempts);
        else
            EXPECT_EQ(reports.ActivityChecks(), 0);
    }
}
