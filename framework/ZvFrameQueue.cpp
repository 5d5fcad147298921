/*
 * Pairs each queued frame handle with a byte count fixed on entry, so the running total can be
 * kept without walking the deque. Both push paths add that stored count under the mutex and both
 * pops subtract the same number, whatever has happened to the frame since. Clearing resets deque
 * and total together, which keeps them in step.
 */
#include "framework/ZvFrameQueue.h"

#include <utility>

ZvFrameQueue::~ZvFrameQueue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
    m_ullTotalBytes = 0;
}

ZvFrameQueue::Entry ZvFrameQueue::MakeEntry(ZvFrameHolder&& frame)
{
    // A negative length would wrap to a huge unsigned count, so it counts as 0, like an empty
    // handle.
    uint64_t bytes = (frame && frame->m_iLength > 0) ? static_cast<uint64_t>(frame->m_iLength) : 0;
    return Entry{std::move(frame), bytes};
}

void ZvFrameQueue::PushBack(ZvFrameHolder frame)
{
    Entry entry = MakeEntry(std::move(frame));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ullTotalBytes += entry.countedBytes;
    m_frames.push_back(std::move(entry));
}

void ZvFrameQueue::PushBack(ZvFrameHolder frame, uint64_t countedBytes)
{
    Entry entry{std::move(frame), countedBytes};
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ullTotalBytes += entry.countedBytes;
    m_frames.push_back(std::move(entry));
}

void ZvFrameQueue::PushFront(ZvFrameHolder frame)
{
    Entry entry = MakeEntry(std::move(frame));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ullTotalBytes += entry.countedBytes;
    m_frames.push_front(std::move(entry));
}

ZvFrameHolder ZvFrameQueue::PopFront()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.empty())
        return ZvFrameHolder();
    Entry entry = std::move(m_frames.front());
    m_frames.pop_front();
    m_ullTotalBytes -= entry.countedBytes;
    // A member of a local is not moved implicitly; without std::move the handle would be copied.
    return std::move(entry.frame);
}

ZvFrameHolder ZvFrameQueue::PopBack()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.empty())
        return ZvFrameHolder();
    Entry entry = std::move(m_frames.back());
    m_frames.pop_back();
    m_ullTotalBytes -= entry.countedBytes;
    return std::move(entry.frame);
}

ZvFrameHolder ZvFrameQueue::Front()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.empty() ? ZvFrameHolder() : m_frames.front().frame;
}

uint32_t ZvFrameQueue::FrontTimestamp()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty handle at the front also gives 0, so 0 does not prove the queue is empty.
    if (m_frames.empty() || !m_frames.front().frame)
        return 0;
    return m_frames.front().frame->m_uiTimestamp;
}

uint64_t ZvFrameQueue::TotalBytes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ullTotalBytes;
}

uint32_t ZvFrameQueue::Span()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.size() < 2)
        return 0;
    const ZvFrameHolder& first = m_frames.front().frame;
    const ZvFrameHolder& last = m_frames.back().frame;
    if (!first || !last)
        return 0;
    // Across the wrap, first 4294967000 and last 200 give 496; a last frame 40 behind the first
    // gives 4294967256, not -40.
    return last->m_uiTimestamp - first->m_uiTimestamp;
}

bool ZvFrameQueue::IsEmpty()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.empty();
}

int32_t ZvFrameQueue::Count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int32_t>(m_frames.size());
}

void ZvFrameQueue::Clear()
{
    // Declared outside the locked block so that it is destroyed after the mutex is released.
    std::deque<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_frames);
        m_ullTotalBytes = 0;
    }
    // Frames are freed outside the lock: freeing large pictures must not stall producers.
}
