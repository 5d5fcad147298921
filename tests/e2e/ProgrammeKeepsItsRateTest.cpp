// The programme under what its sources and links do, on the real graph: file channels of one
// colour each (1 red, 2 blue, 3 green) on the programme and preview buses, one encoder feeding a
// live push to nginx, and
//  - a remote guest linked and unlinked between cuts, transitions and T-bar moves; the service
//    numbers its guests 1, 2, ..., so this guest's id is channel 1's index. After every step each
//    channel player is still registered under its own name and feeds the buses the switching
//    says, the programme shows the programme channel, and the push goes on at 25 pictures a
//    second;
//  - one side of a transition or of the T-bar stopping: the programme keeps its rate and the
//    transition ends on time;
//  - a channel put on the programme that has no picture: the programme shows black, not the
//    channel that was there before, and keeps its rate;
//  - cuts, a take, an automatic transition, a T-bar take and a new source on the programme
//    channel while the programme is pushed and recorded: the push and the recording keep a
//    picture every 40 ms through every change.
#include "tests/e2e/ColourTap.h"
#include "tests/e2e/GuestMix.h"
#include "tests/e2e/OnAirProgramme.h"
#include "tests/e2e/PacketLog.h"
#include "tests/e2e/PictureColour.h"
#include "tests/e2e/PictureTimes.h"
#include "tests/e2e/ProductionGraph.h"

#include "core/EventManager.h"
#include "core/events/CutControlEvents.h"
#include "framework/ZvInputSourceInfo.h"
#include "framework/ZvTotalFilterMap.h"
#include "guest/ZvGuestAudioLink.h"
#include "mixing/ZvAudioMixFilter.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/FilterLinks.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QColor>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using zve2e::ColourTap;
using zve2e::FrameTap;
using zve2e::OnAirProgramme;
using zve2e::PacketLog;
using zve2e::ProductionGraph;
using zvtest::WaitFor;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFps = 25;
constexpr int kFrameMs = 1000 / kFps;
constexpr int kWaitMs = 30000;
constexpr int kDissolveEffect = 4;
constexpr int kCrossFade = 3;
constexpr double kFileSeconds = 10;

const QString kPush = QStringLiteral("programme");

// The programme of a test: three solid-colour channels, the push (and, given a folder, a
// recording) and a count of the encoder's pictures, and a tap on the programme mixer's pictures.
class Programme {
public:
    explicit Programme(zvtest::NginxRtmpServer& nginx, int channels = 3, const QString& recordingFolder = QString())
        : m_packetTap([this](const ZvFrameHolder& packet) { m_packets.Add(packet); }), m_onAir(kWidth, kHeight, kFps)
    {
        // Short files, played again from the start whenever the test waits for pictures: made
        // at test time, long ones cost more than the test itself on a busy machine.
        QStringList files = {m_onAir.SolidFile(QStringLiteral("red.mp4"), QColor(220, 30, 30), kFileSeconds),
                             m_onAir.SolidFile(QStringLiteral("blue.mp4"), QColor(30, 30, 220), kFileSeconds),
                             m_onAir.SolidFile(QStringLiteral("green.mp4"), QColor(30, 200, 30), kFileSeconds)};
        files = files.mid(0, channels);
        ProductionGraph& graph = m_onAir.Build(files);
        graph.ProgrammeMixer()->AddNext(&m_programme);
        graph.AddEncoderTap(&m_packetTap);
        graph.StartPush(nginx.RtmpUrl(QStringLiteral("live"), kPush));
        if (!recordingFolder.isEmpty())
            graph.StartRecording(recordingFolder);
        m_onAir.Start();
    }
    // A file of one colour, made at test time like the channels'.
    QString SolidFile(const QString& name, const QColor& colour) { return m_onAir.SolidFile(name, colour, kFileSeconds); }
    ProductionGraph& Graph() { return m_onAir.Graph(); }
    ColourTap& Shown() { return m_programme; }

