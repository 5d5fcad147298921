/*
 * Negotiates connections between pins and sets up the allocator that samples travel in. Connect
 * picks candidate types and hands each to AttemptConnection, which checks it and calls the other
 * pin's ReceiveConnection; each side then records its peer and runs CompleteConnect, where an
 * output pin settles the allocator. A failure on the way ends in BreakConnect, so overrides must
 * cope with a half-made connection and with repeated calls. Once connected, Active and Inactive
 * commit and decommit the allocator, and Deliver passes samples on.
 */
#include "platform/dshow/CBasePin.h"

#include "platform/com/ZvComPtr.h"
#include "platform/dshow/CBaseFilter.h"
#include "platform/dshow/CMemAllocator.h"

#include <cwchar>
#include <vector>

namespace {

// The pin's types as they are when the enumerator is made.
class CEnumMediaTypes : public CUnknown, public IEnumMediaTypes {
public:
    explicit CEnumMediaTypes(std::vector<CMediaType> types, size_t position = 0)
        : CUnknown(nullptr), m_types(std::move(types)), m_pos(position)
    {
    }
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IEnumMediaTypes) return GetInterface(static_cast<IEnumMediaTypes*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override
    {
        if (!types) return E_POINTER;
        ULONG n = 0;
        while (n < count && m_pos < m_types.size()) {
            // The caller owns each type returned and frees it with DeleteMediaType. If the
            // allocation fails, the position does not move, so the same type comes up again on the
            // next call.
            types[n] = CreateMediaType(&m_types[m_pos]);
            if (!types[n]) break;
            ++m_pos;
            ++n;
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        m_pos += count;
        if (m_pos > m_types.size()) {
            m_pos = m_types.size();
            return S_FALSE;
        }
        return S_OK;
    }
    HRESULT Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumMediaTypes** out) override
    {
        if (!out) return E_POINTER;
        // The copy gets its own list and the current position, so the two enumerators move on
        // independently.
        auto* copy = new CEnumMediaTypes(m_types, m_pos);
        return copy->NonDelegatingQueryInterface(IID_IEnumMediaTypes, reinterpret_cast<void**>(out));
    }

private:
    std::vector<CMediaType> m_types;
    size_t m_pos;
};

} // namespace

CBasePin::CBasePin(const wchar_t*, CBaseFilter* filter, CCritSec* lock, HRESULT*, const wchar_t* name,
                   PIN_DIRECTION dir)
    : CUnknown(nullptr), m_pFilter(filter), m_pLock(lock), m_name(name ? name : L""), m_dir(dir)
{
}

