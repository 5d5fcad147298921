// The programme mixer's transitions: timed ones on the programme clock, the T-bar both ways,
// wipes, slides and stretches, a cut or a lever that meets a running transition, and the switch at
// a transition's end.
#include "tests/mixing/ProgrammeMixerFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace mixtest;

TEST_F(ProgrammeMixerTest, TimedTransitionRunsOnProgrammeTimestampsAndSwitchesAtTheEnd)
{
    NamedSink player1("player", 1), player2("player", 2), previewMixer("PVM", 5);
    player1.AddNext(pgm.get());
    player2.AddNext(&previewMixer);
    pgm->AddNext(&sink2);
    // The programme sound follows the switching state as it stands when the end tells it.
    std::vector<int> programmeWhenExchanged;
    QObject::connect(pgm.get(), &ZVPGMFilter::ProgrammeChannelExchanged,
                     [&] { programmeWhenExchanged.push_back(cfg.m_iPGMIndex.load()); });
    Feed(ChannelPicture(5, 1, W, H, {100, 0, 0, 255}));
    Cut(Timed(4, 3, 1000));

    // At 6001 the transition's end picture is left out; its slot shows the new programme,
    // channel 2, which has brought no picture here: black.
    struct Step {
        uint32_t timestamp;
        int blue;
    } steps[] = {{5000, 200}, {5500, 150}, {5500, 150}, {6000, 100}, {6001, 0}};
    for (const Step& s : steps) {
        Feed(ChannelPicture(1, s.timestamp, W, H, {200, 0, 0, 255}));
        ZvFrameHolder out = ComposeAt(s.timestamp);
        const auto second = sink2.Take();
        ASSERT_TRUE(out) << s.timestamp;
        EXPECT_EQ(out->m_uiTimestamp, s.timestamp);
        EXPECT_EQ(PixelAt(out, 10, 10).b, s.blue) << s.timestamp;
        ASSERT_EQ(second.size(), 1u) << "every next filter gets the picture of every tick";
    }
    EXPECT_EQ(cfg.m_iPGMIndex.load(), 2);
    EXPECT_EQ(cfg.m_iPVMIndex.load(), 1);
    EXPECT_TRUE(player2.Feeds(pgm.get()));
    EXPECT_FALSE(player2.Feeds(&previewMixer));
    EXPECT_TRUE(player1.Feeds(pgm.get()));
    EXPECT_TRUE(player1.Feeds(&previewMixer));
    EXPECT_EQ(cutEnds, 1);
    EXPECT_EQ(pgmChanged, 0);
    EXPECT_EQ(programmeWhenExchanged, std::vector<int>({2}));

    // The old programme channel now files as preview; the new programme channel has brought
    // no picture here: once the wait for its first picture is over, black until it delivers,
    // never the old channel.
    Feed(ChannelPicture(1, 6100, W, H, kRed));
    ComposeAt(6040);
    Feed(ChannelPicture(1, 6340, W, H, kRed));
    ZvFrameHolder black = ComposeAt(6040 + ZVPGMFilter::kSourceWaitMs);
    ASSERT_TRUE(black);
    EXPECT_EQ(PixelAt(black, 10, 10), kNone);
    Feed(ChannelPicture(2, 6400, W, H, kBlue));
    ZvFrameHolder out = ComposeAt(6400);
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 10, 10), kBlue) << "idle again: the new programme plain";
    player1.ClearNext();
    player2.ClearNext();
}

// A programme source that stops delivering leaves its last picture, with its old stamp, in every
// tick: the transition still runs on the ticks and ends when its duration has passed on them.
TEST_F(ProgrammeMixerTest, ATimedTransitionRunsOnTheTicksWhileThePictureStampsStandStill)
{
    Feed(ChannelPicture(1, 1200, W, H, {200, 0, 0, 255}));
    Feed(ChannelPicture(2, 1200, W, H, kBlue));
    Feed(ChannelPicture(5, 1200, W, H, {100, 0, 0, 255}));
    Cut(Timed(4, 3, 1000));
    struct Tick {
        uint32_t at;
        int blue;  // the cross-fade's blue byte: 200 - 100 x progress
    } ticks[] = {{5000, 200}, {5200, 180}, {5500, 150}, {5800, 120}, {6000, 100}};
    for (const Tick& t : ticks) {
        ZvFrameHolder out = ComposeAt(t.at);
        ASSERT_TRUE(out) << t.at;
        EXPECT_EQ(PixelAt(out, 10, 10).b, t.blue) << "tick " << t.at;
        EXPECT_EQ(cfg.m_iPGMIndex.load(), 1) << "tick " << t.at;
    }
    ComposeAt(6040);
    EXPECT_EQ(cfg.m_iPGMIndex.load(), 2) << "the transition ends on the ticks, its pictures still stamped 1200";
    EXPECT_EQ(cutEnds, 1);
}

