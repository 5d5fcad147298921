#pragma once
// A Win32-style event: manual- or auto-reset, waitable with a timeout.
// Thread safety: every method may be called from any thread.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class Event {
public:
    explicit Event(bool manualReset = false, bool initiallySet = false)
        : m_manualReset(manualReset), m_set(initiallySet) {}

    void Set()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_set = true;
        }
        if (m_manualReset)
            m_cond.notify_all();
        else
            m_cond.notify_one();
    }

    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = false;
    }

    // Waits until the event is set or timeoutMs passes (negative: forever).
    // Returns true when the event was set; an auto-reset event is then cleared.
    bool Wait(int timeoutMs = -1)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto ready = [this] { return m_set; };
        if (timeoutMs < 0)
            m_cond.wait(lock, ready);
        else if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
            return false;
        if (!m_manualReset)
            m_set = false;
        return true;
    }

    bool IsSet()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_set;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    const bool m_manualReset;
    bool m_set;
};

} // namespace platform
