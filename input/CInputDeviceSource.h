#pragma once
// CInputDeviceSource: a camera or capture card on a channel (source type 1),
// optionally with a separate audio capture device.
//
// It looks its devices up in the device catalogue (ZvDShowDeviceDiscovery) by the
// descriptor's names, hands a ZvCaptureConfig to a ZvSampleGrabber, and forwards
// what the grabber delivers into the channel's input filter: sound at once, on the
// capture thread; pictures through a queue of at most 31 that a pump thread
// empties, one picture every 5 ms. A device that cannot be opened leaves the
// source open and silent.
//
// Usage (normally through CZVInputSourceInterface with m_iSourceType = 1):
//   info.m_iSourceType = ZV_SOURCE_DEVICE; info.m_strPath = "HD Pro Webcam C920";
//   info.m_strAudioDevice = "USB Microphone"; info.m_strVideoFormat = "自动";
//   info.m_strCaptureOption = "自动"; info.m_iFrameRate = 25;
//   CZVInputSourceInterface source(info); source.StartService(); ... source.StopService();
//
// Threads: the owner's thread calls StartService, StopService and the setters and
// getters; the grabber's capture threads call OnCapturedFrame; the pump thread
// (owned, started by StartService, joined by StopService) calls the input filter.
// The queue has its own mutex; the size, sound-format and deinterlace fields are
// atomics written by one thread and read by others.
#include "framework/ZvFrameQueue.h"
#include "input/ZVInputSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class ZvSampleGrabber;

class CInputDeviceSource : public ZVInputSource {
public:
    static constexpr int32_t kMaxQueuedPictures = 31;
    static constexpr int kPumpMs = 5;

    explicit CInputDeviceSource(const ZvInputSourceInfo& info);
    ~CInputDeviceSource() override;

    // Opens the devices, then starts the pump thread (once).
    void StartService() override;
    // Stops and joins the pump thread, then closes the devices.
    void StopService() override;
    // Builds the capture configuration and starts a grabber; always 0.
    int32_t Open() override;
    int32_t Close() override;
    int32_t GetWidth() override;  // 0 until the first picture has been pumped
    int32_t GetHeight() override;
    int32_t GetQueueSize() override;
    void SetDeinterlace(bool bDeinterlace) override;
    int32_t GetSampleRate() override; // of the latest sound block; 0 before
    int32_t GetChannels() override;

    // The grabber's entry: sound goes to the input filter at once, a picture into
    // the queue (dropped when 31 already wait). Returns 0.
    int OnCapturedFrame(ZvFrameHolder frame);

    // The running grabber, for inspection; null when closed.
    ZvSampleGrabber* Grabber() const { return m_pGrabber.get(); }

private:
    void PumpLoop();
    void Deliver(ZvFrameHolder& frame);

    ZvFrameQueue m_videoQueue;
    const int32_t m_iChannel;
    std::unique_ptr<ZvSampleGrabber> m_pGrabber;
    std::thread m_pumpThread;
    std::atomic<bool> m_bDeinterlace;
    std::atomic<bool> m_bStop{false};
    std::atomic<int32_t> m_iWidth{0};
    std::atomic<int32_t> m_iHeight{0};
    std::atomic<int32_t> m_iSampleRate{0};
    std::atomic<int32_t> m_iChannels{0};
};
