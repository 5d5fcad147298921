#pragma once
// CHWEncoder: the interface of the hardware H.264 encoders that run on a thread (or a device) of
// their own — the Intel Quick Sync encoder and the AMD VCE plug-in's encoder. Raw pictures go in
// through InputFrame, encoded access units come out of GetOutput, in submission order.
//
// Life: Init, Start, any number of InputFrame / GetOutput, Stop. Stop ends the input: the pictures
// the encoder still holds are encoded and become output (GetOutput hands them out after Stop has
// returned) before the encoder comes to rest.
//
// Thread safety: InputFrame and GetOutput may run on two different threads at once (each queue
// has its own lock); Init, Start and Stop run on the owner's thread while neither runs.
#include "encoder/HWEncodeBuffer.h"

struct IntelEncodeParams;

class CHWEncoder {
public:
    virtual ~CHWEncoder() = default;
    virtual bool Init(const IntelEncodeParams& params) = 0;
    virtual bool Start() = 0;
    // Takes ownership of one raw picture.
    virtual void InputFrame(HWEncodeBufferPtr buffer) = 0;
    // The next encoded picture, null when none is ready.
    virtual HWEncodeBufferPtr GetOutput() = 0;
    virtual void Stop() = 0;
    virtual bool IsInitialized() = 0;
    virtual int GetInputCount() = 0;
    virtual int GetOutputCount() = 0;
};
