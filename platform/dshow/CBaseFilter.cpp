/*
 * Carries a filter through its states, lists its pins and registers it with the filter mapper.
 * Stop, Pause and Run walk the subclass's pins in index order, call the connected ones and then
 * store the new state, all under m_pLock. EnumPins hands out a snapshot, so later changes to the
 * pin set do not disturb an enumeration in progress.
 */
#include "platform/dshow/CBaseFilter.h"

#include "platform/com/ZvComPtr.h"
#include "platform/dshow/CBasePin.h"

#include <cwchar>
#include <vector>

namespace {

// A snapshot of a filter's pins, each with a reference.
class CEnumPins : public CUnknown, public IEnumPins {
public:
    explicit CEnumPins(std::vector<IPin*> pins, size_t position = 0)
        : CUnknown(nullptr), m_pins(std::move(pins)), m_pos(position)
    {
        // Each enumerator, clones included, takes its own references and gives them back in its
        // destructor. Since a CBasePin forwards its count to its filter, an open enumerator also
        // keeps the filter alive.
        for (IPin* p : m_pins) p->AddRef();
    }
    ~CEnumPins() override
    {
        for (IPin* p : m_pins) p->Release();
    }
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IEnumPins) return GetInterface(static_cast<IEnumPins*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override
    {
        if (!pins) return E_POINTER;
        ULONG n = 0;
        while (n < count && m_pos < m_pins.size()) {
            pins[n] = m_pins[m_pos++];
            pins[n++]->AddRef();
        }
        if (fetched) *fetched = n;
        // Fewer pins than asked for is S_FALSE, not an error. With three pins, Next(2) gives two
        // and S_OK, and a second Next(2) gives one and S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        m_pos += count;
        // Landing exactly on the end is still S_OK. With three pins and position 1, Skip(2)
        // succeeds at 3, while Skip(3) reaches 4, is pulled back to 3 and returns S_FALSE.
        if (m_pos > m_pins.size()) {
            m_pos = m_pins.size();
            return S_FALSE;
        }
        return S_OK;
    }
    HRESULT Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumPins** out) override
    {
        if (!out) return E_POINTER;
        auto* copy = new CEnumPins(m_pins, m_pos);
        return copy->NonDelegatingQueryInterface(IID_IEnumPins, reinterpret_cast<void**>(out));
    }

private:
    std::vector<IPin*> m_pins;
    size_t m_pos;
};

// The target must have room for 128 characters. wcsncpy writes no terminator when the name fills
// its limit, so the last one is set by hand.
void CopyName(wchar_t* target, const std::wstring& name)
{
    std::wcsncpy(target, name.c_str(), 127);
    target[127] = 0;
}

} // namespace

CBaseFilter::CBaseFilter(const wchar_t* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid)
    : CUnknown(outer), m_pLock(lock), m_clsid(clsid), m_name(name ? name : L"")
{
}

CBaseFilter::~CBaseFilter() = default;

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    // One pointer answers for all three, since IBaseFilter extends IMediaFilter, which extends
    // IPersist.
    if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist)
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    if (riid == IID_IAMovieSetup) return GetInterface(static_cast<IAMovieSetup*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

// A pin's failure does not end the walk: the remaining pins are still made inactive, the state
// still becomes stopped, and the first error is returned.
HRESULT CBaseFilter::Stop()
{
    CAutoLock lock(*m_pLock);
    HRESULT result = S_OK;
    if (m_State != State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                const HRESULT hr = pin->Inactive();
                if (FAILED(hr) && SUCCEEDED(result)) result = hr;
            }
        }
    }
    m_State = State_Stopped;
    return result;
}

