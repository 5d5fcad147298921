// The dissolve transitions: the pixels each variant makes from the programme
// picture O and the incoming picture I.
#include "mixing/ZvEffectHolder.h"
#include "mixing/ZvImageDissolveEffectFilter.h"

#include "tests/mixing/EffectPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using mixtest::Bgra;
using mixtest::PixelAt;
using mixtest::Picture;
using mixtest::Solid;

namespace {

ZvImageDissolveEffectFilter Dissolve(int variant)
{
    ZvEffectParam p;
    p.type = ZvEffectParam::kDissolve;
    p.dissolveVariant = variant;
    return ZvImageDissolveEffectFilter(p);
}

void ExpectNear(const Bgra& got, const Bgra& want, int tolerance, const std::string& where)
{
    EXPECT_LE(std::abs(int(got.b) - int(want.b)), tolerance) << where << " blue " << int(got.b) << " vs " << int(want.b);
    EXPECT_LE(std::abs(int(got.g) - int(want.g)), tolerance) << where << " green " << int(got.g) << " vs " << int(want.g);
    EXPECT_LE(std::abs(int(got.r) - int(want.r)), tolerance) << where << " red " << int(got.r) << " vs " << int(want.r);
    EXPECT_LE(std::abs(int(got.a) - int(want.a)), tolerance) << where << " alpha " << int(got.a) << " vs " << int(want.a);
}

// Variants 0 to 3 on solid pictures: every byte of every pixel follows the blend.
TEST(DissolveEffect, WeightedVariantsBlendEveryByte)
{
    const Bgra programme{200, 100, 50, 255};
    const Bgra incoming{100, 40, 250, 255};
    struct Case {
        int variant;
        float progress;
        Bgra want;
    } cases[] = {
        {0, 0.0f, {0, 0, 0, 0}},             // the programme goes black at once
        {0, 0.5f, {50, 20, 125, 128}},       // 127.5 rounds to the even 128
        {0, 1.0f, incoming},
        {1, 0.25f, {150, 75, 38, 191}},      // 37.5 -> 38, 191.25 -> 191
        {1, 1.0f, {0, 0, 0, 0}},
        {2, 0.25f, {100, 50, 25, 128}},      // (1 - 2x) O
        {2, 0.5f, {0, 0, 0, 0}},             // the dip is black in the middle
        {2, 0.75f, {50, 20, 125, 128}},      // (2x - 1) I
        {3, 0.25f, {175, 85, 100, 255}},     // cross-fade
        {3, 0.0f, programme},
        {3, 1.0f, incoming},
        {8, 0.5f, programme},                // an unknown variant changes nothing
        {-1, 0.5f, programme},
    };
    for (const Case& c : cases) {
        ZvFrameHolder o = Solid(6, 4, programme);
        ZvFrameHolder i = Solid(6, 4, incoming);
        auto effect = Dissolve(c.variant);
        ASSERT_EQ(effect.RenderStep(o, i, c.progress), 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(PixelAt(o, x, y), c.want) << "variant " << c.variant << " at " << c.progress << " pixel "
                                                     << x << "," << y;
        EXPECT_EQ(PixelAt(i, 0, 0), incoming) << "the incoming picture is never written";
    }
}

TEST(DissolveEffect, WeightedVariantsRoundHalvesToEven)
{
    struct Case {
        uint8_t programme;
        uint8_t want;
    } cases[] = {{1, 0}, {3, 2}, {5, 2}, {7, 4}, {255, 128}};
    for (const Case& c : cases) {
        ZvFrameHolder o = Solid(2, 2, {c.programme, c.programme, c.programme, c.programme});
        ZvFrameHolder i = Solid(2, 2, {0, 0, 0, 0});
        auto effect = Dissolve(3);
        effect.RenderStep(o, i, 0.5f);
        EXPECT_EQ(PixelAt(o, 1, 1).g, c.want) << "programme " << int(c.programme);
    }
}

// Pictures of any byte count, with every byte value: each byte is the weighted
// sum of the two bytes in single precision, rounded to nearest (ties to even)
// and saturated.
TEST(DissolveEffect, WeightedVariantsHoldForEveryByteOfOddSizedPictures)
{
    struct Case {
        int variant;
        float progress;
        float incomingWeight, programmeWeight;
    } cases[] = {{0, 0.37f, 0.37f, 0.0f},  {1, 0.61f, 0.0f, 1.0f - 0.61f}, {2, 0.2f, 0.0f, 1.0f - 0.4f},
                 {2, 0.9f, 0.8f, 0.0f},    {3, 0.5f, 0.5f, 0.5f},          {3, 0.13f, 0.13f, 1.0f - 0.13f}};
    for (const Case& c : cases) {
        for (int width : {1, 3, 5, 7, 64}) {
            auto byteAt = [](int x, int y, int k) { return uint8_t((x * 37 + y * 101 + k * 59) & 0xff); };
            ZvFrameHolder o = Picture(width, 5, [&](int x, int y) {
                return Bgra{byteAt(x, y, 0), byteAt(x, y, 1), byteAt(x, y, 2), byteAt(x, y, 3)};
            });
            ZvFrameHolder i = Picture(width, 5, [&](int x, int y) {
                return Bgra{byteAt(y, x, 4), byteAt(y, x, 5), byteAt(y, x, 6), byteAt(y, x, 7)};
            });
            std::vector<uint8_t> want(size_t(o->m_iLength));
            for (size_t k = 0; k < want.size(); ++k) {
                const float v = float(i->m_pData[k]) * c.incomingWeight + float(o->m_pData[k]) * c.programmeWeight;
                want[k] = uint8_t(std::clamp(std::nearbyint(v), 0.0f, 255.0f));
            }
            ASSERT_EQ(Dissolve(c.variant).RenderStep(o, i, c.progress), 0);
            ASSERT_EQ(std::vector<uint8_t>(o->m_pData, o->m_pData + o->m_iLength), want)
                << "variant " << c.variant << " at " << c.progress << ", width " << width;
        }
    }
}

// The iris variants on a 1080p picture: the circle reaches half the width, so at
// the end of the opening the corners still show the programme.
TEST(DissolveEffect, IrisOpeningAtTheEndLeavesTheCorners)
{
    const Bgra programme{10, 20, 30, 255};
    const Bgra incoming{200, 210, 220, 255};
    ZvFrameHolder o = Solid(1920, 1080, programme);
    ZvFrameHolder i = Solid(1920, 1080, incoming);
    auto effect = Dissolve(4);
    ASSERT_EQ(effect.RenderStep(o, i, 1.0f), 0);
    struct Probe {
        int x, y;
        Bgra want;
    } probes[] = {{960, 540, incoming}, {0, 540, incoming},     {1919, 540, incoming}, {960, 0, incoming},
                  {960, 1079, incoming}, {0, 0, programme},     {1919, 0, programme},  {0, 1079, programme},
                  {1919, 1079, programme}, {166, 0, programme}, {167, 0, incoming},
                  {165, 1079, programme}, {166, 1079, incoming}};
    for (const Probe& p : probes)
        EXPECT_EQ(PixelAt(o, p.x, p.y), p.want) << p.x << "," << p.y;
}

TEST(DissolveEffect, IrisVisitsTheSquareBeforeTheRightAndBottomEdgesOfTheCircle)
{
    // 40 x 20 at progress 0.5: radius trunc(0.5 x 40 / 2) = 10 about (20, 10);
    // rows 0..19 and columns 10..29 are visited, so the circle's rightmost point
    // (30, 10) is not.
    const Bgra programme{1, 1, 1, 255};
    const Bgra incoming{9, 9, 9, 255};
    struct Probe {
        int x, y;
        bool insideCircle;
    } probes[] = {{20, 10, true},  {10, 10, true},  {29, 10, true},  {30, 10, false}, {20, 0, true},
                  {9, 10, false},  {27, 17, true},  {28, 17, false}, {0, 0, false},   {39, 19, false}};

    ZvFrameHolder in = Solid(40, 20, incoming);
    ZvFrameHolder opening = Solid(40, 20, programme);
    Dissolve(4).RenderStep(opening, in, 0.5f);
    ZvFrameHolder closing = Solid(40, 20, programme);
    Dissolve(5).RenderStep(closing, in, 0.5f);
    for (const Probe& p : probes) {
        EXPECT_EQ(PixelAt(opening, p.x, p.y), p.insideCircle ? incoming : programme) << "opening " << p.x << "," << p.y;
        EXPECT_EQ(PixelAt(closing, p.x, p.y), p.insideCircle ? programme : incoming) << "closing " << p.x << "," << p.y;
    }
}

TEST(DissolveEffect, IrisClosingStartsWithTheIncomingPictureInTheCorners)
{
    const Bgra programme{1, 1, 1, 255};
    const Bgra incoming{9, 9, 9, 255};
    ZvFrameHolder o = Solid(40, 20, programme);
    ZvFrameHolder i = Solid(40, 20, incoming);
    Dissolve(5).RenderStep(o, i, 0.0f);
    EXPECT_EQ(PixelAt(o, 0, 10), programme) << "radius 20 reaches the left edge";
    EXPECT_EQ(PixelAt(o, 0, 0), incoming);
    EXPECT_EQ(PixelAt(o, 39, 19), incoming);

    ZvFrameHolder end = Solid(40, 20, programme);
    Dissolve(5).RenderStep(end, i, 1.0f);
    EXPECT_EQ(PixelAt(end, 20, 10), incoming) << "radius 0 visits no pixel";
    EXPECT_EQ(PixelAt(end, 0, 0), incoming);
}

// Variant 6 at half way: the programme, turned half a turn, fills the inner
// circle (radius w/4); beyond the outer circle (radius w/2) only the incoming
// picture shows.
TEST(DissolveEffect, SpinningIrisTurnsTheProgrammeInsideTheCircle)
{
    const int w = 64, h = 32;
    auto programmeAt = [](int x, int y) { return Bgra{77, uint8_t(y * 8), uint8_t(x * 4), 255}; };
    const Bgra incoming{0, 200, 0, 255};
    ZvFrameHolder o = Picture(w, h, programmeAt);
    ZvFrameHolder i = Solid(w, h, incoming);
    ASSERT_EQ(Dissolve(6).RenderStep(o, i, 0.5f), 0);

    struct Probe {
        int x, y;
    } inner[] = {{37, 19}, {32, 16}, {25, 10}, {40, 14}};
    for (const Probe& p : inner)
        ExpectNear(PixelAt(o, p.x, p.y), programmeAt(w - 1 - p.x, h - 1 - p.y), 1,
                   "inner " + std::to_string(p.x) + "," + std::to_string(p.y));
    for (const Probe& p : {Probe{0, 0}, Probe{63, 0}, Probe{0, 31}, Probe{63, 31}})
        EXPECT_EQ(PixelAt(o, p.x, p.y), incoming) << "corner " << p.x << "," << p.y;
    // Between the circles the two are mixed.
    const Bgra ring = PixelAt(o, 56, 16);
    EXPECT_GT(ring.g, 0);
    EXPECT_LT(ring.g, 200);
}

TEST(DissolveEffect, SpinningIrisEndsOnTheIncomingPictureAndLeavesNoStaleBytes)
{
    const Bgra programme{50, 60, 70, 255};
    ZvFrameHolder o = Solid(64, 32, programme);
    ZvFrameHolder i = Solid(64, 32, {0, 200, 0, 255});
    Dissolve(6).RenderStep(o, i, 1.0f);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(PixelAt(o, x, y), (Bgra{0, 200, 0, 255})) << x << "," << y;

    // Where neither picture covers the result (a transparent incoming picture
    // outside the circle) the output is transparent black, not left-over memory.
    ZvFrameHolder o2 = Solid(64, 32, programme);
    ZvFrameHolder clear = Solid(64, 32, {0, 0, 0, 0});
    Dissolve(6).RenderStep(o2, clear, 0.5f);
    EXPECT_EQ(PixelAt(o2, 0, 0), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(PixelAt(o2, 63, 31), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(PixelAt(o2, 32, 16), programme);
}

// Variant 7: at progress q the programme is drawn 1/(1-q) times as wide, centred,
// at opacity 1 - q over the incoming picture.
TEST(DissolveEffect, StretchFadeWidensAndFadesTheProgramme)
{
    const int w = 64, h = 8;
    auto programmeAt = [](int x, int) { return Bgra{100, 0, uint8_t(x * 4), 255}; };
    const Bgra incoming{200, 0, 0, 255};
    struct Case {
        float progress;
    } cases[] = {{0.0f}, {0.5f}, {0.75f}, {1.0f}};
    for (const Case& c : cases) {
        ZvFrameHolder o = Picture(w, h, programmeAt);
        ZvFrameHolder i = Solid(w, h, incoming);
        ASSERT_EQ(Dissolve(7).RenderStep(o, i, c.progress), 0);
        const double keep = 1.0 - c.progress;
        for (int x = 0; x < w; x += 7) {
            Bgra want = incoming;
            if (keep > 0.0) {
                // Source column under the centre of output column x.
                const double scale = keep > 0.05 ? keep : 1.0;
                const double offset = keep > 0.05 ? (w / keep - w) * 0.5 : 0.0;
                const double u = std::clamp((x + 0.5 + offset) * scale - 0.5, 0.0, double(w - 1));
                want.r = uint8_t(std::lround(keep * u * 4));
                want.b = uint8_t(std::lround(keep * 100 + (1 - keep) * 200));
            }
            ExpectNear(PixelAt(o, x, 3), want, 2,
                       "progress " + std::to_string(c.progress) + " column " + std::to_string(x));
        }
    }
}

TEST(DissolveEffect, MissingOrMismatchedPicturesLeaveTheOutputAlone)
{
    const Bgra programme{1, 2, 3, 255};
    ZvFrameHolder o = Solid(8, 8, programme);
    ZvFrameHolder none;
    ZvFrameHolder small = Solid(4, 4, {9, 9, 9, 255});
    ZvFrameHolder shortData = Solid(8, 8, {9, 9, 9, 255});
    shortData->m_iLength = 8 * 8 * 4 - 1;
    for (int variant = 0; variant < 8; ++variant) {
        auto effect = Dissolve(variant);
        EXPECT_EQ(effect.RenderStep(o, none, 0.5f), ZvEffectProcess::kEmptyFrame);
        EXPECT_EQ(effect.RenderStep(none, o, 0.5f), ZvEffectProcess::kEmptyFrame);
        EXPECT_EQ(effect.RenderStep(o, small, 0.5f), ZvEffectProcess::kEmptyFrame);
        EXPECT_EQ(effect.RenderStep(o, shortData, 0.5f), ZvEffectProcess::kEmptyFrame);
        EXPECT_EQ(PixelAt(o, 7, 7), programme) << "variant " << variant;
    }
}

} // namespace
