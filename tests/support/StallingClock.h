#pragma once
// The console's clock as a stall on a busy machine looks to it: the real monotonic clock, which
// the test can make jump forward at once. Every thread that reads the clock after a jump finds
// the jump's worth of work overdue together (pictures to make, sound to mix, frames to release),
// as when the machine gave none of them a turn for that long; nothing waits for real time to
// pass, so a stall costs the test no time.
//
//   zvtest::StallingClock clock;
//   platform::ScopedTestClock scoped(&clock);   // before the graph's threads start
//   ... clock.Stall(400); ...
//
// Thread safety: NowMs from any thread; Stall from any thread. Readings never go back.
#include "platform/ZvClock.h"

#include <atomic>
#include <cstdint>

namespace zvtest {

class StallingClock : public platform::ClockSource {
public:
    uint64_t NowMs() override;
    // The clock moves `ms` forward at once.
    void Stall(uint64_t ms) { m_offset.fetch_add(ms); }

private:
    std::atomic<uint64_t> m_offset{0};
};

} // namespace zvtest
