#pragma once
// ZvCachedScaler: the swscale step of the encoders' Scale -- a raw picture of the graph scaled
// (bicubic) to a given size in the encoder's pixel format. The context and the scaled picture are
// kept while the source's size and format and the scaled size stay the same, and dropped after a
// failure, so the next picture makes them again. The results tell the caller which failure to
// log, so each encoder logs under its own name.
//
// Threads: a scaler belongs to one thread at a time (the encoder's video worker).
#include "framework/CFrameHolder.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstdint>

struct SwsContext;

class ZvCachedScaler {
public:
    enum class Result {
        kDone,         // Planes() and Linesizes() hold the scaled picture
        kNoScaler,     // no context or no picture for this source and size
        kScaleFailed,  // the scaling failed
    };

    explicit ZvCachedScaler(AVPixelFormat target) : m_target(target) {}
    ~ZvCachedScaler();
    ZvCachedScaler(const ZvCachedScaler&) = delete;
    ZvCachedScaler& operator=(const ZvCachedScaler&) = delete;

    // Our pixel-format numbers are kept apart from FFmpeg's enum; the ones the graph produces are
    // mapped by name, anything else is taken in libavutil's numbering (AV_PIX_FMT_NONE when it
    // names no format there either).
    static AVPixelFormat SourceFormat(int32_t pixelFormat);

    // Scales `in`, whose bytes are in `format`, to width x height (both positive).
    Result Scale(const CFrameHolder& in, AVPixelFormat format, int32_t width, int32_t height);
    // The log line of a failed Scale.
    static const char* FailureText(Result result);
    uint8_t* const* Planes() const { return m_data; }
    const int* Linesizes() const { return m_linesize; }

    // Drops the context and the scaled picture.
    void Release();

private:
    const AVPixelFormat m_target;
    SwsContext* m_pSws = nullptr;
    int32_t m_iSwsFormat = -1;
    int32_t m_iSwsWidth = 0;
    int32_t m_iSwsHeight = 0;
    int32_t m_iScaledWidth = 0;
    int32_t m_iScaledHeight = 0;
    uint8_t* m_data[4] = {nullptr, nullptr, nullptr, nullptr};
    int m_linesize[4] = {0, 0, 0, 0};
};
