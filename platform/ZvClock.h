#pragma once
// The process's millisecond clock, in place of timeGetTime / GetTickCount64.
//
// One monotonic source serves every reading, so 32-bit and 64-bit readings
// agree (the 32-bit one is the low half and wraps after ~49.7 days, as the
// Windows clock does). Tests replace the source with a ManualClock so pacing
// code can be driven without sleeping.
//
// Thread safety: every function may be called from any thread. Installing a
// test clock is not synchronised with readers: do it before the threads that
// read the clock start, and remove it after they stop.
#include <atomic>
#include <cstdint>

namespace platform {

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual uint64_t NowMs() = 0;
};

// A clock that only moves when told to. Safe to read and advance from any thread.
class ManualClock : public ClockSource {
public:
    explicit ManualClock(uint64_t startMs = 0) : m_now(startMs) {}
    uint64_t NowMs() override { return m_now.load(); }
    void Set(uint64_t ms) { m_now.store(ms); }
    void Advance(uint64_t ms) { m_now.fetch_add(ms); }

private:
    std::atomic<uint64_t> m_now;
};

// Milliseconds of the monotonic clock (or of the installed test clock).
uint64_t GetTickCount64();
// The same reading cut to 32 bits, like timeGetTime.
uint32_t timeGetTime();
// Resolution requests are meaningless on Linux; kept so callers read as specified.
inline unsigned timeBeginPeriod(unsigned) { return 0; }
inline unsigned timeEndPeriod(unsigned) { return 0; }

// Installs a clock source for tests (null restores the real clock). Returns the previous one.
ClockSource* SetClockSourceForTesting(ClockSource* source);

// RAII installation of a test clock.
class ScopedTestClock {
public:
    explicit ScopedTestClock(ClockSource* source) : m_prev(SetClockSourceForTesting(source)) {}
    ~ScopedTestClock() { SetClockSourceForTesting(m_prev); }
    ScopedTestClock(const ScopedTestClock&) = delete;
    ScopedTestClock& operator=(const ScopedTestClock&) = delete;

private:
    ClockSource* m_prev;
};

} // namespace platform
