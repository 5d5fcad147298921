#pragma once
// ZvRtmpAudioOutputFilter: the graph node of an audio-only push (a guest link's microphone, after
// the guest-link audio encoder). It queues the AAC packets it receives -- video packets are
// ignored -- and its ZvRtmpAudioSendThread publishes them. When more than 1000 packets wait the
// connection is not draining: the queue is emptied and filling starts again.
//
// Usage (the guest-link audio filter):
//     auto* out = new ZvRtmpAudioOutputFilter(index, url, "localaudio");
//     out->SetName("rtmp", index);
//     out->Start();
//     encoder->AddNext(out);
//     ...
//     encoder->RemoveNext(out); out->Stop(); delete out;
//
// Threads and locks: InputData runs on the audio encoder's thread, PopAudioFrame on the send loop,
// both under the mutex of m_audioQueue (a ZvPushPacketQueue). Start, Stop and the destructor run on
// the owner's thread; m_bAccepting is atomic and cleared before the send thread is stopped, so
// queueing ends first.
#include "framework/ZvFilter.h"
#include "output/ZvPushPacketQueue.h"

#include <QString>

#include <atomic>
#include <memory>

class ZvRtmpAudioSendThread;

class ZvRtmpAudioOutputFilter : public ZvFilter {
public:
    static constexpr size_t kAudioQueueLimit = 1000;

    // The index is not used beyond the owner's naming; the address is used whole.
    ZvRtmpAudioOutputFilter(int index, const QString& url, const QString& streamString);
    ~ZvRtmpAudioOutputFilter() override;  // stops a send thread still running

    int Start() override;
    int Stop() override;
    // Queues one AAC packet; always 0.
    int InputData(ZvFrameHolder& frame) override;
    ZvFrameHolder PopAudioFrame() override;
    bool IsAudioQueueEmpty() override;
    ZvFrameHolder PopVideoFrame() override { return ZvFrameHolder(); }
    bool IsVideoQueueEmpty() override { return true; }

    size_t AudioQueueSize();
    ZvRtmpAudioSendThread* SendThread() const { return m_pSendThread.get(); }

private:
    void StopSendThread();

    const QString m_strUrl;
    std::unique_ptr<ZvRtmpAudioSendThread> m_pSendThread;
    std::atomic<bool> m_bAccepting{false};
    ZvPushPacketQueue m_audioQueue;
    const QString m_strStreamString;
};
