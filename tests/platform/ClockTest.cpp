/*
 * Checks that a manual clock drives the tick readings while its scope lasts and that the real
 * clock returns afterwards.
 */
#include "platform/ZvClock.h"

#include <gtest/gtest.h>

TEST(Clock, ManualClockDrivesBothReadingsAndWraps32Bit)
{
    // 0xFFFFFFF0 + 0x20 = 0x100000010, whose low 32 bits are 0x10.
    platform::ManualClock clock(0xFFFFFFF0ull);
    platform::ScopedTestClock scope(&clock);
    EXPECT_EQ(platform::GetTickCount64(), 0xFFFFFFF0ull);
    clock.Advance(0x20);
    EXPECT_EQ(platform::GetTickCount64(), 0x100000010ull);
    EXPECT_EQ(platform::timeGetTime(), 0x10u);
}

TEST(Clock, RealClockIsMonotonicAfterTestClockIsRemoved)
{
    {
        platform::ManualClock clock(5);
        platform::ScopedTestClock scope(&clock);
    }
    uint64_t a = platform::GetTickCount64();
    uint64_t b = platform::GetTickCount64();
    EXPECT_LE(a, b);
    EXPECT_GT(a, 5u);
}