CBasePin::~CBasePin()
{
    if (m_Connected) m_Connected->Release();
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IPin) return GetInterface(static_cast<IPin*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// A pin is counted on its filter: it lives exactly as long as the filter.
ULONG CBasePin::NonDelegatingAddRef()
{
    return m_pFilter->AddRef();
}

ULONG CBasePin::NonDelegatingRelease()
{
    return m_pFilter->Release();
}

bool CBasePin::IsStopped() const
{
    return m_pFilter->State() == State_Stopped;
}

HRESULT CBasePin::GetMediaType(int, CMediaType*)
{
    // Not S_OK, so the loops in Connect and EnumMediaTypes end at once: a pin that does not
    // override this offers no types of its own.
    return E_UNEXPECTED;
}

HRESULT CBasePin::SetMediaType(const CMediaType* type)
{
    return m_mt.Set(*type);
}

HRESULT CBasePin::CheckConnect(IPin* pin)
{
    PIN_DIRECTION dir;
    const HRESULT hr = pin->QueryDirection(&dir);
    if (FAILED(hr)) return hr;
    // A connection needs one input and one output, so a peer with our own direction is refused.
    return dir == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin*)
{
    return S_OK;
}

HRESULT CBasePin::BreakConnect()
{
    return S_OK;
}

// Connect calls this with m_pLock held, the filter stopped and no peer. On failure m_Connected is
// null again, so the next candidate type can be tried.
HRESULT CBasePin::AttemptConnection(IPin* receiver, const CMediaType& type)
{
    HRESULT hr = CheckConnect(receiver);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    // Only S_OK accepts the type; a success code such as S_FALSE is a refusal here.
    if (CheckMediaType(&type) != S_OK) {
        BreakConnect();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    hr = SetMediaType(&type);
    // The receiver does its whole side, CompleteConnect included, before this pin has recorded its
    // peer.
    if (SUCCEEDED(hr)) hr = receiver->ReceiveConnection(this, &type);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    m_Connected = receiver;
    // For a CBasePin the reference counts on its filter, so two connected filters keep each other
    // alive until the pins are disconnected.
    receiver->AddRef();
    hr = CompleteConnect(receiver);
    if (FAILED(hr)) {
        // The receiver already regards itself as connected at this point, so it has to be told to
        // let go before our side is undone.
        receiver->Disconnect();
        m_Connected->Release();
        m_Connected = nullptr;
        BreakConnect();
    }
    return hr;
}

HRESULT CBasePin::Connect(IPin* receiver, const AM_MEDIA_TYPE* type)
{
    if (!receiver) return E_POINTER;
    CAutoLock lock(*m_pLock);
    if (m_Connected) return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped()) return VFW_E_NOT_STOPPED;

    const CMediaType wanted = type ? CMediaType(*type) : CMediaType();
    // A complete type is tried alone. Without one, or with a partial one, it only filters the
    // candidates below.
    if (type && !wanted.IsPartiallySpecified()) return AttemptConnection(receiver, wanted);

    HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
    // Our own types first, then the receiver's.
    CMediaType candidate;
    for (int i = 0; GetMediaType(i, &candidate) == S_OK; ++i) {
        if (!candidate.MatchesPartial(wanted)) continue;
        last = AttemptConnection(receiver, candidate);
        if (SUCCEEDED(last)) return last;
    }
    ZvComPtr<IEnumMediaTypes> theirs;
    if (SUCCEEDED(receiver->EnumMediaTypes(theirs.Put())) && theirs) {
        AM_MEDIA_TYPE* t = nullptr;
        while (theirs->Next(1, &t, nullptr) == S_OK) {
            // Copied first, because the enumerated type is freed before the attempt is made.
            const CMediaType c(*t);
            DeleteMediaType(t);
            if (!c.MatchesPartial(wanted)) continue;
            last = AttemptConnection(receiver, c);
            if (SUCCEEDED(last)) return last;
        }
    }
    // Having no candidate, or having the last one refused for its type, is reported as
    // VFW_E_CANNOT_CONNECT. Another error from the last attempt, such as E_NOINTERFACE from an
    // output pin's CheckConnect, is returned unchanged.
    return last == VFW_E_NO_ACCEPTABLE_TYPES || last == VFW_E_TYPE_NOT_ACCEPTED ? VFW_E_CANNOT_CONNECT : last;
}

// The receiver's half of AttemptConnection, with the same checks and the same order. It does not
// undo the connector's side; the connector does that itself when it sees the error.
HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type)
{
    if (!connector || !type) return E_POINTER;
    CAutoLock lock(*m_pLock);
    if (m_Connected) return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(connector);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    const CMediaType mt(*type);
    if (CheckMediaType(&mt) != S_OK) {
        BreakConnect();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    hr = SetMediaType(&mt);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    m_Connected = connector;
    connector->AddRef();
    hr = CompleteConnect(connector);
    if (FAILED(hr)) {
        m_Connected->Release();
        m_Connected = nullptr;
        BreakConnect();
    }
    return hr;
}

// Clears this end only; the peer keeps its own reference until its Disconnect is called.
HRESULT CBasePin::Disconnect()
{
    CAutoLock lock(*m_pLock);
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    if (!m_Connected) return S_FALSE;
    // Runs while m_Connected is still set, so an override can still reach the peer.
    BreakConnect();
    m_Connected->Release();
    m_Connected = nullptr;
    return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** out)
{
    if (!out) return E_POINTER;
    CAutoLock lock(*m_pLock);
    *out = m_Connected;
    if (!m_Connected) return VFW_E_NOT_CONNECTED;
    // The caller receives a reference of its own. When unconnected, *out has been set to null.
    m_Connected->AddRef();
    return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type)
{
    if (!type) return E_POINTER;
    CAutoLock lock(*m_pLock);
    if (!m_Connected) {
        // Zeroed so that the caller finds no stray pointers in the structure when it cleans up.
        std::memset(type, 0, sizeof *type);
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaType(type, &m_mt);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info)
{
    if (!info) return E_POINTER;
    // The caller must release pFilter.
    info->pFilter = m_pFilter;
    m_pFilter->AddRef();
    info->dir = m_dir;
    std::wcsncpy(info->achName, m_name.c_str(), 127);
    info->achName[127] = 0;
    return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* dir)
{
    if (!dir) return E_POINTER;
    *dir = m_dir;
    return S_OK;
}

HRESULT CBasePin::QueryId(wchar_t** id)
{
    if (!id) return E_POINTER;
    // Counts the terminator: the name In takes three characters, which is 12 bytes where wchar_t
    // has four. The caller frees the block with CoTaskMemFree.
    const size_t bytes = (m_name.size() + 1) * sizeof(wchar_t);
    *id = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (!*id) return E_OUTOFMEMORY;
    std::memcpy(*id, m_name.c_str(), bytes);
    return S_OK;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* type)
{
    if (!type) return E_POINTER;
    const CMediaType mt(*type);
    // Each answer other than S_OK, errors included, becomes S_FALSE.
    return CheckMediaType(&mt) == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** out)
{
    if (!out) return E_POINTER;
    std::vector<CMediaType> types;
    {
        CAutoLock lock(*m_pLock);
        CMediaType t;
        // The index runs from 0 until GetMediaType returns something other than S_OK, so a pin's
        // types must be numbered without gaps.
        for (int i = 0; GetMediaType(i, &t) == S_OK; ++i) types.push_back(t);
    }
    auto* e = new CEnumMediaTypes(std::move(types));
    return e->NonDelegatingQueryInterface(IID_IEnumMediaTypes, reinterpret_cast<void**>(out));
}

// ---- output pin

CBaseOutputPin::CBaseOutputPin(const wchar_t* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                               const wchar_t* name)
    : CBasePin(objectName, filter, lock, result, name, PINDIR_OUTPUT)
{
}

CBaseOutputPin::~CBaseOutputPin()
{
    // Within a destructor this reaches the version in this class, so a subclass with more to undo
    // must do it in its own destructor.
    BreakConnect();
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pin)
{
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr)) return hr;
    // Connect may check the same receiver once per candidate type, so a pointer left from before
    // is released first.
    if (m_pInputPin) m_pInputPin->Release();
    m_pInputPin = nullptr;
    // Samples are delivered through IMemInputPin, so a receiver without it cannot be connected.
    hr = pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_pInputPin));
    return FAILED(hr) ? E_NOINTERFACE : S_OK;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*)
{
    return DecideAllocator(m_pInputPin, &m_pAllocator);
}

