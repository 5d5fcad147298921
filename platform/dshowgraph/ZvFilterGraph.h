#pragma once
// ZvFilterGraph: the program's filter graph (CLSID_FilterGraph). It holds filters by name,
// connects their pins directly (no intermediate filters are inserted), reconnects a pin on
// request, and moves all filters through stop, pause and run, downstream filters first so a
// renderer is ready before its source delivers and lets go of its buffers before its source
// stops. Removing a filter (and destroying the graph) stops it and breaks its connections.
//
// ZvRegisterGraphClasses makes the graph, the capture graph builder and the filter mapper
// creatable through CoCreateInstance.
//
// Threads: one control thread at a time (m_lock serialises all calls); filters stream on their
// own threads.
#include "platform/dshow/CUnknown.h"
#include "platform/dshow/ZvDShow.h"

#include <string>
#include <vector>

class ZvFilterGraph : public CUnknown, public IFilterGraph2, public IMediaControl {
public:
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);

    ZvFilterGraph();
    ~ZvFilterGraph() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IFilterGraph / IFilterGraph2
    HRESULT AddFilter(IBaseFilter* filter, const wchar_t* name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT FindFilterByName(const wchar_t* name, IBaseFilter** out) override;
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override;
    HRESULT Reconnect(IPin* pin) override;
    HRESULT Disconnect(IPin* pin) override;
    HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* type) override;
    // IMediaControl
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG timeoutMs, FILTER_STATE* state) override;

private:
    struct Member {
        IBaseFilter* filter; // with a reference
        std::wstring name;
    };
    // Filters ordered so that every filter comes before those upstream of it.
    std::vector<IBaseFilter*> DownstreamFirst();
    HRESULT ChangeState(FILTER_STATE target);
    static void DisconnectAll(IBaseFilter* filter);

    CCritSec m_lock;
    std::vector<Member> m_members;
    FILTER_STATE m_state = State_Stopped;
};

void ZvRegisterGraphClasses();
