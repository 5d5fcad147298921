/*
 * Gives the transition effects their common tools: progress arithmetic, picture checks, and block
 * copying and scaling through libyuv. A derived effect implements RenderStep and has to check its
 * pictures before it uses the block helpers, since those compute addresses from the given
 * coordinates without clipping.
 */
#include "mixing/ZvEffectProcess.h"

#include <libyuv/planar_functions.h>
#include <libyuv/scale_argb.h>

#include <algorithm>

ZvEffectProcess::ZvEffectProcess(const ZvEffectParam& param, int32_t totalSteps)
    : m_param(param), m_iTotalSteps(totalSteps), m_iType(param.type)
{
}

ZvEffectProcess::~ZvEffectProcess() = default;

int ZvEffectProcess::PrepareFrame(ZvFrameHolder&, ZvFrameHolder&, ZvFrameHolder&, int)
{
    return 0;
}

float ZvEffectProcess::EffectiveProgress(float progress) const
{
    if (m_iTotalSteps <= 0)
        return progress;
    // With 25 steps in total, start step 5 and progress 0.5 this gives (20 x 0.5 + 5) / 25 = 0.6;
    // with start step 0 the progress comes back unchanged apart from rounding.
    return (float(m_iTotalSteps - m_iStartStep) * progress + float(m_iStartStep)) / float(m_iTotalSteps);
}

float ZvEffectProcess::ClampProgress(float progress)
{
    // The negated comparison also catches NaN, for which every ordered comparison is false.
    if (!(progress > 0.0f))
        return 0.0f;
    return progress < 1.0f ? progress : 1.0f;
}

bool ZvEffectProcess::IsUsablePicture(const ZvFrameHolder& frame)
{
    return frame && frame->m_pData && frame->m_iWidth > 0 && frame->m_iHeight > 0 &&
           int64_t(frame->m_iLength) >= int64_t(frame->m_iWidth) * frame->m_iHeight * 4;
}

bool ZvEffectProcess::IsUsablePair(const ZvFrameHolder& out, const ZvFrameHolder& incoming)
{
    return IsUsablePicture(out) && IsUsablePicture(incoming) && out->m_iWidth == incoming->m_iWidth &&
           out->m_iHeight == incoming->m_iHeight;
}

int32_t ZvEffectProcess::StraightSpan(float progress, int32_t length) const
{
    const float total = float(m_iTotalSteps > 0 ? m_iTotalSteps : 1);
    const float reached = (float(m_iTotalSteps - m_iStartStep) * progress + float(m_iStartStep)) * float(length) / total;
    if (!(reached > 0.0f)) // also NaN
        return 0;
    // Testing against the length first keeps a huge or infinite value away from the integer
    // conversion, which is undefined out of range. A reached span of 960.5 pixels is cut to 960.
    return reached >= float(length) ? length : int32_t(reached);
}

void ZvEffectProcess::CopyBlock(const Plane& from, int sx, int sy, const Plane& to, int dx, int dy, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    const int fromStride = from.width * 4;
    const int toStride = to.width * 4;
    // Offsets are computed as size_t, so row times stride does not overflow int in a large
    // picture.
    libyuv::ARGBCopy(from.data + size_t(sy) * size_t(fromStride) + size_t(sx) * 4, fromStride,
                     to.data + size_t(dy) * size_t(toStride) + size_t(dx) * 4, toStride, w, h);
}

void ZvEffectProcess::ScaleBlock(const Plane& from, int sx, int sy, int sw, int sh, const Plane& to, int dx, int dy,
                                 int dw, int dh)
{
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    const int fromStride = from.width * 4;
    const int toStride = to.width * 4;
    libyuv::ARGBScale(from.data + size_t(sy) * size_t(fromStride) + size_t(sx) * 4, fromStride, sw, sh,
                      to.data + size_t(dy) * size_t(toStride) + size_t(dx) * 4, toStride, dw, dh,
                      libyuv::kFilterNone);
}