// On success *allocator holds a reference that the caller owns; on failure it is null.
HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* input, IMemAllocator** allocator)
{
    if (!input) return E_POINTER;
    *allocator = nullptr;
    ALLOCATOR_PROPERTIES props{};
    // The result is not checked: an input pin that states no requirements leaves the zeros, and an
    // alignment of 0 is then raised to 1.
    input->GetAllocatorRequirements(&props);
    if (props.cbAlign == 0) props.cbAlign = 1;

    // The input pin's allocator first, then one of our own.
    HRESULT hr = input->GetAllocator(allocator);
    if (SUCCEEDED(hr) && *allocator) {
        // Sizing comes first, so the input pin is told of an allocator only once its buffers are
        // agreed. A failure in either step falls through to our own allocator.
        hr = DecideBufferSize(*allocator, &props);
        if (SUCCEEDED(hr)) hr = input->NotifyAllocator(*allocator, 0);
        if (SUCCEEDED(hr)) return S_OK;
        (*allocator)->Release();
        *allocator = nullptr;
    }
    auto* own = new CMemAllocator();
    own->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(allocator));
    hr = DecideBufferSize(*allocator, &props);
    if (SUCCEEDED(hr)) hr = input->NotifyAllocator(*allocator, 0);
    if (FAILED(hr)) {
        (*allocator)->Release();
        *allocator = nullptr;
    }
    return hr;
}

