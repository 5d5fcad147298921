/*
 * Runs one worker thread per output pin. Active commits the pin through its base class, creates
 * the thread and sends CMD_INIT, then CMD_PAUSE; ThreadProc answers them and enters
 * DoBufferProcessingLoop, which fills and delivers samples until a command arrives or the stream
 * ends. Inactive decommits, stops and joins. CallWorker waits for an answer, so each request the
 * thread takes with GetRequest needs exactly one Reply.
 */
#include "platform/dshow/CSource.h"

#include "platform/ZvSleep.h"

#include <algorithm>

CSource::CSource(const wchar_t* name, IUnknown* outer, REFCLSID clsid, HRESULT*)
    : CBaseFilter(name, outer, &m_cStateLock, clsid)
{
}

CSource::~CSource()
{
    // Each pin removes itself from the list in its destructor.
    while (!m_paStreams.empty()) delete m_paStreams.back();
}

int CSource::GetPinCount()
{
    CAutoLock lock(m_cStateLock);
    return int(m_paStreams.size());
}

CBasePin* CSource::GetPin(int n)
{
    CAutoLock lock(m_cStateLock);
    if (n < 0 || n >= int(m_paStreams.size())) return nullptr;
    return m_paStreams[size_t(n)];
}

HRESULT CSource::AddPin(CSourceStream* stream)
{
    CAutoLock lock(m_cStateLock);
    // Pins append themselves while being constructed, so construction order fixes the index GetPin
    // uses.
    m_paStreams.push_back(stream);
    return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* stream)
{
    CAutoLock lock(m_cStateLock);
    auto it = std::find(m_paStreams.begin(), m_paStreams.end(), stream);
    if (it == m_paStreams.end()) return S_FALSE;
    m_paStreams.erase(it);
    return S_OK;
}

CSourceStream::CSourceStream(const wchar_t* objectName, HRESULT* result, CSource* filter, const wchar_t* pinName)
    : CBaseOutputPin(objectName, filter, filter->pStateLock(), result, pinName), m_pFilter(filter)
{
    filter->AddPin(this);
}

CSourceStream::~CSourceStream()
{
    m_pFilter->RemovePin(this);
}

HRESULT CSourceStream::Active()
{
    CAutoLock lock(*m_pFilter->pStateLock());
    if (ThreadExists()) return S_FALSE;
    if (!IsConnected()) return S_OK; // nothing to stream to
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr)) return hr;
    if (!Create()) return E_FAIL;
    hr = HRESULT(CallWorker(CMD_INIT));
    if (FAILED(hr)) {
        // After a failed CMD_INIT the thread has already answered and is returning, so it is only
        // joined; a CMD_EXIT here would find nobody to answer it.
        Close();
        return hr;
    }
    return HRESULT(CallWorker(CMD_PAUSE));
}

HRESULT CSourceStream::Inactive()
{
    CAutoLock lock(*m_pFilter->pStateLock());
    if (!IsConnected()) return S_OK;
    // Decommitting first wakes a thread that waits for a buffer.
    const HRESULT hr = CBaseOutputPin::Inactive();
    if (ThreadExists()) {
        // The state lock is held while waiting for these answers, so code on the streaming thread,
        // such as FillBuffer, must not take that lock or both threads wait forever.
        CallWorker(CMD_STOP);
        CallWorker(CMD_EXIT);
        Close();
    }
    return hr;
}

HRESULT CSourceStream::CheckMediaType(const CMediaType* type)
{
    CMediaType mine;
    if (FAILED(GetMediaType(0, &mine))) return E_INVALIDARG;
    // Only an exact match with the pin's single offered type is accepted.
    return mine == *type ? S_OK : E_INVALIDARG;
}

HRESULT CSourceStream::GetMediaType(int position, CMediaType* type)
{
    if (position != 0) return position < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
    return type->Set(m_mt);
}

DWORD CSourceStream::ThreadProc()
{
    DWORD command;
    do {
        command = GetRequest();
        if (command != CMD_INIT) Reply(DWORD(E_UNEXPECTED));
    } while (command != CMD_INIT);

    const HRESULT created = OnThreadCreate();
    if (FAILED(created)) {
        // The cleanup hook runs even when OnThreadCreate failed, so an override must cope with a
        // half-finished setup.
        OnThreadDestroy();
        Reply(DWORD(created));
        return 1;
    }
    Reply(S_OK);

    for (;;) {
        command = GetRequest();
        switch (command) {
        case CMD_EXIT:
            OnThreadDestroy();
            Reply(S_OK);
            return 0;
        case CMD_PAUSE:
        case CMD_RUN:
            Reply(S_OK);
            DoBufferProcessingLoop();
            break;
        case CMD_STOP:
            Reply(S_OK);
            break;
        default:
            Reply(DWORD(E_NOTIMPL));
            break;
        }
    }
}

HRESULT CSourceStream::DoBufferProcessingLoop()
{
    OnThreadStartPlay();
    DWORD command = CMD_STOP;
    do {
        // CheckRequest only peeks. A CMD_STOP seen here ends the loop unanswered, and ThreadProc
        // then takes it with GetRequest and replies.
        while (!CheckRequest(&command)) {
            IMediaSample* sample = nullptr;
            if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0))) {
                // A decommitted allocator fails at once instead of blocking; the short sleep keeps
                // the thread from spinning until the stop command arrives.
                platform::Sleep(1);
                continue;
            }
            const HRESULT hr = FillBuffer(sample);
            if (hr == S_OK) {
                const HRESULT delivered = Deliver(sample);
                sample->Release();
                if (delivered != S_OK) return S_OK; // downstream refuses: wait for the next command
            } else {
                sample->Release();
                DeliverEndOfStream();
                return hr == S_FALSE ? S_OK : hr;
            }
        }
        // A pause or run request while streaming just gets its answer.
        if (command == CMD_RUN || command == CMD_PAUSE) {
            GetRequest();
            Reply(S_OK);
        }
    } while (command != CMD_STOP && command != CMD_EXIT);
    return S_FALSE;
}
