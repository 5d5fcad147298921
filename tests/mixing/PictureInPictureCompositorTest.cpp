// The picture-in-picture compositors: which pictures they keep by the layout's size and roles,
// what they draw over the programme channel's picture, when each bus works at all, layout
// changes, the return of the layout to the programme after a switch, and layouts edited while
// channels deliver.
#include "mixing/ZVPIPFilter.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "framework/ZvTotalFilterMap.h"
#include "platform/ZvClock.h"

#include "tests/mixing/EffectPictures.h"
#include "tests/mixing/FrameSink.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <mutex>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using mixtest::Bgra;
using mixtest::FrameSink;
using mixtest::NamedSink;
using mixtest::PixelAt;

namespace {

// Slot edges in the layouts below are fractions of this 96x54 picture, cut down to whole pixels: a
// height of 0.25 gives 13.5, so 13 rows. The probe points in the tests are worked out from these
// sizes and must be recalculated if either changes.
constexpr int W = 96;
constexpr int H = 54;
// The fields run blue, green, red, alpha, so 200 in third place is red. Each channel has a colour
// of its own, and one probed pixel tells which channel was drawn there.
const Bgra kRed{0, 0, 200, 255};
const Bgra kYellow{0, 200, 200, 255};
const Bgra kGreen{0, 200, 0, 255};
const Bgra kBlue{200, 0, 0, 255};
const Bgra kWhite{220, 220, 220, 255};

// Channel 1, the programme channel: red on the left half, yellow on the right.
ZvFrameHolder ChannelPicture(int64_t channel, int width = W, int height = H)
{
    // Splitting channel 1 in two halves shows whether it was scaled as a whole: drawn full size it
    // changes colour at x = 48, drawn in a 24-wide slot starting at 48 it changes at x = 60.
    ZvFrameHolder f = mixtest::Picture(width, height, [channel, width](int x, int) {
        switch (channel) {
        case 1: return x < width / 2 ? kRed : kYellow;
        case 2: return kGreen;
        case 3: return kBlue;
        default: return kWhite;
        }
    });
    f->m_llChannel = channel;
    return f;
}

// The position and size are fractions of the output picture, not pixels. The order of pictures in
// a layout is separate from the role, as kThree shows by listing role 3 first.
ZvPIPPicture Pic(int role, int channel, float x, float y, float xsize, float ysize)
{
    ZvPIPPicture p;
    p.role = role;
    p.channel = channel;
    p.x = x;
    p.y = y;
    p.xsize = xsize;
    p.ysize = ysize;
    return p;
}

// Layouts as the templates make them: full-size picture first.
const ZvPIPModel kTwo = {Pic(1, 2, 0, 0, 1, 1), Pic(2, 3, 0.5f, 0.5f, 0.25f, 0.25f)};           // B at 48,27 24x13
// B takes the programme channel, so the same picture has to serve both as background and, scaled
// down, as the small picture.
const ZvPIPModel kTwoOfProgramme = {Pic(1, 2, 0, 0, 1, 1), Pic(2, 1, 0.5f, 0.5f, 0.25f, 0.25f)};
const ZvPIPModel kTwoWithoutChannel = {Pic(1, 2, 0, 0, 1, 1), Pic(2, -1, 0.5f, 0.5f, 0.25f, 0.25f)};
const ZvPIPModel kThree = {Pic(3, 4, 0, 0, 1, 1), Pic(1, 2, 0.04f, 0.28f, 0.44f, 0.44f),       // A at 3,15 42x23
                           Pic(2, 3, 0.52f, 0.28f, 0.44f, 0.44f)};                              // B at 49,15
const ZvPIPModel kFour = {Pic(4, 4, 0, 0, 1, 1), Pic(1, 2, 0, 0.35f, 0.3f, 0.3f), Pic(2, 3, 0.35f, 0.35f, 0.3f, 0.3f),
                          Pic(3, 1, 0.7f, 0.35f, 0.3f, 0.3f)};

// Drives the compositors by hand on a clock that moves only when told. A test makes a compositor,
// publishes a layout, feeds channel pictures and then composes. That order matters: the compositor
// must exist to hear the layout signal, and a signal of type 1 drops small pictures fed before it.
class PictureInPictureCompositorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cfg.m_iPGMIndex = 1;
        cfg.m_iPVMIndex = 2;
        // The layout list is shared with the compositors, so it is replaced under its lock. Tests
        // name a layout by its position in this list, 0 for kTwo up to 4 for kFour.
        std::lock_guard<std::mutex> lock(cfg.m_pipLock);
        cfg.m_pipModels = {kTwo, kTwoOfProgramme, kTwoWithoutChannel, kThree, kFour};
    }
    void TearDown() override
    {
        for (auto& pip : compositors)
            pip->Stop();
        compositors.clear();
    }
    ZVPIPFilter* Make(int index)
    {
        // Manual leaves the stepping to the test, which calls ClockStep and SendStep itself, so
        // each result depends on the calls made and not on thread timing.
        compositors.push_back(std::make_unique<ZVPIPFilter>("PIP", index, W, H, 25, 4, ZVPIPFilter::Threads::Manual));
        ZVPIPFilter* pip = compositors.back().get();
        pip->SetName("PIP", index);
        pip->Start();
        pip->AddNext(&sink);
        return pip;
    }
    // Publishes layout `model` on bus 10 and tells the compositors.
    void Publish(int model)
    {
        // The index and the flag are set before the signal goes out, so that a compositor reacting
        // to it finds the new values. An index of -1 stands for no layout.
        cfg.m_publishedModelIndex = model;
        cfg.m_pipOnProgramme = true;
        emit EventManager::instance()->NotifyPIPValueChange(1);
    }
    static void FeedChannels(ZVPIPFilter* pip, std::initializer_list<int64_t> channels)
    {
        for (int64_t c : channels) {
            // Only the programme channel comes at output size. The others are 40x30, which fits
            // none of the slots, so drawing them always needs scaling.
            ZvFrameHolder f = ChannelPicture(c, c == 1 ? W : 40, c == 1 ? H : 30);
            pip->InputData(f);
        }
    }
    ZvFrameHolder Compose(ZVPIPFilter* pip)
    {
        // One snapshot is taken and one send is tried. An empty holder means nothing reached the
        // sink, which the tests use as the sign that a bus is off.
        pip->ClockStep();
        pip->SendStep();
        auto got = sink.Take();
        return got.empty() ? ZvFrameHolder() : got.back().frame;
    }

    // Declaration order matters here: the scoped clock points at the manual clock, and the
    // compositors send to the sink. Members are destroyed in reverse, so each user goes before
    // what it uses.
    platform::ManualClock clock{5000};
    platform::ScopedTestClock scopedClock{&clock};
    ZvMainConfiguration cfg;
    FrameSink sink;
    std::vector<std::unique_ptr<ZVPIPFilter>> compositors;
};