HRESULT CBaseOutputPin::BreakConnect()
{
    if (m_pAllocator) {
        // The input pin may hold a reference to the same allocator, so releasing ours need not end
        // it; it is decommitted explicitly.
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    if (m_pInputPin) {
        m_pInputPin->Release();
        m_pInputPin = nullptr;
    }
    return S_OK;
}

HRESULT CBaseOutputPin::Active()
{
    // Without the commit GetDeliveryBuffer has no buffers to hand out, so this must run before
    // streaming starts.
    return m_pAllocator ? m_pAllocator->Commit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::Inactive()
{
    // By the IMemAllocator contract this also wakes a thread blocked in GetBuffer, which lets a
    // streaming thread notice the stop.
    return m_pAllocator ? m_pAllocator->Decommit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                                          DWORD flags)
{
    // Read without the lock; this relies on Connect and Disconnect being refused unless the filter
    // is stopped.
    if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->GetBuffer(sample, start, end, flags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample)
{
    if (!m_pInputPin) return VFW_E_NOT_CONNECTED;
    // The receiver's answer goes back as it is, so the sender must look for S_FALSE as well as
    // errors; CBaseInputPin returns it while flushing.
    return m_pInputPin->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream()
{
    if (!m_Connected) return VFW_E_NOT_CONNECTED;
    return m_Connected->EndOfStream();
}

// ---- input pin

CBaseInputPin::CBaseInputPin(const wchar_t* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                             const wchar_t* name)
    : CBasePin(objectName, filter, lock, result, name, PINDIR_INPUT)
{
}

CBaseInputPin::~CBaseInputPin()
{
    if (m_pAllocator) m_pAllocator->Release();
}

HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMemInputPin) return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** out)
{
    if (!out) return E_POINTER;
    CAutoLock lock(*m_pLock);
    // Made on the first request and kept, so later calls give out the same allocator until
    // NotifyAllocator or BreakConnect replaces or drops it.
    if (!m_pAllocator) {
        auto* own = new CMemAllocator();
        own->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&m_pAllocator));
    }
    return GetInterface(m_pAllocator, reinterpret_cast<void**>(out));
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL)
{
    if (!allocator) return E_POINTER;
    CAutoLock lock(*m_pLock);
    // The new reference is taken before the old one is released, since both are the same object
    // when the output pin chose the allocator from GetAllocator.
    allocator->AddRef();
    if (m_pAllocator) m_pAllocator->Release();
    m_pAllocator = allocator;
    return S_OK;
}

// Only decides whether a sample may pass and does nothing with it. An override should call this
// first and go on only on S_OK.
HRESULT CBaseInputPin::Receive(IMediaSample* sample)
{
    if (!sample) return E_POINTER;
    if (IsStopped()) return VFW_E_WRONG_STATE;
    if (m_bFlushing) return S_FALSE;
    return S_OK;
}

HRESULT CBaseInputPin::BeginFlush()
{
    // From here Receive answers S_FALSE, until EndFlush or Inactive clears the flag.
    m_bFlushing = true;
    return S_OK;
}

HRESULT CBaseInputPin::EndFlush()
{
    m_bFlushing = false;
    return S_OK;
}

HRESULT CBaseInputPin::BreakConnect()
{
    if (m_pAllocator) {
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    return S_OK;
}

HRESULT CBaseInputPin::Inactive()
{
    // A flush still open at the stop must not turn samples away after the next start.
    m_bFlushing = false;
    // Having no allocator is no error here, unlike on the output pin.
    return m_pAllocator ? m_pAllocator->Decommit() : S_OK;
}
