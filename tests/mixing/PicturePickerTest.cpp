// Which of a source's pictures the ticks of a bus take (ZvPicturePicker), on simulated time: a
// source's pictures stamped on its own cadence and phase, arriving some milliseconds after their
// stamps (a player released them late) or stamped when they arrive, and ticks on the bus's
// cadence. What is counted is what a viewer sees: pictures shown twice and pictures never shown.
#include "mixing/ZvPicturePicker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr double kTickMs = 40.0;
constexpr double kCentreMs = 40.0;  // as the programme mixer's

struct SourceShape {
    double periodMs = 40.0;       // the source's spacing of pictures
    double phaseMs = 0.0;         // where its first picture lies against the ticks
    int lateMs = 0;               // each arrives 0..lateMs after its stamp
    bool stampedOnArrival = false;  // the stamp is the arrival (jitter in the stamps themselves)
};

// The source picture each tick showed (-1: none).
struct Shown {
    std::vector<int64_t> picture;
    // Steps between the pictures of consecutive ticks, counted: step -> ticks.
    std::map<int64_t, int> Steps(size_t from = 0) const
    {
        std::map<int64_t, int> steps;
        for (size_t i = std::max<size_t>(from, 1); i < picture.size(); ++i)
            if (picture[i] >= 0 && picture[i - 1] >= 0)
                ++steps[picture[i] - picture[i - 1]];
        return steps;
    }
};

ZvFrameHolder Numbered(int64_t number, uint32_t stamp)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_llDuration = number;  // the picture's number in its source
    f->m_uiTimestamp = stamp;
    return f;
}

// Runs `ticks` ticks over a source of `shape`; `arrivalOf` may move picture k's arrival.
Shown Simulate(const SourceShape& shape, int ticks, unsigned seed = 1,
          const std::function<double(int64_t, double)>& arrivalOf = nullptr)
{
    const uint32_t origin = 4000000000u;  // across the 32-bit clock's wrap
    ZvPicturePicker picker(kTickMs, kCentreMs);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> late(0, shape.lateMs);
    Shown shown;
    int64_t next = 0;
    double nextArrival = -1;
    double nextStamp = 0;
    auto prepare = [&] {
        nextStamp = shape.phaseMs + double(next) * shape.periodMs;
        nextArrival = std::floor(nextStamp) + late(random);
        if (arrivalOf)
            nextArrival = arrivalOf(next, nextArrival);
    };
    prepare();
    for (int t = 0; t < ticks; ++t) {
        const double tick = double(t) * kTickMs;
        // Everything that came by the time the tick runs (some ms after its due time) is filed.
        while (nextArrival <= tick + 3) {
            const uint32_t arrival = origin + uint32_t(int64_t(nextArrival));
            const uint32_t stamp = shape.stampedOnArrival ? arrival : origin + uint32_t(int64_t(std::floor(nextStamp)));
            picker.Add(Numbered(next, stamp), arrival);
            ++next;
            prepare();
        }
        const ZvFrameHolder picked = picker.Pick(origin + uint32_t(int64_t(tick)));
        shown.picture.push_back(picked ? picked->m_llDuration : -1);
    }
    return shown;
}

// Pictures shown twice and pictures skipped after the first `settle` ticks.
struct Faults {
    int repeats = 0;
    int skipped = 0;
};

Faults Count(const Shown& shown, size_t settle, int64_t expectedStep = 1)
{
    Faults f;
    for (const auto& [step, count] : shown.Steps(settle)) {
        if (step < expectedStep)
            f.repeats += count * int(expectedStep - step);
        else if (step > expectedStep)
            f.skipped += count * int(step - expectedStep);
    }
    return f;
}

} // namespace

// A source at the bus's rate shows each picture once, whatever its phase against the ticks, with
// the jitter of a player's release in its arrival or in its stamps.
TEST(PicturePicker, ASourceAtTheBusRateShowsEachPictureOnceAtEveryPhase)
{
    struct Case {
        const char* what;
        int lateMs;
        bool stampedOnArrival;
    };
    const Case cases[] = {
        {"on time", 0, false},
        {"released up to 6 ms late", 6, false},
        {"released up to 15 ms late", 15, false},
        {"stamped on arrival, 6 ms of jitter", 6, true},
        {"stamped on arrival, 15 ms of jitter", 15, true},
    };
    for (const Case& c : cases) {
        for (double phase = 0; phase < kTickMs; phase += 0.5) {
            SourceShape shape;
            shape.phaseMs = phase;
            shape.lateMs = c.lateMs;
            shape.stampedOnArrival = c.stampedOnArrival;
            const Shown shown = Simulate(shape, 1500, unsigned(phase * 2) + 1);
            const Faults f = Count(shown, 2);
            // At most one correction as the lock settles (a first picture that came late), then none.
            EXPECT_LE(f.repeats, 1) << c.what << ", phase " << phase;
            EXPECT_EQ(f.skipped, 0) << c.what << ", phase " << phase;
        }
    }
}

