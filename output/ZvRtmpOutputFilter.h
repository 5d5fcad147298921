#pragma once
// ZvRtmpOutputFilter: the graph node of one live push. Linked after a shared encoder filter, it
// receives every encoded H.264 and AAC packet, keeps them in a video and an audio queue, thins
// the video queue when the connection cannot keep up, and lets its ZvRtmpSendThread take them out.
//
// Usage (the main window, push entry i):
//     auto* out = new ZvRtmpOutputFilter(i + 1, url, setting.codername, QString(), user, password);
//     out->SetName("rtmp", i + 1);          // "rtmp-1" for the first entry
//     out->Start();                          // send thread running, filter registered
//     encoder->AddOutput(out);
//     ...
//     encoder->RemoveOutput(out); out->Stop(); delete out;
//
// With a user or a password the address is split at its last "/" into the address and the
// publish name here (a name given to the constructor is then replaced); without them the pusher
// splits it the same way when it connects.
//
// Thinning: when a video packet arrives while more than 200 video packets wait, the oldest half
// is dropped, then every packet up to the next key frame, then the audio older than the oldest
// remaining video; until a key frame is queued again every other packet is refused. The drop
// emits BeginLostData(true) on the event bus; 600 inputs without a drop emit BeginLostData(false).
// The log tells a run of drops (from the first to the 600 clean inputs that end it) once: the
// first drop in full, then one count at most every 10 s (ZvFailureRun), and the end in one line.
// Packets offered before Start or after Stop are dropped.
//
// Threads and locks:
//  - The queues are ZvPushPacketQueue, each with its own mutex. InputData runs on the encoder's
//    delivering thread; it takes m_videoQueue.mutex, then m_audioQueue.mutex, and holds both for
//    the whole call (the queues change together). Events are emitted after both are released.
//  - PopVideoFrame / IsVideoQueueEmpty take the video queue's mutex only, PopAudioFrame /
//    IsAudioQueueEmpty the audio queue's only (the send loop).
//  - Start, Stop and the destructor run on the owner's thread. m_bAccepting is atomic; the send
//    thread pointer is written only by Start, Stop and the destructor.
//  - m_bWaitingForKey, m_iHealthyInputs and m_thinning are guarded by both queue mutexes
//    (InputData only).
#include "core/ZvFailureRun.h"
#include "framework/ZvFilter.h"
#include "output/ZvPushPacketQueue.h"

#include <QString>

#include <atomic>
#include <memory>

class ZvRtmpSendThread;

class ZvRtmpOutputFilter : public ZvFilter {
public:
    static constexpr size_t kVideoQueueLimit = 200;
    static constexpr int kHealthyInputMark = 600;

    ZvRtmpOutputFilter(int index, const QString& url, const QString& encoderName,
                       const QString& streamName, const QString& user, const QString& password);
    ~ZvRtmpOutputFilter() override;  // stops a send thread still running, empties the queues

    // Creates and opens the send thread, then registers the filter; returns the registration's result.
    int Start() override;
    // Unregisters, stops and deletes the send thread, empties the queues.
    int Stop() override;
    // Takes one packet; always 0.
    int InputData(ZvFrameHolder& frame) override;
    ZvFrameHolder PopVideoFrame() override;
    ZvFrameHolder PopAudioFrame() override;
    bool IsVideoQueueEmpty() override;
    bool IsAudioQueueEmpty() override;

    QString Url() const { return m_strUrl; }
    QString StreamName() const { return m_strStreamName; }
    size_t VideoQueueSize();
    size_t AudioQueueSize();
    // The running send thread, null before Start and after Stop (owner's thread).
    ZvRtmpSendThread* SendThread() const { return m_pSendThread.get(); }

private:
    // Both queue mutexes held. Returns true when a drop happened.
    bool DropForKeyFrame(size_t videoCount);
    // The clean inputs after drops reached the mark: the run of drops is over (both mutexes held).
    void EndThinningRun();
    // Ends queueing, stops and deletes the send thread, empties the queues.
    void StopSendThread();

    const int m_iIndex;
    QString m_strUrl;
    std::unique_ptr<ZvRtmpSendThread> m_pSendThread;
    std::atomic<bool> m_bAccepting{false};
    bool m_bWaitingForKey = false;
    ZvPushPacketQueue m_videoQueue;
    ZvPushPacketQueue m_audioQueue;
    const QString m_strEncoderName;
    const QString m_strUser;
    const QString m_strPassword;
    QString m_strStreamName;
    int m_iHealthyInputs = 0;
    ZvFailureRun m_thinning;  // the log's run of drops
};
