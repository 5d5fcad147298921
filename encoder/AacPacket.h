#pragma once
// The packet an encoder filter hands to its outputs for one stamped AAC access unit: media type
// audio, the unit's bytes (ADTS header included), its time stamp, the encoder's sample rate and
// two channels (the outputs' stream headers have always said stereo).
//
// Thread safety: a pure function; the unit must not change while it runs.
#include "encoder/IAudioncoder.h"
#include "framework/CFrameHolder.h"

#include <cstdint>

ZvFrameHolder MakeAacPacket(const EncodedAudioFrame& unit, int32_t sampleRate);