// Other rates get an even cadence: 50 pictures a second, every second one; 30, a step of two
// every fifth tick on average and never more; 20 (a stream rebuilding its buffer at 0.8x), each
// picture once or twice and none skipped.
TEST(PicturePicker, OtherRatesGetAnEvenCadence)
{
    struct Case {
        double periodMs;
        int64_t smallest;
        int64_t largest;
        double meanStep;
    };
    const Case cases[] = {
        {20.0, 2, 2, 2.0},
        {1000.0 / 30, 1, 2, 1.2},
        {50.0, 0, 1, 0.8},
        {1000.0 / 15, 0, 1, 0.6},
    };
    for (const Case& c : cases) {
        for (double phase = 0; phase < c.periodMs; phase += 3) {
            SourceShape shape;
            shape.periodMs = c.periodMs;
            shape.phaseMs = phase;
            shape.lateMs = 3;
            const Shown shown = Simulate(shape, 1500, unsigned(phase) + 7);
            const auto steps = shown.Steps(5);
            ASSERT_FALSE(steps.empty());
            EXPECT_GE(steps.begin()->first, c.smallest) << "period " << c.periodMs << ", phase " << phase;
            EXPECT_LE(steps.rbegin()->first, c.largest) << "period " << c.periodMs << ", phase " << phase;
            const double mean = double(shown.picture.back() - shown.picture[5]) / double(shown.picture.size() - 6);
            EXPECT_NEAR(mean, c.meanStep, 0.02) << "period " << c.periodMs << ", phase " << phase;
        }
    }
}

// A picture that comes after its tick is shown at the next tick, not skipped; the ticks go on one
// picture behind, and once the pictures come in good time again one is left out to come back to
// the centre (unless one behind is as near it): one repeat, and at most one skip, once.
TEST(PicturePicker, APictureThatComesLateIsShownAtTheNextTick)
{
    for (double phase : {1.0, 5.0, 10.0, 19.0, 21.0, 35.0, 39.0}) {
        SourceShape shape;
        shape.phaseMs = phase;
        // The age the ticks locked on, read where all pictures come in time.
        const Shown onTime = Simulate(shape, 100, 3);
        const double locked = 99 * kTickMs - (phase + double(onTime.picture[99]) * 40.0);
        // Picture 100 comes half a period after the tick it was due at; the next one cannot
        // overtake it (a player releases in order).
        const double late = phase + 100 * 40.0 + locked + kTickMs / 2;
        const Shown shown = Simulate(shape, 400, 3, [late](int64_t k, double arrival) {
            return k >= 100 && k <= 101 ? std::max(arrival, late) : arrival;
        });
        const auto shows100 = std::find(shown.picture.begin(), shown.picture.end(), 100);
        EXPECT_NE(shows100, shown.picture.end()) << "phase " << phase;
        const Faults f = Count(shown, 5);
        EXPECT_EQ(f.repeats, 1) << "phase " << phase;
        // One picture left out to come back, unless one behind is as near the centre.
        EXPECT_LE(f.skipped, 1) << "phase " << phase;
        // Back on the centre at the end: the picture shown about kCentreMs old.
        const double age = double(shown.picture.size() - 1) * kTickMs - (phase + double(shown.picture.back()) * 40.0);
        EXPECT_NEAR(age, kCentreMs, kTickMs / 2) << "phase " << phase;
    }
}

// Pictures that come just in time, some of them a little too late (a compositor's pictures,
// composed for the tick that shows them), are shown one behind from the first late one on, not
// skipped to and missed again by turns.
TEST(PicturePicker, PicturesThatComeJustInTimeDoNotAlternate)
{
    ZvPicturePicker picker(kTickMs, 20.0);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> compose(5, 25);
    const uint32_t origin = 1000;
    std::vector<int64_t> shown;
    for (int t = 0; t < 1500; ++t) {
        // Picture t is stamped 20 ms before tick t + 1 and comes when it is composed.
        const uint32_t stamp = origin + uint32_t(t * 40 + 20);
        picker.Add(Numbered(t, stamp), stamp + uint32_t(compose(random)));
        const ZvFrameHolder picked = picker.Pick(origin + uint32_t((t + 1) * 40));
        shown.push_back(picked ? picked->m_llDuration : -1);
    }
    Shown s;
    s.picture = shown;
    const Faults f = Count(s, 5);
    EXPECT_LE(f.repeats, 2);
    EXPECT_LE(f.skipped, 1);
}

// Pictures made for the ticks (a compositor's) are shown at their own tick when they came by it,
// else the one before stands in and the late one is left out: never shown a tick late, where it
// would stay behind its sound.
TEST(PicturePicker, PicturesMadeForTheTicksAreShownAtTheirTickOrLeftOut)
{
    ZvPicturePicker picker(kTickMs, 20.0, ZvPicturePicker::kKeptPictures, ZvPicturePicker::Late::LeaveOut);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> compose(5, 30);
    const uint32_t origin = 1000;
    int late = 0;
    for (int t = 0; t < 1500; ++t) {
        // Picture t is stamped 20 ms before tick t + 1 and comes when it is composed.
        const uint32_t stamp = origin + uint32_t(t * 40 + 20);
        const int took = compose(random);
        picker.Add(Numbered(t, stamp), stamp + uint32_t(took));
        const ZvFrameHolder picked = picker.Pick(origin + uint32_t((t + 1) * 40));
        ASSERT_TRUE(picked) << "tick " << t + 1;
        if (took <= 20) {
            EXPECT_EQ(picked->m_llDuration, t) << "tick " << t + 1;
        } else {
            ++late;
            EXPECT_LT(picked->m_llDuration, t) << "tick " << t + 1;
            EXPECT_GE(picked->m_llDuration, t - 2) << "tick " << t + 1;
        }
    }
    EXPECT_GT(late, 100);  // the case was met
}

