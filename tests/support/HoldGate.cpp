/*
 * Holds a thread with two flags that are set once and not cleared, so the order of calls does not
 * matter: a Release before Hold lets the worker straight through.
 */
#include "tests/support/HoldGate.h"

#include <chrono>

namespace zvtest {

void HoldGate::Hold()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_entered = true;
    m_cond.notify_all();
    // Waiting frees the mutex, without which neither WaitUntilHeld nor Release could get in.
    m_cond.wait(lock, [&] { return m_released; });
}

bool HoldGate::WaitUntilHeld(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_entered; });
}

void HoldGate::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_cond.notify_all();
}

} // namespace zvtest
