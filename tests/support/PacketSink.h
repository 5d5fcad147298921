#pragma once
// An output filter for tests behind an encoder: keeps every packet it is given, in order, and
// lets the test wait (with a generous limit) until enough have arrived.
//
// Threads: InputData runs on the delivering filter's thread; the other calls on any thread.
// m_mutex guards the packets and the counts; m_cond is signalled on every arrival.
#include "framework/ZvFilter.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zvtest {

class PacketSink : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override;

    // True when at least `count` video packets arrived within timeoutMs.
    bool WaitForVideo(int count, int timeoutMs = 60000);
    // True when at least `count` audio packets arrived within timeoutMs.
    bool WaitForAudio(int count, int timeoutMs);
    // True when at least `count` packets of any kind arrived within timeoutMs.
    bool WaitForPackets(size_t count, int timeoutMs = 60000);

    int VideoCount();
    std::vector<ZvFrameHolder> Packets();
    std::vector<ZvFrameHolder> Packets(int32_t mediaType);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<ZvFrameHolder> m_packets;
    int m_videoCount = 0;
    int m_audioCount = 0;
};

} // namespace zvtest
