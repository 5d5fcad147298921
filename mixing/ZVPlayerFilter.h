#pragma once
// ZVPlayerFilter: the pacing player of every input channel and bus ("player" + channel index).
//
// It queues the audio and pictures it receives and releases them when their timestamps are due
// against the millisecond clock, applies the channel's volume and balance (with a limiter) to the
// audio, reports levels and play progress on the event bus, feeds the audio to the channel's
// local monitor and the pictures to its preview widget, and passes both on to its next filters.
//
// Pacing modes:
//  - 0, audio clock (the programme bus): audio runs against the clock, pictures are released as
//    soon as the released audio has reached their timestamps, or without it once kLateAudioMs of
//    later pictures wait behind them (the sound is late: the outputs keep their pictures);
//    black screen mutes the audio stamped from the moment it was switched at on (ZvBlackSwitch),
//    as the programme mixer blacks the pictures stamped from then on.
//  - any other value, system clock (inputs, preview, picture-in-picture and delay buses): audio
//    and pictures each run against the clock; black screen sends zero-filled pictures.
//  - 2 is the system clock without level and progress reports (big-screen views).
//  In system-clock mode the pictures of the preview mixer and the picture-in-picture compositors go
//  on as they come with their stamps (they are stamped on the console's clock by their ticks, and
//  the programme mixer chooses them by those stamps). The programme mixer's pictures (stamped by
//  its ticks) wait at most kMixerPictureDepth deep: when that many wait and the first is not yet due, it goes
//  at once and the clock moves earlier by what it lacked, so a late start holds no picture back.
//  With late sound dropped (SetDropLateAudio: network sources), sound more than kLateAudioMs past
//  its time moves the time line later by what it lacked (the stream came late: the channel plays
//  on from where it is); only sound late again within kCatchUpEveryMs of that is dropped, and
//  kReloadAfterDrops such drops in a row ask the channel to reopen its source (NotifyReloadUrl).
//  On one time line, a picture more than kLatePictureMs behind the sound already released (its
//  decoding fell behind) moves the line later by as much, so the sound waits for the pictures
//  and the two go out together (owed to live as well where late sound is dropped).
//  What such a catch-up moved the time line later is owed to live: once the newest sound queued
//  waits about that long, and on one time line the newest picture too (the stream comes in time
//  again, and what came meanwhile waits), the frames at the front of both queues are dropped
//  for as much as the newest waits, at most what is owed, and the time line moves back by as
//  much; what is left stays owed and is taken back as the newest sound comes to wait that long,
//  so the channel plays as far behind its source as before the catch-up, not a little further
//  after each.
//
// Due time of a frame stamped ts, against a clock base C and a timestamp base T (both set by the
// first frame examined after construction, ClearData or SetPlaying on; in system-clock mode audio
// and pictures share them when their first stamps lie within 3 s, see ShareTimeLine):
//     due = C + (ts - T) / speed - now
// The frame is released when due <= 0. In system-clock mode a released picture is stamped with the
// time it was due (now + due), the sound with the moment it is released. Differences of 32-bit timestamps and clock readings are
// taken modulo 2^32 and the division is done in double precision, so pacing stays exact to the
// millisecond over long runs and across the 32-bit clock's wrap.
//
// Frames handed on are never changed afterwards. Where the player needs a changed frame (volume,
// a new timestamp, a new channel, silence or black), it changes the frame in place only while it
// is the frame's sole holder; otherwise it changes its own copy. Silent and black substitutes are
// always fresh frames.
//
// Threads:
//  - Sources and upstream filters call InputData on their threads.
//  - The pacing thread (owned, constructor to destructor) runs PacingStep, then sleeps until the
//    next queued frame is due or a frame or setting wakes it (never a fixed 1 ms poll); it calls
//    the next filters' InputData, the monitor and the preview queue. A player made with
//    Pacing::Manual has no pacing thread: its owner calls PacingStep (tests drive it this way with
//    an injected clock).
//  - The slots and the 400 ms timer run on the thread the player lives on (its owner moves it to
//    a Qt thread of its own). Setters, ClearData, ShowBlackFrame, ResendLastFrame: any thread.
//  - Locks and their order: m_audioLock, then m_audioQueueLock, then the next-list mutex;
//    m_pictureLock, then m_videoQueueLock, then the next-list mutex; m_volumeLock alone. The
//    audio locks come before the picture locks where both are held (ClearData, SetPlaying, the
//    take-back of a catch-up), never after.
//    The next filters run while the next-list mutex is held, so an unlink returns only after the
//    release in progress; a next filter's InputData must not call into the filter registry.
//  - Flags, mode, speed and the clock positions are atomics.
//  - The owner deletes the player on the thread it lives on, or after that thread has ended.
#include "core/events/SoundConsoleEvents.h"
#include "framework/ZvFilter.h"
#include "framework/ZvFrameQueue.h"
#include "mixing/ZvBlackSwitch.h"

