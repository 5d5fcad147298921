/*
 * Answers capture graph requests by searching pins and joining them through the graph that was
 * set. RenderStream finds the source's output with FindPin and hands it to Connect, which finds a
 * free input downstream and asks the graph for the link. SetFiltergraph must therefore come before
 * RenderStream, while FindPin and ControlStream work without a graph.
 */
#include "platform/dshowgraph/ZvCaptureGraphBuilder.h"

#include "platform/dshow/CMediaType.h"

bool ZvPinHasCategory(IPin* pin, const GUID& category)
{
    // A pin without the property set counts as having no category, so it is passed over and is not
    // an error.
    ZvComPtr<IKsPropertySet> props;
    if (FAILED(pin->QueryInterface(IID_IKsPropertySet, props.PutVoid())) || !props) return false;
    GUID found{};
    DWORD returned = 0;
    if (FAILED(props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &found, sizeof found, &returned)))
        return false;
    // A shorter answer would leave part of found at zero, so only a full GUID is compared.
    return returned == sizeof found && found == category;
}

namespace {

bool PinOffersMajorType(IPin* pin, const GUID& major)
{
    ZvComPtr<IEnumMediaTypes> e;
    if (FAILED(pin->EnumMediaTypes(e.Put())) || !e) return false;
    AM_MEDIA_TYPE* t = nullptr;
    bool found = false;
    while (!found && e->Next(1, &t, nullptr) == S_OK) {
        found = t->majortype == major;
        // Each type handed out by Next is freed here, including the one that matches and ends the
        // loop.
        DeleteMediaType(t);
    }
    return found;
}

} // namespace

HRESULT ZvCaptureGraphBuilder::Create(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* builder = new ZvCaptureGraphBuilder();
    builder->NonDelegatingAddRef();
    const HRESULT hr = builder->NonDelegatingQueryInterface(riid, ppv);
    builder->NonDelegatingRelease();
    return hr;
}

HRESULT ZvCaptureGraphBuilder::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_ICaptureGraphBuilder2) return GetInterface(static_cast<ICaptureGraphBuilder2*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT ZvCaptureGraphBuilder::SetFiltergraph(IFilterGraph* graph)
{
    if (!graph) return E_POINTER;
    // Nothing resets m_graph, so a builder serves one graph for its whole life.
    if (m_graph) return E_UNEXPECTED; // a graph is already set
    m_graph = ZvComPtr<IFilterGraph>::Borrow(graph);
    return S_OK;
}

HRESULT ZvCaptureGraphBuilder::GetFiltergraph(IFilterGraph** graph)
{
    if (!graph) return E_POINTER;
    *graph = nullptr;
    if (!m_graph) return E_UNEXPECTED;
    return GetInterface(m_graph.Get(), reinterpret_cast<void**>(graph));
}

HRESULT ZvCaptureGraphBuilder::FindPin(IUnknown* source, PIN_DIRECTION dir, const GUID* category, const GUID* type,
                                       BOOL unconnected, int index, IPin** out)
{
    if (!source || !out) return E_POINTER;
    *out = nullptr;
    ZvComPtr<IBaseFilter> filter;
    if (FAILED(source->QueryInterface(IID_IBaseFilter, filter.PutVoid())) || !filter) {
        // A pin given as the source: it is its own answer when it fits.
        ZvComPtr<IPin> pin;
        if (FAILED(source->QueryInterface(IID_IPin, pin.PutVoid())) || !pin || index != 0) return E_FAIL;
        *out = pin.Detach();
        return S_OK;
    }
    ZvComPtr<IEnumPins> e;
    if (FAILED(filter->EnumPins(e.Put())) || !e) return E_FAIL;
    IPin* p = nullptr;
    int matches = 0;
    while (e->Next(1, &p, nullptr) == S_OK) {
        ZvComPtr<IPin> pin(p);
        PIN_DIRECTION d;
        if (FAILED(pin->QueryDirection(&d)) || d != dir) continue;
        if (category && !ZvPinHasCategory(pin.Get(), *category)) continue;
        // GUID_NULL means any type, the same as a null pointer. The pin matches when at least one
        // of its offered types has the major type.
        if (type && *type != GUID_NULL && !PinOffersMajorType(pin.Get(), *type)) continue;
        if (unconnected) {
            ZvComPtr<IPin> peer;
            if (SUCCEEDED(pin->ConnectedTo(peer.Put())) && peer) continue;
        }
        // The index counts only pins that passed every test above. With two inputs of which the
        // first is connected, index 0 and unconnected set give the second input.
        if (matches++ == index) {
            *out = pin.Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT ZvCaptureGraphBuilder::Connect(IPin* output, IBaseFilter* downstream)
{
    ZvComPtr<IPin> input;
    // Takes the first free input, whatever its category or type; the type is settled when the pins
    // connect.
    if (FAILED(FindPin(downstream, PINDIR_INPUT, nullptr, nullptr, 1, 0, input.Put()))) return VFW_E_CANNOT_CONNECT;
    const HRESULT hr = m_graph->ConnectDirect(output, input.Get(), nullptr);
    // Both type refusals become VFW_E_CANNOT_CONNECT. Other failures pass through, such as
    // VFW_E_NOT_STOPPED from a graph that is not stopped, and success codes are reduced to S_OK.
    return FAILED(hr) ? (hr == VFW_E_NO_ACCEPTABLE_TYPES || hr == VFW_E_TYPE_NOT_ACCEPTED ? VFW_E_CANNOT_CONNECT : hr)
                      : S_OK;
}

HRESULT ZvCaptureGraphBuilder::RenderStream(const GUID* category, const GUID* type, IUnknown* source,
                                            IBaseFilter* intermediate, IBaseFilter* sink)
{
    if (!m_graph) return E_UNEXPECTED;
    if (!source || !sink) return E_POINTER;
    ZvComPtr<IPin> output;
    // Category and type select only the source's pin. With an intermediate filter the chain goes
    // on from that filter's first free output, found without either of them.
    if (FAILED(FindPin(source, PINDIR_OUTPUT, category, type, 1, 0, output.Put()))) return E_FAIL;
    if (intermediate) {
        HRESULT hr = Connect(output.Get(), intermediate);
        if (FAILED(hr)) return hr;
        ZvComPtr<IPin> next;
        if (FAILED(FindPin(intermediate, PINDIR_OUTPUT, nullptr, nullptr, 1, 0, next.Put()))) return E_FAIL;
        return Connect(next.Get(), sink);
    }
    return Connect(output.Get(), sink);
}

HRESULT ZvCaptureGraphBuilder::ControlStream(const GUID* category, const GUID* type, IBaseFilter* filter,
                                             REFERENCE_TIME*, REFERENCE_TIME*, WORD, WORD)
{
    if (!filter) return E_POINTER;
    ZvComPtr<IPin> pin;
    // The pin may be connected or not: unlike RenderStream, this passes 0 for unconnected, because
    // a stream in use is the usual subject of the request.
    return SUCCEEDED(FindPin(filter, PINDIR_OUTPUT, category, type, 0, 0, pin.Put())) ? S_OK : E_FAIL;
}
