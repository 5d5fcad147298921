#pragma once
// ZvBgraConverter: turns a channel's picture into BGRA of its own size with opaque alpha, the
// form the picture-in-picture effect draws small pictures from. A BGRA picture is copied with its
// alpha set; any other of the graph's formats goes through swscale (fast bilinear).
//
// swscale's same-size conversion leaves the last (width mod 8) pixels of each row unwritten;
// they come out transparent black (the output buffer is cleared before each conversion).
//
// The converter keeps its scaler (for the last source geometry) and its output picture and reuses
// both, so a steady stream of pictures costs no allocation: the picture Convert returns is the
// converter's own and stays valid until the next call. It must not be handed on to other filters.
//
// Threads: one thread at a time (a mixer's send thread).
#include "framework/CFrameHolder.h"

#include <cstdint>

struct SwsContext;

class ZvBgraConverter {
public:
    enum class Result {
        kDone,
        kSkipped,     // an empty picture or one without data: nothing to convert
        kNoScaler,    // no scaler for the picture's format or size
        kScaleFailed, // the scaler failed (also a picture whose data is shorter than its size)
    };

    // Bytes kept free behind a converted picture for swscale's vector stores.
    static constexpr size_t kScalerSlack = 256;

    ZvBgraConverter() = default;
    ~ZvBgraConverter();
    ZvBgraConverter(const ZvBgraConverter&) = delete;
    ZvBgraConverter& operator=(const ZvBgraConverter&) = delete;

    // The converted picture (the source's size, channel and time stamp; BGRA, kind 4), or empty
    // unless kDone.
    ZvFrameHolder Convert(const ZvFrameHolder& source, Result& result);

private:
    void ReleaseScaler();

    SwsContext* m_pSws = nullptr;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iFormat = -1;
    ZvFrameHolder m_picture; // reused while its buffer is large enough
    int32_t m_iCapacity = 0; // bytes of m_picture's buffer
};
