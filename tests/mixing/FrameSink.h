#pragma once
// A next filter for the mixing tests that keeps every frame it receives, with a
// copy of its bytes as they were on arrival.
#include "framework/ZvFilter.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace mixtest {

class FrameSink : public ZvFilter {
public:
    struct Arrival {
        ZvFrameHolder frame;
        std::vector<uint8_t> bytes;
        uint32_t timestamp;
        int64_t channel;
    };

    int InputData(ZvFrameHolder& frame) override
    {
        Arrival a{frame, {}, frame ? frame->m_uiTimestamp : 0, frame ? frame->m_llChannel : 0};
        if (frame && frame->m_pData)
            a.bytes.assign(frame->m_pData, frame->m_pData + frame->m_iLength);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arrivals.push_back(std::move(a));
        return 0;
    }
    // Removes and returns what has arrived.
    std::vector<Arrival> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Arrival> out;
        out.swap(m_arrivals);
        return out;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals.size();
    }

private:
    std::mutex m_mutex;
    std::vector<Arrival> m_arrivals;
};

// A registered stand-in for a channel player or another named filter, so links made by name
// can be read back from the registry.
class NamedSink : public FrameSink {
public:
    NamedSink(const char* prefix, int index)
    {
        SetName(prefix, index);
        Start();
    }
    ~NamedSink() override { Stop(); }
    bool Feeds(ZvFilter* f) const
    {
        auto next = GetNextSnapshot();
        return std::find(next->begin(), next->end(), f) != next->end();
    }
};

inline int16_t SampleAt(const std::vector<uint8_t>& bytes, size_t index)
{
    return int16_t(uint16_t(bytes[2 * index]) | uint16_t(bytes[2 * index + 1]) << 8);
}

} // namespace mixtest
