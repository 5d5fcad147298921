#pragma once
// ZvDeckLinkMutableVideoFrame: a picture made by ZvDeckLinkOutput::CreateVideoFrame
// for that card to show, with the ancillary data attached to it.
//
// Threads: filled by one thread at a time; the output reads it while a display of
// it runs.
#include "platform/ZvDeckLinkTypes.h"

#include <cstdint>
#include <memory>

class ZvDeckLinkVideoFrameAncillary;

class ZvDeckLinkMutableVideoFrame {
public:
    virtual ~ZvDeckLinkMutableVideoFrame() = default;

    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    // Bytes from the start of one row to the next.
    virtual int32_t GetRowBytes() = 0;
    virtual ZvDeckLinkPixelFormat GetPixelFormat() = 0;
    virtual uint32_t GetFlags() = 0;
    // The first byte of the top row: GetRowBytes() * GetHeight() writable bytes.
    virtual ZvDeckLinkResult GetBytes(void** buffer) = 0;
    // Attaches ancillary data (null: none); the frame keeps it (shared).
    virtual ZvDeckLinkResult SetAncillaryData(std::shared_ptr<ZvDeckLinkVideoFrameAncillary> ancillary) = 0;
};
