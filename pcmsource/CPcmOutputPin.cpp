/*
 * Turns PCM bytes pushed at irregular times into a steady stream of fixed-size, time-stamped
 * DirectShow samples. PushPcmData appends at the tail of a linear buffer and FillBuffer takes from
 * its head; a read pointer and a byte count, shared under one lock, describe what waits.
 * FillBuffer never waits for data, so a slow pusher yields silence and not a stalled graph. The
 * format negotiation methods all rest on the single type built by FixedType, which the constructor
 * must place in m_mt before CheckMediaType can accept a connection.
 */
#include "pcmsource/CPcmOutputPin.h"

#include "pcmsource/CVCam.h"
#include "pcmsource/PcmSourceModuleState.h"
#include "platform/ZvSleep.h"

#include <cstring>
#include <new>

namespace {
constexpr int kChannels = 2;
constexpr int kSampleRate = 48000;
constexpr int kBitsPerSample = 16;
// 2 channels * 16 bits / 8 = 4 bytes per sample frame, which makes 48000 * 4 = 192000 bytes per
// second.
constexpr int kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr int kAvgBytesPerSecond = kSampleRate * kBlockAlign;
} // namespace

CPcmOutputPin::CPcmOutputPin(HRESULT* result, CVCam* parent)
    : CSourceStream(nullptr, result, parent, L"Capture Pin"), m_pParent(parent)
{
    // The nothrow form turns a failed allocation into an HRESULT. The pin then exists with a null
    // m_storage, which PushPcmData checks for.
    m_storage.reset(new (std::nothrow) BYTE[kCapacity]);
    if (!m_storage) {
        if (result) *result = E_OUTOFMEMORY;
        return;
    }
    m_capacity = kCapacity;
    m_read = m_storage.get();
    m_count = 0;
    FixedType(&m_mt);
}

CPcmOutputPin::~CPcmOutputPin()
{
    // A push that is already copying finishes before its buffer is freed.
    std::lock_guard<std::mutex> lock(m_bufferLock);
    m_storage.reset();
    m_capacity = 0;
    m_read = nullptr;
    m_count = 0;
}

HRESULT CPcmOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    // With several COM bases, each cast picks the base subobject whose vtable matches the
    // requested interface.
    if (riid == IID_IAMStreamConfig) return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
    if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
    if (riid == IID_IAMBufferNegotiation) return GetInterface(static_cast<IAMBufferNegotiation*>(this), ppv);
    if (riid == IID_IPcmPusher) return GetInterface(static_cast<IPcmPusher*>(this), ppv);
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

