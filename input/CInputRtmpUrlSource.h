#pragma once
// CInputRtmpUrlSource: an RTMP stream played into its channel (source type 3 when the address
// contains "rtmp"). It pulls the stream itself with librtmp, feeds the FLV bytes librtmp hands
// out into FFmpeg through a read callback, decodes them, queues pictures (I420) and audio
// (48000 Hz, stereo, signed 16-bit) in two queues of its own and releases them to the channel's
// input filter by its own clock, once a pre-buffer of m_iBufferMs (700 ms in buffer mode 0)
// has filled; a pre-buffer that does not fill within 8000 ms, or the buffer and 4000 ms more when
// that is longer, makes the source ask to be reopened.
// A quiet retry (the channel retrying a stream that keeps failing) logs nothing of connecting,
// opening and stopping unless the stream opens.
//
// A live channel plays at its buffer behind live: how far behind what has arrived it plays (its
// lag: the newest frame queued of either kind less the release clock) is the source's to keep,
// whatever holds the filters after it up. The read thread reads whatever arrives (holding reading
// back would only leave the stream waiting in the socket and the server, where nothing can drop
// it) and, before each read, holds the lag to the buffer:
//  - beyond buffer + kLiveMarginMs (buffer mode 0: 1500 ms) the oldest frames are dropped down to
//    the buffer (mode 0: 1000 ms) at once, and the release clock moves ahead by as much;
//  - beyond it by more than kExcessSlackMs for kExcessHoldMs, what it stayed beyond by all that
//    while is dropped so (a stream joined well into its key-picture interval, frames that seemed
//    late and came all at once after all): the channel comes back to its buffer, not nearer;
//  - short of it by more than kShortMs for kGentleHoldMs, and not within kRebuildRestMs of the
//    last rebuild, or short by more than half the buffer for kShortHoldMs (the stream stopped for
//    a while, its publisher started again or cannot keep real time), the release clock runs at
//    kSlowRate until the lag is back at the buffer, the sound stretched to it without a change of
//    pitch (ZvSoundStretcher), so a buffer that ran short is rebuilt while the channel plays on.
//    A publisher a little slower than real time so leaves the channel switching pace every 15 s
//    or more, not every few seconds.
// Every correction is logged with the lag before and after it. Whatever the mode, a queue never
// spans more than buffer + 10 s: older frames are dropped.
//
// The stream's own times are placed on one continuous time line (ZvStreamTimeLine): times that go
// back (a publisher that restarts on the same name) or leap forward (data dropped by the server,
// an encoder's clock) start a new time line where the old one ended instead of leaving frames that
// are never due or a wait as long as the leap. FFmpeg's own correction of 32-bit time overflows is
// off: it took such a step back for an overflow and moved the times some 49 days ahead.
//
// Frames leave on the release clock, stamped with the time they were due on it (their time less
// what the clock skipped), so the player after the source sees one time line that keeps to the
// clock across drops; stretched sound leaves in blocks stamped one after the other from where the
// first was due (from where a frame is due again after a gap in the stream). A frame that arrives more than kLateRestartMs after its time on the release
// clock moves the clock back to it: the stream came late (a publisher that stood still or cannot
// keep real time, or one that sends one kind behind the other), and the channel plays on from it,
// the frames queued ahead of it waiting, instead of handing the player frames it must drop; the
// lag is then short of the buffer, which is rebuilt as above.
//
// A server that sends nothing and lets nothing be played for kStandStillMs makes the source ask to
// be reopened ("the server sent nothing for N ms", N the silence since the last read, kept current
// while the request stands, so the channel's reopen names the silence it waited out); it goes on reading and releasing meanwhile, and should
// the stream come again on the open connection (a publisher that started again on the same name)
// and play before the channel reopens it, the request is withdrawn. Every other request (the
// stream ended, failed, could not be opened) is for good: reading and releasing end with it.
//
// While the record switch is on, the received packets are also saved to MP4
// (ZvReceivedStreamRecorder, RTMP variant: new file at a key frame past 512 MiB); StopService
// finishes an open file.
//
// Threads (owned, started by StartService, joined by StopService and the destructor):
//   read thread     connects, opens, reads, places on the time line, decodes, queues, trims;
//   release thread  passes at most one audio frame and one picture per pass to the input
//                   filter when their time has come on the release clock, and owns the sound
//                   stretcher and the slowing of the clock.
// The owner's thread calls StartService, StopService, ClearData, SetOption, SetBufferTime and the
// getters.
// The queues lock themselves; m_releaseMutex keeps a release's look-and-take whole against the
// read thread's trimming (taken alone, never held while passing on);
// m_deliveryMutex guards the input filter pointer and the passing
// of a frame; m_rtmpMutex guards the RTMP handle pointer, so StopService can cut a blocked
// read short; m_askMutex keeps a request to be reopened, its reason and its kind together (taken
// alone). The read thread alone uses the handle, the demuxer and the decoders until it
// has been joined. Flags, wait times, the newest times queued and the skipped time are atomics;
// the clock's skipped time and the newest times change under m_releaseMutex. Neither thread of
// the source waits for a delivery except the release thread passing a frame on: the read thread
// goes on reading while the filters after the source hold the release up.
#include "framework/ZvFrameQueue.h"
#include "input/ZVInputSource.h"
#include "input/ZvAudioConverter.h"
#include "input/ZvPictureConverter.h"
#include "input/ZvReceivedStreamRecorder.h"
#include "input/ZvStreamDecoder.h"
#include "input/ZvStreamTimeLine.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct RTMP;
class ZvSoundStretcher;

