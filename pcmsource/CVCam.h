#pragma once
// CVCam: the PCM source filter. A source filter with exactly one output pin, CPcmOutputPin, that
// streams the PCM pushed through IPcmPusher as a live 48 kHz stereo 16-bit audio stream.
//
// Its IBaseFilter's QueryInterface passes requests for IAMStreamConfig, IKsPropertySet and
// IPcmPusher on to the pin, so a client holding the filter reaches the pin's interfaces; its
// non-delegating query (what an aggregating object and the class factory use) is the base
// class's alone. GetState never waits and says VFW_S_CANT_CUE while paused (a live source has
// nothing to cue).
//
// Threads: see CSource; GetState may be called from the pin's streaming thread.
#include "platform/dshow/CSource.h"

class CPcmOutputPin;

class CVCam : public CSource {
public:
    // The class factory's creation function; null (and *result set) when the filter could not be
    // made.
    static CUnknown* NewInstance(IUnknown* outer, HRESULT* result);

    CVCam(IUnknown* outer, HRESULT* result);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    const AMOVIESETUP_FILTER* GetSetupData() override;
};
