/*
 * Takes frames oldest first and keeps the drain count in step with the queue, since each change to
 * either happens under the same mutex.
 */
#include "encoder/ZvEncoderInputQueue.h"

ZvFrameHolder ZvEncoderInputQueue::Take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ZvFrameHolder frame = m_queue.PopFront();
    if (frame && m_bDrain)
        --m_iDrainCount;
    return frame;
}

void ZvEncoderInputQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.Clear();
}

void ZvEncoderInputQueue::SetDrain(bool drain)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bDrain = drain;
    m_iDrainCount = drain ? m_queue.Count() : 0;
}

bool ZvEncoderInputQueue::IsDrained()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Frames queued after the drain began push the count below zero, which still means drained.
    return m_iDrainCount <= 0;
}
