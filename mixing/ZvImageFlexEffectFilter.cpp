/*
 * Draws one step of a stretch transition into the programme picture, in place. RenderStep checks
 * the pair, limits the progress and hands both planes to one of four helpers. The output is also
 * the source of the programme's parts, so each helper that squeezes the programme first scales it
 * into a Scratch plane, then writes over the output and copies the squeezed part back. The
 * incoming picture is only read.
 */
#include "mixing/ZvImageFlexEffectFilter.h"

#include <memory>

namespace {

// A scratch BGRA plane, fully written before it is read.
struct Scratch {
    Scratch(int w, int h) : bytes(new uint8_t[Bytes(w, h)]) {}
    // A part without width or height still gets 4 bytes, so its plane points at real storage. The
    // size_t casts keep the product out of int arithmetic.
    static size_t Bytes(int w, int h) { return w > 0 && h > 0 ? size_t(w) * size_t(h) * 4 : 4; }
    std::unique_ptr<uint8_t[]> bytes;
};

} // namespace

ZvImageFlexEffectFilter::ZvImageFlexEffectFilter(const ZvEffectParam& param)
    : ZvEffectProcess(param, kTotalSteps), m_iVariant(param.stretchVariant)
{
}

int ZvImageFlexEffectFilter::RenderStep(ZvFrameHolder& out, ZvFrameHolder& incoming, float progress)
{
    if (!IsUsablePair(out, incoming))
        return kEmptyFrame;
    const Plane o = PlaneOf(*out);
    const Plane in = PlaneOf(*incoming);
    const float x = ClampProgress(progress);
    switch (m_iVariant) {
    case 0:
    case 1:
        // Variants 0 and 2 enter from the start of their axis (left, top), 1 and 3 from its end.
        Push(o, in, StraightSpan(x, o.width), true, m_iVariant == 0);
        break;
    case 2:
    case 3:
        Push(o, in, StraightSpan(x, o.height), false, m_iVariant == 2);
        break;
    case 4:
        ShrinkProgramme(o, in, EffectiveProgress(x));
        break;
    case 5:
        GrowIncoming(o, in, EffectiveProgress(x));
        break;
    case 6:
    case 7:
        OpenFromMiddle(o, in, EffectiveProgress(x), m_iVariant == 7);
        break;
    default:
        break;
    }
    return 0;
}

void ZvImageFlexEffectFilter::Push(const Plane& o, const Plane& in, int span, bool alongWidth, bool fromStart)
{
    const int w = o.width;
    const int h = o.height;
    // The programme's part: the whole programme squeezed into what the incoming part leaves.
    const int restW = alongWidth ? w - span : w;
    const int restH = alongWidth ? h : h - span;
    Scratch rest(restW, restH);
    const Plane restPlane{rest.bytes.get(), restW, restH};
    ScaleBlock(o, 0, 0, w, h, restPlane, 0, 0, restW, restH);

    const int spanW = alongWidth ? span : w;
    const int spanH = alongWidth ? h : span;
    // Where the incoming part goes, and the programme's part beside it.
    const int inX = alongWidth && !fromStart ? w - span : 0;
    const int inY = !alongWidth && !fromStart ? h - span : 0;
    const int restX = alongWidth && fromStart ? span : 0;
    const int restY = !alongWidth && fromStart ? span : 0;
    ScaleBlock(in, 0, 0, w, h, o, inX, inY, spanW, spanH);
    CopyBlock(restPlane, 0, 0, o, restX, restY, restW, restH);
}

void ZvImageFlexEffectFilter::ShrinkProgramme(const Plane& o, const Plane& in, float q)
{
    const int w = o.width;
    const int h = o.height;
    // Example: q = 0.25 on 1920 x 1080 gives 1440 x 810, placed at (240, 135).
    const int sw = int(float(w) * (1.0f - q));
    const int sh = int(float(h) * (1.0f - q));
    Scratch small(sw, sh);
    const Plane smallPlane{small.bytes.get(), sw, sh};
    ScaleBlock(o, 0, 0, w, h, smallPlane, 0, 0, sw, sh);
    CopyBlock(in, 0, 0, o, 0, 0, w, h);
    if (sw > 0 && sh > 0)
        CopyBlock(smallPlane, 0, 0, o, (w - sw) / 2, (h - sh) / 2, sw, sh);
}

void ZvImageFlexEffectFilter::GrowIncoming(const Plane& o, const Plane& in, float q)
{
    const int w = o.width;
    const int h = o.height;
    const int gw = int(float(w) * q);
    const int gh = int(float(h) * q);
    // Needs no scratch plane: the source is I, and the pixels of O outside the centred rectangle
    // stay. At q = 0.25 on 1920 x 1080 that rectangle is 480 x 270 at (720, 405).
    ScaleBlock(in, 0, 0, w, h, o, (w - gw) / 2, (h - gh) / 2, gw, gh);
}

void ZvImageFlexEffectFilter::OpenFromMiddle(const Plane& o, const Plane& in, float q, bool alongWidth)
{
    const int w = o.width;
    const int h = o.height;
    const int length = alongWidth ? w : h;
    const int d = int(float(length) * q);
    const int e = (length - d) / 2;
    // An odd length gives the extra row or column to the second half: 5 splits into 2 and 3. Both
    // are still squeezed to the same e.
    const int half = length / 2;
    // The two halves of the programme: [0, half) and [half, length), each squeezed to e.
    const int partW = alongWidth ? e : w;
    const int partH = alongWidth ? h : e;
    Scratch first(partW, partH);
    Scratch second(partW, partH);
    const Plane firstPlane{first.bytes.get(), partW, partH};
    const Plane secondPlane{second.bytes.get(), partW, partH};
    if (alongWidth) {
        ScaleBlock(o, 0, 0, half, h, firstPlane, 0, 0, e, h);
        ScaleBlock(o, half, 0, w - half, h, secondPlane, 0, 0, e, h);
        ScaleBlock(in, 0, 0, w, h, o, e, 0, d, h);
        CopyBlock(firstPlane, 0, 0, o, 0, 0, e, h);
        CopyBlock(secondPlane, 0, 0, o, w - e, 0, e, h);
    } else {
        ScaleBlock(o, 0, 0, w, half, firstPlane, 0, 0, w, e);
        ScaleBlock(o, 0, half, w, h - half, secondPlane, 0, 0, w, e);
        ScaleBlock(in, 0, 0, w, h, o, 0, e, w, d);
        CopyBlock(firstPlane, 0, 0, o, 0, 0, w, e);
        CopyBlock(secondPlane, 0, 0, o, 0, h - e, w, e);
    }
}
