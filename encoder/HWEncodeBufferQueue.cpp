/*
 * Passes ownership of picture records between threads, oldest first, without ever waiting for one
 * to arrive.
 */
#include "encoder/HWEncodeBufferQueue.h"

void HWEncodeBufferQueue::Push(HWEncodeBufferPtr buffer)
{
    // Null is kept out so that a null from Pop can only mean an empty queue.
    if (!buffer)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.push_back(std::move(buffer));
}

HWEncodeBufferPtr HWEncodeBufferQueue::Pop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_buffers.empty())
        return nullptr;
    HWEncodeBufferPtr buffer = std::move(m_buffers.front());
    m_buffers.pop_front();
    return buffer;
}

int HWEncodeBufferQueue::Count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_buffers.size());
}

void HWEncodeBufferQueue::Clear()
{
    // Declared outside the locked block, so the records are freed after the mutex is released.
    std::deque<HWEncodeBufferPtr> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_buffers);
    }
}
