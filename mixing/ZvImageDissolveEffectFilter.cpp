/*
 * Draws one transition step in place, mixing the output picture with the incoming one. RenderStep
 * checks both pictures, then the variant selects a weighted sum of bytes, a hard-edged circle or a
 * cairo composition. The sums and circles write directly into the output, whereas the cairo
 * variants still need it as a source while drawing, so they build the result in a scratch buffer
 * and copy it back at the end. The weighted variants use the raw progress, the others the one from
 * EffectiveProgress.
 */
#include "mixing/ZvImageDissolveEffectFilter.h"

#include <cairo.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// These deleters tie each cairo object to a scope, so every way out of a drawing block drops its
// reference.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// The surface borrows `data` and does not free it, so the buffer must outlive the surface. Cairo
// reads this format as premultiplied 32-bit pixels, which lie in memory as B, G, R, A on a
// little-endian machine.
SurfacePtr Wrap(uint8_t* data, int width, int height)
{
    return SurfacePtr(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, width * 4));
}

// Rounds to nearest, ties to even, and saturates to 0..255. Adding and taking
// away 1.5 x 2^23 leaves a float rounded to an integer in the default rounding
// mode (exact for |v| < 2^22); unlike a library call this vectorises.
inline uint8_t Saturate(float v)
{
    constexpr float kRound = 12582912.0f;
    // Between 2^23 and 2^24 neighbouring floats are exactly 1 apart, so the sum cannot keep a
    // fraction: 2.5 becomes 2 and 3.5 becomes 4.
    float r = (v + kRound) - kRound;
    r = r < 0.0f ? 0.0f : r;
    r = r > 255.0f ? 255.0f : r;
    return uint8_t(int32_t(r));
}

} // namespace

ZvImageDissolveEffectFilter::ZvImageDissolveEffectFilter(const ZvEffectParam& param)
    : ZvEffectProcess(param, kTotalSteps), m_iVariant(param.dissolveVariant)
{
}

// `out` must hold the full outgoing picture when a step begins. If it held the previous step's
// result, fades would compound: two steps at weight 0.5 would leave a quarter. An unknown variant
// leaves it untouched and still returns 0.
int ZvImageDissolveEffectFilter::RenderStep(ZvFrameHolder& out, ZvFrameHolder& incoming, float x)
{
    if (!IsUsablePicture(out) || !IsUsablePicture(incoming) || out->m_iWidth != incoming->m_iWidth ||
        out->m_iHeight != incoming->m_iHeight)
        return kEmptyFrame;
    CFrameHolder& o = *out;
    const CFrameHolder& i = *incoming;
    switch (m_iVariant) {
    case 0:
        // The old content has weight 0, so the incoming picture rises from all-zero bytes, alpha
        // included.
        Weighted(o, i, x, 0.0f);
        break;
    case 1:
        Weighted(o, i, 0.0f, 1.0f - x);
        break;
    case 2:
        // One picture fades out before the other fades in: x = 0.25 shows the outgoing one at half
        // strength, x = 0.5 gives all zeros, and x = 0.75 shows the incoming one at half strength.
        if (x < 0.5f)
            Weighted(o, i, 0.0f, 1.0f - 2.0f * x);
        else
            Weighted(o, i, 2.0f * x - 1.0f, 0.0f);
        break;
    case 3:
        Weighted(o, i, x, 1.0f - x);
        break;
    case 4:
        Iris(o, i, EffectiveProgress(x), true);
        break;
    case 5:
        Iris(o, i, EffectiveProgress(x), false);
        break;
    case 6:
        SpinningIris(o, i, EffectiveProgress(x));
        break;
    case 7:
        StretchFade(o, i, EffectiveProgress(x));
        break;
    default:
        break;
    }
    return 0;
}

