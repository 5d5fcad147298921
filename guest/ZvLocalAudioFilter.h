#pragma once
// ZvLocalAudioFilter: the push of one return feed (what a linked guest hears: the director or
// the studio microphone). It takes the feed mix's audio blocks, hands each to an AAC encoder
// (ZvAudioEncoder) once the millisecond clock has reached its time stamp, and the encoder feeds
// an audio-only RTMP output ("rtmp" with the push index, tag "localaudio") publishing to the
// feed's push address.
//
// Queue: at most kMaxQueuedFrames blocks wait; more are dropped until the pacing worker catches
// up. Frames that are not audio are ignored.
//
// Threads: Start and Stop on the owner's (GUI) thread. InputData on the feeding mix's clock
// thread. The pacing worker (10-ms cycles) hands blocks to the encoder holding m_mutex, which
// guards the queue. The encoder and the RTMP output run threads of their own.
#include "config/ZvEncoderSetting.h"
#include "framework/ZvFilter.h"

#include <QByteArray>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class ZvAudioEncoder;
class ZvRtmpAudioOutputFilter;

class ZvLocalAudioFilter : public ZvFilter {
public:
    static constexpr size_t kMaxQueuedFrames = 1000;
    static constexpr int kPaceMs = 10;

    ZvLocalAudioFilter(const ZvAudioEncoderParam& audio, const QByteArray& pushUrl, int pushIndex);
    ~ZvLocalAudioFilter() override;

    // Makes the encoder and the RTMP output (once), starts the worker, registers; 0.
    int Start() override;
    // Unregisters, ends the worker, stops and deletes the encoder and the RTMP output.
    int Stop() override;
    // Queues an audio block; 0.
    int InputData(ZvFrameHolder& frame) override;

    size_t QueuedFrames();
    const QByteArray& PushUrl() const { return m_pushUrl; }
    ZvRtmpAudioOutputFilter* Output() const { return m_output.get(); }

private:
    void Run();

    const ZvAudioEncoderParam m_audio;
    const QByteArray m_pushUrl;
    const int m_pushIndex;
    std::unique_ptr<ZvAudioEncoder> m_encoder;
    std::unique_ptr<ZvRtmpAudioOutputFilter> m_output;
    std::mutex m_mutex;
    std::deque<ZvFrameHolder> m_queue;
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};
