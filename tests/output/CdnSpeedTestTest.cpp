// The push-line speed test: a recorded H.264 + AAC stream pushed at one packet per 40 ms to a
// loopback RTMP server scores near 0 (paced on a manual clock, so the figures are exact whatever
// the machine's load), a refused port 10000, a short stream counts its unreached
// two-second slots as 10000 each, and the test dialog's stop flag ends a run.
#include "LoopbackRtmpServer.h"
#include "RtmpTestMedia.h"

#include "config/ZvMainConfiguration.h"
#include "output/RtmpPubDetect.h"
#include "platform/ZvClock.h"
#include "tests/support/LoopbackPort.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <thread>

using namespace rtmptest;

namespace {

// The dialog's packet records over encoded packets (which must outlive them).
struct TestStream {
    explicit TestStream(double seconds)
    {
        packets = EncodePackets(160, 120, 25, seconds, 7000);
        for (const auto& p : packets) {
            CdnTestPacket r;
            r.kind = p->m_iMediaType == ZV_MEDIA_AUDIO ? 2 : 1;
            r.frameFlag = p->m_bKeyFrame ? 0 : 1;
            r.size = p->m_iLength;
            r.timestamp = p->m_uiTimestamp;
            r.data = p->m_pData;
            records.push_back(r);
        }
    }
    // The first `count` records (all when negative).
    std::deque<const CdnTestPacket*> Queue(int count = -1) const
    {
        std::deque<const CdnTestPacket*> q;
        for (const auto& r : records)
            if (count < 0 || int(q.size()) < count)
                q.push_back(&r);
        return q;
    }
    std::vector<ZvFrameHolder> packets;
    std::vector<CdnTestPacket> records;
};

// The process-wide configuration that carries the stop flag, for one test.
struct StopFlag {
    StopFlag()
    {
        if (!main_configuration())
            owned.reset(new ZvMainConfiguration);
        main_configuration()->m_cdnTestStop = false;
    }
    ~StopFlag() { main_configuration()->m_cdnTestStop = false; }
    void Set() { main_configuration()->m_cdnTestStop = true; }
    std::unique_ptr<ZvMainConfiguration> owned;
};

// Paces a run on a manual clock: each pause between packets moves the clock instead of sleeping,
// so packet i (from 0) is done at exactly 40 * (i + 1) ms. The packets still go to the real server.
struct ManualPacing {
    explicit ManualPacing(RtmpPubDetect& test)
    {
        test.SetPause([this](unsigned ms) { clock.Advance(ms); });
    }
    platform::ManualClock clock{5000};
    platform::ScopedTestClock installed{&clock};
};

size_t FramesReceived(const std::vector<RtmpMessage>& all)
{
    size_t n = 0;
    for (const auto& m : all)
        n += (m.IsVideo() || m.IsAudio()) && !m.IsSequenceHeader();
    return n;
}

} // namespace

TEST(CdnSpeedTestTest, TestLengthAndSlots)
{
    const struct {
        int seconds, expected, slotCount;
    } cases[] = {{0, 10, 5}, {31, 10, 5}, {1, 1, 0}, {7, 7, 3}, {30, 30, 15}};
    for (const auto& c : cases) {
        RtmpPubDetect test("rtmp://127.0.0.1/live/x", c.seconds);
        EXPECT_EQ(test.Seconds(), c.expected) << c.seconds;
        EXPECT_EQ(test.RateSlots().size(), size_t(c.slotCount)) << c.seconds;
    }
}

TEST(CdnSpeedTestTest, ALineThatKeepsRealTimeScoresNearZero)
{
    StopFlag flag;
    const TestStream stream(3.0);
    LoopbackRtmpServer server;
    const std::string url = server.Url("live", "line1").toStdString();
    RtmpPubDetect test(url, 2);
    ManualPacing pacing(test);
    EXPECT_EQ(test.start(url, stream.Queue()), 0);
    // The run lasts two seconds plus one: 3000 ms / 40 ms = 75 packets, not the whole stream.
    ASSERT_GT(stream.records.size(), 75u);
    EXPECT_EQ(test.SentCount(), 75);
    ASSERT_EQ(test.SendTimes().size(), 75u);
    EXPECT_EQ(test.SendTimes().front(), 40);
    EXPECT_EQ(test.SendTimes().back(), 3000);
    ASSERT_TRUE(server.WaitFor([&](const std::vector<RtmpMessage>& all) {
        return FramesReceived(all) >= size_t(test.SentCount()) - 5;  // P frames before the headers drop
    }, 10000)) << "the server never received the packets sent";
    EXPECT_EQ(server.PublishName(), "line1");

    // The slot closes at the first packet done 2000 ms after the first one (packet 50, at 2040 ms):
    // 50 packets' worth of 40 ms in 2040 ms is 98.04 % of real time; the score is the whole part
    // of (100 - 98.04)^2 = 3.84, times 2 slots-seconds over 2 seconds: 3.
    const double score = test.GetSendRate();
    ASSERT_EQ(test.RateSlots().size(), 1u);
    EXPECT_NEAR(test.RateSlots()[0], 98.04, 0.01);
    EXPECT_EQ(score, 3.0);
}