TEST_F(ProgrammeMixerTest, SwitchWithALayoutOnTheProgrammeRelinksTheCompositorsPlayer)
{
    NamedSink player1("player", 1), player2("player", 2), player10("player", 10);
    player10.AddNext(pgm.get());
    cfg.m_pipOnProgramme = true;
    cfg.m_audioFollowVideo = false;
    Cut(Timed(9, 0, 100)); // an unknown type draws nothing but still switches
    Feed(ChannelPicture(5, 1, W, H, kBlue));
    for (uint32_t ts : {5000u, 5050u, 5100u}) {
        Feed(ChannelPicture(10, ts, W, H, kRed));
        ZvFrameHolder out = ComposeAt(ts);
        ASSERT_TRUE(out);
        EXPECT_EQ(PixelAt(out, 1, 1), kRed);
    }
    Feed(ChannelPicture(10, 5101, W, H, kRed));
    ZvFrameHolder end = ComposeAt(5101);
    ASSERT_TRUE(end);
    EXPECT_EQ(PixelAt(end, 1, 1), kNone) << "channel 2, which brought no picture, in the end's slot";
    EXPECT_FALSE(cfg.m_pipOnProgramme.load());
    EXPECT_EQ(cfg.m_iPGMIndex.load(), 2);
    EXPECT_EQ(cfg.m_iPVMIndex.load(), 1);
    EXPECT_FALSE(player10.Feeds(pgm.get()));
    EXPECT_TRUE(player1.Feeds(pgm.get()));
    EXPECT_TRUE(player2.Feeds(pgm.get()));
    EXPECT_EQ(pgmChanged, 1);
    EXPECT_EQ(cutEnds, 1);
    EXPECT_TRUE(mixEvents.empty()) << "audio does not follow video";
    player1.ClearNext();
    player2.ClearNext();
}

TEST_F(ProgrammeMixerTest, TBarTravelsBothWaysAndSwitchesAtEachEnd)
{
    Feed(ChannelPicture(5, 1, W, H, {100, 0, 0, 255}));
    auto show = [&](int position) -> int {
        Cut(TBar(position));
        Feed(ChannelPicture(int64_t(cfg.m_iPGMIndex.load()), 5000, W, H, {200, 0, 0, 255}));
        ZvFrameHolder out = Compose();
        return out ? PixelAt(out, 3, 3).b : -1;
    };
    struct Move {
        int position;
        int blue;     // what the picture shows; -1: none sent
        int programme; // programme channel afterwards
    } moves[] = {
        // At each switch the new programme's picture takes the slot of the T-bar's end picture:
        // channel 2 has brought none here (black), channel 1 its last.
        {0, 200, 1},  {1, 200, 1},  {2, 198, 1},   {50, 150, 1}, {99, 101, 1}, {100, 0, 2},
        // Reversed: 100 down to 1 reads as 1 up to 100.
        {100, 200, 2}, {98, 197, 2}, {60, 159, 2},  {2, 101, 2},
        {0, 200, 2}, // reads as 101: nothing drawn, no switch
        {1, 200, 1},
        // And forward again.
        {30, 170, 1},
    };
    for (const Move& m : moves) {
        Feed(ChannelPicture(5, 1, W, H, {100, 0, 0, 255}));
        EXPECT_EQ(show(m.position), m.blue) << "position " << m.position;
        EXPECT_EQ(cfg.m_iPGMIndex.load(), m.programme) << "position " << m.position;
    }
    EXPECT_EQ(cutEnds, 2);
}

