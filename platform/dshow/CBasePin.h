#pragma once
// The pins of the layer's filters.
//
// CBasePin: connection and media-type agreement. An output pin's Connect tries the given type,
// else each of its own types (GetMediaType 0, 1, ...), else the receiver's, and keeps the first
// that both sides accept. Pins count their references on their filter (a pin lives as long as
// its filter), so handing out a pin keeps the filter alive.
// CBaseOutputPin: agrees an allocator with the input pin it connects to (the input pin's own, or
// a CMemAllocator) and sizes it through DecideBufferSize; commits it when the filter leaves the
// stopped state and decommits it when it stops; delivers samples to the input pin.
// CBaseInputPin: IMemInputPin for renderers; Receive refuses samples while the filter is stopped
// or the pin is flushing.
//
// Threads: connection and state calls run on the graph's control thread under the filter lock.
// Deliver and Receive run on the upstream filter's streaming thread.
#include "platform/dshow/CMediaType.h"
#include "platform/dshow/CUnknown.h"
#include "platform/dshow/ZvDShow.h"

#include <string>

class CBaseFilter;

class CBasePin : public CUnknown, public IPin {
public:
    CBasePin(const wchar_t* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result, const wchar_t* name,
             PIN_DIRECTION dir);
    ~CBasePin() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    // The subclass's media-type rules.
    virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
    virtual HRESULT GetMediaType(int position, CMediaType* type);
    virtual HRESULT SetMediaType(const CMediaType* type);
    virtual HRESULT CheckConnect(IPin* pin);
    virtual HRESULT CompleteConnect(IPin* receiver);
    virtual HRESULT BreakConnect();
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }
    virtual HRESULT Run(REFERENCE_TIME) { return S_OK; }

    HRESULT Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** out) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* dir) override;
    HRESULT QueryId(wchar_t** id) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** out) override;
    HRESULT EndOfStream() override { return S_OK; }
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }
    HRESULT NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

    bool IsConnected() const { return m_Connected != nullptr; }
    IPin* GetConnected() const { return m_Connected; }
    const std::wstring& Name() const { return m_name; }
    bool IsStopped() const;
    CBaseFilter* Filter() const { return m_pFilter; }

protected:
    HRESULT AttemptConnection(IPin* receiver, const CMediaType& type);

    CBaseFilter* const m_pFilter;
    CCritSec* const m_pLock;
    const std::wstring m_name;
    const PIN_DIRECTION m_dir;
    IPin* m_Connected = nullptr; // with a reference
    CMediaType m_mt;             // the pin's current (connection) type
};

class CBaseOutputPin : public CBasePin {
public:
    CBaseOutputPin(const wchar_t* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                   const wchar_t* name);
    ~CBaseOutputPin() override;

    // The subclass sizes the allocator (SetProperties) from the input pin's requirements.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
    virtual HRESULT DecideAllocator(IMemInputPin* input, IMemAllocator** allocator);

    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* receiver) override;
    HRESULT BreakConnect() override;
    HRESULT Active() override;
    HRESULT Inactive() override;

    HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags);
    HRESULT Deliver(IMediaSample* sample);
    HRESULT DeliverEndOfStream();

    // An output pin never receives these.
    HRESULT EndOfStream() override { return E_UNEXPECTED; }
    HRESULT BeginFlush() override { return E_UNEXPECTED; }
    HRESULT EndFlush() override { return E_UNEXPECTED; }

protected:
    IMemAllocator* m_pAllocator = nullptr; // with a reference, while connected
    IMemInputPin* m_pInputPin = nullptr;   // with a reference, while connected
};

class CBaseInputPin : public CBasePin, public IMemInputPin {
public:
    CBaseInputPin(const wchar_t* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                  const wchar_t* name);
    ~CBaseInputPin() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT GetAllocator(IMemAllocator** out) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    // S_OK when the sample may be processed; the subclass calls it first.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT ReceiveCanBlock() override { return S_OK; }
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT BreakConnect() override;
    HRESULT Inactive() override;

protected:
    IMemAllocator* m_pAllocator = nullptr; // with a reference
    std::atomic<bool> m_bFlushing{false};
};
