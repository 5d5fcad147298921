/*
 * Keeps the member filters, connects their pins and moves them together between stopped, paused
 * and running. Run, Pause and Stop go through ChangeState, which visits the filters in the order
 * given by DownstreamFirst. Connecting and reconnecting are allowed only while m_state is stopped.
 * m_lock covers the member list and the state, and the graph holds one reference on each member
 * from AddFilter until RemoveFilter.
 */
#include "platform/dshowgraph/ZvFilterGraph.h"

#include "platform/com/ZvComPtr.h"
#include "platform/dshow/CMediaType.h"
#include "platform/dshow/ZvFilterMapper.h"
#include "platform/dshowgraph/ZvCaptureGraphBuilder.h"

#include <algorithm>
#include <set>

namespace {

// Collects the pins before the caller acts on them, so disconnecting does not disturb a running
// enumeration. A filter that cannot be enumerated counts as having no pins.
std::vector<ZvComPtr<IPin>> PinsOf(IBaseFilter* filter)
{
    std::vector<ZvComPtr<IPin>> pins;
    ZvComPtr<IEnumPins> e;
    if (FAILED(filter->EnumPins(e.Put())) || !e) return pins;
    IPin* pin = nullptr;
    while (e->Next(1, &pin, nullptr) == S_OK) pins.emplace_back(pin);
    return pins;
}

// The filter that owns the pin connected to `pin`, or null.
ZvComPtr<IBaseFilter> PeerFilter(IPin* pin)
{
    ZvComPtr<IPin> peer;
    if (FAILED(pin->ConnectedTo(peer.Put())) || !peer) return {};
    PIN_INFO info{};
    if (FAILED(peer->QueryPinInfo(&info))) return {};
    // QueryPinInfo returns pFilter with a reference, which the returned pointer takes over.
    return ZvComPtr<IBaseFilter>(info.pFilter);
}

} // namespace

HRESULT ZvFilterGraph::Create(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* graph = new ZvFilterGraph();
    graph->NonDelegatingAddRef();
    const HRESULT hr = graph->NonDelegatingQueryInterface(riid, ppv);
    graph->NonDelegatingRelease();
    return hr;
}

ZvFilterGraph::ZvFilterGraph() : CUnknown(nullptr) {}

ZvFilterGraph::~ZvFilterGraph()
{
    // All filters stop before the first one is taken out, so none streams into a neighbour that is
    // being removed. Each removal below shrinks m_members, which ends the loop.
    Stop();
    while (!m_members.empty()) RemoveFilter(m_members.back().filter);
}

HRESULT ZvFilterGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IFilterGraph || riid == IID_IFilterGraph2)
        return GetInterface(static_cast<IFilterGraph2*>(this), ppv);
    if (riid == IID_IMediaControl) return GetInterface(static_cast<IMediaControl*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT ZvFilterGraph::AddFilter(IBaseFilter* filter, const wchar_t* name)
{
    if (!filter) return E_POINTER;
    CAutoLock lock(m_lock);
    std::wstring unique = name ? name : L"";
    // Tries numbered names until one is free: a third filter added as "Audio" finds "Audio" and
    // "Audio 2" taken and becomes "Audio 3".
    for (int n = 2; std::any_of(m_members.begin(), m_members.end(), [&](const Member& m) { return m.name == unique; });
         ++n)
        unique = std::wstring(name ? name : L"") + L" " + std::to_wstring(n);
    // Joining comes before the reference and the list entry, so a filter that refuses leaves the
    // graph unchanged.
    const HRESULT hr = filter->JoinFilterGraph(this, unique.c_str());
    if (FAILED(hr)) return hr;
    filter->AddRef();
    m_members.push_back({filter, unique});
    // A changed name is still a success, so callers must test with SUCCEEDED and not compare with
    // S_OK.
    return unique == (name ? name : L"") ? S_OK : ZvHr(0x00040231u); // VFW_S_DUPLICATE_NAME
}

void ZvFilterGraph::DisconnectAll(IBaseFilter* filter)
{
    for (auto& pin : PinsOf(filter)) {
        ZvComPtr<IPin> peer;
        if (SUCCEEDED(pin->ConnectedTo(peer.Put())) && peer) {
            // IPin::Disconnect releases only its own side, so both ends are told.
            peer->Disconnect();
            pin->Disconnect();
        }
    }
}

HRESULT ZvFilterGraph::RemoveFilter(IBaseFilter* filter)
{
    CAutoLock lock(m_lock);
    auto it = std::find_if(m_members.begin(), m_members.end(), [&](const Member& m) { return m.filter == filter; });
    if (it == m_members.end()) return VFW_E_NOT_FOUND;
    // The filter is stopped first because active pins may refuse to disconnect. The release comes
    // last, as it can destroy the filter.
    filter->Stop();
    DisconnectAll(filter);
    filter->JoinFilterGraph(nullptr, nullptr);
    m_members.erase(it);
    filter->Release();
    return S_OK;
}

HRESULT ZvFilterGraph::FindFilterByName(const wchar_t* name, IBaseFilter** out)
{
    if (!name || !out) return E_POINTER;
    *out = nullptr;
    CAutoLock lock(m_lock);
    // Compares with the name given by AddFilter, so a second "Audio" is found only as "Audio 2".
    for (const Member& m : m_members)
        if (m.name == name) return GetInterface(m.filter, reinterpret_cast<void**>(out));
    return VFW_E_NOT_FOUND;
}

HRESULT ZvFilterGraph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type)
{
    if (!output || !input) return E_POINTER;
    CAutoLock lock(m_lock);
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    return output->Connect(input, type);
}