// Rows have no padding, so the picture is treated as one run of bytes and all four channels get
// the same weights.
void ZvImageDissolveEffectFilter::Weighted(CFrameHolder& out, const CFrameHolder& incoming, float incomingWeight,
                                           float outWeight)
{
    const size_t bytes = size_t(out.m_iWidth) * size_t(out.m_iHeight) * 4;
    uint8_t* o = out.m_pData;
    const uint8_t* in = incoming.m_pData;
    size_t k = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the same single-precision products, rounded by the
    // conversion (nearest, ties to even) and saturated by the packs.
    const __m128 wi = _mm_set1_ps(incomingWeight);
    const __m128 wo = _mm_set1_ps(outWeight);
    const __m128i zero = _mm_setzero_si128();
    auto blend4 = [&](__m128i a, __m128i b) {
        const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(a), wi), _mm_mul_ps(_mm_cvtepi32_ps(b), wo));
        return _mm_cvtps_epi32(v);
    };
    for (; k + 16 <= bytes; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + k));
        // Interleaving with zero widens the bytes to 16 bits, and doing it again below gives 32
        // bits, the width the float conversion takes. The low and high halves yield four groups in
        // their original order.
        const __m128i aLo = _mm_unpacklo_epi8(a, zero), aHi = _mm_unpackhi_epi8(a, zero);
        const __m128i bLo = _mm_unpacklo_epi8(b, zero), bHi = _mm_unpackhi_epi8(b, zero);
        const __m128i r0 = blend4(_mm_unpacklo_epi16(aLo, zero), _mm_unpacklo_epi16(bLo, zero));
        const __m128i r1 = blend4(_mm_unpackhi_epi16(aLo, zero), _mm_unpackhi_epi16(bLo, zero));
        const __m128i r2 = blend4(_mm_unpacklo_epi16(aHi, zero), _mm_unpacklo_epi16(bHi, zero));
        const __m128i r3 = blend4(_mm_unpackhi_epi16(aHi, zero), _mm_unpackhi_epi16(bHi, zero));
        // The packs narrow in the same order as the widening, so each byte returns to its place; a
        // sum of 300 ends as 255.
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(r0, r1), _mm_packs_epi32(r2, r3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k), packed);
    }
#endif
    // Handles the bytes left after the last full block, or the whole picture without SSE2, with
    // the same rounding so that both paths agree.
    for (; k < bytes; ++k)
        o[k] = Saturate(float(in[k]) * incomingWeight + float(o[k]) * outWeight);
}

void ZvImageDissolveEffectFilter::Iris(CFrameHolder& out, const CFrameHolder& incoming, float q, bool opening)
{
    const int width = out.m_iWidth;
    const int height = out.m_iHeight;
    // The radius follows the width: at q = 0.5 a picture 1920 pixels wide gets 480 in both
    // directions of the effect.
    const int r = opening ? int(q * float(width) * 0.5f) : int(float(width) * (1.0f - q) * 0.5f);
    const int cx = width / 2;
    const int cy = height / 2;
    // The end bounds are exclusive, so radius 0 gives an empty box. The distance test alone would
    // still accept the centre pixel, since 0 <= 0.
    const int rowFirst = std::max(0, cy - r);
    const int rowEnd = std::min(height, cy + r);
    const int colFirst = std::max(0, cx - r);
    const int colEnd = std::min(width, cx + r);
    const int64_t r2 = int64_t(r) * r;
    auto inside = [&](int x, int y) {
        if (y < rowFirst || y >= rowEnd || x < colFirst || x >= colEnd)
            return false;
        const int64_t dx = x - cx;
        const int64_t dy = y - cy;
        return dx * dx + dy * dy <= r2;
    };
    uint32_t* o = reinterpret_cast<uint32_t*>(out.m_pData);
    const uint32_t* in = reinterpret_cast<const uint32_t*>(incoming.m_pData);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t k = size_t(y) * size_t(width) + size_t(x);
            // Opening: the incoming picture inside the circle. Closing: the
            // programme inside, the incoming picture everywhere else.
            if (inside(x, y) == opening)
                o[k] = in[k];
        }
    }
}

