#pragma once
// ZvDeckLinkVideoInputFrame: one picture a DeckLink input delivers to its callback.
//
// The frame and its bytes belong to the card and are valid only while the
// callback that received it runs: copy what is needed before returning.
#include "platform/ZvDeckLinkTypes.h"

#include <cstdint>

class ZvDeckLinkVideoInputFrame {
public:
    virtual ~ZvDeckLinkVideoInputFrame() = default;

    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    // Bytes from the start of one row to the next.
    virtual int32_t GetRowBytes() = 0;
    virtual ZvDeckLinkPixelFormat GetPixelFormat() = 0;
    // kZvDeckLinkFrameHasNoInputSource and the card's other flags.
    virtual uint32_t GetFlags() = 0;
    // The first byte of the top row.
    virtual ZvDeckLinkResult GetBytes(void** buffer) = 0;
};
