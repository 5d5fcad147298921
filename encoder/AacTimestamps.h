#pragma once
// Millisecond time stamps for the AAC access units one encode call produced.
//
// The units of a stream advance by exactly 1024 samples each; the input's time stamp only
// re-anchors the count when the two have parted by more than `reanchorMs` (the input jumped or
// the stream began), or when the input has stayed at least kAacGapMs later than the count for
// kAacGapWindowUnits units in a row: sound lost upstream (blocks a programme cut cleared, blocks
// refused by a full encoder) would otherwise pull every later sound earlier than its picture, a
// little more at each loss, until the big threshold. The input's release jitter only ever makes
// it later, and not for a whole window, so the least lateness of a window is the true offset.
// What the input says is the time of each unit's own first sample: the time
// stamp of the PCM frame being fed, moved back by the distance from that frame's first sample to
// the unit's (the codec gives out each unit one frame late, after the silence it puts in front
// of the stream). So a unit is stamped with the time its sound was made, not with the time of
// the input that pushed it out of the codec, which would put the sound two units late.
//
// Thread safety: none; the generator and the units belong to the caller's thread.
#include "encoder/IAudioncoder.h"
#include "encoder/ZvTimestampGenerator.h"

#include <cstdint>
#include <limits>

constexpr int64_t kAacGapMs = 10;
constexpr int kAacGapWindowUnits = 47;  // about a second at 48000 Hz

// What the stamping remembers of the input from one window of units to the next.
struct AacInputLateness {
    int64_t leastMs = std::numeric_limits<int64_t>::max();
    int units = 0;
};

// Writes the time stamp of every unit in `units` (from the first on). `inputTimestamp` is the
// time stamp of the PCM frame just fed and `inputPosition` the position of its first sample in
// the codec's input (samples per channel fed before it), on the scale of each unit's
// samplePosition. `lateness` belongs with `generator` (reset with it). Does nothing for an empty list.
void StampAacUnits(ZvTimestampGenerator& generator, EncodedAudioFrameList& units, int64_t inputTimestamp,
                   int64_t inputPosition, int64_t sampleRate, int64_t reanchorMs, AacInputLateness& lateness);
// Stamps units that came out without new input (the codec's tail at the end of the stream): each
// follows the one before by 1024 samples. Does nothing before the generator is anchored.
void StampAacTail(ZvTimestampGenerator& generator, EncodedAudioFrameList& units);
