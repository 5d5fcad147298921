// Lip sync through delayed live: a clip with a white flash and a beep at the same instant plays on
// the programme, which is pushed to nginx (which records what it receives) and recorded at once.
// Delayed live is switched on before the push starts or while it runs, in memory and on disk, and
// once off again while the push runs. Both files are decoded and every flash must have its beep
// within a picture's time, by the sound's stamps and as a player that plays the sound without gaps
// hears it, and the pushed stream's pictures and sound keep their cadence through the switches and
// while the delay fills (one picture every 40 ms, one AAC unit every 1024 samples; where the delay
// is switched off, the programme is taken up again within a frame).
#include "tests/e2e/FlashBeepReader.h"
#include "tests/e2e/PacketLog.h"
#include "tests/e2e/ProductionGraph.h"

#include "tests/support/FfprobeReader.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using zve2e::FlashBeepClip;
using zve2e::FlashBeepReader;
using zve2e::FrameTap;
using zve2e::GraphSettings;
using zve2e::PacketLog;
using zve2e::ProductionGraph;
using zvtest::FfprobeReader;
using zvtest::WaitFor;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFps = 25;
constexpr int kFrameMs = 1000 / kFps;
constexpr int kDelayMs = 2000;
// A flash may reach the programme a tick after its beep (the programme mixer composes on its own
// clock): a picture's time, and a few ms for reading the beep's first loud sample.
constexpr double kInStepMs = kFrameMs + 8;
// The flashes come every 58 pictures (2.32 s): sound that kept to the undelayed programme would lie
// 2 s, and so 320 ms, off the nearest flash, never in step with a flash by chance.
constexpr double kPeriodS = 2.32;
constexpr int kWaitMs = 60000;
const QString kApp = QStringLiteral("live");
const QString kStream = QStringLiteral("lipsync");

// Flashes as they leave the programme bus player: the delay is switched on between two of them.
class FlashWatch {
public:
    void Add(const ZvFrameHolder& f)
    {
        if (f->m_iMediaType != ZV_MEDIA_VIDEO || !f->m_pData || f->m_iLength <= 0)
            return;
        const bool bright = f->m_pData[(f->m_iLength / 3) & ~3] >= 128;
        if (bright && !m_on)
            ++m_flashes;
        m_on = bright;
        if (!bright)
            ++m_darkSinceFlash;
        else
            m_darkSinceFlash = 0;
    }
    int Flashes() const { return m_flashes.load(); }
    int DarkSinceFlash() const { return m_darkSinceFlash.load(); }

private:
    bool m_on = false;
    std::atomic<int> m_flashes{0};
    std::atomic<int> m_darkSinceFlash{0};
};

// Every flash whose beep, read the given way, lies further than kInStepMs from it or is missing; empty when every flash has its beep in step.
std::string OutOfStep(const FlashBeepReader& reader, FlashBeepReader::SoundTime time)
{
    std::ostringstream out;
    const std::vector<FlashBeepReader::Match> matches = reader.Offsets(0.5, time);
    size_t m = 0;
    const std::vector<double>& pictures = reader.PictureTimes();
    const double lastPicture = pictures.empty() ? 0 : *std::max_element(pictures.begin(), pictures.end());
    for (double flash : reader.Flashes()) {
        // A flash in the file's last moment whose sound the stop cut off before its beep.
        if (flash > lastPicture - 0.3 && flash + 0.1 > reader.SoundEndS())
            continue;
        while (m < matches.size() && matches[m].pictureS < flash)
            ++m;
        if (m < matches.size() && matches[m].pictureS == flash) {
            if (std::fabs(matches[m].offsetMs) > kInStepMs)
                out << " flash at " << flash << " s: beep " << matches[m].offsetMs << " ms off;";
        } else {
            out << " flash at " << flash << " s: no beep within 500 ms;";
        }
    }
    return out.str();
}

// The steps of the packets' stamps (whole ms) outside [least, most], the first few with where
// they happened; empty when none. `spare` steps up to twice `most` are let pass (the programme taken
// up again within a frame when the delay stops).
std::string StepsOutside(const QVector<FfprobeReader::Packet>& packets, int least, int most, int spare = 0)
{
    std::ostringstream out;
    int found = 0;
    for (int i = 1; i < packets.size(); ++i) {
        const long step = std::lround((packets[i].dts - packets[i - 1].dts) * 1000.0);
        if (step >= least && step <= most)
            continue;
        if (step > most && step <= 2 * most && spare > 0) {
            --spare;
            continue;
        }
        if (++found <= 5)
            out << " at " << packets[i - 1].dts << " s: " << step << " ms;";
    }
    if (found > 5)
        out << " and " << found - 5 << " more";
    return out.str();
}

