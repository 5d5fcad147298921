// The programme mixer: which pictures it takes, how it fits them, the clock and send steps,
// picture-in-picture and black screen (its transitions are in ProgrammeTransitionTest).
#include "tests/mixing/ProgrammeMixerFixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace mixtest;

TEST_F(ProgrammeMixerTest, ClockPeriodFollowsTheFrameRate)
{
    // A rate the clock cannot keep runs at 25: 99999 would give a 0 ms period, a spinning clock.
    struct Case {
        int fps, period;
    } cases[] = {{0, 40}, {-3, 40}, {1, 1000}, {25, 40}, {30, 33}, {50, 20}, {60, 16}, {61, 40}, {1001, 40},
                 {99999, 40}};
    for (const Case& c : cases) {
        ZVPGMFilter p("PGM", 0, 16, 16, c.fps, 4, ZVPGMFilter::Threads::Manual);
        EXPECT_EQ(p.ClockPeriodMs(), c.period) << c.fps;
    }
}

TEST_F(ProgrammeMixerTest, ClockMakesExactlyTheFrameRateOnItsCadenceAndCatchesUpLateTicks)
{
    // The clock thread's sleeps overshoot (by `overshoot` ms each time) and it stalls once for
    // 200 ms: over a minute it still makes frame rate x 60 pictures, each stamped on the
    // cadence start + k x 1000 / rate; the stall's ticks are made late, not lost.
    struct Case {
        int fps;
        uint64_t overshoot;
    } cases[] = {{25, 0}, {25, 1}, {25, 7}, {30, 1}, {60, 3}};
    for (const Case& c : cases) {
        auto p = Make(W, H, c.fps);
        ZvFrameHolder picture = ChannelPicture(1, 5000, W, H, kRed);
        p->InputData(picture);
        sink.Take();
        const uint64_t start = 1000000;
        uint64_t now = start;
        bool stalled = false;
        while (now < start + 60000) {
            const int wait = p->ClockTick(now);
            while (p->SendStep()) {
            }
            now += wait > 0 ? uint64_t(wait) + c.overshoot : 0;
            if (!stalled && now > start + 30000) {
                now += 200;
                stalled = true;
            }
        }
        const auto out = sink.Take();
        ASSERT_EQ(out.size(), size_t(c.fps * 60)) << c.fps << " fps, overshoot " << c.overshoot;
        for (size_t k = 0; k < out.size(); ++k)
            ASSERT_EQ(out[k].frame->m_uiTimestamp, uint32_t(start + k * 1000 / uint64_t(c.fps)))
                << c.fps << " fps, picture " << k;
        p->Stop();
    }
}

TEST_F(ProgrammeMixerTest, ClockWaitsForTheSendThreadInsteadOfDroppingAPicture)
{
    auto p = Make(W, H, 25);
    ZvFrameHolder picture = ChannelPicture(1, 5000, W, H, kRed);
    p->InputData(picture);
    const uint64_t start = 1000000;
    uint64_t now = start;
    for (int k = 0; k < 3; ++k, now += 40)
        EXPECT_EQ(p->ClockTick(now), 0);
    EXPECT_EQ(p->PendingPairs(), 3);
    EXPECT_EQ(p->ClockTick(now + 10), 1) << "the fourth tick waits while three snapshots wait";
    EXPECT_EQ(p->ClockTick(now + 11), 1);
    p->SendStep();
    EXPECT_EQ(p->ClockTick(now + 12), 0) << "made";
    EXPECT_EQ(p->ClockTick(now + 12), 28) << "the next is due at its own time";
    while (p->SendStep()) {
    }
    const auto out = sink.Take();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out.back().frame->m_uiTimestamp, uint32_t(start + 120)) << "stamped with its own due time";
    p->Stop();
}