class CInputRtmpUrlSource : public ZVInputSource {
public:
    explicit CInputRtmpUrlSource(const ZvInputSourceInfo& info);
    ~CInputRtmpUrlSource() override;

    void StartService() override;
    void StopService() override;
    // Connects the RTMP handle for the read thread; 0, or -1 (logged, handle freed).
    virtual int32_t ConnectRtmp();
    int32_t Open() override;  // 0: the read thread connects and opens
    int32_t Close() override; // 0
    bool NeedReload() override;
    void SetNeedReload(bool bReload) override;
    // 0: frames are released on time but not passed on; any other value: passed on.
    void SetOption(int32_t option) override;
    void ClearData() override;
    bool IsFinished() override;      // false
    // The stream was connected and its streams found (until it stops).
    bool IsOpened() override { return m_bOpened.load(); }
    int32_t GetQueueSize() override; // pictures waiting for release
    double GetDuration() override;   // 0
    int32_t GetFrameRate() override;
    int32_t GetSampleRate() override;
    int32_t GetChannels() override;

    int32_t BufferMs() const { return m_iBufferMs.load(); }
    // Buffer mode 1: the buffer changes as the source plays, kept by the rules above (a shorter
    // one is dropped to, a longer one rebuilt at kSlowRate); false in mode 0, whose buffer is fixed.
    bool SetBufferTime(int32_t ms) override;
    bool IsStarted() const { return m_bStarted.load(); }
    // What the release clock skipped (dropped frames) less what it went back (late frames) and
    // what it ran slower, in ms.
    int64_t SkippedMs() const;
    bool IsSlowed() const { return m_bSlow.load(); }
    // How many times the buffer began to be rebuilt at kSlowRate since the source started.
    int Rebuilds() const { return m_iRebuilds.load(); }
    // How far behind what has arrived it plays, in ms (see the header); 0 before the release.
    int64_t LagMs();
    uint32_t AudioQueueSpan() { return m_audioQueue.Span(); }
    uint32_t VideoQueueSpan() { return m_videoQueue.Span(); }
    // Timestamp of the next picture / sound to be released (0 when none is queued), on the
    // stream's time line (the release clock's, not the stamp it will leave with).
    uint32_t NextVideoTimestamp() { return m_videoQueue.FrontTimestamp(); }
    uint32_t NextAudioTimestamp() { return m_audioQueue.FrontTimestamp(); }
    // A queued frame's time on the release clock has come: the release thread has yet to hand it on.
    bool HoldsDueFrames();
    QStringList RecordedFiles() const { return m_recorder.Files(); }
    bool IsRecording() const { return m_recorder.IsRecording(); }
    void SetSplitSizeForTesting(uint64_t bytes) { m_recorder.SetSplitSizeForTesting(bytes); }

