#pragma once
// ZvDeckLinkDriver: the installed DeckLink driver as ZvDeckLinkDiscovery sees it:
// the cards it has, in the driver's order.
//
// No driver exists on this platform, so the discovery finds no cards unless a
// test installs one of its own (ZvDeckLinkDiscovery::InstallDriverForTesting).
//
// Threads: Cards may be called from any thread.
#include <memory>
#include <vector>

class ZvDeckLinkCard;

class ZvDeckLinkDriver {
public:
    virtual ~ZvDeckLinkDriver() = default;
    virtual std::vector<std::shared_ptr<ZvDeckLinkCard>> Cards() = 0;
};