TEST_F(ProgrammeMixerTest, ALateTickShowsThePictureOfItsDueTime)
{
    // Channel pictures come stamped with their release on the console's clock. A tick that runs
    // late must show what it would have shown on time: never a picture released after its due
    // time (the programme would show it up to a tick early and the picture would lead its sound).
    // The same pictures, released irregularly, are shown by ticks on time and by ticks a busy
    // machine runs late (all of ticks 3 to 5 at 210 ms); each output is compared.
    const uint64_t start = 1000000;
    const std::vector<std::pair<uint64_t, uint8_t>> releases = {
        {0, 10}, {45, 20}, {120, 30}, {150, 40}, {205, 50}, {230, 60}, {281, 70}, {320, 80}};
    auto run = [&](const std::vector<uint64_t>& tickRuns) {
        auto p = Make(W, H, 25);
        std::vector<uint8_t> shown;
        size_t next = 0;
        for (uint64_t at : tickRuns) {
            for (; next < releases.size() && releases[next].first <= at; ++next) {
                clock.Set(start + releases[next].first);  // it comes as it is released
                ZvFrameHolder picture =
                    ChannelPicture(1, uint32_t(start + releases[next].first), W, H, {releases[next].second, 0, 0, 255});
                p->InputData(picture);
            }
            clock.Set(start + at);
            while (p->ClockTick(start + at) == 0)
                while (p->SendStep()) {
                }
            for (const auto& out : sink.Take()) {
                shown.push_back(PixelAt(out.frame, 5, 5).b);
                const uint32_t due = out.frame->m_uiTimestamp;
                const auto release = std::find_if(releases.begin(), releases.end(), [&](const auto& r) {
                    return r.second == shown.back();
                });
                // None yet (black): the first picture, released at the first tick, is too young for
                // it and would lead its sound.
                if (release == releases.end()) {
                    EXPECT_EQ(shown.back(), 0) << "the tick due at " << int32_t(due - uint32_t(start)) << " ms";
                    continue;
                }
                EXPECT_LE(int32_t(uint32_t(start + release->first) - due), 0)
                    << "the tick due at " << int32_t(due - uint32_t(start)) << " ms showed a picture released at "
                    << release->first << " ms";
            }
        }
        p->Stop();
        return shown;
    };
    const std::vector<uint8_t> onTime = run({0, 40, 80, 120, 160, 200, 240, 280, 320, 360});
    const std::vector<uint8_t> late = run({0, 52, 80, 210, 240, 300, 300, 321, 360});
    ASSERT_EQ(onTime.size(), 10u);
    EXPECT_EQ(late, onTime);
}

TEST_F(ProgrammeMixerTest, PicturesOlderThanTheOneATickTookAreLetGo)
{
    // The mixer keeps a few pictures for late ticks; once a tick on the cadence has taken one,
    // the older ones can never be shown and must not stay held (each is a whole picture).
    const Bgra kGreen{0, 200, 0, 255};
    const uint64_t start = 1000000;
    auto p = Make(W, H, 25);
    auto feed = [&](Bgra colour, uint64_t at) {
        clock.Set(start + at);  // it comes as it is released
        ZvFrameHolder picture = ChannelPicture(1, uint32_t(start + at), W, H, colour);
        p->InputData(picture);
        return std::weak_ptr<CFrameHolder>(picture);
    };
    auto tick = [&](uint64_t at) {
        while (p->ClockTick(start + at) == 0)
            while (p->SendStep()) {
            }
        return sink.Take();
    };
    const auto first = feed(kRed, 0);
    ASSERT_EQ(tick(40).size(), 1u);  // shows it 40 ms old, as the programme's sound is late
    const auto blue = feed(kBlue, 10);
    const auto green = feed(kGreen, 40);
    feed(kRed, 85);  // after tick 2's due time (80)
    const auto late = tick(90);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(PixelAt(late[0].frame, 5, 5), kGreen);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(blue.expired());
    EXPECT_FALSE(green.expired()) << "the picture showing at the last due time stays";
    const auto next = tick(120);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(PixelAt(next[0].frame, 5, 5), kRed);
    EXPECT_TRUE(green.expired());
    p->Stop();
}

TEST_F(ProgrammeMixerTest, ClockGivesUpTicksMoreThanASecondBehind)
{
    auto p = Make(W, H, 25);
    ZvFrameHolder picture = ChannelPicture(1, 5000, W, H, kRed);
    p->InputData(picture);
    sink.Take();
    const uint64_t start = 1000000;
    EXPECT_EQ(p->ClockTick(start), 0);  // the first tick is due at once
    uint64_t now = start + 5000;        // the thread was held for five seconds
    for (int i = 0; i < 100; ++i) {
        const int wait = p->ClockTick(now);
        while (p->SendStep()) {
        }
        if (wait > 1)
            break;
        now += uint64_t(wait);
    }
    const auto out = sink.Take();
    ASSERT_EQ(out.size(), 27u) << "the first tick and the last second's 25, plus the one due now";
    EXPECT_EQ(out[1].frame->m_uiTimestamp, uint32_t(start + 4000));
    EXPECT_EQ(out.back().frame->m_uiTimestamp, uint32_t(start + 5000));
    p->Stop();
}

