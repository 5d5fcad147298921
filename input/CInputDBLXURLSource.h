#pragma once
// CInputDBLXURLSource: a remote guest's stream (source type 6), opened on the guest's watch
// address ("rtmp://" or "http://"). Unlike the channel inputs it pushes nothing: it decodes as
// fast as the stream arrives, with low-latency demuxer options (no demuxer buffering, one
// second of stream analysis), and the guest link pulls what it needs:
//   GetAudioFrame  audio (48000 Hz, stereo, signed 16-bit), queued up to 3000 ms; older
//                  blocks are dropped when nobody pulls;
//   GetVideoFrame  pictures (I420), queued only for RTMP addresses and only while the queue
//                  spans less than 1000 ms.
// Timestamps are ms relative to the first frame of the same kind. The end of the stream, a
// read failure, a change in the number of streams or of the picture size set NeedReload (and
// ReloadReason); the guest link then rebuilds the source.
// A stream that brings no byte for kSilenceLimitMs, while opening or while reading, is given up
// the same way (ZvStreamSilenceWatch): a guest's publisher that stops leaves its server holding
// the connection open without data, and the read would wait for ever. The guest link reopens
// the source, and the open that waits then takes the stream as soon as the guest publishes again.
//
// StartRecord only prepares a file name (nothing is written for this source); StopRecord
// forgets it.
//
// Threads (owned): the open thread (construction to StopService) and the read thread (started
// by a successful Open). The guest link's worker pulls frames from any thread; the queues lock
// themselves. m_readMutex guards the stream (the demuxer, the decoders and the converters), the
// record request, the silence watch and a whole read step; FFmpeg's interrupt callback runs inside
// those steps, on their thread. Flags are atomics.
#include "framework/ZvFrameQueue.h"
#include "input/ZVInputSource.h"
#include "input/ZvNetworkStream.h"
#include "input/ZvNetworkStreamOptions.h"
#include "input/ZvPictureConverter.h"
#include "input/ZvStreamReadThread.h"
#include "input/ZvStreamSilenceWatch.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

struct AVFrame;
struct AVPacket;

class CInputDBLXURLSource : public ZVInputSource {
public:
    static constexpr uint32_t kMaxVideoQueueMs = 1000;
    static constexpr uint32_t kMaxAudioQueueMs = 3000;
    // No byte for this long gives the stream up (as long as the channel's RTMP input waits on its
    // socket before it does the same).
    static constexpr uint64_t kSilenceLimitMs = 5000;

    explicit CInputDBLXURLSource(const ZvInputSourceInfo& info);
    ~CInputDBLXURLSource() override;

    void StartService() override;
    void StopService() override;
    int32_t Open() override;
    int32_t Close() override;
    bool NeedReload() override;
    ZvFrameHolder GetAudioFrame() override;
    ZvFrameHolder GetVideoFrame() override;
    int32_t GetQueueSize() override;
    void ClearData() override;
    bool IsFinished() override;
    double GetDuration() override;
    // Prepares <folder>//<millisecond clock>.mp4 when no recording is requested yet: true;
    // otherwise false.
    bool StartRecord(QString folder) override;
    void StopRecord() override;

    QString RecordPath();
    uint32_t AudioQueueSpan() { return m_audioQueue.Span(); }
    uint32_t VideoQueueSpan() { return m_videoQueue.Span(); }
    // Pictures put in the queue since the start (the stream's, not the puller's, pace).
    uint64_t PicturesQueued() const { return m_ullPicturesQueued.load(); }

private:
    enum class Step { Continue, End };

    static int InterruptCallback(void* opaque);
    void OpenLoop();
    Step ReadStep();
    Step OnPicture(const AVFrame* picture);
    void OnAudioBlock(const AVFrame* block);
    uint32_t Timestamp(int64_t bestEffort, int stream, int64_t& first);
    // Notes why and raises the reload flag.
    void AskReload(const QString& reason);
    // What the silence watch gives as the cause. Caller holds m_readMutex.
    QString SilenceReason() const;

    const int64_t m_uiIndex;
    QString m_strPath;
    ZvNetworkStreamOptions::Kind m_kind;

    std::mutex m_readMutex;
    ZvNetworkStream m_stream;
    ZvStreamSilenceWatch m_silence{kSilenceLimitMs};
    int64_t m_llFirstVideo = -1;
    int64_t m_llFirstAudio = -1;
    bool m_bRecordRequested = false;
    QString m_strRecordPath;

    ZvFrameQueue m_audioQueue;
    ZvFrameQueue m_videoQueue;
    std::atomic<uint64_t> m_ullPicturesQueued{0};

    std::atomic<bool> m_bOpenRequest{false};
    std::atomic<bool> m_bOpened{false};
    std::atomic<bool> m_bNeedReload{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_iAbort{0};
    std::atomic<double> m_dDuration{0.0};

    std::thread m_openThread;
    ZvStreamReadThread m_reader;
};
