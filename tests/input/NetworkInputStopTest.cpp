// Every network input stopped while it reads a live stream from a real server, in a process of
// its own whose SIGPIPE is at its default (what a tool or a test without the console's main
// has): a write the stop provokes on a socket it shut down must not end that process.
#include "LiveStreams.h"
#include "NetworkChannel.h"

#include "input/CInputDBLXURLSource.h"
#include "input/ZvInputSourceFactory.h"
#include "tests/support/ChildEntry.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>

using nettest::LiveStream;
using nettest::Peer;

namespace {

constexpr int kRounds = 4;

// What a stream has delivered so far: frames to the channel, or (a guest, which the mixer pulls
// from) anything queued in the source.
bool Delivered(const std::vector<zvtest::Arrival>& arrivals, ZVInputSource* source)
{
    if (auto* guest = dynamic_cast<CInputDBLXURLSource*>(source))
        return guest->AudioQueueSpan() > 0 || guest->VideoQueueSpan() > 0;
    return !arrivals.empty();
}

} // namespace

// args: source type, address. Opens the input made for them, lets it read, stops it; kRounds
// times. Exits 0 when every round delivered something; 3 when one did not. The frames go to a
// recorder only: a player would open a sound device, and the sound library ignores SIGPIPE for
// the whole process, which would hide the fault.
ZV_CHILD_ENTRY(StopNetworkInput, args)
{
    if (args.size() < 2)
        return 2;
    signal(SIGPIPE, SIG_DFL);
    for (int round = 0; round < kRounds; ++round) {
        ZVInputFilter input(nettest::kChannel, 1);
        zvtest::FrameRecorder recorder;
        input.AddNext(&recorder);
        ZvInputSourceInfo info;
        info.m_iSourceType = args[0].toInt();
        info.m_uiIndex = nettest::kChannel;
        info.m_strPath = args[1];
        info.m_pInputFilter = &input;
        ZVInputSource* source = ZvCreateInputSource(info);
        CZVInputSourceInterface handle{std::unique_ptr<ZVInputSource>(source)};
        handle.StartService();
        const bool delivered = recorder.WaitUntil(
            [&](const std::vector<zvtest::Arrival>& all) { return Delivered(all, source); }, 30000);
        // Stopped while it reads: the library's close writes on the socket the stop shut down.
        handle.StopService();
        if (!delivered)
            return 3;
    }
    return 0;
}

namespace {

struct Case {
    const char* name;
    Peer peer;
    int32_t type;
};

class NetworkInputStopTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite()
    {
        s_media = new zvtest::MediaFixtures;
        s_clip = s_media->Video("clip.mp4", nettest::ClipParams());
    }
    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
    }
    static zvtest::MediaFixtures* s_media;
    static QString s_clip;
};
zvtest::MediaFixtures* NetworkInputStopTest::s_media = nullptr;
QString NetworkInputStopTest::s_clip;

TEST_P(NetworkInputStopTest, StopWhileReadingLeavesTheProcessRunning)
{
    const Case c = GetParam();
    LiveStream stream(c.peer, s_clip);
    zvtest::ChildProcess child;
    zvtest::ChildEntry::Start(child, QStringLiteral("StopNetworkInput"), {QString::number(c.type), stream.Url()});
    ASSERT_TRUE(child.WaitForExit(180000)) << "the input did not stop";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the process was ended by a signal";
    EXPECT_EQ(child.exitCode(), 0) << "3: a round delivered nothing";
}

// An RTMP stream goes through librtmp; the other addresses, and a guest's RTMP, through
// FFmpeg's protocols. HTTP-FLV serves one client: one per round is
// not available, so it is covered by HLS and the guest's RTMP.
INSTANTIATE_TEST_SUITE_P(EveryInput, NetworkInputStopTest,
                         ::testing::Values(Case{"RtmpStream", Peer::Rtmp, ZV_SOURCE_URL},
                                           Case{"HlsStream", Peer::Hls, ZV_SOURCE_URL},
                                           Case{"RtspStream", Peer::Rtsp, ZV_SOURCE_URL},
                                           Case{"RtmpGuest", Peer::Rtmp, ZV_SOURCE_GUEST}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
