#pragma once
// ZvEncoderFilter: the base of the filters that turn the programme's raw pictures and PCM into
// H.264 and AAC packets for the outputs (live pushes, recordings). It sits behind the programme
// (or delay) filter, named "encode-" + the setting's name with index 1, and hands every packet to
// its next filters.
//
// The base owns the encode size, the I420 picture every raw picture is scaled into (Scale: fit
// inside the encode size keeping the aspect ratio, centred on black) and the family behaviour the
// software and Quick Sync members share:
//  - two input queues (audio, video), each drained by a worker thread of its own;
//  - a picture that carries its I420 form (m_i420Picture, a programme picture that is one
//    channel's picture unchanged) is queued in that form, so it is not converted back from BGRA;
//  - InputData accepts frames only while the filter runs, refuses pictures while more than
//    150 MiB of video wait (each picture counted as it was handed, in whatever form it waits) but
//    never sound on their account, and drops a frame whose time stamp does not rise (per media
//    type, compared wrap-safe in 32 bits; the last accepted stamps are forgotten at every Start);
//  - audio is converted to the encoder's rate and channel count, AAC-encoded and stamped by a
//    ZvTimestampGenerator that only moves forward: by whole access units, and on to the input's
//    time when the input stays later than the count (by more than 80 ms for a few units, or by
//    kAacGapMs or more for about a second: a jump, sound lost upstream; see AacTimestamps.h);
//  - each video packet goes out followed by every pending AAC packet whose time stamp is not
//    later than its own: outputs rely on this order.
// Members provide `open` (create and open their video codec, then call OpenAudioCodec) and
// `processVideoFrame` (Scale, encode, DeliverVideo).
//
// Pictures are stored first row first everywhere in the graph; they are read that way.
//
// Threads and locks:
//  - InputData runs on the upstream filter's thread; Start, Stop, SetDrain and IsDrained on the
//    GUI thread; DroppedPictures on any thread (an atomic count, so the upstream thread never
//    waits for whoever reads it); processAudioFrame on the audio worker; processVideoFrame,
//    Scale and the delivery on the video worker.
//  - m_audioMutex guards the audio queue's pops, m_iAudioDrainCount and m_llLastAudioTs;
//    m_videoMutex guards the byte check, the video queue's pops, m_iVideoDrainCount,
//    m_llLastVideoTs and m_llDrainMarkTs. Order: m_audioMutex before m_videoMutex.
//  - m_pendingMutex guards the pending AAC list (appended by the audio worker, emptied by the
//    video worker); it is a leaf lock.
//  - Delivery holds the next-list mutex while the next filters' InputData run, so RemoveOutput
//    returns only after the packet in flight: the removed output may then be deleted.
//  - Members must call Stop in their own destructor: the workers call their
//    virtual operations.
#include "core/ZvEncoderSetting.h"
#include "encoder/IAudioncoder.h"
#include "encoder/ZvCachedScaler.h"
#include "encoder/AacTimestamps.h"
#include "encoder/ZvTimestampGenerator.h"
#include "framework/ZvFilter.h"
#include "framework/ZvFrameQueue.h"
#include "platform/ZvEvent.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class FaacEncoder;
class FFmpegAudioResampler;
struct ZvEncodedVideo;

class ZvEncoderFilter : public ZvFilter {
public:
    static constexpr uint64_t kMaxQueuedVideoBytes = 157286400;  // 150 MiB
    static constexpr int64_t kAacReanchorMs = 80;
    // An idle worker sleeps on its event, which every frame queued and Stop signal; the time-out
    // only bounds a wait that nothing ends.
    static constexpr int kIdleWaitMs = 100;

    ZvEncoderFilter(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio);
    ~ZvEncoderFilter() override;

    // Opens the codecs and starts the workers, then registers the filter: 0. When a codec does
    // not open, nothing runs, nothing is registered, and the result is -1.
    int Start() override;
    // Refuses new frames, encodes what is queued, flushes the codecs (the pictures x264 holds
    // back, the AAC tail) and hands the last packets to the outputs, which must therefore still
    // be linked; then leaves the registry, joins the workers and closes the codecs.
    int Stop() override;
    // Queues one raw frame: 0 (also when it is dropped for a time stamp that does not rise);
    // -1 when refused (not running, or a picture while too much video waits).
    int InputData(ZvFrameHolder& frame) override;
    // Hands one packet to every next filter, under the next-list mutex.
    void OutputData(ZvFrameHolder& packet) override;

