/*
 * Checks two families of clock helpers against a hand-moved clock. The TimeGetTime functions keep
 * just the low 32 bits of the clock and must still give the right elapsed time across a wrap,
 * while the Tick functions use the full 64 bits. In both, a caller stores a start value first and
 * passes it back later to learn the milliseconds or whole seconds gone by. The Subtract functions
 * shift such a stored start, which changes the elapsed time without touching the clock.
 */
#include "service/ZvTimeClock.h"

#include "platform/ZvClock.h"

#include <gtest/gtest.h>

TEST(TimeClock, ReadingsAreTheLow32BitsOfTheClock)
{
    platform::ManualClock clock(0x1'0000'0123ull);
    platform::ScopedTestClock scope(&clock);
    EXPECT_EQ(TimeGetTimeMs(), 0x123u);

    // Starts at 7 so that an untouched variable would show.
    uint64_t started = 7;
    uint64_t& ref = StartTimeGetTimeClock(started);
    EXPECT_EQ(&ref, &started);
    EXPECT_EQ(started, 0x123u);

    int64_t stored = -1;
    EXPECT_EQ(StoreTimeGetTimeMs(stored), 0x123u);
    // Beginning from -1 has every bit set, so this also proves that the upper half is cleared:
    // writing the low half alone would leave a negative number.
    EXPECT_EQ(stored, 0x123);
}

TEST(TimeClock, ElapsedCountsAcrossTheWrap)
{
    struct Case {
        uint64_t startAt;
        // For the 32-bit readings the advance must stay below 2^32 ms, because a full period more
        // would give the same reading.
        uint64_t advance;
    } cases[] = {
        {1000, 0},
        {1000, 40},
        {0xFFFFFFF0ull, 0x20},              // the 32-bit reading wraps in between
        {0x2'FFFF'FF00ull, 5000},           // the same at a later wrap
        {0xFFFFFFFFull, 0xFFFFFFFEull},     // just under one full period
    };
    for (const Case& c : cases) {
        platform::ManualClock clock(c.startAt);
        platform::ScopedTestClock scope(&clock);
        uint64_t start = 0;
        StartTimeGetTimeClock(start);
        int64_t start2 = 0;
        StoreTimeGetTimeMs(start2);
        clock.Advance(c.advance);
        // Third row: the start reads 0xFFFFFFF0 and the end 0x10. Subtracted in 32 bits that is
        // 0x20; in 64 bits it would be hugely negative.
        EXPECT_EQ(TimeGetTimeElapsed(start), int64_t(c.advance)) << c.startAt;
        EXPECT_EQ(TimeGetTimeElapsed(uint64_t(start2)), int64_t(c.advance)) << c.startAt;
    }
}

TEST(TimeClock, TickClockCountsIn64Bits)
{
    platform::ManualClock clock(0xFFFFFF00ull);
    platform::ScopedTestClock scope(&clock);
    uint64_t start = 0;
    EXPECT_EQ(&StartTickClock(start), &start);
    EXPECT_EQ(start, 0xFFFFFF00ull);
    clock.Advance(0x1000);   // past where a 32-bit reading wraps
    EXPECT_EQ(TickElapsed(start), 0x1000);
    // Restarting stores the present reading and returns it, so the elapsed time begins again at 0.
    EXPECT_EQ(RestartTickClock(start), 0x1'0000'0F00ull);
    EXPECT_EQ(TickElapsed(start), 0);
}

TEST(TimeClock, SecondsAndMovedClocks)
{
    platform::ManualClock clock(0xFFFFFC18ull);   // 1000 ms before the 32-bit reading wraps
    platform::ScopedTestClock scope(&clock);
    EXPECT_EQ(TickCountMs(), 0xFFFFFC18ull);
    uint64_t timeStart = 0;
    uint64_t tickStart = 0;
    StartTimeGetTimeClock(timeStart);
    StartTickClock(tickStart);
    // One millisecond short of three seconds: the seconds are cut, not rounded, so 2999 gives 2
    // and the next millisecond gives 3.
    clock.Advance(2999);
    EXPECT_EQ(TimeGetTimeElapsedSeconds(timeStart), 2u);   // across the wrap, whole seconds
    EXPECT_EQ(TickElapsedSeconds(tickStart), 2u);
    clock.Advance(1);
    EXPECT_EQ(TimeGetTimeElapsedSeconds(timeStart), 3u);
    EXPECT_EQ(TickElapsedSeconds(tickStart), 3u);

    // A clock moved back reads as started earlier; moved forward, later.
    struct Case {
        uint64_t stored;
        int32_t ms;
        uint64_t moved;
        uint64_t floored;
    } cases[] = {
        {5000, 1500, 3500, 3500},
        {5000, -1500, 6500, 6500},
        {1000, 1500, uint64_t(-500), 0},   // below 0: wraps, or stops at 0
        {1000, 1000, 0, 0},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        uint64_t value = c.stored;
        // The plain form returns the amount subtracted, the floored form the new clock value. Both
        // change the variable they are given.
        EXPECT_EQ(SubtractClockMs(value, c.ms), c.ms);
        EXPECT_EQ(value, c.moved);
        value = c.stored;
        EXPECT_EQ(SubtractClockMsFloored(value, c.ms), c.floored);
        EXPECT_EQ(value, c.floored);
    }
    uint64_t started = TickCountMs();
    SubtractClockMs(started, 4000);
    EXPECT_EQ(TickElapsedSeconds(started), 4u);
}
