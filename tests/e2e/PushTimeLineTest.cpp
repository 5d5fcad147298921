// The pushed stream's time line through stalls: a file channel on the programme is pushed to
// nginx while the console's clock stalls several times for 100 to 600 ms (a busy machine: every
// thread finds that much work overdue at once). nginx records what it receives; read back with
// ffprobe, the sound and the pictures of the pushed stream must each have stamps that never
// decrease, with the programme going straight to the encoder, with delayed live in between, and
// with delayed live sending a safe channel out live. The programme's pictures also stay apart by
// about a picture's time: a release held up by the stall must not hand them on bunched together.
// The safe channel's player stamps what it sends with the clock, so after a stall the encoder gets
// its overdue sound bunched, stamped late and then catching up: the sound's stamps must still not
// step back.
#include "tests/e2e/OnAirProgramme.h"
#include "tests/e2e/ProductionGraph.h"

#include "platform/ZvClock.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/StallingClock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using zve2e::OnAirProgramme;
using zvtest::FfprobeReader;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFps = 25;
constexpr int kWaitMs = 60000;
const QString kStream = QStringLiteral("timeline");

// Every step back of the packets' stamps (ms), with where it happened; empty when none.
std::string StepsBack(const QVector<FfprobeReader::Packet>& packets)
{
    std::ostringstream out;
    for (int i = 1; i < packets.size(); ++i) {
        const double step = packets[i].dts - packets[i - 1].dts;
        if (step < 0)
            out << " at " << packets[i - 1].dts << " s by " << -step * 1000 << " ms;";
    }
    return out.str();
}

// Every step between pictures shorter than `leastMs`, with where it happened; empty when none.
std::string Bunched(const QVector<FfprobeReader::Packet>& packets, double leastMs)
{
    std::ostringstream out;
    int found = 0;
    for (int i = 1; i < packets.size(); ++i) {
        const double step = (packets[i].dts - packets[i - 1].dts) * 1000.0;
        if (step >= leastMs)
            continue;
        if (++found <= 5)
            out << " at " << packets[i - 1].dts << " s: " << step << " ms;";
    }
    if (found > 5)
        out << " and " << found - 5 << " more";
    return out.str();
}

TEST(PushTimeLineTest, ThePushedSoundAndPicturesNeverStepBackWhenTheProgrammeStalls)
{
    struct Case {
        const char* name;
        int delayMs;      // 0: the encoder takes the programme straight from its bus player
        int safeChannel;  // other than 0: delayed live sends this channel out live
    };
    for (const Case c : {Case{"straight", 0, 0}, Case{"delayed live", 1000, 0}, Case{"safe channel", 1000, 2}}) {
        SCOPED_TRACE(c.name);
        zvtest::StallingClock clock;
        platform::ScopedTestClock scopedClock(&clock);
        zvtest::TempFolder work;
        zvtest::NginxRtmpServer nginx;
        nginx.Start();
        {
            OnAirProgramme onAir(kWidth, kHeight, kFps);
            const QString file = onAir.SolidFile(QStringLiteral("red.mp4"), QColor(220, 30, 30), 30);
            const QString safe = onAir.SolidFile(QStringLiteral("blue.mp4"), QColor(30, 30, 220), 30, 500);
            zve2e::ProductionGraph& graph = onAir.Build({file, safe});
            graph.StartPush(nginx.RtmpUrl(QStringLiteral("live"), kStream));
            if (c.delayMs > 0) {
                ASSERT_NE(graph.StartDelay(0, c.delayMs, work.SubFolder(QStringLiteral("delay"))), nullptr);
            }
            if (c.safeChannel > 0)
                graph.SendSafeChannel(c.safeChannel);
            onAir.Start();
            ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), kStream, kWaitMs));
            int pictures = onAir.Pictures() + 2 * kFps;
            ASSERT_TRUE(onAir.WaitForPictures(pictures));
            for (const int stallMs : {120, 600, 250, 450, 100, 350}) {
                clock.Stall(uint64_t(stallMs));
                pictures = onAir.Pictures() + kFps;
                ASSERT_TRUE(onAir.WaitForPictures(pictures)) << "after a stall of " << stallMs << " ms";
            }
            onAir.EndRecording();
        }
        ASSERT_TRUE(nginx.WaitForIdle(QStringLiteral("live"), kStream, kWaitMs));
        ASSERT_FALSE(nginx.RecordedFiles(QStringLiteral("live")).isEmpty());
        FfprobeReader::Options options;
        options.packets = true;
        const FfprobeReader probe(nginx.RecordedFiles(QStringLiteral("live")).first(), options);
        const QVector<FfprobeReader::Packet> sound = probe.Packets(QStringLiteral("audio"));
        const QVector<FfprobeReader::Packet> pictures = probe.Packets(QStringLiteral("video"));
        ASSERT_GT(sound.size(), 5 * 1000 / 22);
        ASSERT_GT(pictures.size(), 5 * kFps);
        EXPECT_EQ(StepsBack(sound), "") << "sound";
        EXPECT_EQ(StepsBack(pictures), "") << "pictures";
        if (c.safeChannel == 0)
            EXPECT_EQ(Bunched(pictures, 1000.0 / kFps / 2), "") << "programme pictures";
    }
}

} // namespace
