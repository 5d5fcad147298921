#pragma once
// ZvAudioMixFilter: mixes the audio of the selected channels into one programme
// stream of whole blocks (1024 stereo sample frames at 48000 Hz, 16 bits).
//
// Channel players deliver their audio frames (InputData). For each channel in the
// mix the mixer keeps a queue of audio already in the mix format and a resampler
// that brings other formats to it. Its clock (ZvAudioMinExFilter) makes a silent
// block every 1024 samples of real time; for each block the mixer sums the queued
// audio of every mixed channel into it (32-bit sums limited to 16 bits with an
// adaptive gain), each channel's sound placed kMixDelayMs after its own time (a
// channel that falls behind skips ahead, so the sound never lags the picture for
// good), drops audio more than 300 ms older than the block, runs the
// noise suppressor when it is on, applies the master volume and balance (the
// volume record of its own index) and hands the block to its next filters.
//
// Which channels are mixed, their volumes and the suppressor are set over the
// event bus (inputSetMixAudio, inputChangeVolume, inputAGC,
// NotifyMixAudioClearData), each for the mixer whose filter index the event names.
//
// Sound follows the picture at a cut. The programme mixer composes on its own
// clock, so the first programme picture of the new channel comes a tick or more
// after the cut was made, later still on a busy machine; the mix is told which
// channel the programme picture shows from which picture on (ProgrammePictureShown,
// connected directly to ZVPGMFilter::ProgrammePictureChanged by the bus host). A
// change that takes the channel on the programme picture out of the mix and brings
// another in waits for that other channel's first programme picture (at most
// kPictureWaitMs, for a channel without pictures) and switches the sound at that
// picture's time; one that comes after the picture switches at the picture's time
// too. That time is usually a little in the past, so the mix keeps the last
// kKeptSoundMs of every channel it does not mix and plays the new channel from
// there; blocks already made stay as they were, and the switch then comes with
// the next block. Other changes switch at once (kMixDelayMs from now, where the
// sound released now is heard). At a transition's end the programme mixer calls
// FollowProgramme on its own thread, right after it has exchanged the buses: the mix
// is brought to the switching state as it is then, and a cut the window makes later
// comes after it, whichever thread is first.
//
// Frames received are shared with other filters (the players' monitors, the
// programme and preview mixers) and are never changed: the mixer applies the
// channel volume to its own copy.
//
// What the mix takes of a channel is given out too (ShareChannel, before Start). While something
// is linked after the channel's ZvMixedChannelSound, the mix places the channel's sound in a queue
// of the channel's own, exactly as it places a mixed channel's (the same time line, the same
// alignment, the same drop of sound too old to go with its pictures), and with every block that
// filter delivers the channel's part of it: what the programme takes of the channel while the
// channel is mixed, what it would take while it is not, and silence where it takes nothing. The
// part goes on unbroken across the cuts that bring the channel in and take it out.
//
// Threads and locks:
//  - Players call InputData on their threads: m_volumeLock inside GetVolume,
//    then m_mixLock to convert and queue (or keep).
//  - The clock thread calls MixAudio: m_mixLock during MixAudioFrameEx, then
//    m_volumeLock, then the next-list mutex while the next filters run, then each
//    shared channel's while its blocks go out. The locks are taken one after
//    another, never nested (each ZvFrameQueue's own lock and a shared channel's
//    next-list lock, asked whether anything listens, are leaves below m_mixLock).
//  - The shared channels are made before Start and not changed afterwards: every
//    thread reads m_shares without a lock.
//  - The slots run on the thread the mixer lives on (queued from other threads),
//    except ProgrammePictureShown, which runs on the programme mixer's clock thread,
//    and FollowProgramme, which runs on the thread that ends a transition; both take
//    m_mixLock alone.
//  - Stop must not be called from the clock thread.
//
// Usage: construct, SetName("mix", 0), ShareChannel for the channels whose part is
// wanted, Start (connects the slots, starts the clock, registers itself and the
// shared channels), link the next filters. With Clocking::Manual, Start makes the
// clock without starting its thread; the owner calls Clock()->Step().
#include "core/events/SoundConsoleEvents.h"
#include "framework/ZvFilter.h"

