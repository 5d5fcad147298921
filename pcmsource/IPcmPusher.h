#pragma once
// The interface through which a client hands PCM audio to the PCM source filter of the module
// "zelvo_pcm_source.ax", and the identifiers a client needs to create the filter. Clients include
// this header only; they load the module at run time and never link it.
//
// PushPcmData takes interleaved 48000 Hz, 2-channel, signed 16-bit PCM; see CPcmOutputPin for
// what the filter keeps of it.
#include "platform/com/ZvCom.h"

// {DCCF88EC-5A9B-444A-82D0-AE8D794B5438}
inline constexpr CLSID CLSID_ZelvoPcmSource{0xDCCF88EC, 0x5A9B, 0x444A, {0x82, 0xD0, 0xAE, 0x8D, 0x79, 0x4B, 0x54, 0x38}};
// {78689722-8051-48B4-9126-714CD250F18A}
inline constexpr IID IID_IPcmPusher{0x78689722, 0x8051, 0x48B4, {0x91, 0x26, 0x71, 0x4C, 0xD2, 0x50, 0xF1, 0x8A}};

struct IPcmPusher : IUnknown {
    // Appends `length` bytes at `data` to the filter's buffer (or drops them; see the filter).
    // S_OK; E_POINTER for null data and E_INVALIDARG for a negative length, which store nothing.
    virtual HRESULT PushPcmData(const BYTE* data, int length) = 0;
};

// The module's file name, as it lies in the program folder.
inline constexpr const char* kPcmSourceModuleFileName = "zelvo_pcm_source.ax";
