// The wipe, slide and stretch transitions: the pixels every variant draws from the programme
// picture O and the incoming picture I, checked against the geometry each variant describes, on
// small odd-sized pictures whose pixels name their own position, and at full-HD size.
#include "mixing/ZvEffectHolder.h"
#include "mixing/ZvImageErasureEffectFilter.h"
#include "mixing/ZvImageFlexEffectFilter.h"
#include "mixing/ZvImageSlideEffectFilter.h"

#include "tests/mixing/EffectPictures.h"

#include <libyuv/scale_argb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using mixtest::Bgra;
using mixtest::PixelAt;
using mixtest::Picture;

namespace {

enum class Family { Wipe, Slide, Stretch };

const char* Name(Family f)
{
    return f == Family::Wipe ? "wipe" : f == Family::Slide ? "slide" : "stretch";
}

// Builds the transition directly, without the holder. The variant is passed on unchecked, so tests
// can also hand over numbers outside 0 to 7.
std::unique_ptr<ZvEffectProcess> Make(Family family, int variant)
{
    ZvEffectParam p;
    switch (family) {
    case Family::Wipe:
        p.type = ZvEffectParam::kWipe;
        p.wipeVariant = variant;
        return std::make_unique<ZvImageErasureEffectFilter>(p);
    case Family::Slide:
        p.type = ZvEffectParam::kSlide;
        p.slideVariant = variant;
        return std::make_unique<ZvImageSlideEffectFilter>(p);
    case Family::Stretch:
        p.type = ZvEffectParam::kStretch;
        p.stretchVariant = variant;
        return std::make_unique<ZvImageFlexEffectFilter>(p);
    }
    return nullptr;
}

// Pixels that name their picture (red 0x40 programme, 0xC0 incoming) and their position.
Bgra ProgrammeAt(int x, int y)
{
    // Blue and green encode the column and row. The values fit a byte up to column 84 (253) and
    // row 50 (252); beyond that they wrap and positions are no longer unique.
    return {uint8_t(x * 3 + 1), uint8_t(y * 5 + 2), 0x40, 255};
}
Bgra IncomingAt(int x, int y)
{
    return {uint8_t(x * 3 + 1), uint8_t(y * 5 + 2), 0xC0, 255};
}

// A plain picture model for the expectations.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<Bgra> px;
    // w and h are declared before px, so they are already set when px is sized from them.
    Image(int width, int height, const std::function<Bgra(int, int)>& fill) : w(width), h(height), px(size_t(w) * h)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[size_t(y) * w + x] = fill(x, y);
    }
    Bgra& at(int x, int y) { return px[size_t(y) * w + x]; }
    const Bgra& at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// The block (sx, sy, sw, sh) of `from` scaled to dw x dh without filtering, placed at (dx, dy)