TEST_F(ProgrammeMixerTest, PicturesAreFiledByChannel)
{
    // Channel 1 is on the programme, 2 on the preview; a picture-in-picture
    // transition in the top-left quarter shows the preview slot.
    CutControlEvents::AutoCutStart pip = Timed(0, 0, 1);
    pip.fPipSize = 0.5f;
    struct Case {
        const char* what;
        bool layoutOnProgramme;
        int64_t channel;
        int mediaType;
        bool programme, preview;
    } cases[] = {
        {"programme channel", false, 1, ZV_MEDIA_VIDEO, true, false},
        {"preview channel", false, 2, ZV_MEDIA_VIDEO, false, true},
        {"other channel", false, 3, ZV_MEDIA_VIDEO, false, false},
        {"compositor without a layout on the programme", false, 10, ZV_MEDIA_VIDEO, false, false},
        {"audio", false, 1, ZV_MEDIA_AUDIO, false, false},
        {"compositor with a layout on the programme", true, 10, ZV_MEDIA_VIDEO, true, false},
        {"programme channel with a layout on the programme", true, 1, ZV_MEDIA_VIDEO, false, false},
        {"preview channel with a layout on the programme", true, 2, ZV_MEDIA_VIDEO, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pgm = Make(W, H);
        cfg.m_pipOnProgramme = c.layoutOnProgramme;
        Cut(pip);
        // A grey programme picture from a channel that is always filed as programme.
        Feed(ChannelPicture(c.layoutOnProgramme ? 10 : 1, 5000, W, H, {90, 90, 90, 255}));
        ZvFrameHolder f = ChannelPicture(c.channel, 5000, W, H, kRed);
        f->m_iMediaType = c.mediaType;
        Feed(f);
        ZvFrameHolder out = Compose();
        ASSERT_TRUE(out);
        EXPECT_EQ(PixelAt(out, W - 1, H - 1) == kRed, c.programme);
        EXPECT_EQ(PixelAt(out, 0, 0) == kRed, c.programme || c.preview);
        pgm->Stop();
    }
    cfg.m_pipOnProgramme = false;
}

// The programme never waits for a source: every tick makes a picture, black while the
// programme channel has brought none (a preview picture does not stand in for it).
TEST_F(ProgrammeMixerTest, EveryTickMakesAPictureAndAtMostThreeWait)
{
    EXPECT_TRUE(pgm->ClockStep()) << "no picture at all";
    Feed(ChannelPicture(2, 5000, W, H, kRed));
    EXPECT_TRUE(pgm->ClockStep()) << "a preview picture alone";
    Feed(ChannelPicture(1, 5000, W, H, kBlue));
    EXPECT_TRUE(pgm->ClockStep());
    EXPECT_FALSE(pgm->ClockStep()) << "a fourth waiting snapshot is dropped";
    EXPECT_EQ(pgm->PendingPairs(), 3);
    while (pgm->SendStep()) {
    }
    const auto sent = sink.Take();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(PixelAt(sent[0].frame, 5, 5), kNone);
    EXPECT_EQ(PixelAt(sent[1].frame, 5, 5), kNone);
    EXPECT_EQ(PixelAt(sent[2].frame, 5, 5), kBlue);
}

// A cut shows only the channel the switching chose: its last picture here when it brings no
// new one, for a channel cut from neither bus the picture shown before the cut while its first
// picture is on the way (no black flash), then black -- never the channel that was there before.
TEST_F(ProgrammeMixerTest, ACutShowsTheNewChannelsLastPictureOrAfterAMomentBlack)
{
    const Bgra kGreen{0, 200, 0, 255};
    Feed(ChannelPicture(1, 5000, W, H, kRed));
    Feed(ChannelPicture(2, 5000, W, H, kBlue)); // on preview: PGM-0 keeps it for transitions
    EXPECT_EQ(PixelAt(ComposeAt(5000), 5, 5), kRed);

    struct Step {
        const char* what;
        int programme;   // the programme channel from this step on
        uint32_t at;     // the tick's time
        int64_t picture; // a picture of this channel arrives before the tick (0: none)
        Bgra shows;
    } steps[] = {
        {"cut to the preview channel: its last picture at once", 2, 5040, 0, kBlue},
        {"channel 2 stalls: still its own last picture", 2, 5400, 0, kBlue},
        {"cut to channel 3, never seen here: the picture before stands in", 3, 5440, 0, kBlue},
        {"still within the wait for its first picture", 3, 5700, 0, kBlue},
        {"channel 3 brought no picture: black, not channel 2", 3, 5740, 0, kNone},
        {"black goes on", 3, 9000, 0, kNone},
        {"channel 3's first picture", 3, 9040, 3, kGreen},
        {"cut back to channel 1, which stalled long ago: its own last picture", 1, 9080, 0, kRed},
        {"cut to channel 4, never seen, right after: the picture before stands in", 4, 9120, 0, kRed},
        {"its first picture within the wait", 4, 9160, 4, kBlue},
    };
    for (const Step& step : steps) {
        cfg.m_iPGMIndex = step.programme;
        if (step.picture)
            Feed(ChannelPicture(step.picture, step.at, W, H, step.picture == 3 ? kGreen : kBlue));
        ZvFrameHolder out = ComposeAt(step.at);
        ASSERT_TRUE(out) << step.what;
        EXPECT_EQ(PixelAt(out, 5, 5), step.shows) << step.what;
    }
}

// A channel's pictures belong to the source that made them. Once the channel's source is
// replaced, does not open or is closed (the strip announces it), none of its earlier pictures
// shows again, on the programme or as the stand-in of a cut; a source that only stalls keeps its
// last picture.
TEST_F(ProgrammeMixerTest, AChannelsPicturesGoWithTheSourceThatMadeThem)
{
    const Bgra kGreen{0, 200, 0, 255};
    auto sourceChanged = [](int channel) { emit EventManager::instance()->NotifyChannelSourceChanged(channel); };
    Feed(ChannelPicture(3, 4900, W, H, kGreen)); // channel 3 was on a bus a while ago
    Feed(ChannelPicture(1, 5000, W, H, kRed));
    Feed(ChannelPicture(2, 5000, W, H, kBlue));
    EXPECT_EQ(PixelAt(ComposeAt(5000), 5, 5), kRed);

    struct Step {
        const char* what;
        std::function<void()> act; // before the tick
        uint32_t at;
        Bgra shows;
    } steps[] = {
        {"channel 1 stalls on the programme: its last picture", [] {}, 5400, kRed},
        {"channel 3's source replaced off air, then cut to: the programme before stands in",
         [&] {
             sourceChanged(3);
             cfg.m_iPGMIndex = 3;
         },
         5440, kRed},
        {"channel 3 brought nothing of its new source: black, never its old picture", [] {}, 5800, kNone},
        {"back to channel 1, stalled: its last picture", [&] { cfg.m_iPGMIndex = 1; }, 5840, kRed},
        {"channel 1's own source replaced on air: black at once", [&] { sourceChanged(1); }, 5880, kNone},
        {"its new source delivers", [&] { Feed(ChannelPicture(1, 5900, W, H, kGreen)); }, 5920, kGreen},
        {"the preview channel's source closed, then taken: the programme before stands in a moment",
         [&] {
             sourceChanged(2);
             cfg.m_iPGMIndex = 2;
             cfg.m_iPVMIndex = 1;
         },
         5960, kGreen},
        {"then black, never channel 2's old picture", [] {}, 6280, kNone},
        {"another channel's change leaves the programme alone",
         [&] {
             Feed(ChannelPicture(2, 6300, W, H, kBlue));
             sourceChanged(1);
         },
         6320, kBlue},
    };
    for (const Step& step : steps) {
        step.act();
        ZvFrameHolder out = ComposeAt(step.at);
        ASSERT_TRUE(out) << step.what;
        EXPECT_EQ(PixelAt(out, 5, 5), step.shows) << step.what;
    }
}

// The tick that ends a transition, and the snapshots already waiting then, are slots of the
// outputs' time line: the transition's end picture is left out, but every slot goes out, with the
// new programme's picture, and the new programme is announced at the first of them.
TEST_F(ProgrammeMixerTest, TheSlotsAroundATransitionsEndCarryTheNewProgramme)
{
    std::vector<std::pair<qint64, quint32>> shown;
    QObject context;
    QObject::connect(pgm.get(), &ZVPGMFilter::ProgrammePictureChanged, &context,
                     [&](qint64 channel, quint32 at) { shown.emplace_back(channel, at); });
    Feed(ChannelPicture(1, 4990, W, H, kRed));
    Feed(ChannelPicture(2, 4990, W, H, kBlue));
    Feed(ChannelPicture(5, 4990, W, H, {100, 0, 0, 255}));
    Cut(Timed(4, 3, 200));
    for (uint32_t at = 5000; at <= 5200; at += 40) {
        clock.Set(at);
        ASSERT_TRUE(pgm->ClockStep());
        ASSERT_TRUE(pgm->SendStep());
    }
    // The send thread is held up: three ticks wait when it comes to the one that ends it.
    for (uint32_t at : {5240u, 5280u, 5320u}) {
        clock.Set(at);
        ASSERT_TRUE(pgm->ClockStep());
    }
    while (pgm->SendStep()) {
    }
    EXPECT_EQ(cfg.m_iPGMIndex.load(), 2);
    const auto out = sink.Take();
    ASSERT_EQ(out.size(), 9u) << "a picture for every tick, 5000 to 5320";
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_EQ(out[k].frame->m_uiTimestamp, 5000u + 40u * uint32_t(k));
    for (size_t k = 6; k < out.size(); ++k)
        EXPECT_EQ(PixelAt(out[k].frame, 5, 5), kBlue) << "tick " << out[k].frame->m_uiTimestamp;
    EXPECT_EQ(shown, (std::vector<std::pair<qint64, quint32>>{{1, 5000}, {2, 5240}}));
    EXPECT_EQ(PixelAt(ComposeAt(5360), 5, 5), kBlue);
    EXPECT_EQ(shown.size(), 2u) << "announced once";
}

TEST_F(ProgrammeMixerTest, EveryOutputIsAFreshStampedProgrammePicture)
{
    Feed(ChannelPicture(1, 777, W, H, kRed));
    clock.Set(6000);
    ZvFrameHolder first = Compose();
    clock.Set(6040);
    ZvFrameHolder second = Compose();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first->m_pData, second->m_pData);
    EXPECT_EQ(first->m_uiTimestamp, 6000u) << "stamped with the clock at the snapshot";
    EXPECT_EQ(second->m_uiTimestamp, 6040u);
    for (const ZvFrameHolder& f : {first, second}) {
        EXPECT_EQ(f->m_iMediaType, ZV_MEDIA_VIDEO);
        EXPECT_EQ(f->m_iPictureKind, ZV_PICTURE_RGB32);
        EXPECT_EQ(f->m_iPixelFormat, ZV_PIXFMT_BGRA);
        EXPECT_EQ(f->m_iWidth, W);
        EXPECT_EQ(f->m_iHeight, H);
        EXPECT_EQ(f->m_iLength, W * H * 4);
        EXPECT_EQ(f->m_llChannel, 0);
        EXPECT_TRUE(f->m_bComposed);
        EXPECT_EQ(PixelAt(f, 5, 5), kRed) << "a BGRA picture of the programme size is copied as it is";
    }
}

