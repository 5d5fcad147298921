#pragma once
// ZvAudioRendererFilter: an audio renderer of the layer, playing 16-bit PCM (WAVEFORMATEX) on one
// sound output device given at creation. Leaving the stopped state opens the device (failing when it is
// gone), running starts playback, stopping closes it. Its one input pin, "Audio Input pin
// (rendered)", takes each sample in Receive and returns once the bytes are queued for the device,
// so the device's pace holds the upstream filter back. A device that goes away while playing
// fails every later Receive, and DeviceLost() tells the graph's owner (the layer has no graph
// events).
//
// Threads: state changes on the graph's control thread under m_lock; Receive on the upstream
// streaming thread (it takes no filter lock, only the sink's own); DeviceLost on any thread.
#include "platform/dshow/CBaseFilter.h"
#include "platform/dshow/CBasePin.h"
#include "platform/dshowgraph/ZvAudioDeviceSink.h"

#include <QAudioDeviceInfo>

#include <memory>

// {7D5A1C3E-2B44-4E7A-9C1D-0F6E8A3B5C21}: the class of the layer's sound-device renderers.
inline constexpr CLSID CLSID_ZvAudioRenderer{0x7D5A1C3E, 0x2B44, 0x4E7A, {0x9C, 0x1D, 0x0F, 0x6E, 0x8A, 0x3B, 0x5C, 0x21}};

class ZvAudioRendererFilter : public CBaseFilter {
public:
    // Creates a renderer for the device; hands out `riid` with one reference.
    static HRESULT Create(const QAudioDeviceInfo& device, REFIID riid, void** ppv);

    explicit ZvAudioRendererFilter(const QAudioDeviceInfo& device);
    ~ZvAudioRendererFilter() override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;

    // Plays the sample's data; false when the device is closed.
    bool Render(IMediaSample* sample);
    bool DeviceLost() const { return m_sink.IsLost(); }

private:
    class InputPin;
    CCritSec m_lock;
    const QAudioDeviceInfo m_device;
    int m_sampleRate = 48000;
    int m_channels = 2;
    ZvAudioDeviceSink m_sink;
    std::unique_ptr<InputPin> m_pin;
};