TEST(CdnSpeedTestTest, AStreamShorterThanTheTestLeavesSlotsThatCountFully)
{
    StopFlag flag;
    const TestStream stream(3.0);
    LoopbackRtmpServer server;
    const std::string url = server.Url("live", "line2").toStdString();
    RtmpPubDetect test(url, 4);
    ManualPacing pacing(test);
    // 55 packets (2200 ms) for a 4 s test: the second slot is never reached.
    EXPECT_EQ(test.start(url, stream.Queue(55)), 0);
    EXPECT_EQ(test.SentCount(), 55);
    const double score = test.GetSendRate();
    ASSERT_EQ(test.RateSlots().size(), 2u);
    EXPECT_NEAR(test.RateSlots()[0], 98.04, 0.01);
    EXPECT_EQ(test.RateSlots()[1], 0.0);
    // (3 + 10000) * 2 / 4 in whole numbers.
    EXPECT_EQ(score, 5001.0);
}

TEST(CdnSpeedTestTest, ARefusedLineScoresTheFailure)
{
    StopFlag flag;
    const TestStream stream(0.5);
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(zvtest::LoopbackPort::Pick()) + "/live/x";
    RtmpPubDetect test(url, 10);
    EXPECT_EQ(test.start(url, stream.Queue()), -5);
    EXPECT_EQ(test.SentCount(), 0);
    EXPECT_EQ(test.GetSendRate(), 10000.0);
}

TEST(CdnSpeedTestTest, TheStopFlagEndsARun)
{
    StopFlag flag;
    const TestStream stream(3.0);
    LoopbackRtmpServer server;
    const std::string url = server.Url("live", "line3").toStdString();

    // Set before the run: nothing is tried.
    flag.Set();
    RtmpPubDetect before(url, 10);
    EXPECT_EQ(before.start(url, stream.Queue()), -100);
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(before.GetSendRate(), 10000.0);
    main_configuration()->m_cdnTestStop = false;

    // Set during the run (as the dialog does when it closes): the run ends before the next packet.
    RtmpPubDetect during(url, 10);
    std::thread dialog([&] {
        if (server.WaitFor([](const std::vector<RtmpMessage>& all) { return FramesReceived(all) >= 5; }, 10000))
            flag.Set();
    });
    EXPECT_EQ(during.start(url, stream.Queue()), -100);
    dialog.join();
    EXPECT_GE(during.SentCount(), 5);
    EXPECT_LT(during.SentCount(), int(stream.records.size()));
    EXPECT_EQ(during.GetSendRate(), 10000.0);
}

TEST(CdnSpeedTestTest, ALineThatDropsTheConnectionScoresTheFailure)
{
    StopFlag flag;
    const TestStream stream(3.0);
    LoopbackRtmpServer server;
    const std::string url = server.Url("live", "line4").toStdString();
    RtmpPubDetect test(url, 10);
    std::thread cut([&] {
        if (server.WaitFor([](const std::vector<RtmpMessage>& all) { return FramesReceived(all) >= 5; }, 10000))
            server.CutClient();
    });
    const int result = test.start(url, stream.Queue());
    cut.join();
    EXPECT_TRUE(result == -1 || result == -2) << result;
    EXPECT_LT(test.SentCount(), int(stream.records.size()));
    EXPECT_EQ(test.GetSendRate(), 10000.0);
}

TEST(CdnSpeedTestTest, AStreamWithoutPacketsFailsWithoutConnecting)
{
    StopFlag flag;
    LoopbackRtmpServer server;
    const std::string url = server.Url("live", "none").toStdString();
    const CdnTestPacket noData;  // a record without bytes
    const std::deque<const CdnTestPacket*> cases[] = {{}, {nullptr}, {&noData}};
    for (const auto& packets : cases) {
        RtmpPubDetect test(url, 2);
        EXPECT_EQ(test.start(url, packets), -3) << packets.size();
        EXPECT_EQ(test.GetSendRate(), 10000.0);
    }
    EXPECT_EQ(server.Connections(), 0);
}