// The probes sit close to slot edges to catch off-by-one geometry. With kThree, 44,37 is the last
// pixel of A and must be green, while 45,25 is the first column beyond it and must be the red
// background.
TEST_F(PictureInPictureCompositorTest, LayoutsAreComposedBySizeAndRole)
{
    struct Probe {
        int x, y;
        Bgra want;
    };
    struct Case {
        const char* what;
        int model;
        std::vector<Probe> probes;
    } cases[] = {
        {"two pictures: B shows its channel over the programme; A's channel is not drawn", 0,
         {{10, 10, kRed}, {90, 10, kYellow}, {60, 33, kBlue}, {47, 33, kRed}, {72, 33, kYellow}, {60, 41, kYellow}}},
        {"two pictures whose B is the programme channel: both the background and B", 1,
         {{50, 33, kRed}, {70, 33, kYellow}, {50, 20, kYellow}}},
        {"two pictures whose B has no channel: the background alone", 2, {{50, 33, kYellow}, {60, 33, kYellow}}},
        {"three pictures: A and B over the programme; C's channel is not drawn", 3,
         {{2, 2, kRed}, {20, 25, kGreen}, {44, 37, kGreen}, {45, 25, kRed}, {70, 25, kBlue}, {93, 25, kYellow}}},
        {"four pictures: the background alone", 4, {{10, 30, kRed}, {40, 30, kRed}, {80, 30, kYellow}}},
        {"no layout: the background alone", -1, {{60, 33, kYellow}, {20, 25, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a new compositor, so a picture held from the case before cannot
        // pass for a correct result.
        compositors.clear();
        ZVPIPFilter* pip = Make(10);
        Publish(c.model);
        FeedChannels(pip, {1, 2, 3, 4});
        ZvFrameHolder out = Compose(pip);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->m_llChannel, 10);
        EXPECT_TRUE(out->m_bComposed);
        for (const Probe& p : c.probes)
            EXPECT_EQ(PixelAt(out, p.x, p.y), p.want) << "at " << p.x << "," << p.y;
    }
}

TEST_F(PictureInPictureCompositorTest, EachBusWorksOnlyWhileItIsOn)
{
    ZVPIPFilter* programme = Make(10);
    ZVPIPFilter* setup = Make(11);
    Publish(0);
    {
        // Bus 11 follows its own layout index, separate from the published one that bus 10 uses.
        std::lock_guard<std::mutex> lock(cfg.m_pipLock);
        cfg.m_setupModelIndex = 0;
    }
    emit EventManager::instance()->NotifyPIPValueChange(0);
    FeedChannels(programme, {1, 3});
    // These pictures arrive while the set-up preview is still hidden, yet B is drawn once it is
    // shown. Being hidden does not stop pictures from being filed; it is the later hide signal
    // that drops them.
    FeedChannels(setup, {1, 3});

    cfg.m_pipOnProgramme = false;
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_FALSE(programme->ClockStep()) << "bus 10 takes no snapshot while the programme does not show it";
    EXPECT_FALSE(Compose(programme)) << "bus 10 sends nothing while the programme does not show it";
    cfg.m_pipOnProgramme = true;
    // Nothing is fed again after the flag returns, so the programme picture must have been kept
    // while the bus was off.
    EXPECT_TRUE(Compose(programme));

    EXPECT_FALSE(Compose(setup)) << "bus 11 sends nothing while the set-up preview is hidden";
    emit EventManager::instance()->NotifyPIPSetUPDlgShow(100, 200, true);
    EXPECT_TRUE(setup->IsShown());
    EXPECT_FALSE(programme->IsShown()) << "bus 10 does not follow the set-up preview";
    ZvFrameHolder out = Compose(setup);
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 60, 33), kBlue);
    EXPECT_EQ(out->m_llChannel, 11);

    // Hiding drops the small pictures: shown again, only the background until B's channel sends.
    emit EventManager::instance()->NotifyPIPSetUPDlgShow(0, 0, false);
    EXPECT_FALSE(Compose(setup));
    emit EventManager::instance()->NotifyPIPSetUPDlgShow(0, 0, true);
    out = Compose(setup);
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 60, 33), kYellow);

    // Another index is no compositor bus at all.
    ZVPIPFilter* other = Make(12);
    // The flag is on and the pictures are there, so the index alone is what keeps this one from
    // taking a snapshot.
    cfg.m_pipOnProgramme = true;
    FeedChannels(other, {1, 3});
    EXPECT_FALSE(other->ClockStep());
}

