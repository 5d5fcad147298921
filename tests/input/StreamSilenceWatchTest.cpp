// The silence watch of the guest-link input on a manual clock: what counts as a stream that
// brings nothing, and what does not.
#include "input/ZvStreamSilenceWatch.h"
#include "platform/ZvClock.h"

#include <gtest/gtest.h>

namespace {

struct Step {
    uint64_t advanceMs;  // the clock moves on this much, then the watch is asked
    int64_t bytes;       // with the bytes received so far
    bool silent;         // and answers this
};

void Play(ZvStreamSilenceWatch& watch, platform::ManualClock& clock, std::initializer_list<Step> steps)
{
    int n = 0;
    for (const Step& s : steps) {
        clock.Advance(s.advanceMs);
        EXPECT_EQ(watch.Silent(s.bytes), s.silent) << "step " << n;
        EXPECT_EQ(watch.Expired(), s.silent) << "step " << n;
        ++n;
    }
}

TEST(StreamSilenceWatch, GivesUpOnlyAfterTheLimitWithoutANewByte)
{
    platform::ManualClock clock(1000000);
    platform::ScopedTestClock useClock(&clock);
    ZvStreamSilenceWatch watch(5000);

    // Not started (no open yet): never silent.
    Play(watch, clock, {{60000, 0, false}});

    // An open that gets nothing: silent at the limit, not before.
    watch.Start();
    Play(watch, clock, {{4999, 0, false}, {1, 0, true}, {100, 0, true}});

    // Once silent, a late byte does not take it back: the read is being given up.
    Play(watch, clock, {{0, 10, true}});

    // A new open starts again; a stream whose bytes keep growing is never silent, however long it
    // plays, and the limit counts from the last growth.
    watch.Start();
    Play(watch, clock, {{4000, 100, false}, {4999, 200, false}, {4999, 300, false}, {4999, 300, false},
                        {1, 300, true}});
}

} // namespace
