#pragma once
// ZvLatencyProbe: an optional observer of the moment an encoded packet leaves a live push, so a
// measuring program (the end-to-end benchmark) can tell how long a picture takes from its input
// filter to the network. The push's send loop reports each packet it has sent; without an
// observer that report is one atomic load and a branch.
//
// Threads: SetPacketSentObserver on the owner's thread; NotifyPacketSent on any send thread. The
// observer runs on the send thread, right after the send; it must be quick and must not call into
// the filter registry. Remove the observer (null) only once every push that might report to it
// has stopped: a report already under way still uses the old observer.
#include "framework/CFrameHolder.h"

#include <atomic>

namespace ZvLatencyProbe {

using PacketSentCallback = void (*)(void* context, const CFrameHolder& packet);

struct Observer {
    PacketSentCallback callback = nullptr;
    void* context = nullptr;
};

// The observer in force; null when none (defined in the .cpp).
extern std::atomic<const Observer*> g_packetSent;

// Installs `observer` (kept by pointer: it must outlive its use), or removes it with null.
void SetPacketSentObserver(const Observer* observer);

// A packet has left a live push.
inline void NotifyPacketSent(const CFrameHolder& packet)
{
    const Observer* observer = g_packetSent.load(std::memory_order_acquire);
    if (observer && observer->callback)
        observer->callback(observer->context, packet);
}

} // namespace ZvLatencyProbe