#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class FFmpegAudioResampler;
class ZvAudioDenoiser;
class ZvAudioMinExFilter;
class ZvFrameQueue;
class ZvMixedChannelSound;

class ZvAudioMixFilter : public ZvFilter {
    Q_OBJECT
public:
    enum class Clocking { OwnThread, Manual };

    static constexpr uint32_t kStaleAudioMs = 300;
    static constexpr uint32_t kMaxQueueSpanMs = 1000;
    // A channel's sound goes into the block stamped kMixDelayMs after the sound's own time (the
    // time its player released it): the room a late delivery has before it costs a dropout. The
    // programme's pictures are as old when they are shown (the bus mixers choose them so, see
    // ZvPicturePicker), so that each goes with its sound: a picture's release jitter against the
    // programme's ticks then never decides which picture a tick shows; nor through a layout, whose
    // pickers aim ZVPIPFilter::kProgrammeLeadMs younger (the room to compose its picture) and need
    // as much room from 0 as the programme's own. The channel is re-aligned when it is more than
    // kAlignToleranceMs off.
    static constexpr int32_t kMixDelayMs = 60;
    static constexpr int32_t kAlignToleranceMs = 8;
    // Channel stamps within this of what their sample count predicts are taken as release jitter.
    static constexpr int32_t kStampToleranceMs = 4;
    // A stamp later than predicted by more than the mix delay and its tolerance cannot be placed
    // by the count without being dropped as too old. Two such frames in a row, the second at
    // least about its predecessor's length after it, are a gap in the channel's sound (its stream
    // came late), and the count starts again from the second. One alone is its player released
    // late, and the frames after it catch up with the count; so are frames that follow it faster
    // than real time, however late: a player that a busy machine held up lets everything that
    // fell due meanwhile go at once, and those frames go on from where the sound was.
    static constexpr int32_t kStampGapMs = kMixDelayMs + kAlignToleranceMs;
    // The longest a change of the mix waits for the new channel's programme picture, and the
    // oldest picture a later change still switches on.
    static constexpr int32_t kPictureWaitMs = 300;
    // The sound of a channel outside the mix kept for a switch on a picture in the past.
    static constexpr int32_t kKeptSoundMs = 500;

    ZvAudioMixFilter(int32_t sampleRate, int32_t channels, int32_t bits, int32_t samplesPerBlock,
                     Clocking clocking = Clocking::OwnThread);
    ~ZvAudioMixFilter() override;

    // Gives `channel` a ZvMixedChannelSound named MakeName(prefix, channel), registered from Start
    // to Stop, through which what the mix takes of the channel goes out. Before Start.
    void ShareChannel(int64_t channel, const QString& prefix);
    // The filter of a shared channel, or null.
    ZvFilter* SharedChannel(int64_t channel) const;

    int Start() override;
    int Stop() override;
    // Queues the audio of a mixed channel (a copy with the channel's volume
    // applied, converted to the mix format) and keeps such a copy of the last
    // kKeptSoundMs of every other channel; a listened shared channel's is placed
    // for its part as well; everything else is ignored. Always 0.
    int InputData(ZvFrameHolder& frame) override;

    // The per-block step the clock calls: mix, suppress noise, master volume, send; then the
    // shared channels' parts of the block.
    void MixAudio(ZvFrameHolder& block);
    // Sums the queued channel audio into the block and limits it to 16 bits; makes the parts of
    // the listened shared channels, which MixAudio sends.
    void MixAudioFrameEx(ZvFrameHolder& block);
    // Converts the mixer's own copy of a channel frame to the mix format when
    // needed and queues it. 0, or -1 after a failure. Caller holds m_mixLock.
    int ResampleAudio(ZvFrameHolder& frame, FFmpegAudioResampler* resampler);
    // Scales the frame's 16-bit samples in place: volume, left (even samples) and
    // right (odd samples) balance in percent, with a limiter that lowers the gain
    // to what just fits when a sample clips and recovers by 1/32 of the gap per
    // sample. The caller must own the frame's data.
    static void ApplyVolume(CFrameHolder& frame, float volume, int left, int right);
    // The channel's volume record, or volume 1.0, left 100, right 100.
    SoundConsoleEvents::ChangeVolume GetVolume(int64_t channel);

