/*
 * Keeps what InputData receives, counts it by kind and wakes the waiting tests, all under one
 * mutex. The waits compare running totals that are not reset, so packets that came before the call
 * count too. Both Packets calls return a copy of the list.
 */
#include "tests/support/PacketSink.h"

#include <chrono>

namespace zvtest {

int PacketSink::InputData(ZvFrameHolder& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_packets.push_back(frame);
    // Whatever is not video raises the audio count.
    if (frame->m_iMediaType == ZV_MEDIA_VIDEO)
        ++m_videoCount;
    else
        ++m_audioCount;
    m_cond.notify_all();
    return 0;
}

bool PacketSink::WaitForVideo(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_videoCount >= count; });
}

bool PacketSink::WaitForAudio(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_audioCount >= count; });
}

bool PacketSink::WaitForPackets(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_packets.size() >= count; });
}

int PacketSink::VideoCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_videoCount;
}

std::vector<ZvFrameHolder> PacketSink::Packets()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_packets;
}

std::vector<ZvFrameHolder> PacketSink::Packets(int32_t mediaType)
{
    std::vector<ZvFrameHolder> out;
    // Goes through the copy the other overload takes under the lock; the mutex is not recursive,
    // so it must not be held here.
    for (auto& p : Packets())
        if (p->m_iMediaType == mediaType)
            out.push_back(p);
    return out;
}

} // namespace zvtest
