/*
 * Reads time through one shared atomic pointer: a source installed there answers, a null pointer
 * falls back to CLOCK_MONOTONIC, and the 32-bit reading is cut from the 64-bit one.
 */
#include "platform/ZvClock.h"

#include <time.h>

namespace platform {
namespace {
std::atomic<ClockSource*> g_source{nullptr};

uint64_t MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Fractions are dropped: 2 s and 1,999,999 ns give 2001.
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}
} // namespace

uint64_t GetTickCount64()
{
    ClockSource* s = g_source.load(std::memory_order_acquire);
    return s ? s->NowMs() : MonotonicMs();
}

uint32_t timeGetTime()
{
    return uint32_t(GetTickCount64());
}

ClockSource* SetClockSourceForTesting(ClockSource* source)
{
    return g_source.exchange(source, std::memory_order_acq_rel);
}

} // namespace platform