HRESULT CBaseFilter::Pause()
{
    CAutoLock lock(*m_pLock);
    // Pins are made active only when leaving the stopped state; coming from running, only the
    // state changes. If a pin fails, the state is still stopped on return.
    if (m_State == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                const HRESULT hr = pin->Active();
                if (FAILED(hr)) return hr;
            }
        }
    }
    m_State = State_Paused;
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start)
{
    CAutoLock lock(*m_pLock);
    m_tStart = start;
    if (m_State == State_Stopped) {
        // Going through Pause makes the pins active before their Run is called. Pause takes
        // m_pLock again while it is held here, so the lock must allow the same thread to enter
        // twice.
        const HRESULT hr = Pause();
        if (FAILED(hr)) return hr;
    }
    if (m_State != State_Running) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                const HRESULT hr = pin->Run(start);
                if (FAILED(hr)) return hr;
            }
        }
    }
    m_State = State_Running;
    return S_OK;
}

// The timeout is ignored; the current state is returned at once.
HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state)
{
    if (!state) return E_POINTER;
    *state = m_State.load();
    return S_OK;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** out)
{
    if (!out) return E_POINTER;
    std::vector<IPin*> pins;
    {
        CAutoLock lock(*m_pLock);
        for (int i = 0; i < GetPinCount(); ++i)
            if (CBasePin* pin = GetPin(i)) pins.push_back(pin);
    }
    auto* e = new CEnumPins(std::move(pins));
    return e->NonDelegatingQueryInterface(IID_IEnumPins, reinterpret_cast<void**>(out));
}

// The id is compared with the pin's name, which is also what CBasePin::QueryId hands out, so an id
// from there finds its pin again.
HRESULT CBaseFilter::FindPin(const wchar_t* id, IPin** out)
{
    if (!id || !out) return E_POINTER;
    *out = nullptr;
    CAutoLock lock(*m_pLock);
    for (int i = 0; i < GetPinCount(); ++i) {
        CBasePin* pin = GetPin(i);
        if (pin && pin->Name() == id) return GetInterface(static_cast<IPin*>(pin), reinterpret_cast<void**>(out));
    }
    return VFW_E_NOT_FOUND;
}

// The caller must release pGraph when it is not null. Names longer than 127 characters are cut.
HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info)
{
    if (!info) return E_POINTER;
    CopyName(info->achName, m_name);
    info->pGraph = m_pGraph;
    if (m_pGraph) m_pGraph->AddRef();
    return S_OK;
}

// A null graph means the filter is leaving, and its name is cleared with it.
HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, const wchar_t* name)
{
    CAutoLock lock(*m_pLock);
    m_pGraph = graph;
    m_name = graph && name ? name : L"";
    return S_OK;
}

HRESULT CBaseFilter::ReconnectPin(IPin* pin, const AM_MEDIA_TYPE* type)
{
    if (!m_pGraph) return VFW_E_NOT_IN_GRAPH;
    ZvComPtr<IFilterGraph2> graph2;
    if (SUCCEEDED(m_pGraph->QueryInterface(IID_IFilterGraph2, graph2.PutVoid())))
        return graph2->ReconnectEx(pin, type);
    // Plain Reconnect has no type parameter, so with a graph that lacks IFilterGraph2 the
    // requested type is dropped.
    return m_pGraph->Reconnect(pin);
}

// Without setup data there is nothing to register, and the result is S_FALSE, which still passes
// SUCCEEDED.
HRESULT CBaseFilter::Register()
{
    const AMOVIESETUP_FILTER* setup = GetSetupData();
    if (!setup) return S_FALSE;
    ZvComPtr<IFilterMapper2> mapper;
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                  mapper.PutVoid());
    if (FAILED(hr)) return hr;
    const REGFILTER2 rf2{1, setup->dwMerit, setup->nPins, setup->lpPin};
    return mapper->RegisterFilter(*setup->clsID, setup->strName, nullptr, &CLSID_LegacyAmFilterCategory, nullptr,
                                  &rf2);
}

HRESULT CBaseFilter::Unregister()
{
    const AMOVIESETUP_FILTER* setup = GetSetupData();
    if (!setup) return S_FALSE;
    ZvComPtr<IFilterMapper2> mapper;
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                  mapper.PutVoid());
    if (FAILED(hr)) return hr;
    // Must name the same category and class id as Register, or the entry made there would not be
    // found.
    return mapper->UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, *setup->clsID);
}
