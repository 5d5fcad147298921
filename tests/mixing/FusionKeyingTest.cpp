// The keying and fusion chain: the keying filter repeating the keyed picture, the fusion
// compositor blending it over the background at the position and size given (pixel checks on
// small pictures, the blend weighted by the keyed picture's alpha as libyuv rounds it), the
// pass-through filters, the preview players, and the whole chain built and driven as the keying
// workspace's hosts and panel do it.
#include "mixing/MattingShowFilter.h"
#include "mixing/ZVImageFusionFilter.h"
#include "mixing/ZVKeyMattingFilter.h"
#include "mixing/ZVMattingOrgFilter.h"
#include "mixing/ZVPlayVideoFilter.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "framework/ZVInputFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "player/QD3DWidget.h"
#include "player/ZvPlayerQueue.h"

#include "tests/mixing/EffectPictures.h"
#include "tests/mixing/FrameSink.h"
#include "tests/support/WaitFor.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using mixtest::Bgra;
using mixtest::FrameSink;
using mixtest::PixelAt;

namespace {

const Bgra kGreen{0, 160, 0, 255};
const Bgra kRed{0, 0, 200, 255};

ZvFrameHolder OnChannel(ZvFrameHolder f, int64_t channel, uint32_t ts = 0)
{
    f->m_llChannel = channel;
    f->m_uiTimestamp = ts;
    return f;
}

ZvFrameHolder AudioOf(int64_t channel)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_AUDIO;
    f->m_llChannel = channel;
    f->AllocData(64);
    return f;
}

InputEvents::CChangeSizeInfo Geometry(double x, double y, double size, int bus = 9)
{
    InputEvents::CChangeSizeInfo info;
    info.nType = bus;
    info.nIndex = -1;
    info.dbX = x;
    info.dbY = y;
    info.dbSize = size;
    return info;
}

// libyuv's blend of a keyed pixel over an opaque background pixel.
uint8_t Blend(uint8_t keyed, uint8_t background, uint8_t alpha)
{
    return uint8_t(std::min(255, (((256 - alpha) * background) >> 8) + keyed));
}

class FusionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cfg.m_iKeyingIndex = 1;
        cfg.m_iBackgroundIndex = 2;
        fusion.SetName(QStringLiteral("fusion"), 9);
        fusion.Start();
        fusion.AddNext(&sink);
    }
    void TearDown() override { fusion.Stop(); }
    void SetGeometry(double x, double y, double size) { emit EventManager::instance()->inputChangeSize(Geometry(x, y, size)); }
    // Files the keyed picture and composites it; what came out.
    ZvFrameHolder Fuse(ZvFrameHolder keyed)
    {
        fusion.InputData(keyed);
        fusion.FuseStep();
        auto got = sink.Take();
        return got.empty() ? ZvFrameHolder() : got.back().frame;
    }
    void Background(ZvFrameHolder f) { fusion.InputData(f); }

    ZvMainConfiguration cfg;
    ZVImageFusionFilter fusion{ZVImageFusionFilter::Threads::Manual};
    FrameSink sink;
};

TEST_F(FusionTest, WithoutABackgroundTheKeyedPicturePassesUnchanged)
{
    ZvFrameHolder keyed = OnChannel(mixtest::Solid(8, 4, kRed), 1, 77);
    ZvFrameHolder out = Fuse(keyed);
    EXPECT_EQ(out.get(), keyed.get());

    // With a background it is composited; after ClearFusion it passes unchanged again until the
    // next background arrives.
    Background(OnChannel(mixtest::Solid(16, 8, kGreen), 2));
    out = Fuse(keyed);
    ASSERT_TRUE(out);
    EXPECT_NE(out.get(), keyed.get());
    fusion.ClearFusion();
    EXPECT_EQ(Fuse(keyed).get(), keyed.get());
    Background(OnChannel(mixtest::Solid(16, 8, kGreen), 2));
    EXPECT_NE(Fuse(keyed).get(), keyed.get());
}

