#pragma once
// Millisecond clock helpers for time stamps and durations.
//
// They read the process's 32-bit millisecond clock (platform::timeGetTime), which wraps to 0 after
// 2^32 ms (about 49.7 days). Readings are 32-bit values; a 64-bit clock value holds one
// zero-extended. Elapsed times are taken modulo 2^32, so an interval that spans the wrap still
// comes out right (any interval shorter than 49.7 days).
//
// Thread safety: stateless; any thread may call them. Tests drive them through the platform's
// injectable clock (platform::ScopedTestClock).
#include <cstdint>

// The current clock reading.
uint32_t TimeGetTimeMs();

// Stores the current reading (zero-extended) in `clock` and returns `clock`.
uint64_t& StartTimeGetTimeClock(uint64_t& clock);

// Stores the current reading (zero-extended) in `clock` and returns the reading.
uint32_t StoreTimeGetTimeMs(int64_t& clock);

// Milliseconds since `start`, a value set by StartTimeGetTimeClock or StoreTimeGetTimeMs.
int64_t TimeGetTimeElapsed(uint64_t start);

// The 64-bit tick clock (platform::GetTickCount64), which never wraps: deadlines
// and time-outs are counted on it.
// Stores the current tick reading in `clock` and returns `clock`.
uint64_t& StartTickClock(uint64_t& clock);
// The same, returning the new value.
uint64_t RestartTickClock(uint64_t& clock);
// Milliseconds since `start`, a value set by StartTickClock or RestartTickClock.
int64_t TickElapsed(uint64_t start);

// The tick clock's current reading.
uint64_t TickCountMs();

// Whole seconds since `start` on the millisecond clock (TimeGetTimeElapsedSeconds) or the tick
// clock (TickElapsedSeconds).
uint64_t TimeGetTimeElapsedSeconds(uint64_t start);
uint64_t TickElapsedSeconds(uint64_t start);

// Moves a stored clock value `ms` milliseconds back (forward for a negative `ms`), so that the
// clock reads as started that much earlier; returns `ms`.
int32_t SubtractClockMs(uint64_t& clock, int32_t ms);
// The same, except that the value stops at 0 instead of going below; returns the new value.
uint64_t SubtractClockMsFloored(uint64_t& clock, int32_t ms);
