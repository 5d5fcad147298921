/*
 * Turns a picture into a BGRA one of the same size and reports the outcome through a result code.
 * A BGRA source is copied with its alpha forced opaque, while other formats go through a swscale
 * context. Both that context and the output frame are kept between calls, so a run of like
 * pictures reuses them, and calls on one converter must not overlap. The frame handed out is the
 * kept one: while a caller holds it, the next call makes another instead of overwriting it.
 */
#include "mixing/ZvBgraConverter.h"

#include "framework/ZvPixelFormat.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

ZvBgraConverter::~ZvBgraConverter()
{
    ReleaseScaler();
}

void ZvBgraConverter::ReleaseScaler()
{
    if (m_pSws)
        sws_freeContext(m_pSws);
    m_pSws = nullptr;
    m_iFormat = -1;
}

ZvFrameHolder ZvBgraConverter::Convert(const ZvFrameHolder& source, Result& result)
{
    result = Result::kSkipped;
    if (!source || !source->m_pData || source->m_iWidth <= 0 || source->m_iHeight <= 0)
        return {};
    const CFrameHolder& src = *source;
    const int32_t bytes = src.m_iWidth * src.m_iHeight * 4;

    // The output picture, kept from the last call while its buffer is large enough and nobody
    // else holds it (every byte is written below, so it is not cleared).
    if (!m_picture || m_picture.use_count() != 1 || m_iCapacity < bytes) {
        // Only the converter's own reference is replaced, so a picture still held elsewhere keeps
        // its pixels.
        m_picture = CreateFrameHolder();
        m_picture->m_iMediaType = ZV_MEDIA_VIDEO;
        m_picture->m_iPixelFormat = ZV_PIXFMT_BGRA;
        m_picture->m_iPictureKind = ZV_PICTURE_RGB32;
        m_picture->m_pData = new uint8_t[size_t(bytes) + 4096];
        // The spare 4096 bytes are not counted: after 1280x720 the capacity is 3686400, and
        // anything larger gets a new buffer.
        m_iCapacity = bytes;
    }
    CFrameHolder& dst = *m_picture;
    dst.m_iWidth = src.m_iWidth;
    dst.m_iHeight = src.m_iHeight;
    dst.m_iLength = bytes;
    dst.m_llChannel = src.m_llChannel;
    dst.m_uiTimestamp = src.m_uiTimestamp;

    const AVPixelFormat format = ZvToAvPixelFormat(src.m_iPixelFormat);
    if (format == AV_PIX_FMT_BGRA) {
        // Checked first, since the copy would otherwise read past the end of a short source.
        if (src.m_iLength < bytes) {
            result = Result::kScaleFailed;
            return {};
        }
        std::memcpy(dst.m_pData, src.m_pData, size_t(bytes));
        // Alpha is the fourth byte of each pixel (offsets 3, 7, 11 and so on).
        for (int32_t k = 3; k < bytes; k += 4)
            dst.m_pData[k] = 255;
        result = Result::kDone;
        return m_picture;
    }

    if (!m_pSws || src.m_iWidth != m_iWidth || src.m_iHeight != m_iHeight || src.m_iPixelFormat != m_iFormat) {
        ReleaseScaler();
        if (format != AV_PIX_FMT_NONE)
            m_pSws = sws_getCachedContext(nullptr, src.m_iWidth, src.m_iHeight, format, src.m_iWidth, src.m_iHeight,
                                          AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        // Recorded even when no context was made; the null context alone makes the next call try
        // again.
        m_iWidth = src.m_iWidth;
        m_iHeight = src.m_iHeight;
        m_iFormat = src.m_iPixelFormat;
    }
    if (!m_pSws) {
        result = Result::kNoScaler;
        return {};
    }
    // Same-size conversion leaves the last (width mod 8) pixels of each row to the caller: they
    // stay transparent black, so the picture-in-picture effect lets the output show there.
    std::memset(dst.m_pData, 0, size_t(bytes));
    const uint8_t* srcPlanes[4] = {nullptr, nullptr, nullptr, nullptr};
    int srcStrides[4] = {0, 0, 0, 0};
    uint8_t* dstPlanes[4] = {dst.m_pData, nullptr, nullptr, nullptr};
    int dstStrides[4] = {src.m_iWidth * 4, 0, 0, 0};
    // Alignment 1 means the source rows are taken as packed, without padding.
    bool ok = ZvHoldsWholePicture(src, format) &&
              av_image_fill_arrays(const_cast<uint8_t**>(srcPlanes), srcStrides, src.m_pData, format, src.m_iWidth,
                                   src.m_iHeight, 1) >= 0;
    if (ok)
        ok = sws_scale(m_pSws, srcPlanes, srcStrides, 0, src.m_iHeight, dstPlanes, dstStrides) > 0;
    if (!ok) {
        // After a failure the next call starts with a fresh context.
        ReleaseScaler();
        result = Result::kScaleFailed;
        return {};
    }
    result = Result::kDone;
    return m_picture;
}
