#pragma once
// HWEncodeBufferQueue: the first-in first-out queue of HWEncodeBuffer records between a hardware
// encoder's thread and the filter that feeds it or collects from it. Unbounded: the filter's own
// input queues are the brake.
//
// Thread safety: every operation takes m_mutex (a leaf lock) and may run on any thread.
#include "encoder/HWEncodeBuffer.h"

#include <deque>
#include <mutex>

class HWEncodeBufferQueue {
public:
    void Push(HWEncodeBufferPtr buffer);
    // The oldest buffer, null when the queue is empty.
    HWEncodeBufferPtr Pop();
    int Count();
    void Clear();

private:
    std::mutex m_mutex;
    std::deque<HWEncodeBufferPtr> m_buffers;
};
