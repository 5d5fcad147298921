#pragma once
// ZvDeckLinkDiscovery: the entry point to the DeckLink cards of the machine.
//
//   std::vector<std::shared_ptr<ZvDeckLinkCard>> cards;
//   if (!ZvDeckLinkDiscovery::ListCards(cards)) ... // no DeckLink driver
//   for (auto& card : cards) { std::string model; card->GetModelName(model); ... }
//
// This platform has no DeckLink driver: ListCards answers false and no card.
// Tests install a driver of their own with fake cards, which then behaves as
// the real one would (the capture and playout code cannot tell).
//
// Threads: ListCards may be called from any thread. Installing a test driver is
// guarded by a mutex; the caller keeps the driver alive until it removes it.
#include <memory>
#include <vector>

class ZvDeckLinkCard;
class ZvDeckLinkDriver;

class ZvDeckLinkDiscovery {
public:
    // Replaces `cards` with the driver's cards in the driver's order. False (and no
    // card) when no DeckLink driver is installed.
    static bool ListCards(std::vector<std::shared_ptr<ZvDeckLinkCard>>& cards);

    // Installs a driver for tests (null: none, as on this platform). Returns the previous one.
    static ZvDeckLinkDriver* InstallDriverForTesting(ZvDeckLinkDriver* driver);
};
