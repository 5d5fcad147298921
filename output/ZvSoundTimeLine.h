#pragma once
// ZvSoundTimeLine: keeps a sound recording (ZvAACFilter, ZvMp3Filter) on real time. The source of
// a recording may go away for a while and come back (a network stream whose publisher stops and
// is reconnected, a clip paused, a device that stops delivering); a file that closed up the gap
// would put everything after it early against the clock and the programme recording. The writer
// asks, for each block of sound it receives, how much silence goes before it, and, while nothing
// comes and when it ends, how much silence is owed by then.
//
// The file's time line is the clock's since the recording started. The source counts as away
// once no sound has come for more than kAwayMs; only then is silence written, as much as the file
// is behind the clock. So sound that comes in bursts (a source catching up after its thread was
// held up for less than that) is not padded, nor is a source whose clock runs a little slow in
// the middle of its sound. Sound that came ahead of the clock (a burst after a longer hold-up,
// taken for an absence) is counted: the next silence is that much shorter.
//
// The silence comes as PCM blocks (16-bit interleaved, the recording's rate and channels) of at
// most a second each: header copies sharing one zeroed block, so a long absence costs no memory.
//
//   ZvSoundTimeLine line(48000, 2);
//   line.Start(now);
//   for (const ZvFrameHolder& quiet : line.SilenceBefore(now, samples)) Write(quiet);
//   Write(block);
//
// Thread safety: none of its own; the writer calls it under its own lock. Clock readings are the
// caller's (platform::GetTickCount64), in ms.
#include "framework/CFrameHolder.h"

#include <cstdint>
#include <vector>

class ZvSoundTimeLine {
public:
    static constexpr uint64_t kAwayMs = 1000;

    ZvSoundTimeLine(int sampleRate, int channels);

    // The recording starts at `nowMs`. A block that comes first starts it at its own time.
    void Start(uint64_t nowMs);
    // A block of `samples` samples per channel comes at `nowMs`: the silence to write before it.
    std::vector<ZvFrameHolder> SilenceBefore(uint64_t nowMs, int64_t samples);
    // No sound has come lately: the silence owed at `nowMs` when the source is away, none while it
    // delivers. For the writer's periodic check while it waits, and at its end.
    std::vector<ZvFrameHolder> SilenceWhileAway(uint64_t nowMs);

    // Samples per channel written or owed so far.
    int64_t Samples() const { return m_llSamples; }

private:
    bool IsAway(uint64_t nowMs) const { return nowMs > m_ullLastSoundMs + kAwayMs; }
    // How far the file is behind the clock, in samples per channel (negative: ahead).
    int64_t OwedSamples(uint64_t nowMs) const;
    // `samples` of silence, counted.
    std::vector<ZvFrameHolder> Silence(int64_t samples);

    const int m_iSampleRate;
    const int m_iChannels;
    bool m_bStarted = false;
    uint64_t m_ullStartMs = 0;
    uint64_t m_ullLastSoundMs = 0;  // the last block's arrival, or the start
    int64_t m_llSamples = 0;
    ZvFrameHolder m_silence;  // a second of zeros, made when first needed
};
