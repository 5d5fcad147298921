#pragma once
// ZvNvencEncoderFilter: the NVIDIA NVENC member of the encoder-filter family — H.264 with
// CNvEncoder, AAC with FaacEncoder. Created by the encoder factory for the NVENC type (3).
//
// Departures from the family behaviour of ZvEncoderFilter:
//  - Start opens the codecs first; when they do not open, nothing runs, nothing is registered and
//    the result is -1 (as on a machine without an NVIDIA card or driver).
//  - InputData queues private copies of video frames (no time-stamp check) while at most 150 MiB
//    of video wait, and of audio frames (time stamps must rise) while at most 1 MiB of audio wait;
//    other media types are refused.
//  - The video and audio workers wait on their events (10 ms) when idle; drain accounting counts
//    video only.
//  - Encoded pictures come back through the codec's output callback, inside encode on the video
//    worker. Every key packet leaves with the sequence and picture parameter sets in front: a key
//    picture that carries them renews the saved copy, one that does not gets the saved copy put
//    in front.
//  - Stop ends the codec's stream: the pictures still in its ring are delivered (with the AAC due
//    by them) before the codecs close.
//
// Threads and locks: InputData on the upstream thread; Start, Stop, SetDrain, IsDrained on the GUI
// thread; processVideoFrame and the callback's delivery on the video worker (and, for the tail,
// on the thread that calls Stop, after the workers have ended); processAudioFrame on the audio
// worker. m_videoMutex guards the video queue and the drain count, m_audioMutex the audio queue
// and the last audio time stamp; SetDrain and IsDrained take the video mutex only. The saved
// parameter sets are touched by the delivering thread only.
#include "encoder/ZvEncoderFilter.h"
#include "platform/NvidiaDriver.h"

#include <functional>
#include <memory>
#include <vector>

class CNvEncoder;

class ZvNvencEncoderFilter : public ZvEncoderFilter {
public:
    static constexpr uint64_t kMaxQueuedAudioBytes = 1048576;  // 1 MiB
    // Loads the driver's entry points: false when there is no driver.
    using DriverLoader = std::function<bool(platform::NvidiaDriverCalls&)>;

    ZvNvencEncoderFilter(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio,
                         DriverLoader loader = platform::LoadNvidiaDriver);
    ~ZvNvencEncoderFilter() override;

    int Start() override;
    int Stop() override;
    int InputData(ZvFrameHolder& frame) override;
    bool IsDrained() override;
    void SetDrain(bool drain) override;
    bool IsRunning() override;
    bool open() override;
    bool close() override;
    int32_t processVideoFrame(ZvFrameHolder& frame) override;

    // The parameter sets put in front of key pictures that lack them (delivering thread).
    const std::vector<uint8_t>& SavedParameterSets() const { return m_parameterSets; }

private:
    static int OnEncoded(uint8_t* data, int32_t length, int64_t pts, void* context);
    void DeliverEncoded(std::unique_ptr<uint8_t[]> data, int32_t length, int64_t pts);
    void VideoThread();
    void AudioThread();

    const DriverLoader m_loader;
    std::unique_ptr<CNvEncoder> m_pVideoCodec;

    std::mutex m_audioMutex;
    std::mutex m_videoMutex;
    ZvFrameQueue m_audioQueue;
    ZvFrameQueue m_videoQueue;
    platform::Event m_audioEvent;
    platform::Event m_videoEvent;
    int64_t m_llLastAudioTs = -1;
    bool m_bDrain = false;
    int32_t m_iVideoDrainCount = 0;

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bFlushingTail{false};
    bool m_bRegistered = false;  // GUI thread
    std::thread m_videoThread;
    std::thread m_audioThread;

    std::vector<uint8_t> m_parameterSets;
};
