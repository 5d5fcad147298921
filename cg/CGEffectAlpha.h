#pragma once
// CGEffectAlpha: fades the layer picture. The transparency c (percent; 0 leaves
// the picture, 100 clears it) runs from begin by change over the segment,
// wrapping within 0..range, or bouncing between 0 and range when reflect is set;
// every byte of the picture is multiplied by 1 - c/100 (rounded, 0..255), so a
// premultiplied picture fades consistently. The rectangles stay.
//
// A range of 0 (max equal to min) would take the remainder modulo 0: the
// transparency then stays at begin.
//
// Threads: as CGEffectBase.
#include "cg/CGEffectBase.h"

class CGEffectAlpha : public CGEffectBase {
public:
    CGEffectAlpha();
    ZVCGLayerPicture Apply(ZVCGLayerPicture picture, int ms) override;
    void Load(const QJsonObject& segment) override;

    // The transparency in percent at progress p.
    double TransparencyAt(double p) const;
    // Multiplies every byte of the image by `factor`; the image gets a buffer
    // of its own first when it shares one.
    static void ScaleBytes(QImage& image, double factor);

private:
    int m_begin = 0;
    int m_change = 100;
    bool m_reflect = false;
    int m_max = 100;
    int m_min = 0;
    int m_range = 100;
};
