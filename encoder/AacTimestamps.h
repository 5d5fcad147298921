#pragma once
// Millisecond time stamps for the AAC access units one encode call produced.
//
// The units of a stream advance by exactly 1024 samples each; the input's time stamp only
// re-anchors the count when the two have parted by more than `reanchorMs` (the input jumped or
// the stream began). So the first unit after an anchoring carries the input frame's time stamp
// and each further one 1024000 / rate ms more, truncated from the running total.
//
// Thread safety: none; the generator and the units belong to the caller's thread.
#include "encoder/IAudioncoder.h"
#include "encoder/ZvTimestampGenerator.h"

#include <cstdint>

// Writes the time stamp of every unit in `units` (from the first on), given the time stamp of the
// PCM frame they came from. Does nothing for an empty list.
void StampAacUnits(ZvTimestampGenerator& generator, EncodedAudioFrameList& units, int64_t inputTimestamp,
                   int64_t sampleRate, int64_t reanchorMs);
