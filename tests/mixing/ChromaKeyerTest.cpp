// The colour key: whatever colour the operator picked is keyed out (not only green), the spill of
// that colour's strongest primary is cut on what stays, and resetting the keying parameters keeps
// the picked colour.
#include "mixing/ZvChromaKeyer.h"

#include "tests/mixing/EffectPictures.h"

#include <gtest/gtest.h>

using mixtest::Bgra;
using mixtest::PixelAt;

namespace {

struct Key {
    const char* name;
    uint8_t r, g, b;
};

// One pixel keyed with `key` at the start parameters.
Bgra KeyedPixel(const Key& key, Bgra pixel)
{
    ZvKeyingParams params;
    params.SetKeyColour(key.r, key.g, key.b);
    ZvChromaKeyer keyer;
    ZvFrameHolder out = keyer.Key(mixtest::Solid(4, 2, pixel), params);
    EXPECT_TRUE(out);
    return out ? PixelAt(out, 1, 1) : Bgra{};
}

TEST(ChromaKeyerTest, ThePickedColourIsKeyedOutAndItsSpillCut)
{
    const Key green{"green", 0, 255, 0};
    const Key blue{"blue", 0, 0, 255};
    const Key grey{"grey", 128, 128, 128};
    const Bgra transparent{0, 0, 0, 0};
    const struct {
        Key key;
        const char* what;
        Bgra pixel;
        Bgra keyed; // premultiplied
    } cases[] = {
        {green, "the green screen", {0, 255, 0, 255}, transparent},
        {green, "a darker green", {20, 150, 10, 255}, transparent},
        {green, "a blue screen stays", {255, 0, 0, 255}, {255, 0, 0, 255}},
        {green, "a red figure stays", {0, 0, 200, 255}, {0, 0, 200, 255}},
        // Green 10 above red and blue: a tenth of it goes (spill 100 of 1000).
        {green, "a white lit by the screen", {200, 210, 200, 255}, {200, 209, 200, 255}},
        {blue, "the blue screen", {255, 0, 0, 255}, transparent},
        {blue, "a darker blue as a camera sees it", {180, 20, 10, 255}, transparent},
        {blue, "a green screen stays", {0, 255, 0, 255}, {0, 255, 0, 255}},
        {blue, "a red figure stays", {0, 0, 200, 255}, {0, 0, 200, 255}},
        {blue, "a white lit by the screen loses blue, not green", {210, 200, 200, 255}, {209, 200, 200, 255}},
        {blue, "green above red and blue keeps its green", {200, 210, 200, 255}, {200, 210, 200, 255}},
        // Grey has no strongest primary: grey goes, and no primary is cut on what stays.
        {grey, "grey", {90, 90, 90, 255}, transparent},
        {grey, "pure green stays whole", {0, 255, 0, 255}, {0, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key.name) + " key: " + c.what);
        const Bgra got = KeyedPixel(c.key, c.pixel);
        EXPECT_EQ(got.a, c.keyed.a);
        EXPECT_EQ(got.b, c.keyed.b);
        EXPECT_EQ(got.g, c.keyed.g);
        EXPECT_EQ(got.r, c.keyed.r);
    }
}

TEST(ChromaKeyerTest, ResettingTheParametersKeepsTheKeyColour)
{
    ZvKeyingParams params;
    EXPECT_EQ(params.keyGreen, 255) << "green until a colour is picked";
    params.SetKeyColour(10, 20, 240);
    ASSERT_TRUE(params.Set(1, 500));
    ASSERT_TRUE(params.Set(2, 900));
    ZvKeyingParams picked;
    picked.SetKeyColour(10, 20, 240);
    EXPECT_NE(params, picked);
    ASSERT_TRUE(params.Set(8, 0));
    EXPECT_EQ(params, picked);
    // A different colour is a different set of parameters: the keying filter keys again.
    picked.SetKeyColour(10, 20, 241);
    EXPECT_NE(params, picked);
}

} // namespace
