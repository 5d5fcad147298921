#pragma once
// CInputRtmpUrlSource: an RTMP stream played into its channel (source type 3 when the address
// contains "rtmp"). It pulls the stream itself with librtmp, feeds the FLV bytes librtmp hands
// out into FFmpeg through a read callback, decodes them, queues pictures (I420) and audio
// (48000 Hz, stereo, signed 16-bit) in two queues of its own and releases them to the channel's
// input filter by its own clock, once a pre-buffer of m_iBufferMs (700 ms in buffer mode 0)
// has filled.
// A quiet retry (the channel retrying a stream that keeps failing) logs nothing of connecting,
// opening and stopping unless the stream opens.
//
// A live channel keeps to live. The read thread reads whatever arrives (holding reading back
// would only leave the stream waiting in the socket and the server, where nothing can drop it):
// once both queues span more than the buffer and a margin (buffer mode 1: buffer + 2000 ms; buffer
// mode 0: 1500 ms) the oldest frames are dropped down to the buffer (mode 0: 1000 ms) and the
// release clock moves ahead by as much, so the channel plays on, at most that margin behind what
// has arrived. Whatever the mode, a queue never spans more than buffer + 10 s: older frames are
// dropped.
//
// The stream's own times are placed on one continuous time line (ZvStreamTimeLine): times that go
// back (a publisher that restarts on the same name) or leap forward (data dropped by the server,
// an encoder's clock) start a new time line where the old one ended instead of leaving frames that
// are never due or a wait as long as the leap. FFmpeg's own correction of 32-bit time overflows is
// off: it took such a step back for an overflow and moved the times some 49 days ahead.
//
// Frames leave on the release clock, stamped with the time they were due on it (their time less
// what the clock skipped), so the player after the source sees one time line that keeps to the
// clock across drops. A frame that arrives more than kLateRestartMs after its time on the release
// clock moves the clock back to it: the stream came late (a publisher that stood still or cannot
// keep real time, or one that sends one kind behind the other), and the channel plays on from it,
// the frames queued ahead of it waiting, instead of handing the player frames it must drop.
// What the clock went back for late frames is taken back once the stream has come again: when
// the queues span more than the buffer and kTakeBackSlackMs, the oldest frames are dropped down
// to the buffer, at most as much as the clock went back. Frames that seemed late only because
// a busy machine held the reading up come all at once when it goes on, and without this the
// channel would stay that much further behind live for as long as it plays.
//
// A server that sends nothing and lets nothing be played for kStandStillMs makes the source ask to
// be reopened ("the server sent nothing"); it goes on reading and releasing meanwhile, and should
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
//                   filter when their time has come on the release clock.
// The owner's thread calls StartService, StopService, ClearData, SetOption and the getters.
// The queues lock themselves; m_releaseMutex keeps a release's look-and-take whole against the
// read thread's trimming (taken after m_deliveryMutex, never held while passing on);
// m_deliveryMutex guards the input filter pointer and the passing
// of a frame; m_rtmpMutex guards the RTMP handle pointer, so StopService can cut a blocked
// read short; m_askMutex keeps a request to be reopened, its reason and its kind together (taken
// alone). The read thread alone uses the handle, the demuxer and the decoders until it
// has been joined. Flags, wait times and the skipped time are atomics.
#include "framework/ZvFrameQueue.h"
#include "input/ZVInputSource.h"
#include "input/ZvAudioConverter.h"
#include "input/ZvPictureConverter.h"
#include "input/ZvReceivedStreamRecorder.h"
#include "input/ZvStreamDecoder.h"
#include "input/ZvStreamTimeLine.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct RTMP;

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

    int32_t BufferMs() const { return m_iBufferMs; }
    bool IsStarted() const { return m_bStarted.load(); }
    int64_t SkippedMs() const { return m_llSkipped.load(); }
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
    // Buffer mode 1: the queues may span this much more than the buffer before they drop to it.
    static constexpr int32_t kLiveMarginMs = 2000;
    // A frame that arrives this much after its time on the release clock restarts the clock.
    static constexpr int32_t kLateRestartMs = 200;
    // What the clock went back for late frames is taken back once the queues span this much more
    // than the buffer.
    static constexpr int32_t kTakeBackSlackMs = 500;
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
    // Drops the oldest frames of both queues down to `keepMs`, by at most `mostMs`, and moves the
    // release clock ahead by as much; what it dropped in ms.
    uint32_t Trim(uint32_t keepMs, int64_t mostMs);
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
    // Takes the due frames off the front of the queues under m_releaseMutex.
    void TakeDue(ZvFrameHolder& audio, ZvFrameHolder& video);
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

    int32_t m_iBufferMs = 1500;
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

    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bOpened{false};
    std::atomic<int64_t> m_llFirstWait{0};
    std::atomic<int64_t> m_llLastWait{0};
    std::atomic<int64_t> m_llReleaseStart{-1};
    std::atomic<int64_t> m_llSkipped{0};   // release clock minus time since the release started
    // ms the release clock went back for late frames and has not yet taken back (read thread)
    int64_t m_llOwedToLive = 0;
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
