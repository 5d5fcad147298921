#pragma once
// CInputURLSource: a network stream (HTTP-FLV, HLS, RTSP, or any other address FFmpeg opens
// over the network) played into its channel (source type 3 when the address is neither a
// private stream nor RTMP).
//
// It opens the address with FFmpeg on its open thread, reads and decodes it on its read thread,
// and pushes pictures (I420) and audio (48000 Hz, stereo, signed 16-bit) into the channel's
// input filter without pacing them: the channel's player paces them. Timestamps are ms
// relative to the first frame of either kind. The source only
//  - holds back a pre-buffer (m_iBufferMs of the descriptor, 700 ms in buffer mode 0) until one
//    kind spans it, then passes frames straight on;
//  - keeps the player's queues within limits: a live stream in mode 0 that leaves the player
//    almost empty (both spans below 150 ms) for more than 2 s asks for a reload; in mode 1 one
//    whose player queues stay above buffer + 2000 ms for more than 3 s is cleared and buffered
//    again; reading holds back while the player is full (1500 ms for a stored stream,
//    buffer + 2000 ms for a live one);
//  - asks the channel to reload it (NeedReload) when the address does not open, the stream
//    ends or fails, gains or loses a stream, changes its picture size, or steps back in time
//    five pictures in a row.
// A quiet retry (the channel retrying a stream that keeps failing) logs nothing of opening and
// closing unless the stream opens.
// While the record switch is on, the received packets are also saved to MP4
// (ZvReceivedStreamRecorder, network-stream variant); the destructor finishes an open file.
//
// Threads (owned): the open thread, from construction until StopService, runs Open whenever
// StartService asked for it; the read thread, started by a successful Open, runs read steps
// until the stream ends, fails, is aborted or the source stops. The owner's thread calls
// StartService, StopService, ClearData, NeedReload and the getters.
// Locks: m_readMutex (the stream -- demuxer, decoders, converters --, the recorder and a whole
// read step; also Open and the release in StopService), then m_deliveryMutex (the input filter
// pointer, passing frames on and the pre-buffers' flush), then the player's own locks.
// The read thread (ZvStreamReadThread) has its own lock, taken under m_readMutex, never around it.
// Flags shared between threads are atomics.
#include "framework/ZvFrameQueue.h"
#include "input/ZVInputSource.h"
#include "input/ZvNetworkStream.h"
#include "input/ZvNetworkStreamOptions.h"
#include "input/ZvPictureConverter.h"
#include "input/ZvReceivedStreamRecorder.h"
#include "input/ZvStreamReadThread.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

struct AVFrame;

class CInputURLSource : public ZVInputSource {
public:
    // Applies the 700-ms rule of buffer mode 0 and starts the open thread.
    explicit CInputURLSource(const ZvInputSourceInfo& info);
    ~CInputURLSource() override;

    // Clears the pre-buffers and asks the open thread to open the address.
    void StartService() override;
    // Aborts FFmpeg's blocking calls, ends both threads and releases the stream.
    void StopService() override;
    // Opens the address (on the open thread); 0, or -1 with the reload request set.
    int32_t Open() override;
    int32_t Close() override; // nothing; StopService releases
    bool NeedReload() override;
    void SetNeedReload(bool bReload) override;
    // Nothing more is passed on; aborts reading and clears the pre-buffers.
    void ClearData() override;
    bool IsFinished() override; // false: the end of a stream asks for a reload instead
    bool IsOpened() override { return m_bOpened.load(); }
    int32_t GetQueueSize() override; // pictures in the video pre-buffer
    double GetDuration() override;  // seconds; 0 for a live stream
    int32_t GetFrameRate() override;
    int32_t GetSampleRate() override;
    int32_t GetChannels() override;

    // The pre-buffer time in effect, and whether the pre-buffer has been filled.
    int32_t BufferMs() const { return m_iBufferMs; }
    bool IsBuffered() const { return m_bBuffered.load(); }
    // Files recorded from this source (any thread).
    QStringList RecordedFiles() const { return m_recorder.Files(); }
    bool IsRecording() const { return m_recorder.IsRecording(); }

private:
    enum class Step { Continue, End };

    static int InterruptCallback(void* opaque);
    void OpenLoop();
    Step ReadStep();
    // The starvation, overflow and throttle rules; Continue when the step is over.
    bool HoldBack(Step& result);
    Step OnPicture(const AVFrame* picture);
    void OnAudioBlock(const AVFrame* block);
    // Pre-buffer, regression check and passing on (the Delivery rules).
    Step Deliver(const ZvFrameHolder& frame);
    void PassOn(ZvFrameHolder frame); // caller holds m_deliveryMutex
    // Notes why and raises the reload flag.
    void AskReload(const QString& reason);
    void ClearPlayerAndBuffers();     // caller holds m_deliveryMutex
    uint32_t Timestamp(int64_t bestEffort, int stream, uint32_t& last);
    void SleepUnlessStopped(int ms);

    int32_t m_iBufferMs = 1500;
    int32_t m_iBufferMode = 1;
    const int64_t m_uiIndex;
    QString m_strPath;
    ZvNetworkStreamOptions::Kind m_kind;

    std::mutex m_readMutex;
    ZvNetworkStream m_stream;         // guarded by m_readMutex
    ZvReceivedStreamRecorder m_recorder;
    int64_t m_llFirstStamp = -1;      // first raw timestamp (ms, 32 bits) of either kind; -1 unset
    uint32_t m_uiLastVideoRaw = 0;    // last timestamps handed out, used when FFmpeg gives none
    uint32_t m_uiLastAudioRaw = 0;
    double m_dLastVideoTs = 0.0;      // the regression check
    uint32_t m_uiRegressions = 0;
    int64_t m_llStallStart = 0;       // millisecond clock when a low/high-data condition began

    std::mutex m_deliveryMutex;
    ZVInputFilter* m_pInput = nullptr; // guarded by m_deliveryMutex
    ZvFrameQueue m_videoPreBuffer;
    ZvFrameQueue m_audioPreBuffer;

    std::atomic<bool> m_bBuffered{false};
    std::atomic<bool> m_bOpened{false};
    std::atomic<bool> m_bOpenRequest{false};
    std::atomic<bool> m_bNeedReload{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_iAbort{0};
    std::atomic<double> m_dDuration{0.0};
    std::atomic<int> m_iFrameRate{0};
    std::atomic<int> m_iSampleRate{0};
    std::atomic<int> m_iChannels{0};

    std::thread m_openThread;
    ZvStreamReadThread m_reader;  // ended before each new Open
};
