#pragma once
// ZvSoundTimeLine: places the sound of a recording (ZvAACFilter, ZvMp3Filter) at the time it was
// played, so that the file lines up with what its source played and with the programme. The file's
// time line is the clock's since the recording started: sample k of the file is the sound played
// k samples after the start, silence where nothing was played.
//
// A block's stamp is the clock reading at which it was played: the programme mix stamps the part
// it took of a channel with the time of its block, and a capture device stamps a block with the
// time it had it ready (both by their sample counts, so a burst after their thread waited keeps its
// times). A source slower than real time, one that comes late or goes away, one that is
// reloaded: each block goes where its stamp puts it, and what lies between is silence.
//
// The stamps of a player that releases on time jitter by a millisecond or so, and a busy player
// releases a block late and the next ones at once to catch up; so, as in the programme mix, a
// block is placed by the count of the samples since the last anchor, and only these start the
// count again at a block's own stamp (the anchor): the first block, a stamp earlier than the
// count allows, or two blocks in a row later than the count by more than kStampGapMs (a gap in the
// sound: the source came late); stamps that stay a little late for half a second of sound move the
// anchor on (a source whose clock runs slow). Where the place differs from the end of what the
// file holds by more than kAlignToleranceMs, silence fills the gap, or the part of the block that
// lies before the file's end is left out (sound released twice over the same time by a catch-up);
// smaller differences are kept, so the sound stays whole.
//
// While nothing comes, the owner asks now and then for the silence owed (SilenceWhileAway): once
// no sound has come for more than kAwayMs, the file is filled up to the clock. At the end it asks
// for the silence up to the stop (SilenceToEnd).
//
// The silence comes as PCM blocks (16-bit interleaved, the recording's rate and channels) of at
// most a second each: header copies sharing one zeroed block, so a long absence costs no memory.
//
//   ZvSoundTimeLine line(48000, 2);
//   line.Start(now);
//   for (const ZvFrameHolder& piece : line.Place(block, now)) Write(piece);
//   ...
//   for (const ZvFrameHolder& quiet : line.SilenceToEnd(now)) Write(quiet);
//
// Thread safety: none of its own; the writer calls it under its own lock. Clock readings are the
// caller's (platform::GetTickCount64, whose low 32 bits are the stamps' clock), in ms.
#include "framework/CFrameHolder.h"

#include <cstdint>
#include <limits>
#include <vector>

class ZvSoundTimeLine {
public:
    static constexpr uint64_t kAwayMs = 1000;
    // As the programme mix: stamps within this of the count are jitter; later by more than the gap
    // (twice in a row) starts the count again.
    static constexpr int32_t kStampToleranceMs = 4;
    static constexpr int32_t kStampGapMs = 28;
    // The file is moved back in step with the sound when it is further off than this.
    static constexpr int32_t kAlignToleranceMs = 20;

    ZvSoundTimeLine(int sampleRate, int channels);

    // The recording starts at `nowMs`. A block that comes first starts it at the time it came.
    void Start(uint64_t nowMs);
    // A block of sound, stamped with the time it was played, comes at `nowMs`: what to write for
    // it, in order: the silence before it and the block, or its part after the file's end
    // (nothing when all of it lies there).
    std::vector<ZvFrameHolder> Place(const ZvFrameHolder& block, uint64_t nowMs);
    // No sound has come lately: the silence owed at `nowMs` when the source is away, none while it
    // delivers.
    std::vector<ZvFrameHolder> SilenceWhileAway(uint64_t nowMs);
    // The recording ends at `nowMs`: the silence owed up to then.
    std::vector<ZvFrameHolder> SilenceToEnd(uint64_t nowMs);

    // Samples per channel written or owed so far.
    int64_t Samples() const { return m_llSamples; }

private:
    // Where the sound of the count lies in time.
    struct Count {
        bool valid = false;
        int64_t anchorMs = 0;  // the stamp the count starts from, on the 64-bit clock
        int64_t samples = 0;   // counted since the anchor
        int32_t minLate = std::numeric_limits<int32_t>::max();  // over the current half second
        int64_t windowSamples = 0;
        bool lastPastGap = false;  // the last block came later than kStampGapMs
    };

    // The sample of the file at which a block of `samples` stamped `stampMs` belongs.
    int64_t PlaceOnCount(int64_t stampMs, int64_t samples);
    // Silence up to the clock at `nowMs`, when the file lies more than `slack` samples behind it.
    std::vector<ZvFrameHolder> SilenceUpTo(uint64_t nowMs, int64_t slack);
    // `samples` of silence, counted.
    std::vector<ZvFrameHolder> Silence(int64_t samples);
    // The block without its first `skip` samples per channel.
    ZvFrameHolder Tail(const ZvFrameHolder& block, int64_t skip) const;
    int64_t MsToSamples(int64_t ms) const { return ms * m_iSampleRate / 1000; }

    const int m_iSampleRate;
    const int m_iChannels;
    bool m_bStarted = false;
    uint64_t m_ullStartMs = 0;
    uint64_t m_ullLastSoundMs = 0;  // when the last block came, or the start
    int64_t m_llSamples = 0;
    Count m_count;
    ZvFrameHolder m_silence;  // a second of zeros, made when first needed
};