// of `to`. Nearest-pixel scaling is libyuv's, the scaler the transitions are defined with.
void PlaceScaled(const Image& from, int sx, int sy, int sw, int sh, Image& to, int dx, int dy, int dw, int dh)
{
    // An empty source or target draws nothing. The stretches rely on this at their ends: at
    // progress 0 the incoming part has width or height 0, and at 1 the programme part has.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    // The block is copied into tightly packed rows first, so the scaler sees only the chosen part
    // and its stride is simply sw * 4 bytes.
    std::vector<Bgra> block(size_t(sw) * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            block[size_t(y) * sw + x] = from.at(sx + x, sy + y);
    std::vector<Bgra> scaled(size_t(dw) * dh);
    // Without filtering each result pixel is a copy of one source pixel, so the position encoded
    // in its colour survives the scaling.
    libyuv::ARGBScale(reinterpret_cast<const uint8_t*>(block.data()), sw * 4, sw, sh,
                      reinterpret_cast<uint8_t*>(scaled.data()), dw * 4, dw, dh, libyuv::kFilterNone);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            to.at(dx + x, dy + y) = scaled[size_t(y) * dw + x];
}

// The spans of the variants, in the single precision they are defined in (1000 steps, start 0).
int Span(float x, int length)
{
    // The cast truncates: x = 0.35 over a length of 13 gives 4.55, hence 4 pixels. The order of
    // the float operations matters, because a different rounding just below a whole number would
    // move the edge by one pixel.
    return int((1000.0f * x + 0.0f) * float(length) / 1000.0f);
}
float Q(float x)
{
    // The progress as a fraction, for the formulas that multiply by the length last. Span
    // multiplies before it divides by 1000, so the two may round differently and are not
    // interchangeable.
    return (1000.0f * x + 0.0f) / 1000.0f;
}

// Decides for each pixel whether the wipe has uncovered it. Uncovered pixels come from the same
// position in the incoming picture, because a wipe moves nothing; all others, and every pixel of
// an unknown variant, stay the programme's.
Image ExpectedWipe(int variant, const Image& o, const Image& in, float x)
{
    const int w = o.w, h = o.h;
    // The corner wipes advance along width plus height, so at progress 1 the diagonal has passed
    // the opposite corner. For 4 x 3 at 0.5 this is int(7 * 0.5) = 3.
    const int reach = int(float(w + h) * Q(x));
    Image r = o;
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            bool uncovered = false;
            const int m = std::min(h, reach);
            // Negative above those rows. With h = 9 and reach = 4, m is 4 and row 5 gets i = 0,
            // row 4 gets -1.
            const int i = py - (h - m); // row counted within the lowest m rows
            switch (variant) {
            case 0: uncovered = px >= w - Span(x, w); break;
            case 1: uncovered = px < Span(x, w); break;
            case 2: uncovered = py >= h - Span(x, h); break;
            case 3: uncovered = py < Span(x, h); break;
            // From the bottom right, the uncovered width grows by one pixel per row downwards. For
            // 4 x 3 at reach 3 the rows uncover 0, 1 and 2 pixels; at reach 7 the top row already
            // has 7 + 0 - 3 = 4, the full width.
            case 4: uncovered = i >= 0 && px >= w - std::min(w, h < reach ? reach + i - h : i); break;
            // From the bottom left, the first row starts with one pixel instead of none while
            // reach is at most h, so the same 4 x 3 example uncovers 1, 2 and 3 pixels. It is not
            // a mirror image of variant 4.
            case 5: uncovered = i >= 0 && px < std::min(w, (h < reach ? reach - h : 1) + i); break;
            // From the top right the width shrinks downwards: reach 3 gives 3, 2 and 1 pixels.
            case 6: uncovered = py < m && px >= w - std::min(w, reach - py); break;
            case 7: uncovered = px < std::min(w, reach - py); break;
            default: break;
            }
            if (uncovered)
                r.at(px, py) = in.at(px, py);
        }
    }
    return r;
}

// Computes, for each output pixel, which incoming pixel has slid over it. Unlike in a wipe, the
// incoming picture moves as a whole, so its leading edge shows first and source and target
// positions differ.
Image ExpectedSlide(int variant, const Image& o, const Image& in, float x)
{
    const int w = o.w, h = o.h;
    const int sw = Span(x, w), sh = Span(x, h);
    // The corner slides cover a block whose two sides both follow the progress: 2 columns by 1 row
    // for 4 x 3 at 0.5.
    const int bw = int(float(w) * Q(x)), bh = int(float(h) * Q(x));
    Image r = o;
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            int ix = -1, iy = -1; // the incoming pixel that covers (px, py), if any
            switch (variant) {
            // Entering from the left shows the rightmost columns first: with w = 4 and sw = 2,
            // output column 0 takes incoming column 2.
            case 0: if (px < sw) ix = w - sw + px, iy = py; break;
            case 1: if (px >= w - sw) ix = px - (w - sw), iy = py; break;
            case 2: if (py < sh) ix = px, iy = h - sh + py; break;
            case 3: if (py >= h - sh) ix = px, iy = py - (h - sh); break;
            case 4: if (px < bw && py < bh) ix = w - bw + px, iy = h - bh + py; break;
            case 5: if (px >= w - bw && py < bh) ix = px - (w - bw), iy = h - bh + py; break;
            case 6: if (px < bw && py >= h - bh) ix = w - bw + px, iy = py - (h - bh); break;
            case 7: if (px >= w - bw && py >= h - bh) ix = px - (w - bw), iy = py - (h - bh); break;
            default: break;
            }
            // ix and iy are set together, so testing ix is enough to know that the pixel is
            // covered.
            if (ix >= 0)
                r.at(px, py) = in.at(ix, iy);
        }
    }
    return r;
}

