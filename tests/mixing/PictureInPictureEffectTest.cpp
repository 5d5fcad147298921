// The picture-in-picture effect: where the small picture lands, how big it is,
// what shows through, and that no geometry writes outside the picture.
#include "mixing/ZvImagePIPEffectFilter.h"

#include "tests/mixing/EffectPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using mixtest::Bgra;
using mixtest::PixelAt;
using mixtest::Solid;

namespace {

// Each test builds solid-colour frames, hands a layout to the effect, renders, and reads the
// result back from the pixels. Geometry makes the layout as fractions of the output, and FindRect
// turns the rendered frame into a rectangle in pixels that can be compared with numbers worked out
// by hand. This relies on the small picture and the background having different colours, since
// colour alone tells which picture a pixel came from.
const Bgra kBackground{10, 20, 30, 255};
const Bgra kSmall{200, 100, 0, 255};

// Fills only the first picture's fields; a test that needs a second picture sets those fields
// itself.
ZvEffectParam Geometry(double x, double y, double w, double h)
{
    ZvEffectParam p;
    p.type = ZvEffectParam::kPictureInPicture;
    p.firstX = x;
    p.firstY = y;
    p.firstWidth = w;
    p.firstHeight = h;
    return p;
}

// The rectangle of pixels equal to `colour`, checked to be solid.
struct Rect {
    int left, top, width, height;
};
Rect FindRect(const ZvFrameHolder& f, const Bgra& colour)
{
    // The minimums start past the frame and the maximums at -1, so the first match replaces all
    // four, and a maxX still at -1 means the colour was not found.
    int minX = f->m_iWidth, minY = f->m_iHeight, maxX = -1, maxY = -1;
    for (int y = 0; y < f->m_iHeight; ++y)
        for (int x = 0; x < f->m_iWidth; ++x)
            if (PixelAt(f, x, y) == colour) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0)
        return {0, 0, 0, 0};
    // The maximums are the last matching pixels, hence the + 1: columns 50 to 149 give a width of
    // 100.
    const Rect r{minX, minY, maxX - minX + 1, maxY - minY + 1};
    // A bounding box alone would accept a picture with gaps or stray pixels, so every pixel inside
    // it is checked too.
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x)
            EXPECT_EQ(PixelAt(f, x, y), colour) << "hole at " << x << "," << y;
    return r;
}