TEST_F(FusionTest, TheKeyedPictureIsDrawnAtItsPositionAndSize)
{
    // Full HD: a 1920 x 1080 keyed picture at half size from the middle.
    SetGeometry(0.5, 0.5, 0.5);
    Background(OnChannel(mixtest::Solid(1920, 1080, kGreen), 2));
    ZvFrameHolder out = Fuse(OnChannel(mixtest::Solid(1920, 1080, kRed), 1, 1234));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->m_iWidth, 1920);
    EXPECT_EQ(out->m_iHeight, 1080);
    EXPECT_EQ(out->m_iPixelFormat, ZV_PIXFMT_BGRA);
    EXPECT_EQ(out->m_iPictureKind, ZV_PICTURE_RGB32);
    EXPECT_EQ(out->m_iLength, 1920 * 1080 * 4);
    EXPECT_EQ(out->m_uiTimestamp, 1234u) << "the keyed picture's time";
    EXPECT_EQ(out->m_llChannel, 1) << "the keyed picture's channel";
    EXPECT_EQ(PixelAt(out, 959, 539), kGreen);
    EXPECT_EQ(PixelAt(out, 959, 1079), kGreen);
    EXPECT_EQ(PixelAt(out, 1919, 539), kGreen);
    EXPECT_EQ(PixelAt(out, 960, 540), kRed);
    EXPECT_EQ(PixelAt(out, 1919, 1079), kRed);

    // Small pictures: where each case puts the keyed picture's top-left pixel and how much of it
    // is drawn. The keyed picture is 16 x 8 with pixel (x, y) = (x, y, 100, 255); the
    // background 32 x 16 green.
    struct Case {
        const char* what;
        double x, y, size;
        int left, top, width, height; // drawn area in the output
        int scaledWidth;              // the keyed picture's width after scaling
    } cases[] = {
        {"own size at the corner", 0, 0, 1, 0, 0, 16, 8, 16},
        {"three quarters across: the left quarter of the background's width", 0.75, 0, 1, 24, 0, 8, 8, 16},
        {"cut at the bottom", 0, 0.75, 1, 0, 12, 16, 4, 16},
        {"at the right edge nothing is left to draw", 1, 0, 1, 32, 0, 0, 0, 16},
        {"size 0 draws nothing", 0.5, 0.5, 0, 16, 8, 0, 0, 0},
    };
    const ZvFrameHolder keyed = mixtest::Picture(16, 8, [](int x, int y) { return Bgra{uint8_t(x), uint8_t(y), 100, 255}; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetGeometry(c.x, c.y, c.size);
        Background(OnChannel(mixtest::Solid(32, 16, kGreen), 2));
        ZvFrameHolder k = CopyFrameHolder(keyed);
        out = Fuse(OnChannel(k, 1));
        ASSERT_TRUE(out);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
                const Bgra expected =
                    inside ? Bgra{uint8_t(x - c.left), uint8_t(y - c.top), 100, 255} : kGreen;
                ASSERT_EQ(PixelAt(out, x, y), expected) << "at " << x << "," << y;
            }
        }
    }
}

TEST_F(FusionTest, TheKeyedPictureIsBlendedByItsAlphaAsLibyuvRoundsIt)
{
    // Each pixel of the keyed picture carries another alpha; its colour is premultiplied.
    const uint8_t alphas[] = {0, 1, 64, 127, 128, 200, 254, 255};
    const Bgra background{37, 180, 250, 255};
    ZvFrameHolder keyed = mixtest::Picture(8, 1, [&](int x, int) {
        const uint8_t a = alphas[x];
        return Bgra{uint8_t(a * 200 / 255), uint8_t(a * 30 / 255), uint8_t(a), a};
    });
    Background(OnChannel(mixtest::Solid(8, 1, background), 2));
    ZvFrameHolder out = Fuse(OnChannel(keyed, 1));
    ASSERT_TRUE(out);
    for (int x = 0; x < 8; ++x) {
        SCOPED_TRACE(int(alphas[x]));
        const Bgra k = PixelAt(keyed, x, 0);
        const Bgra o = PixelAt(out, x, 0);
        EXPECT_EQ(o.b, Blend(k.b, background.b, k.a));
        EXPECT_EQ(o.g, Blend(k.g, background.g, k.a));
        EXPECT_EQ(o.r, Blend(k.r, background.r, k.a));
        EXPECT_EQ(o.a, 255);
    }
}