TEST_F(PictureInPictureCompositorTest, LayoutChangesRebuildTheGeometry)
{
    ZVPIPFilter* pip = Make(10);
    Publish(0);
    FeedChannels(pip, {1, 3});
    ASSERT_EQ(PixelAt(Compose(pip), 60, 33), kBlue);

    // Type 0: B moved to the top-left corner; the picture held for B stays.
    {
        std::lock_guard<std::mutex> lock(cfg.m_pipLock);
        cfg.m_pipModels[0][1].x = 0;
        cfg.m_pipModels[0][1].y = 0;
    }
    // B now covers 0,0 to 23,12. The probe at 5,5 must turn blue, and the old place at 60,33 must
    // show the background again.
    emit EventManager::instance()->NotifyPIPValueChange(0);
    ZvFrameHolder out = Compose(pip);
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 5, 5), kBlue);
    EXPECT_EQ(PixelAt(out, 60, 33), kYellow);

    // Type 1: the pictures held are dropped first.
    emit EventManager::instance()->NotifyPIPValueChange(1);
    out = Compose(pip);
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 5, 5), kRed);
    FeedChannels(pip, {3});
    EXPECT_EQ(PixelAt(Compose(pip), 5, 5), kBlue);

    // A layout of another size from now on: nothing small is drawn.
    cfg.m_publishedModelIndex = 4;
    emit EventManager::instance()->NotifyPIPValueChange(0);
    FeedChannels(pip, {2, 3});
    EXPECT_EQ(PixelAt(Compose(pip), 5, 5), kRed);
}

