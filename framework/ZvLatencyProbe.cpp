/*
 * Holds the single observer pointer; its release store pairs with NotifyPacketSent's acquire load.
 */
#include "framework/ZvLatencyProbe.h"

namespace ZvLatencyProbe {

std::atomic<const Observer*> g_packetSent{nullptr};

void SetPacketSentObserver(const Observer* observer)
{
    g_packetSent.store(observer, std::memory_order_release);
}

} // namespace ZvLatencyProbe