    ZvAudioMinExFilter* Clock() const { return m_pClock.get(); }
    bool IsPreprocessOn() const { return m_bPreprocess.load(); }
    // The channels in the mix, ascending.
    std::vector<int64_t> MixedChannels();
    // Frames queued for the channel; -1 when it is not in the mix.
    int QueuedFrames(int64_t channel);
    // Whether a change of the mix waits for a programme picture.
    bool IsSwitchWaiting();

public slots:
    void SlotsChangeVolume(const SoundConsoleEvents::ChangeVolume& volume);
    void SlotsSetMixAudio(const SoundConsoleEvents::SetMixAudio& mix);
    void SlotsAGC(qlonglong mixIndex, bool on);
    void SlotsNotifyMixAudioClearData(qlonglong mixIndex, qlonglong channel);
    // The programme picture stamped `timestamp` is the first to show `channel`: a change
    // waiting for that channel's picture switches the sound there. Any thread (the programme
    // mixer's clock thread).
    void ProgrammePictureShown(qint64 channel, quint32 timestamp);
    // With audio following video, brings the channels of the mix among the switched ones
    // (ZvBusLinks' channels) to the programme channel the switching state names now, with the
    // rules of SlotsSetMixAudio; nothing when they are there already (or will be once a change
    // waiting for its picture is made). Any thread (the programme mixer's send thread, at a
    // transition's end).
    void FollowProgramme();

private:
    // Which channel the programme picture shows, from the picture stamped `since` on.
    struct ShownPicture {
        bool valid = false;
        int64_t channel = 0;
        uint32_t since = 0;
    };
    bool IsMixed(int64_t channel) const { return m_queues.find(channel) != m_queues.end(); }
    // Makes a change of the mix at `now`, or has it wait for its programme picture. Caller holds
    // m_mixLock.
    void ChangeMix(const SoundConsoleEvents::SetMixAudio& mix, uint32_t now);
    // A change that takes the programme picture's channel out of the mix and brings in one not
    // yet mixed. Caller holds m_mixLock.
    bool FollowsNextPicture(const SoundConsoleEvents::SetMixAudio& mix) const;
    // A change bringing in the channel the programme picture has shown since a picture at most
    // kPictureWaitMs before `now`. Caller holds m_mixLock.
    bool FollowsShownPicture(const SoundConsoleEvents::SetMixAudio& mix, uint32_t now) const;
    // Removes, then adds: the removed channels play until `switchAt` (block time), where an
    // added channel starts with its kept sound (none when it was mixed already: a channel named
    // in both lists starts again empty). Caller holds m_mixLock.
    void ApplyChange(const SoundConsoleEvents::SetMixAudio& mix, uint32_t switchAt);
    // Queues the channel's kept sound that belongs at `switchAt` or later and drops the rest of
    // it. Caller holds m_mixLock.
    void ReplayKeptSound(int64_t channel, uint32_t switchAt);
    // Keeps the mixer's copy of the sound of a channel outside the mix. Caller holds m_mixLock.
    void KeepSound(ZvFrameHolder& frame);
    // The waiting change, settled now: its picture did not come in time, or another change
    // follows. Caller holds m_mixLock.
    void SettleWaitingChange(uint32_t now);
    // Where a channel's sound lies in time: sample 0 since the anchor at `anchor` ms, the rest
    // by the count of samples queued since, so that release jitter does not move it.
    struct TimeLine {
        bool valid = false;
        uint32_t anchor = 0;
        uint64_t samples = 0;
        int32_t minLate = std::numeric_limits<int32_t>::max();  // over the current half second
        uint64_t windowSamples = 0;
        bool lastPastGap = false;  // the last frame came later than kStampGapMs
        uint32_t lastStamp = 0;    // the last frame's stamp as it came, and its length
        uint32_t lastMs = 0;
    };
    // Stamps the mixer's copy of a channel frame with its place on the channel's time line.
    // Caller holds m_mixLock.
    void PlaceOnTimeLine(TimeLine& line, CFrameHolder& frame);
    // The frame in the mix format: itself, or what the resampler made of it; null after a
    // failure (logged). Caller holds m_mixLock.
    ZvFrameHolder ToMixFormat(ZvFrameHolder& frame, FFmpegAudioResampler* resampler);
    // A listened shared channel's own placement of its sound, as the mix places a mixed channel's.
    struct Shadow {
        std::unique_ptr<ZvFrameQueue> queue;
        std::unique_ptr<FFmpegAudioResampler> resampler;
        TimeLine line;
    };
    // Queues a header copy of the mixer's copy of a frame of a listened shared channel. Before
    // the mix places its own copy. Caller holds m_mixLock.
    void ShadowSound(const ZvFrameHolder& frame);
    // The listened shared channels' parts of the block, for MixAudio to send; the placements of
    // the ones nobody listens to any more go. Caller holds m_mixLock.
    void MakeShares(const CFrameHolder& block);
    // A channel taken out of the mix: it keeps playing what it had released until `endsAt`
    // (block time), then goes.
    struct Leaving {
        int64_t channel = 0;
        std::unique_ptr<ZvFrameQueue> queue;
        uint32_t endsAt = 0;
    };
    // Sums the channel's queued sound into the block's first `limit` bytes. Caller holds m_mixLock.
    void MixChannel(ZvFrameQueue& queue, const CFrameHolder& block, std::vector<int32_t>& sum, int32_t limit);
    // Sums the leaving channels' sound up to their end and lets go of the ended ones. Caller holds
    // m_mixLock.
    void MixLeavingChannels(const CFrameHolder& block, std::vector<int32_t>& sum);
    // Writes the sums into the block's 16-bit samples, limited: a clipped sample lowers the gain.
    static void LimitInto(const std::vector<int32_t>& sum, CFrameHolder& block);
    // Drops `bytes` from the head of the queue. Caller holds m_mixLock.
    static void DropBytes(ZvFrameQueue& queue, int32_t bytes);
    bool IsMine(int64_t mixIndex) const { return mixIndex == GetIndex(); }
    void ConnectBus();
    void DisconnectBus();