TEST_F(PictureInPictureCompositorTest, SmallPicturesOfAnyFormatAndSizeAreDrawn)
{
    ZVPIPFilter* pip = Make(10);
    Publish(0);
    FeedChannels(pip, {1});
    // The planes lie one after another: for 40x30, luma takes bytes 0 to 1199, U 1200 to 1499 and
    // V 1500 to 1799. Width and height must be even for these sizes to come out right.
    auto i420 = [](int width, int height, uint8_t y, uint8_t u, uint8_t v) {
        ZvFrameHolder f = CreateFrameHolder();
        f->m_iMediaType = ZV_MEDIA_VIDEO;
        f->m_llChannel = 3;
        f->m_iWidth = width;
        f->m_iHeight = height;
        f->m_iPictureKind = ZV_PICTURE_YUV;
        f->m_iPixelFormat = ZV_PIXFMT_YUV420P;
        f->AllocData(width * height * 3 / 2);
        std::fill(f->m_pData, f->m_pData + width * height, y);
        std::fill(f->m_pData + width * height, f->m_pData + width * height * 5 / 4, u);
        std::fill(f->m_pData + width * height * 5 / 4, f->m_pData + width * height * 3 / 2, v);
        return f;
    };
    struct Case {
        ZvFrameHolder picture;
        // The format and size change from each picture to the next, so a scaler set up for the
        // previous one cannot serve the following one.
        bool blue; // else green
    } cases[] = {
        {i420(40, 30, 41, 240, 110), true},                  // planar, converted
        {mixtest::Solid(80, 60, {0, 200, 0, 0}), false},     // BGRA, larger, transparent: drawn opaque
        {i420(20, 16, 41, 240, 110), true},                  // planar again, smaller
    };
    for (Case& c : cases) {
        // The solid picture is not made for a channel here, so each picture is given channel 3,
        // the one B shows.
        c.picture->m_llChannel = 3;
        pip->InputData(c.picture);
        ZvFrameHolder out = Compose(pip);
        ASSERT_TRUE(out);
        const Bgra p = PixelAt(out, 60, 33);
        EXPECT_EQ(p.a, 255);
        // Converting from YUV rounds, so blue is checked by limits. The BGRA picture has one flat
        // colour and needs no colour conversion, so it must match exactly.
        if (c.blue) {
            EXPECT_GT(p.b, 180);
            EXPECT_LT(p.g, 60);
        } else {
            EXPECT_EQ(p, (Bgra{0, 200, 0, 255}));
        }
        EXPECT_EQ(PixelAt(out, 40, 33), kRed) << "the background beside it";
    }
}

