/*
 * Scales raw pictures with libswscale into a buffer it owns. Scale rebuilds the context and the
 * buffer together when the source or the output size changes, and calls Release on a failure so
 * that no half-built state is reused.
 */
#include "encoder/ZvCachedScaler.h"

#include "framework/ZvPixelFormat.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <iterator>

ZvCachedScaler::~ZvCachedScaler()
{
    Release();
}

AVPixelFormat ZvCachedScaler::SourceFormat(int32_t pixelFormat)
{
    const AVPixelFormat named = ZvToAvPixelFormat(pixelFormat);
    if (named != AV_PIX_FMT_NONE)
        return named;
    return av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat)) ? static_cast<AVPixelFormat>(pixelFormat)
                                                                        : AV_PIX_FMT_NONE;
}

const char* ZvCachedScaler::FailureText(Result result)
{
    switch (result) {
    case Result::kNoScaler:
        return "sws_getCachedContext error ";
    case Result::kScaleFailed:
        return "sws_scale error m_uiIndex ";
    case Result::kDone:
        break;
    }
    return "";
}

void ZvCachedScaler::Release()
{
    sws_freeContext(m_pSws);
    m_pSws = nullptr;
    // av_image_alloc puts all planes in one block, so only the first pointer is freed and the
    // others are just nulled.
    av_freep(&m_data[0]);
    std::fill(std::begin(m_data), std::end(m_data), nullptr);
    m_iScaledWidth = m_iScaledHeight = 0;
    m_iSwsFormat = -1;
}

ZvCachedScaler::Result ZvCachedScaler::Scale(const CFrameHolder& in, AVPixelFormat format, int32_t width,
                                             int32_t height)
{
    // The format argument is not compared: it must follow from in.m_iPixelFormat, as
    // SourceFormat's result does, or a context for another format would be reused.
    if (!m_pSws || in.m_iWidth != m_iSwsWidth || in.m_iHeight != m_iSwsHeight || in.m_iPixelFormat != m_iSwsFormat ||
        width != m_iScaledWidth || height != m_iScaledHeight) {
        // sws_getCachedContext frees the old context when it cannot reuse it, so its result must
        // replace m_pSws even when null.
        m_pSws = sws_getCachedContext(m_pSws, in.m_iWidth, in.m_iHeight, format, width, height, m_target, SWS_BICUBIC,
                                      nullptr, nullptr, nullptr);
        av_freep(&m_data[0]);
        if (!m_pSws || av_image_alloc(m_data, m_linesize, width, height, m_target, 32) < 0) {
            Release();
            return Result::kNoScaler;
        }
        m_iSwsWidth = in.m_iWidth;
        m_iSwsHeight = in.m_iHeight;
        m_iSwsFormat = in.m_iPixelFormat;
        m_iScaledWidth = width;
        m_iScaledHeight = height;
    }
    uint8_t* srcData[4] = {nullptr, nullptr, nullptr, nullptr};
    int srcLinesize[4] = {0, 0, 0, 0};
    // Alignment 1 means the source rows are packed: 1920 BGRA pixels take 7680 bytes. The scaled
    // rows are padded to 32 instead, so readers must step by Linesizes.
    av_image_fill_arrays(srcData, srcLinesize, in.m_pData, format, in.m_iWidth, in.m_iHeight, 1);
    if (sws_scale(m_pSws, srcData, srcLinesize, 0, in.m_iHeight, m_data, m_linesize) <= 0) {
        Release();
        return Result::kScaleFailed;
    }
    return Result::kDone;
}