TEST_F(ProgrammeMixerTest, WipeSlideAndStretchRunAsTBarAndTimedTransitions)
{
    // The T-bar half way: the programme (red) and the preview bus (blue) split as each effect says.
    struct Split {
        const char* what;
        int type;
        int variant;
        Bgra left;  // column 31
        Bgra right; // column 32
    } splits[] = {
        {"wipe from the left edge", 3, 1, kBlue, kRed},
        {"wipe from the right edge", 3, 0, kRed, kBlue},
        {"slide in from the left", 2, 0, kBlue, kRed},
        {"stretch in from the right", 1, 1, kRed, kBlue},
    };
    for (const Split& s : splits) {
        SCOPED_TRACE(s.what);
        Feed(ChannelPicture(5, 1, W, H, kBlue));
        Cut(TBar(50, s.type, s.variant));
        Feed(ChannelPicture(1, 5000, W, H, kRed));
        ZvFrameHolder out = Compose();
        ASSERT_TRUE(out);
        for (int y : {0, H / 2, H - 1}) {
            EXPECT_EQ(PixelAt(out, 31, y), s.left) << y;
            EXPECT_EQ(PixelAt(out, 32, y), s.right) << y;
        }
        Cut(TBar(0, s.type, s.variant)); // back to the start, no switch
        EXPECT_EQ(cfg.m_iPGMIndex.load(), 1);
    }

    // A timed wipe from the bottom edge over 1000 ms of programme time, then the switch.
    Feed(ChannelPicture(5, 1, W, H, kBlue));
    Cut(Timed(3, 2, 1000));
    struct Step {
        uint32_t timestamp;
        int firstBlueRow; // -1: the switch, the new programme (channel 2, no picture here: black)
    } steps[] = {{5000, H}, {5250, 27}, {5500, 18}, {6000, 0}, {6001, -1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.timestamp);
        Feed(ChannelPicture(1, step.timestamp, W, H, kRed));
        ZvFrameHolder out = ComposeAt(step.timestamp);
        ASSERT_TRUE(out);
        if (step.firstBlueRow < 0) {
            EXPECT_EQ(PixelAt(out, 20, H / 2), kNone);
            continue;
        }
        for (int y = 0; y < H; ++y)
            ASSERT_EQ(PixelAt(out, 20, y), y < step.firstBlueRow ? kRed : kBlue) << "row " << y;
    }
    EXPECT_EQ(cfg.m_iPGMIndex.load(), 2);
    EXPECT_EQ(cutEnds, 1);
}

TEST_F(ProgrammeMixerTest, TBarIsRefusedWhileATimedTransitionRuns)
{
    Feed(ChannelPicture(5, 1, W, H, {100, 0, 0, 255}));
    Cut(Timed(4, 3, 1000));
    Feed(ChannelPicture(1, 5000, W, H, {200, 0, 0, 255}));
    EXPECT_EQ(PixelAt(ComposeAt(5000), 0, 0).b, 200);
    Cut(TBar(100));
    Feed(ChannelPicture(1, 5500, W, H, {200, 0, 0, 255}));
    ZvFrameHolder out = ComposeAt(5500);
    ASSERT_TRUE(out) << "the T-bar end did not switch";
    EXPECT_EQ(PixelAt(out, 0, 0).b, 150) << "the timed transition goes on";
    EXPECT_EQ(cfg.m_iPGMIndex.load(), 1);
}

// Half way through a timed cross-fade, or with the T-bar half way, the window cuts: it exchanges
// the buses itself (programme 2, preview 1) and drops the transition. The mixer draws no more of
// it and never switches at its end, which would put back the channel the cut left.
TEST_F(ProgrammeMixerTest, ACutDuringATransitionDropsItWithoutTheSwitchAtItsEnd)
{
    const std::vector<std::pair<const char*, CutControlEvents::AutoCutStart>> starts = {
        {"timed", Timed(4, 3, 1000)}, {"T-bar", TBar(50)}};
    for (const auto& [what, start] : starts) {
        SCOPED_TRACE(what);
        pgm->Stop();
        pgm = Make(W, H);
        cfg.m_iPGMIndex = 1;
        cfg.m_iPVMIndex = 2;
        Feed(ChannelPicture(5, 1, W, H, {100, 0, 0, 255}));
        Cut(start);
        Feed(ChannelPicture(1, 5000, W, H, {200, 0, 0, 255}));
        ComposeAt(5000);
        Feed(ChannelPicture(1, 5500, W, H, {200, 0, 0, 255}));
        ASSERT_EQ(PixelAt(ComposeAt(5500), 0, 0).b, 150) << "half way";

        EXPECT_TRUE(pgm->DropTransition());
        cfg.m_iPGMIndex = 2;
        cfg.m_iPVMIndex = 1;
        // Well past the time the transition would have ended: every picture sent, plain.
        for (uint32_t at = 5540; at <= 7000; at += 40) {
            Feed(ChannelPicture(5, 1, W, H, {100, 0, 0, 255}));
            Feed(ChannelPicture(2, at, W, H, {200, 0, 0, 255}));
            ZvFrameHolder out = ComposeAt(at);
            ASSERT_TRUE(out) << at;
            ASSERT_EQ(PixelAt(out, 0, 0).b, 200) << at;
        }
        EXPECT_EQ(cfg.m_iPGMIndex.load(), 2);
        EXPECT_EQ(cfg.m_iPVMIndex.load(), 1);
        EXPECT_EQ(cutEnds, 0);
        EXPECT_TRUE(mixEvents.empty());
        EXPECT_FALSE(pgm->DropTransition()) << "nothing left to drop";
    }
}