#include <mutex>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <thread>

class QTimer;
class QWidget;
class ZvAudioPlayerFilter;
class ZvPlayerQueue;

class ZVPlayerFilter : public ZvFilter {
    Q_OBJECT
public:
    // Who runs the pacing steps.
    enum class Pacing { OwnThread, Manual };

    static constexpr int kAudioClockMode = 0;
    static constexpr int kSystemClockMode = 1;
    static constexpr int kSystemClockQuietMode = 2;
    static constexpr int kLateAudioMs = 500;
    static constexpr int kMixerPictureDepth = 2;
    // In audio-clock mode pictures pile up this deep only while the pacing thread stands still.
    static constexpr int kMaxPictureWaitMs = 2 * kLateAudioMs;
    static constexpr int kReloadAfterDrops = 200;
    // Late sound moves the time line later at most this often; late sound in between is dropped.
    static constexpr int kCatchUpEveryMs = 2000;
    // What is owed to live is taken back once the newest sound waits that long less this.
    static constexpr int kTakeBackSlackMs = 40;
    static constexpr int kLevelReportEvery = 20;
    static constexpr int kProgressTimerMs = 400;
    // The longest the pacing thread sleeps with nothing due (frames and settings wake it).
    static constexpr int kIdleWaitMs = 100;
    // First audio and picture stamps at most this far apart belong to one time line.
    static constexpr int kSharedTimeLineMs = 3000;
    // A picture further than this behind the sound released on its time line moves the line later.
    static constexpr int kLatePictureMs = 60;

    // With a preview widget the player shows its pictures in it; it makes and starts its monitor
    // and, with Pacing::OwnThread, starts its pacing thread last.
    ZVPlayerFilter(int64_t channelIndex, QWidget* previewWidget, int syncMode,
                   Pacing pacing = Pacing::OwnThread);
    ~ZVPlayerFilter() override;

    // Queues an audio frame or a picture (see the rules in the source); always 0.
    int InputData(ZvFrameHolder& frame) override;

    // One pacing step in the current mode, when playing: releases at most one audio frame, and
    // in audio-clock mode every picture the released audio has reached, else at most one picture.
    // Returns how long the pacing thread may sleep: ms until the next queued frame is due, 0 when
    // one was released (the next may be due as well), -1 when nothing waits to become due.
    int PacingStep();

    // Empties both queues and the frames waiting in the steps, restarts the clocks, flushes the
    // monitor and asks the programme audio mix to drop this channel's queued audio. The last
    // picture stays. In audio-clock mode (the programme bus) the pictures stay too: each is a
    // programme picture of its tick waiting for its sound, and the outputs need every one.
    void ClearData();
    // With a preview widget: a 2x2 black picture becomes the last picture, goes to every next
    // filter stamped with the clock and is shown. Without one: nothing.
    void ShowBlackFrame();
    // Sends the last picture again to every next filter, stamped with the clock.
    void ResendLastFrame();
    // The last picture (empty in audio-clock mode while no picture is queued).
    ZvFrameHolder GetLastFrame();

    uint32_t GetVideoQueueSpan();
    uint32_t GetAudioQueueSpan();
    int GetQueuedCount();
    int GetQueuedPictureCount();
    // The programme and preview channels of the switcher state (0 without one).
    int GetProgramIndex();
    int GetPreviewIndex();

    // Pausing keeps queuing; switching on again restarts the clocks (the queues stay).
    void SetPlaying(bool playing);
    // Playback speed factor of the pacing; values that are not positive count as 1.0.
    void SetSpeed(double speed);
    void SetSyncMode(int mode);
    void SetDropLateAudio(bool drop);
    void SetMonitorSilence(bool silence);
    void SetOutputSilence(bool silence);
    // Black screen from now on; in audio-clock mode from the sound stamped `from` on.
    void SetBlackScreen(bool black);
    void SetBlackScreen(bool black, uint32_t from);
    bool IsBlackScreen() const { return m_bBlackScreen.load(); }
    bool IsOutputSilenced() const { return m_bOutputSilence.load(); }

