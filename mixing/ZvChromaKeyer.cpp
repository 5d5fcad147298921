/*
 * Computes a premultiplied BGRA picture whose alpha grows with each pixel's chroma distance from
 * the key colour. Key converts the source, derives its constants and a 256-entry colour table
 * once, then takes each pixel through distance, alpha, spill cut, table and premultiplication.
 * That order matters: distance is measured on the untouched colour, so neither the spill cut nor
 * the colour adjustment changes what becomes transparent.
 */
#include "mixing/ZvChromaKeyer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// BT.601 chroma of an 8-bit colour, each -0.5..0.5.
double ChromaB(double r, double g, double b)
{
    return (-0.168736 * r - 0.331264 * g + 0.5 * b) / 255.0;
}

double ChromaR(double r, double g, double b)
{
    return (0.5 * r - 0.418688 * g - 0.081312 * b) / 255.0;
}

// The byte offset (in a BGRA pixel) of the key colour's strongest primary, or -1 when no primary
// is stronger than both others.
int SpillChannel(const ZvKeyingParams& p)
{
    if (p.keyGreen > p.keyRed && p.keyGreen > p.keyBlue)
        return 1;
    if (p.keyBlue > p.keyRed && p.keyBlue > p.keyGreen)
        return 0;
    if (p.keyRed > p.keyGreen && p.keyRed > p.keyBlue)
        return 2;
    return -1;
}

// NaN becomes `lo`, so a NaN parameter value lands at the low end of its range instead of
// spreading through the arithmetic.
double Clamp(double v, double lo, double hi)
{
    return std::isnan(v) ? lo : std::min(hi, std::max(lo, v));
}

// The colour adjustment as a table per 8-bit value (built once per picture).
std::array<uint8_t, 256> AdjustTable(const ZvKeyingParams& p)
{
    std::array<uint8_t, 256> table{};
    // Gamma 1 gives power 0.5, which brightens the middle tones (64 becomes 128); gamma -1 gives
    // power 2, which darkens them.
    const double gammaPower = std::pow(2.0, -p.gamma);
    for (int v = 0; v < 256; ++v) {
        double x = (v - 128.0) * (1.0 + p.contrast) + 128.0;
        x += 255.0 * p.luminance;
        // Contrast and luminance can push x below 0, and a negative base with a fractional power
        // would give NaN, so the clamp comes before pow.
        x = Clamp(x, 0.0, 255.0);
        x = 255.0 * std::pow(x / 255.0, gammaPower);
        table[size_t(v)] = uint8_t(std::lround(Clamp(x, 0.0, 255.0)));
    }
    return table;
}

} // namespace

bool ZvKeyingParams::Set(int index, double value)
{
    switch (index) {
    case 0: luminance = Clamp(value, -1.0, 1.0); return true;
    case 1: smoothness = Clamp(value, 1.0, 1000.0); return true;
    case 2: similarity = Clamp(value, 1.0, 1000.0); return true;
    case 3: opacity = Clamp(value, 1.0, 100.0); return true;
    case 4: spill = Clamp(value, 1.0, 1000.0); return true;
    case 5: gamma = Clamp(value, -1.0, 1.0); return true;
    case 7: contrast = Clamp(value, -1.0, 1.0); return true;
    case 8: {
        // The key colour is saved first because assigning a fresh object also puts it back to
        // green.
        const uint8_t r = keyRed, g = keyGreen, b = keyBlue;
        *this = ZvKeyingParams();
        SetKeyColour(r, g, b);
        return true;
    }
    default: return false;
    }
}

void ZvKeyingParams::SetKeyColour(uint8_t red, uint8_t green, uint8_t blue)
{
    keyRed = red;
    keyGreen = green;
    keyBlue = blue;
}

bool ZvKeyingParams::operator==(const ZvKeyingParams& o) const
{
    return luminance == o.luminance && smoothness == o.smoothness && similarity == o.similarity &&
           opacity == o.opacity && spill == o.spill && gamma == o.gamma && contrast == o.contrast &&
           keyRed == o.keyRed && keyGreen == o.keyGreen && keyBlue == o.keyBlue;
}

ZvFrameHolder ZvChromaKeyer::Key(const ZvFrameHolder& source, const ZvKeyingParams& params)
{
    ZvBgraConverter::Result result;
    ZvFrameHolder bgra = m_converter.Convert(source, result);
    if (result != ZvBgraConverter::Result::kDone)
        return {};
    ZvFrameHolder out = CreateFrameHolder();
    CopyFrameHeader(out.get(), bgra.get());
    const int32_t bytes = bgra->m_iWidth * bgra->m_iHeight * 4;
    out->AllocDataUncleared(bytes);

    // With the start values inner is 0.4 and ramp 0.08, so a distance of 0.44 lies halfway up the
    // ramp and gives alpha 0.5.
    const double inner = params.similarity / 1000.0;
    const double ramp = params.smoothness / 1000.0;
    const double spill = params.spill / 1000.0;
    const double opacity = params.opacity / 100.0;
    const bool adjust = params.contrast != 0.0 || params.luminance != 0.0 || params.gamma != 0.0;
    const std::array<uint8_t, 256> table = AdjustTable(params);
    const double keyCb = ChromaB(params.keyRed, params.keyGreen, params.keyBlue);
    const double keyCr = ChromaR(params.keyRed, params.keyGreen, params.keyBlue);
    const int spillAt = SpillChannel(params);

    const uint8_t* s = bgra->m_pData;
    uint8_t* d = out->m_pData;
    for (int32_t i = 0; i < bytes; i += 4) {
        double bgr[3] = {double(s[i]), double(s[i + 1]), double(s[i + 2])};
        const double distance =
            std::hypot(ChromaB(bgr[2], bgr[1], bgr[0]) - keyCb, ChromaR(bgr[2], bgr[1], bgr[0]) - keyCr);
        const double alpha = Clamp((distance - inner) / ramp, 0.0, 1.0) * opacity;
        if (spillAt >= 0) {
            // The modulo picks the two other colour channels. For a green key and a pixel with
            // green 200, red 120 and blue 100 the excess is 80; at spill 100 a tenth of it goes,
            // leaving green 192.
            const double excess = bgr[spillAt] - std::max(bgr[(spillAt + 1) % 3], bgr[(spillAt + 2) % 3]);
            if (excess > 0)
                bgr[spillAt] -= excess * spill;
        }
        double b = bgr[0], g = bgr[1], r = bgr[2];
        if (adjust) {
            // A spill factor of at most 1 keeps the cut channel at or above the larger of the
            // other two, so the rounded value remains a valid table index.
            b = table[size_t(std::lround(b))];
            g = table[size_t(std::lround(g))];
            r = table[size_t(std::lround(r))];
        }
        // Colour and alpha share one factor and colour is at most 255, so no stored colour byte
        // exceeds its alpha byte, as premultiplied data requires.
        d[i] = uint8_t(std::lround(b * alpha));
        d[i + 1] = uint8_t(std::lround(g * alpha));
        d[i + 2] = uint8_t(std::lround(r * alpha));
        d[i + 3] = uint8_t(std::lround(255.0 * alpha));
    }
    return out;
}