void CPcmOutputPin::FixedType(CMediaType* type)
{
    CMediaType t;
    t.majortype = MEDIATYPE_Audio;
    t.subtype = MEDIASUBTYPE_PCM; // {format tag}-0000-0010-8000-00AA00389B71 with tag 1
    t.formattype = FORMAT_WaveFormatEx;
    t.bFixedSizeSamples = 1;
    t.bTemporalCompression = 0;
    t.lSampleSize = kBlockAlign;
    auto* wfx = reinterpret_cast<WAVEFORMATEX*>(t.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    // If the format block cannot be allocated, the type goes out without one; FillBuffer therefore
    // tests the block before reading it.
    if (wfx) {
        wfx->wFormatTag = WAVE_FORMAT_PCM;
        wfx->nChannels = kChannels;
        wfx->nSamplesPerSec = kSampleRate;
        wfx->nAvgBytesPerSec = kAvgBytesPerSecond;
        wfx->nBlockAlign = kBlockAlign;
        wfx->wBitsPerSample = kBitsPerSample;
        wfx->cbSize = 0;
    }
    type->Set(t);
}

// Polls the filter state about once a millisecond. While the graph is only paused, the first
// sample is held back here.
bool CPcmOutputPin::WaitForFirstRun()
{
    if (PcmSourceModuleState::FirstRunDone()) return true;
    for (;;) {
        FILTER_STATE state = State_Stopped;
        m_pParent->GetState(INFINITE, &state);
        if (state == State_Running) break;
        // A pending command is a stop (or exit): it must be able to end this thread.
        if (CheckRequest(nullptr)) return false;
        platform::Sleep(1);
    }
    PcmSourceModuleState::SetFirstRunDone();
    return true;
}

HRESULT CPcmOutputPin::FillBuffer(IMediaSample* sample)
{
    if (!sample) return E_POINTER;
    BYTE* data = nullptr;
    HRESULT hr = sample->GetPointer(&data);
    if (FAILED(hr)) return hr;
    if (sample->GetSize() < kSampleBytes) return E_UNEXPECTED;

    // Done before m_bufferLock is taken, so pushes are not blocked during the wait. S_FALSE is the
    // base class convention for ending the stream without delivering this sample.
    if (!WaitForFirstRun()) return S_FALSE;

    {
        std::lock_guard<std::mutex> lock(m_bufferLock);
        // Takes whole samples only, and leaves a remainder for later: 4100 waiting bytes give two
        // samples of sound, then the last 100 stay queued behind silence until more is pushed.
        if (m_count > kSampleBytes) {
            std::memcpy(data, m_read, kSampleBytes);
            m_read += kSampleBytes;
            m_count -= kSampleBytes;
        } else {
            std::memset(data, 0, kSampleBytes);
        }
    }

    std::lock_guard<std::mutex> stamping(PcmSourceModuleState::StampingLock());
    sample->SetActualDataLength(kSampleBytes);
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(m_mt.pbFormat);
    const DWORD avg = wfx && m_mt.cbFormat >= sizeof(WAVEFORMATEX) ? wfx->nAvgBytesPerSec : 0;
    // 2000 bytes * 10000000 units per second = 20000000000; divided by 192000 this gives 104166
    // units of 100 ns, the fraction cut off. Without a usable format block the duration is 0 and
    // the times stand still.
    const REFERENCE_TIME duration = avg ? REFERENCE_TIME(20000000000LL / avg) : 0;
    REFERENCE_TIME start = m_rtNextStart;
    REFERENCE_TIME end = start + duration;
    m_rtNextStart = end;
    sample->SetTime(&start, &end);
    sample->SetPreroll(0);
    sample->SetMediaType(nullptr);
    sample->SetDiscontinuity(0);
    hr = sample->SetSyncPoint(1);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CPcmOutputPin::OnThreadCreate()
{
    GetMediaType(0, &m_mt);
    return S_OK;
}

HRESULT CPcmOutputPin::GetMediaType(int position, CMediaType* type)
{
    // The position is tested before the pointer, so an enumeration past the one type ends normally
    // even with a null type.
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    if (!type) return E_POINTER;
    FixedType(type);
    return S_OK;
}

HRESULT CPcmOutputPin::CheckMediaType(const CMediaType* type)
{
    if (!type) return E_POINTER;
    // CMediaType equality includes the format block's bytes, so the same sound described by a
    // WAVEFORMATEXTENSIBLE is refused.
    return *type == m_mt ? S_OK : E_INVALIDARG;
}

HRESULT CPcmOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    if (!allocator || !request) return E_POINTER;
    request->cBuffers = 1;
    request->cbBuffer = kCapacity;
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(request, &actual);
    if (FAILED(hr)) return hr;
    // An allocator may grant less than was asked; a smaller buffer fails the connection.
    return actual.cbBuffer < kCapacity ? E_FAIL : S_OK;
}

// ---- IAMStreamConfig

HRESULT CPcmOutputPin::SetFormat(AM_MEDIA_TYPE* type)
{
    if (!type) return S_OK;
    const CMediaType wanted(*type);
    // The filter's state lock keeps the graph from changing state between the check and the
    // reconnect.
    CAutoLock lock(*m_pFilter->pStateLock());
    if (CheckMediaType(&wanted) != S_OK) return E_FAIL;
    // An accepted type equals the current one, so the copy changes nothing; it is left out so a
    // running streaming thread never sees the format block replaced.
    if (IsConnected()) m_pParent->ReconnectPin(this, nullptr);
    return S_OK;
}

// The caller owns the returned copy and frees it with DeleteMediaType.
HRESULT CPcmOutputPin::GetFormat(AM_MEDIA_TYPE** type)
{
    if (!type) return E_POINTER;
    *type = CreateMediaType(&m_mt);
    return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CPcmOutputPin::GetNumberOfCapabilities(int* count, int* size)
{
    if (!count || !size) return E_POINTER;
    *count = 1;
    *size = int(sizeof(AUDIO_STREAM_CONFIG_CAPS));
    return S_OK;
}

HRESULT CPcmOutputPin::GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps)
{
    if (index < 0) return E_INVALIDARG;
    if (index > 0) return S_FALSE;
    if (!caps) return E_POINTER;
    if (!type) return E_POINTER;
    // Built afresh and not read from m_mt, so the answer does not depend on the connection. The
    // caller owns the copy returned through `type`.
    CMediaType fixed;
    FixedType(&fixed);
    *type = CreateMediaType(&fixed);
    if (!*type) return E_OUTOFMEMORY;
    AUDIO_STREAM_CONFIG_CAPS c;
    std::memset(&c, 0, sizeof c);
    c.guid = MEDIATYPE_Audio;
    // Minimum equals maximum for channels, bits and rate, which tells the caller that nothing can
    // be varied.
    c.MinimumChannels = c.MaximumChannels = kChannels;
    c.ChannelsGranularity = 1;
    c.MinimumBitsPerSample = c.MaximumBitsPerSample = kBitsPerSample;
    c.BitsPerSampleGranularity = 16;
    c.MinimumSampleFrequency = c.MaximumSampleFrequency = kSampleRate;
    c.SampleFrequencyGranularity = 11025;
    std::memcpy(caps, &c, sizeof c);
    return S_OK;
}

// ---- IKsPropertySet

HRESULT CPcmOutputPin::Set(REFGUID, DWORD, void*, DWORD, void*, DWORD)
{
    return E_NOTIMPL;
}

HRESULT CPcmOutputPin::Get(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD dataLength, DWORD* returned)
{
    if (set != AMPROPSETID_Pin) return E_PROP_SET_UNSUPPORTED;
    if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
    // A null `data` with a valid `returned` is a size query. The size is also written when the
    // caller's buffer proves too short.
    if (!data && !returned) return E_POINTER;
    if (returned) *returned = sizeof(GUID);
    if (!data) return S_OK;
    if (dataLength < sizeof(GUID)) return E_UNEXPECTED;
    std::memcpy(data, &PIN_CATEGORY_CAPTURE, sizeof(GUID));
    return S_OK;
}

HRESULT CPcmOutputPin::QuerySupported(REFGUID set, DWORD id, DWORD* support)
{
    if (set != AMPROPSETID_Pin) return E_PROP_SET_UNSUPPORTED;
    if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
    if (support) *support = KSPROPERTY_SUPPORT_GET;
    return S_OK;
}

// ---- IAMBufferNegotiation: the pin always works with its one 1 MiB buffer.

HRESULT CPcmOutputPin::SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES*)
{
    return S_OK;
}