TEST(DelayedLiveLipSyncTest, EveryFlashKeepsItsBeepInThePushAndTheRecording)
{
    zvtest::TempFolder work(QStringLiteral("zv-e2e-delay-sync"));
    const QString clip = work.Path() + QStringLiteral("/flash-beep.mkv");
    FlashBeepClip::Make(clip, kWidth, kHeight, kFps, 60.0, kPeriodS);

    struct Case {
        const char* name;
        int storage;
        bool duringPush;  // switched on while the push runs, else before it starts
        bool thenOff;     // switched off again while the push runs
    };
    const Case cases[] = {
        {"memory, switched on during the push", 0, true, false},
        {"disk, switched on during the push", ZVDelayFilter::kDiskStorage, true, false},
        {"memory, on before the push", 0, false, false},
        {"disk, on before the push", ZVDelayFilter::kDiskStorage, false, false},
        {"memory, switched on and off during the push", 0, true, true},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stream = kStream + QString::number(run);
        const QString records = work.SubFolder(QStringLiteral("rec%1").arg(run));
        const QString delayFolder = work.SubFolder(QStringLiteral("delay%1").arg(run));
        ++run;
        zvtest::NginxRtmpServer nginx;
        nginx.Start();
        QStringList recorded;
        {
            GraphSettings settings;
            settings.width = kWidth;
            settings.height = kHeight;
            settings.fps = kFps;
            settings.videoBitRate = 600000;
            ProductionGraph graph(settings);
            graph.AddFileChannels(1, {clip});
            FlashWatch watch;
            FrameTap programmeTap([&](const ZvFrameHolder& f) { watch.Add(f); });
            graph.ProgrammePlayer()->AddNext(&programmeTap);
            PacketLog packets;
            FrameTap encoderTap([&](const ZvFrameHolder& f) { packets.Add(f); });
            graph.AddEncoderTap(&encoderTap);
            ZvRecOutFilter* recording = graph.StartRecording(records);
            graph.StartPush(nginx.RtmpUrl(kApp, stream));
            ZVDelayFilter* delay = c.duringPush ? nullptr : graph.StartDelay(c.storage, kDelayMs, delayFolder);
            ASSERT_TRUE(c.duringPush || delay);
            graph.ConnectEncoder();
            if (delay) {
                // While it fills, the delay holds the first picture it took for the outputs: the
                // programme's black before the clip, never the clip's first flash (whose beep
                // would come only with the delayed programme). On a busy machine the programme
                // mixer's first picture may come after the clip has begun.
                ASSERT_TRUE(WaitFor([&] { return delay->QueuedVideoFrames() > 0; }, kWaitMs));
            }
            graph.StartSources();
            ASSERT_TRUE(nginx.WaitForPublishing(kApp, stream, kWaitMs));
            if (c.duringPush) {
                // Two flashes pushed undelayed, then the delay goes on between two flashes.
                ASSERT_TRUE(WaitFor([&] { return watch.Flashes() >= 2 && watch.DarkSinceFlash() >= 10; }, kWaitMs));
                ASSERT_NE(graph.StartDelay(c.storage, kDelayMs, delayFolder), nullptr);
            }
            // Four flashes through the delay after it has filled.
            const size_t mark = packets.Count();
            ASSERT_TRUE(WaitFor([&] { return packets.Count() >= mark + size_t((kDelayMs + 4 * 2320) / kFrameMs); },
                                kWaitMs));
            if (c.thenOff) {
                // Three flashes of the programme taken up again undelayed.
                graph.StopDelay();
                const size_t off = packets.Count();
                ASSERT_TRUE(WaitFor([&] { return packets.Count() >= off + size_t(3 * 2320 / kFrameMs); }, kWaitMs));
            }
            EXPECT_TRUE(graph.StopOutputs());
            recorded = recording->RecordedFiles();
            graph.Shutdown();
        }
        ASSERT_TRUE(nginx.WaitForIdle(kApp, stream, kWaitMs));
        const QStringList pushed = nginx.RecordedFiles(kApp);
        ASSERT_EQ(pushed.size(), 1);
        ASSERT_EQ(recorded.size(), 1);

        for (const QString& file : {pushed.front(), recorded.front()}) {
            SCOPED_TRACE(file.toStdString());
            const FlashBeepReader reader(file);
            EXPECT_GE(reader.Flashes().size(), size_t(4));
            EXPECT_EQ(OutOfStep(reader, FlashBeepReader::SoundTime::Stamped), "") << "by the sound's stamps";
            EXPECT_EQ(OutOfStep(reader, FlashBeepReader::SoundTime::Played), "") << "as played without gaps";
        }
        FfprobeReader::Options options;
        options.packets = true;
        const FfprobeReader probe(pushed.front(), options);
        // FLV stamps are whole milliseconds: 40 ms a picture, 21.33 ms an AAC unit.
        const int spare = c.thenOff ? 1 : 0;
        EXPECT_EQ(StepsOutside(probe.Packets(QStringLiteral("video")), kFrameMs - 1, kFrameMs + 1, spare), "")
            << "pictures";
        EXPECT_EQ(StepsOutside(probe.Packets(QStringLiteral("audio")), 21, 22, spare), "") << "sound";
    }
}

} // namespace
