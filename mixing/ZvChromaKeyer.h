#pragma once
// ZvChromaKeyer: the colour key of the keying filter. It turns a picture of the keyed channel into
// a BGRA picture whose alpha says how much of each pixel stays, with the colour premultiplied by
// that alpha (the form the fusion compositor blends).
//
// The key colour is the screen's colour the operator picked (pure green until one is picked). A
// pixel's distance from it is measured on the chroma plane (BT.601 Cb and Cr, each -0.5..0.5),
// so brightness differences on the screen do not matter:
//  - distance below similarity / 1000: transparent;
//  - between that and similarity / 1000 + smoothness / 1000: alpha ramps up linearly;
//  - beyond: opaque.
// On what stays, the key colour's strongest primary (green for a green screen, blue for a blue
// one) that rises above the larger of the other two (the screen's spill) is cut by spill / 1000
// of the excess; a key colour without one strongest primary (grey, cyan ...) cuts no spill.
// Contrast c, luminance l and gamma g (each -1..1, 0 = off) adjust
// the colour as v' = (v - 128)(1 + c) + 128, then + 255 l, then 255 (v'/255)^(2^-g); finally the
// alpha is scaled by opacity / 100.
//
// The parameters are numbered as the keying parameter page sends them: 0 luminance, 1
// smoothness, 2 similarity, 3 opacity, 4 spill, 5 gamma, 7 contrast; 8 puts every one of them
// back to its start value. Values outside a parameter's range are clamped into it. The key colour
// is not one of them: it comes from the keying panel's swatch (SetKeyColour) and 8 keeps it.
//
// Threads: one thread at a time (the keying filter's worker); the parameters are plain values
// the owner hands in.
#include "framework/CFrameHolder.h"
#include "mixing/ZvBgraConverter.h"

struct ZvKeyingParams {
    double luminance = 0.0;   // -1..1
    double smoothness = 80;   // 1..1000
    double similarity = 400;  // 1..1000
    double opacity = 100;     // 1..100
    double spill = 100;       // 1..1000
    double gamma = 0.0;       // -1..1
    double contrast = 0.0;    // -1..1
    uint8_t keyRed = 0;       // the key colour
    uint8_t keyGreen = 255;
    uint8_t keyBlue = 0;

    // Sets parameter `index` (see above); false for an index that names none.
    bool Set(int index, double value);
    void SetKeyColour(uint8_t red, uint8_t green, uint8_t blue);
    bool operator==(const ZvKeyingParams& o) const;
    bool operator!=(const ZvKeyingParams& o) const { return !(*this == o); }
};

class ZvChromaKeyer {
public:
    // The keyed picture (BGRA premultiplied, the source's size, channel and time), or empty when
    // the source cannot be converted. The result is a picture of its own.
    ZvFrameHolder Key(const ZvFrameHolder& source, const ZvKeyingParams& params);

private:
    ZvBgraConverter m_converter;
};
