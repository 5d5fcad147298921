// The audio-only push of a guest link: AAC alone recorded by nginx, its queue rules, the time line
// of each connection and a push that can never publish.
#include "LoopbackRtmpServer.h"
#include "RtmpTestMedia.h"

#include "output/ZvRtmpAudioOutputFilter.h"
#include "output/ZvRtmpAudioSendThread.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rtmptest;

namespace {

// Each holder is copied in the loop, so the filter gets one of its own and the caller's vector can
// be compared with what the server received. The result of InputData is ignored here; the tests
// read the effect from the queue sizes or from the server.
void FeedAll(ZvFilter& filter, const std::vector<ZvFrameHolder>& packets)
{
    for (auto p : packets)
        filter.InputData(p);
}

// Keeps arrival order and leaves out the AAC configuration message, so that entry i can be
// compared with packet i of the batch that was fed.
std::vector<RtmpMessage> AudioFrames(const std::vector<RtmpMessage>& messages, int connection)
{
    std::vector<RtmpMessage> out;
    for (const auto& m : messages)
        if (m.connection == connection && m.IsAudio() && !m.IsSequenceHeader())
            out.push_back(m);
    return out;
}

} // namespace

TEST(RtmpAudioPushTest, PublishesAacAloneThatTheServerRecords)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    ZvRtmpAudioOutputFilter push(7, nginx.RtmpUrl("live", "guest"), "localaudio");
    push.SetName("rtmp", 7);
    // Start returning 0 says nothing about the connection: it does so for a refused address too,
    // as a later test shows. Hence the separate wait for the server to report the publish.
    ASSERT_EQ(push.Start(), 0);
    ASSERT_TRUE(nginx.WaitForPublishing("live", "guest", 10000)) << nginx.ErrorLog().toStdString();

    // Video offered to it is ignored.
    FeedAll(push, EncodePackets(160, 120, 25, 3.0, 1000));
    // Stopping earlier could discard sound that still waits in the queue and leave the recording
    // short of its three seconds.
    ASSERT_TRUE(zvtest::WaitFor([&] { return push.AudioQueueSize() == 0; }, 30000));
    push.Stop();
    // The recording is read after nginx has let the publisher go, when nothing more is being added
    // to the file.
    ASSERT_TRUE(nginx.WaitForIdle("live", "guest", 10000));

    const QStringList files = nginx.RecordedFiles("live");
    ASSERT_EQ(files.size(), 1);
    const zvtest::FfprobeReader probe(files.first());
    EXPECT_EQ(probe.StreamCount(), 1);
    EXPECT_FALSE(probe.Video().Exists());
    EXPECT_EQ(probe.Audio().codec, "aac");
    EXPECT_EQ(probe.Audio().sampleRate, 48000);
    EXPECT_EQ(probe.Audio().channels, 2);
    ASSERT_FALSE(std::isnan(probe.StartTime()));
    // The packets were made with time stamps from 1000 ms, so a start below 0.05 s shows that the
    // push moved them to its own zero.
    EXPECT_LT(probe.StartTime(), 0.05);
    EXPECT_NEAR(probe.Duration(), 3.0, 0.3);
}

