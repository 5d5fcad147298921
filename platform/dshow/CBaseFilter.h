#pragma once
// CBaseFilter: the base of the layer's filters. It keeps the filter's state (stopped, paused,
// running), the graph it joined and its name there, hands out its pins (GetPin/GetPinCount of
// the subclass) and moves its connected pins through the state changes: leaving the stopped state
// makes them Active, running calls their Run, stopping makes them Inactive.
//
// Setup data (GetSetupData) describes the filter for registration; IAMovieSetup registers it
// with that data in the store's filter category.
//
// Threads: state changes and pin queries run on the graph's control thread under the filter
// lock (m_pLock, given by the subclass). The state itself is atomic, so a streaming thread may
// read it (GetState) without the lock; the lock is never needed for that.
#include "platform/dshow/CUnknown.h"
#include "platform/dshow/ZvDShow.h"

#include <string>

class CBasePin;

class CBaseFilter : public CUnknown, public IBaseFilter, public IAMovieSetup {
public:
    CBaseFilter(const wchar_t* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid);
    ~CBaseFilter() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    virtual int GetPinCount() = 0;
    virtual CBasePin* GetPin(int n) = 0;
    virtual const AMOVIESETUP_FILTER* GetSetupData() { return nullptr; }

    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    HRESULT EnumPins(IEnumPins** out) override;
    HRESULT FindPin(const wchar_t* id, IPin** out) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, const wchar_t* name) override;

    HRESULT Register() override;
    HRESULT Unregister() override;

    FILTER_STATE State() const { return m_State.load(); }
    // The graph the filter joined (no reference held: the graph outlives its members).
    IFilterGraph* Graph() const { return m_pGraph; }
    // Asks the graph to reconnect a pin; VFW_E_NOT_IN_GRAPH outside a graph.
    HRESULT ReconnectPin(IPin* pin, const AM_MEDIA_TYPE* type);

protected:
    CCritSec* const m_pLock;
    std::atomic<FILTER_STATE> m_State{State_Stopped};
    REFERENCE_TIME m_tStart = 0;

private:
    const CLSID m_clsid;
    IFilterGraph* m_pGraph = nullptr;
    std::wstring m_name;
};