TEST_F(ProgrammeMixerTest, PicturesAreFittedAndCentredOnBlack)
{
    struct Case {
        int programmeW, programmeH, sourceW, sourceH;
        int left, top, width, height;
    } cases[] = {
        {1920, 1080, 640, 480, 240, 0, 1440, 1080},
        {1920, 1080, 1920, 800, 0, 140, 1920, 800},
        {320, 180, 100, 100, 70, 0, 180, 180},
        {320, 180, 1280, 720, 0, 0, 320, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceW) + "x" + std::to_string(c.sourceH));
        pgm = Make(c.programmeW, c.programmeH);
        Feed(ChannelPicture(1, 5000, c.sourceW, c.sourceH, kRed));
        ZvFrameHolder out = Compose();
        ASSERT_TRUE(out);
        auto nearRed = [](const Bgra& p) { return p.b <= 2 && p.g <= 2 && std::abs(int(p.r) - 200) <= 2; };
        const int midY = c.top + c.height / 2;
        const int midX = c.left + c.width / 2;
        EXPECT_TRUE(nearRed(PixelAt(out, c.left, midY)));
        EXPECT_TRUE(nearRed(PixelAt(out, c.left + c.width - 1, midY)));
        EXPECT_TRUE(nearRed(PixelAt(out, midX, c.top)));
        EXPECT_TRUE(nearRed(PixelAt(out, midX, c.top + c.height - 1)));
        if (c.left > 0) {
            EXPECT_EQ(PixelAt(out, c.left - 1, midY), kNone);
            EXPECT_EQ(PixelAt(out, c.left + c.width, midY), kNone);
        }
        if (c.top > 0) {
            EXPECT_EQ(PixelAt(out, midX, c.top - 1), kNone);
            EXPECT_EQ(PixelAt(out, midX, c.top + c.height), kNone);
        }
        pgm->Stop();
    }
}

