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
