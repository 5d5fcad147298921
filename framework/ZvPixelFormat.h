#pragma once
// The graph's pixel-format numbers (framework/CFrameHolder.h) as FFmpeg formats, and the check
// every picture reader makes before it touches a frame's data. Pure functions: any thread.
#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

class CFrameHolder;

// AV_PIX_FMT_NONE for numbers that are not one of the graph's named formats.
AVPixelFormat ZvToAvPixelFormat(int32_t format);

// Whether the frame's data holds a whole, tightly packed picture of its size in `format`
// (false for AV_PIX_FMT_NONE, empty data or a size that is not positive).
bool ZvHoldsWholePicture(const CFrameHolder& frame, AVPixelFormat format);