TEST_F(PictureInPictureCompositorTest, AtMostThreeSnapshotsWait)
{
    ZVPIPFilter* pip = Make(10);
    // No layout is published, because the programme picture alone is enough for a snapshot.
    // SendStep is never called, so the fourth step finds three still waiting and is refused.
    cfg.m_pipOnProgramme = true;
    EXPECT_FALSE(pip->ClockStep()) << "no programme picture yet";
    FeedChannels(pip, {1});
    EXPECT_TRUE(pip->ClockStep());
    EXPECT_TRUE(pip->ClockStep());
    EXPECT_TRUE(pip->ClockStep());
    EXPECT_FALSE(pip->ClockStep());
}

// A clock that runs far ahead of the send side (as a 0 ms period did) gives up a snapshot at every
// step: the log says so once a second, with the count, instead of once per step.
TEST_F(PictureInPictureCompositorTest, SnapshotsGivenUpAtEveryClockStepAreLoggedOnceASecondWithTheirCount)
{
    zvtest::ProgramLog log;
    ZVPIPFilter* pip = Make(10);
    cfg.m_pipOnProgramme = true;
    FeedChannels(pip, {1});
    constexpr int kSteps = 20000;
    int givenUp = 0;
    for (int i = 0; i < kSteps; ++i) {
        // Half way through, the clock jumps a full second, which lets one more line into the log.
        // During either half the time stands still.
        if (i == kSteps / 2)
            clock.Advance(1000);
        givenUp += pip->ClockStep() ? 0 : 1;
    }
    // The first three steps fill the queue and the other 19997 are given up.
    EXPECT_EQ(givenUp, kSteps - ZVPIPFilter::kMaxPairs);
    const QString text = log.Text(ZV_LOG_WARNING);
    EXPECT_EQ(log.Count(QStringLiteral("PGM ERROR"), ZV_LOG_WARNING), 2) << text.toStdString();
    // 9997 steps are given up before the clock moves. The first is logged at once, so the line
    // after the jump reports the other 9996.
    const int firstHalf = kSteps / 2 - ZVPIPFilter::kMaxPairs;
    EXPECT_TRUE(text.contains(QStringLiteral("PGM ERROR---------------------------------------------------------------"
                                             " [and %1 more like it in the last 1000 ms, not logged]")
                                  .arg(firstHalf - 1)));
    // The second half gives up all 10000 steps. One was logged at the jump, leaving 9999 to
    // report, over 0 ms because the clock has not moved since.
    EXPECT_TRUE(text.contains(QStringLiteral("[%1 more of this line in the last 0 ms, not logged]").arg(kSteps / 2 - 1)))
        << "the rest, when the log is flushed";
}

TEST_F(PictureInPictureCompositorTest, AfterASwitchTheLayoutReturnsOnTheNewProgrammeChannel)
{
    // Nothing in this test links these sinks to the compositors. The links checked further down
    // are made while the switch is handled.
    NamedSink player2("player", 2), player10("player", 10), programmeMixer("PGM", 0);
    ZVPIPFilter* programme = Make(10);
    ZVPIPFilter* setup = Make(11);
    cfg.m_pipOnProgramme = true;
    FeedChannels(programme, {1});
    // Leaves a snapshot of the old programme channel waiting, so that the check on SendStep after
    // the switch has something to find if it was not dropped.
    ASSERT_TRUE(programme->ClockStep());
    // The programme mixer switched to channel 2 and took the layout off the programme.
    cfg.m_iPGMIndex = 2;
    cfg.m_pipOnProgramme = false;
    emit EventManager::instance()->NotifyPGMChanged(true);
    // The layout does not come back within the signal call, so Qt events are processed here until
    // the flag is set again.
    EXPECT_TRUE(zvtest::WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return cfg.m_pipOnProgramme.load();
        },
        10000));
    EXPECT_TRUE(player2.Feeds(programme)) << "the new programme channel feeds PIP-a";
    EXPECT_FALSE(player2.Feeds(setup));
    EXPECT_TRUE(player10.Feeds(&programmeMixer)) << "PIP-a's player feeds the programme mixer";
    EXPECT_FALSE(programme->SendStep()) << "the snapshots of the old programme channel are dropped";
    // The flag is on again by now, so the refusal comes from the missing picture: channel 2 has
    // not sent one yet.
    EXPECT_FALSE(programme->ClockStep()) << "and so is its picture";
    // The players are locals and go before TearDown destroys the compositors, so the links made
    // during the switch are taken down first.
    player2.ClearNext();
    player10.ClearNext();
}

