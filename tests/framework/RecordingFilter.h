#pragma once
// Test filters: a sink that records what reaches it (and in which order across
// sinks), relays that forward to their next filters one delivery at a time
// (as the players do) or as they come, and a relay that holds one frame inside
// its delivery until the test lets it go.
#include "framework/ZvFilter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace zvtest {

// Shared arrival log: which sink got which frame, in order.
struct ArrivalLog {
    std::mutex mutex;
    std::vector<std::pair<const void*, ZvFrameHolder>> arrivals; // (sink, frame)
    void Add(const void* sink, const ZvFrameHolder& f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        arrivals.emplace_back(sink, f);
    }
};

class RecordingFilter : public ZvFilter {
public:
    explicit RecordingFilter(ArrivalLog* log = nullptr, bool privateCopy = false)
        : ZvFilter(privateCopy), m_log(log)
    {
    }

    int InputData(ZvFrameHolder& frame) override
    {
        // Frames carry a strictly increasing sequence number in their timestamp
        // when one thread delivers; a repeat or a step back means a frame came
        // twice or out of order.
        const uint32_t seq = frame ? frame->m_uiTimestamp : 0;
        if (m_count.load() > 0 && seq <= m_lastSeq.load())
            ++m_misordered;
        m_lastSeq = seq;
        ++m_count;
        if (m_log)
            m_log->Add(this, frame);
        return 0;
    }

    int Count() const { return m_count.load(); }
    int Misordered() const { return m_misordered.load(); }

private:
    ArrivalLog* m_log;
    std::atomic<int> m_count{0};
    std::atomic<uint32_t> m_lastSeq{0};
    std::atomic<int> m_misordered{0};
};

class LockedRelayFilter : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        DeliverToNextLocked(frame);
        return 0;
    }
};

class SnapshotRelayFilter : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        DeliverToNext(frame);
        return 0;
    }
};

// A relay that, once armed, holds the next frame it gets inside its InputData until let go, then
// hands it on (a filter kept busy on a loaded machine); frames before and after pass at once, on
// whatever thread delivers them. Threads: InputData on any; the rest on the test's thread.
class HoldingRelayFilter : public ZvFilter {
public:
    explicit HoldingRelayFilter(bool armed = true) : m_armed(armed) {}

    int InputData(ZvFrameHolder& frame) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_armed) {
                m_armed = false;
                m_held = true;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_letGo; });
                m_held = false;
            }
        }
        DeliverToNext(frame);
        return 0;
    }
    void Arm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
        m_letGo = false;
    }
    // False when no frame came to be held within a minute.
    bool WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_held; });
    }
    bool Held()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed;
    bool m_held = false;
    bool m_letGo = false;
};

} // namespace zvtest
