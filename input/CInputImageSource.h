#pragma once
// CInputImageSource: shows one picture file (PNG, JPEG, GIF, anything FFmpeg
// decodes) on its channel (source type 0).
//
// The picture is decoded once into premultiplied BGRA (the last picture of the
// file, so an animation shows its last frame). Every 40 ms a repeat thread hands
// it to the channel's input filter, stamped with the millisecond clock, while the
// channel's player holds 500 ms of video or less, together with silent audio
// blocks of 1024 samples (48 kHz stereo 16-bit) at the pace of the clock, so the
// channel's audio clock keeps running. Each pass hands on a fresh frame holding
// the picture; frames already handed on are never changed.
//
// Usage (normally through CZVInputSourceInterface with m_iSourceType = 0):
//   ZvInputSourceInfo info; info.m_iSourceType = ZV_SOURCE_IMAGE; info.m_uiIndex = 1;
//   info.m_strPath = path; info.m_pInputFilter = input; info.m_pPlayerFilter = player;
//   CZVInputSourceInterface source(info); source.StartService(); ... source.StopService();
//
// Threads: the repeat thread (owned) is started by StartService and joined by
// StopService or the destructor; it calls InputData of the input filter and
// GetVideoQueueSpan of the player. The owner's thread calls StartService,
// StopService and the getters. m_pictureMutex guards m_picture, which the repeat
// thread replaces while a load that found no picture is retried.
#include "framework/ZvFrameQueue.h"
#include "input/ZVInputSource.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class CInputImageSource : public ZVInputSource {
public:
    static constexpr int kPassMs = 40;
    static constexpr uint32_t kMaxPlayerVideoMs = 500;
    static constexpr int kSilentBlockSamples = 1024;

    explicit CInputImageSource(const ZvInputSourceInfo& info);
    ~CInputImageSource() override;

    // Loads the picture and starts the repeat thread; nothing when the file cannot
    // be opened or the thread already runs.
    void StartService() override;
    void StopService() override;
    // Loads the picture: 0 when the file opened with a picture decoder (even if no
    // picture came out yet: the repeat thread then tries again), else -1.
    int32_t Open() override;
    // Nothing: the picture stays until the source is destroyed.
    int32_t Close() override;
    // A picture was read from the file (a file that gives none is read again while the source
    // runs, and counts as not opened until it gives one).
    bool IsOpened() override { return Picture() != nullptr; }
    int32_t GetWidth() override;  // the picture's, 0 without one
    int32_t GetHeight() override;
    int32_t GetQueueSize() override; // 0

private:
    // Decodes the file; replaces m_picture with its last picture. False when the
    // file cannot be opened, has no video stream or no decoder.
    bool LoadPicture();
    void RepeatLoop();
    void SendSilence(uint32_t now);
    void Deliver(ZvFrameHolder& frame);
    ZvFrameHolder Picture();

    std::mutex m_pictureMutex;
    ZvFrameHolder m_picture;  // guarded by m_pictureMutex; never handed on itself
    ZvFrameQueue m_frames;    // never filled
    std::atomic<bool> m_bStop{false};
    std::thread m_repeatThread;
    // Repeat thread only.
    bool m_bAudioStarted = false;
    uint32_t m_uiAudioStart = 0;    // clock at the first pass
    int64_t m_llSamplesSent = 0;    // silent samples handed on since then
};
