#pragma once
// ZvAudioEncoder: the audio-only encoder of the remote-guest link. It takes the link's PCM,
// converts it to its own rate and channel count, encodes AAC and sends every access unit to its
// next filters (the audio-only RTMP output) as soon as it is encoded: there is no video to wait
// for. Time stamps advance by whole access units, never back, and follow the input on only when
// it stays later than them by more than 200 ms for a few units, or by a little for about a second
// (the link's capture is burstier than the programme's; see AacTimestamps.h).
//
// Packets: media type audio, one AAC-LC access unit with its ADTS header, channels 2, the
// configured sample rate, the unit's time stamp.
//
// Threads and locks: InputData runs on the link's capture thread; Start, Stop, SetDrain and
// IsDrained on the GUI thread; encoding and delivery on the encoder's own thread, which Start
// creates and Stop joins. The queue guards itself and the drain count. Delivery holds the
// next-list mutex while the next filters run.
#include "core/ZvEncoderSetting.h"
#include "encoder/AacTimestamps.h"
#include "encoder/ZvEncoderInputQueue.h"
#include "encoder/ZvTimestampGenerator.h"
#include "framework/ZvFilter.h"

#include <atomic>
#include <memory>
#include <thread>

class FaacEncoder;
class FFmpegAudioResampler;

class ZvAudioEncoder : public ZvFilter {
public:
    static constexpr int kMaxQueuedFrames = 200;
    static constexpr int64_t kReanchorMs = 200;

    explicit ZvAudioEncoder(const ZvAudioEncoderParam& audio);
    ~ZvAudioEncoder() override;

    // Opens the AAC codec and starts the encoding thread, then registers the filter: 0. When the
    // codec does not open nothing runs, nothing is registered, and the result is -1.
    int Start() override;
    // Stops and joins the thread, leaves the registry, closes the codec.
    int Stop() override;
    // Queues a private copy of the frame: 0; -1 when not running or more than 200 frames wait.
    // Video frames are accepted and then ignored.
    int InputData(ZvFrameHolder& frame) override;
    void OutputData(ZvFrameHolder& packet) override;

    virtual bool IsDrained();
    virtual void SetDrain(bool drain);
    virtual bool IsRunning();
    virtual bool CheckReady() { return true; }

protected:
    virtual bool open();
    virtual void close();
    virtual int32_t processAudioFrame(ZvFrameHolder& frame);
    virtual int32_t resampleAudio(ZvFrameHolder& frame);
    // The encoding thread's loop.
    virtual void encoderLoop();

private:
    const ZvAudioEncoderParam m_audioParam;

    ZvEncoderInputQueue m_queue;

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
    bool m_bRegistered = false;  // GUI thread
    std::thread m_thread;

    // Encoding thread while running.
    std::unique_ptr<FaacEncoder> m_pAudioCodec;
    std::unique_ptr<FFmpegAudioResampler> m_pResampler;
    ZvTimestampGenerator m_timestamps;
    AacInputLateness m_aacLateness;  // with m_timestamps
    int64_t m_llSamplesFed = 0;  // samples per channel given to the codec since it opened
};