TEST_F(FusionTest, PicturesOfOtherFormatsAreConvertedAndScaled)
{
    // An I420 background becomes BGRA at its own size; an I420 keyed picture is scaled to half.
    SetGeometry(0.25, 0.25, 0.5);
    Background(OnChannel(mixtest::SolidI420(32, 16, 81, 90, 240), 2));          // red
    ZvFrameHolder out = Fuse(OnChannel(mixtest::SolidI420(32, 16, 145, 54, 34), 1)); // green
    ASSERT_TRUE(out);
    ASSERT_EQ(out->m_iWidth, 32);
    auto near = [](Bgra p, int b, int g, int r) {
        return std::abs(p.b - b) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.r - r) <= 3 && p.a == 255;
    };
    EXPECT_TRUE(near(PixelAt(out, 0, 0), 0, 0, 255));
    EXPECT_TRUE(near(PixelAt(out, 7, 3), 0, 0, 255));
    EXPECT_TRUE(near(PixelAt(out, 8, 4), 0, 255, 0));
    EXPECT_TRUE(near(PixelAt(out, 23, 11), 0, 255, 0));
    EXPECT_TRUE(near(PixelAt(out, 24, 12), 0, 0, 255));

    // A background that cannot be read gives black; a keyed picture that cannot be read is not
    // drawn.
    ZvFrameHolder broken = OnChannel(mixtest::Solid(32, 16, kGreen), 2);
    broken->m_iLength = 100;
    Background(broken);
    out = Fuse(OnChannel(mixtest::SolidI420(32, 16, 145, 54, 34), 1));
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 0, 0), (Bgra{0, 0, 0, 255}));
    EXPECT_TRUE(near(PixelAt(out, 8, 4), 0, 255, 0));
    Background(OnChannel(mixtest::Solid(32, 16, kGreen), 2));
    ZvFrameHolder unreadable = OnChannel(mixtest::Solid(32, 16, kRed), 1);
    unreadable->m_iPixelFormat = ZV_PIXFMT_DEFAULT;
    out = Fuse(unreadable);
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 8, 4), kGreen);
}

TEST_F(FusionTest, FramesAreFiledByChannelAndAtMostTwoWait)
{
    Background(OnChannel(mixtest::Solid(8, 8, kGreen), 2));
    // Audio of the keyed channel goes on at once; of the background and other channels, nowhere.
    for (int64_t channel : {1, 2, 3}) {
        ZvFrameHolder a = AudioOf(channel);
        fusion.InputData(a);
    }
    auto got = sink.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].channel, 1);
    // Pictures of other channels are ignored; three keyed pictures leave two waiting.
    for (int64_t channel : {3, 1, 1, 1}) {
        ZvFrameHolder p = OnChannel(mixtest::Solid(8, 8, kRed), channel, uint32_t(channel));
        fusion.InputData(p);
    }
    EXPECT_EQ(fusion.PendingPairs(), 2);
    EXPECT_TRUE(fusion.FuseStep());
    EXPECT_TRUE(fusion.FuseStep());
    EXPECT_FALSE(fusion.FuseStep());
    EXPECT_EQ(sink.Take().size(), 2u);

    // Nothing chosen: nothing is taken.
    cfg.m_iKeyingIndex = -1;
    cfg.m_iBackgroundIndex = -1;
    ZvFrameHolder p = OnChannel(mixtest::Solid(8, 8, kRed), 1);
    fusion.InputData(p);
    EXPECT_EQ(fusion.PendingPairs(), 0);
}

TEST_F(FusionTest, OnlyRecordsForTheFusionBusMoveThePictureAndValuesAreClamped)
{
    struct Case {
        const char* what;
        InputEvents::CChangeSizeInfo info;
        double x, y, size;
    } cases[] = {
        {"for bus 9", Geometry(0.25, 0.5, 0.75), 0.25, 0.5, 0.75},
        {"for another bus: unchanged", Geometry(0.9, 0.9, 0.1, 10), 0.25, 0.5, 0.75},
        {"below 0 and above 1", Geometry(-0.5, 1.5, 2.0), 0.0, 1.0, 1.0},
        {"not a number", Geometry(std::nan(""), 0.5, 0.5), 0.0, 0.5, 0.5},
    };
    EXPECT_EQ(fusion.X(), 0.0);
    EXPECT_EQ(fusion.Y(), 0.0);
    EXPECT_EQ(fusion.Size(), 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emit EventManager::instance()->inputChangeSize(c.info);
        EXPECT_EQ(fusion.X(), c.x);
        EXPECT_EQ(fusion.Y(), c.y);
        EXPECT_EQ(fusion.Size(), c.size);
    }
}

TEST(KeyMattingTest, RepeatsFreshCopiesOfTheNewestPictureAndPassesAudioAtOnce)
{
    ZVKeyMattingFilter keying(ZVKeyMattingFilter::Threads::Manual);
    FrameSink sink;
    keying.AddNext(&sink);
    EXPECT_FALSE(keying.RepeatStep()) << "nothing to repeat yet";

    ZvFrameHolder first = OnChannel(mixtest::Solid(4, 2, kRed), 1, 10);
    ZvFrameHolder second = OnChannel(mixtest::Solid(4, 2, kGreen), 1, 20);
    keying.InputData(first);
    keying.InputData(second);
    ZvFrameHolder audio = AudioOf(1);
    keying.InputData(audio);
    auto got = sink.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].frame.get(), audio.get());

    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(keying.RepeatStep());
    got = sink.Take();
    ASSERT_EQ(got.size(), 3u);
    for (const auto& a : got) {
        EXPECT_NE(a.frame->m_pData, second->m_pData) << "downstream never shares the held buffer";
        EXPECT_EQ(a.bytes, std::vector<uint8_t>(second->m_pData, second->m_pData + second->m_iLength));
        EXPECT_EQ(a.timestamp, 20u);
    }
    EXPECT_NE(got[0].frame->m_pData, got[1].frame->m_pData);

    keying.ClearFrame();
    EXPECT_FALSE(keying.RepeatStep());
    EXPECT_EQ(sink.Count(), 0u);
}

