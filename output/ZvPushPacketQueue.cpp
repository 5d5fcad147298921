/*
 * Takes, counts and drops queued packets under the mutex, so an IsEmpty or Size answer can be
 * outdated once returned.
 */
#include "output/ZvPushPacketQueue.h"

#include <utility>

ZvFrameHolder ZvPushPacketQueue::Pop()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (packets.empty())
        return ZvFrameHolder();
    // Moved out first, since pop_front destroys the slot.
    ZvFrameHolder frame = std::move(packets.front());
    packets.pop_front();
    return frame;
}

bool ZvPushPacketQueue::IsEmpty()
{
    std::lock_guard<std::mutex> lock(mutex);
    return packets.empty();
}

size_t ZvPushPacketQueue::Size()
{
    std::lock_guard<std::mutex> lock(mutex);
    return packets.size();
}

void ZvPushPacketQueue::Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    packets.clear();
}
