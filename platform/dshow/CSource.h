#pragma once
// CSource and CSourceStream: a source filter whose output pins each run a streaming thread.
// While the filter is paused or running, the thread asks the pin for one filled sample after the
// other (FillBuffer) and delivers it downstream; delivery blocks as long as the downstream filter
// holds the allocator's buffers, so the renderer sets the pace. A FillBuffer result of S_FALSE
// ends the stream (end of stream goes downstream), an error ends it too.
//
// Threads: the graph's control thread changes states (Active starts the thread, Inactive stops
// and joins it); FillBuffer runs on the streaming thread. The filter's state lock
// (m_cStateLock) serialises state changes and pin bookkeeping.
#include "platform/dshow/CAMThread.h"
#include "platform/dshow/CBaseFilter.h"
#include "platform/dshow/CBasePin.h"

#include <vector>

class CSourceStream;

class CSource : public CBaseFilter {
public:
    CSource(const wchar_t* name, IUnknown* outer, REFCLSID clsid, HRESULT* result = nullptr);
    ~CSource() override; // deletes the pins

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    // Called by CSourceStream's constructor and destructor.
    HRESULT AddPin(CSourceStream* stream);
    HRESULT RemovePin(CSourceStream* stream);

    CCritSec* pStateLock() { return &m_cStateLock; }

protected:
    CCritSec m_cStateLock;
    std::vector<CSourceStream*> m_paStreams; // owned
};

class CSourceStream : public CAMThread, public CBaseOutputPin {
public:
    enum Command : DWORD { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };

    CSourceStream(const wchar_t* objectName, HRESULT* result, CSource* filter, const wchar_t* pinName);
    ~CSourceStream() override;

    // Fills one sample; S_OK delivers it, S_FALSE ends the stream, an error ends it too.
    virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }
    virtual HRESULT OnThreadStartPlay() { return S_OK; }

    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;

protected:
    DWORD ThreadProc() override;
    virtual HRESULT DoBufferProcessingLoop();

    CSource* const m_pFilter;
};