    int64_t ChannelIndex() const { return m_llChannelIndex; }
    ZvAudioPlayerFilter* Monitor() const { return m_pMonitor; }
    ZvPlayerQueue* PreviewQueue() const { return m_pPreview; }

public slots:
    // Scales the signed 16-bit little-endian samples of `frame` in place: volume, and the left
    // (even samples) and right (odd samples) balance in percent, with a limiter that lowers the
    // gain to what just fits when a sample clips and lets it recover by 1/32 of the gap per
    // sample. The caller must be the frame's sole holder.
    void ChangeAudioVolue(ZvFrameHolder& frame, float volume, int rightBalance, int leftBalance);
    void slotInputChannelVolume(const SoundConsoleEvents::ChannelVolume& volume);
    void SlotSetShowSlider(bool show);
    // Reports the play position of input channels 1 to 4 once audio has been played.
    void onTimer();

private:
    void PacingLoop();
    // Ends the pacing thread's sleep: a frame came, or a setting changed what is due.
    void Wake();
    int AudioClockStep();
    // Audio-clock mode: later pictures stamped at least `ms` after `picture` are queued. Caller
    // holds m_pictureLock.
    bool PicturesWaitBehind(const CFrameHolder& picture, int32_t ms);
    int SystemClockStep();
    static int EarliestWait(int a, int b);
    // Due time (ms, <= 0: due) of `frame`; sets the bases when they are unset.
    int32_t DueTime(const CFrameHolder& frame, std::atomic<int64_t>& clockBase, std::atomic<int64_t>& tsBase,
                    std::atomic<int64_t>& marker, uint32_t now);
    // System-clock mode: the audio and the pictures of one source share one time line. The kind
    // examined second joins the bases the first set, so the order in which the first frames
    // arrive sets no offset between sound and picture; when it comes later than that clock says
    // (it takes longer to decode), both kinds take its later clock base and wait for it. Kinds
    // whose first stamps lie more than kSharedTimeLineMs apart keep clocks of their own.
    void ShareTimeLine(const CFrameHolder& frame, std::atomic<int64_t>& clockBase, std::atomic<int64_t>& tsBase,
                       std::atomic<int64_t>& marker, std::atomic<int64_t>& otherClockBase,
                       const std::atomic<int64_t>& otherTsBase, const std::atomic<int64_t>& otherMarker,
                       uint32_t now);
    void ResetClocks();
    // Pictures of the programme and preview mixers (held at most kMixerPictureDepth deep).
    static bool IsMixerPicture(const CFrameHolder& frame);
    // Pictures a bus stamps with its tick for the programme mixer, which chooses them by those
    // stamps (the preview mixer's, bus 5, and the picture-in-picture compositors', buses 10 and
    // 11): passed on as they come, with their stamps.
    static bool GoesOnAsItComes(const CFrameHolder& frame);
    // System-clock mode, a full queue of mixer pictures whose front is `behind` ms from due: the
    // picture clock (and the sound's, when they share it) moves that much earlier.
    void CatchUpMixerPictures(int32_t behind);
    // Sound and pictures run on one time line (ShareTimeLine joined them, the catch-ups keep them).
    bool SharesTimeLine() const;
    // System-clock mode, one time line: `picture`, `late` ms past its time, leaving more than
    // kLatePictureMs later than the sound of its time left, moves the line later by as much (owed
    // to live where late sound is dropped), so the sound after it waits for the pictures; true
    // when it did, and the picture is then due.
    bool CatchUpLatePicture(const CFrameHolder& picture, int32_t late);
    // The newest picture queued waits at least `ms`. Takes m_pictureLock and m_videoQueueLock.
    bool PicturesWait(int64_t ms, uint32_t now);
    // How long from `now` until the newest frame of `queue` (not empty) is due on the given
    // clock (negative: past). Caller holds the queue's lock.
    int32_t NewestWait(ZvFrameQueue& queue, std::atomic<int64_t>& clockBase, std::atomic<int64_t>& tsBase,
                       std::atomic<int64_t>& marker, uint32_t now);
    // The pacing speed in force: the one set, or 1.0 where that is not a positive number.
    double PacingSpeed() const;
    // With late sound dropped (network sources), sound `late` ms past its time moves the audio
    // clock (and the picture clock when they share it) that much later, unless it did so less than
    // kCatchUpEveryMs ago; true when it did, and the frame is then due.
    bool CatchUpLateSound(int32_t late, uint32_t now);
    // With late sound dropped, once the newest sound queued waits at least what the catch-ups owe
    // to live (less kTakeBackSlackMs): the time line (the pictures' too when they share it) moves
    // earlier by as much as that sound waits, at most what is owed (the rest stays owed), and the
    // frames that are then past their time are dropped, all but the newest. m_audioLock and
    // m_audioQueueLock held; takes m_pictureLock and m_videoQueueLock.
    void TakeBackCatchUp(uint32_t now);
    // The released audio frame with volume and balance applied (a copy when it is shared).
    void ApplyVolume(ZvFrameHolder& frame);
    void ReportLevel(const CFrameHolder& frame);
    void PassToNext(ZvFrameHolder& frame);
    // A frame with `frame`'s header and `length` zero bytes.
    static ZvFrameHolder ZeroedClone(const ZvFrameHolder& frame);
    ZvFrameHolder MakeBlackPicture() const;