TEST_F(ProgrammeMixerTest, PlanarPicturesAreConvertedAndABadPictureStaysBlack)
{
    pgm = Make(160, 90);
    Feed(I420Picture(1, 160, 120, 235, 128, 128)); // white, 4:3
    ZvFrameHolder out = Compose();
    ASSERT_TRUE(out);
    const Bgra mid = PixelAt(out, 80, 45);
    EXPECT_GE(mid.r, 250);
    EXPECT_GE(mid.g, 250);
    EXPECT_GE(mid.b, 250);
    EXPECT_EQ(PixelAt(out, 5, 45), kNone) << "pillar-box border";

    ZvFrameHolder truncated = I420Picture(1, 160, 120, 235, 128, 128);
    truncated->m_iLength = 100;
    Feed(truncated);
    out = Compose();
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 80, 45), kNone);

    ZvFrameHolder unknown = ChannelPicture(1, 5000, 16, 16, kRed);
    unknown->m_iPixelFormat = ZV_PIXFMT_DEFAULT;
    Feed(unknown);
    out = Compose();
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 80, 45), kNone);

    Feed(I420Picture(1, 160, 120, 235, 128, 128));
    out = Compose();
    EXPECT_GE(PixelAt(out, 80, 45).g, 250) << "the scaler is made again after a failure";
}

