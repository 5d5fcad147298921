// The preview mixer: audio passed on at once, the latest picture composed at each tick, at most
// two snapshots waiting, the fit into the preview picture (a 32-bit picture of the preview size
// taken as it is), and each output a new picture of bus 5 stamped when it is composed.
#include "mixing/ZVPVMFilter.h"

#include "mixing/ZvCadenceAnchor.h"
#include "platform/ZvClock.h"

#include "tests/mixing/EffectPictures.h"
#include "tests/mixing/FrameSink.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

using mixtest::Bgra;
using mixtest::FrameSink;
using mixtest::PixelAt;

namespace {

constexpr int W = 96;
constexpr int H = 54;
const Bgra kRed{0, 0, 200, 255};
const Bgra kBlue{200, 0, 0, 255};
const Bgra kBlack{0, 0, 0, 0};

ZvFrameHolder Plain(int width, int height, Bgra colour, int64_t channel = 3)
{
    ZvFrameHolder f = mixtest::Solid(width, height, colour);
    f->m_llChannel = channel;
    return f;
}

// The scaler's fast bilinear filter may shift a solid colour by a few steps.
bool Near(const Bgra& got, const Bgra& want)
{
    auto close = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= 6; };
    return close(got.b, want.b) && close(got.g, want.g) && close(got.r, want.r) && got.a == want.a;
}

ZvFrameHolder I420(int width, int height, uint8_t y, uint8_t u, uint8_t v)
{
    return mixtest::SolidI420(width, height, y, u, v);
}

ZvFrameHolder Audio(uint32_t timestamp)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_AUDIO;
    f->m_uiTimestamp = timestamp;
    f->m_iAudioChannels = 2;
    f->m_iSampleRate = 48000;
    f->m_iSampleBits = 16;
    f->AllocData(4096);
    return f;
}

class PreviewMixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pvm = std::make_unique<ZVPVMFilter>("PVM", 5, W, H, 25, 4, ZVPVMFilter::Threads::Manual);
        pvm->SetName("PVM", 5);
        pvm->Start();
        pvm->AddNext(&sink);
    }
    void TearDown() override
    {
        pvm->Stop();
        pvm.reset();
    }
    void Feed(ZvFrameHolder f) { pvm->InputData(f); }
    ZvFrameHolder Compose()
    {
        pvm->ClockStep();
        pvm->SendStep();
        auto got = sink.Take();
        return got.empty() ? ZvFrameHolder() : got.back().frame;
    }

    platform::ManualClock clock{5000};
    platform::ScopedTestClock scopedClock{&clock};
    FrameSink sink;
    std::unique_ptr<ZVPVMFilter> pvm;
};

TEST_F(PreviewMixerTest, AudioPassesOnAtOnceAndNoPictureIsMadeWithoutOne)
{
    ZvFrameHolder audio = Audio(123);
    Feed(audio);
    auto got = sink.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].frame, audio) << "the same frame, passed on as it arrived";
    EXPECT_FALSE(pvm->ClockStep());
    EXPECT_FALSE(pvm->SendStep());
    EXPECT_TRUE(sink.Take().empty());
}

TEST_F(PreviewMixerTest, EachTickComposesTheLatestPicture)
{
    Feed(Plain(W, H, kRed));
    Feed(Plain(W, H, kBlue));
    ZvFrameHolder out = Compose();
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 5, 5), kBlue);
    // Without a new picture the clock composes the latest one again.
    out = Compose();
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 5, 5), kBlue);
}

TEST_F(PreviewMixerTest, AtMostTwoSnapshotsWaitForTheSendThread)
{
    Feed(Plain(W, H, kRed));
    EXPECT_TRUE(pvm->ClockStep());
    EXPECT_TRUE(pvm->ClockStep());
    EXPECT_FALSE(pvm->ClockStep()) << "a third snapshot is skipped";
    EXPECT_EQ(pvm->Queued(), 2);
    EXPECT_TRUE(pvm->SendStep());
    EXPECT_TRUE(pvm->SendStep());
    EXPECT_FALSE(pvm->SendStep());
    EXPECT_EQ(sink.Take().size(), 2u);
}

TEST_F(PreviewMixerTest, OutputIsANewPictureOfBus5StampedWhenComposed)
{
    Feed(Plain(W, H, kRed));
    pvm->ClockStep();
    pvm->ClockStep();
    clock.Advance(7);
    pvm->SendStep();
    clock.Advance(30);
    pvm->SendStep();
    auto got = sink.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].frame, got[1].frame);
    EXPECT_NE(got[0].frame->m_pData, got[1].frame->m_pData);
    EXPECT_EQ(got[0].timestamp, 5007u);
    EXPECT_EQ(got[1].timestamp, 5037u);
    for (const auto& a : got) {
        EXPECT_EQ(a.channel, 5);
        EXPECT_EQ(a.frame->m_iWidth, W);
        EXPECT_EQ(a.frame->m_iHeight, H);
        EXPECT_EQ(a.frame->m_iPixelFormat, ZV_PIXFMT_BGRA);
        EXPECT_EQ(a.frame->m_iPictureKind, ZV_PICTURE_RGB32);
        EXPECT_FALSE(a.frame->m_bComposed);
    }
}

