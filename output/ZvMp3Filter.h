#pragma once
// ZvMp3Filter: records sound alone into an MP3 file. Linked after what the programme mix takes of
// a channel (ZvMixedChannelSound) or a physical audio device's input filter; it queues the PCM frames it
// receives (16-bit interleaved, media type 2) and a worker thread encodes them with FFmpeg's
// libmp3lame encoder (no joint stereo) into the file named by ZvAudioRecordPath, written through
// libavformat.
//
// Stop lets the worker take every frame queued before it, then drains the encoder, so every whole
// encoder frame (1152 samples per channel) reaches the file; a shorter remainder does not. Frames whose channel count differs from the configured one
// are refused with a warning. Once the worker has ended (a failed set-up, an error, Stop) frames
// are no longer queued.
//
// The file keeps real time (ZvSoundTimeLine): each frame goes where its stamp (the time it was
// played) puts it on the clock since the start, with silence wherever nothing was played, so the
// file lines up with what its source played. The owner calls WriteSilenceWhileAway now and then
// (the status tick) so that a long absence is written while it lasts; Stop queues the silence
// still owed up to the stop before the worker drains.
//
// Every packet is flushed to the file as it is written. When a write fails (the file cannot be
// created, the disk is full, the file may not grow, the device is gone) the recording stops by
// itself: the worker ends, the file is closed and cut back to the end of its last whole write, so
// everything before the failure plays, ZvRecordWriteFailure tells the log and the notice line
// once, and WriteFailed() becomes true.
//
// Threads and locks: construction, Start, Stop and destruction on the owner's (GUI) thread;
// InputData on the delivering filter's thread (the programme mix's clock thread, a device's capture
// thread), WriteSilenceWhileAway on the owner's: both only append to m_audioQueue, under
// m_timeMutex, which guards the time line and keeps each block after the silence that goes
// before it; no file work is done on the delivering thread. The worker is the queue's only consumer and the
// only user of the FFmpeg state. Flags shared with the worker are atomic; m_iWriteError and
// m_llGoodSize belong to the worker.
#include "core/ZvEncoderSetting.h"
#include "framework/ZvFilter.h"
#include "framework/ZvFrameQueue.h"
#include "output/ZvSoundTimeLine.h"
#include "platform/ZvEvent.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class ZvMp3Filter : public ZvFilter {
public:
    // bPrivateCopy: both callers ask for private copies of the audio frames it keeps queued.
    ZvMp3Filter(const ZvAudioEncoderParam& audio, const QString& folder, int index, const QString& name,
                bool bPrivateCopy);
    ~ZvMp3Filter() override;  // stops a running filter

    // Starts the worker (which creates the file), then registers the filter: 0.
    int Start() override;
    // Ends the worker (drain, trailer, file closed), then unregisters the filter.
    int Stop() override;
    // Queues audio frames; ignores the rest. Always 0.
    int InputData(ZvFrameHolder& frame) override;
    // While the source is away: queues the silence owed up to now (nothing while sound comes).
    void WriteSilenceWhileAway();

    QString GetFilePath() const { return m_strPath; }
    // True while the worker runs.
    bool IsRecording() const { return m_bWorkerRunning.load(); }
    // Frames waiting for the worker (any thread).
    int QueuedFrames() { return m_audioQueue.Count(); }
    // True once a write failed and the recording stopped by itself (any thread).
    bool WriteFailed() const { return m_bWriteFailed.load(); }

private:
    void Mp3Process();
    // Worker, after Mp3Process has closed the file: cuts it back to m_llGoodSize (removes it when
    // no frame landed) and reports.
    void EndAfterFailedWrite();

    // Queues `blocks` for the worker. m_timeMutex held.
    void Queue(const std::vector<ZvFrameHolder>& blocks);

    std::thread m_worker;
    ZvFrameQueue m_audioQueue;
    platform::Event m_audioArrived;
    const int m_iSampleRate;
    const int m_iChannels;
    const int m_iBitRate;
    const int m_iIndex;
    const QString m_strName;
    const QString m_strFolder;
    QString m_strPath;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bWorkerRunning{false};
    std::atomic<bool> m_bWorkerEnded{false};
    std::atomic<bool> m_bWriteFailed{false};
    int m_iWriteError = 0;     // worker: the failed write's error
    int64_t m_llGoodSize = 0;  // worker: the file's size up to its last whole write
    int64_t m_llHeaderSize = 0;  // worker: of which the file's head
    bool m_bStarted = false;  // owner's thread
    std::mutex m_timeMutex;
    ZvSoundTimeLine m_timeLine;  // m_timeMutex
};
