/*
 * Copies the part of the incoming picture that has entered onto the matching edge or corner of the
 * programme picture. RenderStep derives the spans from the progress, and the variant picks the
 * rectangle. Source and destination offsets are opposite: the picture enters with its far side
 * first.
 */
#include "mixing/ZvImageSlideEffectFilter.h"

ZvImageSlideEffectFilter::ZvImageSlideEffectFilter(const ZvEffectParam& param)
    : ZvEffectProcess(param, kTotalSteps), m_iVariant(param.slideVariant)
{
}

int ZvImageSlideEffectFilter::RenderStep(ZvFrameHolder& out, ZvFrameHolder& incoming, float progress)
{
    if (!IsUsablePair(out, incoming))
        return kEmptyFrame;
    const Plane o = PlaneOf(*out);
    const Plane in = PlaneOf(*incoming);
    const int w = o.width;
    const int h = o.height;
    const float x = ClampProgress(progress);
    const float q = EffectiveProgress(x);
    // The block of the corner variants: bw columns by bh rows.
    const int bw = int(float(w) * q);
    const int bh = int(float(h) * q);

    switch (m_iVariant) {
    case 0: {
        const int s = StraightSpan(x, w);
        CopyBlock(in, w - s, 0, o, 0, 0, s, h);
        break;
    }
    case 1: {
        const int s = StraightSpan(x, w);
        CopyBlock(in, 0, 0, o, w - s, 0, s, h);
        break;
    }
    case 2: {
        const int s = StraightSpan(x, h);
        CopyBlock(in, 0, h - s, o, 0, 0, w, s);
        break;
    }
    case 3: {
        const int s = StraightSpan(x, h);
        CopyBlock(in, 0, 0, o, 0, h - s, w, s);
        break;
    }
    case 4:
        CopyBlock(in, w - bw, h - bh, o, 0, 0, bw, bh);
        break;
    case 5:
        CopyBlock(in, 0, h - bh, o, w - bw, 0, bw, bh);
        break;
    case 6:
        CopyBlock(in, w - bw, 0, o, 0, h - bh, bw, bh);
        break;
    case 7:
        CopyBlock(in, 0, 0, o, w - bw, h - bh, bw, bh);
        break;
    default:
        break;
    }
    return 0;
}