// Builds the result from scaled blocks laid over a copy of the programme. The order counts where
// blocks overlap, and whatever no block reaches keeps the programme's own pixel.
Image ExpectedStretch(int variant, const Image& o, const Image& in, float x)
{
    const int w = o.w, h = o.h;
    const float q = Q(x);
    Image r = o;
    switch (variant) {
    case 0: {
        // The two widths a and w - a add up to w, so the squeezed pictures meet without a gap or
        // an overlap.
        const int a = Span(x, w);
        PlaceScaled(in, 0, 0, w, h, r, 0, 0, a, h);
        PlaceScaled(o, 0, 0, w, h, r, a, 0, w - a, h);
        break;
    }
    case 1: {
        const int a = Span(x, w);
        PlaceScaled(in, 0, 0, w, h, r, w - a, 0, a, h);
        PlaceScaled(o, 0, 0, w, h, r, 0, 0, w - a, h);
        break;
    }
    case 2: {
        const int a = Span(x, h);
        PlaceScaled(in, 0, 0, w, h, r, 0, 0, w, a);
        PlaceScaled(o, 0, 0, w, h, r, 0, a, w, h - a);
        break;
    }
    case 3: {
        const int a = Span(x, h);
        PlaceScaled(in, 0, 0, w, h, r, 0, h - a, w, a);
        PlaceScaled(o, 0, 0, w, h, r, 0, 0, w, h - a);
        break;
    }
    case 4: {
        // Here the incoming picture is the ground and the programme shrinks towards the centre on
        // top of it. For 4 x 3 at 0.5 the programme is 2 x 1, placed at column 1, row 1.
        r = in;
        const int sw = int(float(w) * (1.0f - q)), sh = int(float(h) * (1.0f - q));
        PlaceScaled(o, 0, 0, w, h, r, (w - sw) / 2, (h - sh) / 2, sw, sh);
        break;
    }
    case 5: {
        // The reverse of variant 4: the incoming picture grows from the centre over an unscaled
        // programme.
        const int gw = int(float(w) * q), gh = int(float(h) * q);
        PlaceScaled(in, 0, 0, w, h, r, (w - gw) / 2, (h - gh) / 2, gw, gh);
        break;
    }
    case 6: {
        // e is truncated, so an odd remainder leaves one row between the incoming block and the
        // lower half. For h = 3 at 0.5, d and e are both 1 and nothing is left over.
        const int d = int(float(h) * q), e = (h - d) / 2;
        PlaceScaled(in, 0, 0, w, h, r, 0, e, w, d);
        PlaceScaled(o, 0, 0, w, h / 2, r, 0, 0, w, e);
        // With an odd h the middle row belongs to the lower half: h = 5 splits into source rows 0
        // to 1 and 2 to 4.
        PlaceScaled(o, 0, h / 2, w, h - h / 2, r, 0, h - e, w, e);
        break;
    }
    case 7: {
        const int d = int(float(w) * q), e = (w - d) / 2;
        PlaceScaled(in, 0, 0, w, h, r, e, 0, d, h);
        PlaceScaled(o, 0, 0, w / 2, h, r, 0, 0, e, h);
        PlaceScaled(o, w / 2, 0, w - w / 2, h, r, w - e, 0, e, h);
        break;
    }
    default:
        break;
    }
    return r;
}