// Ticks made late, as at start-up while the outputs open and hold the bus's clock up: every
// picture came after the tick's time. A tick shows none that is younger than its time asks (it
// would go out ahead of its sound), and the ticks never go back to an older picture.
TEST(PicturePicker, TicksMadeLateShowNothingAheadOfTheirTimeAndNeverGoBack)
{
    ZvPicturePicker picker(kTickMs, 60.0);
    const uint32_t origin = 1000;
    // Pictures 0..14 stamped every 40 ms from the origin, all arriving at once 600 ms after it.
    for (int k = 0; k < 15; ++k)
        picker.Add(Numbered(k, origin + uint32_t(40 * k)), origin + 600);
    int64_t last = -1;
    for (int t = 0; t < 40; ++t) {
        const uint32_t tick = origin + uint32_t(40 * t);
        const ZvFrameHolder shown = picker.Shown(tick, true);
        if (!shown)
            continue;
        const int64_t number = shown->m_llDuration;
        EXPECT_GE(int32_t(tick - shown->m_uiTimestamp), 40) << "tick " << t << " shows picture " << number;
        EXPECT_GE(number, last) << "tick " << t << " went back";
        last = number;
        if (tick > origin + 600)
            picker.Add(Numbered(15 + t, tick), tick);  // the source goes on in time
    }
    EXPECT_GE(last, 14) << "the ticks caught up";
}

// A source whose clock runs a little fast or slow against the ticks has pictures left out or shown
// twice one at a time, as its rate asks, never a repeat and a skip around the same moment.
TEST(PicturePicker, ADriftingSourceIsCorrectedOnePictureAtATime)
{
    for (double period : {39.96, 40.04}) {
        SourceShape shape;
        shape.periodMs = period;
        shape.lateMs = 4;
        const int ticks = 30000;  // 20 minutes: 30 pictures of drift
        const Shown shown = Simulate(shape, ticks, 11);
        const Faults f = Count(shown, 5);
        const double drift = std::fabs(double(ticks) * kTickMs / period - double(ticks));
        if (period < 40) {
            EXPECT_EQ(f.repeats, 0);
            EXPECT_NEAR(f.skipped, drift, 2.0);
        } else {
            EXPECT_EQ(f.skipped, 0);
            EXPECT_NEAR(f.repeats, drift, 2.0);
        }
    }
}

// A source that stood still and then brings what it held in a burst is back on the centre within a
// few ticks, not played that far behind for good.
TEST(PicturePicker, AfterAStallAndABurstTheTicksCatchUp)
{
    for (int stallMs : {100, 400, 2000}) {
        SourceShape shape;
        shape.phaseMs = 13;
        // Pictures 200 .. 200 + stall/40 come together when the stall ends.
        const int64_t held = stallMs / 40;
        const double end = 13 + 200 * 40.0 + stallMs;
        const Shown shown = Simulate(shape, 500, 5, [&](int64_t k, double arrival) {
            return k >= 200 && k <= 200 + held ? std::max(arrival, end) : arrival;
        });
        // Two seconds after the stall's end each tick shows the picture stamped about the centre
        // before it, as before the stall (brought back one picture at a time).
        const size_t after = size_t(end / kTickMs) + 50;
        ASSERT_LT(after + 10, shown.picture.size());
        for (size_t t = after; t < after + 10; ++t)
            EXPECT_NEAR(double(shown.picture[t]), (double(t) * kTickMs - 13 - kCentreMs) / 40.0, 1.01)
                << "stall " << stallMs << " ms, tick " << t;
        EXPECT_EQ(Count(shown, after).repeats + Count(shown, after).skipped, 0) << "stall " << stallMs;
    }
}

// The first tick shows the picture nearest the centre's age that has come by its time; one that came
// after the tick's time waits for the next tick.
TEST(PicturePicker, TheFirstTickTakesThePictureNearestTheCentreThatCameByItsTime)
{
    ZvPicturePicker picker(kTickMs, kCentreMs);
    EXPECT_FALSE(picker.Pick(1000));
    picker.Add(Numbered(1, 920), 920);
    picker.Add(Numbered(2, 945), 945);
    picker.Add(Numbered(3, 962), 1002);  // nearest the centre, but came after the tick's time
    EXPECT_EQ(picker.Pick(1000)->m_llDuration, 2);
    EXPECT_EQ(picker.Latest()->m_llDuration, 3);
}
