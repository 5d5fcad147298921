/*
 * Translates the graph's format numbers for FFmpeg and checks a frame's length against its stated
 * size.
 */
#include "framework/ZvPixelFormat.h"

#include "framework/CFrameHolder.h"

extern "C" {
#include <libavutil/imgutils.h>
}

AVPixelFormat ZvToAvPixelFormat(int32_t format)
{
    switch (format) {
    case ZV_PIXFMT_YUV420P:
        return AV_PIX_FMT_YUV420P;
    case ZV_PIXFMT_YUYV422:
        return AV_PIX_FMT_YUYV422;
    case ZV_PIXFMT_BGRA:
        return AV_PIX_FMT_BGRA;
    default:
        return AV_PIX_FMT_NONE;
    }
}

bool ZvHoldsWholePicture(const CFrameHolder& frame, AVPixelFormat format)
{
    if (!frame.m_pData || frame.m_iWidth <= 0 || frame.m_iHeight <= 0 || format == AV_PIX_FMT_NONE)
        return false;
    // Alignment 1 means rows without padding: 4x2 in YUV420P needs 8 + 2 + 2 = 12 bytes. FFmpeg's
    // negative error codes fail the test below.
    const int needed = av_image_get_buffer_size(format, frame.m_iWidth, frame.m_iHeight, 1);
    return needed > 0 && frame.m_iLength >= needed;
}
