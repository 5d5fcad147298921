#pragma once
// ZvPhysicalAudioDeviceFilter: a filter that captures the sound of one audio input
// device of the machine (a microphone, a line input, the monitor of a sound
// output), chosen by its name as the device catalogue lists it, and pushes every
// block the device delivers to its next filters as an audio frame. The main
// window's audio recording and the guest-link microphone rows use it.
//
// The device is asked for 48 kHz stereo 16-bit in blocks of about 23 ms; the
// frames carry the format the device connected with (44100 Hz when it tells no
// rate, 2 channels when it tells none). A device that is missing or refuses the
// connection leaves the filter silent: Start still returns 0, and the filter is
// registered only when its capture runs.
//
//   ZvPhysicalAudioDeviceFilter mic(103, "Monitor of Null Output", 0);
//   mic.SetName("mixapp", 103); mic.AddNext(&recorder); mic.Start(); ... mic.Stop();
//
// Threads: Start, Stop and the destructor on the owner's thread (the GUI thread).
// Frames are made on the capture thread, stamped by the device's sample count
// (ZvCaptureSoundClock: a burst after the thread waited keeps its times), and
// delivered while the next-list mutex is held (an unlink returns only after the
// delivery in progress); the running flag, an atomic, gates them. InputData
// ignores what it is given.
#include "framework/ZvFilter.h"
#include "input/ZvCaptureSoundClock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class ZvCaptureReader;
struct AVFrame;

class ZvPhysicalAudioDeviceFilter : public ZvFilter {
public:
    // deviceName: the catalogue name of the device (UTF-8). The option is kept only
    // for a device whose name contains "[IN]".
    ZvPhysicalAudioDeviceFilter(int32_t channel, const std::string& deviceName, int32_t option);
    ~ZvPhysicalAudioDeviceFilter() override;

    // Opens the device and starts capturing; registers the filter when that worked.
    // Returns 0 in every case.
    int Start() override;
    // When running: stops the capture and unregisters. Otherwise nothing.
    int Stop() override;
    // The filter is a source: what it is given is ignored.
    int InputData(ZvFrameHolder& frame) override;

    bool IsRunning() const { return m_bRunning.load(); }
    // The connected format (0 before a successful Start).
    int32_t SampleRate() const { return m_iSampleRate; }
    int32_t SampleBits() const { return m_iSampleBits; }
    int32_t Channels() const { return m_iChannels; }
    int32_t Option() const { return m_iOption; }
    const std::string& DeviceName() const { return m_strDeviceName; }

private:
    void SampleCB(const AVFrame* block);

    std::unique_ptr<ZvCaptureReader> m_reader;
    std::unique_ptr<ZvCaptureSoundClock> m_clock;  // the reading thread's, made before it starts
    int m_iClockReopens = 0;                       // the reader's Reopens when the count began
    int32_t m_iSampleRate = 0;
    int32_t m_iSampleBits = 0;
    int32_t m_iChannels = 0;
    std::string m_strDeviceName;
    std::atomic<bool> m_bRunning{false};
    int32_t m_iOption = 0;
    const int32_t m_iChannel;
};