HRESULT CPcmOutputPin::GetAllocatorProperties(ALLOCATOR_PROPERTIES*)
{
    return S_OK;
}

// ---- IPcmPusher

HRESULT CPcmOutputPin::PushPcmData(const BYTE* data, int length)
{
    if (!data) return E_POINTER;
    if (length < 0) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_bufferLock);
    if (!m_storage) return S_OK;
    // Tested before the length, so even an empty push triggers it. Exactly 96000 waiting bytes
    // still pass; one frame more flushes.
    if (m_count > kFlushThreshold) {
        // The pusher ran more than half a second ahead: start again from the next push.
        m_count = 0;
        m_read = m_storage.get();
        return S_OK;
    }
    if (m_capacity - m_count < length) return S_OK; // does not fit: dropped whole
    const int used = int(m_read - m_storage.get());
    // Total room is enough, but perhaps not behind the waiting bytes. With 10000 bytes read, 90000
    // waiting and 950000 pushed, the tail has 948576 free, so the waiting bytes move to the front.
    // Source and target overlap there, hence memmove. At most 96000 bytes move, because of the
    // flush test above.
    if (m_capacity - used - m_count < length) {
        std::memmove(m_storage.get(), m_read, size_t(m_count));
        m_read = m_storage.get();
    }
    std::memcpy(m_read + m_count, data, size_t(length));
    m_count += length;
    return S_OK;
}
