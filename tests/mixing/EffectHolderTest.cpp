// The effect holder: which effect it makes, what it answers without one, and
// replacing the effect while another thread draws with it.
#include "mixing/ZvEffectHolder.h"

#include "tests/mixing/EffectPictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using mixtest::Bgra;
using mixtest::PixelAt;
using mixtest::Solid;

namespace {

TEST(EffectHolder, WithoutAnEffectDrawsNothing)
{
    ZvEffectHolder holder;
    // The two colours differ, so the last check would notice if Render or Prepare had copied
    // anything into the output before answering -1.
    ZvFrameHolder out = Solid(4, 4, {1, 2, 3, 255});
    ZvFrameHolder in = Solid(4, 4, {9, 9, 9, 255});
    EXPECT_EQ(holder.GetEffectType(), ZvEffectHolder::kNoEffectType);
    EXPECT_EQ(holder.Render(out, in, 0.5f), -1);
    EXPECT_EQ(holder.Prepare(out, in, in, 0), -1);
    EXPECT_EQ(PixelAt(out, 0, 0), (Bgra{1, 2, 3, 255}));
}

TEST(EffectHolder, MakesTheEffectOfTheType)
{
    struct Case {
        int type;
        int answeredType;
        bool draws;
    } cases[] = {{0, 0, true}, {1, 1, true}, {2, 2, true}, {3, 3, true}, {4, 4, true},
                 {5, ZvEffectHolder::kNoEffectType, false},
                 {-1, ZvEffectHolder::kNoEffectType, false}, {99, ZvEffectHolder::kNoEffectType, false}};
    for (const Case& c : cases) {
        ZvEffectHolder holder;
        ZvEffectParam p;
        p.type = c.type;
        // The full size lets a picture-in-picture reach the far corner (3, 3), the pixel read
        // below, so one check fits all the types.
        p.firstWidth = 1.0;
        p.firstHeight = 1.0;
        p.dissolveVariant = 3;
        holder.SetEffect(p);
        EXPECT_EQ(holder.GetEffectType(), c.answeredType) << "type " << c.type;
        ZvFrameHolder out = Solid(4, 4, {0, 0, 0, 255});
        ZvFrameHolder in = Solid(4, 4, {200, 200, 200, 255});
        // At progress 1.0 each type that draws must have replaced the output's 0 with the incoming
        // 200; a refused type leaves it at 0.
        const int rc = holder.Render(out, in, 1.0f);
        EXPECT_EQ(rc, c.draws ? 0 : -1) << "type " << c.type;
        EXPECT_EQ(PixelAt(out, 3, 3).g, c.draws ? 200 : 0) << "type " << c.type;
    }
}

TEST(EffectHolder, PrepareWorksOnlyForPictureInPicture)
{
    ZvEffectHolder holder;
    ZvEffectParam p;
    p.type = ZvEffectParam::kDissolve;
    p.dissolveVariant = 3;
    holder.SetEffect(p);
    ZvFrameHolder out = Solid(4, 4, {0, 0, 0, 255});
    ZvFrameHolder in = Solid(4, 4, {200, 200, 200, 255});
    // A dissolve accepts the call and answers 0 without drawing, unlike the -1 of a holder that
    // has no effect.
    EXPECT_EQ(holder.Prepare(out, in, in, 0), 0);
    EXPECT_EQ(PixelAt(out, 0, 0).g, 0) << "a dissolve prepares nothing";

    p.type = ZvEffectParam::kPictureInPicture;
    p.firstWidth = 0.5;
    p.firstHeight = 0.5;
    holder.SetEffect(p);
    EXPECT_EQ(holder.Prepare(out, in, in, 0), 0);
    EXPECT_EQ(PixelAt(out, 0, 0).g, 200);
    ZvFrameHolder none;
    // With an effect present, empty pictures give -4, which can be told from -1.
    EXPECT_EQ(holder.Prepare(out, none, none, 0), -4);

    holder.Reset();
    EXPECT_EQ(holder.GetEffectType(), ZvEffectHolder::kNoEffectType);
}

TEST(EffectHolder, EffectCanBeReplacedWhileAnotherThreadRenders)
{
    ZvEffectHolder holder;
    std::atomic<bool> stop{false};
    std::atomic<int> renders{0};
    // The renderer owns its pictures; only the holder and the two atomics are shared between the
    // threads.
    std::thread renderer([&] {
        ZvFrameHolder out = Solid(64, 36, {0, 0, 0, 255});
        ZvFrameHolder in = Solid(64, 36, {200, 200, 200, 255});
        while (!stop) {
            const int rc = holder.Render(out, in, 0.5f);
            // -1 is a valid answer here, because Reset, or the time before the first SetEffect,
            // leaves the holder empty.
            EXPECT_TRUE(rc == 0 || rc == -1);
            ++renders;
        }
    });
    // Keep replacing until both sides have done plenty of work side by side.
    for (int k = 0; k < 2000 || renders.load() < 500; ++k) {
        ZvEffectParam p;
        // Since 3 and 8 share no factor, the dissolve meets each variant 0 to 7 within 24 rounds;
        // k = 8, for instance, gives variant 0.
        p.type = (k % 3 == 0) ? ZvEffectParam::kPictureInPicture : ZvEffectParam::kDissolve;
        p.dissolveVariant = k % 8;
        p.firstWidth = 0.5;
        p.firstHeight = 0.5;
        holder.SetEffect(p);
        if (k % 5 == 0)
            holder.Reset();
    }
    // The renderer leaves its loop only on this flag, so it must be set before the join.
    stop = true;
    renderer.join();
}

} // namespace