void ZvImageDissolveEffectFilter::SpinningIris(CFrameHolder& out, const CFrameHolder& incoming, float q)
{
    const int width = incoming.m_iWidth;
    const int height = incoming.m_iHeight;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::unique_ptr<uint8_t[]> result(new uint8_t[bytes]()); // starts transparent black
    {
        SurfacePtr r = Wrap(result.get(), width, height);
        SurfacePtr o = Wrap(out.m_pData, width, height);
        SurfacePtr i = Wrap(incoming.m_pData, width, height);
        ContextPtr cr(cairo_create(r.get()));

        // As q grows, s rises from 0 to the width while m, the outer radius of the visible
        // programme, shrinks from the width to 0.
        const int s = int(float(width) * q);
        const int m = width - s;
        // The incoming picture is set as source before the rotation, so it stays
        // upright; the programme set afterwards turns with the context.
        cairo_set_source_surface(cr.get(), i.get(), 0, 0);
        // Moving the centre to the origin, rotating and moving back makes the turn happen about
        // the picture's centre, not its top left corner.
        cairo_translate(cr.get(), width / 2, height / 2);
        cairo_rotate(cr.get(), double(q * 3.141592654f * 2.0f));
        cairo_translate(cr.get(), -(width / 2), -(height / 2));
        cairo_paint(cr.get());

        // The programme is solid up to the inner radius and fades out towards the outer one. For
        // width 1920 and q = 0.25 these are 1200 and 1440; at q = 0.75 the inner one would be
        // -240, hence the max. The mask is centred on the pivot, so the rotation does not move it.
        PatternPtr mask(cairo_pattern_create_radial(width / 2, height / 2, std::max(0, m - s / 2), width / 2,
                                                    height / 2, m));
        cairo_pattern_add_color_stop_rgba(mask.get(), 0.0, 0, 0, 0, 1.0);
        cairo_pattern_add_color_stop_rgba(mask.get(), 1.0, 0, 0, 0, 0.0);
        cairo_set_source_surface(cr.get(), o.get(), 0, 0);
        cairo_mask(cr.get(), mask.get());
        // Flushing makes cairo finish any pending drawing into the scratch buffer before it is
        // read directly.
        cairo_surface_flush(r.get());
    }
    std::memcpy(out.m_pData, result.get(), bytes);
}

void ZvImageDissolveEffectFilter::StretchFade(CFrameHolder& out, const CFrameHolder& incoming, float q)
{
    const int width = incoming.m_iWidth;
    const int height = incoming.m_iHeight;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::unique_ptr<uint8_t[]> result(new uint8_t[bytes]());
    {
        SurfacePtr r = Wrap(result.get(), width, height);
        SurfacePtr o = Wrap(out.m_pData, width, height);
        SurfacePtr i = Wrap(incoming.m_pData, width, height);
        ContextPtr cr(cairo_create(r.get()));

        cairo_set_source_surface(cr.get(), i.get(), 0, 0);
        cairo_paint(cr.get());

        const float remaining = 1.0f - q;
        PatternPtr mask(cairo_pattern_create_linear(0, 0, width, 0));
        // Both stops carry the same alpha, so this gradient acts as one even opacity for the whole
        // programme picture.
        cairo_pattern_add_color_stop_rgba(mask.get(), 0.0, 0, 0, 0, remaining);
        cairo_pattern_add_color_stop_rgba(mask.get(), 1.0, 0, 0, 0, remaining);
        double offset = 0.0;
        if (remaining > 0.05f) {
            // A device scale below 1 makes the source cover more units horizontally. At remaining
            // = 0.5 a 1920 pixel row spans 3840, and the offset of 960 keeps its middle centred.
            // At 0.05 or less the stretch is left out, because the division would grow without
            // limit as remaining nears 0.
            cairo_surface_set_device_scale(o.get(), remaining, 1.0);
            offset = (double(width) / remaining - width) * 0.5;
        }
        cairo_set_source_surface(cr.get(), o.get(), -offset, 0);
        cairo_mask(cr.get(), mask.get());
        cairo_surface_flush(r.get());
    }
    // The output's pixels serve as a cairo source until the block above ends, so they are replaced
    // only here.
    std::memcpy(out.m_pData, result.get(), bytes);
}
