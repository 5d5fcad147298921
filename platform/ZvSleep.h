#pragma once
// Sleep for worker loops, in place of Win32 Sleep(ms). Real time, never the test clock:
// loops poll their stop flags at this period whatever clock they pace against.
#include <chrono>
#include <thread>

namespace platform {
inline void Sleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
} // namespace platform
