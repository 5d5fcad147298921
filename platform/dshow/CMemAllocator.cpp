/*
 * Hands out a fixed set of reusable samples over preallocated buffers. Commit builds the set,
 * GetBuffer takes a sample from the free list, and the sample's last Release brings it back
 * through ReleaseBuffer. The committed flag and the count of samples out together decide when
 * memory may go: it is freed only when decommitted with none out, either in Decommit or on the
 * last return. Each sample out also holds a reference on the allocator.
 */
#include "platform/dshow/CMemAllocator.h"

#include "platform/dshow/CMediaType.h"

#include <new>

// The sample only borrows the buffer, which the allocator owns and frees.
CMediaSample::CMediaSample(CMemAllocator* allocator, BYTE* buffer, LONG size)
    : m_pAllocator(allocator), m_pBuffer(buffer), m_cbBuffer(size)
{
}

CMediaSample::~CMediaSample()
{
    DeleteMediaType(m_pMediaType);
}

HRESULT CMediaSample::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMediaSample) return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CMediaSample::AddRef()
{
    return ULONG(++m_cRef);
}

ULONG CMediaSample::Release()
{
    const long count = --m_cRef;
    // After this call the sample may already be reused by another thread or destroyed, so only the
    // local count is read.
    if (count == 0) m_pAllocator->ReleaseBuffer(this);
    return ULONG(count);
}

void CMediaSample::ResetProperties()
{
    // Samples are reused, so the previous holder's settings must not leak into the next use. The
    // old times may stay because GetTime refuses them while the valid flag is off.
    m_lActual = 0;
    m_bTimeValid = false;
    m_bSyncPoint = m_bPreroll = m_bDiscontinuity = false;
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
}

HRESULT CMediaSample::GetPointer(BYTE** buffer)
{
    if (!buffer) return E_POINTER;
    *buffer = m_pBuffer;
    return S_OK;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end)
{
    if (!start || !end) return E_POINTER;
    if (!m_bTimeValid) return ZvHr(0x80040249u); // VFW_E_SAMPLE_TIME_NOT_SET
    *start = m_tStart;
    *end = m_tEnd;
    return S_OK;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end)
{
    // A null start marks the sample as having no time; a null end gives it an end equal to its
    // start.
    if (!start) {
        m_bTimeValid = false;
        return S_OK;
    }
    m_tStart = *start;
    m_tEnd = end ? *end : *start;
    m_bTimeValid = true;
    return S_OK;
}

HRESULT CMediaSample::SetSyncPoint(BOOL sync)
{
    m_bSyncPoint = sync != 0;
    return S_OK;
}

HRESULT CMediaSample::SetPreroll(BOOL preroll)
{
    m_bPreroll = preroll != 0;
    return S_OK;
}

HRESULT CMediaSample::SetActualDataLength(LONG length)
{
    // The limit excludes the prefix: with a buffer size of 1000, a length of 1000 is accepted and
    // 1001 refused.
    if (length < 0 || length > m_cbBuffer) return ZvHr(0x8004020Du); // VFW_E_BUFFER_OVERFLOW
    m_lActual = length;
    return S_OK;
}

HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** type)
{
    if (!type) return E_POINTER;
    *type = nullptr;
    if (!m_pMediaType) return S_FALSE;
    *type = CreateMediaType(m_pMediaType);
    return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* type)
{
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
    if (!type) return S_OK;
    m_pMediaType = CreateMediaType(type);
    return m_pMediaType ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetDiscontinuity(BOOL discontinuity)
{
    m_bDiscontinuity = discontinuity != 0;
    return S_OK;
}

CMemAllocator::CMemAllocator() : CUnknown(nullptr) {}

// Samples that are out hold references, so none should be out when the count brings the allocator
// here.
CMemAllocator::~CMemAllocator() = default;

HRESULT CMemAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMemAllocator) return GetInterface(static_cast<IMemAllocator*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual)
{
    if (!request || !actual) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bCommitted || m_outstanding) return VFW_E_ALREADY_COMMITTED;
    const LONG align = request->cbAlign < 1 ? 1 : request->cbAlign;
    // A power of two shares no bits with the number below it: 8 & 7 is 0 and passes, while 6 & 5
    // is 4 and is refused. Values below 1 were already raised to 1.
    if (align & (align - 1)) return VFW_E_BADALIGN;
    if (request->cBuffers < 0 || request->cbBuffer < 0 || request->cbPrefix < 0) return E_INVALIDARG;
    m_props.cBuffers = request->cBuffers;
    m_props.cbBuffer = request->cbBuffer;
    m_props.cbAlign = align;
    m_props.cbPrefix = request->cbPrefix;
    m_bPropsSet = true;
    *actual = m_props;
    return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* props)
{
    if (!props) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    *props = m_props;
    return S_OK;
}