// Layouts are edited on the GUI thread while the players file pictures and the send thread draws.
TEST(PictureInPictureCompositorThreads, LayoutsEditedWhileChannelsDeliver)
{
    ZvMainConfiguration cfg;
    cfg.m_iPGMIndex = 1;
    cfg.m_pipOnProgramme = true;
    cfg.m_publishedModelIndex = 0;
    {
        std::lock_guard<std::mutex> lock(cfg.m_pipLock);
        cfg.m_pipModels = {kTwo, kThree};
    }
    FrameSink sink;
    // Without Manual the compositor runs on its own threads once started. It is declared after the
    // sink and the configuration, and so is destroyed before them.
    ZVPIPFilter pip("PIP", 10, W, H, 25, 4);
    pip.SetName("PIP", 10);
    pip.AddNext(&sink);
    pip.Start();
    std::atomic<bool> stop{false};
    std::vector<std::thread> players;
    for (int64_t channel = 1; channel <= 4; ++channel) {
        // The channel is captured by value because the loop variable changes while the threads
        // run; the rest is shared by reference and must outlive the join.
        players.emplace_back([&, channel] {
            ZvFrameHolder picture = ChannelPicture(channel, channel == 1 ? W : 40, channel == 1 ? H : 30);
            while (!stop) {
                pip.InputData(picture);
                std::this_thread::yield();
            }
        });
    }
    // Until the compositor has sent a good number of pictures meanwhile (at most a minute on a
    // very busy machine).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Both goals must be met, 3000 edits and 20 pictures sent, so a fast machine still makes all
    // the edits and a slow one still has to draw.
    for (int k = 0; k < 3000 || sink.Count() < 20; ++k) {
        {
            std::lock_guard<std::mutex> lock(cfg.m_pipLock);
            if (k % 3 == 0)
                cfg.m_pipModels.append(k % 2 ? kFour : kTwoOfProgramme);
            // At most one layout is added per round, so removing one is enough to hold the list at
            // six. It starts at two and reaches seven for the first time at k = 12.
            if (cfg.m_pipModels.size() > 6)
                cfg.m_pipModels.removeFirst();
            // Each layout used here has at least two pictures, so index 1 is valid whichever
            // layout has moved to the front.
            cfg.m_pipModels[0][1].channel = 1 + k % 4;
            // x runs from 0 to 0.9, so the picture often reaches past the right edge: 0.9 plus a
            // width of 0.25 is 1.15.
            cfg.m_pipModels[0][1].x = float(k % 10) / 10.0f;
            // Taken after the list has grown or shrunk and under the same lock, so the published
            // index always lies within the list.
            cfg.m_publishedModelIndex = k % cfg.m_pipModels.size();
        }
        // Types 0 and 1 take turns, so the geometry is rebuilt both with the held pictures kept
        // and with them dropped.
        pip.slotPIPValueChange(k % 2);
        if (std::chrono::steady_clock::now() > giveUp)
            break;
    }
    // The players call into the compositor, so they are stopped and joined before it is. A thread
    // still joinable when destroyed would end the program.
    stop = true;
    for (auto& t : players)
        t.join();
    pip.Stop();
    // If the time limit ended the loop early, too few pictures were sent and the test fails here.
    EXPECT_GE(sink.Count(), 20u);
}

} // namespace