HRESULT ZvFilterGraph::Reconnect(IPin* pin)
{
    return ReconnectEx(pin, nullptr);
}

HRESULT ZvFilterGraph::ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* type)
{
    if (!pin) return E_POINTER;
    CAutoLock lock(m_lock);
    if (m_state != State_Stopped) return VFW_E_WRONG_STATE;
    ZvComPtr<IPin> peer;
    if (FAILED(pin->ConnectedTo(peer.Put())) || !peer) return VFW_E_NOT_CONNECTED;
    PIN_DIRECTION dir;
    pin->QueryDirection(&dir);
    // Connect has to be called on the output pin, but the caller may pass either end.
    IPin* output = dir == PINDIR_OUTPUT ? pin : peer.Get();
    IPin* input = dir == PINDIR_OUTPUT ? peer.Get() : pin;
    CMediaType current;
    // The type is copied before disconnecting, since an unconnected pin no longer has one. If the
    // new connection fails, both pins stay unconnected.
    output->ConnectionMediaType(&current);
    output->Disconnect();
    input->Disconnect();
    return output->Connect(input, type ? type : &current);
}

HRESULT ZvFilterGraph::Disconnect(IPin* pin)
{
    if (!pin) return E_POINTER;
    CAutoLock lock(m_lock);
    // Frees this pin only; the caller has to disconnect the other end as well.
    return pin->Disconnect();
}

// Places a filter once all filters fed by its outputs are placed. For source, transform and
// renderer added in that order, the first pass places the renderer, the second the transform and
// the third the source. Receivers are thus ready before data arrives, and on stopping, a renderer
// releases a blocked Receive before the filters upstream are stopped.
std::vector<IBaseFilter*> ZvFilterGraph::DownstreamFirst()
{
    std::vector<IBaseFilter*> ordered;
    std::set<IBaseFilter*> placed;
    while (ordered.size() < m_members.size()) {
        bool progress = false;
        for (const Member& m : m_members) {
            if (placed.count(m.filter)) continue;
            bool ready = true;
            for (auto& pin : PinsOf(m.filter)) {
                PIN_DIRECTION dir;
                if (FAILED(pin->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) continue;
                ZvComPtr<IBaseFilter> next = PeerFilter(pin.Get());
                // A filter connected to itself is not held back by that link, or it could never
                // become ready.
                if (next && next.Get() != m.filter && !placed.count(next.Get())) ready = false;
            }
            if (ready) {
                ordered.push_back(m.filter);
                placed.insert(m.filter);
                progress = true;
            }
        }
        // A peer that is not a member of this graph is never placed either, so filters feeding it
        // also end up here.
        if (!progress) { // a cycle: take the rest as they are
            for (const Member& m : m_members)
                if (!placed.count(m.filter)) ordered.push_back(m.filter);
            break;
        }
    }
    return ordered;
}

HRESULT ZvFilterGraph::ChangeState(FILTER_STATE target)
{
    HRESULT result = S_OK;
    for (IBaseFilter* f : DownstreamFirst()) {
        HRESULT hr = S_OK;
        switch (target) {
        case State_Stopped: hr = f->Stop(); break;
        case State_Paused: hr = f->Pause(); break;
        case State_Running: hr = f->Run(0); break;
        }
        if (FAILED(hr)) {
            // Starting gives up at the first failure and leaves m_state as it was, with some
            // filters already changed, so Run and Pause follow with a stop. Stopping visits every
            // filter regardless, keeps the first error and still records the stopped state.
            if (target != State_Stopped) return hr;
            if (SUCCEEDED(result)) result = hr;
        }
    }
    m_state = target;
    return result;
}

HRESULT ZvFilterGraph::Run()
{
    CAutoLock lock(m_lock);
    // Every filter is paused before any runs, so a device that cannot be opened fails here, before
    // playback starts.
    if (m_state == State_Stopped) {
        const HRESULT hr = ChangeState(State_Paused);
        if (FAILED(hr)) {
            // The result of this stop is dropped so that the caller gets the error that caused it.
            ChangeState(State_Stopped);
            return hr;
        }
    }
    const HRESULT hr = ChangeState(State_Running);
    if (FAILED(hr)) ChangeState(State_Stopped);
    return hr;
}

HRESULT ZvFilterGraph::Pause()
{
    CAutoLock lock(m_lock);
    const HRESULT hr = ChangeState(State_Paused);
    if (FAILED(hr)) ChangeState(State_Stopped);
    return hr;
}

HRESULT ZvFilterGraph::Stop()
{
    CAutoLock lock(m_lock);
    return ChangeState(State_Stopped);
}

// The timeout is unused: the answer is the last state ChangeState completed.
HRESULT ZvFilterGraph::GetState(LONG, FILTER_STATE* state)
{
    if (!state) return E_POINTER;
    CAutoLock lock(m_lock);
    *state = m_state;
    return S_OK;
}

void ZvRegisterGraphClasses()
{
    ZvComRegisterBuiltinClass(CLSID_FilterGraph, &ZvFilterGraph::Create);
    ZvComRegisterBuiltinClass(CLSID_CaptureGraphBuilder2, &ZvCaptureGraphBuilder::Create);
    ZvRegisterFilterMapperClass();
}
