/*
 * Converts a picture to BGRA at the largest size that fits the bus and centres it there. Fit and
 * FitFresh both go through Prepare, which keeps or rebuilds the cached scaler, and ScaleInto,
 * which runs it. Prepare must come first, because ScaleInto uses m_pSws unchecked. A failed scale
 * drops the scaler, so the next call starts afresh. Deinterlace stands apart and uses none of this
 * state.
 */
#include "mixing/ZvPictureFitter.h"

#include "framework/ZvPixelFormat.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

ZvPictureFitter::ZvPictureFitter(int32_t width, int32_t height, int scaleFlags)
    : m_iWidth(width), m_iHeight(height), m_iScaleFlags(scaleFlags)
{
}

ZvPictureFitter::~ZvPictureFitter()
{
    Release();
}

// Leaves the remembered source geometry as it is; Prepare trusts it only while m_pSws is set.
// Calling this twice does no harm.
void ZvPictureFitter::Release()
{
    if (m_pSws)
        sws_freeContext(m_pSws);
    m_pSws = nullptr;
    m_fitted.clear();
    m_fitted.shrink_to_fit();
}

void ZvPictureFitter::Prepare(const CFrameHolder& src)
{
    // Without a scaler this never matches, so a source for which none could be built is tried
    // again on each call.
    if (m_pSws && src.m_iWidth == m_iSourceWidth && src.m_iHeight == m_iSourceHeight &&
        src.m_iPixelFormat == m_iSourceFormat)
        return;
    // The smaller ratio wins, so neither side exceeds the bus: 720 x 576 on 1920 x 1080 gives
    // min(2.667, 1.875) = 1.875, hence 1350 x 1080. The callers rule out a zero source size before
    // this division.
    const double factor = std::min(double(m_iWidth) / src.m_iWidth, double(m_iHeight) / src.m_iHeight);
    const int fittedWidth = int(src.m_iWidth * factor);
    const int fittedHeight = int(src.m_iHeight * factor);
    const AVPixelFormat format = ZvToAvPixelFormat(src.m_iPixelFormat);
    if (m_pSws)
        sws_freeContext(m_pSws);
    m_pSws = nullptr;
    m_iSourceFormat = src.m_iPixelFormat;
    if (format != AV_PIX_FMT_NONE && fittedWidth > 0 && fittedHeight > 0)
        m_pSws = sws_getCachedContext(nullptr, src.m_iWidth, src.m_iHeight, format, fittedWidth, fittedHeight,
                                      AV_PIX_FMT_BGRA, m_iScaleFlags, nullptr, nullptr, nullptr);
    // The fitted picture is only needed when it is smaller than the bus; FitFresh scales a
    // picture that fills the bus straight into the destination.
    m_fitted.clear();
    m_fitted.shrink_to_fit();
    m_iFittedWidth = std::max(fittedWidth, 0);
    m_iFittedHeight = std::max(fittedHeight, 0);
    m_iSourceWidth = src.m_iWidth;
    m_iSourceHeight = src.m_iHeight;
}

bool ZvPictureFitter::ScaleInto(const CFrameHolder& src, uint8_t* destination, int stride)
{
    const AVPixelFormat format = ZvToAvPixelFormat(src.m_iPixelFormat);
    const uint8_t* srcPlanes[4] = {nullptr, nullptr, nullptr, nullptr};
    int srcStrides[4] = {0, 0, 0, 0};
    uint8_t* dstPlanes[4] = {destination, nullptr, nullptr, nullptr};
    int dstStrides[4] = {stride, 0, 0, 0};
    // The size check runs first, so plane pointers are only laid out over a buffer that holds the
    // whole picture. The alignment of 1 means rows are packed without padding.
    bool ok = ZvHoldsWholePicture(src, format) &&
              av_image_fill_arrays(const_cast<uint8_t**>(srcPlanes), srcStrides, src.m_pData, format, src.m_iWidth,
                                   src.m_iHeight, 1) >= 0;
    if (ok)
        ok = sws_scale(m_pSws, srcPlanes, srcStrides, 0, src.m_iHeight, dstPlanes, dstStrides) > 0;
    if (!ok)
        Release(); // the next picture builds the scaler again
    return ok;
}

