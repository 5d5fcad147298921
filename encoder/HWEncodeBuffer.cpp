/*
 * Builds a picture record by copying the caller's bytes, so the source can be reused afterwards.
 */
#include "encoder/HWEncodeBuffer.h"

#include <cstring>

// A length of zero or less is stored as 0 over a one-byte allocation.
HWEncodeBuffer::HWEncodeBuffer(const uint8_t* bytes, int32_t length, int64_t timestamp, int64_t frameType)
    : data(new uint8_t[length > 0 ? size_t(length) : 1])
    , length(length > 0 ? length : 0)
    , timestamp(timestamp)
    , frameType(frameType)
{
    if (this->length > 0 && bytes)
        memcpy(data.get(), bytes, size_t(this->length));
}
