/*
 * Creates the filter together with its output pin and answers interface requests for both: stream
 * configuration, property set and pusher requests go to pin 0, the rest to the base class.
 */
#include "pcmsource/CVCam.h"

#include "pcmsource/CPcmOutputPin.h"
#include "pcmsource/PcmSourceSetup.h"

#include <new>

CUnknown* CVCam::NewInstance(IUnknown* outer, HRESULT* result)
{
    HRESULT hr = S_OK;
    auto* filter = new (std::nothrow) CVCam(outer, &hr);
    if (!filter) hr = E_OUTOFMEMORY;
    else if (FAILED(hr)) {
        // The constructor reports a failed pin through hr, so a non-null filter can still be
        // unusable and is deleted here.
        delete filter;
        filter = nullptr;
    }
    if (result) *result = hr;
    return filter;
}

CVCam::CVCam(IUnknown* outer, HRESULT* result) : CSource(nullptr, outer, CLSID_ZelvoPcmSource)
{
    // The pin adds itself to the filter; the base class owns and deletes it.
    auto* pin = new (std::nothrow) CPcmOutputPin(result, this);
    if (!pin && result) *result = E_OUTOFMEMORY;
}

HRESULT CVCam::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IAMStreamConfig || riid == IID_IKsPropertySet || riid == IID_IPcmPusher) {
        CBasePin* pin = GetPin(0);
        if (!pin) {
            if (ppv) *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return static_cast<CPcmOutputPin*>(pin)->QueryInterface(riid, ppv);
    }
    return CSource::QueryInterface(riid, ppv);
}

HRESULT CVCam::GetState(DWORD, FILTER_STATE* state)
{
    if (!state) return E_POINTER;
    *state = m_State.load();
    // VFW_S_CANT_CUE is a success code and the state is already written, so a caller testing with
    // FAILED still reads a valid paused state.
    return *state == State_Paused ? VFW_S_CANT_CUE : S_OK;
}

const AMOVIESETUP_FILTER* CVCam::GetSetupData()
{
    return &PcmSourceSetup::Filter();
}
