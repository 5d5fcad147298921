#pragma once
// Test filters: a sink that records what reaches it (and in which order across
// sinks), and relays that forward to their next filters one delivery at a time
// (as the players do) or as they come.
#include "framework/ZvFilter.h"

#include <atomic>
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

} // namespace zvtest