HRESULT CMemAllocator::Commit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bCommitted) return S_OK;
    if (!m_bPropsSet || m_props.cBuffers <= 0 || m_props.cbBuffer <= 0) return VFW_E_SIZENOTSET;
    // SetProperties is refused while samples are out, so the kept buffers still match the current
    // properties.
    if (!m_samples.empty()) {
        // Decommitted while samples were still out: the same buffers serve again.
        m_bCommitted = true;
        return S_OK;
    }
    m_samples.clear();
    m_buffers.clear();
    m_free.clear();
    for (LONG i = 0; i < m_props.cBuffers; ++i) {
        // The prefix lies in front of the data the sample points to. With cbBuffer 1000 and
        // cbPrefix 16, 1016 bytes are allocated and the sample starts at offset 16.
        std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size_t(m_props.cbBuffer) + size_t(m_props.cbPrefix)]);
        if (!buffer) {
            m_samples.clear();
            m_buffers.clear();
            m_free.clear();
            return E_OUTOFMEMORY;
        }
        m_samples.push_back(std::make_unique<CMediaSample>(this, buffer.get() + m_props.cbPrefix, m_props.cbBuffer));
        m_free.push_back(m_samples.back().get());
        m_buffers.push_back(std::move(buffer));
    }
    m_bCommitted = true;
    return S_OK;
}

HRESULT CMemAllocator::Decommit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bCommitted = false;
    FreeIfIdle();
    // Every waiter must wake, since each has to see the cleared flag and give up.
    m_freed.notify_all();
    return S_OK;
}

void CMemAllocator::FreeIfIdle()
{
    if (m_bCommitted || m_outstanding) return;
    // The free list holds raw pointers into m_samples, so both are emptied together.
    m_free.clear();
    m_samples.clear();
    m_buffers.clear();
}

HRESULT CMemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD)
{
    if (!sample) return E_POINTER;
    *sample = nullptr;
    CMediaSample* taken = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is rechecked after each wakeup, so a spurious wakeup or a sample taken by
        // another thread just resumes the wait.
        m_freed.wait(lock, [this] { return !m_bCommitted || !m_free.empty(); });
        if (!m_bCommitted) return VFW_E_NOT_COMMITTED;
        taken = m_free.back();
        m_free.pop_back();
        // Counted under the same lock as the removal, so a concurrent Decommit sees the sample as
        // out and keeps its memory.
        ++m_outstanding;
    }
    // The allocator lives while any of its samples is out.
    NonDelegatingAddRef();
    // The sample is off the free list and belongs to this thread alone, so it can be reset without
    // the lock.
    taken->ResetProperties();
    taken->m_cRef = 1;
    *sample = taken;
    return S_OK;
}

HRESULT CMemAllocator::ReleaseBuffer(IMediaSample* sample)
{
    if (!sample) return E_POINTER;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The cast requires a sample made by this allocator, and it must come back once per
        // GetBuffer, normally through its own Release.
        m_free.push_back(static_cast<CMediaSample*>(sample));
        --m_outstanding;
        FreeIfIdle();
        m_freed.notify_all();
    }
    // Matches the reference taken in GetBuffer. It may destroy the allocator, so it runs after the
    // mutex is unlocked and no member is touched afterwards.
    NonDelegatingRelease();
    return S_OK;
}