    static constexpr int32_t kQueueLimitExtraMs = 10000;
    // Buffer mode 1: a lag this much beyond the buffer is dropped to it at once.
    static constexpr int32_t kLiveMarginMs = 2000;
    // A lag beyond the buffer by more than kExcessSlackMs for kExcessHoldMs is dropped to it.
    static constexpr int32_t kExcessSlackMs = 100;
    static constexpr int32_t kExcessHoldMs = 1000;
    // A lag short of the buffer by more than kShortMs for kGentleHoldMs is rebuilt at kSlowRate,
    // but not within kRebuildRestMs of the end of the last rebuild; one short by more than
    // ShortFarMs() is rebuilt once it has been so for kShortHoldMs, rest or not.
    static constexpr int32_t kShortMs = 300;
    static constexpr int32_t kGentleHoldMs = 2000;
    static constexpr int32_t kRebuildRestMs = 15000;
    static constexpr int32_t kShortHoldMs = 300;
    static int64_t ShortFarMs(int64_t bufferMs) { return std::max<int64_t>(kShortMs, bufferMs / 2); }
    static constexpr double kSlowRate = 0.8;
    // Stretched sound whose next frame is due this much after where the last block ended goes on
    // from that frame (the stretcher itself holds back less than this).
    static constexpr int32_t kStretchResyncMs = 200;
    // A frame that arrives this much after its time on the release clock restarts the clock.
    static constexpr int32_t kLateRestartMs = 200;
    // Neither read nor released anything for this long: the source is reopened.
    static constexpr int64_t kStandStillMs = 5000;

private:
    static int ReadCallback(void* opaque, uint8_t* buffer, int size);
    static int InterruptCallback(void* opaque);
    int OpenInputFmtCtx();
    void CloseInput();
    void ReadFrameProcess();
    void ReleaseProcess();
    // Read-thread rules before each read; false ends the loop.
    bool CheckQueues();
    // Read thread: holds the lag to the buffer (see the header).
    void KeepToBuffer();
    // Read thread: a lag short of `target` by `shortBy` since m_llShortSince is to be rebuilt now.
    bool RebuildsNow(int64_t now, int64_t shortBy, int64_t target) const;
    // The lag: the newest frame queued of either kind (the older of the two kinds' newest) less
    // the release clock, in ms. Caller holds m_releaseMutex.
    int64_t LagLocked() const;
    // Moves the release clock ahead until the lag is `keepMs`, by at most `mostMs`, and drops the
    // frames then behind it; how far it moved, in ms.
    int64_t Trim(int64_t keepMs, int64_t mostMs);
    // The packet's times on the continuous time line (see the header).
    void PlaceOnTimeLine(AVPacket* packet);
    void LimitQueues();
    void DecodeVideo(const AVPacket* packet, bool& sizeChanged);
    void DecodeAudio(const AVPacket* packet);
    // The frame's time in ms from the first frame of either kind.
    uint32_t Timestamp(int64_t pts, int stream);
    void FreeRtmp();
    // The release clock: the time since the release started, moved by what was skipped.
    int64_t ReleaseClock() const;
    // Takes the due frames off the front of the queues under m_releaseMutex, first slowing the
    // clock for the time since the last pass while the buffer is rebuilt; whether it is.
    bool TakeDue(ZvFrameHolder& audio, ZvFrameHolder& video);
    // Release thread: passes a sound frame on, through the stretcher while `slow` (and what the
    // stretcher still holds once it is not).
    void PassSound(ZvFrameHolder frame, bool slow);
    void PassStretched(const std::vector<uint8_t>& pcm);
    // Read thread: queues a decoded frame; one that came late moves the release clock back to it.
    void Queue(ZvFrameQueue& queue, ZvFrameHolder frame);
    // Asks for a reload, to be withdrawn should the stream play again, when nothing has been read
    // or released for kStandStillMs.
    void CheckStandStill();
    // Release thread, a frame released: a request of CheckStandStill is withdrawn.
    void PlaysAgain();
    void Pass(ZvFrameHolder frame);
    // Notes why and raises the reload flag, for good (a request of CheckStandStill gives way).
    void AskReload(const QString& reason, ReloadCause cause = ReloadCause::Interrupted);

