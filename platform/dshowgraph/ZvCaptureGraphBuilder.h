#pragma once
// ZvCaptureGraphBuilder: the capture graph builder (CLSID_CaptureGraphBuilder2) over a
// ZvFilterGraph. It finds a filter's pins by pin category (IKsPropertySet) and media type and
// renders a source's pin of a category straight into a sink's free input pin. The layer's pins
// have no stream control, so ControlStream schedules nothing: it only checks that the filter has a
// pin of the category (with both times MAXLONGLONG the request means "cancel any scheduled start
// and stop", which is what streaming without control already is).
//
// Threads: the graph's control thread.
#include "platform/com/ZvComPtr.h"
#include "platform/dshow/CUnknown.h"
#include "platform/dshow/ZvDShow.h"

class ZvCaptureGraphBuilder : public CUnknown, public ICaptureGraphBuilder2 {
public:
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);

    ZvCaptureGraphBuilder() : CUnknown(nullptr) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT SetFiltergraph(IFilterGraph* graph) override;
    HRESULT GetFiltergraph(IFilterGraph** graph) override;
    HRESULT RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* intermediate,
                         IBaseFilter* sink) override;
    HRESULT ControlStream(const GUID* category, const GUID* type, IBaseFilter* filter, REFERENCE_TIME* start,
                          REFERENCE_TIME* stop, WORD startCookie, WORD stopCookie) override;
    HRESULT FindPin(IUnknown* source, PIN_DIRECTION dir, const GUID* category, const GUID* type, BOOL unconnected,
                    int index, IPin** out) override;

private:
    HRESULT Connect(IPin* output, IBaseFilter* downstream);

    ZvComPtr<IFilterGraph> m_graph;
};

// Whether the pin reports `category` through IKsPropertySet.
bool ZvPinHasCategory(IPin* pin, const GUID& category);
