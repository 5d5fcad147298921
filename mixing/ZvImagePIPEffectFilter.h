#pragma once
// ZvImagePIPEffectFilter: draws one or two small pictures over a BGRA picture.
// The programme mixer uses it for its picture-in-picture transition (one small
// picture, RenderStep), the picture-in-picture compositor for its layouts
// (PrepareFrame, two small pictures).
//
// A small picture is scaled without filtering to trunc(width x width fraction) by
// trunc(height x height fraction), never larger than the output, and alpha-blended
// over the output. A fraction of 1.0 or more for the position puts it flush right
// or flush bottom; a negative position is stored as 0.
//
// Used only through ZvEffectHolder (not thread-safe on its own).
#include "mixing/ZvEffectProcess.h"

class ZvImagePIPEffectFilter : public ZvEffectProcess {
public:
    explicit ZvImagePIPEffectFilter(const ZvEffectParam& param);

    // Draws `first` with the first picture's geometry and `second` with the
    // second's, each when present; kEmptyFrame when both are missing.
    int PrepareFrame(ZvFrameHolder& out, ZvFrameHolder& first, ZvFrameHolder& second, int reserved) override;
    // Draws `incoming` with the first picture's geometry; the progress is not used.
    int RenderStep(ZvFrameHolder& out, ZvFrameHolder& incoming, float progress) override;

    float FirstX() const { return m_fX; }
    float FirstY() const { return m_fY; }
    float SecondX() const { return m_fX2; }
    float SecondY() const { return m_fY2; }

private:
    // Scales `source` and blends it over `out`; negative x and y become 0.
    static int DrawPicture(CFrameHolder& out, const CFrameHolder& source, float& x, float& y, float widthFraction,
                           float heightFraction);

    float m_fX;
    float m_fY;
    float m_fSize;        // carried, not used
    float m_fWidth;
    float m_fHeight;
    int32_t m_iVariant;   // carried, not used
    float m_fX2;
    float m_fY2;
    float m_fWidth2;
    float m_fHeight2;
};
