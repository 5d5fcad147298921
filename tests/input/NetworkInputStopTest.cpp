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

// What a stream has delivered so far: frames to the channel, or (a guest, which the mixer pulls
// from) anything queued in the source.
bool Delivered(const std::vector<zvtest::Arrival>& arrivals, ZVInputSource* source)
{
    if (auto* guest = dynamic_cast<CInputDBLXURLSource*>(source))
        return guest->AudioQueueSpan() > 0 || guest->VideoQueueSpan() > 0;
    return !arrivals.empty();
}

} // namespace

// args: source type, address, rounds. Opens the input made for them, lets it read, stops it;
// as many times as there are rounds. Exits 0 when every round delivered something; 3 when one did not. The frames go to a
// recorder only: a player would open a sound device, and the sound library ignores SIGPIPE for
// the whole process, which would hide the fault.
ZV_CHILD_ENTRY(StopNetworkInput, args)
{
    if (args.size() < 3)
        return 2;
    signal(SIGPIPE, SIG_DFL);
    for (int round = 0; round < args[2].toInt(); ++round) {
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
    int rounds;  // a stop is a race: several rounds where the server takes several readers
};

class NetworkInputStopTest : public ::testing::TestWithParam<Case> {};

TEST_P(NetworkInputStopTest, StopWhileReadingLeavesTheProcessRunning)
{
    const Case c = GetParam();
    zvtest::MediaFixtures media;
    LiveStream stream(c.peer, media.Video(QStringLiteral("clip.mp4"), nettest::ClipParams()));
    zvtest::ChildProcess child;
    zvtest::ChildEntry::Start(child, QStringLiteral("StopNetworkInput"), {QString::number(c.type), stream.Url(), QString::number(c.rounds)});
    ASSERT_TRUE(child.WaitForExit(180000)) << "the input did not stop";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the process was ended by a signal";
    EXPECT_EQ(child.exitCode(), 0) << "3: a round delivered nothing";
}

// An RTMP stream goes through librtmp; the other addresses, and a guest's RTMP, through
// FFmpeg's protocols. The HTTP-FLV server serves one reader only: one round.
INSTANTIATE_TEST_SUITE_P(EveryInput, NetworkInputStopTest,
                         ::testing::Values(Case{"RtmpStream", Peer::Rtmp, ZV_SOURCE_URL, 4},
                                           Case{"HttpFlvStream", Peer::HttpFlv, ZV_SOURCE_URL, 1},
                                           Case{"HlsStream", Peer::Hls, ZV_SOURCE_URL, 4},
                                           Case{"RtspStream", Peer::Rtsp, ZV_SOURCE_URL, 4},
                                           Case{"RtmpGuest", Peer::Rtmp, ZV_SOURCE_GUEST, 4},
                                           Case{"HttpFlvGuest", Peer::HttpFlv, ZV_SOURCE_GUEST, 1}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
