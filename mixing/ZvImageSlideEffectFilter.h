#pragma once
// ZvImageSlideEffectFilter: the slide transitions. The programme picture O stays where it is and
// the incoming picture I slides in over it, from the side or corner chosen by the slide variant:
//   0 from the left, 1 from the right: the s columns of I that have entered (s a straight span of
//     the width) cover the first or last s columns of O;
//   2 from the top, 3 from the bottom: the same with rows;
//   4 from the top-left, 5 the top-right, 6 the bottom-left, 7 the bottom-right corner: the
//     trunc(W q) x trunc(H q) block of I that has entered covers that corner of O.
//   other: no change.
// Total steps 1000, so q is the progress itself. Only the covered pixels are written.
//
// Used only through ZvEffectHolder (not thread-safe on its own).
#include "mixing/ZvEffectProcess.h"

class ZvImageSlideEffectFilter : public ZvEffectProcess {
public:
    static constexpr int32_t kTotalSteps = 1000;

    explicit ZvImageSlideEffectFilter(const ZvEffectParam& param);

    // kEmptyFrame when either picture is missing or the two differ in size; otherwise 0.
    int RenderStep(ZvFrameHolder& out, ZvFrameHolder& incoming, float progress) override;

private:
    int32_t m_iVariant;
};
