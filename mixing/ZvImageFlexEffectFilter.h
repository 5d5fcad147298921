#pragma once
// ZvImageFlexEffectFilter: the stretch transitions. The incoming picture I pushes in and the
// programme picture O is squeezed into what is left, by the stretch variant:
//   0 I pushes in from the left: I squeezed to a x H in the first a columns (a a straight span of
//     the width), O squeezed to (W - a) x H in the rest;  1 the same from the right;
//   2 from the top and 3 from the bottom: the same with rows;
//   4 O shrinks into the centre over I: O scaled to trunc(W (1 - q)) x trunc(H (1 - q)), centred;
//   5 I grows out of the centre over O: I scaled to trunc(W q) x trunc(H q), centred;
//   6 I opens vertically from the middle: I squeezed to W x d (d = trunc(H q)) between the top and
//     bottom halves of O, each squeezed to W x e, e = (H - d) / 2;
//   7 I opens horizontally from the middle: the same with columns.
//   other: no change.
// Scaling is nearest-pixel (libyuv without filtering); halves are integer halves. The parts of O
// are scaled from the whole programme picture before any of it is overwritten. Variants 6 and 7
// start from the programme picture, so the one middle row (or column) that neither part reaches
// when H - d (W - d) is odd keeps the programme's pixels.
//
// Used only through ZvEffectHolder (not thread-safe on its own).
#include "mixing/ZvEffectProcess.h"

class ZvImageFlexEffectFilter : public ZvEffectProcess {
public:
    static constexpr int32_t kTotalSteps = 1000;

    explicit ZvImageFlexEffectFilter(const ZvEffectParam& param);

    // kEmptyFrame when either picture is missing or the two differ in size; otherwise 0.
    int RenderStep(ZvFrameHolder& out, ZvFrameHolder& incoming, float progress) override;

private:
    // Pushes I in from one side; `alongWidth` picks columns or rows, `fromStart` the left (top).
    void Push(const Plane& o, const Plane& in, int span, bool alongWidth, bool fromStart);
    void ShrinkProgramme(const Plane& o, const Plane& in, float q);
    void GrowIncoming(const Plane& o, const Plane& in, float q);
    // Opens I from the middle between the two squeezed halves of O.
    void OpenFromMiddle(const Plane& o, const Plane& in, float q, bool alongWidth);

    int32_t m_iVariant;
};
