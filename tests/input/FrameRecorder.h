#pragma once
// A sink filter for source tests: records every frame with the millisecond clock
// reading (the test clock when one is installed) at its arrival and the test's
// current phase, and lets the test wait on a condition over what has arrived.
#include "framework/ZvFilter.h"
#include "platform/ZvClock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace zvtest {

struct Arrival {
    ZvFrameHolder frame;
    uint32_t clock = 0; // platform::timeGetTime() when it arrived
    int phase = 0;      // FrameRecorder::SetPhase at that time
};

class FrameRecorder : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (m_probe)
            m_probe();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_arrivals.push_back({frame, platform::timeGetTime(), m_phase});
        }
        m_cond.notify_all();
        return 0;
    }

    // Runs at every arrival, before the frame is recorded and before any filter linked after
    // this one sees it (a look at their state as each frame comes). Set before frames flow.
    void SetArrivalProbe(std::function<void()> probe) { m_probe = std::move(probe); }

    void SetPhase(int phase)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_phase = phase;
    }

    std::vector<Arrival> All() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals;
    }

    // Arrivals of one media type (ZV_MEDIA_AUDIO or ZV_MEDIA_VIDEO), optionally of one phase.
    std::vector<Arrival> Of(int mediaType, int phase = -1) const
    {
        std::vector<Arrival> out;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Arrival& a : m_arrivals) {
            if (a.frame && a.frame->m_iMediaType == mediaType && (phase < 0 || a.phase == phase))
                out.push_back(a);
        }
        return out;
    }

    // Waits until done(arrivals) holds, re-checking at every arrival and at least
    // every 20 ms (for conditions that also look at the source). False on timeout.
    bool WaitUntil(const std::function<bool(const std::vector<Arrival>&)>& done, int timeoutMs = 20000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!done(m_arrivals)) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            m_cond.wait_for(lock, std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<Arrival> m_arrivals;
    int m_phase = 0;
    std::function<void()> m_probe;
};

} // namespace zvtest
