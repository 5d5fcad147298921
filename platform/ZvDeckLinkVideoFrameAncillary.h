#pragma once
// ZvDeckLinkVideoFrameAncillary: the vertical-blanking lines of one output frame,
// made by ZvDeckLinkOutput::CreateAncillaryData. Each line is a buffer of
// GetRowBytes() bytes in GetPixelFormat() (the display mode's width), handed out
// by its line number as the display mode counts lines (from 1).
//
// Threads: filled by one thread at a time, before it is attached to a frame.
#include "platform/ZvDeckLinkTypes.h"

#include <cstdint>

class ZvDeckLinkVideoFrameAncillary {
public:
    virtual ~ZvDeckLinkVideoFrameAncillary() = default;

    virtual ZvDeckLinkPixelFormat GetPixelFormat() = 0;
    virtual ZvDeckLinkDisplayMode GetDisplayMode() = 0;
    // Bytes of one line buffer.
    virtual int32_t GetRowBytes() = 0;
    // The buffer of a line of the vertical blanking; a failure for any other line.
    virtual ZvDeckLinkResult GetBufferForVerticalBlankingLine(uint32_t lineNumber, void** buffer) = 0;
};
