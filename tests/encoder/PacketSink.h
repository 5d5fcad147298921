#pragma once
// An output filter for the encoder tests: keeps every packet it is given, in order, and lets the
// test wait (with a generous limit) until enough have arrived.
#include "framework/ZvFilter.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class PacketSink : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_packets.push_back(frame);
        if (frame->m_iMediaType == ZV_MEDIA_VIDEO)
            ++m_videoCount;
        else
            ++m_audioCount;
        m_cond.notify_all();
        return 0;
    }

    // True when at least `count` video packets arrived within timeoutMs.
    bool WaitForVideo(int count, int timeoutMs = 60000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_videoCount >= count; });
    }

    // True when at least `count` audio packets arrived within timeoutMs.
    bool WaitForAudio(int count, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_audioCount >= count; });
    }

    // True when at least `count` packets of any kind arrived within timeoutMs.
    bool WaitForPackets(size_t count, int timeoutMs = 60000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_packets.size() >= count; });
    }

    int VideoCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_videoCount;
    }

    std::vector<ZvFrameHolder> Packets()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_packets;
    }

    std::vector<ZvFrameHolder> Packets(int32_t mediaType)
    {
        std::vector<ZvFrameHolder> out;
        for (auto& p : Packets())
            if (p->m_iMediaType == mediaType)
                out.push_back(p);
        return out;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<ZvFrameHolder> m_packets;
    int m_videoCount = 0;
    int m_audioCount = 0;
};
