#pragma once
// ZvDeckLinkInputCallback: what a DeckLink input calls while its streams run.
//
// Threads: both operations run on the card's driver thread, one call at a time.
// They must return quickly: the card does not deliver the next picture while one
// runs. After ZvDeckLinkInput::StopStreams has returned, neither is called again.
#include "platform/ZvDeckLinkTypes.h"

#include <cstdint>

class ZvDeckLinkVideoInputFrame;
class ZvDeckLinkAudioInputPacket;

class ZvDeckLinkInputCallback {
public:
    virtual ~ZvDeckLinkInputCallback() = default;

    // The signal at the input changed to another display mode.
    virtual ZvDeckLinkResult VideoInputFormatChanged(uint32_t events, ZvDeckLinkDisplayMode newMode,
                                                     uint32_t detectedSignalFlags) = 0;
    // One picture and the sound that came with it; either may be null.
    virtual ZvDeckLinkResult VideoInputFrameArrived(ZvDeckLinkVideoInputFrame* videoFrame,
                                                    ZvDeckLinkAudioInputPacket* audioPacket) = 0;
};