    // What the source asked for: nothing, a reload that playing again withdraws, one for good.
    enum Ask { kAskNone = 0, kAskWhileStill = 1, kAskForGood = 2 };

    std::atomic<int32_t> m_iBufferMs{1500}; // set by the owner's thread, read by both threads
    const int32_t m_iBufferMode;
    const int64_t m_uiIndex;
    QString m_strPath;
    QByteArray m_connectUrl; // librtmp keeps pointers into it while the handle lives

    std::mutex m_rtmpMutex;
    RTMP* m_pRtmp = nullptr; // guarded by m_rtmpMutex for its pointer; used by the read thread
    bool m_bConnected = false;

    // Read thread only (released by StopService after the join).
    AVIOContext* m_pIo = nullptr;
    AVFormatContext* m_pFormat = nullptr;
    ZvStreamDecoder m_audioDecoder;
    ZvStreamDecoder m_videoDecoder;
    int m_iAudioStream = -1;
    int m_iVideoStream = -1;
    int m_iStreamCount = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    ZvPictureConverter m_pictureConverter;
    ZvAudioConverter m_audioConverter;
    ZvReceivedStreamRecorder m_recorder;
    ZvStreamTimeLine m_timeLine;
    int64_t m_llFirstStamp = -1; // ms: the stream's time of the first frame decoded, of either kind
    // Sound received before the first picture, older than this (in the sound's time base), is
    // not played: it would run ahead of the pictures. AV_NOPTS_VALUE: all sound is played.
    int64_t m_llAudioFrom = 0;
    int64_t m_llLastQueued = 0; // clock reading when a frame was last queued (or the stream opened)

    ZvFrameQueue m_audioQueue;
    ZvFrameQueue m_videoQueue;
    std::mutex m_releaseMutex;  // a release's look-and-take against trimming from the front
    std::mutex m_deliveryMutex;
    ZVInputFilter* m_pInput = nullptr; // guarded by m_deliveryMutex
    std::atomic<bool> m_bHasInput{false}; // m_pInput is set: the read thread looks without the lock

    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bOpened{false};
    std::atomic<int64_t> m_llFirstWait{0};
    std::atomic<int64_t> m_llLastWait{0};
    std::atomic<int64_t> m_llReleaseStart{-1};
    // release clock minus time since the release started, in microseconds (slowing moves it by
    // fractions of a millisecond); changed under m_releaseMutex
    std::atomic<int64_t> m_llSkippedUs{0};
    std::atomic<int64_t> m_llNewest[2] = {{-1}, {-1}}; // newest time queued: sound, picture
    std::atomic<bool> m_bSlow{false};   // the clock runs at kSlowRate (set by the read thread)
    int64_t m_llClockStep = -1;         // clock reading of the last slowing step (m_releaseMutex)
    // Read thread: since when the lag has been beyond the buffer and its slack, and its least
    // meanwhile; since when it has been short of it; since when the clock runs slower, and the lag
    // then.
    int64_t m_llExcessSince = -1;
    int64_t m_llExcessLeast = 0;
    int64_t m_llShortSince = -1;
    int64_t m_llSlowSince = 0;
    int64_t m_llSlowEnded = -1; // when the last rebuild ended; -1: none yet
    std::atomic<int> m_iRebuilds{0};
    int64_t m_llSlowFromLag = 0;
    // Release thread: the stretcher while the sound is stretched, and the stamp of its next block.
    std::unique_ptr<ZvSoundStretcher> m_pStretcher;
    double m_dSoundCursor = 0.0;
    std::atomic<int64_t> m_llLastRead{0};  // clock reading of the last packet read
    std::atomic<int64_t> m_llLastRelease{0}; // clock reading of the last frame released
    std::atomic<bool> m_bDeliver{true};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bAbort{false};
    std::atomic<bool> m_bNeedReload{false};
    std::mutex m_askMutex;
    std::atomic<int> m_iAsk{kAskNone}; // an Ask; changed under m_askMutex with the flag and reason
    std::atomic<int> m_iFrameRate{0};
    std::atomic<int> m_iSampleRate{0};
    std::atomic<int> m_iChannels{0};

    std::thread m_readThread;
    std::thread m_releaseThread;
};