std::string Describe(const Bgra& p)
{
    // Undoes the encoding of ProgrammeAt and IncomingAt for failure messages: blue 7 reads as
    // column 2, green 12 as row 2. A blended colour would decode to a position as well, so only
    // the letter shows that the picture is unknown.
    std::ostringstream s;
    s << (p.r == 0x40 ? "O" : p.r == 0xC0 ? "I" : "?") << "(" << (int(p.b) - 1) / 3 << "," << (int(p.g) - 2) / 5
      << ")";
    return s.str();
}

// Compares each pixel with the models above. Variants -1 and 8 lie just outside the known range:
// RenderStep must still answer 0 and leave the programme as it was, which is what the models'
// default branches give.
TEST(GeometricTransition, EveryVariantDrawsItsGeometry)
{
    // Wide, tall and odd sizes bring out rounding; 1 x 1 makes halves and spans collapse to zero.
    const struct Size {
        int w, h;
    } sizes[] = {{7, 5}, {5, 9}, {13, 11}, {1, 1}, {3, 2}};
    // 0.999 stops just short of the end, where truncation must still hold back a line: a width of
    // 13 gives 12.987, hence 12 columns.
    const float progresses[] = {0.0f, 0.1f, 0.35f, 0.5f, 0.77f, 0.999f, 1.0f};
    for (Family family : {Family::Wipe, Family::Slide, Family::Stretch}) {
        for (int variant = -1; variant <= 8; ++variant) {
            for (const Size& size : sizes) {
                for (float x : progresses) {
                    const Image o(size.w, size.h, ProgrammeAt);
                    const Image in(size.w, size.h, IncomingAt);
                    const Image want = family == Family::Wipe    ? ExpectedWipe(variant, o, in, x)
                                       : family == Family::Slide ? ExpectedSlide(variant, o, in, x)
                                                                 : ExpectedStretch(variant, o, in, x);
                    // RenderStep draws into its first picture, so each combination needs a fresh
                    // programme.
                    ZvFrameHolder out = Picture(size.w, size.h, ProgrammeAt);
                    ZvFrameHolder incoming = Picture(size.w, size.h, IncomingAt);
                    ASSERT_EQ(Make(family, variant)->RenderStep(out, incoming, x), 0);
                    for (int py = 0; py < size.h; ++py)
                        for (int px = 0; px < size.w; ++px)
                            ASSERT_EQ(PixelAt(out, px, py), want.at(px, py))
                                << Name(family) << " " << variant << " on " << size.w << "x" << size.h << " at "
                                << x << ": pixel " << px << "," << py << " is " << Describe(PixelAt(out, px, py))
                                << ", expected " << Describe(want.at(px, py));
                    for (int py = 0; py < size.h; ++py)
                        for (int px = 0; px < size.w; ++px)
                            ASSERT_EQ(PixelAt(incoming, px, py), IncomingAt(px, py)) << "the incoming picture is read only";
                }
            }
        }
    }
}

// What a pixel of a result is, in the words of the tables below: "O" the programme's own pixel in
// place, "Ixy" the incoming picture's pixel (x, y), "?" anything else.
std::string Token(const Bgra& p, int px, int py)
{
    const int x = (int(p.b) - 1) / 3, y = (int(p.g) - 2) / 5;
    // A programme pixel that has moved is not "O" but falls through to "?", so the wipe and slide
    // tables also catch a shifted programme.
    if (p.r == 0x40 && x == px && y == py)
        return "O";
    // The coordinates are written without a separator, which is unambiguous only while both are
    // below 10.
    if (p.r == 0xC0)
        return "I" + std::to_string(x) + std::to_string(y);
    return "?";
}