// Pictures the programme cannot convert, as its picture or as the picture-in-picture, keep
// coming at 25 a second for ten seconds: the failure is logged at once and then at most once a
// second (with the count of the others), never once a picture.
TEST_F(ProgrammeMixerTest, APictureThatCannotBeConvertedIsLoggedAtMostOnceASecond)
{
    auto unknownFormat = [](int64_t channel) {
        ZvFrameHolder f = ChannelPicture(channel, 0, 16, 16, kRed);
        f->m_iPixelFormat = ZV_PIXFMT_DEFAULT;
        return f;
    };
    struct Case {
        const char* what;
        bool pictureInPicture;  // the bad picture is the preview's, shown in the programme
        std::function<ZvFrameHolder()> bad;
        const char* line;
    } cases[] = {
        {"a cut-short programme picture", false,
         [] {
             ZvFrameHolder f = I420Picture(1, 160, 120, 235, 128, 128);
             f->m_iLength = 100;
             return f;
         },
         "sws_scale error"},
        {"a programme picture of no known format", false, [&] { return unknownFormat(1); },
         "sws_getCachedContext error"},
        {"a picture-in-picture of no known format", true, [&] { return unknownFormat(2); },
         "sws_getCachedContext error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pgm = Make(160, 90);
        CutControlEvents::AutoCutStart pip = Timed(0, 2, 500);
        pip.fPipSize = 0.5f;
        if (c.pictureInPicture)
            Cut(pip);
        zvtest::ProgramLog log;
        for (int k = 0; k < 250; ++k) {
            if (c.pictureInPicture)
                Feed(ChannelPicture(1, clock.NowMs(), 160, 90, kRed));
            Feed(c.bad());
            ASSERT_TRUE(Compose());
            clock.Advance(40);
        }
        const int lines = log.Count(QString::fromLatin1(c.line), ZV_LOG_WARNING);
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, 11) << "one a second over ten seconds, and the first";
        if (c.pictureInPicture) {
            pip.bStart = false;
            Cut(pip);
        }
        pgm->Stop();
    }
}