TEST(KeyMattingTest, ItsWorkerKeepsSendingAfterTheInputStopsUntilStopped)
{
    ZVKeyMattingFilter keying;
    FrameSink sink;
    keying.AddNext(&sink);
    keying.SetName(QStringLiteral("matting"), 8);
    ASSERT_EQ(keying.Start(), 0);
    ZvFrameHolder only = OnChannel(mixtest::Solid(4, 2, kRed), 1);
    keying.InputData(only);
    EXPECT_TRUE(zvtest::WaitFor([&] { return sink.Count() >= 5; }, 10000));
    keying.Stop();
    for (const auto& a : sink.Take())
        EXPECT_NE(a.frame.get(), only.get());
}

TEST(PassThroughFiltersTest, OrgPassesEverythingShowDropsAudio)
{
    ZVMattingOrgFilter org;
    MattingShowFilter show;
    FrameSink afterOrg;
    FrameSink afterShow;
    ZvFrameHolder picture = OnChannel(mixtest::Solid(2, 2, kRed), 1);
    ZvFrameHolder audio = AudioOf(1);
    // Without next filters nothing happens.
    EXPECT_EQ(org.InputData(picture), 0);
    EXPECT_EQ(show.InputData(audio), 0);
    org.AddNext(&afterOrg);
    show.AddNext(&afterShow);
    for (ZvFrameHolder* f : {&picture, &audio}) {
        org.InputData(*f);
        show.InputData(*f);
    }
    auto o = afterOrg.Take();
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].frame.get(), picture.get());
    EXPECT_EQ(o[1].frame.get(), audio.get());
    auto s = afterShow.Take();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].frame.get(), picture.get());
}

TEST(PlayVideoFilterTest, ShowsPicturesAndClearsToBlack)
{
    QWidget area;
    area.resize(64, 32);
    ZVPlayVideoFilter player(9, &area);
    ASSERT_NE(player.PreviewQueue(), nullptr);
    QD3DWidget* surface = player.PreviewQueue()->Widget();
    auto centre = [&] { return surface->Surface().pixel(32, 16) & 0xffffff; };
    ZvFrameHolder red = OnChannel(mixtest::Solid(64, 32, kRed), 1);
    EXPECT_EQ(player.InputData(red), 0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return centre() == 0xc80000u; }, 10000));
    ZvFrameHolder audio = AudioOf(1);
    player.InputData(audio); // ignored
    player.ShowBlackFrame();
    EXPECT_TRUE(zvtest::WaitFor([&] { return centre() == 0u; }, 10000));

    // Without a preview widget there is nothing to show into.
    ZVPlayVideoFilter hidden(8, nullptr);
    EXPECT_EQ(hidden.PreviewQueue(), nullptr);
    EXPECT_EQ(hidden.InputData(red), 0);
    hidden.ShowBlackFrame();
}