// Checks the transitions against literal tables, independently of the Expected functions, so a
// mistake shared by a model and its transition can still show up.
TEST(GeometricTransition, HalfWayOnAFourByThreePictureAsWorkedOutByHand)
{
    // W = 4, H = 3 at q = 0.5: straight spans of 2 columns or 1 row, a corner reach of
    // trunc(7 x 0.5) = 3, corner slide blocks of 2 columns by 1 row. Rows list their pixels from
    // left to right. Stretch rows say only which picture a pixel comes from (the programme is
    // squeezed, so its pixels move).
    struct Case {
        Family family;
        int variant;
        const char* rows[3];
    } const cases[] = {
        {Family::Wipe, 0, {"O O I20 I30", "O O I21 I31", "O O I22 I32"}},
        {Family::Wipe, 1, {"I00 I10 O O", "I01 I11 O O", "I02 I12 O O"}},
        {Family::Wipe, 2, {"O O O O", "O O O O", "I02 I12 I22 I32"}},
        {Family::Wipe, 3, {"I00 I10 I20 I30", "O O O O", "O O O O"}},
        {Family::Wipe, 4, {"O O O O", "O O O I31", "O O I22 I32"}},
        {Family::Wipe, 5, {"I00 O O O", "I01 I11 O O", "I02 I12 I22 O"}},
        {Family::Wipe, 6, {"O I10 I20 I30", "O O I21 I31", "O O O I32"}},
        {Family::Wipe, 7, {"I00 I10 I20 O", "I01 I11 O O", "I02 O O O"}},
        {Family::Slide, 0, {"I20 I30 O O", "I21 I31 O O", "I22 I32 O O"}},
        {Family::Slide, 1, {"O O I00 I10", "O O I01 I11", "O O I02 I12"}},
        {Family::Slide, 2, {"I02 I12 I22 I32", "O O O O", "O O O O"}},
        {Family::Slide, 3, {"O O O O", "O O O O", "I00 I10 I20 I30"}},
        {Family::Slide, 4, {"I22 I32 O O", "O O O O", "O O O O"}},
        {Family::Slide, 5, {"O O I02 I12", "O O O O", "O O O O"}},
        {Family::Slide, 6, {"O O O O", "O O O O", "I20 I30 O O"}},
        {Family::Slide, 7, {"O O O O", "O O O O", "O O I00 I10"}},
        {Family::Stretch, 0, {"I I O O", "I I O O", "I I O O"}},
        {Family::Stretch, 1, {"O O I I", "O O I I", "O O I I"}},
        {Family::Stretch, 2, {"I I I I", "O O O O", "O O O O"}},
        {Family::Stretch, 3, {"O O O O", "O O O O", "I I I I"}},
        {Family::Stretch, 4, {"I I I I", "I O O I", "I I I I"}},
        {Family::Stretch, 5, {"O O O O", "O I I O", "O O O O"}},
        {Family::Stretch, 6, {"O O O O", "I I I I", "O O O O"}},
        {Family::Stretch, 7, {"O I I O", "O I I O", "O I I O"}},
    };
    for (const Case& c : cases) {
        ZvFrameHolder out = Picture(4, 3, ProgrammeAt);
        ZvFrameHolder incoming = Picture(4, 3, IncomingAt);
        ASSERT_EQ(Make(c.family, c.variant)->RenderStep(out, incoming, 0.5f), 0);
        for (int y = 0; y < 3; ++y) {
            std::string row;
            for (int x = 0; x < 4; ++x) {
                const Bgra p = PixelAt(out, x, y);
                // A stretch is judged by the red value alone; the other families must also show
                // the right source position.
                const std::string token = c.family == Family::Stretch ? (p.r == 0xC0 ? "I" : p.r == 0x40 ? "O" : "?")
                                                                      : Token(p, x, y);
                row += (x ? " " : "") + token;
            }
            EXPECT_EQ(row, c.rows[y]) << Name(c.family) << " " << c.variant << ", row " << y;
        }
    }
}