    // Drained: the frames queued when SetDrain(true) was called have been taken, and the newest
    // picture accepted by then has left as a packet (the codec holds some pictures back).
    virtual bool IsDrained();
    virtual void SetDrain(bool drain);
    virtual bool IsRunning();
    // Scales `in` into the I420 picture `out` (allocated when it has not picture-size bytes).
    // A picture that cannot be read or scaled leaves `out` as it was.
    virtual void Scale(const ZvFrameHolder& in, ZvFrameHolder& out);
    // An I420 picture of exactly the encode size, whole: encoded from its own bytes.
    bool IsEncodeSizeI420(const CFrameHolder& in) const;
    virtual bool CheckReady() { return true; }
    virtual bool open() = 0;
    // Deletes the codecs, resets the time stamps and empties the pending AAC list; true.
    virtual bool close();
    // 1 when a packet went out, 0 otherwise.
    virtual int32_t processVideoFrame(ZvFrameHolder& frame) = 0;
    virtual int32_t processAudioFrame(ZvFrameHolder& frame);
    // The end of the stream, on the video worker, once the AAC tail is pending: delivers the
    // pictures the video codec still holds (each with the AAC due by then). Members with a codec
    // that holds pictures back override it; members that send their tail when they close keep
    // this empty one.
    virtual void flushVideo() {}
    // Pictures the video codec holds back (video worker).
    virtual int32_t DelayedPictures() { return 0; }
    // The end of the stream, on the audio worker: the AAC codec's tail goes to the pending list.
    virtual void flushAudio();
    // Converts a PCM frame in place to the encoder's rate and channel count: 0 or -1.
    virtual int32_t resampleAudio(ZvFrameHolder& frame);
    virtual void encoderLoop() {}

    int32_t EncodeWidth() const { return m_iWidth; }
    int32_t EncodeHeight() const { return m_iHeight; }
    int32_t PictureSize() const { return m_iPictureSize; }
    int32_t EncoderType() const { return m_iEncoderType; }
    // Encoded AAC waiting for a video packet (any thread).
    int PendingAudioCount();
    // Pictures and sound frames queued and not yet taken by the workers (any thread).
    int PendingPictures();
    int PendingSound();
    // Pictures refused by every encoder filter of the process since it started, because too
    // much video waited (any thread). Only rises: the window polls it to tell the operator that
    // the outputs lose pictures.
    static uint64_t DroppedPictures();

protected:
    // Creates and opens the AAC codec from the audio record; logs and returns false on failure.
    bool OpenAudioCodec();
    // Sends the video packet of `encoded` and then the pending AAC packets due by its time. The AAC
    // loop ends early at a stop request unless `evenWhenStopping` (a tail flushed while closing).
    void DeliverVideo(const ZvEncodedVideo& encoded, bool evenWhenStopping = false);
    // Sends the pending AAC packets stamped no later than `*notLaterThan` (all with null), with
    // the same rule for a stop request.
    void DeliverPendingAudio(const uint32_t* notLaterThan, bool evenWhenStopping = false);
    void KeepPending(EncodedAudioFrameList& units);
    // Joins the workers (the stop flag must be set).
    void JoinWorkers();
    bool StopRequested() const { return m_bStop.load(); }
    // One picture refused for the queue's size: counted in DroppedPictures (any thread).
    static void CountDroppedPicture();

    ZvVideoEncoderParam m_videoParam;
    ZvAudioEncoderParam m_audioParam;
    const int32_t m_iWidth;
    const int32_t m_iHeight;
    const int32_t m_iChromaStride;
    const int32_t m_iLumaSize;
    const int32_t m_iPictureSize;
    const int32_t m_iEncoderType;
    ZvFrameHolder m_outputPicture;  // video worker only

private:
    void AudioWorker();
    void VideoWorker();
    bool ScaleFast(const CFrameHolder& in, CFrameHolder& out);

    ZvCachedScaler m_scaler{AV_PIX_FMT_YUV420P};  // video worker only

    std::mutex m_audioMutex;
    std::mutex m_videoMutex;
    ZvFrameQueue m_audioQueue;
    ZvFrameQueue m_videoQueue;
    platform::Event m_audioEvent;
    platform::Event m_videoEvent;
    int64_t m_llLastAudioTs = -1;
    int64_t m_llLastVideoTs = -1;
    bool m_bDrain = false;
    int32_t m_iAudioDrainCount = 0;
    int32_t m_iVideoDrainCount = 0;
    int64_t m_llDrainMarkTs = -1;                // newest picture accepted at SetDrain(true)
    std::atomic<int64_t> m_llLastSentVideoTs{-1};  // stamp of the last video packet delivered
    std::atomic<int64_t> m_llLastTakenVideoTs{-1}; // stamp of the last picture given to the codec
    std::atomic<int32_t> m_iCodecDelayed{0};       // pictures the codec held back after it

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bFinishing{false};       // Stop: encode what is queued, flush, end
    std::atomic<bool> m_bAudioFinished{false};   // the audio worker has flushed its codec
    std::atomic<bool> m_bRunning{false};
    bool m_bRegistered = false;  // GUI thread
    std::thread m_audioThread;
    std::thread m_videoThread;

    // Audio path (audio worker while running).
    std::unique_ptr<FaacEncoder> m_pAudioCodec;
    std::unique_ptr<FFmpegAudioResampler> m_pResampler;
    ZvTimestampGenerator m_timestamps;
    AacInputLateness m_aacLateness;  // with m_timestamps
    int64_t m_llSamplesFed = 0;  // samples per channel given to the AAC codec since it opened

    std::mutex m_pendingMutex;
    EncodedAudioFrameList m_pendingAudio;
    int64_t m_llPendingBytes = 0;

    static std::atomic<uint64_t> s_droppedPictures;
};
