#pragma once
// A gate that holds a worker thread where a test wants it: the worker calls Hold (from inside a
// delivery or a processing step) and stays there until the test calls Release; the test first
// waits with WaitUntilHeld until the worker has arrived. Once released, later Holds pass at once.
//
// Threads: Hold on the held thread, the other calls on any thread; m_mutex guards both flags.
#include <condition_variable>
#include <mutex>

namespace zvtest {

class HoldGate {
public:
    void Hold();
    // True when a thread reached Hold within timeoutMs.
    bool WaitUntilHeld(int timeoutMs = 30000);
    void Release();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_entered = false;
    bool m_released = false;
};

} // namespace zvtest