TEST(GeometricTransition, EndsShowTheProgrammeAndTheIncomingPicture)
{
    // With H = 7 at progress 0, the model of stretch 6 has d = 0 and e = 3: the lower half's four
    // source rows go into three, and row 3 is not covered by a block.
    constexpr int W = 9, H = 7;
    for (Family family : {Family::Wipe, Family::Slide, Family::Stretch}) {
        for (int variant = 0; variant < 8; ++variant) {
            SCOPED_TRACE(std::string(Name(family)) + " " + std::to_string(variant));
            ZvFrameHolder incoming = Picture(W, H, IncomingAt);
            ZvFrameHolder start = Picture(W, H, ProgrammeAt);
            Make(family, variant)->RenderStep(start, incoming, 0.0f);
            // At the start the programme is untouched (the two middle-opening stretches squeeze
            // the programme's halves already, so they are left out).
            if (!(family == Family::Stretch && variant >= 6)) {
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        ASSERT_EQ(PixelAt(start, x, y), ProgrammeAt(x, y)) << x << "," << y;
            }
            // At the end the whole incoming picture shows, in every variant (the top-left wipe
            // included: its full reach is no longer left out).
            ZvFrameHolder end = Picture(W, H, ProgrammeAt);
            // Truncation must lose nothing here: the spans equal the full sides, and the corner
            // reach of 16 covers even the farthest pixel (8, 6).
            Make(family, variant)->RenderStep(end, incoming, 1.0f);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    ASSERT_EQ(PixelAt(end, x, y), IncomingAt(x, y)) << x << "," << y;
        }
    }
}

TEST(GeometricTransition, MiddleOpeningStretchKeepsTheProgrammeOnTheLineNoPartReaches)
{
    // 9 rows at 0.5: the incoming picture takes 4 rows (2..5), each half of the programme 2 rows
    // (0..1 and 7..8): row 6 is reached by neither and keeps the programme's own row 6.
    ZvFrameHolder out = Picture(5, 9, ProgrammeAt);
    ZvFrameHolder incoming = Picture(5, 9, IncomingAt);
    Make(Family::Stretch, 6)->RenderStep(out, incoming, 0.5f);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(PixelAt(out, x, 6), ProgrammeAt(x, 6)) << x;
        // Rows 2 and 5 are the first and last of the incoming block. Only red is compared, since
        // scaling changes which source row they show.
        EXPECT_EQ(PixelAt(out, x, 2).r, 0xC0);
        EXPECT_EQ(PixelAt(out, x, 5).r, 0xC0);
    }
    // The same across: 9 columns at 0.5.
    out = Picture(9, 5, ProgrammeAt);
    // The incoming picture is rebuilt too, because RenderStep refuses pictures of different sizes.
    incoming = Picture(9, 5, IncomingAt);
    Make(Family::Stretch, 7)->RenderStep(out, incoming, 0.5f);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(PixelAt(out, 6, y), ProgrammeAt(6, y)) << y;
}

// Full-HD pictures whose pixels carry their column (blue low byte, green high byte) and row
// (red low byte, alpha tells the picture: 1 programme, 2 incoming).
ZvFrameHolder Numbered(int picture)
{
    return Picture(1920, 1080, [picture](int x, int y) {
        // The column needs two bytes: 1919 is stored as 127 and 7. Only the low byte of the row is
        // kept, so row 269 reads as 13. Alpha serves as a tag, which works because these
        // transitions copy it unchanged.
        return Bgra{uint8_t(x & 0xff), uint8_t(x >> 8), uint8_t(y & 0xff), uint8_t(picture)};
    });
}
int ColumnAt(const ZvFrameHolder& f, int x, int y)
{
    const Bgra p = PixelAt(f, x, y);
    return p.b | p.g << 8;
}

