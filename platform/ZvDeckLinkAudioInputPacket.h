#pragma once
// ZvDeckLinkAudioInputPacket: the sound that arrived with one picture of a DeckLink
// input, interleaved integer PCM in the sample type and channel count the input
// was enabled with.
//
// Valid only while the callback that received it runs.
#include "platform/ZvDeckLinkTypes.h"

#include <cstdint>

class ZvDeckLinkAudioInputPacket {
public:
    virtual ~ZvDeckLinkAudioInputPacket() = default;

    // Samples per channel.
    virtual int32_t GetSampleFrameCount() = 0;
    virtual ZvDeckLinkResult GetBytes(void** buffer) = 0;
};