TEST_F(PreviewMixerTest, PicturesAreFittedIntoThePreviewPicture)
{
    {
        SCOPED_TRACE("a 32-bit picture of the preview size is taken byte for byte, alpha included");
        ZvFrameHolder in = mixtest::Picture(W, H, [](int x, int y) {
            return Bgra{uint8_t(x), uint8_t(y), uint8_t(x + y), uint8_t(x * 2)};
        });
        Feed(in);
        ZvFrameHolder out = Compose();
        ASSERT_TRUE(out);
        EXPECT_TRUE(std::equal(in->m_pData, in->m_pData + W * H * 4, out->m_pData));
    }
    {
        SCOPED_TRACE("a planar picture of the preview size goes through the scaler");
        Feed(I420(W, H, 81, 90, 240)); // a strong red
        ZvFrameHolder out = Compose();
        ASSERT_TRUE(out);
        const Bgra p = PixelAt(out, W / 2, H / 2);
        EXPECT_GT(p.r, 200);
        EXPECT_LT(p.g, 40);
        EXPECT_EQ(p.a, 255);
    }
    {
        SCOPED_TRACE("a 4:3 picture is fitted to the height and centred on black");
        Feed(Plain(64, 48, kBlue)); // 72 x 54 at left 12
        ZvFrameHolder out = Compose();
        ASSERT_TRUE(out);
        for (int y : {0, H / 2, H - 1}) {
            EXPECT_EQ(PixelAt(out, 11, y), kBlack) << y;
            EXPECT_TRUE(Near(PixelAt(out, 12, y), kBlue)) << y;
            EXPECT_TRUE(Near(PixelAt(out, 83, y), kBlue)) << y;
            EXPECT_EQ(PixelAt(out, 84, y), kBlack) << y;
        }
    }
    {
        SCOPED_TRACE("after a wide picture the next fit starts from black again");
        Feed(Plain(96, 36, kRed)); // 96 x 36 at top 9
        ZvFrameHolder out = Compose();
        ASSERT_TRUE(out);
        EXPECT_EQ(PixelAt(out, 20, 8), kBlack);
        EXPECT_TRUE(Near(PixelAt(out, 20, 9), kRed));
        EXPECT_TRUE(Near(PixelAt(out, 20, 44), kRed));
        EXPECT_EQ(PixelAt(out, 20, 45), kBlack);
    }
}

TEST_F(PreviewMixerTest, DeinterlacingAveragesTheOddRows)
{
    ZvFrameHolder in = mixtest::Picture(W, H, [](int, int y) {
        const uint8_t v = uint8_t(y % 2 == 0 ? 100 + y : 0);
        return Bgra{v, v, v, 255};
    });
    in->m_bDeinterlace = true;
    Feed(in);
    ZvFrameHolder out = Compose();
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 3, 0).b, 100);
    EXPECT_EQ(PixelAt(out, 3, 1).b, (100 + 102) / 2);
    EXPECT_EQ(PixelAt(out, 3, 51).b, (150 + 152) / 2);
    EXPECT_EQ(PixelAt(out, 3, 53).b, 0) << "the last odd row has no row below";
}

// What a preview mixer at `fps` on its own clock and send threads sends, given one red picture,
// until it has sent four.
std::vector<FrameSink::Arrival> SentOnItsClock(int fps)
{
    FrameSink sink;
    ZVPVMFilter pvm("PVM", 5, W, H, fps, 4);
    pvm.SetName("PVM", 5);
    pvm.AddNext(&sink);
    pvm.Start();
    ZvFrameHolder picture = Plain(W, H, kRed);
    pvm.InputData(picture);
    EXPECT_TRUE(zvtest::WaitFor([&] { return sink.Count() >= 4; }, 10000));
    pvm.Stop();
    return sink.Take();
}

TEST(PreviewMixerThreads, TheClockComposesTheLatestPictureAtTheFrameRate)
{
    for (const auto& a : SentOnItsClock(50))
        EXPECT_EQ(PixelAt(a.frame, 1, 1), kRed);
}

// While the programme mixer publishes its grid, the preview bus ticks a fixed lead before it, as
// the layout bus does: the picture a transition brings in at a programme tick is then made just
// before that tick of a channel picture as old as the programme's own, instead of up to a whole
// period older by the chance of two phases (the incoming channel late against its sound).
TEST(PreviewMixerThreads, TicksTheLeadBeforeThePublishedProgrammeGrid)
{
    const int owner = 0;
    const uint64_t origin = platform::GetTickCount64() + 7;  // any phase but the preview's own
    ZvCadenceAnchor::Publish(&owner, origin, 25);
    const std::vector<FrameSink::Arrival> sent = SentOnItsClock(25);
    ZvCadenceAnchor::Withdraw(&owner);
    for (const auto& a : sent) {
        const int32_t fromGrid = int32_t(a.timestamp + uint32_t(ZVPVMFilter::kProgrammeLeadMs) - uint32_t(origin));
        EXPECT_EQ(((fromGrid % 40) + 40) % 40, 0) << "stamp " << a.timestamp << ", programme grid at " << origin;
    }
}

} // namespace
