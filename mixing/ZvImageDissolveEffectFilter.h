#pragma once
// ZvImageDissolveEffectFilter: the dissolve family of transitions, eight variants
// drawn into the output picture O from the incoming picture I at progress x
// (q: the effective progress, see ZvEffectProcess):
//   0  O = x I                      (programme black at once, I fades in)
//   1  O = (1 - x) O                (programme fades to black)
//   2  dip through black: (1 - 2x) O below x = 0.5, (2x - 1) I from there
//   3  O = x I + (1 - x) O          (cross-fade)
//   4  iris opening: I inside a circle of radius trunc(q w / 2) about the centre
//   5  iris closing: O inside a circle of radius trunc(w (1 - q) / 2), I outside
//   6  spinning iris: the programme turns one full turn inside a soft circle that
//      shrinks from the full width to nothing, over the incoming picture
//   7  stretch fade: the programme stretches horizontally about the centre while
//      it fades out over the incoming picture
//   other: no change.
// Variants 0 to 3 blend all four bytes of every pixel in single precision,
// rounded to nearest (ties to even) and saturated to 0..255. Variants 6 and 7
// draw with cairo on a result picture that starts transparent black, so no
// byte of the output is left undefined.
//
// Used only through ZvEffectHolder (not thread-safe on its own).
#include "mixing/ZvEffectProcess.h"

class ZvImageDissolveEffectFilter : public ZvEffectProcess {
public:
    static constexpr int32_t kTotalSteps = 256;

    explicit ZvImageDissolveEffectFilter(const ZvEffectParam& param);

    // kEmptyFrame when either picture is missing or the two differ in size.
    int RenderStep(ZvFrameHolder& out, ZvFrameHolder& incoming, float progress) override;

private:
    void Weighted(CFrameHolder& out, const CFrameHolder& incoming, float incomingWeight, float outWeight);
    void Iris(CFrameHolder& out, const CFrameHolder& incoming, float q, bool opening);
    void SpinningIris(CFrameHolder& out, const CFrameHolder& incoming, float q);
    void StretchFade(CFrameHolder& out, const CFrameHolder& incoming, float q);

    int32_t m_iVariant;
};
