#pragma once
// ZvCaptureSoundClock: the stamps of the sound a capture device delivers, read from the device's
// own sample count rather than from the moment each block reached the reading thread.
//
// A device keeps capturing while its reading thread waits for the processor: on a busy machine
// the blocks it held then come in a burst, all at one moment. Stamped with that moment, they
// would say that a second of sound was played in no time, and whatever places sound by its stamp
// (a recording's time line, the programme mix) would take all but the first of them as played
// twice over the same time and leave them out. Counted, each block keeps the time the device had
// it ready: a block's stamp is the first block's arrival plus the duration of the sound delivered
// before it.
//
// The count is held to the clock: the count up to a block's end lies no more than kAheadMs after
// the block's arrival (the device's clock runs fast, or the first block came late: beyond that the
// count starts again at the arrival), and when every block of a second has come late by more than kBehindMs, the
// count moves on by the least of those delays (the device's clock runs slow, or it lost sound in
// an overrun). A burst after a wait ends on time, so it moves nothing. Within kAheadMs the count
// goes on: the arrival of a block after one that came late is sooner by as much as the reading
// thread's wait, a block or so, and a count started again there stamped the unbroken sound back
// over itself, which a recording's time line then left out or filled with silence.
//
//   ZvCaptureSoundClock clock(48000);
//   frame->m_uiTimestamp = clock.Stamp(block->nb_samples, platform::timeGetTime());
//
// Thread safety: none; the capture's reading thread owns it. Times are platform::timeGetTime ms.
#include <cstdint>
#include <limits>

class ZvCaptureSoundClock {
public:
    // A count that stays later than its blocks by more than this for a second is moved on.
    static constexpr int32_t kBehindMs = 40;
    // A count later than a block's arrival by more than this starts again at the arrival.
    static constexpr int32_t kAheadMs = 40;

    explicit ZvCaptureSoundClock(int sampleRate);

    // The stamp of a block of `samples` (per channel) that arrives at `nowMs`.
    uint32_t Stamp(int samples, uint32_t nowMs);
    // The device was away (opened again): the next block starts the count anew at its arrival.
    void Restart() { m_bStarted = false; }

private:
    int64_t SamplesToMs(int64_t samples) const { return samples * 1000 / m_iSampleRate; }
    // A new count, whose block of `samples` arriving at `arrivalMs` ends it (none counted yet).
    void CountFrom(uint32_t arrivalMs, int samples);

    const int m_iSampleRate;
    bool m_bStarted = false;
    uint32_t m_uiAnchorMs = 0;  // the clock when the counted sound began
    int64_t m_llSamples = 0;    // counted since the anchor
    int64_t m_llFirstSamples = 0;  // the length of the count's first block
    int32_t m_iLeastLateMs = std::numeric_limits<int32_t>::max();  // over the current second
    int64_t m_llWindowSamples = 0;
};