    std::mutex m_volumeLock;                                         // guards m_volumes
    std::map<int64_t, SoundConsoleEvents::ChangeVolume> m_volumes;

    std::mutex m_mixLock;                                            // guards the members down to m_waiting
    std::map<int64_t, std::unique_ptr<ZvFrameQueue>> m_queues;
    std::map<int64_t, std::unique_ptr<FFmpegAudioResampler>> m_resamplers;
    std::map<int64_t, TimeLine> m_timeLines;
    std::vector<Leaving> m_leaving;
    std::map<int64_t, std::deque<ZvFrameHolder>> m_kept;             // channels outside the mix
    ShownPicture m_shown;
    // A change of the mix waiting since m_waitingSince for the programme picture of a channel
    // it adds; null when none waits.
    std::unique_ptr<SoundConsoleEvents::SetMixAudio> m_waiting;
    uint32_t m_waitingSince = 0;
    std::map<int64_t, Shadow> m_shadows;                             // the listened shared channels

    // The shared channels: made before Start, read-only afterwards (any thread, no lock).
    std::map<int64_t, std::unique_ptr<ZvMixedChannelSound>> m_shares;
    // The parts MixAudioFrameEx made of the last block, for MixAudio to send. Clock thread only.
    std::vector<std::pair<ZvMixedChannelSound*, ZvFrameHolder>> m_shareBlocks;

    const int32_t m_iSampleRate;
    const int32_t m_iChannels;
    const int32_t m_iBits;
    const int32_t m_iSamplesPerBlock;
    const Clocking m_clocking;
    std::unique_ptr<ZvAudioMinExFilter> m_pClock;                    // between Start and Stop
    std::atomic<bool> m_bPreprocess{true};
    std::unique_ptr<ZvAudioDenoiser> m_pDenoiser;                    // clock thread only
    bool m_bConnected = false;                                       // owner's thread only
};