TEST(PictureInPictureEffect, PlacesAndSizesTheSmallPicture)
{
    // Expected sizes are the fraction times the output, truncated: 0.333 of 100x50 is 33x16. A
    // position that would push the picture over an edge is pulled back: 0.9 of 200 is 180, but a
    // width of 50 allows at most 150.
    struct Case {
        const char* what;
        int outWidth, outHeight;
        double x, y, w, h;
        Rect want;
    } cases[] = {
        {"bottom left, 0.3 of 1080p", 1920, 1080, 0.0, 1.0, 0.3, 0.3, {0, 756, 576, 324}},
        {"inside", 200, 100, 0.25, 0.5, 0.5, 0.2, {50, 50, 100, 20}},
        {"flush right when it would stick out", 200, 100, 0.9, 0.1, 0.25, 0.25, {150, 10, 50, 25}},
        {"negative position counts as 0", 200, 100, -0.4, -2.0, 0.1, 0.1, {0, 0, 20, 10}},
        {"far outside stays inside", 200, 100, 7.0, 3.0, 0.1, 0.1, {180, 90, 20, 10}},
        {"size fractions above 1 are the whole picture", 200, 100, 0.5, 0.5, 1.7, 3.0, {0, 0, 200, 100}},
        {"truncated size", 100, 50, 0.0, 0.0, 0.333, 0.333, {0, 0, 33, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZvFrameHolder out = Solid(c.outWidth, c.outHeight, kBackground);
        ZvFrameHolder small = Solid(64, 36, kSmall);
        ZvImagePIPEffectFilter effect(Geometry(c.x, c.y, c.w, c.h));
        ASSERT_EQ(effect.RenderStep(out, small, 0.7f), 0);
        const Rect r = FindRect(out, kSmall);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.width, c.want.width);
        EXPECT_EQ(r.height, c.want.height);
        EXPECT_EQ(out->m_iLength, c.outWidth * c.outHeight * 4);
    }
}

TEST(PictureInPictureEffect, OversizedGeometryNeverWritesPastThePicture)
{
    // The output lives inside a larger buffer; the bytes after it must stay.
    const int w = 40, h = 20, guard = 4096;
    ZvFrameHolder out = Solid(w, h, kBackground);
    // The guard byte 0xAB occurs in neither colour, so a pixel of either picture written there
    // would show.
    std::vector<uint8_t> room(size_t(w * h * 4 + guard), 0xAB);
    std::memcpy(room.data(), out->m_pData, size_t(w * h * 4));
    uint8_t* own = out->m_pData;
    // No fatal assertion may stand between this swap and the restore below: it would return early
    // and leave the frame pointing into the vector's memory.
    out->m_pData = room.data();
    ZvFrameHolder small = Solid(33, 17, kSmall);
    // In the last layout only the height is too large: top row 19 plus 20 rows would end far below
    // the 20-row picture.
    for (const ZvEffectParam& p : {Geometry(0.9, 0.9, 1.5, 1.5), Geometry(2, 2, 5, 5), Geometry(0.5, 0.99, 0.5, 1.01)}) {
        ZvImagePIPEffectFilter effect(p);
        effect.RenderStep(out, small, 0.0f);
    }
    out->m_pData = own;
    for (int k = w * h * 4; k < w * h * 4 + guard; ++k)
        ASSERT_EQ(room[size_t(k)], 0xAB) << "byte " << k << " past the picture";
}

TEST(PictureInPictureEffect, NegativePositionIsStoredAsZero)
{
    ZvEffectParam p = Geometry(-0.5, 0.25, 0.1, 0.1);
    p.secondX = 0.5;
    p.secondY = -1.0;
    p.secondWidth = 0.1;
    p.secondHeight = 0.1;
    ZvImagePIPEffectFilter effect(p);
    ZvFrameHolder out = Solid(100, 100, kBackground);
    ZvFrameHolder small = Solid(8, 8, kSmall);
    // The positions are read after drawing, so the test does not pin down whether construction or
    // rendering clamps them.
    effect.RenderStep(out, small, 0.0f);
    EXPECT_EQ(effect.FirstX(), 0.0f);
    EXPECT_EQ(effect.FirstY(), 0.25f);
    ZvFrameHolder none;
    effect.PrepareFrame(out, none, small, 0);
    EXPECT_EQ(effect.SecondX(), 0.5f);
    EXPECT_EQ(effect.SecondY(), 0.0f);
}

TEST(PictureInPictureEffect, SourceColumnsBeyondAMultipleOfFourAreTransparent)
{
    // A 642-pixel source drawn 1:1: its last two columns let the output show.
    ZvFrameHolder out = Solid(1284, 20, kBackground);
    ZvFrameHolder small = Solid(642, 10, kSmall);
    ZvImagePIPEffectFilter effect(Geometry(0.0, 0.0, 0.5, 0.5));
    ASSERT_EQ(effect.RenderStep(out, small, 0.0f), 0);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(PixelAt(out, 639, y), kSmall);
        for (int x : {640, 641}) {
            const Bgra p = PixelAt(out, x, y);
            EXPECT_EQ(p.b, kBackground.b) << x << "," << y;
            EXPECT_EQ(p.g, kBackground.g);
            EXPECT_EQ(p.r, kBackground.r);
        }
    }
    EXPECT_EQ(PixelAt(out, 0, 10), kBackground);
}

TEST(PictureInPictureEffect, PrepareDrawsBothPicturesOfALayout)
{
    ZvEffectParam p = Geometry(0.0, 0.0, 0.5, 0.5);
    p.secondX = 0.5;
    p.secondY = 0.5;
    p.secondWidth = 0.25;
    p.secondHeight = 0.25;
    ZvImagePIPEffectFilter effect(p);
    // Differs from both other colours, so FindRect can locate each picture separately.
    const Bgra second{0, 0, 250, 255};
    ZvFrameHolder out = Solid(80, 40, kBackground);
    ZvFrameHolder a = Solid(16, 16, kSmall);
    ZvFrameHolder b = Solid(16, 16, second);
    ZvFrameHolder none;
    ASSERT_EQ(effect.PrepareFrame(out, a, b, 0), 0);
    const Rect ra = FindRect(out, kSmall);
    const Rect rb = FindRect(out, second);
    // On 80x40 the first picture ends at column 39 and row 19, and the second starts at 40, 20, so
    // neither covers the other.
    EXPECT_EQ((std::vector<int>{ra.left, ra.top, ra.width, ra.height}), (std::vector<int>{0, 0, 40, 20}));
    EXPECT_EQ((std::vector<int>{rb.left, rb.top, rb.width, rb.height}), (std::vector<int>{40, 20, 20, 10}));

    ZvFrameHolder onlySecond = Solid(80, 40, kBackground);
    ASSERT_EQ(effect.PrepareFrame(onlySecond, none, b, 0), 0);
    EXPECT_EQ(FindRect(onlySecond, kSmall).width, 0);
    EXPECT_EQ(FindRect(onlySecond, second).width, 20);

    ZvFrameHolder untouched = Solid(80, 40, kBackground);
    // With no picture at all both calls report an empty frame, and the background must remain
    // whole.
    EXPECT_EQ(effect.PrepareFrame(untouched, none, none, 0), ZvEffectProcess::kEmptyFrame);
    EXPECT_EQ(effect.RenderStep(untouched, none, 0.0f), ZvEffectProcess::kEmptyFrame);
    EXPECT_EQ(FindRect(untouched, kBackground).width, 80);
}

} // namespace