    // The encoder makes `pictures` more pictures, each on the programme's clock within a few
    // frames of the one before (a stall of the machine may hold the clock back), `pictures - 1`
    // frames apart in all, give or take a fifth.
    ::testing::AssertionResult KeepsItsRate(int pictures = kFps)
    {
        const size_t from = m_packets.Count();
        auto made = [&] {
            Graph().RestartFinishedSources();
            return m_packets.Count() >= from + size_t(pictures);
        };
        if (!WaitFor(made, kWaitMs))
            return ::testing::AssertionFailure()
                   << "the encoder made " << (m_packets.Count() - from) << " of " << pictures << " pictures";
        const std::vector<uint32_t> stamps = m_packets.Video();
        const size_t first = std::max<size_t>(from, 1);
        for (size_t k = first; k < from + size_t(pictures); ++k) {
            const int32_t step = int32_t(stamps[k] - stamps[k - 1]);
            if (step <= 0 || step > 3 * kFrameMs)
                return ::testing::AssertionFailure() << "picture " << k << " came " << step << " ms after the one before";
        }
        const double span = int32_t(stamps[from + size_t(pictures) - 1] - stamps[first - 1]);
        const double expected = double(from + size_t(pictures) - first) * kFrameMs;
        if (span > expected * 1.2 || span < expected * 0.8)
            return ::testing::AssertionFailure() << pictures << " pictures spanned " << span << " ms";
        return ::testing::AssertionSuccess();
    }

private:
    // The taps first: the graph, which delivers to them, ends before them.
    PacketLog m_packets;
    FrameTap m_packetTap;
    ColourTap m_programme{kWaitMs};
    OnAirProgramme m_onAir;
};

char ColourOf(int channel)
{
    return "?RBG"[channel];
}

// One T-bar position, as the console's slider sends it (a cross-fade).
void MoveTBar(int position)
{
    CutControlEvents::AutoCutStart step;
    step.nEffectType = kDissolveEffect;
    step.nEffectIndex = kCrossFade;
    step.nTBarPos = position;
    step.bTBar = true;
    step.nDuration = 2000;
    step.bStart = false;
    emit EventManager::instance()->inputAutoCutStart(step);
}

// Counts the ends of transitions the programme mixer announces.
class TransitionEnds {
public:
    TransitionEnds()
    {
        QObject::connect(EventManager::instance(), &EventManager::InputAutoCutEnd, &m_context, [this] { ++m_ends; });
    }
    int Count() const { return m_ends.load(); }
    bool WaitForMore(int before) const
    {
        return WaitFor([&] { return m_ends.load() > before; }, kWaitMs);
    }

private:
    QObject m_context;
    std::atomic<int> m_ends{0};
};

std::unique_ptr<ZvGuestAudioLink> LinkGuest(uint64_t id, const QString& watchUrl)
{
    ZvInputSourceInfo descriptor;
    descriptor.m_strPath = watchUrl;
    descriptor.m_iSourceType = ZV_SOURCE_GUEST;
    return std::make_unique<ZvGuestAudioLink>(id, QStringLiteral("嘉宾一"), descriptor);
}

// What the switching says after a step: each channel player registered under its own name,
// the programme and preview channels feeding PGM-0, the preview channel feeding PVM-5, no
// channel player in the guest mix, the guest's player in it while linked, and the programme
// showing the programme channel (unless a transition is half way).
void ExpectSwitchingHolds(Programme& programme, bool guestLinked, const char* step, bool halfWay = false)
{
    SCOPED_TRACE(step);
    ProductionGraph& graph = programme.Graph();
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    const int pgm = graph.Config()->m_iPGMIndex.load();
    const int pvw = graph.Config()->m_iPVMIndex.load();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(registry->GetFilter(QStringLiteral("player"), i), graph.ChannelPlayer(i)) << "player-" << i;
        EXPECT_FALSE(zvtest::NextOf(ZvFilter::MakeName(QStringLiteral("player"), i)).contains("mixapp-66"))
            << "channel " << i << " is not in the guest mix";
    }
    QStringList feeders = {QString::number(std::min(pgm, pvw)), QString::number(std::max(pgm, pvw))};
    EXPECT_EQ(zvtest::FeedersOf(QStringLiteral("PGM-0"), {1, 2, 3}), feeders.join(','));
    EXPECT_EQ(zvtest::FeedersOf(QStringLiteral("PVM-5"), {1, 2, 3}), QString::number(pvw));
    EXPECT_EQ(zvtest::NextOf(ZvGuestAudioLink::PlayerName(1)).join(','), guestLinked ? "mixapp-66" : "<missing>")
        << "the guest's own player feeds the guest mix while linked";
    if (!halfWay) {
        EXPECT_TRUE(programme.Shown().Until(ColourOf(pgm))) << "the programme shows channel " << pgm;
    }
    EXPECT_TRUE(programme.KeepsItsRate());
}

} // namespace

