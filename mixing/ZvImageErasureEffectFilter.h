#pragma once
// ZvImageErasureEffectFilter: the wipe transitions. The incoming picture I is uncovered in place
// over the programme picture O, from an edge or a corner chosen by the wipe variant:
//   0 the right edge, 1 the left edge, 2 the bottom edge, 3 the top edge: a straight span s of the
//     width (0, 1) or height (2, 3) of I is copied to the same columns or rows of O;
//   4 the bottom-right, 5 the bottom-left, 6 the top-right, 7 the top-left corner: a diagonal edge
//     reaches R = trunc((W + H) q) pixels from the corner; each row of O takes the pixels of the
//     same row of I that the edge has passed.
//   other: no change.
// Total steps 1000, so q is the progress itself. Only the uncovered pixels are written.
// At full progress every variant shows the whole incoming picture.
//
// Used only through ZvEffectHolder (not thread-safe on its own).
#include "mixing/ZvEffectProcess.h"

class ZvImageErasureEffectFilter : public ZvEffectProcess {
public:
    static constexpr int32_t kTotalSteps = 1000;

    explicit ZvImageErasureEffectFilter(const ZvEffectParam& param);

    // kEmptyFrame when either picture is missing or the two differ in size; otherwise 0.
    int RenderStep(ZvFrameHolder& out, ZvFrameHolder& incoming, float progress) override;

private:
    int32_t m_iVariant;
};
