#pragma once
// ZvDeckLinkCard: one DeckLink card found by ZvDeckLinkDiscovery.
//
// A card is shared (std::shared_ptr): the discovery, the device catalogue and a
// capture or playout that opened it may each hold it; it goes with its last holder.
// The card's interfaces are asked for by Query...: a card without that side
// answers null.
//
// Threads: any thread; the card guards its own state.
#include "platform/ZvDeckLinkTypes.h"

#include <memory>
#include <string>

class ZvDeckLinkInput;
class ZvDeckLinkOutput;

class ZvDeckLinkCard {
public:
    virtual ~ZvDeckLinkCard() = default;

    // The card's model name, such as "DeckLink Mini Recorder".
    virtual ZvDeckLinkResult GetModelName(std::string& name) = 0;
    // The card's capture side; null when the card has none. Every call answers the same input.
    virtual std::shared_ptr<ZvDeckLinkInput> QueryInput() = 0;
    // The card's playout side; null when the card has none. Every call answers the same output.
    virtual std::shared_ptr<ZvDeckLinkOutput> QueryOutput() = 0;
};
