#pragma once
// Millisecond time stamps for the AAC access units one encode call produced.
//
// The units of a stream advance by exactly 1024 samples each, and the stamps only ever move
// forward: RTMP and the containers need each stream's stamps never to decrease, so the push and
// the recordings share one time line that a late or bunched input cannot pull back. The input's
// time stamps move the count on only when the input stays later than the count:
//  - past `reanchorMs`, steadily (within one unit of the same lateness), for kAacJumpWindowUnits
//    units in a row: the input's time line jumped (sound was cut off for a while, the programme
//    came through another path); the count moves on by the least of those lateness readings;
//  - by kAacGapMs or more for kAacGapWindowUnits units in a row: sound lost upstream (blocks a
//    programme cut cleared, blocks refused by a busy encoder) would otherwise pull every later
//    sound earlier than its picture, a little more at each loss; the count moves on by the least
//    lateness of the window.
// An input that is late for a moment and then catches up (a stall: blocks released late and then
// bunched together, each stamped with its release) leaves the count alone, as does an input that
// is earlier than the count: its stamps tell when it was released, and the sample count knows
// better.
// What the input says is the time of each unit's own first sample: the time stamp of the PCM
// frame being fed, moved back by the distance from that frame's first sample to the unit's (the
// codec gives out each unit one frame late, after the silence it puts in front of the stream). So
// a unit is stamped with the time its sound was made, not with the time of the input that pushed
// it out of the codec, which would put the sound two units late.
//
// Thread safety: none; the generator and the units belong to the caller's thread.
#include "encoder/IAudioncoder.h"
#include "encoder/ZvTimestampGenerator.h"

#include <cstdint>
#include <limits>

constexpr int64_t kAacGapMs = 10;
constexpr int kAacGapWindowUnits = 47;  // about a second at 48000 Hz
constexpr int kAacJumpWindowUnits = 8;  // about 170 ms at 48000 Hz

// What the stamping remembers of the input from one unit to the next: the lateness (input time
// minus the count) over the current windows.
struct AacInputLateness {
    int64_t leastMs = std::numeric_limits<int64_t>::max();
    int units = 0;
    // Units in a row late past the jump threshold, and the least and most lateness among them.
    int64_t jumpLeastMs = std::numeric_limits<int64_t>::max();
    int64_t jumpMostMs = std::numeric_limits<int64_t>::min();
    int jumpUnits = 0;
};

// Writes the time stamp of every unit in `units` (from the first on). `inputTimestamp` is the
// time stamp of the PCM frame just fed and `inputPosition` the position of its first sample in
// the codec's input (samples per channel fed before it), on the scale of each unit's
// samplePosition. `reanchorMs` is the lateness that counts towards a jump. `lateness` belongs with
// `generator` (reset with it). Does nothing for an empty list.
void StampAacUnits(ZvTimestampGenerator& generator, EncodedAudioFrameList& units, int64_t inputTimestamp,
                   int64_t inputPosition, int64_t sampleRate, int64_t reanchorMs, AacInputLateness& lateness);
// Stamps units that came out without new input (the codec's tail at the end of the stream): each
// follows the one before by 1024 samples. Does nothing before the generator is anchored.
void StampAacTail(ZvTimestampGenerator& generator, EncodedAudioFrameList& units);