// A programme picture that is the channel's I420 picture unchanged carries that picture, so an
// I420 encoder need not convert the BGRA bytes back; any picture that was scaled, deinterlaced,
// made from BGRA or drawn over by a transition carries nothing.
TEST_F(ProgrammeMixerTest, OnlyAnUnchangedI420PictureGoesOnAsItsOwnI420Form)
{
    pgm = Make(160, 90);
    struct Case {
        const char* what;
        ZvFrameHolder picture;
        bool carried;
    };
    ZvFrameHolder interlaced = I420Picture(1, 160, 90, 235, 128, 128);
    interlaced->m_bDeinterlace = true;
    const Case cases[] = {
        {"bus size I420", I420Picture(1, 160, 90, 235, 128, 128), true},
        {"scaled I420", I420Picture(1, 160, 120, 235, 128, 128), false},
        {"deinterlaced I420", interlaced, false},
        {"BGRA", ChannelPicture(1, 5000, 160, 90, kRed), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Feed(c.picture);
        ZvFrameHolder out = Compose();
        ASSERT_TRUE(out);
        EXPECT_EQ(out->m_iPixelFormat, ZV_PIXFMT_BGRA);
        if (c.carried)
            EXPECT_EQ(out->m_i420Picture.get(), c.picture.get());
        else
            EXPECT_FALSE(out->m_i420Picture);
    }

    // A cross-fade draws the preview bus over the programme from its second step on.
    Feed(ChannelPicture(5, 1, 160, 90, kBlue));
    Cut(Timed(4, 3, 1000));
    ZvFrameHolder first = I420Picture(1, 160, 90, 235, 128, 128);
    first->m_uiTimestamp = 5000;
    Feed(first);
    ASSERT_TRUE(Compose());  // the first step only starts the transition's clock
    ZvFrameHolder second = I420Picture(1, 160, 90, 235, 128, 128);
    second->m_uiTimestamp = 5500;
    Feed(second);
    ZvFrameHolder mid = Compose();
    ASSERT_TRUE(mid);
    EXPECT_FALSE(mid->m_i420Picture) << "a transition step is not the channel's picture";
}

TEST_F(ProgrammeMixerTest, DeinterlacingAveragesOddRowsThatHaveARowBelow)
{
    struct Case {
        int height;
    } cases[] = {{720}, {7}, {3}, {2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        pgm = Make(4, c.height);
        ZvFrameHolder f = mixtest::Picture(4, c.height, [](int x, int y) {
            return Bgra{uint8_t(y * 3), uint8_t(x), uint8_t(255 - y), 255};
        });
        f->m_llChannel = 1;
        f->m_bDeinterlace = true;
        Feed(f);
        ZvFrameHolder out = Compose();
        ASSERT_TRUE(out);
        for (int y = 0; y < c.height; ++y) {
            const bool replaced = y % 2 == 1 && y + 1 < c.height;
            for (int x = 0; x < 4; ++x) {
                Bgra want = PixelAt(f, x, y);
                if (replaced) {
                    const Bgra a = PixelAt(f, x, y - 1), b = PixelAt(f, x, y + 1);
                    want = {uint8_t((a.b + b.b) >> 1), uint8_t((a.g + b.g) >> 1), uint8_t((a.r + b.r) >> 1),
                            uint8_t((a.a + b.a) >> 1)};
                }
                ASSERT_EQ(PixelAt(out, x, y), want) << x << "," << y;
            }
        }
        pgm->Stop();
    }
}

// A cross-fade of programme 200 and preview bus 100 shows the progress directly:
// the blue byte is 200 - 100 x progress.
TEST_F(ProgrammeMixerTest, PictureInPictureStaysUntilSwitchedOff)
{
    CutControlEvents::AutoCutStart on = Timed(0, 2, 500);
    on.fPipX = 0.5f;
    on.fPipY = 0.5f;
    on.fPipSize = 0.5f;
    Cut(on);
    EXPECT_TRUE(cfg.m_pipTransitionOnAir.load());
    Feed(ChannelPicture(2, 1, W / 2, H / 2, kBlue)); // the preview channel
    for (uint32_t ts : {5000u, 9000u, 20000u}) {
        Feed(ChannelPicture(1, ts, W, H, kRed));
        ZvFrameHolder out = Compose();
        ASSERT_TRUE(out) << "no end, however long";
        EXPECT_EQ(PixelAt(out, W / 2, H / 2), kBlue);
        EXPECT_EQ(PixelAt(out, W - 1, H - 1), kBlue);
        EXPECT_EQ(PixelAt(out, W / 2 - 1, H / 2 - 1), kRed);
    }
    CutControlEvents::AutoCutStart off = Timed(0, 2, 500);
    off.bStart = false;
    Cut(off);
    EXPECT_FALSE(cfg.m_pipTransitionOnAir.load());
    Feed(ChannelPicture(1, 20040, W, H, kRed));
    EXPECT_EQ(PixelAt(Compose(), W - 1, H - 1), kRed);
    EXPECT_EQ(cfg.m_iPGMIndex.load(), 1);
    EXPECT_EQ(cutEnds, 0);
}

TEST_F(ProgrammeMixerTest, BlackScreenSendsAFreshBlackOrStillPictureToEveryNextFilter)
{
    pgm->AddNext(&sink2);
    Feed(ChannelPicture(1, 5000, W, H, kRed));
    pgm->SetBlackScreen(true);
    clock.Set(7000);
    pgm->ClockStep();
    pgm->SendStep();
    clock.Set(7040);
    pgm->ClockStep();
    pgm->SendStep();
    auto a = sink.Take();
    auto b = sink2.Take();
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[0].frame.get(), b[0].frame.get()) << "one picture for every next filter";
    EXPECT_NE(a[0].frame.get(), a[1].frame.get()) << "a new black picture each time";
    EXPECT_EQ(a[0].frame->m_uiTimestamp, 7000u) << "the first black picture keeps its own time";
    EXPECT_EQ(a[1].frame->m_uiTimestamp, 7040u);
    EXPECT_EQ(a[0].bytes, std::vector<uint8_t>(size_t(W * H * 4), 0));
    EXPECT_TRUE(a[0].frame->m_bComposed);

    // A still picture in place of black.
    zvtest::TempFolder dir;
    QImage still(8, 8, QImage::Format_RGB32);
    still.fill(QColor(10, 200, 30));
    const QString path = dir.FilePath("still.png");
    ASSERT_TRUE(still.save(path));
    emit EventManager::instance()->SetBlackScreen(path, 1);
    EXPECT_EQ(pgm->BlackMode(), ZVPGMFilter::kBlackModeBuiltIn);
    ZvFrameHolder out = Compose();
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, W - 1, H - 1), (Bgra{30, 200, 10, 255}));
    EXPECT_EQ(sink2.Take().back().frame.get(), out.get());

    struct Case {
        QString path;
        int type;
        int mode;
    } cases[] = {{path, 2, ZVPGMFilter::kBlackModeCustom},
                 {dir.FilePath("missing.png"), 1, ZVPGMFilter::kBlackModeBlack},
                 {path, 1, ZVPGMFilter::kBlackModeBuiltIn},
                 {path, 0, ZVPGMFilter::kBlackModeBlack},
                 {path, 2, ZVPGMFilter::kBlackModeCustom},
                 {QString(), 2, ZVPGMFilter::kBlackModeBlack}};
    for (const Case& c : cases) {
        pgm->slotSetBlackScreen(c.path, c.type);
        EXPECT_EQ(pgm->BlackMode(), c.mode) << c.path.toStdString() << " " << c.type;
    }
    EXPECT_EQ(PixelAt(Compose(), 0, 0), kNone);

    pgm->SetBlackScreen(false);
    EXPECT_EQ(PixelAt(Compose(), 0, 0), kRed);
}

