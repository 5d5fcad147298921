/*
 * Feeds audio samples from the upstream filter into a ZvAudioDeviceSink. Pause opens the sink with
 * the rate and channel count of the agreed connection type, and Receive then hands each sample
 * through Render to the sink's blocking Write. Pausing and running decide whether the sink drains
 * its queue. Once the sink is closed, Write fails and the upstream filter sees VFW_E_WRONG_STATE.
 */
#include "platform/dshowgraph/ZvAudioRendererFilter.h"

class ZvAudioRendererFilter::InputPin : public CBaseInputPin {
public:
    InputPin(ZvAudioRendererFilter* filter, CCritSec* lock, HRESULT* result)
        : CBaseInputPin(nullptr, filter, lock, result, L"Audio Input pin (rendered)"), m_renderer(filter)
    {
    }

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        // The size is checked before the cast, since a shorter block would be read past its end.
        // The device is asked only when Pause opens it, so an accepted type can still fail there.
        if (type->majortype != MEDIATYPE_Audio || type->formattype != FORMAT_WaveFormatEx ||
            type->cbFormat < sizeof(WAVEFORMATEX))
            return VFW_E_TYPE_NOT_ACCEPTED;
        const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
        if (wfx->wFormatTag != WAVE_FORMAT_PCM || wfx->wBitsPerSample != 16 || wfx->nChannels < 1 ||
            wfx->nSamplesPerSec == 0)
            return VFW_E_TYPE_NOT_ACCEPTED;
        return S_OK;
    }

    HRESULT Receive(IMediaSample* sample) override
    {
        const HRESULT hr = CBaseInputPin::Receive(sample);
        if (hr != S_OK) return hr;
        return m_renderer->Render(sample) ? S_OK : VFW_E_WRONG_STATE;
    }

private:
    ZvAudioRendererFilter* const m_renderer;
};

HRESULT ZvAudioRendererFilter::Create(const QAudioDeviceInfo& device, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    auto* filter = new ZvAudioRendererFilter(device);
    // Held across the query: if riid is refused, the release below destroys the filter; if
    // granted, the caller's reference remains.
    filter->NonDelegatingAddRef();
    const HRESULT hr = filter->NonDelegatingQueryInterface(riid, ppv);
    filter->NonDelegatingRelease();
    return hr;
}

ZvAudioRendererFilter::ZvAudioRendererFilter(const QAudioDeviceInfo& device)
    : CBaseFilter(nullptr, nullptr, &m_lock, CLSID_ZvAudioRenderer), m_device(device)
{
    HRESULT hr = S_OK;
    m_pin = std::make_unique<InputPin>(this, &m_lock, &hr);
}

ZvAudioRendererFilter::~ZvAudioRendererFilter()
{
    m_sink.Close();
}

CBasePin* ZvAudioRendererFilter::GetPin(int n)
{
    return n == 0 ? m_pin.get() : nullptr;
}

HRESULT ZvAudioRendererFilter::Stop()
{
    // Closing first releases a Receive that waits for the device.
    m_sink.Close();
    return CBaseFilter::Stop();
}

HRESULT ZvAudioRendererFilter::Pause()
{
    CAutoLock lock(m_lock);
    // An unconnected renderer has no format to play, so it changes state without opening the
    // device.
    if (m_State == State_Stopped && m_pin->IsConnected()) {
        CMediaType type;
        m_pin->ConnectionMediaType(&type);
        const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
        if (wfx) {
            m_sampleRate = int(wfx->nSamplesPerSec);
            m_channels = wfx->nChannels;
        }
        if (!m_sink.Open(m_device, m_sampleRate, m_channels)) return E_FAIL;
    }
    // With playback off the queue takes at most 8192 bytes, about 43 ms at 48 kHz stereo, and then
    // Write blocks.
    m_sink.SetPlaying(false);
    return CBaseFilter::Pause();
}

HRESULT ZvAudioRendererFilter::Run(REFERENCE_TIME start)
{
    CAutoLock lock(m_lock);
    // Pause takes m_lock again on this thread, so the lock must be recursive.
    if (m_State == State_Stopped) {
        const HRESULT hr = Pause();
        if (FAILED(hr)) return hr;
    }
    m_sink.SetPlaying(true);
    return CBaseFilter::Run(start);
}

bool ZvAudioRendererFilter::Render(IMediaSample* sample)
{
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data))) return false;
    const LONG length = sample->GetActualDataLength();
    if (length <= 0) return true;
    return m_sink.Write(reinterpret_cast<const char*>(data), length);
}