TEST(ProgrammeKeepsItsRateTest, AGuestWhoseIdIsAChannelsIndexIsLinkedAndUnlinkedBetweenSwitches)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::MediaFixtures media;
    zvtest::MediaFixtures::VideoParams params;
    params.width = kWidth;
    params.height = kHeight;
    params.seconds = kFileSeconds;
    params.toneHz = 700;
    zvtest::FfmpegStreamer guestStream;
    guestStream.Start(media.Video(QStringLiteral("guest.mp4"), params), nginx.RtmpUrl("live", "guest1"));
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("guest1"), kWaitMs));

    zve2e::GuestMix guestMix;
    Programme programme(nginx);
    ProductionGraph& graph = programme.Graph();
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), kPush, kWaitMs));
    ExpectSwitchingHolds(programme, false, "start: 1 on programme, 2 on preview");

    TransitionEnds ends;
    std::unique_ptr<ZvGuestAudioLink> guest;
    auto link = [&] { guest = LinkGuest(1, nginx.RtmpUrl("live", "guest1")); };
    auto unlink = [&] { guest.reset(); };
    auto dissolve = [&] {
        const int before = ends.Count();
        graph.AutoCut(600, kDissolveEffect, kCrossFade);
        ASSERT_TRUE(ends.WaitForMore(before)) << "the dissolve ends";
    };
    auto tbarHalfWay = [&] {
        for (int position : {10, 30, 50})
            MoveTBar(position);
        EXPECT_TRUE(programme.KeepsItsRate()) << "the T-bar held half way";
    };
    auto tbarToEnd = [&] {
        const int before = ends.Count();
        for (int position : {70, 90, 100})
            MoveTBar(position);
        ASSERT_TRUE(ends.WaitForMore(before)) << "the T-bar travel ends the transition";
    };

    struct Step {
        const char* what;
        std::function<void()> act;
        bool guestLinked;
        bool halfWay = false;
    };
    const Step steps[] = {
        {"guest linked", link, true},
        {"channel 3 cut to programme", [&] { graph.CutToProgramme(3); }, true},
        {"guest unlinked", unlink, false},
        {"take", [&] { graph.Take(); }, false},
        {"guest linked again", link, true},
        {"dissolve", dissolve, true},
        {"channel 1 cut to programme", [&] { graph.CutToProgramme(1); }, true},
        {"guest unlinked again", unlink, false},
        {"T-bar half way", tbarHalfWay, false, true},
        {"T-bar to its end", tbarToEnd, false},
        {"guest linked a third time", link, true},
        {"channel 1 cut back to programme", [&] { graph.CutToProgramme(1); }, true},
        {"guest unlinked a third time", unlink, false},
        {"dissolve after the last unlink", dissolve, false},
    };
    for (const Step& step : steps) {
        step.act();
        ExpectSwitchingHolds(programme, step.guestLinked, step.what, step.halfWay);
        if (HasFatalFailure())
            return;
    }

    ASSERT_TRUE(graph.StopOutputs());
    ASSERT_TRUE(nginx.WaitForIdle(QStringLiteral("live"), kPush, kWaitMs));
    // What nginx received has no hole in its time line.
    const QStringList pushed = nginx.RecordedFiles(QStringLiteral("live"));
    const auto file = std::find_if(pushed.begin(), pushed.end(), [](const QString& f) { return f.contains(kPush); });
    ASSERT_NE(file, pushed.end());
    const std::vector<double> pts = zve2e::PictureTimes(*file);
    ASSERT_GT(pts.size(), size_t(10 * kFps));
    for (size_t k = 1; k < pts.size(); ++k)
        EXPECT_LT(pts[k] - pts[k - 1], 3.0 * kFrameMs / 1000.0) << "pushed picture " << k;
}

TEST(ProgrammeKeepsItsRateTest, ASideOfATransitionThatStopsDeliveringHoldsNeitherTheProgrammeNorTheTransition)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    Programme programme(nginx, 2);
    ProductionGraph& graph = programme.Graph();
    ASSERT_TRUE(programme.Shown().Until('R'));
    ASSERT_TRUE(programme.KeepsItsRate());
    TransitionEnds ends;

    // A timed dissolve whose programme side stops delivering half way: it ends on time, on the
    // blue channel, and the programme never stops.
    int before = ends.Count();
    graph.AutoCut(2000, kDissolveEffect, kCrossFade);
    ASSERT_TRUE(programme.KeepsItsRate(kFps / 2));
    graph.ChannelPlayer(1)->SetPlaying(false);
    EXPECT_TRUE(programme.KeepsItsRate(2 * kFps)) << "the programme keeps its rate through the dissolve";
    EXPECT_TRUE(ends.WaitForMore(before)) << "the dissolve ends though its programme side stopped";
    EXPECT_EQ(graph.Config()->m_iPGMIndex.load(), 2);
    EXPECT_TRUE(programme.Shown().Until('B'));
    EXPECT_TRUE(programme.KeepsItsRate());

    // The T-bar half way while its incoming side (channel 1, stopped) brings nothing, then to its
    // end: channel 1 is on the programme with its last picture, and the programme keeps its rate.
    for (int position : {20, 50})
        MoveTBar(position);
    EXPECT_TRUE(programme.KeepsItsRate()) << "the T-bar held half way";
    before = ends.Count();
    for (int position : {80, 100})
        MoveTBar(position);
    ASSERT_TRUE(ends.WaitForMore(before));
    EXPECT_EQ(graph.Config()->m_iPGMIndex.load(), 1);
    EXPECT_TRUE(programme.KeepsItsRate(2 * kFps)) << "the programme goes on with channel 1's last picture";
    EXPECT_EQ(programme.Shown().Next(kFps), QString(kFps, QChar('R')));
}