// Black screen takes effect at a moment of the programme, the boundary of the next picture: a
// snapshot taken before it and composed after it (the send thread held up) keeps its picture, one
// taken from then on is black, and the programme bus player is given that picture's stamp to
// silence the sound from; the same the other way when black screen goes off.
TEST_F(ProgrammeMixerTest, BlackScreenBlacksThePicturesStampedFromTheNextPictureOn)
{
    Feed(ChannelPicture(1, 5000, W, H, kRed));
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        const uint32_t at = on ? 7000 : 8000;
        clock.Set(at - 40);
        pgm->ClockStep();  // before the switch
        clock.Set(at - 25);
        EXPECT_EQ(pgm->SetBlackScreen(on), at) << "switched at the next picture's stamp";
        clock.Set(at);
        pgm->ClockStep();  // from the switch on
        ASSERT_TRUE(pgm->SendStep());
        ASSERT_TRUE(pgm->SendStep());
        const auto out = sink.Take();
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].frame->m_uiTimestamp, at - 40);
        EXPECT_EQ(PixelAt(out[0].frame, 0, 0), on ? kRed : kNone) << "the picture of before the switch";
        EXPECT_EQ(PixelAt(out[1].frame, 0, 0), on ? kNone : kRed) << "the picture of the switch";
    }
}

TEST(ProgrammeMixerThreads, ClockResendsTheLatestPictureAtTheFrameRate)
{
    ZvMainConfiguration cfg;
    cfg.m_iPGMIndex = 3;
    ZVPGMFilter pgm("PGM", 0, 32, 18, 50, 4);
    pgm.SetName("PGM", 0x40);
    FrameSink sink;
    pgm.AddNext(&sink);
    ASSERT_EQ(pgm.Start(), 0);
    ZvFrameHolder f = ChannelPicture(3, 1, 32, 18, kRed);
    pgm.InputData(f);
    // The clock may tick before the picture is taken in: until then the
    // programme is black, and from the first red picture on it stays red.
    auto isRed = [](const FrameSink::Arrival& a) { return PixelAt(a.frame, 16, 9) == kRed; };
    std::vector<FrameSink::Arrival> got;
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            for (auto& a : sink.Take())
                got.push_back(std::move(a));
            return std::count_if(got.begin(), got.end(), isRed) >= 4;
        },
        10000));
    pgm.Stop();
    const auto firstRed = std::find_if(got.begin(), got.end(), isRed);
    for (auto it = got.begin(); it != firstRed; ++it)
        EXPECT_EQ(PixelAt(it->frame, 16, 9), kNone) << "before the picture came in";
    for (auto it = firstRed; it != got.end(); ++it)
        EXPECT_EQ(PixelAt(it->frame, 16, 9), kRed) << "the latest picture, resent";
}

} // namespace