// After a switch the T-bar did not make at its end, the lever may stand part way. Moved on from
// there it would jump the picture to its position (and, pushed to its end, switch back); it takes
// up a stroke only from an end, and the end it reaches sets the direction, as the window counts.
TEST_F(ProgrammeMixerTest, ALeverLeftPartWayTakesUpAStrokeOnlyFromAnEnd)
{
    struct Move {
        int position;
        int blue;      // what the picture shows; at the switch, the new programme's picture
        int programme; // programme channel afterwards
    };
    const std::vector<Move> fromHalfWay = {
        {70, 200, 2}, {99, 200, 2}, {100, 200, 2}, // no stroke until the end, no switch there
        {60, 159, 2}, {1, 200, 1},                 // then a backward stroke from 100
    };
    struct Case {
        const char* what;
        std::function<void()> arrange; // leaves programme 2, preview 1
        std::vector<Move> moves;
    };
    auto timedToItsEnd = [this](std::function<void()> during) {
        Cut(Timed(4, 3, 1000));
        Feed(ChannelPicture(1, 5000, W, H, {200, 0, 0, 255}));
        ComposeAt(5000);
        during();
        Feed(ChannelPicture(1, 6001, W, H, {200, 0, 0, 255}));
        // The end picture is left out; its slot shows the new programme.
        ASSERT_TRUE(ComposeAt(6001));
    };
    const std::vector<Case> cases = {
        {"the lever moved half way while a timed transition ran",
         [&] { timedToItsEnd([&] { Cut(TBar(50)); }); }, fromHalfWay},
        {"the T-bar half way when a timed transition took over",
         [&] {
             Cut(TBar(50));
             Compose();
             timedToItsEnd([] {});
         },
         fromHalfWay},
        {"the T-bar half way when a cut dropped it",
         [&] {
             Feed(ChannelPicture(1, 5000, W, H, {200, 0, 0, 255}));
             Cut(TBar(50));
             Compose();
             pgm->DropTransition();
             cfg.m_iPGMIndex = 2;
             cfg.m_iPVMIndex = 1;
         },
         fromHalfWay},
        {"the lever taken to its far end while a timed transition ran",
         [&] { timedToItsEnd([&] {
             Cut(TBar(50));
             Cut(TBar(100));
         }); },
         {{60, 159, 2}, {1, 200, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pgm->Stop();
        pgm = Make(W, H);
        cfg.m_iPGMIndex = 1;
        cfg.m_iPVMIndex = 2;
        Feed(ChannelPicture(5, 1, W, H, {100, 0, 0, 255}));
        c.arrange();
        ASSERT_EQ(cfg.m_iPGMIndex.load(), 2);
        for (const Move& m : c.moves) {
            Cut(TBar(m.position));
            Feed(ChannelPicture(5, 1, W, H, {100, 0, 0, 255}));
            Feed(ChannelPicture(int64_t(cfg.m_iPGMIndex.load()), 7000, W, H, {200, 0, 0, 255}));
            ZvFrameHolder out = Compose();
            EXPECT_EQ(out ? PixelAt(out, 3, 3).b : -1, m.blue) << "position " << m.position;
            EXPECT_EQ(cfg.m_iPGMIndex.load(), m.programme) << "position " << m.position;
        }
    }
}

// "自动" pressed with the T-bar left part way: the transition goes on from the picture on air to
// the stroke's end, in the share of its duration the stroke has not made, and the next stroke runs
// the other way. A stroke taken back to its start has made nothing: the whole duration runs.
TEST_F(ProgrammeMixerTest, AnAutomaticTransitionGoesOnFromTheTBarInTheTimeLeft)
{
    struct Tick {
        uint32_t after; // ms of programme time after the first tick of the timed transition
        int blue;       // 200 - 100 x progress
    };
    struct Row {
        const char* what;
        std::vector<int> lever; // T-bar positions sent before "自动", one tick each
        std::vector<Tick> ticks;
        uint32_t endsAfter;     // the tick that ends it, which switches
        int programme;          // the programme channel then
        int rest;               // where the lever rests afterwards
    };
    const std::vector<Row> rows = {
        {"a forward stroke half way", {30, 50}, {{0, 150}, {250, 125}, {500, 100}}, 501, 2, 100},
        {"a backward stroke a quarter of the way", {100, 76}, {{0, 175}, {250, 150}, {750, 100}}, 751, 1, 1},
        {"a stroke taken back to its start", {50, 1}, {{0, 200}, {500, 150}, {1000, 100}}, 1001, 2, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        pgm->Stop();
        pgm = Make(W, H);
        cfg.m_iPGMIndex = 1;
        cfg.m_iPVMIndex = 2;
        uint32_t at = 5000;
        for (int position : r.lever) {
            Cut(TBar(position));
            CrossFadeBlueAt(at += 40);
        }
        const int outgoing = cfg.m_iPGMIndex.load();
        Cut(Timed(4, 3, 1000));
        const uint32_t start = at += 40;
        for (const Tick& t : r.ticks) {
            EXPECT_EQ(CrossFadeBlueAt(start + t.after), t.blue) << t.after << " ms in";
            EXPECT_EQ(cfg.m_iPGMIndex.load(), outgoing) << t.after << " ms in";
        }
        CrossFadeBlueAt(start + r.endsAfter);
        EXPECT_EQ(cfg.m_iPGMIndex.load(), r.programme) << "the end, " << r.endsAfter << " ms in";
        EXPECT_EQ(pgm->RestLever(), r.rest);
    }
}

// After a cut, or the end of a timed transition, the lever rests at the end its next stroke
// starts from (the window puts its handle there), and a full stroke from there takes: the one
// part way counts as made (a cut or "自动" put the incoming channel fully on air), one at rest
// stays. While a stroke runs the lever stays with the operator.
TEST_F(ProgrammeMixerTest, AfterACutOrAnAutomaticTransitionTheLeverRestsWhereAFullStrokeTakes)
{
    uint32_t at = 5000;
    const auto lever = [&](std::initializer_list<int> positions) {
        for (int position : positions) {
            Cut(TBar(position));
            CrossFadeBlueAt(at += 40);
        }
    };
    // The window's cut: the buses exchanged, the transition dropped.
    const auto cut = [&] {
        pgm->DropTransition();
        const int programme = cfg.m_iPGMIndex.load();
        cfg.m_iPGMIndex = cfg.m_iPVMIndex.load();
        cfg.m_iPVMIndex = programme;
    };
    const auto timedStarts = [&] {
        Cut(Timed(4, 3, 1000));
        CrossFadeBlueAt(at += 40);
    };
    const auto timedRunsOut = [&] {
        const int programme = cfg.m_iPGMIndex.load();
        while (cfg.m_iPGMIndex.load() == programme && at < 20000)
            CrossFadeBlueAt(at += 40);
    };
    struct Row {
        const char* what;
        std::function<void()> arrange;
        int rest;
    };
    const std::vector<Row> rows = {
        {"硬切 with a forward stroke half way", [&] { lever({30, 50}); cut(); }, 100},
        {"硬切 with a backward stroke part way", [&] { lever({50, 100, 60}); cut(); }, 1},
        {"硬切 with a stroke back at its start", [&] { lever({50, 1}); cut(); }, 1},
        {"硬切 during 自动 from rest", [&] { timedStarts(); cut(); }, 1},
        {"硬切 during 自动 that took over a stroke", [&] { lever({50}); timedStarts(); cut(); }, 100},
        {"自动 from rest, the lever moved half way meanwhile", [&] { timedStarts(); lever({50}); timedRunsOut(); }, 1},
        {"自动 that took over a stroke, the lever taken back meanwhile",
         [&] { lever({50}); timedStarts(); lever({20, 1}); timedRunsOut(); }, 100},
        {"自动 that took over a backward stroke", [&] { lever({50, 100, 40}); timedStarts(); timedRunsOut(); }, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        pgm->Stop();
        pgm = Make(W, H);
        cfg.m_iPGMIndex = 1;
        cfg.m_iPVMIndex = 2;
        r.arrange();
        ASSERT_EQ(pgm->RestLever(), r.rest);
        // A full stroke from there: half way it draws half of the preview, at its end it takes.
        const int programme = cfg.m_iPGMIndex.load();
        const int preview = cfg.m_iPVMIndex.load();
        Cut(TBar(50));
        EXPECT_EQ(CrossFadeBlueAt(at += 40), r.rest == 1 ? 150 : 149) << "half way";
        Cut(TBar(r.rest == 1 ? 100 : 1));
        CrossFadeBlueAt(at += 40);
        EXPECT_EQ(cfg.m_iPGMIndex.load(), preview) << "the stroke took";
        EXPECT_EQ(cfg.m_iPVMIndex.load(), programme);
    }

    // A stroke under way is the operator's: the lever is not taken to rest, and the stroke goes on.
    pgm->Stop();
    pgm = Make(W, H);
    cfg.m_iPGMIndex = 1;
    cfg.m_iPVMIndex = 2;
    lever({40});
    EXPECT_EQ(pgm->RestLever(), 0);
    lever({60});
    EXPECT_EQ(CrossFadeBlueAt(at += 40), 140);
}

TEST_F(ProgrammeMixerTest, ATimedTransitionWithoutDurationArmsNothingAndLeavesTheTBarFree)
{
    // No time (0 s typed, or a negative figure): nothing is armed, so nothing waits for an end
    // that never comes; the T-bar then travels and switches as ever.
    Feed(ChannelPicture(5, 1, W, H, {100, 0, 0, 255}));
    uint32_t at = 5000;
    for (int duration : {0, -40}) {
        Cut(Timed(4, 3, duration));
        Feed(ChannelPicture(1, at += 40, W, H, {200, 0, 0, 255}));
        EXPECT_EQ(PixelAt(Compose(), 0, 0).b, 200) << "nothing drawn, " << duration;
    }
    Cut(TBar(50));
    Feed(ChannelPicture(1, at += 40, W, H, {200, 0, 0, 255}));
    EXPECT_EQ(PixelAt(Compose(), 0, 0).b, 150) << "the T-bar draws";
    Cut(TBar(100));
    Feed(ChannelPicture(1, at += 40, W, H, {200, 0, 0, 255}));
    ZvFrameHolder end = Compose();
    ASSERT_TRUE(end);
    EXPECT_EQ(PixelAt(end, 0, 0), kNone) << "the T-bar end switches to channel 2 (no picture here)";
    EXPECT_EQ(cfg.m_iPGMIndex.load(), 2);
    EXPECT_EQ(cutEnds, 1);
}

TEST_F(ProgrammeMixerTest, StoppingTheEffectKeepsTheTimingOfTheSwitch)
{
    Feed(ChannelPicture(5, 1, W, H, {100, 0, 0, 255}));
    Cut(Timed(4, 3, 1000));
    Feed(ChannelPicture(1, 5000, W, H, {200, 0, 0, 255}));
    ComposeAt(5000);
    emit EventManager::instance()->inputAutoCutStop(CutControlEvents::AutoCutStop());
    Feed(ChannelPicture(1, 5500, W, H, {200, 0, 0, 255}));
    EXPECT_EQ(PixelAt(ComposeAt(5500), 0, 0).b, 200) << "nothing drawn";
    Feed(ChannelPicture(1, 6001, W, H, {200, 0, 0, 255}));
    ZvFrameHolder end = ComposeAt(6001);
    ASSERT_TRUE(end);
    EXPECT_EQ(PixelAt(end, 0, 0), kNone) << "the switch: channel 2 (no picture here) in the end's slot";
    EXPECT_EQ(cfg.m_iPGMIndex.load(), 2);
}

} // namespace
