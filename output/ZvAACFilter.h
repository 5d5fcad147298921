#pragma once
// ZvAACFilter: records sound alone into an ADTS AAC file. Linked after what the programme mix takes
// of a channel (ZvMixedChannelSound) or a physical audio device's input filter; it queues the PCM frames it
// receives (16-bit interleaved, media type 2), and a worker thread encodes them with FaacEncoder
// and appends their ADTS frames to the file. The delivering thread never waits for the disk or
// the codec.
//
// The file (ZvAudioRecordPath names it) is opened for appending at construction, so two
// recordings of one source started within the same second continue one file; it is closed when
// the filter is destroyed. The worker opens the codec with the first frame it takes; a frame whose
// open fails is dropped and the next one tries again.
//
// The ADTS frames are padded to one constant bit rate (ZvAdtsConstantRate), so that the length a
// player or ffprobe reads from the file's size is the length it decodes to, whatever the sound;
// the first second and a bit of the file is held back until its rate is set.
//
// The file keeps real time (ZvSoundTimeLine): each frame goes where its stamp (the time it was
// played) puts it on the clock since the start, with silence wherever nothing was played, so the
// file lines up with what its source played. The owner calls WriteSilenceWhileAway now and then
// (the status tick) so that a long absence is written while it lasts; Stop queues the silence
// still owed up to the stop, lets the worker write everything queued and ends it.
//
// Past the file's head, each frame's ADTS frames reach the file before the next frame is taken,
// flushed. When a write fails (the disk is full, the file may not grow, the device is gone) the
// recording stops by itself: the file is closed and cut back to the end of the last frame written
// whole, so everything before the failure plays; ZvRecordWriteFailure tells the log and the
// notice line once, WriteFailed() becomes true and later frames are dropped.
//
// Threads and locks: construction, Start, Stop and destruction on the owner's (GUI) thread;
// InputData on the delivering filter's thread (the programme mix's clock thread, a device's capture
// thread), WriteSilenceWhileAway on the owner's: both only append to m_audioQueue, under
// m_timeMutex, which guards the time line and keeps each block after the silence that goes before
// it. The worker (Start to Stop) is the queue's only consumer and, while it runs, the only user of
// the codec, the file, m_llGoodSize and m_rate; Stop's join hands them back to the owner's thread.
// The owner unlinks the filter before it deletes it. Flags shared with the worker are atomic.
#include "core/ZvEncoderSetting.h"
#include "framework/ZvFilter.h"
#include "framework/ZvFrameQueue.h"
#include "output/ZvAdtsConstantRate.h"
#include "output/ZvSoundTimeLine.h"
#include "platform/ZvEvent.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class IAudioncoder;

class ZvAACFilter : public ZvFilter {
public:
    ZvAACFilter(const ZvAudioEncoderParam& audio, const QString& folder, int index, const QString& name);
    ~ZvAACFilter() override;  // stops a running filter; closes the codec and the file

    // The file's time line starts, then the worker, then the filter is registered: 0.
    int Start() override;
    // Queues the silence owed up to the stop, lets the worker write everything queued and ends it,
    // then unregisters the filter; the file stays open until destruction.
    int Stop() override;
    // Queues audio frames: 1, or 0 once the recording has ended (a failed write). Not audio: 1.
    int InputData(ZvFrameHolder& frame) override;

    // While the source is away: queues the silence owed up to now (nothing while sound comes).
    void WriteSilenceWhileAway();

    QString GetFilePath() const { return m_strPath; }
    bool IsFileOpen() const { return m_bFileOpen.load(); }
    // True once a write failed and the recording stopped by itself (any thread).
    bool WriteFailed() const { return m_bWriteFailed.load(); }
    // Frames waiting for the worker (any thread).
    int QueuedFrames() { return m_audioQueue.Count(); }

private:
    struct FileCloser {
        void operator()(FILE* f) const { std::fclose(f); }
    };

    // Worker: takes the queue until Stop has come and it is empty, or a write fails.
    void WriteLoop();
    // Worker: opens the codec when it is not open yet; false when it cannot be opened.
    bool EnsureEncoder();
    // Worker: encodes a PCM block and appends its ADTS frames; false once the recording has ended
    // (a write failed now or before).
    bool Write(const ZvFrameHolder& pcm);
    // Worker: appends ADTS frames, flushed; false once the recording has ended.
    bool WriteFrames(const ZvAdtsConstantRate::Frames& frames);
    // Worker: closes the file after a failed write and cuts it back to m_llGoodSize (removes it
    // when no frame landed); reports once.
    void EndAfterFailedWrite(int error);
    // Queues `blocks` for the worker. m_timeMutex held.
    void Queue(const std::vector<ZvFrameHolder>& blocks);

    const int m_iSampleRate;
    const int m_iChannels;
    const int m_iBitRate;
    const int m_iIndex;
    const QString m_strName;
    const QString m_strFolder;
    QString m_strPath;

    std::thread m_worker;
    ZvFrameQueue m_audioQueue;
    platform::Event m_audioArrived;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bEnded{false};  // a write failed: no more frames are taken
    std::atomic<bool> m_bWriteFailed{false};
    std::atomic<bool> m_bFileOpen{false};
    bool m_bStarted = false;  // owner's thread

    std::mutex m_timeMutex;
    ZvSoundTimeLine m_timeLine;  // m_timeMutex

    // The worker's while it runs (see above).
    std::unique_ptr<IAudioncoder> m_pEncoder;
    std::unique_ptr<FILE, FileCloser> m_file;
    int64_t m_llGoodSize = 0;  // the file's size up to its last whole write
    ZvAdtsConstantRate m_rate;
};
