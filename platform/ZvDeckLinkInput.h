#pragma once
// ZvDeckLinkInput: the capture side of one DeckLink card.
//
// Usage: SetCallback, EnableVideoInput, EnableAudioInput, StartStreams; pictures
// and sound then arrive at the callback on the card's driver thread. To end:
// StopStreams, DisableAudioInput, DisableVideoInput, SetCallback(nullptr).
//
// Threads: the owner calls these operations from one thread at a time.
// StopStreams returns only after a callback in progress has returned, and no
// callback runs after it, so the owner may then release its callback.
#include "platform/ZvDeckLinkTypes.h"

#include <cstdint>
#include <memory>

class ZvDeckLinkInputCallback;

class ZvDeckLinkInput {
public:
    virtual ~ZvDeckLinkInput() = default;

    // The input keeps the callback (shared) until it is replaced or cleared with null.
    virtual ZvDeckLinkResult SetCallback(std::shared_ptr<ZvDeckLinkInputCallback> callback) = 0;
    virtual ZvDeckLinkResult EnableVideoInput(ZvDeckLinkDisplayMode mode, ZvDeckLinkPixelFormat format,
                                              uint32_t flags) = 0;
    virtual ZvDeckLinkResult EnableAudioInput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels) = 0;
    virtual ZvDeckLinkResult DisableVideoInput() = 0;
    virtual ZvDeckLinkResult DisableAudioInput() = 0;
    virtual ZvDeckLinkResult StartStreams() = 0;
    virtual ZvDeckLinkResult StopStreams() = 0;
};
