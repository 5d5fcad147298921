/*
 * Scales a picture to a fraction of the output's size and alpha-blends it over the output.
 * RenderStep draws one picture and PrepareFrame up to two, both through DrawPicture, which works
 * out size and position from the output on each call. The geometry comes from the constructor;
 * afterwards only the positions change, when DrawPicture replaces a negative one with 0.
 */
#include "mixing/ZvImagePIPEffectFilter.h"

#include <libyuv/planar_functions.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cstring>
#include <memory>

ZvImagePIPEffectFilter::ZvImagePIPEffectFilter(const ZvEffectParam& param)
    : ZvEffectProcess(param, 0),
      m_fX(float(param.firstX)),
      m_fY(float(param.firstY)),
      m_fSize(float(param.size)),
      m_fWidth(float(param.firstWidth)),
      m_fHeight(float(param.firstHeight)),
      m_iVariant(param.pipVariant),
      m_fX2(float(param.secondX)),
      m_fY2(float(param.secondY)),
      m_fWidth2(float(param.secondWidth)),
      m_fHeight2(float(param.secondHeight))
{
}

// Checks the two pictures separately rather than as a pair, because the source is scaled and may
// differ in size from the output.
int ZvImagePIPEffectFilter::RenderStep(ZvFrameHolder& out, ZvFrameHolder& incoming, float)
{
    if (!IsUsablePicture(out) || !IsUsablePicture(incoming))
        return kEmptyFrame;
    return DrawPicture(*out, *incoming, m_fX, m_fY, m_fWidth, m_fHeight);
}

int ZvImagePIPEffectFilter::PrepareFrame(ZvFrameHolder& out, ZvFrameHolder& first, ZvFrameHolder& second, int)
{
    const bool hasFirst = IsUsablePicture(first);
    const bool hasSecond = IsUsablePicture(second);
    if (!IsUsablePicture(out) || (!hasFirst && !hasSecond))
        return kEmptyFrame;
    if (hasFirst)
        DrawPicture(*out, *first, m_fX, m_fY, m_fWidth, m_fHeight);
    // Drawn last, so the second picture lies over the first where they overlap.
    if (hasSecond)
        DrawPicture(*out, *second, m_fX2, m_fY2, m_fWidth2, m_fHeight2);
    return 0;
}

int ZvImagePIPEffectFilter::DrawPicture(CFrameHolder& out, const CFrameHolder& source, float& x, float& y,
                                        float widthFraction, float heightFraction)
{
    // x and y refer to the caller's members, so the correction persists and shows in FirstX,
    // SecondX and their y counterparts.
    if (!(x >= 0.0f)) // also NaN
        x = 0.0f;
    if (!(y >= 0.0f))
        y = 0.0f;
    const int outWidth = out.m_iWidth;
    const int outHeight = out.m_iHeight;
    // A size fraction above 1 would reach past the picture: the small picture is
    // at most as large as the output.
    if (!(widthFraction > 0.0f) || !(heightFraction > 0.0f))
        return 0;
    // The cap at 1 keeps w and h within the output, so the offsets below cannot become negative. A
    // picture that truncates to no pixels is not an error and draws nothing.
    const int w = int(float(outWidth) * std::min(widthFraction, 1.0f));
    const int h = int(float(outHeight) * std::min(heightFraction, 1.0f));
    if (w < 1 || h < 1)
        return 0;

    const int n = source.m_iWidth;
    const int m = source.m_iHeight;
    const uint8_t* scaleFrom = source.m_pData;
    std::unique_ptr<uint8_t[]> padded;
    if (n % 4 != 0) {
        // The scaler is given rows whose last (n mod 4) pixels are transparent black.
        const size_t rowBytes = size_t(n) * 4;
        const size_t keepBytes = size_t(n - n % 4) * 4;
        // The trailing () zeroes the buffer, which is what makes the uncopied pixels transparent.
        // For n = 1918, 1916 pixels of each row are copied and 2 stay zero.
        padded.reset(new uint8_t[rowBytes * size_t(m)]());
        for (int row = 0; row < m; ++row)
            std::memcpy(padded.get() + rowBytes * size_t(row), source.m_pData + rowBytes * size_t(row), keepBytes);
        scaleFrom = padded.get();
    }
    std::unique_ptr<uint8_t[]> scaled(new uint8_t[size_t(w) * size_t(h) * 4]);
    if (libyuv::ARGBScale(scaleFrom, n * 4, n, m, scaled.get(), w * 4, w, h, libyuv::kFilterNone) != 0)
        return -1;

    // A picture that would cross the right or bottom edge is moved back to end at it. With
    // outWidth = 1920 and w = 480, x = 0.5 gives left = 960, while x = 0.9 would end at 2208 and
    // gives 1440 instead.
    const int left = float(outWidth) < float(outWidth) * x + float(w) ? outWidth - w : int(float(outWidth) * x);
    const int top = float(outHeight) < float(outHeight) * y + float(h) ? outHeight - h : int(float(outHeight) * y);
    uint8_t* region = out.m_pData + (size_t(top) * size_t(outWidth) + size_t(left)) * 4;
    // The output region is both background and destination, so the blend happens in place.
    libyuv::ARGBBlend(scaled.get(), w * 4, region, outWidth * 4, region, outWidth * 4, w, h);
    return 0;
}
