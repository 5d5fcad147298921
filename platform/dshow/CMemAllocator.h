#pragma once
// CMemAllocator: the layer's sample allocator, with CMediaSample, its samples. Buffers are made
// at Commit and freed at Decommit (a buffer still held downstream is freed when it comes back).
// GetBuffer blocks until a sample is free: with one buffer, a source cannot fill the next sample
// before the renderer has released the last, so the renderer paces the source. Decommit wakes a
// blocked GetBuffer, which then fails with VFW_E_NOT_COMMITTED.
//
// Threads: every method may be called from any thread; m_mutex guards the allocator's state and
// the free list. A sample's own fields belong to whoever holds it.
#include "platform/dshow/CUnknown.h"
#include "platform/dshow/ZvDShow.h"

#include <condition_variable>
#include <memory>
#include <vector>

class CMemAllocator;

class CMediaSample : public IMediaSample {
public:
    CMediaSample(CMemAllocator* allocator, BYTE* buffer, LONG size);
    virtual ~CMediaSample();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override; // at zero the sample returns to its allocator

    HRESULT GetPointer(BYTE** buffer) override;
    LONG GetSize() override { return m_cbBuffer; }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    HRESULT IsSyncPoint() override { return m_bSyncPoint ? S_OK : S_FALSE; }
    HRESULT SetSyncPoint(BOOL sync) override;
    HRESULT IsPreroll() override { return m_bPreroll ? S_OK : S_FALSE; }
    HRESULT SetPreroll(BOOL preroll) override;
    LONG GetActualDataLength() override { return m_lActual; }
    HRESULT SetActualDataLength(LONG length) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE** type) override;
    HRESULT SetMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT IsDiscontinuity() override { return m_bDiscontinuity ? S_OK : S_FALSE; }
    HRESULT SetDiscontinuity(BOOL discontinuity) override;

private:
    friend class CMemAllocator;
    void ResetProperties();

    CMemAllocator* const m_pAllocator;
    BYTE* const m_pBuffer;
    const LONG m_cbBuffer;
    std::atomic<long> m_cRef{0};
    LONG m_lActual = 0;
    REFERENCE_TIME m_tStart = 0;
    REFERENCE_TIME m_tEnd = 0;
    bool m_bTimeValid = false;
    bool m_bSyncPoint = false;
    bool m_bPreroll = false;
    bool m_bDiscontinuity = false;
    AM_MEDIA_TYPE* m_pMediaType = nullptr; // owned
};

class CMemAllocator : public CUnknown, public IMemAllocator {
public:
    CMemAllocator();
    ~CMemAllocator() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Only while decommitted with no sample out: VFW_E_ALREADY_COMMITTED otherwise. Alignment
    // must be a power of two (at least 1).
    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags) override;
    HRESULT ReleaseBuffer(IMediaSample* sample) override;

private:
    void FreeIfIdle(); // m_mutex held

    std::mutex m_mutex;
    std::condition_variable m_freed;
    ALLOCATOR_PROPERTIES m_props{0, 0, 1, 0};
    bool m_bPropsSet = false;
    bool m_bCommitted = false;
    int m_outstanding = 0;
    std::vector<std::unique_ptr<BYTE[]>> m_buffers;
    std::vector<std::unique_ptr<CMediaSample>> m_samples;
    std::vector<CMediaSample*> m_free;
};

inline constexpr HRESULT VFW_E_ALREADY_COMMITTED = ZvHr(0x8004020Fu);
inline constexpr HRESULT VFW_E_BADALIGN = ZvHr(0x8004020Eu);