ZvPictureFitter::Result ZvPictureFitter::Fit(const CFrameHolder& src, CFrameHolder& destination)
{
    if (src.m_iWidth <= 0 || src.m_iHeight <= 0)
        return Result::kSkipped;
    Prepare(src);
    if (!m_pSws)
        return Result::kNoScaler;
    if (m_iFittedWidth <= 0 || m_iFittedHeight <= 0)
        return Result::kSkipped;
    // Scaled aside first: a failed scale must leave the destination as it was.
    const size_t fittedRow = size_t(m_iFittedWidth) * 4;
    m_fitted.resize(fittedRow * size_t(m_iFittedHeight));
    // On failure ScaleInto has already released m_fitted, so nothing may read it after this point.
    if (!ScaleInto(src, m_fitted.data(), m_iFittedWidth * 4))
        return Result::kScaleFailed;

    // For a fitted width of 1350 on a 1920 bus, left is 285. With an odd difference the extra
    // column or row goes to the right or bottom border.
    const int left = (m_iWidth - m_iFittedWidth) / 2;
    const int top = (m_iHeight - m_iFittedHeight) / 2;
    for (int y = 0; y < m_iFittedHeight; ++y)
        std::memcpy(destination.m_pData + (size_t(top + y) * size_t(m_iWidth) + size_t(left)) * 4,
                    m_fitted.data() + fittedRow * size_t(y), fittedRow);
    return Result::kDone;
}

ZvPictureFitter::Result ZvPictureFitter::FitFresh(const CFrameHolder& src, CFrameHolder& destination)
{
    const size_t bytes = size_t(m_iWidth) * size_t(m_iHeight) * 4;
    Result result = Result::kSkipped;
    if (src.m_iWidth > 0 && src.m_iHeight > 0) {
        Prepare(src);
        // Only an exact match on both sides leaves no border to clear, so only then can the scaler
        // write directly to the destination.
        if (m_pSws && m_iFittedWidth == m_iWidth && m_iFittedHeight == m_iHeight) {
            result = ScaleInto(src, destination.m_pData, m_iWidth * 4) ? Result::kDone : Result::kScaleFailed;
            if (result != Result::kDone)
                std::memset(destination.m_pData, 0, bytes); // a half-written picture is never sent
            return result;
        }
    }
    // Borders (or the whole picture when nothing converts) are black.
    std::memset(destination.m_pData, 0, bytes);
    // Fit calls Prepare again, which returns at once if the scaler was just built. The clearing
    // has to come before this, since Fit writes only the centred rectangle.
    if (src.m_iWidth > 0 && src.m_iHeight > 0)
        result = Fit(src, destination);
    return result;
}

// Works in place on a picture of 4 bytes per pixel with packed rows.
void ZvPictureFitter::Deinterlace(CFrameHolder& picture)
{
    const int height = picture.m_iHeight;
    if (height < 3 || !picture.m_pData)
        return;
    const size_t row = size_t(picture.m_iWidth) * 4;
    // Only odd rows are written and only even rows read, so no result feeds into another. With
    // height 4, row 1 is replaced and row 3, which has no row below, stays. Bytes 10 and 13
    // average to 11.
    for (int r = 1; r + 1 < height; r += 2) {
        const uint8_t* above = picture.m_pData + row * size_t(r - 1);
        const uint8_t* below = picture.m_pData + row * size_t(r + 1);
        uint8_t* line = picture.m_pData + row * size_t(r);
        for (size_t k = 0; k < row; ++k)
            line[k] = uint8_t((unsigned(above[k]) + unsigned(below[k])) >> 1);
    }
}