TEST(GeometricTransition, FullHdSpans)
{
    // All three parts share this picture, which a transition only reads; each part makes its own
    // output.
    ZvFrameHolder incoming = Numbered(2);
    {
        SCOPED_TRACE("wipe from the left at 0.5: columns 0 to 959 show the incoming picture");
        ZvFrameHolder out = Numbered(1);
        Make(Family::Wipe, 1)->RenderStep(out, incoming, 0.5f);
        for (int y : {0, 539, 1079}) {
            EXPECT_EQ(PixelAt(out, 959, y).a, 2);
            EXPECT_EQ(PixelAt(out, 960, y).a, 1);
            // A wipe does not move pixels, so column 959 must show the incoming picture's own
            // column 959.
            EXPECT_EQ(ColumnAt(out, 959, y), 959);
        }
    }
    {
        SCOPED_TRACE("slide from the bottom at 0.25: rows 810 to 1079 show rows 0 to 269");
        ZvFrameHolder out = Numbered(1);
        Make(Family::Slide, 3)->RenderStep(out, incoming, 0.25f);
        // A quarter of 1080 is 270 rows, so row 809 is the last one left to the programme.
        EXPECT_EQ(PixelAt(out, 100, 809).a, 1);
        EXPECT_EQ(PixelAt(out, 100, 810), (Bgra{100, 0, 0, 2}));
        EXPECT_EQ(PixelAt(out, 1919, 1079), (Bgra{0x7f, 7, 13, 2})) << "row 269 = 0x10d";
    }
    {
        SCOPED_TRACE("stretch from the left at 0.5: both pictures squeezed to 960 x 1080");
        ZvFrameHolder out = Numbered(1);
        Make(Family::Stretch, 0)->RenderStep(out, incoming, 0.5f);
        for (int x = 0; x < 1920; ++x) {
            const Bgra p = PixelAt(out, x, 700);
            ASSERT_EQ(p.a, x < 960 ? 2 : 1) << x;
            // Each output column stands for two source columns, and the two checks below accept
            // either one. Output column 961, for example, may show programme column 2 or 3.
            const int from = x < 960 ? 2 * x : 2 * (x - 960);
            ASSERT_GE(ColumnAt(out, x, 700), from) << x;
            ASSERT_LE(ColumnAt(out, x, 700), from + 1) << x;
            // The height is not scaled, so row 700 must still carry its own low byte, 188.
            ASSERT_EQ(p.r, 700 & 0xff) << "rows are not moved";
        }
    }
}

TEST(GeometricTransition, MissingOrMismatchedPicturesChangeNothing)
{
    for (Family family : {Family::Wipe, Family::Slide, Family::Stretch}) {
        ZvFrameHolder out = Picture(6, 4, ProgrammeAt);
        ZvFrameHolder none;
        ZvFrameHolder other = Picture(5, 4, IncomingAt);
        ZvFrameHolder truncated = Picture(6, 4, IncomingAt);
        // One byte less than the 96 that 6 x 4 pixels need, so the width and height match and only
        // the length can cause the refusal.
        truncated->m_iLength = 6 * 4 * 4 - 1;
        EXPECT_EQ(Make(family, 0)->RenderStep(out, none, 0.5f), -4) << Name(family);
        // Here the output is the empty one, and the programme picture merely stands in as a valid
        // incoming picture.
        EXPECT_EQ(Make(family, 0)->RenderStep(none, out, 0.5f), -4) << Name(family);
        EXPECT_EQ(Make(family, 0)->RenderStep(out, other, 0.5f), -4) << Name(family);
        EXPECT_EQ(Make(family, 0)->RenderStep(out, truncated, 0.5f), -4) << Name(family);
        EXPECT_EQ(PixelAt(out, 0, 0), ProgrammeAt(0, 0));
    }
}

} // namespace
