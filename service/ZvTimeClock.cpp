/*
 * Reads two platform clocks, one 32-bit and one 64-bit, and works out durations from stored
 * readings; a start value must be measured on the clock that set it.
 */
#include "service/ZvTimeClock.h"

#include "platform/ZvClock.h"

uint32_t TimeGetTimeMs()
{
    return platform::timeGetTime();
}

uint64_t& StartTimeGetTimeClock(uint64_t& clock)
{
    clock = TimeGetTimeMs();
    return clock;
}

uint32_t StoreTimeGetTimeMs(int64_t& clock)
{
    const uint32_t now = TimeGetTimeMs();
    clock = now;
    return now;
}

int64_t TimeGetTimeElapsed(uint64_t start)
{
    // Both readings are 32-bit: subtracting modulo 2^32 keeps an interval across the wrap
    // positive instead of turning it into a huge (negative as signed) 64-bit value.
    return int64_t(uint32_t(TimeGetTimeMs() - uint32_t(start)));
}

uint64_t& StartTickClock(uint64_t& clock)
{
    clock = platform::GetTickCount64();
    return clock;
}

uint64_t RestartTickClock(uint64_t& clock)
{
    return StartTickClock(clock);
}

int64_t TickElapsed(uint64_t start)
{
    return int64_t(platform::GetTickCount64() - start);
}

uint64_t TickCountMs()
{
    return platform::GetTickCount64();
}

uint64_t TimeGetTimeElapsedSeconds(uint64_t start)
{
    return uint64_t(TimeGetTimeElapsed(start)) / 1000;
}

uint64_t TickElapsedSeconds(uint64_t start)
{
    const int64_t elapsed = TickElapsed(start);
    // A start later than the clock gives a negative elapsed time, reported as 0; 1,999 ms counts
    // as 1 s.
    return elapsed > 0 ? uint64_t(elapsed) / 1000 : 0;
}

int32_t SubtractClockMs(uint64_t& clock, int32_t ms)
{
    // Sign extension makes a negative ms move the clock forward: -5 becomes 2^64 - 5, and
    // subtracting that adds 5.
    clock -= uint64_t(int64_t(ms));
    return ms;
}

uint64_t SubtractClockMsFloored(uint64_t& clock, int32_t ms)
{
    // A clock of 100 moved back by 250 becomes 0.
    if (ms > 0 && uint64_t(ms) > clock)
        clock = 0;
    else
        clock -= uint64_t(int64_t(ms));
    return clock;
}