TEST(RtmpAudioPushTest, EveryConnectionStartsAtZeroAndPacketsStampedZeroAreNotSent)
{
    LoopbackRtmpServer server;
    ZvRtmpAudioOutputFilter push(7, server.Url("live", "guest"), "localaudio");
    ASSERT_EQ(push.Start(), 0);
    ASSERT_TRUE(server.WaitForPublish(10000));
    auto packets = EncodeAacPackets(1.0, 5000);
    // The change to time stamp 0 must not reach packets.front(), whose own stamp is compared
    // below.
    ZvFrameHolder stampedZero = CopyFrameHolder(packets.front());
    stampedZero->m_uiTimestamp = 0;
    FeedAll(push, {stampedZero});
    FeedAll(push, packets);
    // The packet stamped zero was fed first. Had it been sent, it would take index 0 and shift the
    // real packets by one, which the comparison of time stamps below would notice.
    ASSERT_TRUE(server.WaitFor([&](const std::vector<RtmpMessage>& all) {
        return AudioFrames(all, 1).size() == packets.size();
    }, 10000));
    const auto first = AudioFrames(server.Messages(), 1);
    // The first packet sent sets the zero of the connection: with a start at 5000, a packet
    // stamped 5021 has to arrive with 21.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].timestamp, packets[i]->m_uiTimestamp - 5000);

    // The metadata went first: the audio-only form.
    const auto all = server.Messages();
    // Type 18 is the AMF0 data message that carries the metadata. Its third value, index 2, is the
    // object with the named properties.
    const auto meta = std::find_if(all.begin(), all.end(), [](const RtmpMessage& m) { return m.type == 18; });
    ASSERT_NE(meta, all.end());
    EXPECT_EQ(DecodeAmf0(meta->body).at(2).Find("audiocodecid")->text, "mp4a");

    // The server cuts the line: the next sends fail, the push connects again, and the new
    // connection starts its own time line.
    server.CutClient();
    // The shift tells the two time lines apart. If the zero of the first connection were kept,
    // these packets would arrive at 60000 or later instead of below 100.
    FeedAll(push, Shifted(packets, 60000));
    ASSERT_TRUE(server.WaitForPublish(10000, 2));
    // Ten frames are enough, since part of the batch may be spent on the dead line before the push
    // has connected again.
    ASSERT_TRUE(server.WaitFor([&](const std::vector<RtmpMessage>& all) { return AudioFrames(all, 2).size() >= 10; }, 10000));
    const auto second = AudioFrames(server.Messages(), 2);
    EXPECT_LT(second.front().timestamp, 100u);
    push.Stop();
}

TEST(RtmpAudioPushTest, KeepsAtMostAThousandPacketsWaiting)
{
    // Nothing listens on the picked port, so the send thread cannot connect and takes nothing out.
    // The queue sizes below depend on the filter alone.
    const QString refused = QString("rtmp://127.0.0.1:%1/live/guest").arg(zvtest::LoopbackPort::Pick());
    ZvRtmpAudioOutputFilter push(7, refused, "localaudio");
    FeedAll(push, {MakePacket(ZV_MEDIA_AUDIO, 10, false)});
    EXPECT_EQ(push.AudioQueueSize(), 0u);  // not started
    ASSERT_EQ(push.Start(), 0);

    ZvFrameHolder none;
    EXPECT_EQ(push.InputData(none), 0);
    // Counting starts at 1 because a packet stamped 0 is not sent by this push. The video offered
    // alongside must leave no trace in either queue.
    for (uint32_t i = 1; i <= 1001; ++i)
        FeedAll(push, {MakePacket(ZV_MEDIA_AUDIO, i * 21, false), MakePacket(ZV_MEDIA_VIDEO, i * 21, true)});
    EXPECT_EQ(push.AudioQueueSize(), 1001u);
    EXPECT_TRUE(push.IsVideoQueueEmpty());
    // The queue is not trimmed but emptied: packet 1002 finds 1001 waiting, all of them go, and it
    // is then queued alone. The one left is therefore stamped 1002 * 21 = 21042.
    FeedAll(push, {MakePacket(ZV_MEDIA_AUDIO, 1002 * 21, false)});
    ASSERT_EQ(push.AudioQueueSize(), 1u);
    EXPECT_EQ(push.PopAudioFrame()->m_uiTimestamp, 1002u * 21);

    push.Stop();
    FeedAll(push, {MakePacket(ZV_MEDIA_AUDIO, 5000, false)});
    EXPECT_EQ(push.AudioQueueSize(), 0u);
}

TEST(RtmpAudioPushTest, WithoutAStreamStringItNeverGetsPastTheMetadata)
{
    LoopbackRtmpServer server;
    // The empty last argument is what makes the metadata fail; the address itself is good, so each
    // attempt does reach the server.
    ZvRtmpAudioOutputFilter push(7, server.Url("live", "guest"), "");
    ASSERT_EQ(push.Start(), 0);
    FeedAll(push, EncodeAacPackets(0.5, 1000));
    // It connects, fails at the metadata and connects again, without end.
    ASSERT_TRUE(zvtest::WaitFor([&] { return server.Connections() >= 3; }, 10000));
    push.Stop();
    // The sound fed above must not go out on a connection whose metadata failed, however often the
    // push connects.
    EXPECT_TRUE(server.MediaMessages().empty());
}