TEST(ProgrammeKeepsItsRateTest, AChannelWithoutAPictureCutToTheProgrammeShowsBlackNotTheChannelBefore)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::MediaFixtures media;
    Programme programme(nginx, 2);
    ProductionGraph& graph = programme.Graph();
    // Channel 3's file cannot be opened: its player never brings a picture.
    const QString missing = media.Folder() + QStringLiteral("/gone.mp4");
    graph.AddFileChannel(3, missing);
    graph.StartSources();
    ASSERT_TRUE(programme.Shown().Until('R'));

    graph.CutToProgramme(3);
    EXPECT_TRUE(programme.Shown().Until('K')) << "the programme shows black";
    EXPECT_EQ(programme.Shown().Next(kFps), QString(kFps, QChar('K'))) << "and nothing else";
    EXPECT_TRUE(programme.KeepsItsRate(2 * kFps));

    // Back to a channel that plays.
    graph.CutToProgramme(2);
    EXPECT_TRUE(programme.Shown().Until('B'));
    EXPECT_TRUE(programme.KeepsItsRate());
}

TEST(ProgrammeKeepsItsRateTest, EveryProgrammeChangeKeepsAPictureEveryFortyMillisecondsInThePushAndTheRecording)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::TempFolder recordings(QStringLiteral("zv-cadence"));
    Programme programme(nginx, 3, recordings.Path());
    ProductionGraph& graph = programme.Graph();
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), kPush, kWaitMs));
    ASSERT_TRUE(programme.Shown().Until('R'));
    ASSERT_TRUE(programme.KeepsItsRate());
    const QString red = programme.SolidFile(QStringLiteral("red again.mp4"), QColor(220, 30, 30));
    TransitionEnds ends;
    auto transition = [&](const std::function<void()>& start) {
        return [&, start] {
            const int before = ends.Count();
            start();
            ASSERT_TRUE(ends.WaitForMore(before));
        };
    };

    struct Change {
        const char* what;
        std::function<void()> act;
        char shows;
    } changes[] = {
        {"channel 3, on neither bus, cut to the programme", [&] { graph.CutToProgramme(3); }, 'G'},
        {"take of channel 2 from the preview", [&] { graph.Take(); }, 'B'},
        {"automatic dissolve", transition([&] { graph.AutoCut(600, kDissolveEffect, kCrossFade); }), 'G'},
        {"T-bar take", transition([&] {
             for (int position : {30, 60, 100})
                 MoveTBar(position);
         }),
         'B'},
        {"a new file on the programme channel", [&] { graph.ReplaceSource(2, red); }, 'R'},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.act();
        ASSERT_TRUE(programme.Shown().Until(change.shows));
        ASSERT_TRUE(programme.KeepsItsRate());
    }

    ASSERT_TRUE(graph.StopOutputs());
    const QStringList recorded = graph.Recording()->RecordedFiles();
    ASSERT_TRUE(nginx.WaitForIdle(QStringLiteral("live"), kPush, kWaitMs));
    const QStringList pushed = nginx.RecordedFiles(QStringLiteral("live"));
    ASSERT_EQ(recorded.size(), 1);
    ASSERT_EQ(pushed.size(), 1);
    for (const QString& file : {pushed.front(), recorded.front()}) {
        SCOPED_TRACE(file.toStdString());
        const std::vector<double> times = zve2e::PictureTimes(file);
        // The six rate checks above each waited for a second of the encoder's pictures: the
        // files hold at least those, whatever the machine's speed.
        ASSERT_GE(times.size(), size_t(6 * kFps));
        EXPECT_TRUE(zve2e::EveryStepIs(times, kFrameMs));
    }
}
