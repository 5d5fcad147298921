#pragma once
// CPcmOutputPin: the PCM source filter's one output pin, "Capture Pin". It delivers 48000 Hz,
// 2-channel, 16-bit interleaved PCM in samples of 2000 bytes (about 10.4 ms), taken from the
// bytes pushed through IPcmPusher when more than 2000 wait, else silence. Sample times run on
// from 0 for the whole life of the pin, 104166 units per sample, across stops and restarts.
//
// Buffer rules (PushPcmData): a push that finds more than 96000 bytes (half a second) waiting
// empties the buffer and is itself lost; a push that does not fit the 1 MiB buffer is dropped
// whole; otherwise it is appended (the waiting bytes move to the buffer's start first when the
// tail has no room). A null pointer or a negative length stores nothing.
//
// Towards a graph it is an audio capture pin: IKsPropertySet reports PIN_CATEGORY_CAPTURE,
// IAMStreamConfig offers its one format, IAMBufferNegotiation accepts and ignores suggestions.
// It always asks for one buffer of 1 MiB, so the downstream filter paces it.
//
// Module-wide state: the first sample of the module's life waits until its filter runs (later
// samples and later filters do not); the time stamping of all pins is serialised.
//
// Threads: PushPcmData on any thread (m_bufferLock, held for one copy); FillBuffer on the
// streaming thread (m_bufferLock for one copy, then the module's stamping lock; never nested);
// the rest on the graph's control thread under the filter lock.
#include "pcmsource/IPcmPusher.h"
#include "platform/dshow/CSource.h"

#include <memory>
#include <mutex>

class CVCam;

class CPcmOutputPin : public CSourceStream,
                      public IAMStreamConfig,
                      public IKsPropertySet,
                      public IAMBufferNegotiation,
                      public IPcmPusher {
public:
    static constexpr int kCapacity = 1048576;
    static constexpr int kSampleBytes = 2000;
    static constexpr int kFlushThreshold = 96000;

    // *result becomes E_OUTOFMEMORY when the buffer cannot be allocated.
    CPcmOutputPin(HRESULT* result, CVCam* parent);
    ~CPcmOutputPin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // The one media type of the pin.
    static void FixedType(CMediaType* type);

    HRESULT FillBuffer(IMediaSample* sample) override;
    HRESULT OnThreadCreate() override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

    // IAMStreamConfig
    HRESULT SetFormat(AM_MEDIA_TYPE* type) override;
    HRESULT GetFormat(AM_MEDIA_TYPE** type) override;
    HRESULT GetNumberOfCapabilities(int* count, int* size) override;
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;
    // IKsPropertySet
    HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength) override;
    HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength,
                DWORD* returned) override;
    HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) override;
    // IAMBufferNegotiation
    HRESULT SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* props) override;
    HRESULT GetAllocatorProperties(ALLOCATOR_PROPERTIES* props) override;
    // IPcmPusher
    HRESULT PushPcmData(const BYTE* data, int length) override;

    bool BufferAllocated() const { return m_storage != nullptr; }

private:
    // Waits until the filter runs, the first time in the module's life; false when a command
    // (a stop) arrives first.
    bool WaitForFirstRun();

    REFERENCE_TIME m_rtNextStart = 0; // streaming thread
    CVCam* const m_pParent;

    std::mutex m_bufferLock;             // guards the four fields below
    std::unique_ptr<BYTE[]> m_storage;
    int m_capacity = 0;
    BYTE* m_read = nullptr;
    int m_count = 0;
};
