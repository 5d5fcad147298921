#include "tests/support/StallingClock.h"

#include <time.h>

namespace zvtest {

uint64_t StallingClock::NowMs()
{
    // The same source as the process's own clock, so stamps taken before the clock was installed
    // lie on one line with those taken after.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u + m_offset.load();
}

} // namespace zvtest
