#pragma once
// HWEncodeBuffer: one picture crossing a hardware encoder's queues — a raw I420 or NV12 picture on
// the way in, one encoded H.264 access unit on the way out. Whoever takes a buffer out of a queue
// owns it; the record owns its bytes.
#include <cstdint>
#include <memory>

struct HWEncodeBuffer {
    std::unique_ptr<uint8_t[]> data;
    int32_t length = 0;
    int64_t timestamp = 0;  // the programme's milliseconds, passed through the encoder unchanged
    int64_t frameType = 0;  // encoded pictures: the encoder's frame-type bits; 0 for raw pictures

    HWEncodeBuffer() = default;
    // A buffer holding a copy of `length` bytes.
    HWEncodeBuffer(const uint8_t* bytes, int32_t length, int64_t timestamp, int64_t frameType = 0);
};

using HWEncodeBufferPtr = std::unique_ptr<HWEncodeBuffer>;