    // Queues.
    std::mutex m_videoQueueLock;          // guards look-and-take pairs on m_videoQueue
    std::mutex m_audioQueueLock;          // guards look-and-take pairs on m_audioQueue
    ZvFrameQueue m_videoQueue;
    ZvFrameQueue m_audioQueue;

    ZvPlayerQueue* m_pPreview = nullptr;        // owned; null without a preview widget
    ZvAudioPlayerFilter* m_pMonitor = nullptr;  // owned
    const int64_t m_llChannelIndex;

    // Clock state. Reset by ResetClocks; read and written by the steps.
    std::atomic<int64_t> m_llAudioClockBase{-1};
    std::atomic<int64_t> m_llVideoClockBase{-1};
    std::atomic<int64_t> m_llAudioPosition{-1};  // timestamp of the last audio frame released or dropped
    std::atomic<int32_t> m_iSoundLate{0};        // ms past its time the last audio frame was released
    std::atomic<int64_t> m_llAudioTsBase{0};
    std::atomic<int64_t> m_llVideoTsBase{0};
    std::atomic<int64_t> m_llVideoStartMarker{-1};
    std::atomic<int64_t> m_llLastCatchUp{-1};   // clock reading of the last catch-up of late sound
    std::atomic<int64_t> m_llOwedToLive{0};     // ms the catch-ups moved the time line later, not taken back

    std::atomic<bool> m_bDropLateAudio{false};
    std::atomic<bool> m_bMonitorSilence{true};
    std::atomic<bool> m_bOutputSilence{false};
    std::atomic<int> m_iSyncMode;

    std::mutex m_pictureLock;             // held for a whole picture step; guards the two below
    ZvFrameHolder m_currentPicture;   // audio-clock mode: taken from the queue, waiting for the audio
    ZvFrameHolder m_lastPicture;      // what ResendLastFrame and GetLastFrame use
    std::mutex m_audioLock;               // held for a whole audio step; guards m_currentAudio
    ZvFrameHolder m_currentAudio;     // audio-clock mode: taken from the queue, waiting to be due

    std::atomic<bool> m_bPlaying{true};
    QTimer* m_pTimer = nullptr;       // child of the player
    std::atomic<int64_t> m_llMediaDuration{-1};
    std::atomic<bool> m_bBlackScreen{false};
    ZvBlackSwitch m_blackSwitch;          // audio-clock mode: where black screen was switched
    std::atomic<int64_t> m_llLateDropCount{0};
    std::atomic<double> m_dSpeed{1.0};
    std::atomic<bool> m_bShowLevels{true};
    std::atomic<uint64_t> m_ullLevelCount{0};

    std::mutex m_volumeLock;              // guards the three below
    int m_iRightBalance = 100;
    int m_iLeftBalance = 100;
    double m_dVolume = -1.0;          // negative: never set

    std::atomic<bool> m_bStop{false};
    std::mutex m_wakeLock;                  // guards m_bWake; a leaf lock
    std::condition_variable m_wakeCondition;
    bool m_bWake = false;
    std::thread m_pacingThread;
};