// The chain as the keying and fusion hosts build it and the keying panel drives it: channel 1
// keyed, channel 2 as the background, the keyed picture at a quarter size in the middle.
TEST(KeyingChainTest, TheKeyedChannelIsBlendedOverTheBackgroundAndBothArePreviewed)
{
    ZvMainConfiguration cfg;
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    const QString input = QStringLiteral("input");
    // Two channels' input filters.
    ZVInputFilter input1(1, 1);
    ZVInputFilter input2(2, 1);
    input1.SetName(input, 1);
    input2.SetName(input, 2);
    input1.Start();
    input2.Start();

    // The keying host.
    QWidget keyingArea;
    keyingArea.resize(64, 32);
    ZVMattingOrgFilter org;
    org.SetName(QStringLiteral("mattingorg"), 8);
    org.Start();
    ZVKeyMattingFilter keying;
    keying.SetName(QStringLiteral("matting"), 8);
    keying.Start();
    ZVPlayVideoFilter keyingPlayer(8, &keyingArea);
    keyingPlayer.SetName(QStringLiteral("player"), 8);
    keyingPlayer.Start();
    registry->AddFilterNext(QStringLiteral("mattingorg"), 8, QStringLiteral("matting"), 8);
    registry->AddFilterNext(QStringLiteral("mattingorg"), 8, QStringLiteral("player"), 8);

    // The fusion host.
    QWidget fusionArea;
    fusionArea.resize(64, 32);
    ZVImageFusionFilter fusion;
    fusion.SetName(QStringLiteral("fusion"), 9);
    fusion.Start();
    MattingShowFilter show;
    show.SetName(QStringLiteral("fusionshow"), 9);
    show.Start();
    ZVPlayVideoFilter fusionPlayer(9, &fusionArea);
    fusionPlayer.SetName(QStringLiteral("player"), 9);
    fusionPlayer.Start();
    registry->AddFilterNext(QStringLiteral("matting"), 8, QStringLiteral("fusion"), 9);
    registry->AddFilterNext(QStringLiteral("fusion"), 9, QStringLiteral("fusionshow"), 9);
    registry->AddFilterNext(QStringLiteral("fusionshow"), 9, QStringLiteral("player"), 9);
    FrameSink composites;
    show.AddNext(&composites);

    // The keying panel: keyed channel 1, background channel 2, position and size.
    cfg.m_iKeyingIndex = 1;
    registry->AddFilterNext(input, 1, QStringLiteral("mattingorg"), 8);
    cfg.m_iBackgroundIndex = 2;
    registry->AddFilterNext(input, 2, QStringLiteral("fusion"), 9);
    emit EventManager::instance()->inputChangeSize(Geometry(0.25, 0.25, 0.5));

    ZvFrameHolder background = OnChannel(mixtest::Solid(64, 32, kGreen), 2);
    input2.InputData(background);
    ZvFrameHolder keyed = OnChannel(mixtest::Solid(64, 32, kRed), 1);
    input1.InputData(keyed); // once: the keying filter repeats it

    ASSERT_TRUE(zvtest::WaitFor([&] { return composites.Count() >= 3; }, 10000));
    for (const auto& a : composites.Take()) {
        ASSERT_EQ(a.frame->m_iWidth, 64);
        EXPECT_EQ(PixelAt(a.frame, 15, 7), kGreen);
        EXPECT_EQ(PixelAt(a.frame, 16, 8), kRed);
        EXPECT_EQ(PixelAt(a.frame, 47, 23), kRed);
        EXPECT_EQ(PixelAt(a.frame, 48, 24), kGreen);
    }
    QD3DWidget* keyedView = keyingPlayer.PreviewQueue()->Widget();
    QD3DWidget* fusedView = fusionPlayer.PreviewQueue()->Widget();
    EXPECT_TRUE(zvtest::WaitFor([&] { return (keyedView->Surface().pixel(2, 2) & 0xffffff) == 0xc80000u; }, 10000));
    EXPECT_TRUE(zvtest::WaitFor([&] { return (fusedView->Surface().pixel(2, 2) & 0xffffff) == 0x00a000u; }, 10000));
    EXPECT_TRUE(zvtest::WaitFor([&] { return (fusedView->Surface().pixel(32, 16) & 0xffffff) == 0xc80000u; }, 10000));

    // The operator clears the keyed channel, then the background.
    registry->RemoveFilterNext(input, 1, QStringLiteral("mattingorg"), 8);
    cfg.m_iKeyingIndex = -1;
    keying.ClearFrame();
    keyingPlayer.ShowBlackFrame();
    EXPECT_TRUE(zvtest::WaitFor([&] { return (keyedView->Surface().pixel(32, 16) & 0xffffff) == 0u; }, 10000));
    // The last repeat still on its way is composited before the background goes.
    ASSERT_TRUE(zvtest::WaitFor([&] { return fusion.PendingPairs() == 0; }, 10000));
    registry->RemoveFilterNext(input, 2, QStringLiteral("fusion"), 9);
    cfg.m_iBackgroundIndex = -1;
    fusion.ClearFusion();
    fusionPlayer.ShowBlackFrame();
    EXPECT_TRUE(zvtest::WaitFor([&] { return (fusedView->Surface().pixel(32, 16) & 0xffffff) == 0u; }, 10000));

    registry->ClearNext(QStringLiteral("mattingorg-8"));
    registry->ClearNext(QStringLiteral("matting-8"));
    registry->ClearNext(QStringLiteral("fusion-9"));
    registry->ClearNext(QStringLiteral("fusionshow-9"));
    for (ZvFilter* f : std::initializer_list<ZvFilter*>{&fusionPlayer, &show, &fusion, &keyingPlayer, &keying, &org,
                                                       &input1, &input2})
        f->Stop();
}

} // namespace
