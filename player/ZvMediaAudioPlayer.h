#pragma once
// ZvMediaAudioPlayer: the middle layer of a channel's local audio monitor. It queues the audio
// frames the monitor filter receives and feeds them, on a feeder thread of its own, into a
// PCMWaveOutAudioOutputStream made for the frames' format (remade whenever the format changes).
//
// Threads:
//  - The object lives on the monitor filter's QThread; slotsOpen runs there when that thread
//    starts and starts the feeder thread.
//  - PushAudio: producer threads (the monitor filter's InputData). ClearAudio: the channel
//    player's threads. Both may run while the feeder works.
//  - Feeder thread: from slotsOpen until the destructor, which stops and joins it. It sleeps on
//    m_wake, which PushAudio and the destructor set, so an idle or a waiting monitor costs no
//    wake-ups of its own.
//  - m_streamMutex guards m_stream and the format fields; the feeder holds it while it replaces
//    or writes to the stream, ClearAudio while it flushes. m_queue has its own lock (a leaf).
//  - The destructor closes and deletes the stream; it runs after the owning thread has ended.
#include "framework/ZvFrameQueue.h"
#include "platform/ZvEvent.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class PCMWaveOutAudioOutputStream;

class ZvMediaAudioPlayer : public QObject {
    Q_OBJECT
public:
    ZvMediaAudioPlayer();
    ~ZvMediaAudioPlayer() override;

    void PushAudio(const ZvFrameHolder& frame);
    // Drops the queued frames and the stream's waiting chunks.
    void ClearAudio();

    // Observers: whether slotsOpen ran, the frames not yet taken by the feeder, the format of
    // the current stream (0s without one), the chunks waiting in the stream.
    bool IsOpen() const { return m_bOpen.load(); }
    int QueuedFrames() { return m_queue.Count(); }
    void CurrentFormat(int& sampleRate, int& channels, int& bits);
    int WaitingChunks();

    // The feeder's wait when nothing wakes it: only bounds a wait that nothing ends.
    static constexpr int kIdleWaitMs = 100;

signals:
    void signalPlayAudio();

public slots:
    void slotsOpen();
    void slotsPlayAudio();

private:
    void FeederLoop();
    // Moves queued frames into the stream until the queue is empty; false when it was empty.
    bool DrainQueue();
    void PlayFrame(const ZvFrameHolder& frame);

    ZvFrameQueue m_queue;
    std::atomic<bool> m_bOpen{false};
    std::mutex m_streamMutex;                  // guards the three format fields and m_stream
    int m_iSampleRate = 0;
    int m_iChannels = 0;
    int m_iBits = 0;
    std::unique_ptr<PCMWaveOutAudioOutputStream> m_stream;
    std::atomic<bool> m_bStop{false};
    platform::Event m_wake;                    // a frame was queued, or the player is ending
    std::mutex m_feederMutex;                  // guards m_feeder (started on the owning thread, joined by the destructor)
    std::thread m_feeder;
};
